// "Add camera": a camera track keyed at the active view's camera, its
// target where the view meets the level.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/tests/commands_fixture.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;

class AddCameraTest : public CommandsTest {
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

TEST_F(AddCameraTest, AddCameraKeysTheViewCameraAndAimsAtTheLevel) {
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
      // In front of the view, towards (10, 20, 130).
      EXPECT_NEAR(key->position.z, 5030.0f, 1e-2f);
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
