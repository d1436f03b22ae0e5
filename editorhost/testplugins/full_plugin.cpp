// A plug-in that uses the whole base: shortcuts, registration, a mode, an
// editor action, a debug channel, commands, events, requests and level-file
// chunks. Every slot checks its host pointers.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "editorhost/testplugins/test_requests.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/menu.h"
#include "platform/win32/combo_box.h"
#include "platform/win32/input.h"
#include "shared/file/QuelmarEngine2.h"
#include "shared/log/log.h"
#include "shared/plugin/editor_action.h"
#include "shared/plugin/mode_base.h"
#include "shared/plugin/pooled_list.h"
#include "shared/plugin/plugin_module.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/class_registry.h"

namespace {

// Control and dialog ids: IDD_TAB and IDD_ASK name the two templates in kDialogs, and the IDC_
// values name their controls; 301 is the Apply button that the property-tab test looks up.
enum { IDD_TAB = 300, IDC_APPLY = 301, IDC_VALUE = 302, IDD_ASK = 310, IDC_ASK_TEXT = 311, IDC_ASK_CHOICE = 312 };

// String 1 of this module's own table, which TEST_REQUEST_STRING reads back while the resource
// switch is active; the host's own string 1 is different.
const AFX_STRING_RESOURCE kStrings[] = {{1, "full test plug-in"}};
const AFX_DIALOG_CONTROL kTabControls[] = {
    {"Button", IDC_APPLY, "Apply", {4, 4, 64, 24}, WS_VISIBLE},
    {"Edit", IDC_VALUE, "1", {4, 30, 64, 50}, WS_VISIBLE},
};
// IDOK and IDCANCEL buttons let DoModal return the standard IDOK or IDCANCEL result, which
// OnCommand then writes into the mode text.
const AFX_DIALOG_CONTROL kAskControls[] = {
    {"Edit", IDC_ASK_TEXT, "", {4, 4, 120, 24}, WS_VISIBLE},
    {"ComboBox", IDC_ASK_CHOICE, "", {4, 30, 120, 90}, WS_VISIBLE | CBS_DROPDOWNLIST},
    {"Button", IDOK, "OK", {4, 60, 60, 80}, WS_VISIBLE},
    {"Button", IDCANCEL, "Cancel", {64, 60, 120, 80}, WS_VISIBLE},
};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_TAB, "Full", {0, 0, 200, 100}, WS_POPUP, kTabControls, AfxCountOf(kTabControls)},
    {IDD_ASK, "Ask", {0, 0, 130, 90}, WS_POPUP | DS_MODALFRAME, kAskControls, AfxCountOf(kAskControls)}};
// The table handed to PLUGIN_MODULE_ENTRY, with the dialogs and strings and no third table;
// m_tab.Create and AfxFindStringResource look templates and strings up here.
const AFX_RESOURCE_TABLE kResources = {
    kDialogs, AfxCountOf(kDialogs), kStrings, AfxCountOf(kStrings), nullptr, 0};

// Indexed by the local command number; only entries 1 to 3 are ever read, because GetCommandText
// maps any other number to "".
const char* const kCommandTexts[] = {"", "Show panel", "Run action", "Ask"};

// A modal dialog: a text, a choice of three, OK and Cancel; OK keeps both.
class AskDialog : public CDialog {
 public:
  AskDialog() : CDialog(IDD_ASK) {}
  // The choices are added before the base handler runs, so the drop list already holds all three
  // when the dialog shows.
  BOOL OnInitDialog() override {
    for (const char* item : {"first", "second", "third"})
      GetDlgItem(IDC_ASK_CHOICE)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return CDialog::OnInitDialog();
  }
  // Both controls are read before the base OnOK ends the dialog. Cancel skips this, which leaves
  // text empty and choice at -1; CB_GETCURSEL also gives -1 when nothing is selected.
  void OnOK() override {
    text = GetDlgItem(IDC_ASK_TEXT)->GetWindowText();
    choice = static_cast<int>(GetDlgItem(IDC_ASK_CHOICE)->SendMessage(CB_GETCURSEL, 0, 0));
    CDialog::OnOK();
  }
  std::string text;
  int choice = -1;
};

class FullPlugin;

class NavigationMode : public CModeBase {
 public:
  // downs points at the plug-in's m_modeDowns, so every press the mode manager forwards appears in
  // the plug-in's report as modeMouseDowns.
  NavigationMode(CPluginBase& plugin, int* downs) : CModeBase(plugin), m_downs(downs) {}
  void SetID(int id) override { m_id = id; }
  int GetID() override { return m_id; }
  const char* GetName() override { return "Full test navigation"; }
  int GetPluginType() override { return m_type; }
  void SetPluginType(int type) override { m_type = type; }
  bool IsAvailable() override { return true; }
  bool CanDeactivate() override { return true; }
  void SetCursor() override {}
  void Activate() override {}
  void Deactivate() override {}
  void Suspend(bool) override {}
  // The only mode slot with an effect; the mouse test counts how often a press gets through to
  // this slot.
  void OnMouseDown(int, unsigned, const POINT*) override { ++*m_downs; }
  void OnMouseMove(int, const POINT*, unsigned, uintptr_t, const POINT*) override {}
  void OnMouseUp(int, unsigned, const POINT*) override {}
  void Draw() override {}

 private:
  int* m_downs;
  int m_id = -1;
  int m_type = 0;
};

class CountAction : public CEditorAction {
 public:
  // The host may keep clones; the action has no state, so a plain copy is enough.
  IEditorAction* Clone() const override { return new CountAction(*this); }
  const char* GetName() const override { return "Full test count"; }
  // The action does no work and always reports 1; a test counts it only by its name, "Full test
  // count".
  int Process(void*, void*) override { return 1; }
};

class FullPlugin : public CPluginBase {
 public:
  // m_destroyed is set by TEST_REQUEST_DESTRUCTOR_FLAG, and the int it points to must outlive the
  // plug-in. Tests check it reads 1 after UnloadAll.
  ~FullPlugin() override {
    if (m_destroyed) *m_destroyed = 1;
  }

  bool SetDefaultOptions() override { return true; }
  void SaveOptions(fs::file* file) override {
    if (file) file->Printf("FullTestOption( %d )\n", 1);
  }
  // A refusal gives one reason per object.
  bool CanDeleteObjects(CPooledList* objects, std::list<DeleteObjectReason>* reasons) override {
    // Refusal is switched by TEST_REQUEST_REFUSE_DELETE. Without it, every deletion is allowed and
    // no reasons are added.
    if (!m_refuseDelete) return true;
    int n = 0;
    // The reasons are numbered from 1 in list order, so three objects give "kept by the test 1" up
    // to "... 3". A null list adds nothing and still refuses.
    for (CPooledListCell* cell = objects ? objects->GetHead() : nullptr; cell; cell = cell->next)
      if (reasons) reasons->push_back({"kept by the test " + std::to_string(++n), static_cast<IEngineObject*>(cell->value), 0});
    return false;
  }
  void DeleteObjectParams(IEngineObject*) override { ++m_deleteParams; }

  void RegisterShortcuts() override {
    if (!GetApp()) return;
    std::list<ShortcutDesc> shortcuts;
    // Both shortcuts belong to this plug-in's type; the second has key 0 and modifier 0, so it is
    // registered without a key.
    shortcuts.push_back({GetType(), 0, "Toggle full test mode", 'F', 8});
    shortcuts.push_back({GetType(), 0, "Full test without key", 0, 0});
    GetApp()->RegisterShortcuts(shortcuts);
  }

  void GetCommandText(int index, int local, char* out) override {
    // Only this plug-in's own command index is answered. For any other index, or a null buffer,
    // the buffer is left alone; the index test relies on "unchanged" surviving.
    if (!out || index != GetOwnIndex()) return;
    const char* text = local >= 1 && local <= 3 ? kCommandTexts[local] : "";
    // Copies at most size-1 characters and then terminates, so a long text is cut, never overrun.
    // For local 2 the result is "Run action".
    std::strncpy(out, text, PLUGIN_COMMAND_TEXT_SIZE - 1);
    out[PLUGIN_COMMAND_TEXT_SIZE - 1] = '\0';
  }

  void Initialize() override {
    // The switch makes this module's resources current, so m_tab.Create finds IDD_TAB in
    // kResources rather than in the host.
    CResourceSwitch guard;
    IEditorApp* app = GetApp();
    // m_registered makes a second Initialize do nothing. A null app (before start, or after the
    // shut-down event) also stops here.
    if (!app || m_registered) return;
    // The calls below run in the order the life-cycle test expects: register twice, mode, editor
    // action, debug channel, property tab.
    app->RegisterPlugin(this);
    app->RegisterPlugin2(this);
    m_registered = true;
    if (IEditorModeManager* modes = app->GetModeManager()) m_modeId = modes->RegisterMode(&m_mode, GetType());
    app->RegisterEditorAction(new CountAction);
    if (IEngineScene* scene = GetScene())
      m_channel = scene->RegisterDebugChannel({"Full test: debug lines", 1});
    if (m_tab.Create(IDD_TAB)) app->AddPropertyTab(&m_tab, "Full");
  }

  void Activate(bool on) override {
    // Turning on runs local command 1, which broadcasts the panel-shown event; turning off does
    // nothing.
    if (on) OnCommand(GetOwnIndex(), 1);
  }

  void Shutdown() override {
    CResourceSwitch guard;
    IEditorApp* app = GetApp();
    // Returns at once if Initialize never registered, or if the shut-down event already dropped
    // the host pointers; either way nothing reaches the host.
    if (!app || !m_registered) return;
    app->UnregisterPlugin(this);
    app->UnregisterPlugin2(this);
    m_registered = false;
    // The tab window is destroyed here, not on unload; the property-tab test checks the window is
    // gone after ShutdownAll.
    m_tab.DestroyWindow();
  }

  void OnCommand(int index, int local) override {
    CResourceSwitch guard;
    // Commands for another plug-in's index are ignored, so OnCommand(4, 2) on the plug-in at index
    // 3 makes no host call.
    if (index != GetOwnIndex() || !GetApp()) return;
    if (local == 1) GetApp()->BroadcastEvent(PLUGIN_EVENT_PANEL_SHOWN, GetIdWord(), nullptr);
    if (local == 2) GetApp()->RunEditorAction("Full test count", nullptr, nullptr);
    if (local == 3) {
      // The answer as the mode text: "ask RESULT CHOICE TEXT".
      AskDialog dialog;
      // Example: OK with text "x" and the second choice gives "ask 1 1 x", since IDOK is 1. Cancel
      // gives "ask 2 -1 " (IDCANCEL is 2) with an empty text.
      const INT_PTR result = dialog.DoModal();
      const std::string answer =
          "ask " + std::to_string(result) + " " + std::to_string(dialog.choice) + " " + dialog.text;
      GetApp()->SetModeText(answer.c_str());
    }
  }

  // Writes the id word and returns the same pointer; at index 3 both the word and the id are
  // 0x4300.
  int* GetID(int* out) override {
    if (out) *out = static_cast<int>(GetIdWord());
    return out;
  }
  int GetType() override { return TEST_TYPE_FULL; }

  void OnMouseDown(int view, unsigned flags, CPoint point, int, int) override {
    IEditorApp* app = GetApp();
    // A press with modifiers tells them as the mode text: "mouse FLAGS CTRL SHIFT ALT".
    const bool ctrl = GetAsyncKeyState(VK_CONTROL) & 0x8000, shift = GetAsyncKeyState(VK_SHIFT) & 0x8000,
               alt = GetAsyncKeyState(VK_MENU) & 0x8000;
    // A plain left press (flags equal to MK_LBUTTON, no modifier) leaves the mode text alone. A
    // press with Ctrl held gives "mouse 1 1 0 0".
    if (app && (flags != MK_LBUTTON || ctrl || shift || alt)) {
      const std::string keys = "mouse " + std::to_string(flags) + " " + std::to_string(ctrl) + " " +
                               std::to_string(shift) + " " + std::to_string(alt);
      app->SetModeText(keys.c_str());
    }
    IEditorModeManager* modes = app ? app->GetModeManager() : nullptr;
    // The press goes to the mode manager only while the active mode belongs to this plug-in's
    // type. Any other active mode, or none at all, gets nothing.
    if (modes && modes->GetActiveModeType() == GetType()) modes->OnMouseDown(view, flags, &point);
  }

  void Render() override {
    // Draws only when a scene exists, the debug channel was registered and is enabled, and the tab
    // window exists.
    if (!GetScene() || m_channel < 0 || !GetScene()->IsDebugChannelEnabled(m_channel) || !m_tab.m_hWnd)
      return;
    CResourceSwitch guard;
    CClientDC dc(&m_tab);
    // RGB(255,0,0) is the COLORREF 0x0000FF, which is why the DC capture prints the pen as
    // "#0000FF".
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.Rectangle(0, 0, 10, 10);
    // The old pen is put back before the CPen goes out of scope, so the pen can be deleted; the
    // soak test checks that no GDI object remains.
    dc.SelectObject(old);
  }

  bool OnContextMenu(CMenu* menu, int, const CPoint*, int) override {
    CResourceSwitch guard;
    if (!menu || !GetApp()) return false;
    // The item's command id joins the plug-in's word with local command 2, so picking it reaches
    // OnCommand as "Run action".
    return menu->AppendMenu(MF_STRING, PluginCommandId(GetIdWord(), 2), "Run action") != FALSE;
  }

  void OnEvent(int code, void*) override {
    CResourceSwitch guard;
    ++m_events;
    // Shifts the eight-slot history left by one, dropping the oldest code, then stores the newest
    // code last. Example: codes 3 and then 4 on an empty history leave 0,…,0,3,4.
    std::memmove(m_eventCodes, m_eventCodes + 1, sizeof m_eventCodes - sizeof m_eventCodes[0]);
    m_eventCodes[7] = code;
    // Recorded inside the switch, so the report shows which resource handle was current during the
    // event.
    m_handleInEvent = AfxGetResourceHandle();
    // Once the host says it is shutting down, the pointers are dropped and every later slot
    // returns before calling the host.
    if (code == PLUGIN_EVENT_HOST_SHUTDOWN) DropHostPointers();
    if (code == PLUGIN_EVENT_OBJECTS_DELETED && m_deleteOnEvent && GetApp()) {
      CPooledList list;  // this module's own list
      list.AddTail(m_deleteOnEvent);
      // The stored object is cleared before the host call, so this pointer is handed to
      // DeleteObjects only once.
      m_deleteOnEvent = nullptr;
      GetApp()->DeleteObjects(&list);
    }
  }

  void OnRequest(int code, int, void* in, void* out) override {
    switch (code) {
      case TEST_REQUEST_REPORT:
        if (out) {
          // ModuleReport fills in the library-side fields, and the plug-in's own counters are
          // added on top.
          TestPluginReport report = ModuleReport(m_handleInEvent, m_events);
          report.modeMouseDowns = m_modeDowns;
          report.loadChunkCalls = m_loadChunkCalls;
          report.deleteParamsCalls = m_deleteParams;
          std::memcpy(report.eventCodes, m_eventCodes, sizeof m_eventCodes);
          *static_cast<TestPluginReport*>(out) = report;
        }
        break;
      case TEST_REQUEST_SET_REGISTRY:
        // The pointer comes straight from in, so a null in clears this module's copy of the
        // registry, as the two-plug-in test does.
        Props_SetClassRegistry(static_cast<CClassRegistry*>(in));
        break;
      case TEST_REQUEST_THROW: {
        CResourceSwitch guard;
        // The guard is unwound with the exception, so the host's resource handle is back by the
        // time the host catches it.
        throw std::runtime_error("requested failure");
      }
      case TEST_REQUEST_FILM_KEY: {
        CFilmKey* key = nullptr;
        IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
        IEngineFilmTable* table = level ? level->GetFilmTable() : nullptr;
        auto* film = static_cast<IEngineFilm*>(in);
        // Without a level film table or a film, nothing is created, and out receives null.
        if (table && film) {
          CFilmTrack* track = film->CreateCameraTrack();
          track->cameraName = "PluginCam";
          film->AddTrack(track);
          key = table->GetKeyFactory()->CreateKey(FILMKEY_CAMERA_POSITION);
          key->SetValue(Vector3{1, 2, 3});
          key->SetTime(1.0f);
          track->AddKey(key);
        }
        // The key is given back even though the track now holds it, so the test can inspect it.
        if (out) *static_cast<CFilmKey**>(out) = key;
        break;
      }
      case TEST_REQUEST_BROADCAST: {
        CResourceSwitch guard;
        if (GetApp()) GetApp()->BroadcastEvent(PLUGIN_EVENT_7, GetIdWord(), nullptr);
        break;
      }
      case TEST_REQUEST_STRING: {
        CResourceSwitch guard;
        const char* text = AfxFindStringResource(1);
        if (out) *static_cast<std::string*>(out) = text ? text : "";
        break;
      }
      case TEST_REQUEST_DESTRUCTOR_FLAG:
        // Only the pointer is kept; the destructor writes through it.
        m_destroyed = static_cast<int*>(in);
        break;
      case TEST_REQUEST_GROUP_MEMBERS:
        // The report is filled only while the core pointer is still held; otherwise out is left
        // untouched.
        if (out && GetCore()) *static_cast<TestListReport*>(out) = FillGroupList(static_cast<IEngineObject*>(in));
        break;
      case TEST_REQUEST_DELETE_ON_EVENT:
        // The object waits for the next objects-deleted event, and OnEvent then hands it to the
        // host.
        m_deleteOnEvent = in;
        break;
      case TEST_REQUEST_REFUSE_DELETE:
        // A null in, or an int of 0, turns refusal off.
        m_refuseDelete = in && *static_cast<int*>(in) != 0;
        break;
      default:
        break;
    }
  }

  // Chunk 5400 holds the object's value (plug-in data under the type key);
  // chunk 5401 holds 10 bytes of which only 2 are read back.
  bool SaveObjectChunks(fs::file* file, IEngineObject* object) override {
    // The value is the pointer-sized plug-in data widened to 8 bytes, or 0 when the object has no
    // editor info; object a's 111 is written as 8 bytes.
    if (!file || !object || !GetApp()) return false;
    IEngineObjectInfo* info = object->GetEditorInfo();
    const int64_t value = reinterpret_cast<intptr_t>(info ? info->GetPluginData(GetType()) : nullptr);
    ChunkSaveStart(file, TEST_CHUNK_VALUE);
    file->Write(&value, 8);
    ChunkSaveEnd(file, TEST_CHUNK_VALUE);
    ChunkSaveStart(file, TEST_CHUNK_SHORT);
    const char bytes[10] = {'s', 'h', 'o', 'r', 't', 'r', 'e', 'a', 'd', '!'};
    // Only 2 of these 10 bytes are read back, so the host must skip the other 8 before the next
    // chunk.
    file->Write(bytes, 10);
    ChunkSaveEnd(file, TEST_CHUNK_SHORT);
    return true;
  }

  bool LoadChunk(IEngineObject* object, fs::file* file, uint16_t id, int size) override {
    // Counted before any check, so rejected and foreign chunks also count toward loadChunkCalls.
    ++m_loadChunkCalls;
    if (!object || !file || !GetApp()) return false;
    // A value chunk of any size other than 8 falls through to the final false and is not read.
    if (id == TEST_CHUNK_VALUE && size == 8) {
      int64_t value = 0;
      file->Read(&value, 8);
      if (IEngineObjectInfo* info = object->GetEditorInfo())
        info->SetPluginData(GetType(), reinterpret_cast<void*>(static_cast<intptr_t>(value)));
      return true;
    }
    if (id == TEST_CHUNK_SHORT) {
      char two[2];
      // Two bytes are read and the chunk is still claimed, leaving 8 unread; the round-trip test
      // checks the next object loads correctly.
      file->Read(two, 2);
      return true;
    }
    // Chunks of any other id, such as the foreign 9999 in the level tests, are declined.
    return false;
  }

  bool IsOwnChunk(int, uint16_t id) override { return id == TEST_CHUNK_VALUE || id == TEST_CHUNK_SHORT; }
  // Objects of class "FullTestObject" are the plug-in's: their data is a
  // magic word and the object's value.
  bool OwnsObjectClass(const char* className) override {
    return className && std::strcmp(className, "FullTestObject") == 0;
  }

  // Writes a 12-byte record: a 4-byte magic number followed by the 8-byte value. CreateObject
  // reads exactly this record back.
  void SaveObject(fs::file* file, IEngineObject* object) override {
    if (!file || !object || !GetApp()) return;
    IEngineObjectInfo* info = object->GetEditorInfo();
    const int64_t value = reinterpret_cast<intptr_t>(info ? info->GetPluginData(GetType()) : nullptr);
    const uint32_t magic = kObjectMagic;
    file->Write(&magic, 4);
    file->Write(&value, 8);
  }

  IEngineObject* CreateObject(fs::file* file, const char* className, IEngineObject*, int size) override {
    // A record shorter than the 12 bytes SaveObject writes, or a class this plug-in does not own,
    // gives no object.
    if (!file || !OwnsObjectClass(className) || !GetApp() || size < 12) return nullptr;
    uint32_t magic = 0;
    int64_t value = 0;
    file->Read(&magic, 4);
    file->Read(&value, 8);
    if (magic != kObjectMagic) return nullptr;
    // Zero position, zero second vector and unit scale, with the class name from the file; the
    // object is made by the host's "Control" request 2.
    CreateObjectRequest request = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, className, "", ""};
    IEngineObject* object = nullptr;
    GetApp()->SendPluginRequest("Control", 2, GetIdWord(), &request, &object);
    // The saved value is put back under this plug-in's type; the round-trip test finds 444 on the
    // object with id 4.
    if (object && object->GetEditorInfo())
      object->GetEditorInfo()->SetPluginData(GetType(),
                                             reinterpret_cast<void*>(static_cast<intptr_t>(value)));
    return object;
  }

 private:
  // The list lives in its own block, so its destructor has run before the pool is checked and the
  // freed pools are counted.
  TestListReport FillGroupList(IEngineObject* group) {
    TestListReport report = {};
    const int freedBefore = PooledList_PoolsFreed();
    {
      CPooledList list;
      GetCore()->GetGroupMembers(group, &list);
      report.count = list.GetCount();
      // Records whether the host filled the list from this module's pool, and how many cells came
      // from that pool.
      report.listPoolIsModules = list.GetPool() == PooledList_ModulePool();
      for (CPooledListCell* cell = list.GetHead(); cell; cell = cell->next)
        if (cell->pool == list.GetPool()) ++report.cellsFromListPool;
    }
    report.poolFreed = PooledList_ModulePool() == nullptr;
    // The difference counts only the pools freed during this call.
    report.poolsFreed = PooledList_PoolsFreed() - freedBefore;
    return report;
  }

  static constexpr uint32_t kObjectMagic = 0x4C4C5546;  // "FULL"
  // Created in Initialize and destroyed in Shutdown; m_hWnd being null makes Render skip drawing.
  CDialog m_tab;
  // The mode stores only the address of m_modeDowns, then increments it on each press it receives.
  NavigationMode m_mode{*this, &m_modeDowns};
  int m_modeDowns = 0;
  int m_modeId = -1;
  // -1 means no debug channel is registered.
  int m_channel = -1;
  bool m_registered = false;
  int m_events = 0;
  int m_loadChunkCalls = 0;
  HINSTANCE m_handleInEvent = nullptr;
  int* m_destroyed = nullptr;
  int m_deleteParams = 0;
  // The last eight event codes, oldest first, copied whole into the report.
  int m_eventCodes[8] = {};
  bool m_refuseDelete = false;
  void* m_deleteOnEvent = nullptr;
};

// The single plug-in object of this module; its destructor, run at unload, is what sets the
// destructor flag.
FullPlugin g_plugin;

}  // namespace

// Passes the resource table to the module entry; the export test checks that InitializeMe is the
// only symbol the module exports.
PLUGIN_MODULE_ENTRY(&kResources)
PLUGIN_EXPORT_INITIALIZE_ME(g_plugin)
