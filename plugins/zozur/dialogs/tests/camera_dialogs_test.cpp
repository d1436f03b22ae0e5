// The camera dialogs: adding, choosing, a camera's parameters and one
// sub-track's.
#include "plugins/zozur/dialogs/camera_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/zozur/dialogs/tests/film_dialogs_fixture.h"

namespace {

using testing_zozur::FilmDialogTest;
using Zozur::CAddCameraDlg;
using Zozur::CCameraParametersDlg;
using Zozur::CCameraSubtrackParamsDlg;
using Zozur::CChooseMovieCameraDlg;

const char kNoFilm[] = "Cannot find film.";
const char kTaken[] = "A camera with this name already exists.";
const char kBlank[] = "A camera needs a name.";
const char kNotANumber[] = "Please enter a number.";

class CameraDialogTest : public FilmDialogTest {
 protected:
  void SetUp() override {
    FilmDialogTest::SetUp();
    film = NewFilm(10);
    ASSERT_NE(film, nullptr);
  }
  IEngineFilm* film = nullptr;
};

TEST_F(CameraDialogTest, ChoosingACameraStartsAtTheFirstNameWithTheGivenBeginning) {
  for (const char* name : {"Beta", "Cam1", "Alpha"}) AddCamera(film, name);
  struct Case {
    const char* given;
    const char* preselected;
  } cases[] = {{"cA", "Cam1"}, {"", "Alpha"}, {"b", "Beta"}, {"camera", ""}, {"x", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    CChooseMovieCameraDlg dialog;
    dialog.film = film;
    dialog.chosenName = c.given;
    std::string shown, order;
    EXPECT_EQ(RunModal(dialog,
                       [&](CChooseMovieCameraDlg& d) {
                         const int selected = d.List().GetCurSel();
                         shown = selected == LB_ERR ? "" : d.List().GetText(selected);
                         for (int i = 0; i < d.List().GetCount(); ++i) order += d.List().GetText(i) + " ";
                         Press(d, IDOK);
                       }),
              IDOK);
    EXPECT_EQ(order, "Alpha Beta Cam1 ");
    EXPECT_EQ(shown, c.preselected);
    EXPECT_EQ(dialog.chosenName, c.preselected);
  }
  // A double click on a name chooses it; other tracks are not listed.
  CChooseMovieCameraDlg dialog;
  dialog.film = film;
  EXPECT_EQ(RunModal(dialog,
                     [&](CChooseMovieCameraDlg& d) {
                       for (int i = 0; i < d.List().GetCount(); ++i)
                         if (d.List().GetText(i) == "Beta") {
                           CRect item;
                           d.List().GetItemRect(i, &item);
                           driver.DoubleClick(&d.List(), 3, item.top + 2);
                         }
                     }),
            IDOK);
  EXPECT_EQ(dialog.chosenName, "Beta");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(CameraDialogTest, ANewCameraNeedsAFilmAndAFreeNonBlankName) {
  AddCamera(film, "Cam1");
  struct Case {
    const char* name;
    bool withFilm;
    INT_PTR answer;
    std::vector<std::string> boxes;
  } cases[] = {
      {"Cam2", true, IDOK, {}},
      {"Cam1", true, IDCANCEL, {kTaken}},  // stays open until the script ends
      {"cam1", true, IDOK, {}},            // exact names only
      {"", true, IDCANCEL, {kBlank}},      // no entry without a name in the camera list
      {" \t ", true, IDCANCEL, {kBlank}},
      {"Cam2", false, IDCANCEL, {kNoFilm}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugin().SetCurrentFilm(c.withFilm ? film : nullptr);
    CAddCameraDlg dialog;
    dialog.name = "Camera7";
    std::string opened;
    EXPECT_EQ(RunModal(dialog,
                       [&](CAddCameraDlg& d) {
                         opened = Text(d, Zozur::IDC_CAMERA_NAME);
                         SetText(d, Zozur::IDC_CAMERA_NAME, c.name);
                         Press(d, IDOK);
                       }),
              c.answer);
    EXPECT_EQ(opened, "Camera7");
    EXPECT_EQ(TakeBoxes(), c.boxes);
    if (c.answer == IDOK) {
      EXPECT_EQ(dialog.name, c.name);
    }
  }
}

// A camera with the given sub-track lengths and loop modes.
CFilmTrack* SetSubtracks(CFilmTrack* camera, std::vector<float> lengths, std::vector<int> modes) {
  for (size_t i = 0; i < 4; ++i) camera->subTracks[i] = {modes[i], lengths[i]};
  return camera;
}

std::string Lengths(const CFilmTrack* camera) {
  std::string out;
  for (const FilmSubTrack& sub : camera->subTracks) out += (out.empty() ? "" : ",") + std::to_string(sub.length).substr(0, 4);
  return out;
}

std::string Modes(const CFilmTrack* camera) {
  std::string out;
  for (const FilmSubTrack& sub : camera->subTracks) out += std::to_string(sub.loopMode);
  return out;
}

TEST_F(CameraDialogTest, CameraParametersWriteOnlyWhatWasChosen) {
  const int radios[4] = {Zozur::IDC_CAMERA_NO_LOOP, Zozur::IDC_CAMERA_LOOP, Zozur::IDC_CAMERA_SMOOTH_LOOP,
                         Zozur::IDC_CAMERA_PING_PONG};
  struct Case {
    const char* what;
    std::vector<float> lengths;
    std::vector<int> modes;
    const char* shownLength;
    int shownRadio;          // -1: none checked
    const char* typedLength;  // null: not touched
    int clickedRadio;        // -1: none clicked
    const char* lengthsAfter;
    const char* modesAfter;
  } cases[] = {
      {"lengths 2, 2, 2, 3 untouched", {2, 2, 2, 3}, {1, 1, 1, 1}, "0", 1, nullptr, -1, "2.00,2.00,2.00,3.00", "1111"},
      {"equal lengths shown", {2.5f, 2.5f, 2.5f, 2.5f}, {0, 0, 0, 0}, "2.5", 0, nullptr, -1, "2.50,2.50,2.50,2.50",
       "0000"},
      {"within 0.00001", {2, 2.000004f, 2, 2}, {0, 0, 0, 0}, "2", 0, nullptr, -1, "2.00,2.00,2.00,2.00", "0000"},
      {"modes differ untouched", {1, 1, 1, 1}, {0, 1, 2, 3}, "1", -1, nullptr, -1, "1.00,1.00,1.00,1.00", "0123"},
      {"length typed", {2, 2, 2, 3}, {0, 1, 2, 3}, "0", -1, "4", -1, "4.00,4.00,4.00,4.00", "0123"},
      {"radio chosen", {2, 2, 2, 3}, {0, 1, 2, 3}, "0", -1, nullptr, 2, "2.00,2.00,2.00,3.00", "2222"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFilmTrack* camera = SetSubtracks(AddCamera(film, c.what), c.lengths, c.modes);
    CCameraParametersDlg dialog(camera);
    std::string shownLength;
    std::vector<bool> shownRadios, checkedAfterClick;
    EXPECT_EQ(RunModal(dialog,
                       [&](CCameraParametersDlg& d) {
                         shownLength = Text(d, Zozur::IDC_CAMERA_ALL_LENGTH);
                         for (int id : radios) shownRadios.push_back(Checked(d, id));
                         if (c.typedLength) SetText(d, Zozur::IDC_CAMERA_ALL_LENGTH, c.typedLength);
                         if (c.typedLength) d.SendMessage(WM_COMMAND, MAKEWPARAM(Zozur::IDC_CAMERA_ALL_LENGTH, EN_CHANGE));
                         if (c.clickedRadio >= 0) {
                           ClickControl(d, radios[c.clickedRadio]);
                           for (int id : radios) checkedAfterClick.push_back(Checked(d, id));
                         }
                         Press(d, IDOK);
                       }),
              IDOK);
    EXPECT_EQ(shownLength, c.shownLength);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shownRadios[static_cast<size_t>(i)], i == c.shownRadio) << i;
    for (size_t i = 0; i < checkedAfterClick.size(); ++i) {
      EXPECT_EQ(checkedAfterClick[i], static_cast<int>(i) == c.clickedRadio) << i;
    }
    EXPECT_EQ(Lengths(camera), c.lengthsAfter);
    EXPECT_EQ(Modes(camera), c.modesAfter);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(CameraDialogTest, CameraParametersRefuseABlankOrTakenNameAndBadNumbers) {
  CFilmTrack* camera = AddCamera(film, "Main");
  AddCamera(film, "Other");
  camera->nearPlane = 1;
  camera->farPlane = 500;
  struct Case {
    const char* name;
    const char* nearText;
    bool withFilm;
    INT_PTR answer;
    std::vector<std::string> boxes;
    const char* opened;
    const char* nameAfter;
    float nearAfter;
  } cases[] = {
      {"Main", "2", true, IDOK, {}, "Main 1 500", "Main", 2},             // its own name
      {"Other", "3", true, IDCANCEL, {kTaken}, "Main 2 500", "Main", 2},  // another camera's
      {"", "3", true, IDCANCEL, {kBlank}, "Main 2 500", "Main", 2},
      {"   ", "3", true, IDCANCEL, {kBlank}, "Main 2 500", "Main", 2},
      {"Main", "abc", true, IDCANCEL, {kNotANumber}, "Main 2 500", "Main", 2},
      {"Main", "nan", true, IDCANCEL, {kNotANumber}, "Main 2 500", "Main", 2},
      {"Main", "-inf", true, IDCANCEL, {kNotANumber}, "Main 2 500", "Main", 2},
      {"Main", "1e39", true, IDCANCEL, {kNotANumber}, "Main 2 500", "Main", 2},
      {"Main", "4", false, IDCANCEL, {kNoFilm}, "Main 2 500", "Main", 2},
      {"Third", "5", true, IDOK, {}, "Main 2 500", "Third", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.nearText);
    plugin().SetCurrentFilm(c.withFilm ? film : nullptr);
    CCameraParametersDlg dialog(camera);
    std::string opened;
    EXPECT_EQ(RunModal(dialog,
                       [&](CCameraParametersDlg& d) {
                         opened = Text(d, Zozur::IDC_CAMERA_NAME) + " " + Text(d, Zozur::IDC_CAMERA_NEAR) + " " +
                                  Text(d, Zozur::IDC_CAMERA_FAR);
                         SetText(d, Zozur::IDC_CAMERA_NAME, c.name);
                         SetText(d, Zozur::IDC_CAMERA_NEAR, c.nearText);
                         Press(d, IDOK);
                       }),
              c.answer);
    EXPECT_EQ(TakeBoxes(), c.boxes);
    EXPECT_EQ(camera->cameraName, c.nameAfter);
    EXPECT_FLOAT_EQ(camera->nearPlane, c.nearAfter);
    EXPECT_FLOAT_EQ(camera->farPlane, 500);
    EXPECT_EQ(opened, c.opened);
  }
}

TEST_F(CameraDialogTest, SubtrackParametersTouchOnlyTheirSubtrack) {
  CFilmTrack* camera = SetSubtracks(AddCamera(film, "Cam"), {1, 2, 3, 4}, {0, 1, 2, 3});
  const int radios[4] = {Zozur::IDC_SUBTRACK_NO_LOOP, Zozur::IDC_SUBTRACK_LOOP, Zozur::IDC_SUBTRACK_SMOOTH_LOOP,
                         Zozur::IDC_SUBTRACK_PING_PONG};
  struct Case {
    int kind;
    const char* shownLength;
    int shownRadio;
    const char* typed;
    int clicked;
    INT_PTR answer;
    const char* lengthsAfter;
    const char* modesAfter;
  } cases[] = {
      {FILMKEY_TARGET_POSITION, "2", 1, "7", 3, IDOK, "1.00,7.00,3.00,4.00", "0323"},
      {FILMKEY_FOV, "4", 3, "0.5", 0, IDOK, "1.00,7.00,3.00,0.50", "0320"},
      {FILMKEY_NONE, "0", 0, "9", 2, IDOK, "1.00,7.00,3.00,0.50", "0320"},
      {FILMKEY_ROLL, "3", 2, "x", 1, IDCANCEL, "1.00,7.00,3.00,0.50", "0320"},
      {FILMKEY_ROLL, "3", 2, "nan", 1, IDCANCEL, "1.00,7.00,3.00,0.50", "0320"},
      {FILMKEY_ROLL, "3", 2, "inf", 1, IDCANCEL, "1.00,7.00,3.00,0.50", "0320"},
      {FILMKEY_ROLL, "3", 2, "1e39", 1, IDCANCEL, "1.00,7.00,3.00,0.50", "0320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CCameraSubtrackParamsDlg dialog(camera, c.kind);
    std::string shown;
    int shownRadio = -1;
    EXPECT_EQ(RunModal(dialog,
                       [&](CCameraSubtrackParamsDlg& d) {
                         shown = Text(d, Zozur::IDC_SUBTRACK_LENGTH);
                         for (int i = 0; i < 4; ++i)
                           if (Checked(d, radios[i])) shownRadio = i;
                         SetText(d, Zozur::IDC_SUBTRACK_LENGTH, c.typed);
                         ClickControl(d, radios[c.clicked]);
                         Press(d, IDOK);
                       }),
              c.answer);
    EXPECT_EQ(shown, c.shownLength);
    EXPECT_EQ(shownRadio, c.shownRadio);
    EXPECT_EQ(Lengths(camera), c.lengthsAfter);
    EXPECT_EQ(Modes(camera), c.modesAfter);
    EXPECT_EQ(TakeBoxes(), c.answer == IDOK ? std::vector<std::string>{} : std::vector<std::string>{kNotANumber});
  }
}

}  // namespace
