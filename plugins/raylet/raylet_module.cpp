// The module's entry and its one export.
#include "plugins/raylet/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace {
Raylet::IPluginImpl& g_plugin = Raylet::Plugin();
const AFX_RESOURCE_TABLE& resources = Raylet::kResources;
}  // namespace

PLUGIN_MODULE_ENTRY(&resources)
PLUGIN_EXPORT_INITIALIZE_ME(g_plugin)
