// What each plug-in module places in its own source: the module entry (its
// extension-module set-up at load and tear-down at unload) and the exported
// InitializeMe. They live in the module's source because an export defined
// inside the static shared library would be hidden.
#pragma once

#include "platform/mfc/resources.h"
#include "platform/win32/types.h"
#include "shared/plugin/plugin_base.h"

// Module entry: finds the module's instance handle (the load base of the
// shared object holding this code), initialises the extension module with
// the module's resources and creates its CDynLinkLibrary. False when the
// initialisation failed; InitializeMe then refuses.
bool Plugin_AttachModule(const AFX_RESOURCE_TABLE* resources);
void Plugin_DetachModule();
bool Plugin_IsModuleAttached();
// The module's instance handle; null before the module entry ran.
HINSTANCE Plugin_GetModuleHandle();

// Body of InitializeMe: null (with a log line) when the module entry failed;
// otherwise stores the host in `plugin` and returns it.
IPlugin* Plugin_InitializeMe(CPluginBase& plugin, IEditorApp* app, unsigned index, IEngineCore* core);

// Module entry: runs at load, before or after the plug-in's static object.
#define PLUGIN_MODULE_ENTRY(resources)                               \
  namespace {                                                        \
  struct PluginModuleEntry {                                         \
    PluginModuleEntry() { Plugin_AttachModule(resources); }          \
    ~PluginModuleEntry() { Plugin_DetachModule(); }                  \
    PluginModuleEntry(const PluginModuleEntry&) = delete;            \
    PluginModuleEntry& operator=(const PluginModuleEntry&) = delete; \
  };                                                                 \
  PluginModuleEntry g_pluginModuleEntry;                             \
  }

// The export; `object` is the module's static plug-in object.
#define PLUGIN_EXPORT_INITIALIZE_ME(object)                                                                \
  extern "C" __attribute__((visibility("default"))) IPlugin* InitializeMe(IEditorApp* app, unsigned index, \
                                                                          IEngineCore* core) {             \
    return Plugin_InitializeMe(object, app, index, core);                                                  \
  }
