// A plug-in object and an editor mode that only fill the pure slots, for
// tests that drive the bases from inside the test program.
#pragma once

#include "shared/plugin/mode_base.h"

namespace testfakes {

struct Owner : CPluginBase {
  void GetCommandText(int, int, char*) override {}
  void Initialize() override {}
  void Activate(bool) override {}
  void Shutdown() override {}
  void OnCommand(int, int) override {}
  int* GetID(int* out) override { return out; }
  int GetType() override { return type; }
  int type = 11;
  void OnEvent(int, void*) override {}
};

struct Mode : CModeBase {
  using CModeBase::CModeBase;
  void SetID(int) override {}
  int GetID() override { return 0; }
  const char* GetName() override { return "mode"; }
  int GetPluginType() override { return 0; }
  void SetPluginType(int) override {}
  bool IsAvailable() override { return true; }
  bool CanDeactivate() override { return true; }
  void SetCursor() override {}
  void Activate() override {}
  void Deactivate() override {}
  void Suspend(bool) override {}
  void OnMouseDown(int, unsigned, const POINT*) override {}
  void OnMouseMove(int, const POINT*, unsigned, uintptr_t, const POINT*) override {}
  void OnMouseUp(int, unsigned, const POINT*) override {}
  void Draw() override {}
};

}  // namespace testfakes
