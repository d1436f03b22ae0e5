#include "plugins/landrik/plugin/plugin.h"

namespace Landrik {
namespace {
IPluginImpl g_plugin;
}  // namespace

IPluginImpl& Plugin() { return g_plugin; }

IPluginImpl::IPluginImpl() = default;
IPluginImpl::~IPluginImpl() = default;

int* IPluginImpl::GetID(int* out) {
  if (out) *out = static_cast<int>(GetIdWord());
  return out;
}

IEngineTerrain* IPluginImpl::GetTerrain() {
  IEngineScene* scene = GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  return level ? level->GetTerrain() : nullptr;
}

}  // namespace Landrik
