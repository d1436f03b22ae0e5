// A plug-in object and an editor mode that only fill the pure slots, for
// tests that drive the bases from inside the test program.
#pragma once

#include "shared/plugin/mode_base.h"

namespace testfakes {

// Stub plug-in object and editor mode whose overrides are empty or return fixed values, so tests
// can construct them and exercise the bases' own code. Owner's GetType returns the public `type`
// field (11 by default), so a test can change the reported type by assigning it. Mode inherits the
// CModeBase constructors and reports ID 0, name "mode", plugin type 0, and is always available and
// deactivatable.
struct Owner : CPluginBase {
  void GetOptions(std::list<CMember*>*) override {}
  bool SetDefaultOptions() override { return false; }
  void SaveOptions(fs::file*) override {}
  void LoadOptions(const CTCPARSE_KEYWORD*) override {}
  // Returning true means this owner never vetoes a deletion.
  bool CanDeleteObjects(CPooledList*, std::list<DeleteObjectReason>*) override { return true; }
  void DeleteObjectParams(IEngineObject*) override {}
  void AddPropertyTabs() override {}
  bool UpdatePropertyTabs() override { return false; }
  void RegisterShortcuts() override {}
  void GetCommandText(int, int, char*) override {}
  void Initialize() override {}
  void Activate(bool) override {}
  void Shutdown() override {}
  void OnCommand(int, int) override {}
  // Hands back the caller's pointer without writing through it.
  int* GetID(int* out) override { return out; }
  int GetType() override { return type; }
  int type = 11;
  bool OnContextMenu(CMenu*, int, const CPoint*, int) override { return false; }
  bool AddViewMenuItems(CMenu*) override { return false; }
  void OnEvent(int, void*) override {}
  void OnRequest(int, int, void*, void*) override {}
  bool OwnsObjectClass(const char*) override { return false; }
  void SaveObject(fs::file*, IEngineObject*) override {}
  // Always null, so loading through this owner never yields an object.
  IEngineObject* CreateObject(fs::file*, const char*, IEngineObject*, int) override { return nullptr; }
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
