/*
 * Attaches, fetches and removes the CPluginLParams record that an object keeps in its editor
 * information's plug-in slot for the plug-in's type. Each call returns null or does nothing when
 * the object or its editor information is missing.
 */
#include "plugins/raylet/plugin_lparams.h"

namespace Raylet {

CPluginLParams* CPluginLParams::Create(IEngineObject* object) {
  IEngineObjectInfo* info = object ? object->GetEditorInfo() : nullptr;
  if (!info) return nullptr;
  // Freeing the earlier record first keeps a replaced record from leaking.
  delete static_cast<CPluginLParams*>(info->GetPluginData(PLUGIN_TYPE_RAYLET));
  auto* params = new CPluginLParams;
  info->SetPluginData(PLUGIN_TYPE_RAYLET, params);
  return params;
}

CPluginLParams* CPluginLParams::Get(IEngineObject* object, bool create) {
  IEngineObjectInfo* info = object ? object->GetEditorInfo() : nullptr;
  if (!info) return nullptr;
  auto* params = static_cast<CPluginLParams*>(info->GetPluginData(PLUGIN_TYPE_RAYLET));
  if (!params && create) params = Create(object);
  return params;
}

void CPluginLParams::Delete(IEngineObject* object) {
  IEngineObjectInfo* info = object ? object->GetEditorInfo() : nullptr;
  if (!info) return;
  delete static_cast<CPluginLParams*>(info->GetPluginData(PLUGIN_TYPE_RAYLET));
  info->SetPluginData(PLUGIN_TYPE_RAYLET, nullptr);
}

}  // namespace Raylet
