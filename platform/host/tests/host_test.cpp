// The host interfaces are header-only: a plug-in's mode and a fake editor
// must be implementable and callable through them.
#include <gtest/gtest.h>

#include <string>

#include "shared/plugin/editor_host.h"

namespace {

// A mode that records what the manager hands it: its id and owner type, whether it is active, how
// many frames it drew and the last point it received.
class FakeMode : public IEditorMode {
 public:
  void SetID(int value) override { id = value; }
  int GetID() override { return id; }
  const char* GetName() override { return "fake"; }
  int GetPluginType() override { return type; }
  void SetPluginType(int value) override { type = value; }
  bool IsAvailable() override { return true; }
  bool CanDeactivate() override { return true; }
  void SetCursor() override {}
  void Activate() override { active = true; }
  void Deactivate() override { active = false; }
  void Suspend(bool) override {}
  void OnMouseDown(int, unsigned, const POINT* point) override { last = *point; }
  // Keeps the movement rather than the point, so the test can tell the two arguments apart once
  // the manager has reordered them.
  void OnMouseMove(int, const POINT*, unsigned, uintptr_t, const POINT* movement) override {
    last = *movement;
  }
  void OnMouseUp(int, unsigned, const POINT*) override {}
  // Returns code × count, so the test checks that both values arrive: 112 × 5 gives 560.
  int OnKeyCommand(int, unsigned code, unsigned count) override { return static_cast<int>(code * count); }
  int OnKeyCommand2(int, int, int) override { return 0; }
  void Draw() override { ++frames; }

  int id = -1;
  int type = 0;
  bool active = false;
  int frames = 0;
  POINT last = {0, 0};
};

class FakeModeManager : public IEditorModeManager {
 public:
  // Holds a single mode, replacing any earlier one, and stamps it with the owner type and the
  // fixed id 7. Every other method calls through `modes`, so RegisterMode has to run first.
  int RegisterMode(IEditorMode* mode, int ownerType) override {
    modes = mode;
    mode->SetPluginType(ownerType);
    mode->SetID(7);
    return 7;
  }
  // The id arguments are ignored; every call goes to the one registered mode.
  bool ActivateMode(int) override {
    modes->Activate();
    return true;
  }
  bool DeactivateMode(int) override {
    modes->Deactivate();
    return true;
  }
  bool CanDeactivateActiveMode() override { return modes->CanDeactivate(); }
  int GetActiveModeId() override { return modes->GetID(); }
  int GetActiveModeType() override { return modes->GetPluginType(); }
  bool IsModeAvailable(int) override { return modes->IsAvailable(); }
  void OnMouseDown(int view, unsigned flags, const POINT* point) override {
    modes->OnMouseDown(view, flags, point);
  }
  void OnMouseMove(int view, unsigned flags, const POINT* point, const POINT*,
                   const POINT* movement) override {
    // Maps onto the mode's argument order: point, flags, 0 for the extra word, then movement. The
    // previous point is dropped.
    modes->OnMouseMove(view, point, flags, 0, movement);
  }
  void OnMouseUp(int view, unsigned flags, const POINT* point) override {
    modes->OnMouseUp(view, flags, point);
  }

  IEditorMode* modes = nullptr;
};

TEST(HostInterfacesTest, ModesAreDrivenThroughTheManager) {
  FakeMode mode;
  FakeModeManager manager;
  IEditorModeManager* host = &manager;
  // Owner type 11 goes through SetPluginType, so GetActiveModeType reads it back from the mode
  // itself.
  EXPECT_EQ(host->RegisterMode(&mode, 11), 7);
  EXPECT_EQ(host->GetActiveModeType(), 11);
  host->ActivateMode(7);
  EXPECT_TRUE(mode.active);
  POINT at = {3, 4};
  POINT movement = {0, -2};
  host->OnMouseDown(1, 0, &at);
  EXPECT_EQ(mode.last.x, 3);
  host->OnMouseMove(1, 0, &at, &at, &movement);
  EXPECT_EQ(mode.last.y, -2);
  IEditorMode* as_interface = &mode;
  EXPECT_EQ(as_interface->OnKeyCommand(1, 112, 5), 560);
  as_interface->Draw();
  EXPECT_EQ(mode.frames, 1);
}

TEST(HostInterfacesTest, CreateObjectRequestHoldsItsTexts) {
  // Fields follow declaration order: position, rotation, scale, class name, template path, and an
  // empty extra field.
  CreateObjectRequest request = {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}, "LightEditorObject", "templates/light.tpl",
                                 ""};
  EXPECT_EQ(request.className, "LightEditorObject");
  EXPECT_FLOAT_EQ(request.rotation[1], 90.0f);
  EXPECT_TRUE(request.extra.empty());
}

}  // namespace
