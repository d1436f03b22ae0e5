// The interface through which the editor drives a plug-in, its event codes,
// type numbers and identifier words. Slot numbers give declaration order.
#pragma once

#include <cstdint>
#include <list>

#include "platform/host/host_types.h"
#include "platform/mfc/geometry.h"

class CMember;
class CMenu;
class CTCPARSE_KEYWORD;

// Plug-in type numbers (IPlugin::GetType); also the key of a plug-in's data
// in the editor objects.
enum {
  PLUGIN_TYPE_ZOZUR = 6,
  PLUGIN_TYPE_RAYLET = 8,
  PLUGIN_TYPE_LANDRIK = 11,
  PLUGIN_TYPE_REROVIDE = 12,
};

// Codes of IPlugin::OnEvent.
enum {
  PLUGIN_EVENT_PANEL_SHOWN = 1,
  PLUGIN_EVENT_SELECTION_CHANGED = 2,
  PLUGIN_EVENT_OBJECTS_ADDED = 3,
  PLUGIN_EVENT_OBJECTS_DELETED = 4,
  PLUGIN_EVENT_LEVEL_LOADED = 6,
  PLUGIN_EVENT_7 = 7,
  PLUGIN_EVENT_8 = 8,
  PLUGIN_EVENT_9 = 9,
  PLUGIN_EVENT_10 = 10,
  PLUGIN_EVENT_HOST_SHUTDOWN = 11,
  PLUGIN_EVENT_AFTER_SAVE = 13,
  PLUGIN_EVENT_OBJECTS_MOVED = 14,
  PLUGIN_EVENT_15 = 15,
  PLUGIN_EVENT_16 = 16,
  PLUGIN_EVENT_BEFORE_SAVE = 19,
  PLUGIN_EVENT_20 = 20,
  PLUGIN_EVENT_OBJECTS_LOADED = 21,
  PLUGIN_EVENT_22 = 22,
};

// Size of the output buffer of IPlugin::GetCommandText, terminator included.
inline constexpr int PLUGIN_COMMAND_TEXT_SIZE = 256;

// Identifier word: bit 14 set, the index's low six bits in bits 8-13.
inline constexpr unsigned PluginIdWord(unsigned index) { return 0x4000u | ((index & 63u) << 8); }
inline constexpr int PluginIndexOfWord(unsigned word) { return static_cast<int>((word >> 8) & 63u); }
// Command identifier of a local command number (1 to 63).
inline constexpr unsigned PluginCommandId(unsigned word, int local) {
  return word + static_cast<unsigned>(local);
}

class IPlugin {
 public:
  virtual void GetOptions(std::list<CMember*>* options) = 0;    // 0
  virtual bool SetDefaultOptions() = 0;                         // 1
  virtual void SaveOptions(fs::file* file) = 0;                 // 2, script text
  virtual void LoadOptions(const CTCPARSE_KEYWORD* first) = 0;  // 3
  // 4: appends a record per object it refuses; false refuses the deletion.
  virtual bool CanDeleteObjects(CPooledList* objects, std::list<DeleteObjectReason>* reasons) = 0;
  virtual void DeleteObjectParams(IEngineObject* object) = 0;  // 5
  virtual void AddPropertyTabs() = 0;                          // 6
  virtual bool UpdatePropertyTabs() = 0;                       // 7
  virtual void RegisterShortcuts() = 0;                        // 8
  // 9: at most PLUGIN_COMMAND_TEXT_SIZE bytes into `out`.
  virtual void GetCommandText(int index, int localCommand, char* out) = 0;
  virtual void Initialize() = 0;                                   // 10
  virtual void Activate(bool on) = 0;                              // 11
  virtual void Shutdown() = 0;                                     // 12
  virtual void OnCommand(int index, int localCommand) = 0;         // 13
  virtual void OnNew() {}                                          // 14
  virtual int* GetID(int* out) = 0;                                // 15
  virtual int GetType() = 0;                                       // 16
  virtual void OnMouseEvent17(int, unsigned, CPoint, int, int) {}  // 17
  virtual void OnMouseEvent18(int, unsigned, CPoint, int, int) {}  // 18
  virtual void OnMouseDown(int, unsigned, CPoint, int, int) {}     // 19
  virtual void OnMouseUp(int, unsigned, CPoint, int, int) {}       // 20
  virtual void OnMouseEvent21(int, unsigned, CPoint, int, int) {}  // 21
  virtual void OnMouseEvent22(int, unsigned, CPoint, int, int) {}  // 22
  virtual void OnMouseEvent23(int, unsigned, CPoint, int, int) {}  // 23
  virtual void OnMouseEvent24(int, unsigned, CPoint, int, int) {}  // 24
  // 25: the point, the previous point and the movement.
  virtual void OnMouseMove(int, unsigned, CPoint, CPoint, CPoint) {}
  virtual int OnMouseEvent26(int, unsigned, CPoint, int, int, int) { return 0; }         // 26
  virtual void OnShortcut(int, int, int) {}                                              // 27
  virtual void OnShortcutEvent28(int, int, int) {}                                       // 28
  virtual void Render() {}                                                               // 29, every frame
  virtual void OnNotify30(int) {}                                                        // 30
  virtual bool OnContextMenu(CMenu* menu, int view, const CPoint* point, int word) = 0;  // 31
  virtual bool AddViewMenuItems(CMenu* menu) = 0;                                        // 32
  virtual void OnEvent(int code, void* param) = 0;                                       // 33
  virtual void OnRequest(int code, int sender, void* in, void* out) = 0;                 // 34
  virtual bool SaveObjectChunks(fs::file*, IEngineObject*) { return false; }             // 35
  virtual bool LoadChunk(IEngineObject*, fs::file*, uint16_t, int) { return false; }     // 36
  virtual bool IsOwnChunk(int, uint16_t) { return false; }                               // 37
  virtual bool OwnsObjectClass(const char* className) = 0;                               // 38
  virtual void SaveObject(fs::file* file, IEngineObject* object) = 0;                    // 39
  // 40: reads an object of a class the plug-in owns from `size` bytes.
  virtual IEngineObject* CreateObject(fs::file* file, const char* className, IEngineObject* parent,
                                      int size) = 0;

 protected:
  // 41. The editor never deletes a plug-in: each is a static object of its
  // module.
  virtual ~IPlugin() = default;
};

// The plug-in module's export, looked up by name.
typedef IPlugin* (*InitializeMeFunc)(IEditorApp* app, unsigned index, IEngineCore* core);
