/*
 * Hosts editor plug-ins for tests. Shared libraries are opened with dlopen and started through
 * their InitializeMe entry, each kept as a LoadedPlugin, and every call into plug-in code goes
 * through Call, which marks the current caller and turns exceptions into recorded failures instead
 * of letting them escape. The IEditorApp methods log each call as an op name with comma-joined
 * argument text and append a failure for misuse rather than throwing. Actions, shortcuts and modes
 * a plug-in registers are tagged with the caller at that moment, so Unload can strip them.
 * Deletions asked for during a deletion are queued and run afterwards.
 */
#include "editorhost/editor_host.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/mfc/module_state.h"
#include "platform/win32/program_folder.h"
#include "platform/win32/msgbox.h"
#include "shared/plugin/editor_action.h"
#include "shared/props/class_definition.h"

namespace editorhost {

// Joins with bare commas, no spaces: Args({"3", "0x10"}) gives "3,0x10". A comma goes in only once
// out is non-empty, so an empty first part is swallowed: Args({"", "a"}) gives "a".
std::string Args(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ',';
    out += part;
  }
  return out;
}

// Upper-case hex with a 0x prefix: 16 gives "0x10".
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Shortest %g form: 2.5 gives "2.5", 1000000 gives "1e+06".
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

namespace {

// Drops the directory, either separator, then everything from the first dot: "plugins/libfoo.so.1"
// gives "libfoo". With no separator, find_last_of returns npos and npos + 1 wraps to 0, so the
// whole path is kept.
std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Case-insensitive comparison; a null a never matches.
bool SameName(const char* a, const std::string& b) { return a && strcasecmp(a, b.c_str()) == 0; }

// Each (name, base or null) as a class of the registry.
void RegisterClasses(CClassRegistry& registry, std::initializer_list<std::pair<const char*, const char*>> classes) {
  for (const auto& entry : classes) {
    auto* definition = new CClassDefinition;
    definition->SetName(entry.first);
    if (entry.second) definition->AddBaseClass(entry.second);
    registry.Register(definition);
  }
}

std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

}  // namespace

namespace {

// A single string resource with id 1, installed as the application module's resources by the
// constructor and removed again by the destructor.
const AFX_STRING_RESOURCE kHostStrings[] = {{1, "test editor"}};
const AFX_RESOURCE_TABLE kHostResources = {nullptr, 0, kHostStrings, AfxCountOf(kHostStrings), nullptr, 0};

}  // namespace

// m_scene and m_modes both keep a reference to this host.
EditorHost::EditorHost() : m_scene(*this), m_modes(*this) {
  Dl_info info = {};
  // dladdr on a function of this file yields the base address of the module holding the host code,
  // which becomes m_instance. If the lookup fails, m_instance keeps its default.
  if (dladdr(reinterpret_cast<void*>(&BaseName), &info) && info.dli_fbase)
    m_instance = static_cast<HINSTANCE>(info.dli_fbase);
  headless::SetAppModule(m_instance, &kHostResources);
  RegisterClasses(m_classes, {{"HelperEditorObject", nullptr},
                              {"MeshObject", "HelperEditorObject"},
                              {"LightEditorObject", nullptr}});
  // The program folder in force before the host is saved here and restored by the destructor.
  m_outerProgramFolder = headless::ProgramFolder();
  SetProgramFolder(".");
}

EditorHost::~EditorHost() {
  m_scene.Clear();  // plug-ins still loaded drop their object data first
  // Steps run in a fixed order: the plug-in view and the plug-ins go before the frame and the
  // panel, and the global module and folder settings are undone last.
  DestroyPluginView();
  UnloadAll();
  if (m_frame) {
    headless::SetMainWnd(nullptr);
    m_frame->DestroyWindow();
    m_frame.reset();
  }
  m_panel.reset();
  headless::SetAppModule(nullptr, nullptr);
  AfxSetResourceHandle(nullptr);
  headless::SetProgramFolder(m_outerProgramFolder);
}

// Several of these derive from HelperEditorObject, which the constructor registers.
void EditorHost::RegisterEditorClasses() {
  RegisterClasses(m_classes, {{"GLLightEditorObject", nullptr},
                              {"ZozurDynLightEditorObject", nullptr},
                              {"VirtualObjEditorObject", "HelperEditorObject"},
                              {"HelperCwOEditorObject", "HelperEditorObject"},
                              {"CameraPositionEditorObject", "HelperEditorObject"},
                              {"CameraTargetEditorObject", "HelperEditorObject"},
                              {"CameraControlPointEditorObject", "HelperEditorObject"}});
}

// --- Records -------------------------------------------------------------------

void EditorHost::Record(std::string op, std::string args) {
  if (!recording) return;
  uint64_t& count = callCounts[op];
  // Every call is counted, but only the first kCallsKeptPerOp of each op are stored. With a limit
  // of N, N + 3 calls of one op store N, and CallsNotKept returns 3.
  if (++count <= kCallsKeptPerOp) calls.push_back({std::move(op), std::move(args)});
}

uint64_t EditorHost::CallsNotKept(const std::string& op) const {
  const auto found = callCounts.find(op);
  return found == callCounts.end() || found->second <= kCallsKeptPerOp ? 0 : found->second - kCallsKeptPerOp;
}

void EditorHost::Fail(const std::string& what) { failures.push_back(what); }

// Only stored calls appear, so the list is cut short for ops past the limit.
std::vector<std::string> EditorHost::Ops() const {
  std::vector<std::string> ops;
  for (const HostCall& call : calls) ops.push_back(call.op);
  return ops;
}

// Counts are cleared together with the stored calls, so CallsNotKept returns 0 afterwards.
void EditorHost::ClearRecords() {
  calls.clear();
  callCounts.clear();
  failures.clear();
}

// --- Plug-ins ------------------------------------------------------------------

LoadResult EditorHost::Load(const std::string& path, std::string* error) {
  // Each failure goes into failures prefixed with the path, and the bare reason is copied to error
  // when one is given.
  auto fail = [&](LoadResult result, const std::string& why) {
    Fail(path + ": " + why);
    if (error) *error = why;
    return result;
  };
  // RTLD_NOW resolves every symbol at open, so unresolved ones fail here as NotAPlugin. RTLD_LOCAL
  // keeps the library's symbols out of the global scope.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fail(LoadResult::NotAPlugin, why ? why : "cannot load");
  }
  auto entry = reinterpret_cast<InitializeMeFunc>(dlsym(handle, "InitializeMe"));
  if (!entry) {
    dlclose(handle);
    return fail(LoadResult::NotAPlugin, "no InitializeMe");
  }
  auto loaded = std::make_unique<LoadedPlugin>();
  loaded->name = BaseName(path);
  loaded->path = path;
  loaded->handle = handle;
  // Indices come from a counter that only grows, so an index is not reused after an unload.
  loaded->index = m_nextIndex++;
  loaded->word = PluginIdWord(loaded->index);
  LoadedPlugin* plugin = loaded.get();
  // The entry is stored before InitializeMe runs, so Unload can find it on refusal. Plugins()
  // still skips it until plugin->plugin is set.
  m_plugins.push_back(std::move(loaded));
  Call(plugin, "InitializeMe", [&] { plugin->plugin = entry(this, plugin->index, &m_scene); });
  if (!plugin->plugin) {
    // A null result from InitializeMe unloads the entry, closing its handle, before reporting
    // Refused.
    Unload(plugin);
    return fail(LoadResult::Refused, "plug-in refused to load");
  }
  Call(plugin, "GetType", [&] { plugin->type = plugin->plugin->GetType(); });
  return LoadResult::Ok;
}

// Has no handle, so Unload never calls dlclose for it. The caller picks the index, and m_nextIndex
// is left alone. A null plugin is stored but excluded by Plugins(), so no plug-in calls reach it.
LoadedPlugin* EditorHost::AddInProcess(IPlugin* plugin, const std::string& name, unsigned index) {
  auto loaded = std::make_unique<LoadedPlugin>();
  loaded->name = name;
  loaded->plugin = plugin;
  loaded->index = index;
  loaded->word = PluginIdWord(index);
  LoadedPlugin* added = loaded.get();
  m_plugins.push_back(std::move(loaded));
  if (plugin) Call(added, "GetType", [added] { added->type = added->plugin->GetType(); });
  return added;
}

void EditorHost::StartAll() {
  MainFrame();
  // Both steps run for one plug-in before the next starts; initializeBeforeShortcuts only swaps
  // their order within each plug-in.
  for (LoadedPlugin* p : Plugins()) {
    if (initializeBeforeShortcuts) Call(p, "Initialize", [p] { p->plugin->Initialize(); });
    Call(p, "RegisterShortcuts", [p] { p->plugin->RegisterShortcuts(); });
    if (!initializeBeforeShortcuts) Call(p, "Initialize", [p] { p->plugin->Initialize(); });
  }
}

void EditorHost::ShutdownAll() {
  // The shutdown event reaches all plug-ins either before every Shutdown call or after all of
  // them.
  if (eventBeforeShutdown) RaiseEvent(PLUGIN_EVENT_HOST_SHUTDOWN, nullptr);
  for (LoadedPlugin* p : Plugins()) Call(p, "Shutdown", [p] { p->plugin->Shutdown(); });
  if (!eventBeforeShutdown) RaiseEvent(PLUGIN_EVENT_HOST_SHUTDOWN, nullptr);
}

void EditorHost::Unload(LoadedPlugin* plugin) {
  if (!plugin) return;
  // Everything the plug-in owns is removed first: modes, actions and shortcuts matched by owner.
  // An entry left in either registry is reported and erased.
  m_modes.DropModesOf(plugin);
  m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(),
                                 [plugin](const OwnedAction& a) { return a.owner == plugin; }),
                  m_actions.end());
  m_shortcuts.erase(std::remove_if(m_shortcuts.begin(), m_shortcuts.end(),
                                   [plugin](const RegisteredShortcut& s) { return s.owner == plugin; }),
                    m_shortcuts.end());
  if (plugin->plugin) {
    for (auto* registry : {&m_registry1, &m_registry2})
      if (std::find(registry->begin(), registry->end(), plugin->plugin) != registry->end()) {
        Fail(plugin->name + ": still registered at unload");
        registry->erase(std::remove(registry->begin(), registry->end(), plugin->plugin), registry->end());
      }
  }
  if (plugin->handle && dlclose(plugin->handle) != 0) Fail(plugin->name + ": dlclose failed");
  // Erasing destroys the LoadedPlugin, so plugin is dangling after this line.
  m_plugins.erase(
      std::remove_if(m_plugins.begin(), m_plugins.end(),
                     [plugin](const std::unique_ptr<LoadedPlugin>& p) { return p.get() == plugin; }),
      m_plugins.end());
}

void EditorHost::UnloadAll() {
  DestroyPluginView();  // its code lives in a plug-in
  while (!m_plugins.empty()) Unload(m_plugins.back().get());
  m_images.ReleaseLeftovers();
}

std::vector<LoadedPlugin*> EditorHost::Plugins() {
  std::vector<LoadedPlugin*> plugins;
  for (const auto& p : m_plugins)
    if (p->plugin) plugins.push_back(p.get());
  return plugins;
}

// First case-insensitive match in load order, among plug-ins with a live interface only.
LoadedPlugin* EditorHost::FindPlugin(const std::string& name) {
  for (LoadedPlugin* p : Plugins())
    if (SameName(name.c_str(), p->name)) return p;
  return nullptr;
}

void EditorHost::Call(LoadedPlugin* plugin, const char* slot, const std::function<void()>& body) {
  // m_caller is saved and restored, so a nested Call leaves the outer caller in place when it
  // returns, including after an exception.
  const LoadedPlugin* saved = m_caller;
  m_caller = plugin;
  try {
    body();
  } catch (const std::exception& e) {
    // Exceptions are recorded as "name::slot threw" and are not rethrown; with a null plugin the
    // name is "host".
    Fail(std::string(plugin ? plugin->name : "host") + "::" + slot + " threw: " + e.what());
  } catch (...) {
    Fail(std::string(plugin ? plugin->name : "host") + "::" + slot + " threw");
  }
  m_caller = saved;
}

void EditorHost::RaiseEvent(int code, void* param) {
  // Reaches every live plug-in, with no sender filtering, and is not logged as a call.
  for (LoadedPlugin* p : Plugins()) Call(p, "OnEvent", [p, code, param] { p->plugin->OnEvent(code, param); });
}

// --- IEditorApp: actions, events, requests, registries -------------------------

bool EditorHost::RegisterEditorAction(IEditorAction* action) {
  // The call is logged before the null check, so a null action still shows up as "(null)".
  Record("IEditorApp::RegisterEditorAction", action && action->GetName() ? action->GetName() : "(null)");
  if (!action) return false;
  // Ownership is taken before validation, so a rejected action is deleted when owned goes out of
  // scope.
  std::unique_ptr<IEditorAction> owned(action);
  if (!action->GetName() || FindAction(action->GetName())) {
    Fail("RegisterEditorAction: missing or duplicate name");
    return false;  // the editor owns it either way: dropped here
  }
  // Ids are handed out in registration order. The owner is m_caller, the plug-in whose Call is
  // running, which Unload later uses to drop the action.
  action->SetID(m_nextActionId++);
  m_actions.push_back({std::move(owned), m_caller});
  return true;
}

std::vector<std::string> EditorHost::ActionList() const {
  std::vector<std::string> names;
  // Only actions for which TestFlags(2 | 4) holds are listed.
  for (const OwnedAction& a : m_actions)
    if (a.action->TestFlags(2 | 4)) names.push_back(a.action->GetName());
  return names;
}

IEditorAction* EditorHost::FindAction(const std::string& name) const {
  for (const OwnedAction& a : m_actions)
    if (name == a.action->GetName()) return a.action.get();
  return nullptr;
}

bool EditorHost::RunEditorAction(const char* name, CPooledList* objects, void* parameters) {
  Record("IEditorApp::RunEditorAction", name ? name : "(null)");
  // Reset first, so an unknown or null name leaves lastActionResult at 0. The watcher sees every
  // request, including names that match no action.
  lastActionResult = 0;
  if (actionWatcher) actionWatcher(name, objects, parameters);
  IEditorAction* action = name ? FindAction(name) : nullptr;
  if (!action) return false;
  int result = 0;
  // Runs under the same caller as the request, so m_caller does not change for Process.
  Call(const_cast<LoadedPlugin*>(m_caller), "IEditorAction::Process",
       [&] { result = action->Process(objects, parameters); });
  lastActionResult = result;
  return result != 0;
}

bool EditorHost::IsPluginLoaded(const char* name) {
  Record("IEditorApp::IsPluginLoaded", name ? name : "(null)");
  if (!name) return false;
  if (FindPlugin(name)) return true;
  // Control and Environment count as loaded through host flags alone, with no plug-in behind them.
  return (SameName(name, "Control") && controlLoaded) || (SameName(name, "Environment") && environmentName);
}

void EditorHost::BroadcastEvent(int code, unsigned sender, void* param) {
  Record("IEditorApp::BroadcastEvent", Args({std::to_string(code), Hex(sender)}));
  // The plug-in whose identifier word equals sender is skipped, so the sender never receives its
  // own event.
  for (LoadedPlugin* p : Plugins())
    if (p->word != sender) Call(p, "OnEvent", [p, code, param] { p->plugin->OnEvent(code, param); });
}

int EditorHost::SendPluginRequest(const char* name, int code, unsigned sender, void* in, void* out) {
  Record("IEditorApp::SendPluginRequest", Args({name ? name : "(null)", std::to_string(code), Hex(sender)}));
  if (!name) return 0;
  // Identifier words have bit 14 set, request codes have not: a call with
  // the two swapped is refused.
  if ((static_cast<unsigned>(code) & 0x4000u) || !(sender & 0x4000u)) {
    Fail("SendPluginRequest: code " + Hex(static_cast<unsigned>(code)) + " and sender " + Hex(sender) +
         " look swapped");
    return 0;
  }
  // A matching plug-in makes this return 1 whatever OnRequest did. Otherwise AnswerStandIn may set
  // result, which starts at 0.
  if (LoadedPlugin* target = FindPlugin(name)) {
    Call(target, "OnRequest", [=] { target->plugin->OnRequest(code, static_cast<int>(sender), in, out); });
    return 1;
  }
  int result = 0;
  AnswerStandIn(name, code, in, out, &result);
  return result;
}

void EditorHost::RegisterPlugin(IPlugin* plugin) {
  Record("IEditorApp::RegisterPlugin");
  // A second registration of the same pointer is refused with a failure, and the registry is left
  // unchanged.
  if (std::find(m_registry1.begin(), m_registry1.end(), plugin) != m_registry1.end())
    return Fail("RegisterPlugin: registered twice");
  m_registry1.push_back(plugin);
}

void EditorHost::RegisterPlugin2(IPlugin* plugin) {
  Record("IEditorApp::RegisterPlugin2");
  if (std::find(m_registry2.begin(), m_registry2.end(), plugin) != m_registry2.end())
    return Fail("RegisterPlugin2: registered twice");
  m_registry2.push_back(plugin);
}

void EditorHost::Unregister(std::vector<IPlugin*>& registry, IPlugin* plugin, const char* op) {
  // Removes only the first match. Unregistering a plug-in that is not there records a failure.
  auto found = std::find(registry.begin(), registry.end(), plugin);
  if (found == registry.end()) return Fail(std::string(op) + ": not registered");
  registry.erase(found);
}

void EditorHost::UnregisterPlugin(IPlugin* plugin) {
  Record("IEditorApp::UnregisterPlugin");
  Unregister(m_registry1, plugin, "UnregisterPlugin");
}

void EditorHost::UnregisterPlugin2(IPlugin* plugin) {
  Record("IEditorApp::UnregisterPlugin2");
  Unregister(m_registry2, plugin, "UnregisterPlugin2");
}

void EditorHost::RegisterShortcuts(const std::list<ShortcutDesc>& shortcuts) {
  Record("IEditorApp::RegisterShortcuts", std::to_string(shortcuts.size()));
  // Each description is copied with the current caller as owner; duplicates are not checked.
  for (const ShortcutDesc& desc : shortcuts) m_shortcuts.push_back({desc, m_caller});
}

CClassRegistry* EditorHost::GetClassRegistry() {
  Record("IEditorApp::GetClassRegistry");
  return &m_classes;
}

const std::list<SObjectTemplate>& EditorHost::GetObjectTemplates() {
  Record("IEditorApp::GetObjectTemplates");
  return m_templates;
}

IEditorModeManager* EditorHost::GetModeManager() {
  Record("IEditorApp::GetModeManager");
  return &m_modes;
}


void EditorHost::BeginLongOperation() {
  Record("IEditorApp::BeginLongOperation");
  ++longOperationDepth;
}

void EditorHost::EndLongOperation() {
  Record("IEditorApp::EndLongOperation");
  // An unmatched End records a failure and leaves the depth at 0 instead of going negative.
  if (longOperationDepth == 0) return Fail("EndLongOperation without BeginLongOperation");
  --longOperationDepth;
}

// --- IEditorApp: views and input -----------------------------------------------

void EditorHost::DollyView(int view, float distance) {
  Record("IEditorApp::DollyView", Args({std::to_string(view), Num(distance)}));
  // Moves the camera along position[2]; an unknown view is ignored.
  if (ViewCamera* camera = m_scene.Camera(view)) camera->position[2] += distance;
}

void EditorHost::PanCamera(IEngineCamera* camera, int x, int y) {
  Record("IEditorApp::PanCamera",
         Args({camera ? std::to_string(static_cast<ViewCamera*>(camera)->view) : "(null)", std::to_string(x),
               std::to_string(y)}));
  if (!camera) return Fail("PanCamera: null camera");
  // The camera is taken as the host's own ViewCamera. x is added to position[0] and y to
  // position[1].
  auto* view = static_cast<ViewCamera*>(camera);
  view->position[0] += static_cast<float>(x);
  view->position[1] += static_cast<float>(y);
}

void EditorHost::SetViewFlag(int view, bool on) {
  Record("IEditorApp::SetViewFlag", Args({std::to_string(view), on ? "1" : "0"}));
  if (ViewCamera* camera = m_scene.Camera(view)) camera->flag = on;
}

bool EditorHost::IsKeyRotationEnabled() {
  Record("IEditorApp::IsKeyRotationEnabled");
  return keyRotation;
}

bool EditorHost::IsYawNegKeyDown() {
  Record("IEditorApp::IsYawNegKeyDown");
  return yawNeg;
}

bool EditorHost::IsYawPosKeyDown() {
  Record("IEditorApp::IsYawPosKeyDown");
  return yawPos;
}

bool EditorHost::IsPitchNegKeyDown() {
  Record("IEditorApp::IsPitchNegKeyDown");
  return pitchNeg;
}

bool EditorHost::IsPitchPosKeyDown() {
  Record("IEditorApp::IsPitchPosKeyDown");
  return pitchPos;
}

void EditorHost::UpdateViewCamera(int view) { Record("IEditorApp::UpdateViewCamera", std::to_string(view)); }

// --- IEditorApp: objects and selection -----------------------------------------

std::vector<SceneObject*> EditorHost::ListedObjects(CPooledList* objects, const char* op) {
  // Keeps only values the scene owns and records a failure for each other one. A null list gives
  // an empty result with no failure.
  std::vector<SceneObject*> found;
  if (!objects) return found;
  for (CPooledListCell* cell = objects->GetHead(); cell; cell = cell->next) {
    SceneObject* object = m_scene.Owned(static_cast<IEngineObject*>(cell->value));
    if (object)
      found.push_back(object);
    else
      Fail(std::string(op) + ": a listed value is not an object of this scene");
  }
  return found;
}

void EditorHost::SelectExactly(const std::vector<SceneObject*>& objects) {
  // Everything is deselected before the listed objects are selected, so the selection ends up
  // exactly equal to the list.
  for (const auto& object : m_scene.Objects()) m_scene.Select(object.get(), false);
  for (SceneObject* object : objects) m_scene.Select(object, true);
}

void EditorHost::RestoreSelection(CPooledList* objects) {
  Record("IEditorApp::RestoreSelection", std::to_string(objects ? objects->GetCount() : 0));
  SelectExactly(ListedObjects(objects, "RestoreSelection"));
}

void EditorHost::SelectObjectList(CPooledList* objects) {
  Record("IEditorApp::SelectObjectList", std::to_string(objects ? objects->GetCount() : 0));
  SelectExactly(ListedObjects(objects, "SelectObjectList"));
}

void EditorHost::GetAllObjects(CPooledList* objects, int flag) {
  Record("IEditorApp::GetAllObjects", std::to_string(flag));
  if (!objects) return Fail("GetAllObjects: null list");
  m_scene.CollectObjects(objects, flag != 0);
}

void EditorHost::DeleteObjects(CPooledList* objects) {
  Record("IEditorApp::DeleteObjects", std::to_string(objects ? objects->GetCount() : 0));
  std::vector<SceneObject*> doomed = ListedObjects(objects, "DeleteObjects");
  // An empty result, from a null list or only foreign values, deletes nothing.
  if (doomed.empty()) return;
  // A deletion asked for while one runs waits for it.
  if (m_deletionDepth > 0) {
    m_pendingDeletions.push_back(std::move(doomed));
    return;
  }
  RunDeletion(std::move(doomed));
  // Queued requests run in arrival order. Any queued during these runs are also picked up, because
  // the loop checks the queue again after each one.
  while (!m_pendingDeletions.empty()) {
    std::vector<SceneObject*> next = std::move(m_pendingDeletions.front());
    m_pendingDeletions.erase(m_pendingDeletions.begin());
    // Objects destroyed meanwhile drop out.
    std::vector<SceneObject*> alive;
    for (SceneObject* object : next)
      if (m_scene.Owned(object)) alive.push_back(object);
    if (!alive.empty()) RunDeletion(std::move(alive));
  }
}

void EditorHost::RunDeletion(std::vector<SceneObject*> doomed) {
  ++m_deletionDepth;
  CPooledList list;
  for (SceneObject* object : doomed) list.AddTail(static_cast<IEngineObject*>(object));
  bool allowed = true;
  std::list<DeleteObjectReason> reasons;
  // Every plug-in is asked even after one refuses, so the message lists all reasons. A single
  // refusal cancels the whole deletion.
  for (LoadedPlugin* p : Plugins()) {
    bool answer = true;
    Call(p, "CanDeleteObjects", [&] { answer = p->plugin->CanDeleteObjects(&list, &reasons); });
    if (!answer) allowed = false;
  }
  if (!allowed) {
    std::string text = "The objects cannot be deleted:";
    for (const DeleteObjectReason& reason : reasons) text += "\n" + reason.message;
    Record("MessageBox", text);
    MessageBoxA(nullptr, text.c_str(), "Delete", MB_OK | MB_ICONWARNING);
    // The depth is decremented on both the refused and the completed path, so queued deletions are
    // not blocked for good.
    --m_deletionDepth;
    return;
  }
  SelectExactly(doomed);
  RaiseObjectEvent(PLUGIN_EVENT_OBJECTS_DELETED, doomed);
  // Event handlers may already have removed some objects, so only those the scene still owns are
  // removed here.
  for (SceneObject* object : doomed)
    if (m_scene.Owned(object)) m_scene.RemoveObject(object);
  SelectExactly({});
  --m_deletionDepth;
}

void EditorHost::DropPluginData(SceneObject* object) {
  for (LoadedPlugin* p : Plugins())
    Call(p, "DeleteObjectParams", [&] { p->plugin->DeleteObjectParams(object); });
}

void EditorHost::AddPropertyTab(CWnd* tab, const char* title) {
  Record("IEditorApp::AddPropertyTab", title ? title : "(null)");
  if (!tab || !IsWindow(tab->m_hWnd)) return Fail("AddPropertyTab: no window");
  // The tab is moved into the property panel, which is created on first use.
  SetParent(tab->m_hWnd, PropertyPanel()->m_hWnd);
  tab->ShowWindow(SW_SHOW);
  // The raw handle is stored so that ShowPropertyTabs can test and hide the window by handle
  // alone.
  propertyTabs.push_back({tab, title ? title : "", tab->m_hWnd});
}

std::vector<std::string> EditorHost::ShowPropertyTabs() {
  // Earlier tabs are hidden only if their windows still exist, then the list is rebuilt from
  // whatever the plug-ins add now. Titles come back in the order they were added.
  for (const PropertyTab& tab : propertyTabs)
    if (IsWindow(tab.handle)) ShowWindow(tab.handle, SW_HIDE);
  propertyTabs.clear();
  for (LoadedPlugin* p : Plugins()) Call(p, "AddPropertyTabs", [&] { p->plugin->AddPropertyTabs(); });
  std::vector<std::string> titles;
  for (const PropertyTab& tab : propertyTabs) titles.push_back(tab.title);
  return titles;
}

void EditorHost::CommitPropertyTabs() {
  for (LoadedPlugin* p : Plugins()) Call(p, "UpdatePropertyTabs", [&] { p->plugin->UpdatePropertyTabs(); });
}

CWnd* EditorHost::PropertyPanel() {
  if (!m_panel) {
    m_panel.reset(new CWnd);
    // On a failed Create the failure is recorded, but the CWnd is kept and returned anyway, and
    // creation is not tried again.
    if (!m_panel->Create(nullptr, "Properties", WS_VISIBLE, CRect(0, 0, 240, 480), nullptr, 0))
      Fail("the property panel cannot be created");
  }
  return m_panel.get();
}

const SObjectClassDefaults* EditorHost::GetObjectClassDefaults(IEngineObject* object) {
  Record("IEditorApp::GetObjectClassDefaults", Ptr(object));
  SceneObject* owned = m_scene.Owned(object);
  if (!owned) return nullptr;
  // Null for an object the scene does not own and for a class with no defaults entry.
  auto found = classDefaults.find(owned->className);
  return found == classDefaults.end() ? nullptr : &found->second;
}

IEngineObject* EditorHost::FindObjectById(int id) {
  Record("IEditorApp::FindObjectById", std::to_string(id));
  return m_scene.Find(id);
}

bool EditorHost::InputString(const char* title, const char* prompt, std::string* text) {
  Record("IEditorApp::InputString", Args({title ? title : "(null)", prompt ? prompt : "(null)"}));
  // Queued answers are used front first. first tells whether the input was accepted, and text is
  // written only when it was and text is non-null.
  if (inputAnswers.empty()) return false;  // unanswered: cancelled
  auto answer = inputAnswers.front();
  inputAnswers.erase(inputAnswers.begin());
  if (answer.first && text) *text = answer.second;
  return answer.first;
}

// --- Modes ---------------------------------------------------------------------

RegisteredMode* ModeManager::Find(int id) {
  for (RegisteredMode& mode : m_modes)
    if (mode.id == id) return &mode;
  return nullptr;
}

int ModeManager::RegisterMode(IEditorMode* mode, int ownerType) {
  m_host.Record("IEditorModeManager::RegisterMode", std::to_string(ownerType));
  if (!mode) {
    m_host.Fail("RegisterMode: null mode");
    return -1;
  }
  // Ids come from an increasing counter. A null mode returns -1 with a failure. The owner recorded
  // is the host's current caller, which DropModesOf matches later.
  const int id = m_nextId++;
  m_modes.push_back({id, mode, ownerType, m_host.Caller()});
  mode->SetID(id);
  mode->SetPluginType(ownerType);
  return id;
}

bool ModeManager::ActivateMode(int id, int argument) {
  m_host.Record("IEditorModeManager::ActivateMode", Args({std::to_string(id), std::to_string(argument)}));
  RegisteredMode* mode = Find(id);
  if (!mode || !mode->mode->IsAvailable()) return false;
  // Activating the mode that is already active returns true without calling Activate again.
  if (m_active == id) return true;
  if (RegisteredMode* current = Find(m_active)) {
    // The current mode can veto the switch. Otherwise it is deactivated before the new one is
    // activated.
    if (!current->mode->CanDeactivate()) return false;
    current->mode->Deactivate();
  }
  m_active = id;
  mode->mode->Activate();
  return true;
}

IEditorMode* ModeManager::ActiveMode() {
  RegisteredMode* mode = Find(m_active);
  return mode ? mode->mode : nullptr;
}

bool ModeManager::DeactivateMode(int argument) {
  m_host.Record("IEditorModeManager::DeactivateMode", std::to_string(argument));
  RegisteredMode* mode = Find(m_active);
  // With no active mode this returns false. CanDeactivate is not consulted here.
  if (!mode) return false;
  mode->mode->Deactivate();
  m_active = -1;
  return true;
}

bool ModeManager::CanDeactivateActiveMode() {
  m_host.Record("IEditorModeManager::CanDeactivateActiveMode");
  RegisteredMode* mode = Find(m_active);
  // True when no mode is active.
  return !mode || mode->mode->CanDeactivate();
}

int ModeManager::GetActiveModeId() {
  m_host.Record("IEditorModeManager::GetActiveModeId");
  return m_active;
}

int ModeManager::GetActiveModeType() {
  m_host.Record("IEditorModeManager::GetActiveModeType");
  RegisteredMode* mode = Find(m_active);
  return mode ? mode->ownerType : -1;
}

bool ModeManager::IsModeAvailable(int id) {
  m_host.Record("IEditorModeManager::IsModeAvailable", std::to_string(id));
  RegisteredMode* mode = Find(id);
  return mode && mode->mode->IsAvailable();
}

void ModeManager::OnMouseDown(int view, unsigned flags, const POINT* point) {
  m_host.Record("IEditorModeManager::OnMouseDown", Args({std::to_string(view), Hex(flags)}));
  if (RegisteredMode* mode = Find(m_active)) mode->mode->OnMouseDown(view, flags, point);
}

void ModeManager::OnMouseMove(int view, unsigned flags, const POINT* point, const POINT*,
                              const POINT* movement) {
  m_host.Record("IEditorModeManager::OnMouseMove", Args({std::to_string(view), Hex(flags)}));
  // The mode's OnMouseMove takes point before flags. The unnamed POINT argument is not forwarded,
  // and 0 is passed in its place.
  if (RegisteredMode* mode = Find(m_active)) mode->mode->OnMouseMove(view, point, flags, 0, movement);
}

void ModeManager::OnMouseUp(int view, unsigned flags, const POINT* point) {
  m_host.Record("IEditorModeManager::OnMouseUp", Args({std::to_string(view), Hex(flags)}));
  if (RegisteredMode* mode = Find(m_active)) mode->mode->OnMouseUp(view, flags, point);
}

void ModeManager::DropModesOf(const LoadedPlugin* owner) {
  // If the owner's mode is active, m_active is cleared without calling Deactivate, and then all of
  // the owner's modes are erased.
  if (RegisteredMode* active = Find(m_active))
    if (active->owner == owner) m_active = -1;
  m_modes.erase(std::remove_if(m_modes.begin(), m_modes.end(),
                               [owner](const RegisteredMode& m) { return m.owner == owner; }),
                m_modes.end());
}

}  // namespace editorhost
