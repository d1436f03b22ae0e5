#include "platform/mfc/module_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct ModuleState {
  std::thread::id uiThread = std::this_thread::get_id();
  HINSTANCE appInstance = nullptr;
  CWnd* mainWnd = nullptr;
  const AFX_RESOURCE_TABLE* appResources = nullptr;
  HINSTANCE resourceHandle = nullptr;
  std::vector<CDynLinkLibrary*> chain;  // in order of creation
  bool failNextInit = false;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

// The layer belongs to the thread that loads it.
const bool g_stateCreated = (State(), true);

template <class T>
const T* FindIn(const T* items, size_t count, int id) {
  for (size_t i = 0; items && i < count; ++i)
    if (items[i].id == id) return &items[i];
  return nullptr;
}

// Calls `find` on each table in look-up order until it gives a result.
template <class Find>
auto Search(Find find) -> decltype(find(static_cast<const AFX_RESOURCE_TABLE*>(nullptr))) {
  ModuleState& state = State();
  if (const AFX_RESOURCE_TABLE* current = headless::ModuleResources(state.resourceHandle))
    if (auto found = find(current)) return found;
  for (CDynLinkLibrary* link : state.chain)
    if (link->m_resources)
      if (auto found = find(link->m_resources)) return found;
  if (state.appResources)
    if (auto found = find(state.appResources)) return found;
  return nullptr;
}

}  // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE instance) {
  headless::CheckUiThread("AfxInitExtensionModule");
  ModuleState& state = State();
  if (state.failNextInit || !instance) {
    state.failNextInit = false;
    return FALSE;
  }
  module.bInitialized = TRUE;
  module.hModule = instance;
  module.hResource = instance;
  return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module, BOOL) {
  headless::CheckUiThread("AfxTermExtensionModule");
  std::vector<CDynLinkLibrary*> own;
  for (CDynLinkLibrary* link : State().chain)
    if (link->m_module == &module) own.push_back(link);
  for (CDynLinkLibrary* link : own) delete link;
  if (AfxGetResourceHandle() == module.hResource && module.hResource)
    AfxSetResourceHandle(State().appInstance);
  module.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& module)
    : m_hModule(module.hModule),
      m_hResource(module.hResource),
      m_resources(module.resources),
      m_module(&module) {
  headless::CheckUiThread("CDynLinkLibrary");
  State().chain.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
  std::vector<CDynLinkLibrary*>& chain = State().chain;
  chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

HINSTANCE AfxGetResourceHandle() {
  headless::CheckUiThread("AfxGetResourceHandle");
  return State().resourceHandle;
}

void AfxSetResourceHandle(HINSTANCE instance) {
  headless::CheckUiThread("AfxSetResourceHandle");
  State().resourceHandle = instance;
}

CWnd* AfxGetMainWnd() {
  headless::CheckUiThread("AfxGetMainWnd");
  return State().mainWnd;
}

void headless::SetMainWnd(CWnd* window) { State().mainWnd = window; }

HINSTANCE AfxGetInstanceHandle() {
  headless::CheckUiThread("AfxGetInstanceHandle");
  return State().appInstance;
}

const AFX_DIALOG_RESOURCE* AfxFindDialogResource(int id) {
  headless::CheckUiThread("AfxFindDialogResource");
  return Search([id](const AFX_RESOURCE_TABLE* t) { return FindIn(t->dialogs, t->dialogCount, id); });
}

const AFX_TOOLBAR_RESOURCE* AfxFindToolBarResource(int id) {
  headless::CheckUiThread("AfxFindToolBarResource");
  return Search([id](const AFX_RESOURCE_TABLE* t) { return FindIn(t->toolbars, t->toolbarCount, id); });
}

const AFX_MENU_RESOURCE* AfxFindMenuResource(int id) {
  headless::CheckUiThread("AfxFindMenuResource");
  return Search([id](const AFX_RESOURCE_TABLE* t) { return FindIn(t->menus, t->menuCount, id); });
}

const AFX_CURSOR_RESOURCE* AfxFindCursorResource(int id) {
  headless::CheckUiThread("AfxFindCursorResource");
  return Search([id](const AFX_RESOURCE_TABLE* t) { return FindIn(t->cursors, t->cursorCount, id); });
}

const AFX_BITMAP_RESOURCE* AfxFindBitmapResource(int id) {
  headless::CheckUiThread("AfxFindBitmapResource");
  return Search([id](const AFX_RESOURCE_TABLE* t) { return FindIn(t->bitmaps, t->bitmapCount, id); });
}

const char* AfxFindStringResource(int id) {
  headless::CheckUiThread("AfxFindStringResource");
  const AFX_STRING_RESOURCE* found =
      Search([id](const AFX_RESOURCE_TABLE* t) { return FindIn(t->strings, t->stringCount, id); });
  return found ? found->text : nullptr;
}

namespace headless {

void SetAppModule(HINSTANCE instance, const AFX_RESOURCE_TABLE* resources) {
  CheckUiThread("SetAppModule");
  ModuleState& state = State();
  state.appInstance = instance;
  state.appResources = resources;
  if (!state.resourceHandle) state.resourceHandle = instance;
}

void FailNextExtensionModuleInit() { State().failNextInit = true; }

int DynLinkLibraryCount() { return static_cast<int>(State().chain.size()); }

const AFX_RESOURCE_TABLE* ModuleResources(HINSTANCE instance) {
  if (!instance) return nullptr;
  ModuleState& state = State();
  for (CDynLinkLibrary* link : state.chain)
    if (link->m_hResource == instance) return link->m_resources;
  if (instance == state.appInstance) return state.appResources;
  return nullptr;
}

void CheckUiThread(const char* function) {
  if (std::this_thread::get_id() == State().uiThread) return;
  std::fprintf(stderr, "FATAL: %s called from a thread other than the user-interface thread\n", function);
  std::abort();
}

void ResetModuleState() {
  ModuleState& state = State();
  state.appInstance = nullptr;
  state.appResources = nullptr;
  state.resourceHandle = nullptr;
  state.failNextInit = false;
  for (CDynLinkLibrary* link : std::vector<CDynLinkLibrary*>(state.chain)) delete link;
  state.chain.clear();
}

}  // namespace headless
