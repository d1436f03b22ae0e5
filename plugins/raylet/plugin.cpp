#include "plugins/raylet/plugin.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "plugins/raylet/editor_actions.h"
#include "shared/log/log.h"
#include "shared/math/vector3.h"
#include "shared/plugin/pooled_list.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/class_registry.h"

namespace Raylet {

namespace {

const AFX_STRING_RESOURCE kStrings[] = {{1, "Raylet"}};

IPluginImpl g_plugin;

std::vector<IEngineObject*> Values(CPooledList* list) {
  std::vector<IEngineObject*> objects;
  for (CPooledListCell* cell = list ? list->GetHead() : nullptr; cell; cell = cell->next)
    objects.push_back(static_cast<IEngineObject*>(cell->value));
  return objects;
}

bool IsLightClass(const char* name) { return name && std::strcmp(name, "LightEditorObject") == 0; }

}  // namespace

const AFX_RESOURCE_TABLE kResources = {nullptr, 0, kStrings, AfxCountOf(kStrings), nullptr, 0};

IPluginImpl& Plugin() { return g_plugin; }

IPluginImpl::IPluginImpl() = default;

IPluginImpl::~IPluginImpl() {
  m_modelLights.Clear();
  m_lights.Clear();
}

void IPluginImpl::ForgetAllLights() {
  m_modelLights.ForgetHelpers();
  m_modelLights.Clear();
  m_lights.ForgetHelpers();
  m_lights.Clear();
}

bool IPluginImpl::DerivesFrom(IEngineObject* object, const char* base) {
  CClassRegistry* classes = GetApp() ? GetApp()->GetClassRegistry() : nullptr;
  return object && classes && classes->IsDerivedFrom(object->GetClassName(), base);
}

bool IPluginImpl::IsHelperClass(IEngineObject* object) { return DerivesFrom(object, "HelperEditorObject"); }

// --- IPlugin ---------------------------------------------------------------------

void IPluginImpl::DeleteObjectParams(IEngineObject* object) { CPluginLParams::Delete(object); }

SSelectionTabs IPluginImpl::EvaluateTabs(CPooledList* selection) {
  const std::vector<IEngineObject*> objects = Values(selection);
  SSelectionTabs tabs = {!objects.empty(), objects.size() == 1, true};
  for (IEngineObject* object : objects)
    if (!DerivesFrom(object, "LightEditorObject")) tabs.light = false;
  if (tabs.terrain) tabs.terrain = objects.front()->GetKindWord() == 4096;
  for (IEngineObject* object : objects)
    if (!object->IsKindOf(0x4003) || IsHelperClass(object)) {
      tabs.object = false;
      break;
    }
  return tabs;
}

void IPluginImpl::AddPropertyTabs() {
  if (!GetCore()) return;
  m_lastTabs = EvaluateTabs(GetCore()->GetSelection());
}

bool IPluginImpl::UpdatePropertyTabs() { return false; }

void IPluginImpl::GetCommandText(int index, int, char* out) {
  if (out && index == GetOwnIndex()) out[0] = '\0';
}

void IPluginImpl::Initialize() {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  if (!app) return;
  app->RegisterPlugin(this);
  app->RegisterPlugin2(this);
  m_registered = true;
  m_lightTemplate = nullptr;
  for (const SObjectTemplate& entry : app->GetObjectTemplates())
    if (std::strcmp(entry.className, "LightEditorObject") == 0) {
      m_lightTemplate = &entry;
      break;
    }
  if (IEngineScene* scene = GetScene()) m_channel = scene->RegisterDebugChannel({"Raylet: light ranges", 1});
  app->RegisterEditorAction(new CEAJGenerateLightmapsForObjects);
  app->RegisterEditorAction(new CEAJGenerateTerrainLightmap);
}

void IPluginImpl::Activate(bool) { CResourceSwitch guard; }

void IPluginImpl::Shutdown() {
  CResourceSwitch guard;
  if (IEditorApp* app = GetApp(); app && m_registered) {
    app->UnregisterPlugin(this);
    app->UnregisterPlugin2(this);
  }
  m_registered = false;
  ForgetAllLights();
}

void IPluginImpl::OnCommand(int, int) { CResourceSwitch guard; }

void IPluginImpl::OnNew() {
  CResourceSwitch guard;
  ForgetAllLights();
  terrainFileName.clear();
  secondFileName.clear();
  terrainHeight = terrainWidth = 512;
  for (float& c : worldAmbient) c = 0.1f;
  for (float& c : sunColour) c = 1.0f;
  useExtents = 0;
  extents[0] = extents[2] = extents[3] = extents[5] = 0;  // the y extents stay
  terrainRaytraceBoth = 1;
  objectRaytraceBoth = 0;
}

int* IPluginImpl::GetID(int* out) {
  if (out) *out = static_cast<int>(GetIdWord());
  return out;
}

void IPluginImpl::Render() {
  IEngineScene* scene = GetScene();
  if (!scene || !scene->IsDebugChannelEnabled(m_channel)) return;
  for (CLightEdObject* light : m_lights.Lights())
    if (light->renderRange) light->UpdateRangeHelpers();
}

void IPluginImpl::OnEvent(int code, void* param) {
  CResourceSwitch guard;
  switch (code) {
    case PLUGIN_EVENT_SELECTION_CHANGED:
      if (IEngineScene* scene = GetScene())
        for (CLightEdObject* light : m_lights.Lights())
          if (light->object) light->selected = scene->IsObjectSelected(light->object) ? 1 : 0;
      break;
    case PLUGIN_EVENT_OBJECTS_ADDED:
      CollectSceneLights();
      break;
    case PLUGIN_EVENT_OBJECTS_DELETED:
      // The selection may have changed without event 2: read it again.
      if (IEngineScene* scene = GetScene())
        for (CLightEdObject* light : m_lights.Lights())
          if (light->object) light->selected = scene->IsObjectSelected(light->object) ? 1 : 0;
      m_lights.RemoveFlagged();
      break;
    case PLUGIN_EVENT_LEVEL_LOADED:
      OnLevelLoaded(param);
      break;
    case PLUGIN_EVENT_HOST_SHUTDOWN:
      DropHostPointers();
      break;
    case PLUGIN_EVENT_AFTER_SAVE:
      for (CLightEdObject* light : m_lights.Lights())
        if (light->object && light->attached) {
          light->object->Attach(light->attached, 0);
          light->attached = nullptr;
        }
      break;
    case PLUGIN_EVENT_OBJECTS_MOVED:
      MarkSelectedLights();
      break;
    case PLUGIN_EVENT_16:
      OnObjectsAdded(static_cast<const SObjectsAddedEvent*>(param));
      break;
    case PLUGIN_EVENT_BEFORE_SAVE:
      for (CLightEdObject* light : m_lights.Lights())
        if (light->object) {
          light->attached = light->object->GetParent();
          light->object->Detach();
        }
      break;
    case PLUGIN_EVENT_OBJECTS_LOADED:
      OnAddLoadedObjectsToGrid();
      break;
    default:
      break;
  }
}

void IPluginImpl::OnRequest(int code, int, void* in, void* out) {
  if (code == 15 && in && out)
    GetObjectLightParams(static_cast<IEngineObject*>(in), static_cast<SObjectLightParams*>(out));
}

bool IPluginImpl::IsOwnChunk(int, uint16_t id) {
  return (id >= 5400 && id <= 5402) || (id >= 5404 && id <= 5406) || (id >= 5408 && id <= 5410) || id == 5413;
}

bool IPluginImpl::OwnsObjectClass(const char* className) {
  return className && (std::strcmp(className, "LightEditorObject") == 0 ||
                       std::strcmp(className, "LightEditorObject2") == 0);
}

// --- Lights and parameters -----------------------------------------------------------

void IPluginImpl::CollectSceneLights() {
  IEditorApp* app = GetApp();
  if (!app) return;
  CPooledList all;
  app->GetAllObjects(&all, 1);
  for (IEngineObject* object : Values(&all)) {
    if (!object->IsKindOf(0x4000)) continue;
    IEngineObjectInfo* info = object->GetEditorInfo();
    IEngineObject* source = info ? info->GetCopySource() : nullptr;
    if (IsLightClass(object->GetClassName())) {
      object->ClearHostByte();
      if (m_lights.FindByObject(object)) continue;
      auto* light = new CLightEdObject;
      light->object = object;
      light->SetLightType(LIGHT_OMNI);
      if (creatingSun) {
        light->SetLightType(LIGHT_SUN);
        IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
        if (SLevelEnvironment* environment = level ? level->GetEnvironment() : nullptr) {
          const float rgba[4] = {environment->sunColour[0], environment->sunColour[1], environment->sunColour[2],
                                 light->colour[3]};
          light->SetColor(rgba);
          light->attenuationOn = 0;
          light->enabled = 1;
          Vector3 direction = {-environment->sunDirection[0], -environment->sunDirection[1],
                               -environment->sunDirection[2]};
          direction.Normalize();
          object->SetDirection(direction);
        }
      }
      if (CLightEdObject* original = m_lights.FindByObject(source)) light->CopyFrom(*original);
      m_lights.Add(light);
      continue;
    }
    if (OwnsObjectClass(object->GetClassName()) || IsHelperClass(object)) continue;
    // Copies and defaults reach objects that get their record now.
    if (CPluginLParams::Get(object, false)) continue;
    CPluginLParams* params = CPluginLParams::Create(object);
    if (!params) continue;
    if (CPluginLParams* from = source ? CPluginLParams::Get(source, false) : nullptr) {
      params->castShadows = from->castShadows;
      params->spareFactor = from->spareFactor;
      params->useLightmaps = from->useLightmaps;
      std::memcpy(params->ambient, from->ambient, sizeof params->ambient);
      params->texels = from->texels;
      params->samples = from->samples;
    } else if (!source && object->IsKindOf(16385) && info && info->WantsDefaults()) {
      InitObjectParams(object);
    }
  }
}

void IPluginImpl::InitObjectParams(IEngineObject* object) {
  IEditorApp* app = GetApp();
  const SObjectClassDefaults* defaults = app && object ? app->GetObjectClassDefaults(object) : nullptr;
  if (!defaults) return;
  CPluginLParams* params = CPluginLParams::Get(object, true);
  if (!params) return;
  if (defaults->flags & 0x20) params->useLightmaps = defaults->useLightmaps;
  if (defaults->flags & 0x40) params->spareFactor = defaults->spareFactor;
  if (defaults->flags & 0x80) params->castShadows = defaults->castShadows ? 1 : 0;
  if (defaults->flags & 0x800) params->texels = defaults->texels;
  if (defaults->flags & 0x400) params->samples = defaults->samples;
  if (defaults->flags & 0x100)
    std::memcpy(params->ambient, defaults->ambient[0] > 0 ? defaults->ambient : worldAmbient, sizeof params->ambient);
}

void IPluginImpl::GetObjectLightParams(IEngineObject* object, SObjectLightParams* out) {
  CPluginLParams* params = CPluginLParams::Get(object, true);
  if (!params || !out) return;
  out->castShadows = params->castShadows ? 1 : 0;
  out->useLightmaps = params->useLightmaps;
  std::memcpy(out->ambient, params->ambient, sizeof out->ambient);
  out->texels = params->texels;
  out->samples = params->samples;
}

void IPluginImpl::OnObjectsAdded(const SObjectsAddedEvent* added) {
  if (!added) return;
  for (IEngineObject* object : Values(added->objects)) {
    if (!object->IsKindOf(16385) || IsHelperClass(object)) continue;
    IEngineObjectInfo* info = object->GetEditorInfo();
    if (added->onlyWantingDefaults && !(info && info->WantsDefaults())) continue;
    InitObjectParams(object);
  }
}

bool IPluginImpl::IsUnderGroupedModel(IEngineObject* object) {
  for (IEngineObject* p = object ? object->GetParent() : nullptr; p; p = p->GetParent())
    if (p->IsKindOf(16385) && (p->GetFlags() & 0x10)) return true;
  return false;
}

void IPluginImpl::CollectFreeLights(CLightContainer& container) {
  container.Clear();
  for (CLightEdObject* light : m_lights.Lights())
    if (!IsUnderGroupedModel(light->object)) container.Add(light);
}

void IPluginImpl::CollectModelLights(IEngineObject* object) {
  m_modelLights.Clear();
  IEngineObject* owner = object ? object->GetParent() : nullptr;
  if (!owner) return;
  while (!(owner->IsKindOf(16385) && (owner->GetFlags() & 0x10)) && owner->GetKindWord() != 16387) {
    IEngineObject* up = owner->GetParent();
    if (!up) break;
    owner = up;
  }
  std::function<void(IEngineObject*)> search = [&](IEngineObject* parent) {
    for (IEngineObject* child = parent->GetFirstChild(); child; child = child->GetNextSibling()) {
      if (CLightEdObject* light = m_lights.FindByObject(child))
        m_modelLights.Add(light);
      else
        search(child);
    }
  };
  search(owner);
}

void IPluginImpl::PropagateWorldAmbient() {
  if (!GetApp() || !GetCore()) return;
  CPooledList all;
  GetApp()->GetAllObjects(&all, 0);
  for (IEngineObject* object : Values(&all))
    if (object->IsKindOf(16385) && !(object->GetFlags() & 0x10) && !GetCore()->IsPortal(object))
      if (CPluginLParams* params = CPluginLParams::Get(object, true))
        std::memcpy(params->ambient, worldAmbient, sizeof params->ambient);
}

void IPluginImpl::ResetGroupAmbients() {
  if (!GetApp()) return;
  CPooledList all;
  GetApp()->GetAllObjects(&all, 1);
  for (IEngineObject* object : Values(&all))
    if (object->GetKindWord() == 16387) SetAmbientRecursive(object, worldAmbient[0], worldAmbient[1], worldAmbient[2]);
}

void IPluginImpl::SetAmbientRecursive(IEngineObject* object, float red, float green, float blue) {
  if (!object) return;
  if (CPluginLParams* params = CPluginLParams::Get(object, true)) {
    params->ambient[0] = red;
    params->ambient[1] = green;
    params->ambient[2] = blue;
  }
  for (IEngineObject* child = object->GetFirstChild(); child; child = child->GetNextSibling())
    SetAmbientRecursive(child, red, green, blue);
}

void IPluginImpl::MarkSelectedLights() {
  if (!GetCore()) return;
  std::function<void(IEngineObject*)> mark = [&](IEngineObject* object) {
    if (!object->IsKindOf(16385)) return;
    if (CLightEdObject* light = m_lights.FindByObject(object)) {
      light->transformDirty = 1;
      return;
    }
    for (IEngineObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) mark(child);
  };
  for (IEngineObject* object : Values(GetCore()->GetSelection())) mark(object);
}

void IPluginImpl::OnLevelLoaded(void* param) {
  for (CLightEdObject* light : m_lights.Lights()) {
    const int type = light->type;
    light->SetLightType(LIGHT_NONE);
    light->SetLightType(type);
  }
  if (GetApp()) {
    CPooledList all;
    GetApp()->GetAllObjects(&all, 1);
    for (IEngineObject* object : Values(&all))
      if (object->IsKindOf(0x4000) && !IsHelperClass(object)) CPluginLParams::Get(object, true);
  }
  SetSunColourInLevel();
  if (param) terrainFileName.clear();
}

void IPluginImpl::SetSunColourInLevel() {
  IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
  if (SLevelEnvironment* environment = level ? level->GetEnvironment() : nullptr)
    std::memcpy(environment->sunColour, sunColour, sizeof sunColour);
  if (GetApp()) GetApp()->UpdateAll();
}

void IPluginImpl::OnAddLoadedObjectsToGrid() {
  IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
  if (!level) return;
  for (CLightEdObject* light : m_lights.Lights()) {
    if (!light->object) continue;
    level->AddToGrid(light->object);
    if (!light->attachedId) continue;
    IEngineObject* target = level->FindObjectById(light->attachedId);
    light->attachedId = 0;
    if (!target) {
      Log_Printf("[Raylet::IPluginImpl::OnAddLoadedObjectsToGrid] light is supposed to be attached to NULL object\n");
    } else if (target->IsKindOf(0x4000)) {
      light->object->Attach(target, 0);
    } else {
      Log_Printf(
          "[Raylet::IPluginImpl::OnAddLoadedObjectsToGrid] light is supposed to be attached to %s(%d) which is not "
          "from CControlObject\n",
          target->GetName(), target->GetId());
    }
  }
}

}  // namespace Raylet
