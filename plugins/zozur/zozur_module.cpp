// The module's entry and its one export.
#include "plugins/zozur/plugin/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace {
Zozur::IPluginImpl& g_plugin = Zozur::Plugin();
const AFX_RESOURCE_TABLE& resources = Zozur::kResources;
}  // namespace

PLUGIN_MODULE_ENTRY(&resources)
PLUGIN_EXPORT_INITIALIZE_ME(g_plugin)
