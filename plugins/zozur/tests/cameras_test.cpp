// The camera path of the selected camera track and its six helper objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/cameras/point_list.h"
#include "plugins/zozur/tests/fakes.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/class_definition.h"

namespace {

using testing_zozur::FakeScenario;
using testing_zozur::ZozurTest;
using editorhost::FrameLine;
using editorhost::SceneObject;
using Zozur::PointList;

class CamerasTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    plugin().SetScenarioLink(&scenario);
    film = NewFilm(10);
    camera = film->CreateCameraTrack();
    camera->cameraName = "Cam1";
    ASSERT_TRUE(film->AddTrack(camera));
  }
  // Kind 16 and 17 keys from (0, 0, 0) at 0 s to (4, 0, 0) at 4 s, the
  // target 10 units further along z.
  void AddPathKeys() {
    for (float t : {0.0f, 4.0f}) {
      AddKey(camera, FILMKEY_CAMERA_POSITION, t, t)->SetValue(Vector3{t, 0, 0});
      AddKey(camera, FILMKEY_TARGET_POSITION, t, t)->SetValue(Vector3{t, 0, 10});
    }
    camera->subTracks[0].length = camera->subTracks[1].length = 4.0f;
  }
  // The three helper classes and their templates.
  void AddHelperTemplates() {
    const char* classes[3][2] = {{"CameraPositionEditorObject", "helpers/pos.tpl"},
                                 {"CameraTargetEditorObject", "helpers/target.tpl"},
                                 {"CameraControlPointEditorObject", "helpers/point.tpl"}};
    for (const auto& c : classes) {
      auto* definition = new CClassDefinition;
      definition->SetName(c[0]);
      definition->AddBaseClass("HelperEditorObject");
      host->classRegistry().Register(definition);
      SObjectTemplate entry = {};
      std::snprintf(entry.className, sizeof entry.className, "%s", c[0]);
      std::snprintf(entry.path, sizeof entry.path, "%s", c[1]);
      host->objectTemplates().push_back(entry);
    }
  }
  // Lines of one frame in a colour.
  int Lines(const editorhost::FrameRecord& frame, float r, float g, float b) {
    int n = 0;
    for (const FrameLine& line : frame.lines) n += line.rgba[0] == r && line.rgba[1] == g && line.rgba[2] == b;
    return n;
  }
  Zozur::CCameraHelpersController& helpers() { return plugin().CameraHelpers(); }
  SceneObject* Scene(IEngineObject* object) { return scene().Owned(object); }

  FakeScenario scenario;
  IEngineFilm* film = nullptr;
  CFilmTrack* camera = nullptr;
};

TEST_F(CamerasTest, PointListGrowsInBlocksAndWalksBothWays) {
  PointList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.BlockCount(), 1);
  Vector3* far = list.At(250);
  ASSERT_NE(far, nullptr);
  *far = {1, 2, 3};
  EXPECT_EQ(list.BlockCount(), 3);
  EXPECT_EQ(list.Count(), 251);
  EXPECT_EQ(list.CurrentFirstIndex(), 200);
  list.At(10)->x = 7;
  EXPECT_EQ(list.CurrentFirstIndex(), 0);
  EXPECT_EQ(list.Count(), 251);
  EXPECT_EQ(list.At(-1), nullptr);
  EXPECT_EQ(list.At(250)->z, 3.0f);
  EXPECT_EQ(list.At(10)->x, 7.0f);
  EXPECT_EQ(list.At(99) + 1, list.At(0) + 100);  // one block holds 100 points
}

TEST_F(CamerasTest, PathLinesAndTheClosingLine) {
  AddPathKeys();
  plugin().SelectTrack(camera);
  auto& visualizator = plugin().TrackVisualizator();
  EXPECT_EQ(visualizator.GetRenderTrack(), camera);
  editorhost::FrameRecord frame = host->RunFrame();
  EXPECT_EQ(Lines(frame, 1, 1, 1), 40);
  EXPECT_EQ(Lines(frame, 1, 0, 1), 40);
  ASSERT_EQ(visualizator.Records().size(), 1u);
  EXPECT_EQ(visualizator.Records()[0]->cameraPoints.Count(), 41);
  // The path ends where the keys end.
  const FrameLine& last = frame.lines[39];
  EXPECT_NEAR(last.to[0], 4.0f, 1e-5f);
  // A looping target closes the camera path.
  camera->subTracks[1].loopMode = FILM_LOOP_SMOOTH;
  frame = host->RunFrame();
  EXPECT_EQ(Lines(frame, 1, 1, 1), 41);
  // The same track again keeps one record; removing it stops the drawing.
  plugin().SelectTrack(nullptr);
  EXPECT_TRUE(host->RunFrame().lines.empty());
  plugin().SelectTrack(camera);
  EXPECT_EQ(visualizator.Records().size(), 1u);
  visualizator.RemoveTrack(camera);
  EXPECT_TRUE(visualizator.Records().empty());
  EXPECT_TRUE(host->RunFrame().lines.empty());
  // Deleting the film drops its camera tracks' records.
  plugin().SelectTrack(camera);
  plugin().DeleteFilm(film);
  EXPECT_TRUE(visualizator.Records().empty());
  EXPECT_EQ(plugin().GetSelectedTrack(), nullptr);
  EXPECT_TRUE(host->RunFrame().lines.empty());
}

TEST_F(CamerasTest, ShortPathsDrawNothing) {
  plugin().TrackVisualizator().segments = 0;  // one point
  plugin().SelectTrack(camera);
  EXPECT_TRUE(host->RunFrame().lines.empty());
  plugin().TrackVisualizator().Reset();
  EXPECT_EQ(plugin().TrackVisualizator().segments, 40);
  EXPECT_EQ(plugin().TrackVisualizator().GetRenderTrack(), nullptr);
}

TEST_F(CamerasTest, CreateObjectsThroughControl) {
  // "Control" missing, then no templates: a log line and nothing made.
  host->controlLoaded = false;
  testkit::ClearDebugOutput();
  EXPECT_FALSE(helpers().CreateObjects());
  EXPECT_EQ(testkit::DebugOutput(),
            "[CCameraHelpersController::CreateObjects()] plugin Control is not accessible\r\n");
  host->controlLoaded = true;
  testkit::ClearDebugOutput();
  EXPECT_FALSE(helpers().CreateObjects());
  EXPECT_EQ(testkit::DebugOutput(), "[CCameraHelpersController::CreateObjects()] cannot get helper definitions\r\n");
  AddHelperTemplates();
  host->ClearRecords();
  EXPECT_TRUE(helpers().CreateObjects());
  EXPECT_EQ(Calls({"IEditorApp::SendPluginRequest"}),
            std::vector<std::string>(6, "IEditorApp::SendPluginRequest(Control,2,0x4300)"));
  const struct {
    IEngineObject* object;
    const char* className;
    const char* name;  // null: Control's own name
    const char* path;
  } made[] = {{helpers().positionHelper, "CameraPositionEditorObject", nullptr, "helpers/pos.tpl"},
              {helpers().targetHelper, "CameraTargetEditorObject", nullptr, "helpers/target.tpl"},
              {helpers().positionIn, "CameraControlPointEditorObject", "PosInControlPoint", "helpers/point.tpl"},
              {helpers().positionOut, "CameraControlPointEditorObject", "PosOutControlPoint", "helpers/point.tpl"},
              {helpers().targetIn, "CameraControlPointEditorObject", "TargetInControlPoint", "helpers/point.tpl"},
              {helpers().targetOut, "CameraControlPointEditorObject", "TargetOutControlPoint", "helpers/point.tpl"}};
  for (const auto& m : made) {
    SceneObject* object = Scene(m.object);
    ASSERT_NE(object, nullptr) << m.className;
    EXPECT_EQ(object->className, m.className);
    if (m.name) {
      EXPECT_EQ(object->name, m.name);
    }
    EXPECT_EQ(object->meshPath, m.path);
  }
  EXPECT_EQ(Calls({"IEditorApp::UpdateAll"}).size(), 1u);
  CPooledList list;
  helpers().CollectObjects(&list);
  EXPECT_EQ(list.GetCount(), 6);
  EXPECT_EQ(list.GetHead()->value, helpers().positionHelper);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(CamerasTest, HelpersFollowTheCameraKeys) {
  AddHelperTemplates();
  // At 2 s: the position key's in side is User, its out side Smooth; the
  // target key has no User side.
  CFilmKey* position = AddKey(camera, FILMKEY_CAMERA_POSITION, 2.0f, 2.0f);
  position->SetValue(Vector3{1, 0, 0});
  position->SetInMethod(4);
  position->SetInPoint(Vector3{1, 0, -3});
  position->SetOutMethod(0);
  AddKey(camera, FILMKEY_TARGET_POSITION, 2.0f, 2.0f)->SetValue(Vector3{1, 0, 9});
  plugin().SelectTrack(camera);
  plugin().SetCurrentTime(2.0f, false);
  ASSERT_NE(helpers().positionIn, nullptr);
  SceneObject* in = Scene(helpers().positionIn);
  EXPECT_FALSE(in->hidden);
  EXPECT_TRUE(Scene(helpers().positionOut)->hidden);
  EXPECT_TRUE(Scene(helpers().targetIn)->hidden);
  EXPECT_TRUE(Scene(helpers().targetOut)->hidden);
  EXPECT_FLOAT_EQ(Scene(helpers().positionHelper)->transform[12], 1.0f);
  EXPECT_FLOAT_EQ(Scene(helpers().targetHelper)->transform[14], 9.0f);
  // The in point sits at its control point, facing away from the helper.
  EXPECT_FLOAT_EQ(in->transform[12], 1.0f);
  EXPECT_FLOAT_EQ(in->transform[14], -3.0f);
  EXPECT_NEAR(in->transform[10], -1.0f, 1e-5f);  // row 2 along (0, 0, -1)
  editorhost::FrameRecord frame = host->RunFrame();
  EXPECT_EQ(Lines(frame, 0, 1, 0), 1);
  EXPECT_EQ(Lines(frame, 0, 0, 1), 0);

  // A vertical tangent keeps the point's orientation: only its position.
  position->SetInPoint(Vector3{1, 5, 0});
  plugin().SetCurrentTime(2.0f, false);
  EXPECT_FLOAT_EQ(in->transform[13], 5.0f);
  for (float value : in->transform) EXPECT_TRUE(std::isfinite(value));
  EXPECT_NEAR(in->transform[10], -1.0f, 1e-5f);

  // No track: all six hidden, no lines.
  plugin().SelectTrack(nullptr);
  for (IEngineObject* object : {helpers().positionHelper, helpers().positionIn, helpers().positionOut,
                                helpers().targetHelper, helpers().targetIn, helpers().targetOut})
    EXPECT_TRUE(Scene(object)->hidden);
  EXPECT_TRUE(host->RunFrame().lines.empty());
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(CamerasTest, MovedHelpersWriteIntoTheKeys) {
  AddHelperTemplates();
  CFilmKey* position = AddKey(camera, FILMKEY_CAMERA_POSITION, 2.0f, 2.0f);
  position->SetOutMethod(4);
  position->SetOutPoint(Vector3{0, 0, 1});
  plugin().SelectTrack(camera);
  plugin().SetCurrentTime(2.0f, false);
  ASSERT_NE(helpers().targetHelper, nullptr);
  // The target helper moved where no target key is: a kind-17 key at 2 s.
  helpers().targetHelper->SetPosition(Vector3{3, 4, 5});
  helpers().positionOut->SetPosition(Vector3{6, 7, 8});
  scenario.calls.clear();
  scenario.shownTimes.clear();
  CPooledList moved;
  moved.AddTail(helpers().targetHelper);
  moved.AddTail(helpers().positionOut);
  helpers().OnObjectsMoved(&moved);
  CFilmKey* target = camera->GetTargetKeyAt(2.0f);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->position.IsNear(Vector3{3, 4, 5}, 1e-5f));
  EXPECT_TRUE(position->outPoint.IsNear(Vector3{6, 7, 8}, 1e-5f));
  EXPECT_EQ(scenario.calls, std::vector<std::string>{"RefreshFilm"});
  EXPECT_EQ(scenario.shownTimes, std::vector<float>{2.0f});
  // Deleted helpers are forgotten and made again on the next update.
  CPooledList deleted;
  deleted.AddTail(helpers().positionHelper);
  helpers().ForgetObjects(&deleted);
  EXPECT_EQ(helpers().positionHelper, nullptr);
  EXPECT_NE(helpers().targetHelper, nullptr);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(CamerasTest, FindCameraIsExact) {
  Zozur::CEditorCameraManager cameras;
  EXPECT_TRUE(cameras.FindCamera("Cam1"));
  camera->cameraName = "cam1";
  EXPECT_FALSE(cameras.FindCamera("Cam1"));
  camera->cameraName = "Cam1";
  plugin().SetCurrentFilm(nullptr);
  EXPECT_FALSE(cameras.FindCamera("Cam1"));
}

}  // namespace
