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

  // --- views ---
  virtual int GetActiveView() = 0;
  virtual void SetActiveView(int view) = 0;
  // The view's window (for mouse capture), or null out of range.
  virtual CWnd* GetViewWnd(int view) = 0;
  // The view's client rectangle; false out of range.
  virtual bool GetViewRect(int view, RECT* rect) = 0;
  virtual void RefreshView(int view) = 0;
  // Reserves the view for the owner word; false while another owner holds it.
  virtual bool LockView(int view, unsigned ownerId) = 0;
  virtual void UnlockView(int view, unsigned ownerId) = 0;
  // The scene point under a pixel of the view on the terrain; false on a miss.
  virtual bool PickTerrainPoint(int view, const CPoint* point, unsigned flags, Vector3* out) = 0;
  // The first hit from `from` to `*to`, which moves to the hit: 2 an object
  // (`hit->ignore` is passed through), 3 the terrain, 0 nothing.
  virtual int RayCast(const Vector3& from, Vector3* to, RayHit* hit) = 0;
  // Inside a PrepareRayTests/FinishRayTests pair: true when the terrain, a
  // blocking object (flag 8) or a tree instance without flag 8 lies on the
  // segment.
  virtual bool RayIntersects(const Vector3& from, const Vector3& to, RayQuery* query) = 0;
  virtual void PrepareRayTests(CPooledList* objects) = 0;
  virtual void FinishRayTests() = 0;
  // --- selection and objects ---
  virtual void ClearSelection() = 0;
  virtual void SelectObject(IEngineObject* object, int a, int b) = 0;
  virtual void AddToSelection(IEngineObject* object, int a, int b) = 0;
  virtual void DeselectObject(IEngineObject* object, int a, int b) = 0;
  virtual void HideObjects(CPooledList* objects, bool hide) = 0;
  virtual void RefreshObjectList() = 0;
  virtual void RefreshObjectPanel() = 0;
  // --- tool bars and the plug-in panel ---
  // Makes the bar in the editor's frame from the current resource module.
  virtual bool CreatePluginToolBar(CToolBar* bar, unsigned resourceId) = 0;
  // Shows a form view of the class in the panel (one at a time).
  virtual bool ShowPluginView(const CRuntimeClass* viewClass) = 0;
  virtual void HidePluginView() = 0;
  // --- mode text and the user's answers ---
  virtual void SetModeText(const char* text) = 0;
  // True on OK with `value` set.
  virtual bool InputNumber(float* value, const char* title, const char* label) = 0;
  // The chosen name, or null when the user cancels.
  virtual const char* ChooseMeshElement(IEngineObject* object, const char* current) = 0;
  virtual const char* ChooseAnimation(IEngineObject* object, const char* current) = 0;
  virtual const char* ChooseFxName(int fxType, const char* current) = 0;
  // True when the file needs the user's consent; the text to show for it.
  virtual bool CheckFile(const char* name) = 0;
  virtual const char* GetCheckFileMessage() = 0;
  // --- timers on the user-interface thread ---
  // A repeating timer; its id (1, 2, ...) or -1 when none can be started.
  virtual int StartTimer(unsigned milliseconds, EditorTimerCallback callback, void* user) = 0;
  virtual void StopTimer(int id) = 0;
  // --- terrain edits ---
  virtual void TerrainStrokeDone() = 0;
  virtual void TerrainReplaced() = 0;
  // The terrain overlay, or null when the editor has none.
  virtual ITerrainOverlay* GetTerrainOverlay() = 0;
  // --- images, paths ---
  // The image manager, or null.
  virtual IImageManager* GetImageManager() = 0;
  // The full path of a file of the editor's own data.
  virtual const char* GetEditorDataPath(const char* file) = 0;
  // Rewrites a path for display in place (at most 259 characters).
  virtual void AdjustPathText(char text[260]) = 0;

 protected:
  ~IEditorApp() = default;
};
