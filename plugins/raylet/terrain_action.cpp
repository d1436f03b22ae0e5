// "Generate terrain lightmap": prepares the scene, runs the progress dialog
// and puts the scene back.
#include <algorithm>

#include "platform/filesystem/filesystem.h"
#include "platform/mfc/msgbox.h"
#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/generate_terrain_dlg.h"
#include "plugins/raylet/light_container.h"
#include "plugins/raylet/plugin.h"
#include "plugins/raylet/plugin_lparams.h"
#include "plugins/raylet/run_guards.h"
#include "plugins/raylet/terrain_lightmap_gen.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/member.h"
#include "shared/props/member_value.h"

namespace Raylet {

namespace {

// The record from the members, for a run from the job list.
STerrainLightmapParams ParamsFromMembers(const CEditorActionJobList& action) {
  STerrainLightmapParams params;
  auto value = [&](const char* name) -> const CMemberValue* {
    const CMember* member = action.FindMember(name);
    return member ? &member->GetValue() : nullptr;
  };
  if (const CMemberValue* v = value("File name"))
    if (const char* text = v->GetString()) params.fileName = text;
  if (const CMemberValue* v = value("Use sun")) params.useSun = v->GetBool() ? 1 : 0;
  if (const CMemberValue* v = value("Extents min")) v->GetVector(params.extents);
  if (const CMemberValue* v = value("Extents max")) v->GetVector(params.extents + 3);
  if (const CMemberValue* v = value("Whole terrain")) params.wholeTerrain = v->GetBool() ? 1 : 0;
  if (const CMemberValue* v = value("Width")) params.width = v->GetInt();
  if (const CMemberValue* v = value("Height")) params.height = v->GetInt();
  if (const CMemberValue* v = value("Raytrace both directions")) params.raytraceBoth = v->GetBool() ? 1 : 0;
  return params;
}


// A run started from the tab tells the user when nothing was written.
int NotGenerated(bool tellUser) {
  if (tellUser) AfxMessageBox("Terrain lightmap was not generated (the log says why).", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

}  // namespace

int CEAJGenerateTerrainLightmap::Process(void*, void* parameters) {
  const bool fromTab = parameters != nullptr;
  STerrainLightmapParams params =
      parameters ? *static_cast<const STerrainLightmapParams*>(parameters) : ParamsFromMembers(*this);
  if (params.fileName.empty()) {
    Log_Printf("[CEAJGenerateTerrainLightmap] no lightmap file name.\n");
    return NotGenerated(fromTab);
  }
  if (!CLightMapTerrGen::SizeAllowed(params.width, params.height)) return NotGenerated(fromTab);
  // The name is the file dialog's, relative to the program directory: the
  // old file is looked for, read and replaced there, whatever the current
  // directory.
  params.fileName = CTaviskFileDialog::FullPathOf(params.fileName);
  IPluginImpl& plugin = Plugin();
  IEngineCore* core = plugin.GetCore();
  if (!core || !plugin.GetApp()) return NotGenerated(fromTab);

  UpdatesOffGuard updates(core);
  HelpersOutGuard helpers(plugin);
  // Shadow rays stop exactly at the objects that cast shadows.
  ObjectFlagsGuard flags;
  CPooledList all;
  plugin.GetApp()->GetAllObjects(&all, 1);
  for (CPooledListCell* cell = all.GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    if (!object->IsKindOf(0x4000)) continue;
    const CPluginLParams* lparams = CPluginLParams::Get(object, false);
    flags.Set(object, 0x8, lparams && lparams->castShadows != 0);
  }
  TemporarySunGuard sun(plugin, params.useSun != 0);
  CLightContainer lights(true);
  plugin.CollectFreeLights(lights);
  params.lights = &lights;

  bool whole = params.wholeTerrain != 0;
  if (!whole && !FS_exists(params.fileName.c_str())) {
    Log_Printf("Terrain lightmap file doesn't exist - lightmap will be generated for whole terrain.\n");
    whole = true;
  }
  if (whole) {
    Vector3 minimum{0, 0, 0}, maximum{0, 0, 0};
    core->GetWorldExtents(&minimum, &maximum);
    const float extents[6] = {minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z};
    std::copy(extents, extents + 6, params.extents);
  }

  CLightMapTerrGen generator;
  CResourceSwitch resources;
  CGenerateTerrainLightmapDlg dialog(params, generator);
  const INT_PTR result = dialog.DoModal();
  if (result != IDOK && !dialog.cancelled) return NotGenerated(fromTab);
  return result == IDOK || result == IDCANCEL ? static_cast<int>(result) : 0;
}

}  // namespace Raylet
