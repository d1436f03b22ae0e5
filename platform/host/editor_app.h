// The editor application as a plug-in sees it. Slot numbers give the order
// of the editor's table; the operations are called by name only.
#pragma once

#include "platform/host/host_types.h"

class IEditorApp {
 public:
  // 8: the editor owns the action afterwards.
  virtual bool RegisterEditorAction(IEditorAction* action) = 0;
  // 10: runs the named action on the objects (or null) with a parameter
  // record (or null).
  virtual bool RunEditorAction(const char* name, CPooledList* objects, void* parameters) = 0;
  // 18
  virtual void DollyView(int view, float distance) = 0;
  // 20
  virtual void PanCamera(IEngineCamera* camera, int x, int y) = 0;
  // 21
  virtual void SetViewFlag(int view, bool on) = 0;
  // 22
  virtual bool IsKeyRotationEnabled() = 0;
  // 23-26: the rotation-key states.
  virtual bool IsYawNegKeyDown() = 0;
  virtual bool IsYawPosKeyDown() = 0;
  virtual bool IsPitchNegKeyDown() = 0;
  virtual bool IsPitchPosKeyDown() = 0;
  // 35: makes the list the selection again.
  virtual void RestoreSelection(CPooledList* objects) = 0;
  // 36: selects exactly the objects of the list.
  virtual void SelectObjectList(CPooledList* objects) = 0;
  // 41: every scene object; `flag` 1 includes the objects the editor keeps
  // out of ordinary walks.
  virtual void GetAllObjects(CPooledList* objects, int flag) = 0;
  // 50
  virtual void AddPropertyTab(CWnd* tab, const char* title) = 0;
  // 54: the editor's class-defaults record of the object, or null.
  virtual const SObjectClassDefaults* GetObjectClassDefaults(IEngineObject* object) = 0;
  // 58
  virtual IEngineObject* FindObjectById(int id) = 0;
  // 59
  virtual void DeleteObjects(CPooledList* objects) = 0;
  // 69: asks the user for a text; true on OK with `text` set.
  virtual bool InputString(const char* title, const char* prompt, std::string* text) = 0;
  // 74
  virtual void RedrawViews() = 0;
  // 75
  virtual void UpdateAll() = 0;
  // 77
  virtual void UpdateViewCamera(int view) = 0;
  // 90: true when the editor consumes the key for the view.
  virtual bool FilterViewKey(int view, unsigned ownerId) = 0;
  // 93
  virtual IEditorModeManager* GetModeManager() = 0;
  // 98
  virtual bool IsPluginLoaded(const char* name) = 0;
  // 99: every plug-in's IPlugin::OnEvent (code, sender, param).
  virtual void BroadcastEvent(int code, unsigned sender, void* param) = 0;
  // 101: the named plug-in's IPlugin::OnRequest (code, sender, in, out).
  virtual int SendPluginRequest(const char* plugin, int code, unsigned sender, void* in, void* out) = 0;
  // 102: the editor's data directory.
  virtual const char* GetDataPath() = 0;
  // 109-112: the editor's two plug-in registries.
  virtual void RegisterPlugin(IPlugin* plugin) = 0;
  virtual void UnregisterPlugin(IPlugin* plugin) = 0;
  virtual void RegisterPlugin2(IPlugin* plugin) = 0;
  virtual void UnregisterPlugin2(IPlugin* plugin) = 0;
  // 130
  virtual CClassRegistry* GetClassRegistry() = 0;
  // 133
  virtual const std::list<SObjectTemplate>& GetObjectTemplates() = 0;
  // 182
  virtual void RegisterShortcuts(const std::list<ShortcutDesc>& shortcuts) = 0;
  // 201, 204: brackets a long job on the user-interface thread.
  virtual void BeginLongOperation() = 0;
  virtual void EndLongOperation() = 0;

 protected:
  ~IEditorApp() = default;
};
