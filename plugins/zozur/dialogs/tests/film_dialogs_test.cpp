// The attach dialog, the timeline settings and the movie frame entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/dialogs/tests/film_dialogs_fixture.h"
#include "plugins/zozur/dialogs/timeline_dialogs.h"

namespace {

using testing_zozur::FilmDialogTest;
using Zozur::CAttachMovieObjectDlg;
using Zozur::CMainCtrlSettingsDlg;
using Zozur::CMovieFrameDlg;

class AttachDialogTest : public FilmDialogTest {
 protected:
  void SetUp() override {
    FilmDialogTest::SetUp();
    film = NewFilm(10);
    actor = Create("Model", "Actor");
    track = film->CreateActorTrack();
    track->SetActor(actor, false);
    ASSERT_TRUE(film->AddTrack(track));
  }
  // The texts and button states the dialog shows.
  static std::string Shown(CAttachMovieObjectDlg& dialog) {
    return Text(dialog, Zozur::IDC_ATTACH_OBJECT) + "|" + Text(dialog, Zozur::IDC_ATTACH_ELEMENT) + "|" +
           (Enabled(dialog, Zozur::IDC_ATTACH_CHOOSE) ? "..." : "") + (Enabled(dialog, Zozur::IDC_ATTACH_CLEAR) ? "X" : "");
  }
  IEngineFilm* film = nullptr;
  testing_zozur::SceneObject* actor = nullptr;
  CFilmTrack* track = nullptr;
};

TEST_F(AttachDialogTest, OkHangsTheTrackFromTheParentAndItsElement) {
  struct Case {
    const char* parentClass;  // null: no parent
    bool chooseHand;
    bool isVirtual;
    const char* element;
  } cases[] = {
      {"VirtualObjEditorObject", true, true, "Hand"},
      {"HelperCwOEditorObject", true, false, ""},  // a helper keeps no element
      {"Model", true, false, "Hand"},
      {"Model", false, false, ""},
      {nullptr, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parentClass ? c.parentClass : "no parent");
    testing_zozur::SceneObject* parent = c.parentClass ? Create(c.parentClass, "Parent") : nullptr;
    if (parent) parent->AddMeshElement("Hand", 1, nullptr);
    track->AttachToParent(actor, true, "Old");
    CAttachMovieObjectDlg dialog;
    ASSERT_NE(dialog.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.SetTrack(track);
    dialog.SetParentObject(parent);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateTexts();
    EXPECT_EQ(dialog.GetTrackObject(), actor);
    if (c.chooseHand) {
      host->chooseAnswers.push_back(std::string("Hand"));
      ClickControl(dialog, Zozur::IDC_ATTACH_CHOOSE);
    }
    Press(dialog, IDOK);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(track->parent.object, parent);
    EXPECT_EQ(track->parent.isVirtual, c.isVirtual);
    EXPECT_EQ(track->parent.elementName, c.element);
  }
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(AttachDialogTest, TheTextsFollowTheParentAndTheChosenElement) {
  testing_zozur::SceneObject* parent = Create("Model", "Crane");
  parent->AddMeshElement("Arm", 1, nullptr);
  const std::string crane = "Crane(" + std::to_string(parent->GetId()) + ")";
  CAttachMovieObjectDlg dialog;
  dialog.SetTrack(track);
  // While hidden nothing is shown; showing updates.
  dialog.SetParentObject(parent);
  EXPECT_EQ(Shown(dialog), "||");
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateTexts();
  EXPECT_EQ(Shown(dialog), crane + "||...X");
  struct Step {
    std::optional<std::string> answer;  // the chooser's; nullopt: cancelled
    const char* shown;                  // after the choice
    const char* asked;                  // the current name handed to the chooser
  } steps[] = {
      {std::string("Arm"), "Arm", ""},
      {std::string("Foot"), "Arm", "Arm"},  // not in the parent's table: kept
      {std::nullopt, "Arm", "Arm"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shown);
    host->calls.clear();
    host->chooseAnswers.push_back(step.answer);
    ClickControl(dialog, Zozur::IDC_ATTACH_CHOOSE);
    EXPECT_EQ(Shown(dialog), crane + "|" + step.shown + "|...X");
    ASSERT_EQ(Calls({"IEditorApp::ChooseMeshElement"}).size(), 1u);
    const std::string call = Calls({"IEditorApp::ChooseMeshElement"})[0];
    EXPECT_EQ(call.substr(call.size() - std::string(step.asked).size() - 2), std::string(",") + step.asked + ")");
  }
  // A new parent drops the element; "X" drops both.
  dialog.SetParentMeshElement(parent->FindMeshElement("Arm"));
  dialog.SetParentObject(actor);
  EXPECT_EQ(Shown(dialog), "Actor(" + std::to_string(actor->GetId()) + ")||...X");
  ClickControl(dialog, Zozur::IDC_ATTACH_CLEAR);
  EXPECT_EQ(Shown(dialog), "||");
  EXPECT_EQ(dialog.GetParentObject(), nullptr);
  // Without a parent "..." asks nothing.
  host->calls.clear();
  dialog.OnChooseElement();
  EXPECT_TRUE(Calls({"IEditorApp::ChooseMeshElement"}).empty());
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmDialogTest, SettingsExchangeTheirSixNumbers) {
  CMainCtrlSettingsDlg dialog;
  dialog.begin = 0.5f;
  dialog.end = 12;
  dialog.intervalLength = 4;
  dialog.ticsDistance = 30;
  dialog.bigTicsDistance = 5;
  dialog.labelsDistance = 2;
  std::vector<std::string> shown;
  EXPECT_EQ(RunModal(dialog,
                     [&](CMainCtrlSettingsDlg& d) {
                       for (int id : {Zozur::IDC_SETTINGS_BEGIN, Zozur::IDC_SETTINGS_END, Zozur::IDC_SETTINGS_INTERVAL,
                                      Zozur::IDC_SETTINGS_TICS, Zozur::IDC_SETTINGS_BIG_TICS, Zozur::IDC_SETTINGS_LABELS})
                         shown.push_back(Text(d, id));
                       SetText(d, Zozur::IDC_SETTINGS_END, "20");
                       SetText(d, Zozur::IDC_SETTINGS_TICS, "x");
                       Press(d, IDOK);  // refused: the tic distance is no number
                       SetText(d, Zozur::IDC_SETTINGS_TICS, " 15 ");
                       SetText(d, Zozur::IDC_SETTINGS_LABELS, "3");
                       Press(d, IDOK);
                     }),
            IDOK);
  EXPECT_EQ(shown, (std::vector<std::string>{"0.5", "12", "4", "30", "5", "2"}));
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Please enter an integer."});
  EXPECT_FLOAT_EQ(dialog.end, 20);
  EXPECT_EQ(dialog.ticsDistance, 15);
  EXPECT_EQ(dialog.labelsDistance, 3);
  EXPECT_EQ(dialog.bigTicsDistance, 5);
}

TEST_F(FilmDialogTest, AMovieFrameMustLieInTheFilm) {
  const char kOutOfRange[] = "Frame is not in film range, insert proper value.";
  struct Case {
    int fps;
    float length;  // 0: no current film
    const char* typed;
    bool cancel;
    INT_PTR answer;
    const char* textAfter;
    std::vector<std::string> boxes;
  } cases[] = {
      {25, 10.02f, "251", false, IDOK, "251", {}},
      {25, 10.02f, "0", false, IDOK, "0", {}},
      {25, 10.02f, "252", false, IDCANCEL, "252", {kOutOfRange}},
      {25, 10.02f, "-1", false, IDCANCEL, "-1", {kOutOfRange}},
      {25, 10.02f, "abc", false, IDCANCEL, "abc", {kOutOfRange}},
      {25, 10.02f, "99999999999", false, IDCANCEL, "99999999999", {kOutOfRange}},
      {25, 10.02f, "12x", false, IDCANCEL, "12x", {kOutOfRange}},
      {0, 10.02f, "0", false, IDOK, "0", {}},  // no frame rate: frame 0 only
      {0, 10.02f, "1", false, IDCANCEL, "1", {kOutOfRange}},
      {30, 0, "0", false, IDOK, "0", {"Cannot find film."}},  // no film: frame 0 only
      {30, 0, "1", false, IDCANCEL, "1", {"Cannot find film.", kOutOfRange}},
      // Cancel keeps a frame of the film and puts back the opening text for any other.
      {25, 10.02f, "100", true, IDCANCEL, "100", {}},
      {25, 10.02f, "900", true, IDCANCEL, "7", {}},
      {25, 10.02f, "", true, IDCANCEL, "7", {}},
  };
  IEngineFilm* film = NewFilm(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps, " + c.typed + (c.cancel ? ", cancel" : ""));
    plugin().SetFrameRate(c.fps);
    film->length = c.length;
    plugin().SetCurrentFilm(c.length > 0 ? film : nullptr);
    CMovieFrameDlg dialog;
    dialog.frameText = "7";
    std::string opened;
    EXPECT_EQ(RunModal(dialog,
                       [&](CMovieFrameDlg& d) {
                         opened = Text(d, Zozur::IDC_MOVIE_FRAME);
                         SetText(d, Zozur::IDC_MOVIE_FRAME, c.typed);
                         Press(d, c.cancel ? IDCANCEL : IDOK);
                       }),
              c.answer);
    EXPECT_EQ(opened, "7");
    EXPECT_EQ(dialog.frameText, c.textAfter);
    EXPECT_EQ(TakeBoxes(), c.boxes);
  }
}

}  // namespace
