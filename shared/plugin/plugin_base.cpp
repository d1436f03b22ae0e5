/*
 * Keeps the module's extension-module state and the plug-in's host pointers. At load,
 * Plugin_AttachModule finds the module's own load base with dladdr, uses it as the instance handle
 * and sets g_attached; the exported InitializeMe then goes through Plugin_InitializeMe, which
 * refuses while g_attached is false and otherwise stores the host in the plug-in object and hands
 * the editor's class registry to the props code.
 */
#include "shared/plugin/plugin_base.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/mfc/module_state.h"
#include "shared/log/log.h"
#include "shared/plugin/plugin_module.h"
#include "shared/props/class_registry.h"

namespace {

// This module's extension-module record; each module carries its own copy
// of the library and so of this state.
AFX_EXTENSION_MODULE g_module = {FALSE, nullptr, nullptr, nullptr};
HINSTANCE g_instance = nullptr;
// Set only after AfxInitExtensionModule succeeded and the CDynLinkLibrary exists;
// Plugin_InitializeMe checks it.
bool g_attached = false;

}  // namespace

void CPluginBase::AttachHost(IEditorApp* app, unsigned index, IEngineCore* core) {
  m_idWord = PluginIdWord(index);
  m_app = app;
  m_core = core;
  // Cleared first, so a later attach without a core keeps no scene from an earlier one.
  m_scene = nullptr;
  if (core)
    m_scene = core->GetScene();
  else
    Log_Printf("[InitializeMe] no engine core, no scene\n");
}

void CPluginBase::DropHostPointers() {
  m_app = nullptr;
  m_core = nullptr;
  m_scene = nullptr;
}

void Plugin_CopyCommandText(char* out, const char* text) {
  if (!out) return;
  if (!text) text = "";
  // If PLUGIN_COMMAND_TEXT_SIZE were 16, a 20-character text would keep its first 15 characters
  // plus the terminator.
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(PLUGIN_COMMAND_TEXT_SIZE - 1));
  std::memcpy(out, text, length);
  out[length] = '\0';
}

bool Plugin_AttachModule(const AFX_RESOURCE_TABLE* resources) {
  Dl_info info = {};
  // The address of a function inside this module locates the shared object that holds it.
  if (dladdr(reinterpret_cast<void*>(&Plugin_AttachModule), &info) == 0 || !info.dli_fbase) {
    Log_Printf("[Plugin_AttachModule] cannot find the module's own base address\n");
    return false;
  }
  g_instance = static_cast<HINSTANCE>(info.dli_fbase);
  g_module.resources = resources;
  if (!AfxInitExtensionModule(g_module, g_instance)) {
    Log_Printf("[Plugin_AttachModule] extension module initialisation failed\n");
    return false;
  }
  new CDynLinkLibrary(g_module);  // owned by the chain; AfxTermExtensionModule deletes it
  g_attached = true;
  return true;
}

void Plugin_DetachModule() {
  // Skipped when initialisation never succeeded; g_attached is cleared either way.
  if (g_module.bInitialized) AfxTermExtensionModule(g_module);
  g_attached = false;
}

bool Plugin_IsModuleAttached() { return g_attached; }

HINSTANCE Plugin_GetModuleHandle() { return g_instance; }

IPlugin* Plugin_InitializeMe(CPluginBase& plugin, IEditorApp* app, unsigned index, IEngineCore* core) {
  if (!g_attached) {
    Log_Printf("[InitializeMe] the module failed to initialise; refusing to load\n");
    return nullptr;
  }
  plugin.AttachHost(app, index, core);
  Props_SetClassRegistry(app ? app->GetClassRegistry() : nullptr);
  return &plugin;
}
