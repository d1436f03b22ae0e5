// The timeline's commands that run the film dialogs, and the scenario
// window's link to the attach dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/mfc/dialog.h"
#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/dialogs/filter_tracks_dlg.h"
#include "plugins/zozur/dialogs/movies_dialog.h"
#include "plugins/zozur/dialogs/timeline_dialogs.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/dialogs/tests/film_dialogs_fixture.h"
#include "plugins/zozur/timeline/scenario_dlg.h"
#include "shared/plugin/resource_switch.h"

namespace {

using testing_zozur::SceneObject;
using Zozur::CTrackCtrl;

using TimelineDialogCommandTest = testing_zozur::FilmRowsDialogTest;

TEST_F(TimelineDialogCommandTest, SettingsShowTheTimelineAndApplyWhatIsEntered) {
  ctrl->SetTimeAxis(0, 20);
  ctrl->SetVisibleSpan(2, 12, false);
  ctrl->SetTicStep(0.5f, false);
  ctrl->SetBigTicEvery(4, false);
  ctrl->Ruler()->SetLabelInterval(3, false);
  std::vector<float> shown;
  NextModal<Zozur::CMainCtrlSettingsDlg>([&](Zozur::CMainCtrlSettingsDlg& d) {
    shown = {d.begin, d.end, d.intervalLength, static_cast<float>(d.ticsDistance), static_cast<float>(d.bigTicsDistance),
             static_cast<float>(d.labelsDistance)};
    SetText(d, Zozur::IDC_SETTINGS_END, "30");
    SetText(d, Zozur::IDC_SETTINGS_INTERVAL, "6");
    SetText(d, Zozur::IDC_SETTINGS_TICS, "60");
    SetText(d, Zozur::IDC_SETTINGS_BIG_TICS, "2");
    SetText(d, Zozur::IDC_SETTINGS_LABELS, "5");
    Press(d, IDOK);
  });
  Command(nullptr, Zozur::ID_TL_SETTINGS);
  EXPECT_EQ(shown, (std::vector<float>{0, 20, 10, 15, 4, 3}));  // 30 fps x 0.5 s = 15 frames
  EXPECT_FLOAT_EQ(ctrl->GetTimeAxisEnd(), 30);
  EXPECT_FLOAT_EQ(ctrl->GetVisibleBegin(), 2);
  EXPECT_FLOAT_EQ(ctrl->GetVisibleEnd(), 8);
  EXPECT_FLOAT_EQ(ctrl->Ruler()->GetTicStep(), 2.0f);
  EXPECT_EQ(ctrl->Ruler()->GetBigTicEvery(), 2);
  EXPECT_EQ(ctrl->Ruler()->GetLabelInterval(), 5);
  const Zozur::FilmViewSettings& stored = plugin().GetFilmViewSettings(film->index);
  EXPECT_FLOAT_EQ(stored.axisEnd, 30);
  EXPECT_FLOAT_EQ(stored.visibleEnd, 8);
  EXPECT_FLOAT_EQ(stored.ticStep, 2);
  EXPECT_EQ(stored.labelEvery, 5);
  EXPECT_FLOAT_EQ(film->length, 30);
}

TEST_F(TimelineDialogCommandTest, TheMovieFrameMovesTheFilmTime) {
  plugin().SetCurrentTime(2.5f, false);
  std::string opened;
  NextModal<Zozur::CMovieFrameDlg>([&](Zozur::CMovieFrameDlg& d) {
    opened = d.GetDlgItem(Zozur::IDC_MOVIE_FRAME)->GetWindowText();
    SetText(d, Zozur::IDC_MOVIE_FRAME, "90");
    Press(d, IDOK);
  });
  Command(nullptr, Zozur::ID_TL_MOVIE_FRAME);
  EXPECT_EQ(opened, "75");
  EXPECT_NEAR(plugin().GetFilmTime(), 3.0f, 1e-5);
  // Cancel with a frame outside the film goes back to the frame it opened with.
  NextModal<Zozur::CMovieFrameDlg>([&](Zozur::CMovieFrameDlg& d) {
    SetText(d, Zozur::IDC_MOVIE_FRAME, "9999");
    Press(d, IDCANCEL);
  });
  Command(nullptr, Zozur::ID_TL_MOVIE_FRAME);
  EXPECT_NEAR(plugin().GetFilmTime(), 3.0f, 1e-5);
  // 2.51 s is frame 75 too (the time is snapped first); without a frame rate
  // nothing divides: time 0.
  plugin().SetCurrentTime(2.51f, false);
  NextModal<Zozur::CMovieFrameDlg>([&](Zozur::CMovieFrameDlg& d) {
    opened = d.GetDlgItem(Zozur::IDC_MOVIE_FRAME)->GetWindowText();
    Press(d, IDCANCEL);
  });
  Command(nullptr, Zozur::ID_TL_MOVIE_FRAME);
  EXPECT_EQ(opened, "75");
  plugin().SetFrameRate(0);
  NextModal<Zozur::CMovieFrameDlg>([&](Zozur::CMovieFrameDlg& d) { Press(d, IDCANCEL); });
  Command(nullptr, Zozur::ID_TL_MOVIE_FRAME);
  plugin().SetFrameRate(30);
  EXPECT_EQ(plugin().GetFilmTime(), 0.0f);
}

TEST_F(TimelineDialogCommandTest, CameraCommandsOpenTheirDialogsOnTheSelectedRows) {
  CFilmTrack* camera = Camera("Cam");
  camera->subTracks[1] = {2, 4.0f};
  SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("Box", &object);
  ctrl->SetFilm(film, false);
  CTrackCtrl* head = Head(camera);
  CTrackCtrl* target = head->FindChildRow(FILMKEY_TARGET_POSITION, -2);
  ASSERT_NE(target, nullptr);
  int dialogs = 0;
  NextModal<Zozur::CCameraParametersDlg>([&](Zozur::CCameraParametersDlg& d) {
    ++dialogs;
    EXPECT_EQ(d.track, camera);
    EXPECT_EQ(d.timeline, ctrl.get());
    Press(d, IDCANCEL);
  });
  Command(head, Zozur::ID_TL_CAMERA_PARAMETERS);
  NextModal<Zozur::CCameraSubtrackParamsDlg>([&](Zozur::CCameraSubtrackParamsDlg& d) {
    ++dialogs;
    EXPECT_EQ(d.kind, FILMKEY_TARGET_POSITION);
    EXPECT_EQ(d.GetDlgItem(Zozur::IDC_SUBTRACK_LENGTH)->GetWindowText(), "4");
    Press(d, IDCANCEL);
  });
  Command(target, Zozur::ID_TL_TRACK_PARAMETERS);
  // Rows of other tracks open nothing.
  Command(Head(actor), Zozur::ID_TL_CAMERA_PARAMETERS);
  Command(Head(actor)->FindChildRow(FILMKEY_POSITION, -2), Zozur::ID_TL_TRACK_PARAMETERS);
  Command(head, Zozur::ID_TL_TRACK_PARAMETERS);
  EXPECT_EQ(dialogs, 2);
}

TEST_F(TimelineDialogCommandTest, FilterActorsRebuildsTheShownRows) {
  Actor("Box");
  ctrl->SetFilm(film, false);
  NextModal<Zozur::CFilterTracksDlg>([&](Zozur::CFilterTracksDlg& d) {
    Press(d, Zozur::IDC_FILTER_TRACKS_NONE);
    d.List().SetSel(0, TRUE);
    Press(d, IDOK);
  });
  Command(nullptr, Zozur::ID_TL_FILTER_ACTORS);
  std::vector<std::string> shownHeads;
  for (CTrackCtrl* row : ctrl->ShownRows())
    if (row->GetKind() == FILMKEY_NONE) shownHeads.push_back(row->GetName());
  EXPECT_EQ(shownHeads, std::vector<std::string>{"Level"});
}

TEST_F(TimelineDialogCommandTest, AttachToObjectShowsTheTracksParentInTheAttachDialog) {
  SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("Box", &object);
  SceneObject* crane = scene().AddSceneObject("Crane", "MeshObject", editorhost::KIND_MODEL);
  crane->AddMeshElement("Arm", 1, nullptr);
  actor->AttachToParent(crane, false, "Arm");
  ctrl->SetFilm(film, false);
  EXPECT_EQ(ctrl->AttachDialog(), nullptr);  // made on first use
  Command(Head(levelTrack), Zozur::ID_TL_ATTACH);
  EXPECT_EQ(ctrl->AttachDialog(), nullptr);
  Command(Head(actor), Zozur::ID_TL_ATTACH);
  Zozur::CAttachMovieObjectDlg* dialog = ctrl->AttachDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetTrack(), actor);
  EXPECT_EQ(dialog->GetTrackObject(), object);
  EXPECT_EQ(dialog->GetDlgItem(Zozur::IDC_ATTACH_OBJECT)->GetWindowText(),
            "Crane(" + std::to_string(crane->GetId()) + ")");
  EXPECT_EQ(dialog->GetDlgItem(Zozur::IDC_ATTACH_ELEMENT)->GetWindowText(), "Arm");
  // The same dialog again for another command.
  Command(Head(actor), Zozur::ID_TL_ATTACH);
  EXPECT_EQ(ctrl->AttachDialog(), dialog);
}

// The scenario window reaches the attach dialog of its timeline, and a
// double click in the film list shows the window when it is hidden.
class ScenarioAttachTest : public testing_zozur::ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    mkdir("editor", 0755);
    testing_zozur::WriteBytes("editor/DefaultKeysParams.fkd", testing_zozur::DefaultFkd());
    film = NewFilm(10);
    {
      CResourceSwitch guard;
      scenario = new Zozur::CScenarioDlg();
    }
    plugin().SetScenarioDlg(scenario);
    ASSERT_NE(scenario->GetMainCtrl(), nullptr);
  }
  void TearDown() override {
    host->HidePluginView();
    headless::ClearMessageBoxes();
    ActorsTest::TearDown();
  }
  IEngineFilm* film = nullptr;
  Zozur::CScenarioDlg* scenario = nullptr;
};

TEST_F(ScenarioAttachTest, TheLinkReachesTheAttachDialogAndTheFilmListShowsTheWindow) {
  Zozur::IScenarioLink& link = *scenario;
  EXPECT_FALSE(link.IsAttachDialogVisible());
  EXPECT_EQ(link.AttachDialogObject(), nullptr);
  link.SetParentObject(nullptr);  // no dialog yet: nothing
  Zozur::CZozurMainCtrl* timeline = scenario->GetMainCtrl();
  SceneObject* box = Create("Model", "Box");
  CFilmTrack* track = film->CreateActorTrack();
  track->SetActor(box, false);
  ASSERT_TRUE(film->AddTrack(track));
  Zozur::CAttachMovieObjectDlg* dialog = timeline->GetAttachDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->SetTrack(track);
  EXPECT_FALSE(link.IsAttachDialogVisible());
  dialog->ShowWindow(SW_SHOW);
  EXPECT_TRUE(link.IsAttachDialogVisible());
  EXPECT_EQ(link.AttachDialogObject(), box);
  SceneObject* parent = Create("Model", "Parent");
  link.SetParentObject(parent);
  EXPECT_EQ(dialog->GetParentObject(), parent);

  // The panel's film list: a double click shows the hidden scenario window.
  scenario->ShowWindow(SW_HIDE);
  host->Call(host->FindPlugin("Zozur"), "test", [&] { plugin().OnCommand(3, 1); });
  Zozur::CMoviesDialog* page = Zozur::LiveMoviesPage();
  ASSERT_NE(page, nullptr);
  ui::Driver driver;
  driver.DoubleClick(&page->List(), 3, 2);
  EXPECT_TRUE(scenario->IsWindowVisible());
}

}  // namespace
