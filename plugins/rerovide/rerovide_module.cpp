// The module's entry and its one export.
#include "plugins/rerovide/plugin/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace {
Rerovide::IPluginImpl& g_plugin = Rerovide::Plugin();
const AFX_RESOURCE_TABLE& resources = Rerovide::kResources;
}  // namespace

PLUGIN_MODULE_ENTRY(&resources)
PLUGIN_EXPORT_INITIALIZE_ME(g_plugin)
