// Plant lighting runs over the test editor: the action run as the editor's
// job list runs it, its dialog started by its own timer.
#pragma once

#include <functional>
#include <string>

#include "platform/mfc/driver.h"
#include "platform/win32/messages.h"
#include "platform/win32/progress.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "shared/plugin/editor_action.h"
#include "shared/props/member_value.h"

namespace testing_rerovide {

inline constexpr const char* kLightingAction = "Calculate plants lighting";

class LightingTest : public RerovideTest {
 protected:
  void SetUp() override {
    RerovideTest::SetUp();
    headless::SetWatchdog(0, 0);
    scene().levelEnvironment = SLevelEnvironment{{1, 1, 0}, {1, 1, 1}};
  }
  void TearDown() override {
    headless::SetProgressWatcher(nullptr);
    headless::ClearModalScripts();
    RerovideTest::TearDown();
  }
  // Lights ten trees and a grass patch, stopped by "Cancel" or a quit
  // (code 5) when the fifth tree is next (plant_lighting_test.cpp).
  void StopDuringTheTrees(bool quit);

  IEditorAction* Action(const char* name) {
    IEditorAction* action = host->FindAction(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // Sets an action member of its own type.
  template <typename T>
  void SetActionMember(const char* action, const char* name, T value) {
    CMember* member = Action(action)->FindMember(name);
    ASSERT_NE(member, nullptr) << name;
    member->GetValue().SetFromData(&value);
  }
  void SetLightingMembers(bool trees, int treeSamples, bool grass, int grassSamples, bool alpha = false) {
    SetActionMember<uint8_t>(kLightingAction, "Calculate", trees);
    SetActionMember<int>(kLightingAction, "Samples", treeSamples);
    SetActionMember<uint8_t>(kLightingAction, "Use textures alpha", alpha);
    SetActionMember<uint8_t>(kLightingAction, "Calculate ", grass);
    SetActionMember<int>(kLightingAction, "Samples ", grassSamples);
    SetActionMember<uint8_t>(kLightingAction, "Use textures alpha ", alpha);
  }
  // Runs the action as a job step: its timer fires 500 ms after the dialog
  // opens; `script` runs inside the dialog after that.
  int RunJob(const char* name, std::function<void(CDialog&)> script = nullptr) {
    driver.OnNextModal([this, script](CDialog& dialog) {
      dialogWindow = dialog.m_hWnd;
      driver.Advance(500);
      if (script) script(dialog);
    });
    host->RunEditorAction(name, nullptr, nullptr);
    headless::ClearModalScripts();
    return host->lastActionResult;
  }
  EngineTreeInstance* AddTree(IRerovideObject* type, float x, float z) {
    Matrix4 transform;
    transform.SetTranslation(x, 0, z);
    return trees().AddTree(type->GetEngineIndex(), &transform, 1);
  }
  // No objects, no tree instances; the types stay.
  void EmptyLevel() {
    std::vector<editorhost::SceneObject*> objects;
    for (const auto& object : scene().Objects()) objects.push_back(object.get());
    for (editorhost::SceneObject* object : objects) scene().RemoveObject(object);
    for (EngineTreeInstance* tree : Trees()) trees().RemoveTree(tree);
    plugin().DebugLines().clear();
  }
  // An object of kind 0x4000 with a world box.
  editorhost::SceneObject* AddWall(const float box[6], unsigned flags) {
    editorhost::SceneObject* wall = scene().AddSceneObject("wall", "Model", editorhost::KIND_MODEL);
    for (int i = 0; i < 6; ++i) wall->box[i] = box[i];
    wall->flags = flags;
    return wall;
  }

  ui::Driver driver;
  HWND dialogWindow = nullptr;
};

}  // namespace testing_rerovide
