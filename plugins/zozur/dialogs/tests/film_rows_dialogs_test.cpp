// The dialogs that change the timeline's rows: the track filter, the keys
// filter run for a row, and a camera's parameters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/mfc/dialog.h"
#include "platform/mfc/file_dialog.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/dialogs/filter_tracks_dlg.h"
#include "plugins/zozur/dialogs/keys_filter_dlg.h"
#include "plugins/zozur/dialogs/tests/film_dialogs_fixture.h"
#include "plugins/zozur/timeline/track_key.h"

namespace {

using Zozur::CTrackCtrl;

class FilmRowsDialogTest : public testing_zozur::FilmRowsDialogTest {
 protected:
  // "name" per head row, "-" before a hidden one.
  std::string Heads() const {
    std::string out;
    for (CTrackCtrl* row : ctrl->AllRows())
      if (row->GetKind() == FILMKEY_NONE) out += std::string(out.empty() ? "" : ",") + (row->IsShown() ? "" : "-") + row->GetName();
    return out;
  }
  // The item texts, selected ones in brackets.
  static std::string Items(CListBox& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) {
      const std::string text = list.GetText(i);
      out += (i ? "," : "") + (list.GetSel(i) > 0 ? "[" + text + "]" : text);
    }
    return out;
  }
  // The shown sub-rows of a head row by kind name.
  static std::vector<std::string> ShownChildren(CTrackCtrl* head) {
    std::vector<std::string> names;
    for (CTrackCtrl* child : head->GetChildren())
      if (child->IsShown()) names.push_back(child->GetName());
    return names;
  }
};

TEST_F(FilmRowsDialogTest, TheTrackFilterShowsExactlyTheSelectedHeadRows) {
  Camera("a");
  Actor("z");
  CFilmTrack* light = film->CreateDynLightTrack();  // no light helper: no name
  ASSERT_TRUE(film->AddTrack(light));
  ctrl->SetFilm(film, false);
  Head(film->tracks[0])->SetShown(true);
  CTrackCtrl* cameraRow = nullptr;
  for (CTrackCtrl* row : ctrl->AllRows())
    if (row->GetKind() == FILMKEY_NONE && row->GetName() == "a") cameraRow = row;
  ASSERT_NE(cameraRow, nullptr);
  cameraRow->SetShown(false);
  struct Step {
    int button;  // 0: the starting list
    const char* items;
  } steps[] = {
      {0, "[Level],[Sun],a,[z],[]"},
      {Zozur::IDC_FILTER_TRACKS_INVERSE, "Level,Sun,[a],z,"},
      {Zozur::IDC_FILTER_TRACKS_ALL, "[Level],[Sun],[a],[z],[]"},
      {Zozur::IDC_FILTER_TRACKS_NONE, "Level,Sun,a,z,"},
  };
  Zozur::CFilterTracksDlg dialog(ctrl.get());
  std::vector<std::string> shown;
  EXPECT_EQ(RunModal(dialog,
                     [&](Zozur::CFilterTracksDlg& d) {
                       for (const Step& step : steps) {
                         if (step.button) Press(d, step.button);
                         shown.push_back(Items(d.List()));
                       }
                       d.List().SetSel(1, TRUE);
                       d.List().SetSel(2, TRUE);
                       Press(d, IDOK);
                     }),
            IDOK);
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(shown[i], steps[i].items) << i;
  EXPECT_EQ(Heads(), "-Level,Sun,a,-z,-");
  // Without a timeline nothing is listed.
  Zozur::CFilterTracksDlg none(nullptr);
  int count = -1;
  RunModal(none, [&](Zozur::CFilterTracksDlg& d) {
    count = d.List().GetCount();
    Press(d, IDOK);
  });
  EXPECT_EQ(count, 0);
}

TEST_F(FilmRowsDialogTest, FilterKeysForOneRowOrEveryTrack) {
  testing_zozur::SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("z", &object);
  AddKey(actor, FILMKEY_POSITION, 1, 1);
  AddKey(actor, FILMKEY_ROTATION, 2, 2);
  CFilmTrack* camera = Camera("a");
  AddKey(camera, FILMKEY_ROLL, 1, 1);
  ctrl->SetFilm(film, false);
  CTrackCtrl* actorRow = Head(actor);
  CTrackCtrl* cameraRow = Head(camera);
  actorRow->SetExpanded(true, true);
  cameraRow->SetExpanded(true, true);
  // A sub-row's kind flags are its head row's; the dialog opens on them.
  CTrackCtrl* rotationRow = actorRow->FindChildRow(FILMKEY_ROTATION, -2);
  ASSERT_NE(rotationRow, nullptr);
  const bool visibleBefore = ctrl->GetKeyDisplayParams(FILMKEY_POSITION)->visible;
  bool openedWithRotation = false, openedWithScale = true;
  NextModal<Zozur::CKeysFilterDlg>([&](Zozur::CKeysFilterDlg& d) {
    openedWithRotation = d.Records()[FILMKEY_ROTATION].visible;
    openedWithScale = d.Records()[FILMKEY_SCALE].visible;
    driver.MouseDown(d.List().Checkbox(FILMKEY_ROTATION), 5, 5);
    driver.MouseUp(d.List().Checkbox(FILMKEY_ROTATION), 5, 5);
    d.Records()[FILMKEY_POSITION].normalColor = 0x0000FF;
    Press(d, IDOK);
  });
  ctrl->OnMenuFilterKeys(rotationRow);
  EXPECT_TRUE(openedWithRotation);
  EXPECT_FALSE(openedWithScale);  // no scale keys: not shown
  EXPECT_EQ(ShownChildren(actorRow), std::vector<std::string>{"Position keys"});
  EXPECT_EQ(actorRow->GetKindFlags()[FILMKEY_ROTATION], 0);
  EXPECT_EQ(ShownChildren(cameraRow), std::vector<std::string>{"Roll keys"});  // not this track
  // The object's entry holds the flags; its expanded flag is kept.
  uint8_t expanded = 9;
  const uint8_t* stored = plugin().GetZozurParams(object)->Find(film->GetName(), &expanded, "z");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored[FILMKEY_ROTATION], 0);
  EXPECT_EQ(stored[FILMKEY_POSITION], 1);
  // The new colour shows at once on every position key; the visible column
  // of the timeline's records is put back.
  int positionKeys = 0;
  for (CTrackCtrl* row : ctrl->AllRows())
    for (Zozur::CTrackKey* key : row->GetKeys())
      if (key->GetEngineKey()->kind == FILMKEY_POSITION) {
        EXPECT_EQ(key->normalColour, 0x0000FFu);
        ++positionKeys;
      }
  EXPECT_EQ(positionKeys, 2);  // the actor's and the sun's
  EXPECT_EQ(ctrl->GetKeyDisplayParams(FILMKEY_POSITION)->normalColor, 0x0000FFu);
  EXPECT_EQ(ctrl->GetKeyDisplayParams(FILMKEY_POSITION)->visible, visibleBefore);

  // "Apply to all tracks": every head row takes the flags, each owner's
  // entry stored with mask 1 (its expanded flag kept).
  NextModal<Zozur::CKeysFilterDlg>([&](Zozur::CKeysFilterDlg& d) {
    d.GetDlgItem(Zozur::IDC_KEYS_APPLY_ALL)->SendMessage(BM_SETCHECK, BST_CHECKED);
    for (int kind = 0; kind < 20; ++kind)
      d.Records()[kind].visible = kind == FILMKEY_ROTATION || kind == FILMKEY_CAMERA_POSITION;
    Press(d, IDOK);
  });
  ctrl->OnMenuFilterKeys(cameraRow);
  // Each shows the kinds of the flags, with keys or not.
  EXPECT_EQ(ShownChildren(cameraRow), std::vector<std::string>{"Camera position keys"});
  EXPECT_EQ(ShownChildren(actorRow), std::vector<std::string>{"Rotation keys"});
  const uint8_t* cameraFlags = plugin().FindZozurParamsRecord(film->GetName(), "a")->Find(film->GetName(), &expanded, "a");
  ASSERT_NE(cameraFlags, nullptr);
  EXPECT_EQ(cameraFlags[FILMKEY_ROLL], 0);
  EXPECT_EQ(plugin().GetZozurParams(object)->Find(film->GetName(), nullptr, "z")[FILMKEY_ROTATION], 1);

  // Cancel after an import keeps the imported colours and puts the visible
  // flags back; the rows stay.
  testing_zozur::WriteBytes("import.fkd", testing_zozur::DefaultFkd());
  char folder[4096];
  ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
  NextModal<Zozur::CKeysFilterDlg>([&](Zozur::CKeysFilterDlg& d) {
    headless::QueueFileDialogScript({{}, std::string(folder) + "/import.fkd", true});
    Press(d, Zozur::IDC_KEYS_IMPORT);
    Press(d, IDCANCEL);
  });
  ctrl->OnMenuFilterKeys(actorRow);
  ASSERT_EQ(chdir(folder), 0);
  EXPECT_EQ(ctrl->GetKeyDisplayParams(FILMKEY_POSITION)->normalColor, 0x808080u);
  EXPECT_EQ(ctrl->GetKeyDisplayParams(FILMKEY_POSITION)->visible, visibleBefore);
  EXPECT_EQ(ShownChildren(actorRow), std::vector<std::string>{"Rotation keys"});
  headless::ClearFileDialogs();
}

TEST_F(FilmRowsDialogTest, CameraParametersRenameTheCameraInKeysAndRebuildTheRows) {
  CFilmTrack* camera = Camera("old");
  Camera("other");
  CFilmKey* key = CameraKey(0, 1, "old");
  CFilmKey* otherKey = CameraKey(0, 3, "other");
  ctrl->SetFilm(film, false);
  Zozur::CCameraParametersDlg dialog(camera);
  dialog.timeline = ctrl.get();
  EXPECT_EQ(RunModal(dialog,
                     [&](Zozur::CCameraParametersDlg& d) {
                       d.GetDlgItem(Zozur::IDC_CAMERA_NAME)->SetWindowText("new");
                       Press(d, IDOK);
                     }),
            IDOK);
  EXPECT_EQ(camera->cameraName, "new");
  EXPECT_EQ(key->cameraName, "new");
  EXPECT_EQ(otherKey->cameraName, "other");
  // The rows were built again: the camera's head row has its new name.
  std::vector<std::string> heads = HeadNames();
  EXPECT_NE(std::find(heads.begin(), heads.end(), "new"), heads.end());
}

}  // namespace
