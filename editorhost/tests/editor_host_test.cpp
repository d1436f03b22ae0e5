// The test editor driving the two test plug-ins through their life cycle.
#include "editorhost/editor_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "editorhost/testplugins/test_requests.h"
#include "editorhost/tests/fakes.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/module_state.h"
#include "testkit/testkit.h"

using editorhost::EditorHost;
using editorhost::LoadedPlugin;
using editorhost::LoadResult;

namespace {

// Counts exact matches of one operation name in a recorded sequence.
size_t CountOf(const std::vector<std::string>& ops, const std::string& op) {
  return static_cast<size_t>(std::count(ops.begin(), ops.end(), op));
}

// Goes through host.Call so the request crosses the same boundary as any other slot call. The
// report stays zeroed if the plug-in does not fill it.
TestPluginReport Report(EditorHost& host, LoadedPlugin* plugin) {
  TestPluginReport report = {};
  host.Call(plugin, "OnRequest",
            [&] { plugin->plugin->OnRequest(TEST_REQUEST_REPORT, 0, nullptr, &report); });
  return report;
}

// Every default slot of IPlugin once, with harmless arguments.
void DriveDefaultSlots(EditorHost& host, LoadedPlugin* p) {
  // Calls each slot that the minimal plug-in leaves at its default. The expectations hold for both
  // plug-ins, because the full plug-in's overrides return false on null arguments.
  IPlugin* plugin = p->plugin;
  host.Call(p, "defaults", [&] {
    plugin->OnNew();
    plugin->OnMouseEvent17(0, 0, CPoint(1, 2), 0, 0);
    plugin->OnMouseEvent18(0, 0, CPoint(1, 2), 0, 0);
    plugin->OnMouseDown(0, 1, CPoint(1, 2), 0, 0);
    plugin->OnMouseUp(0, 1, CPoint(1, 2), 0, 0);
    plugin->OnMouseEvent21(0, 0, CPoint(), 0, 0);
    plugin->OnMouseEvent22(0, 0, CPoint(), 0, 0);
    plugin->OnMouseEvent23(0, 0, CPoint(), 0, 0);
    plugin->OnMouseEvent24(0, 0, CPoint(), 0, 0);
    plugin->OnMouseMove(0, 0, CPoint(), CPoint(), CPoint());
    EXPECT_EQ(plugin->OnMouseEvent26(0, 0, CPoint(), 0, 0, 0), 0);
    plugin->OnShortcut(0, 0, 0);
    plugin->OnShortcutEvent28(0, 0, 0);
    plugin->Render();
    plugin->OnNotify30(0);
    EXPECT_FALSE(plugin->SaveObjectChunks(nullptr, nullptr));
    EXPECT_FALSE(plugin->LoadChunk(nullptr, nullptr, 5400, 0));
  });
}

// Every slot with arguments that make a checked slot act.
void DriveEverySlot(EditorHost& host, LoadedPlugin* p) {
  // The arguments aim at the plug-in's own checks: its own command index, a null menu, and class
  // "Anything". After the shut-down event, every one of these calls must return before reaching
  // the host.
  IPlugin* plugin = p->plugin;
  DriveDefaultSlots(host, p);
  host.Call(p, "every", [&] {
    std::list<CMember*> options;
    plugin->GetOptions(&options);
    plugin->SetDefaultOptions();
    std::list<DeleteObjectReason> reasons;
    plugin->CanDeleteObjects(nullptr, &reasons);
    plugin->DeleteObjectParams(nullptr);
    plugin->AddPropertyTabs();
    plugin->UpdatePropertyTabs();
    plugin->RegisterShortcuts();
    char text[PLUGIN_COMMAND_TEXT_SIZE];
    plugin->GetCommandText(PluginIndexOfWord(p->word), 1, text);
    plugin->Initialize();
    plugin->Activate(true);
    plugin->OnCommand(PluginIndexOfWord(p->word), 1);
    plugin->OnCommand(PluginIndexOfWord(p->word), 2);
    int id = 0;
    plugin->GetID(&id);
    plugin->GetType();
    plugin->OnMouseDown(0, 1, CPoint(3, 4), 0, 0);
    plugin->Render();
    plugin->OnContextMenu(nullptr, 0, nullptr, 0);
    plugin->AddViewMenuItems(nullptr);
    plugin->OnEvent(PLUGIN_EVENT_SELECTION_CHANGED, nullptr);
    plugin->OnRequest(TEST_REQUEST_BROADCAST, 0, nullptr, nullptr);
    plugin->OwnsObjectClass("Anything");
    plugin->CreateObject(nullptr, "Anything", nullptr, 0);
    plugin->Shutdown();
  });
}

class EditorHostTest : public testkit::DataDirTest {};

// A long session keeps a bounded record: of each operation the first
// kCallsKeptPerOp calls, in order with the others; the rest are counted.
TEST_F(EditorHostTest, CallRecordKeepsABoundedNumberOfEachOperation) {
  EditorHost host;
  editorhost::SceneObject* object = host.scene().AddSceneObject("o", "Model", editorhost::KIND_MODEL);
  // The per-operation limit; the loop goes 25 calls past it.
  const uint64_t kept = EditorHost::kCallsKeptPerOp;
  for (uint64_t i = 0; i < kept + 25; ++i) {
    host.scene().TraceSegment({0, 0, 0}, {1, 1, 1}, nullptr);
    // GetId runs at every thousandth iteration. 11 calls means the loop passes ten thousand, and
    // all 11 are kept because GetId stays under its own limit.
    if (i % 1000 == 0) object->GetId();
  }
  object->GetName();
  const std::vector<std::string> ops = host.Ops();
  EXPECT_EQ(CountOf(ops, "IEngineLevel::TraceSegment"), kept);
  EXPECT_EQ(CountOf(ops, "IEngineObject::GetId"), 11u);  // the later ones too
  EXPECT_EQ(ops.back(), "IEngineObject::GetName");
  // kept trace calls, plus 11 GetId calls, plus the one GetName call, gives kept + 12.
  EXPECT_EQ(host.calls.size(), kept + 12);
  // The count keeps rising past the limit, while the record stops; the difference, 25, is what
  // CallsNotKept reports.
  EXPECT_EQ(host.callCounts["IEngineLevel::TraceSegment"], kept + 25);
  EXPECT_EQ(host.CallsNotKept("IEngineLevel::TraceSegment"), 25u);
  EXPECT_EQ(host.CallsNotKept("IEngineObject::GetId"), 0u);
  EXPECT_EQ(host.CallsNotKept("never called"), 0u);
  EXPECT_EQ(host.scene().traceCalls, static_cast<int>(kept + 25));
  // Cleared records keep the calls again.
  host.ClearRecords();
  host.scene().TraceSegment({0, 0, 0}, {1, 1, 1}, nullptr);
  EXPECT_EQ(host.Ops(), std::vector<std::string>{"IEngineLevel::TraceSegment"});
  EXPECT_EQ(host.CallsNotKept("IEngineLevel::TraceSegment"), 0u);
}

TEST_F(EditorHostTest, RejectsFilesThatAreNoPlugin) {
  EditorHost host;
  std::string error;
  EXPECT_EQ(host.Load("no-such-plugin.so", &error), LoadResult::NotAPlugin);
  EXPECT_FALSE(error.empty());
  // A shared object without InitializeMe: the platform library itself.
  Dl_info info = {};
  // dladdr gives the path of the shared object that defines AfxGetResourceHandle, a real library
  // with no InitializeMe.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&AfxGetResourceHandle), &info), 0);
  EXPECT_EQ(host.Load(info.dli_fname, &error), LoadResult::NotAPlugin);
  EXPECT_EQ(error, "no InitializeMe");
  EXPECT_TRUE(host.Plugins().empty());
}

TEST_F(EditorHostTest, RefusedModuleInitialisationUnloadsThePlugin) {
  EditorHost host;
  // The next extension-module initialisation fails, so Load must close the module again.
  headless::FailNextExtensionModuleInit();
  std::string error;
  EXPECT_EQ(host.Load(TEST_PLUGIN_MINIMAL, &error), LoadResult::Refused);
  EXPECT_EQ(error, "plug-in refused to load");
  EXPECT_TRUE(host.Plugins().empty());
  // No extension module is left registered after the refused load.
  EXPECT_EQ(headless::DynLinkLibraryCount(), 0);
  // The module was really closed: it loads and initialises again.
  EXPECT_EQ(host.Load(TEST_PLUGIN_MINIMAL), LoadResult::Ok);
}

TEST_F(EditorHostTest, MinimalPluginKeepsEveryDefault) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_MINIMAL), LoadResult::Ok);
  LoadedPlugin* p = host.Plugins().at(0);
  host.ClearRecords();
  DriveDefaultSlots(host, p);
  bool anyChunk = false;
  host.Call(p, "IsOwnChunk", [&] {
    // All 65536 chunk ids are tried, and the default claims none of them.
    for (int id = 0; id <= 0xFFFF; ++id)
      anyChunk = anyChunk || p->plugin->IsOwnChunk(0, static_cast<uint16_t>(id));
  });
  EXPECT_FALSE(anyChunk);
  // The default slots make no host call and record no failure.
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.failures.empty());

  // A level with objects loads without a single LoadChunk call.
  host.scene().AddSceneObject("a", "Model", editorhost::KIND_OBJECT);
  ASSERT_TRUE(host.SaveLevel("level.bin"));
  ASSERT_TRUE(host.LoadLevel("level.bin"));
  // With no chunk claimed, the saved level never calls back into the plug-in.
  EXPECT_EQ(CountOf(host.Ops(), "LoadChunk"), 0u);
  EXPECT_EQ(host.scene().Objects().size(), 1u);
}

TEST_F(EditorHostTest, FullLifeCycleInOrder) {
  int destroyed = 0;
  {
    EditorHost host;
    ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
    LoadedPlugin* p = host.Plugins().at(0);
    host.Call(p, "OnRequest",
              [&] { p->plugin->OnRequest(TEST_REQUEST_DESTRUCTOR_FLAG, 0, &destroyed, nullptr); });
    // Loading alone has already called GetScene once, and it appears first in the expected list.
    EXPECT_EQ(CountOf(host.Ops(), "IEngineCore::GetScene"), 1u);
    host.StartAll();
    host.RaiseEvent(PLUGIN_EVENT_SELECTION_CHANGED, nullptr);
    host.ShutdownAll();
    // StartAll registers the shortcuts before Initialize, and ShutdownAll calls Shutdown before
    // the shut-down event; the unregister calls come last here.
    const std::vector<std::string> expected = {"IEngineCore::GetScene",
                                               "IEditorApp::GetClassRegistry",
                                               "IEditorApp::RegisterShortcuts",
                                               "IEditorApp::RegisterPlugin",
                                               "IEditorApp::RegisterPlugin2",
                                               "IEditorApp::GetModeManager",
                                               "IEditorModeManager::RegisterMode",
                                               "IEditorApp::RegisterEditorAction",
                                               "IEngineScene::RegisterDebugChannel",
                                               "IEditorApp::AddPropertyTab",
                                               "IEditorApp::UnregisterPlugin",
                                               "IEditorApp::UnregisterPlugin2"};
    EXPECT_EQ(host.Ops(), expected);
    ASSERT_EQ(host.Shortcuts().size(), 2u);
    EXPECT_EQ(host.Shortcuts()[0].desc.ownerType, TEST_TYPE_FULL);
    EXPECT_EQ(host.Shortcuts()[0].desc.reserved, 0);
    EXPECT_EQ(host.Shortcuts()[0].desc.text, "Toggle full test mode");
    // Both registrations were undone by Shutdown.
    EXPECT_TRUE(host.Registry1().empty());
    EXPECT_TRUE(host.Registry2().empty());
    EXPECT_EQ(host.ActionCount(), 1u);
    EXPECT_EQ(host.scene().debugChannels.at(0).name, "Full test: debug lines");

    // After the shut-down event: no slot calls the host any more, and a
    // second Shutdown does not unregister again.
    host.ClearRecords();
    DriveEverySlot(host, p);
    // A second Shutdown finds the host pointers dropped, so it does not unregister again.
    host.Call(p, "Shutdown", [&] { p->plugin->Shutdown(); });
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(host.failures.empty());
    host.UnloadAll();
    // Unloading ran the plug-in object's destructor, which wrote 1 through the flag pointer.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(headless::DynLinkLibraryCount(), 0);
  }
}

TEST_F(EditorHostTest, ShortcutsAfterInitializeWhenAsked) {
  EditorHost host;
  // Reverses the start order, so the shortcut registration comes after the registration done in
  // Initialize.
  host.initializeBeforeShortcuts = true;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  host.ClearRecords();
  host.StartAll();
  std::vector<std::string> ops = host.Ops();
  auto registerPlugin = std::find(ops.begin(), ops.end(), "IEditorApp::RegisterPlugin");
  auto shortcuts = std::find(ops.begin(), ops.end(), "IEditorApp::RegisterShortcuts");
  EXPECT_LT(registerPlugin, shortcuts);
  // Shut-down event first, then Shutdown: nothing reaches the host.
  host.eventBeforeShutdown = true;
  host.ClearRecords();
  host.ShutdownAll();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(EditorHostTest, ShutdownWithoutInitializeDoesNotUnregister) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  host.ClearRecords();
  // The plug-in never registered, so Shutdown returns at once and makes no host call.
  host.ShutdownAll();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(EditorHostTest, CommandIdsAndCommandTextsOfIndexThree) {
  EditorHost host;
  // The next plug-in loads at index 3, which gives the word 0x4300; command id 2 of that word is
  // 0x4302.
  host.SetNextIndex(3);
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* p = host.Plugins().at(0);
  EXPECT_EQ(p->word, 0x4300u);
  int id = 0;
  EXPECT_EQ(p->plugin->GetID(&id), &id);
  EXPECT_EQ(id, 0x4300);
  EXPECT_EQ(PluginCommandId(p->word, 2), 0x4302u);
  host.StartAll();
  host.ClearRecords();

  char text[PLUGIN_COMMAND_TEXT_SIZE] = "unchanged";
  host.Call(p, "GetCommandText", [&] {
    // Index 4 is not this plug-in's own, so the text stays "unchanged"; a null buffer is ignored;
    // OnCommand(4, 2) calls nothing.
    p->plugin->GetCommandText(4, 2, text);
    p->plugin->GetCommandText(3, 2, nullptr);
    p->plugin->OnCommand(4, 2);
  });
  EXPECT_STREQ(text, "unchanged");
  EXPECT_TRUE(host.calls.empty());

  host.Call(p, "GetCommandText", [&] { p->plugin->GetCommandText(3, 2, text); });
  EXPECT_STREQ(text, "Run action");
  std::vector<std::string> watched;
  // Records each editor action that runs, and notes whether it was given objects or parameters;
  // command 2 passes neither.
  host.actionWatcher = [&](const char* name, CPooledList* objects, void* parameters) {
    watched.push_back(std::string(name) + (objects || parameters ? " with arguments" : ""));
  };
  host.Call(p, "OnCommand", [&] { p->plugin->OnCommand(3, 2); });
  EXPECT_EQ(CountOf(host.Ops(), "IEditorApp::RunEditorAction"), 1u);
  EXPECT_EQ(watched, std::vector<std::string>{"Full test count"});
  host.ShutdownAll();
}

TEST_F(EditorHostTest, ResourceHandleFollowsTheGuardedSlots) {
  // A test before may have left its own module current; the editor starts
  // with none.
  AfxSetResourceHandle(nullptr);
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  ASSERT_EQ(host.Load(TEST_PLUGIN_MINIMAL), LoadResult::Ok);
  LoadedPlugin* full = host.FindPlugin("test_plugin_full");
  LoadedPlugin* minimal = host.FindPlugin("test_plugin_minimal");
  ASSERT_TRUE(full && minimal);
  // After both loads, the host's own module is current again.
  const HINSTANCE hostHandle = AfxGetResourceHandle();
  EXPECT_EQ(hostHandle, host.ModuleHandle());
  const TestPluginReport fullReport = Report(host, full);
  const TestPluginReport minimalReport = Report(host, minimal);
  ASSERT_NE(fullReport.module, nullptr);
  // Each plug-in reports a different module handle.
  EXPECT_NE(fullReport.module, minimalReport.module);

  // Inside a guarded slot the plug-in's own resources answer first.
  std::string text;
  host.Call(full, "OnRequest", [&] { full->plugin->OnRequest(TEST_REQUEST_STRING, 0, nullptr, &text); });
  // Inside the guarded slot, string 1 comes from the plug-in's table; afterwards the host's handle
  // and its own string 1 are back.
  EXPECT_EQ(text, "full test plug-in");
  EXPECT_EQ(AfxGetResourceHandle(), hostHandle);
  EXPECT_STREQ(AfxFindStringResource(1), "test editor");

  // A broadcast from a guarded slot: the receiver switches to its own
  // module, and the sender's handle is back after the nested return.
  host.Call(full, "OnRequest", [&] { full->plugin->OnRequest(TEST_REQUEST_BROADCAST, 0, nullptr, nullptr); });
  // The minimal plug-in, receiving the broadcast, saw its own module as current.
  EXPECT_EQ(Report(host, minimal).handleInEvent, minimalReport.module);
  EXPECT_EQ(Report(host, full).events, 0);  // the sender does not hear its own broadcast
  EXPECT_EQ(AfxGetResourceHandle(), hostHandle);

  // A throwing slot: caught at the boundary, the handle restored.
  host.ClearRecords();
  // The exception is caught at the slot boundary and becomes exactly one failure carrying its
  // message.
  host.Call(full, "OnRequest", [&] { full->plugin->OnRequest(TEST_REQUEST_THROW, 0, nullptr, nullptr); });
  ASSERT_EQ(host.failures.size(), 1u);
  EXPECT_NE(host.failures[0].find("requested failure"), std::string::npos);
  EXPECT_EQ(AfxGetResourceHandle(), hostHandle);
}

TEST_F(EditorHostTest, TwoPluginsKeepTheirOwnLibraryState) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  ASSERT_EQ(host.Load(TEST_PLUGIN_MINIMAL), LoadResult::Ok);
  LoadedPlugin* full = host.FindPlugin("test_plugin_full");
  LoadedPlugin* minimal = host.FindPlugin("test_plugin_minimal");
  // Each module has its own copy of the library, so Log_Printf has a different address in each.
  EXPECT_NE(Report(host, full).logFunction, Report(host, minimal).logFunction);
  EXPECT_EQ(Report(host, full).classRegistry, &host.classRegistry());
  // Changing one copy's registry pointer leaves the other's.
  host.Call(full, "OnRequest",
            [&] { full->plugin->OnRequest(TEST_REQUEST_SET_REGISTRY, 0, nullptr, nullptr); });
  EXPECT_EQ(Report(host, full).classRegistry, nullptr);
  EXPECT_EQ(Report(host, minimal).classRegistry, &host.classRegistry());
  EXPECT_EQ(Props_GetClassRegistry(), nullptr);  // nor the editor's own copy
}

TEST_F(EditorHostTest, PluginsExportOnlyInitializeMe) {
  for (const char* path : {TEST_PLUGIN_MINIMAL, TEST_PLUGIN_FULL}) {
    // Lists the defined dynamic symbols; each line ends with the symbol name.
    const std::string command = std::string("nm -D --defined-only '") + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string text(line);
      const size_t space = text.find_last_of(' ');
      // Takes the text after the last space, up to the last character that is not CR or LF, which
      // gives the bare symbol name.
      symbols.push_back(text.substr(space + 1, text.find_last_not_of("\r\n") - space));
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(symbols, std::vector<std::string>{"InitializeMe"}) << path;
  }
}

TEST_F(EditorHostTest, MouseReachesTheModeOnlyWhenItsTypeIsActive) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* full = host.Plugins().at(0);
  host.StartAll();
  ASSERT_EQ(host.modes().Modes().size(), 1u);
  // The one registered mode is the full plug-in's; its id is what gets activated below.
  const int modeId = host.modes().Modes()[0].id;

  auto press = [&] {
    // Flags 1 is MK_LBUTTON with no modifier held, so the press sets no mode text and only tests
    // the forwarding.
    host.Call(full, "OnMouseDown", [&] { full->plugin->OnMouseDown(0, 1, CPoint(5, 6), 0, 0); });
  };
  press();  // no active mode
  EXPECT_EQ(Report(host, full).modeMouseDowns, 0);
  ASSERT_TRUE(host.modes().ActivateMode(modeId, 0));
  press();
  EXPECT_EQ(Report(host, full).modeMouseDowns, 1);

  // A mode of another type is active.
  testfakes::Owner owner;
  owner.type = 99;
  testfakes::Mode other(owner);
  // Registers a mode of type 99. Once it is active, presses go nowhere and the count stays at 1.
  const int otherId = host.modes().RegisterMode(&other, 99);
  ASSERT_TRUE(host.modes().ActivateMode(otherId, 0));
  press();
  EXPECT_EQ(Report(host, full).modeMouseDowns, 1);
  host.modes().DeactivateMode(0);
  host.ShutdownAll();
}

TEST_F(EditorHostTest, LevelRoundTripWithPluginChunks) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  host.StartAll();
  auto* a = host.scene().AddSceneObject("a", "Model", editorhost::KIND_OBJECT);
  auto* b = host.scene().AddSceneObject("b", "Group", editorhost::KIND_GROUP);
  auto* c = host.scene().AddSceneObject("c", "Model", editorhost::KIND_OBJECT, b);
  // Plug-in data under the full type, written by SaveObjectChunks and put back by LoadChunk; b has
  // none and saves 0.
  a->pluginData[TEST_TYPE_FULL] = reinterpret_cast<void*>(intptr_t{111});
  c->pluginData[TEST_TYPE_FULL] = reinterpret_cast<void*>(intptr_t{333});
  c->transform[12] = 7.5f;
  c->selected = true;
  // This class belongs to the plug-in, so it is saved through SaveObject and restored through
  // CreateObject.
  auto* owned = host.scene().AddSceneObject("owned", "FullTestObject", editorhost::KIND_OBJECT);
  owned->pluginData[TEST_TYPE_FULL] = reinterpret_cast<void*>(intptr_t{444});
  ASSERT_TRUE(host.SaveLevel("level.bin"));

  host.scene().Clear();
  host.ClearRecords();
  ASSERT_TRUE(host.LoadLevel("level.bin"));
  EXPECT_TRUE(host.failures.empty());
  ASSERT_EQ(host.scene().Objects().size(), 4u);
  // The plug-in's own class came back through its CreateObject, under its id.
  auto* owned2 = host.scene().Find(4);
  ASSERT_NE(owned2, nullptr);
  EXPECT_EQ(owned2->className, "FullTestObject");
  EXPECT_EQ(owned2->pluginData[TEST_TYPE_FULL], reinterpret_cast<void*>(intptr_t{444}));
  auto* c2 = host.scene().Find(3);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c2->name, "c");
  EXPECT_EQ(c2->pluginData[TEST_TYPE_FULL], reinterpret_cast<void*>(intptr_t{333}));
  EXPECT_EQ(host.scene().Find(1)->pluginData[TEST_TYPE_FULL], reinterpret_cast<void*>(intptr_t{111}));
  ASSERT_NE(c2->parent, nullptr);
  EXPECT_EQ(c2->parent->name, "b");
  EXPECT_FLOAT_EQ(c2->transform[12], 7.5f);
  EXPECT_TRUE(c2->selected);
  // Two chunks per object and two of the film table, all claimed; the one
  // read short does not disturb the next object.
  EXPECT_EQ(Report(host, host.Plugins().at(0)).loadChunkCalls, 10);
  host.ShutdownAll();
}

// Hand-made level files: chunk framing and the host's object record.
std::string U16(unsigned v) {
  // Little-endian: U16(0x1234) gives the bytes 0x34 then 0x12.
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string Chunk(unsigned id, const std::string& payload) {
  // The framing is a 2-byte id, then a 4-byte size, then the payload. Value(11) is 6 + 8 = 14
  // bytes.
  return U16(id) + U32(static_cast<uint32_t>(payload.size())) + payload;
}
// Length-prefixed text with a 2-byte length and no terminator.
std::string Text(const std::string& t) { return U16(static_cast<unsigned>(t.size())) + t; }
std::string Record(int id, const std::string& name) {
  // The id, the parent id (0 here), the kind, a zero word, and 22 more zero words, followed by the
  // name and the class "Model". The record is returned as a bare 0x0101 chunk, which the caller
  // wraps in a 0x0100 object chunk.
  std::string r = U32(id) + U32(0) + U32(editorhost::KIND_OBJECT) + U32(0);
  for (int i = 0; i < 22; ++i) r += U32(0);
  return Chunk(0x0101, r + Text(name) + Text("Model"));
}
// An object record naming a parent.
std::string Child(int id, int parent, const std::string& name) {
  // Like Record, but with a parent id, and already wrapped in its own 0x0100 object chunk.
  std::string r = U32(id) + U32(parent) + U32(editorhost::KIND_OBJECT) + U32(0);
  for (int i = 0; i < 22; ++i) r += U32(0);
  return Chunk(0x0100, Chunk(0x0101, r + Text(name) + Text("Model")));
}
std::string Value(int64_t v) {
  std::string bytes(8, '\0');
  // The 8 value bytes, little-endian, as LoadChunk reads them back into an int64_t.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return Chunk(TEST_CHUNK_VALUE, bytes);
}

struct BadLevel {
  const char* name;
  std::string bytes;
  size_t objects;  // complete objects kept
  bool ok;
};

TEST_F(EditorHostTest, LevelLoadSkipsForeignChunksAndStopsAtBadSizes) {
  // The foreign chunk 9999 is declined and skipped, so Value(11) still reaches the plug-in.
  const std::string first = Chunk(0x0100, Record(1, "a") + Chunk(9999, "foreign") + Value(11));
  const std::string second =
      Chunk(0x0100, Record(2, "b") + Chunk(TEST_CHUNK_SHORT, "0123456789") + Value(22));
  std::string huge = Chunk(0x0100, Record(3, "c"));
  // A complete object c is followed by a header claiming 0x7FFFFFFF bytes with only 2 present, so
  // 2 objects are kept but the load fails.
  huge += U16(0x0100) + U32(0x7FFFFFFF) + "xx";
  // 0xFFFFFFF0 read as a signed size is negative; the load stops after the first object.
  std::string negative = U16(0x0100) + U32(0xFFFFFFF0u) + "x";
  // An inner chunk claims 100 bytes inside an object that holds only 8 more, so the whole object d
  // is dropped.
  std::string innerTooLong = Chunk(0x0100, Record(4, "d") + U16(TEST_CHUNK_VALUE) + U32(100) + "12345678");
  const std::vector<BadLevel> cases = {
      {"foreign and short reads", first + second, 2, true},
      {"truncated header", first + second.substr(0, 3), 1, false},
      {"truncated payload", first + second.substr(0, second.size() - 3), 1, false},
      {"size 0x7FFFFFFF", first + huge, 2, false},
      {"negative size", first + negative, 1, false},
      {"inner chunk past its object", first + innerTooLong, 1, false},
      {"object id 0x7FFFFFFF", first + Chunk(0x0100, Record(0x7FFFFFFF, "e") + Value(55)), 1, false},
      {"object id 0", first + Chunk(0x0100, Record(0, "e")), 1, false},
      {"object id -5", first + Chunk(0x0100, Record(-5, "e")), 1, false},
  };
  for (const BadLevel& level : cases) {
    EditorHost host;
    ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
    host.StartAll();
    testkit::WriteFile("level.bin", level.bytes);
    EXPECT_EQ(host.LoadLevel("level.bin"), level.ok) << level.name;
    EXPECT_EQ(host.scene().Objects().size(), level.objects) << level.name;
    EXPECT_EQ(host.failures.empty(), level.ok) << level.name;
    // In every case the first object loads completely, with its value 11.
    EXPECT_EQ(host.scene().Find(1)->pluginData[TEST_TYPE_FULL], reinterpret_cast<void*>(intptr_t{11}))
        << level.name;
    if (level.objects == 2 && level.ok) {
      EXPECT_EQ(host.scene().Find(2)->pluginData[TEST_TYPE_FULL], reinterpret_cast<void*>(intptr_t{22}));
    }
    host.ShutdownAll();
  }
}

TEST_F(EditorHostTest, ParentCyclesStopTheLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t objects;  // kept
  } cases[] = {
      {"own parent", Child(1, 0, "a") + Child(2, 2, "b") + Child(3, 1, "c"), 1},
      {"each other's parent", Child(1, 0, "a") + Child(2, 3, "b") + Child(3, 2, "c"), 2},
      {"a ring of three", Child(1, 3, "a") + Child(2, 1, "b") + Child(3, 2, "c"), 2},
  };
  for (const Case& c : cases) {
    EditorHost host;
    testkit::WriteFile("level.bin", c.bytes);
    EXPECT_FALSE(host.LoadLevel("level.bin")) << c.name;
    ASSERT_EQ(host.scene().Objects().size(), c.objects) << c.name;
    ASSERT_EQ(host.failures.size(), 1u) << c.name;
    EXPECT_NE(host.failures[0].find("closes a cycle"), std::string::npos) << host.failures[0];
    // Every kept object's chain of parents ends.
    for (const auto& object : host.scene().Objects()) {
      size_t steps = 0;
      // No kept chain may be longer than 3 steps, so no parent link loops back.
      for (editorhost::SceneObject* up = object->parent; up; up = up->parent) ASSERT_LT(++steps, 4u) << c.name;
      (void)object->GetWorldMatrix();
    }
  }
  EditorHost host;
  // A forward reference that is not a cycle: a's parent 2 is loaded after a, and all three links
  // still resolve.
  testkit::WriteFile("level.bin", Child(1, 2, "a") + Child(2, 0, "b") + Child(3, 1, "c"));
  EXPECT_TRUE(host.LoadLevel("level.bin"));
  EXPECT_EQ(host.scene().Find(3)->parent, host.scene().Find(1));
  EXPECT_EQ(host.scene().Find(1)->parent, host.scene().Find(2));
}

// A saved id another object holds already refuses the record, with a
// failure; the rest of the level loads.
TEST_F(EditorHostTest, ARecordOfATakenIdIsRefused) {
  EditorHost host;
  testkit::WriteFile("level.bin", Child(2, 0, "a") + Child(2, 0, "b") + Child(3, 2, "c"));
  EXPECT_TRUE(host.LoadLevel("level.bin"));
  ASSERT_EQ(host.scene().Objects().size(), 2u);
  EXPECT_EQ(host.scene().Find(2)->name, "a");
  // c links to "a", the first holder of id 2.
  EXPECT_EQ(host.scene().Find(3)->parent, host.scene().Find(2));
  ASSERT_EQ(host.failures.size(), 1u);
  EXPECT_EQ(host.failures[0], "LoadLevel: object id 2 is in use; \"b\" is not loaded");
}

TEST_F(EditorHostTest, RequestsReachLoadedPluginsAndTheControlStandIn) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  ASSERT_EQ(host.Load(TEST_PLUGIN_MINIMAL), LoadResult::Ok);
  LoadedPlugin* minimal = host.FindPlugin("test_plugin_minimal");
  const int eventsBefore = Report(host, minimal).events;

  CreateObjectRequest request = {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}, "LightEditorObject", "lights/a.tpl", ""};
  IEngineObject* created = nullptr;
  EXPECT_TRUE(host.IsPluginLoaded("Control"));
  EXPECT_EQ(host.SendPluginRequest("Control", 2, 0x4000, &request, &created), 1);
  ASSERT_NE(created, nullptr);
  auto* object = host.scene().Owned(created);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->className, "LightEditorObject");
  // The request's position {1, 2, 3} lands in the transform, with 2 at index 13.
  EXPECT_FLOAT_EQ(object->transform[13], 2.0f);
  // Creating the object raised one event, which the minimal plug-in heard.
  EXPECT_EQ(Report(host, minimal).events, eventsBefore + 1);

  host.ClearRecords();
  EXPECT_FALSE(host.IsPluginLoaded("Raylet"));
  EXPECT_EQ(host.SendPluginRequest("Raylet", 15, 0x4000, nullptr, nullptr), 0);
  EXPECT_FALSE(host.IsPluginLoaded("Environment"));
  EXPECT_EQ(host.SendPluginRequest("Environment", 16, 0x4000, nullptr, nullptr), 0);
  // A plug-in that is not loaded answers 0, and each query leaves only its own record.
  EXPECT_EQ(host.Ops(),
            (std::vector<std::string>{"IEditorApp::IsPluginLoaded", "IEditorApp::SendPluginRequest",
                                      "IEditorApp::IsPluginLoaded", "IEditorApp::SendPluginRequest"}));

  host.environmentName = "maps/a.hmap";
  EXPECT_TRUE(host.IsPluginLoaded("Environment"));
  std::string in, name;
  EXPECT_EQ(host.SendPluginRequest("Environment", 16, 0x4000, &in, &name), 1);
  EXPECT_EQ(name, "maps/a.hmap");
  host.ClearRecords();
  EXPECT_EQ(host.SendPluginRequest("Environment", 17, 0x4000, nullptr, nullptr), 0);
  EXPECT_EQ(host.Ops(), (std::vector<std::string>{"IEditorApp::SendPluginRequest", "Environment::OnRequest"}));

  // A named, loaded plug-in gets the request.
  TestPluginReport report = {};
  EXPECT_EQ(host.SendPluginRequest("test_plugin_minimal", TEST_REQUEST_REPORT, 0x4000, nullptr, &report), 1);
  EXPECT_EQ(report.events, eventsBefore + 1);
}

TEST_F(EditorHostTest, PropertyTabLivesInTheHostPanel) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  host.StartAll();
  ASSERT_EQ(host.propertyTabs.size(), 1u);
  CWnd* tab = host.propertyTabs[0].window;
  EXPECT_EQ(host.propertyTabs[0].title, "Full");
  // The tab is parented to the host's property panel, and its Apply button (301) comes from the
  // plug-in's template.
  EXPECT_EQ(::GetParent(tab->m_hWnd), host.PropertyPanel()->m_hWnd);
  EXPECT_NE(::GetDlgItem(tab->m_hWnd, 301), nullptr);  // built from the plug-in's own template
  const std::vector<std::string> drawn = [&] {
    headless::BeginDcCapture();
    host.Call(host.Plugins()[0], "Render", [&] { host.Plugins()[0]->plugin->Render(); });
    return headless::EndDcCapture();
  }();
  // The red pen is selected, the rectangle drawn, and then the previous stock pen restored.
  EXPECT_EQ(drawn, (std::vector<std::string>{"SelectObject(pen 0,1,#0000FF)", "Rectangle(0,0,10,10)",
                                             "SelectObject(stock black pen)"}));
  CMenu menu;
  menu.CreatePopupMenu();
  bool added = false;
  host.Call(host.Plugins()[0], "OnContextMenu",
            [&] { added = host.Plugins()[0]->plugin->OnContextMenu(&menu, 0, nullptr, 0); });
  EXPECT_TRUE(added);
  // The menu item carries the plug-in's command id for local command 2.
  EXPECT_EQ(menu.GetMenuString(PluginCommandId(host.Plugins()[0]->word, 2), MF_BYCOMMAND), "Run action");
  host.ShutdownAll();
  EXPECT_FALSE(IsWindow(tab->m_hWnd));
}

TEST_F(EditorHostTest, LoadUnloadSoakLeavesNothingBehind) {
  EditorHost host;
  host.PropertyPanel();
  host.MainFrame();
  const int windows = headless::AttachedWindowCount();
  const size_t allWindows = headless::WindowCount();
  // Two hundred load, start, use, shut-down and unload cycles; each resource count must return to
  // the baseline taken before the loop.
  for (int cycle = 0; cycle < 200; ++cycle) {
    int destroyed = 0;
    ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
    LoadedPlugin* p = host.Plugins().at(0);
    host.Call(p, "OnRequest",
              [&] { p->plugin->OnRequest(TEST_REQUEST_DESTRUCTOR_FLAG, 0, &destroyed, nullptr); });
    host.StartAll();
    CMenu menu;
    menu.CreatePopupMenu();
    host.Call(p, "slots", [&] {
      p->plugin->Render();
      p->plugin->OnContextMenu(&menu, 0, nullptr, 0);
    });
    menu.DestroyMenu();
    host.ShutdownAll();
    host.UnloadAll();
    ASSERT_EQ(destroyed, 1) << cycle;
    ASSERT_EQ(headless::DynLinkLibraryCount(), 0);
    ASSERT_EQ(host.modes().Modes().size(), 0u);
    ASSERT_EQ(host.ActionCount(), 0u);
    ASSERT_EQ(headless::AttachedWindowCount(), windows) << cycle;
    ASSERT_EQ(headless::WindowCount(), allWindows) << cycle;
    ASSERT_EQ(headless::GdiObjectCount(), 0) << cycle;
    ASSERT_EQ(headless::DcCount(), 0) << cycle;
    ASSERT_EQ(headless::MenuCount(), 0) << cycle;
  }
  EXPECT_TRUE(host.failures.empty());
}

}  // namespace
