// The module's entry and its one export.
#include "plugins/landrik/plugin/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace {
Landrik::IPluginImpl& g_plugin = Landrik::Plugin();
const AFX_RESOURCE_TABLE& resources = Landrik::kResources;
}  // namespace

PLUGIN_MODULE_ENTRY(&resources)
PLUGIN_EXPORT_INITIALIZE_ME(g_plugin)
