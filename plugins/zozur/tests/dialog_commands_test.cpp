// The timeline's commands that run film dialogs: settings, movie frame,
// the track filter, camera and sub-track parameters, the attach dialog and
// adding a camera at the view camera.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/dialogs/filter_tracks_dlg.h"
#include "plugins/zozur/dialogs/timeline_dialogs.h"
#include "plugins/zozur/tests/commands_fixture.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;

class DialogCommandsTest : public CommandsTest {
 protected:
  static std::string Text(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->GetWindowText(); }
  static void SetText(CDialog& dialog, int id, const char* text) { dialog.GetDlgItem(id)->SetWindowText(text); }
  static void Press(CDialog& dialog, int id) { dialog.SendMessage(WM_COMMAND, id, 0); }
  // Runs the command with `script` answering the dialog it opens; the
  // number of dialogs opened.
  int Dialog(UINT command, CTrackCtrl* row, std::function<void(CDialog&)> script) {
    int opened = 0;
    driver.OnNextModal([&](CDialog& shown) {
      ++opened;
      script(shown);
    });
    Run(command, row);
    if (!opened) headless::ClearModalScripts();
    return opened;
  }
};

TEST_F(DialogCommandsTest, SettingsShowTheTicsInFramesAndStoreTheAxisWithTheFilm) {
  ctrl->SetTicStep(1.0f, false);
  ASSERT_EQ(Dialog(Zozur::ID_TL_SETTINGS, nullptr,
                   [](CDialog& shown) {
                     EXPECT_EQ(Text(shown, Zozur::IDC_SETTINGS_TICS), "30");
                     EXPECT_EQ(Text(shown, Zozur::IDC_SETTINGS_END), "20");
                     EXPECT_EQ(Text(shown, Zozur::IDC_SETTINGS_INTERVAL), "10");
                     SetText(shown, Zozur::IDC_SETTINGS_END, "12");
                     SetText(shown, Zozur::IDC_SETTINGS_INTERVAL, "6");
                     SetText(shown, Zozur::IDC_SETTINGS_TICS, "15");
                     SetText(shown, Zozur::IDC_SETTINGS_BIG_TICS, "4");
                     SetText(shown, Zozur::IDC_SETTINGS_LABELS, "2");
                     Press(shown, IDOK);
                   }),
            1);
  EXPECT_FLOAT_EQ(ctrl->Ruler()->GetTicStep(), 0.5f);
  EXPECT_EQ(ctrl->Ruler()->GetBigTicEvery(), 4);
  EXPECT_FLOAT_EQ(ctrl->GetTimeAxisEnd(), 12.0f);
  EXPECT_FLOAT_EQ(ctrl->GetVisibleEnd(), 6.0f);
  EXPECT_FLOAT_EQ(film->length, 12.0f);
  const Zozur::FilmViewSettings& stored = plugin().GetFilmViewSettings(film->index);
  EXPECT_EQ(stored.axisEnd, 12.0f);
  EXPECT_EQ(stored.visibleEnd, 6.0f);
  EXPECT_EQ(stored.ticStep, 0.5f);
  EXPECT_EQ(stored.bigTicEvery, 4);
  EXPECT_EQ(stored.labelEvery, 2);
  // Cancel changes nothing; at 0 frames a second the step is 1 s.
  plugin().SetFrameRate(0);
  Dialog(Zozur::ID_TL_SETTINGS, nullptr, [](CDialog& shown) { Press(shown, IDCANCEL); });
  EXPECT_FLOAT_EQ(ctrl->Ruler()->GetTicStep(), 0.5f);
  Dialog(Zozur::ID_TL_SETTINGS, nullptr, [](CDialog& shown) {
    EXPECT_EQ(Text(shown, Zozur::IDC_SETTINGS_TICS), "0");
    Press(shown, IDOK);
  });
  EXPECT_FLOAT_EQ(ctrl->Ruler()->GetTicStep(), 1.0f);
  plugin().SetFrameRate(30);
}

TEST_F(DialogCommandsTest, MovieFrameShowsTheFilmTimeInFramesAndGoesToTheFrameGiven) {
  struct Case {
    float time;
    const char* shown;
    const char* typed;
    float after;
  } cases[] = {{2.5f, "75", "90", 3.0f}, {2.51f, "75", "15", 0.5f}, {4.0f, "120", "120", 4.0f}};
  for (const Case& c : cases) {
    plugin().SetCurrentTime(c.time, false);
    EXPECT_EQ(Dialog(Zozur::ID_TL_MOVIE_FRAME, nullptr,
                     [&](CDialog& shown) {
                       EXPECT_EQ(Text(shown, Zozur::IDC_MOVIE_FRAME), c.shown) << c.time;
                       SetText(shown, Zozur::IDC_MOVIE_FRAME, c.typed);
                       Press(shown, IDOK);
                     }),
              1);
    EXPECT_FLOAT_EQ(plugin().GetFilmTime(), c.after) << c.time;
    EXPECT_FLOAT_EQ(ctrl->CurrentFilmTime(), c.after) << c.time;
  }
  // Without a frame rate nothing divides: time 0.
  plugin().SetFrameRate(0);
  Dialog(Zozur::ID_TL_MOVIE_FRAME, nullptr, [](CDialog& shown) { Press(shown, IDCANCEL); });
  EXPECT_FLOAT_EQ(plugin().GetFilmTime(), 0.0f);
  plugin().SetFrameRate(30);
}

TEST_F(DialogCommandsTest, RowDialogsOpenOnlyOnTheirKindOfRow) {
  CFilmTrack* camera = NewTrack(FILMTRACK_CAMERA);
  camera->cameraName = "Cam1";
  CTrackCtrl* cameraHead = HeadOf(camera);
  CTrackCtrl* fov = Sub(FILMKEY_FOV, cameraHead);
  struct Case {
    UINT command;
    CTrackCtrl* row;
    int opened;
  } cases[] = {
      {Zozur::ID_TL_CAMERA_PARAMETERS, cameraHead, 1}, {Zozur::ID_TL_CAMERA_PARAMETERS, head, 0},
      {Zozur::ID_TL_CAMERA_PARAMETERS, nullptr, 0},    {Zozur::ID_TL_TRACK_PARAMETERS, fov, 1},
      {Zozur::ID_TL_TRACK_PARAMETERS, cameraHead, 0},  {Zozur::ID_TL_TRACK_PARAMETERS, Sub(FILMKEY_POSITION), 0},
  };
  for (const Case& c : cases) {
    std::string seen;
    EXPECT_EQ(Dialog(c.command, c.row,
                     [&](CDialog& shown) {
                       if (auto* parameters = dynamic_cast<Zozur::CCameraParametersDlg*>(&shown))
                         seen = parameters->track->cameraName;
                       if (auto* sub = dynamic_cast<Zozur::CCameraSubtrackParamsDlg*>(&shown))
                         seen = std::to_string(sub->kind);
                       Press(shown, IDCANCEL);
                     }),
              c.opened)
        << c.command;
    if (c.opened) {
      EXPECT_EQ(seen, c.command == Zozur::ID_TL_CAMERA_PARAMETERS ? "Cam1" : "19");
    }
  }

  // The attach dialog shows an object track's link, made once and kept.
  SceneObject* holder = scene().AddSceneObject("Holder", "Model", editorhost::KIND_MODEL);
  track->AttachToParent(holder, false, "");
  Run(Zozur::ID_TL_ATTACH, Sub(FILMKEY_POSITION));  // not an object head row: still its track
  Zozur::CAttachMovieObjectDlg* attach = ctrl->AttachDialog();
  ASSERT_NE(attach, nullptr);
  EXPECT_TRUE(attach->IsWindowVisible());
  EXPECT_EQ(attach->GetTrack(), track);
  EXPECT_EQ(attach->GetParentObject(), holder);
  Run(Zozur::ID_TL_ATTACH, cameraHead);
  EXPECT_EQ(attach->GetTrack(), track) << "camera tracks hang from nothing";
}

TEST_F(DialogCommandsTest, FilterActorsShowsTheChosenHeadRows) {
  Open(Sub(FILMKEY_POSITION));
  ASSERT_FALSE(ctrl->ShownRows().empty());
  Dialog(Zozur::ID_TL_FILTER_ACTORS, nullptr, [](CDialog& shown) { Press(shown, IDCANCEL); });
  EXPECT_FALSE(ctrl->ShownRows().empty());
  Dialog(Zozur::ID_TL_FILTER_ACTORS, nullptr, [](CDialog& shown) {
    Press(shown, Zozur::IDC_FILTER_TRACKS_NONE);
    Press(shown, IDOK);
  });
  EXPECT_TRUE(ctrl->ShownRows().empty());
}

TEST_F(DialogCommandsTest, AddCameraKeysTheViewCameraAndAimsAtTheLevel) {
  const float from[3] = {10, 20, 30}, at[3] = {10, 20, 130};
  editorhost::LookAt(*scene().Camera(0), from, at);
  scene().Camera(0)->fovDegrees = 45.0f;
  Matrix4 world;
  world.SetInverseAffine(&scene().GetViewMatrix(0));
  const Vector3 position = {world.m[3][0], world.m[3][1], world.m[3][2]};
  const Vector3 along = {-world.m[2][0], -world.m[2][1], -world.m[2][2]};
  // Cancelled: nothing.
  const size_t tracks = film->tracks.size();
  EXPECT_EQ(Dialog(Zozur::ID_TL_ADD_CAMERA, nullptr, [](CDialog& shown) { Press(shown, IDCANCEL); }), 1);
  EXPECT_EQ(film->tracks.size(), tracks);

  std::string proposed;
  Dialog(Zozur::ID_TL_ADD_CAMERA, nullptr, [&](CDialog& shown) {
    proposed = Text(shown, Zozur::IDC_CAMERA_NAME);
    Press(shown, IDOK);
  });
  ASSERT_EQ(film->tracks.size(), tracks + 1);
  CFilmTrack* camera = film->tracks.back();
  ASSERT_EQ(camera->trackClass, FILMTRACK_CAMERA);
  EXPECT_EQ(camera->cameraName, proposed);
  EXPECT_FALSE(proposed.empty());
  ASSERT_EQ(camera->keys.size(), 4u);
  for (const CFilmKey* key : camera->keys) {
    EXPECT_EQ(key->time, 0.0f);
    EXPECT_EQ(key->inMethod, 0);
    EXPECT_EQ(key->outMethod, 0);
    if (key->kind == FILMKEY_FOV) {
      EXPECT_NEAR(key->fvalue, 45.0f, 1e-4f);
    }
    if (key->kind == FILMKEY_ROLL) {
      EXPECT_EQ(key->fvalue, 0.0f);
    }
    if (key->kind == FILMKEY_CAMERA_POSITION) {
      EXPECT_NEAR(key->position.x, position.x, 1e-3f);
      EXPECT_NEAR(key->position.z, position.z, 1e-3f);
      EXPECT_EQ(key->linkObject, nullptr);
    }
    if (key->kind == FILMKEY_TARGET_POSITION) {
      EXPECT_NEAR(key->position.x, position.x + 5000.0f * along.x, 1e-2f);
      EXPECT_NEAR(key->position.z, position.z + 5000.0f * along.z, 1e-2f);
    }
  }
  EXPECT_NE(plugin().FindZozurParamsRecord(film->name, proposed), nullptr);
  CTrackCtrl* cameraHead = HeadOf(camera);
  ASSERT_NE(cameraHead, nullptr);
  EXPECT_TRUE(cameraHead->IsExpanded());
  std::vector<std::string> names;
  for (CTrackCtrl* child : cameraHead->GetChildren()) names.push_back(child->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Camera position keys", "Target position keys", "FOV keys",
                                             "Roll keys"}));

  // A level triangle across the view: the target is where the view meets it.
  const Vector3 hit = {position.x + 300.0f * along.x, position.y + 300.0f * along.y, position.z + 300.0f * along.z};
  // A big triangle through `hit`, across the view.
  TraceTriangle wall = {{{hit.x - 1000, hit.y - 1000, hit.z}, {hit.x + 1000, hit.y - 1000, hit.z},
                         {hit.x, hit.y + 1000, hit.z}},
                        {{0, 0}, {1, 0}, {0, 1}},
                        nullptr};
  scene().levelTriangles.push_back(wall);
  scene().levelTree.Invalidate();
  Dialog(Zozur::ID_TL_ADD_CAMERA, nullptr, [](CDialog& shown) {
    SetText(shown, Zozur::IDC_CAMERA_NAME, "Aimed");
    Press(shown, IDOK);
  });
  CFilmTrack* aimed = film->tracks.back();
  EXPECT_EQ(aimed->cameraName, "Aimed");
  for (const CFilmKey* key : aimed->keys)
    if (key->kind == FILMKEY_TARGET_POSITION) {
      EXPECT_NEAR(key->position.z, hit.z, 1e-2f);
    }
}

}  // namespace
}  // namespace testing_zozur
