// The module's entry and its one export.
#include "engine/model/image3da.h"
#include "plugins/raylet/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace {
Raylet::IPluginImpl& g_plugin = Raylet::Plugin();
const AFX_RESOURCE_TABLE& resources = Raylet::kResources;
// Base models of the lightmap exporter carry their own version.
const bool version_set = (Set3DAProgramVersion(k3DALightmapVersion), true);
}  // namespace

PLUGIN_MODULE_ENTRY(&resources)
PLUGIN_EXPORT_INITIALIZE_ME(g_plugin)
