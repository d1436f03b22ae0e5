// A level for object lightmap runs: the Raylet code in this program over
// the test editor, a sun in the environment, and model objects showing a
// quad or a cube written as version-521 3DA files in the data folder, with
// the same triangles for the tracer.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/image3da.h"
#include "platform/filesystem/filesystem.h"
#include "platform/mfc/driver.h"
#include "platform/win32/msgbox.h"
#include "plugins/raylet/plugin_lparams.h"
#include "plugins/raylet/tests/lgen_fixture.h"
#include "plugins/raylet/tests/raylet_fixture.h"

namespace testing_raylet {

inline void WriteModel(const std::string& path, const Test3DAWriter::Node& node) {
  Test3DAWriter writer(k3DALightmapVersion);
  writer.AddMaterial("plain.mtl");
  writer.AddNode(node);
  Test3DAWriter::WriteFile(writer.Build(), path);
}

// A model object at `offset` showing the node of `modelPath` (1 x 1 x 1
// cube or 98 x 48 quad); the tracer sees its triangles there.
inline SceneObject* AddModelObject(editorhost::Scene& scene, const char* name, const std::string& modelPath,
                                   float offset[3]) {
  SceneObject* object = scene.AddSceneObject(name, "Model", editorhost::KIND_MODEL);
  const bool cube = modelPath == "Cube.3da";
  const Test3DAWriter::Node node = cube ? lgen_test::CubeNode() : lgen_test::QuadNode();
  object->model.path = modelPath;
  SLoadedEntity entity;
  entity.name = node.name;
  entity.nodeType = 1;
  entity.bundleCount = 1;
  for (int i = 0; i < 3; ++i) {
    entity.world[12 + i] = offset[i];
    object->transform[12 + i] = offset[i];
  }
  object->model.entities.push_back(entity);
  const auto& sub = node.subMeshes[0];
  for (size_t t = 0; t + 2 < sub.list.size(); t += 3) {
    TraceTriangle triangle{};
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) triangle.corner[c][k] = sub.positions[sub.list[t + c] * 3 + k] + offset[k];
    object->triangles.push_back(triangle);
  }
  const float cubeBox[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  const float quadBox[6] = {0, 0, 0, 98, 0, 48};
  std::memcpy(object->box, cube ? cubeBox : quadBox, sizeof object->box);
  return object;
}

class ObjectRunTest : public RayletTest {
 protected:
  void SetUp() override {
    RayletTest::SetUp();
    previousVersion_ = Get3DAProgramVersion();
    Set3DAProgramVersion(k3DALightmapVersion);
    ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
    headless::ClearMessageBoxes();
    scene().levelEnvironment = SLevelEnvironment{{0, 1, 0}, {0.5f, 0.25f, 0.125f}};  // the sun overhead
    WriteModel("Quad.3da", lgen_test::QuadNode());
    WriteModel("Cube.3da", lgen_test::CubeNode());
  }
  void TearDown() override {
    for (const auto& object : scene().Objects()) Raylet::CPluginLParams::Delete(object.get());
    Set3DAProgramVersion(previousVersion_);
    RayletTest::TearDown();
  }

  SceneObject* AddModelObject(const char* name, const std::string& modelPath, float offset[3]) {
    return testing_raylet::AddModelObject(scene(), name, modelPath, offset);
  }

  // Runs the action on the objects with the show-message byte, starting the
  // dialog's run from its timer; `script` runs after that within the dialog.
  int RunAction(const std::vector<SceneObject*>& objects, unsigned char showMessage = 1,
                std::function<void(CDialog&)> script = nullptr) {
    driver.OnNextModal([this, script](CDialog& dialog) {
      dialogWindow = dialog.m_hWnd;
      driver.Advance(500);
      if (script) script(dialog);
    });
    CPooledList list;
    for (SceneObject* object : objects) list.AddTail(static_cast<IEngineObject*>(object));
    host->RunEditorAction("Generate lightmaps for objects", objects.empty() ? nullptr : &list, &showMessage);
    headless::ClearModalScripts();  // unused when no dialog ran
    return host->lastActionResult;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : headless::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  static std::string Log() { return testkit::PathExists("crash.log") ? testkit::ReadFile("crash.log") : ""; }
  static std::string LmapPath(const std::string& model, int id) { return "LMaps/" + model + "_" + std::to_string(id) + ".lmap"; }

  ui::Driver driver;
  HWND dialogWindow = nullptr;

 private:
  uint32_t previousVersion_ = 0;
};

}  // namespace testing_raylet
