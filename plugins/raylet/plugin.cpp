/*
 * Implements the Raylet plug-in object reached through Plugin(): it answers host events and
 * requests, decides which property tabs a selection gets, and owns the tab windows, each created
 * on first use. m_lights keeps a CLightEdObject for each light object collected from the scene,
 * and m_modelLights is a view holding records from m_lights for the lights under one model. Other
 * objects get a CPluginLParams record, filled from a copy source or from class defaults. Lighting
 * models are saved and loaded through CLightingModel, and generation runs as editor actions
 * invoked by name. Lights are detached from their parents before a save and reattached after it.
 */
#include "plugins/raylet/plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/light_spec_tab.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/object_lightmap_dlg.h"
#include "plugins/raylet/terrain_lightmap_dlg.h"
#include "shared/log/log.h"
#include "shared/math/vector3.h"
#include "shared/plugin/pooled_list.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/class_registry.h"

namespace Raylet {

namespace {

// The one instance Plugin() returns; the tabs and handlers reach shared state through it.
IPluginImpl g_plugin;

// A null list gives an empty vector.
std::vector<IEngineObject*> Values(CPooledList* list) {
  std::vector<IEngineObject*> objects;
  for (CPooledListCell* cell = list ? list->GetHead() : nullptr; cell; cell = cell->next)
    objects.push_back(static_cast<IEngineObject*>(cell->value));
  return objects;
}

// Exact class-name match, unlike DerivesFrom, which asks the class registry.
bool IsLightClass(const char* name) { return name && std::strcmp(name, "LightEditorObject") == 0; }

}  // namespace

IPluginImpl& Plugin() { return g_plugin; }

IPluginImpl::IPluginImpl() = default;

IPluginImpl::~IPluginImpl() {
  // Tabs are destroyed before the containers are cleared.
  DestroyTabs();
  m_modelLights.Clear();
  m_lights.Clear();
}

void IPluginImpl::DestroyTabs() {
  // Each window goes while its own handlers can still run.
  if (m_lightTab) m_lightTab->DestroyWindow();
  if (m_terrainTab) m_terrainTab->DestroyWindow();
  if (m_objectTab) m_objectTab->DestroyWindow();
  // Resetting deletes each tab after its window is gone, so the tab destructors find m_hWnd null.
  m_lightTab.reset();
  m_terrainTab.reset();
  m_objectTab.reset();
}

namespace {

// Creates the tab from the plug-in's resources on first use; null when that fails.
template <typename Tab>
Tab* EnsureTab(std::unique_ptr<Tab>& tab) {
  // A failed Create discards the new tab and leaves the pointer empty, so the next call tries
  // again.
  if (!tab) {
    CResourceSwitch guard;
    auto made = std::make_unique<Tab>();
    if (!made->Create(made->m_templateId)) return nullptr;
    tab = std::move(made);
  }
  return tab.get();
}

}  // namespace

void IPluginImpl::ForgetAllLights() {
  // In each container, helpers are forgotten before the records are cleared, the model view first.
  m_modelLights.ForgetHelpers();
  m_modelLights.Clear();
  m_lights.ForgetHelpers();
  m_lights.Clear();
}

bool IPluginImpl::DerivesFrom(IEngineObject* object, const char* base) {
  CClassRegistry* classes = GetApp() ? GetApp()->GetClassRegistry() : nullptr;
  // False when the object, the app or its class registry is missing.
  return object && classes && classes->IsDerivedFrom(object->GetClassName(), base);
}

bool IPluginImpl::IsHelperClass(IEngineObject* object) { return DerivesFrom(object, "HelperEditorObject"); }

// --- IPlugin ---------------------------------------------------------------------

void IPluginImpl::DeleteObjectParams(IEngineObject* object) { CPluginLParams::Delete(object); }

SSelectionTabs IPluginImpl::EvaluateTabs(CPooledList* selection) {
  const std::vector<IEngineObject*> objects = Values(selection);
  // Starts with light for a non-empty selection, terrain for exactly one object, and object
  // always, then narrows each. Example: an empty selection gives light false, terrain false and
  // object true, since no object fails the test.
  SSelectionTabs tabs = {!objects.empty(), objects.size() == 1, true};
  for (IEngineObject* object : objects)
    if (!DerivesFrom(object, "LightEditorObject")) tabs.light = false;
  // Terrain also needs the kind word to be 4096; front() is reached only when the selection holds
  // one object.
  if (tabs.terrain) tabs.terrain = objects.front()->GetKindWord() == 4096;
  for (IEngineObject* object : objects)
    if (!object->IsKindOf(0x4003) || IsHelperClass(object)) {
      tabs.object = false;
      break;
    }
  return tabs;
}

void IPluginImpl::AddPropertyTabs() {
  if (!GetCore() || !GetApp()) return;
  CPooledList* selection = GetCore()->GetSelection();
  // Tabs are added in the order light, terrain, object, and a tab whose creation fails is left out
  // without a message.
  m_lastTabs = EvaluateTabs(selection);
  if (m_lastTabs.light)
    if (CLightSpecTab* tab = EnsureTab(m_lightTab)) {
      GetApp()->AddPropertyTab(tab, "Light");
      // Each tab is filled after it is added, from the same selection.
      tab->FillFromSelection(selection);
    }
  if (m_lastTabs.terrain)
    if (CTerrainLightmapDlg* tab = EnsureTab(m_terrainTab)) {
      GetApp()->AddPropertyTab(tab, "Lighting");
      tab->LoadSettings();
    }
  if (m_lastTabs.object)
    if (CObjectLightmapDlg* tab = EnsureTab(m_objectTab)) {
      GetApp()->AddPropertyTab(tab, "Lighting");
      tab->FillFromSelection(selection);
    }
}

bool IPluginImpl::UpdatePropertyTabs() {
  if (!GetCore()) return false;
  CPooledList* selection = GetCore()->GetSelection();
  // Re-evaluates the selection rather than using m_lastTabs, and only tabs that already exist
  // store. The return value comes from the object tab alone.
  const SSelectionTabs tabs = EvaluateTabs(selection);
  if (tabs.light && m_lightTab) m_lightTab->ApplyChanges(selection);
  if (tabs.terrain && m_terrainTab) m_terrainTab->StoreSettings();
  return tabs.object && m_objectTab && m_objectTab->ApplyToSelection(selection);
}

void IPluginImpl::GetCommandText(int index, int, char* out) {
  // Only the plug-in's own index gets an empty text; other indexes leave out untouched.
  if (out && index == GetOwnIndex()) out[0] = '\0';
}

void IPluginImpl::Initialize() {
  CResourceSwitch guard;
  IEditorApp* app = GetApp();
  if (!app) return;
  app->RegisterPlugin(this);
  app->RegisterPlugin2(this);
  // Recorded so that Shutdown unregisters only after a registration took place.
  m_registered = true;
  m_lightTemplate = nullptr;
  // The pointer refers into the app's template list and stays null when no entry has the light
  // class name.
  for (const SObjectTemplate& entry : app->GetObjectTemplates())
    if (std::strcmp(entry.className, "LightEditorObject") == 0) {
      m_lightTemplate = &entry;
      break;
    }
  // Render checks this channel before updating range helpers.
  if (IEngineScene* scene = GetScene()) m_channel = scene->RegisterDebugChannel({"Raylet: light ranges", 1});
  app->RegisterEditorAction(new CEAJGenerateLightmapsForObjects);
  app->RegisterEditorAction(new CEAJGenerateTerrainLightmap);
}

void IPluginImpl::Activate(bool) { CResourceSwitch guard; }

void IPluginImpl::Shutdown() {
  CResourceSwitch guard;
  // Unregisters only when Initialize registered and the app is still there.
  if (IEditorApp* app = GetApp(); app && m_registered) {
    app->UnregisterPlugin(this);
    app->UnregisterPlugin2(this);
  }
  m_registered = false;
  // Light records are forgotten before the tabs are destroyed.
  ForgetAllLights();
  DestroyTabs();
}

void IPluginImpl::OnCommand(int, int) { CResourceSwitch guard; }

void IPluginImpl::OnNew() {
  CResourceSwitch guard;
  ForgetAllLights();
  terrainFileName.clear();
  secondFileName.clear();
  // Defaults for a new document: a 512 by 512 terrain lightmap, world ambient 0.1 on every
  // channel, a white sun, and raytrace-both on for terrain and off for objects.
  terrainHeight = terrainWidth = 512;
  for (float& c : worldAmbient) c = 0.1f;
  for (float& c : sunColour) c = 1.0f;
  useExtents = 0;
  extents[0] = extents[2] = extents[3] = extents[5] = 0;  // the y extents stay
  terrainRaytraceBoth = 1;
  objectRaytraceBoth = 0;
}

int* IPluginImpl::GetID(int* out) {
  // Writes the id word and returns the same pointer; a null out is returned untouched.
  if (out) *out = static_cast<int>(GetIdWord());
  return out;
}

void IPluginImpl::Render() {
  IEngineScene* scene = GetScene();
  // Range helpers are refreshed only while the debug channel is enabled, and only for lights with
  // renderRange set.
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
      // While collectLater is set, collection is deferred by raising collectPending instead of
      // scanning the scene now.
      if (collectLater)
        collectPending = true;
      else
        CollectSceneLights();
      break;
    case PLUGIN_EVENT_OBJECTS_DELETED:
      // The selection may have changed without event 2: read it again.
      if (IEngineScene* scene = GetScene())
        for (CLightEdObject* light : m_lights.Lights())
          if (light->object) light->selected = scene->IsObjectSelected(light->object) ? 1 : 0;
      // Records flagged for removal go only after the selection flags are refreshed.
      m_lights.RemoveFlagged();
      break;
    case PLUGIN_EVENT_LEVEL_LOADED:
      OnLevelLoaded(param);
      break;
    case PLUGIN_EVENT_HOST_SHUTDOWN:
      DropHostPointers();
      break;
    case PLUGIN_EVENT_AFTER_SAVE:
      // Only lights that had a parent at save time are reattached, and each stored parent pointer
      // is cleared afterwards.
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
      // Each light remembers its parent and is detached, so it is saved on its own; the after-save
      // event reattaches it.
      for (CLightEdObject* light : m_lights.Lights())
        if (light->object) {
          light->attached = light->object->GetParent();
          light->object->Detach();
        }
      break;
    case PLUGIN_EVENT_OBJECTS_LOADED:
      // Puts loaded lights into the level grid and reattaches them to their saved parent ids.
      OnAddLoadedObjectsToGrid();
      break;
    default:
      break;
  }
}

void IPluginImpl::OnRequest(int code, int, void* in, void* out) {
  // Request 15 with both pointers set fills the caller's struct; every other request is ignored.
  if (code == 15 && in && out)
    GetObjectLightParams(static_cast<IEngineObject*>(in), static_cast<SObjectLightParams*>(out));
}

bool IPluginImpl::IsOwnChunk(int, uint16_t id) {
  // Accepted ids are 5400–5402, 5404–5406, 5408–5410 and 5413, leaving 5403, 5407, 5411 and 5412
  // unclaimed.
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
  // CollectSceneObject skips objects it has already recorded, so calling this again adds only new
  // objects.
  for (IEngineObject* object : Values(&all)) CollectSceneObject(object);
}

void IPluginImpl::CollectSceneObject(IEngineObject* object) {
  // Objects failing IsKindOf(0x4000) get neither a light record nor a parameter record.
  if (!object || !object->IsKindOf(0x4000)) return;
  IEngineObjectInfo* info = object->GetEditorInfo();
  // The object returned by GetCopySource supplies a light's settings or an object's parameters.
  IEngineObject* source = info ? info->GetCopySource() : nullptr;
  if (IsLightClass(object->GetClassName())) {
    // The host byte is cleared even when the light is already recorded.
    object->ClearHostByte();
    if (m_lights.FindByObject(object)) return;
    auto* light = new CLightEdObject;
    light->object = object;
    // New lights are omni unless creatingSun is set; then type, colour and direction come from the
    // level environment.
    light->SetLightType(LIGHT_OMNI);
    if (creatingSun) {
      light->SetLightType(LIGHT_SUN);
      IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
      if (SLevelEnvironment* environment = level ? level->GetEnvironment() : nullptr) {
        // Alpha keeps the light's own value, and only RGB comes from the sun colour.
        const float rgba[4] = {environment->sunColour[0], environment->sunColour[1], environment->sunColour[2],
                               light->colour[3]};
        light->SetColor(rgba);
        light->attenuationOn = 0;
        light->enabled = 1;
        // The light points against the environment's sun direction vector, normalized.
        Vector3 direction = {-environment->sunDirection[0], -environment->sunDirection[1],
                             -environment->sunDirection[2]};
        direction.Normalize();
        object->SetDirection(direction);
      }
    }
    // A copied light takes its source's settings after the sun setup, so the copy's values win.
    if (CLightEdObject* original = m_lights.FindByObject(source)) light->CopyFrom(*original);
    m_lights.Add(light);
    return;
  }
  // Light classes and helpers never get a parameter record.
  if (OwnsObjectClass(object->GetClassName()) || IsHelperClass(object)) return;
  // Copies and defaults reach objects that get their record now.
  if (CPluginLParams::Get(object, false)) return;
  CPluginLParams* params = CPluginLParams::Create(object);
  // When Create fails, the object is left without a record.
  if (!params) return;
  if (CPluginLParams* from = source ? CPluginLParams::Get(source, false) : nullptr) {
    // A copy takes its source's shadows, spare factor, lightmap switch, ambient, texels and
    // samples.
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

void IPluginImpl::InitObjectParams(IEngineObject* object) {
  IEditorApp* app = GetApp();
  const SObjectClassDefaults* defaults = app && object ? app->GetObjectClassDefaults(object) : nullptr;
  if (!defaults) return;
  CPluginLParams* params = CPluginLParams::Get(object, true);
  if (!params) return;
  // Each flag bit enables one field; fields whose bit is clear keep the record's current value.
  if (defaults->flags & 0x20) params->useLightmaps = defaults->useLightmaps;
  if (defaults->flags & 0x40) params->spareFactor = defaults->spareFactor;
  if (defaults->flags & 0x80) params->castShadows = defaults->castShadows ? 1 : 0;
  if (defaults->flags & 0x800) params->texels = defaults->texels;
  if (defaults->flags & 0x400) params->samples = defaults->samples;
  // Ambient takes the class value when its red is above 0, else the world ambient. Example: class
  // red 0 with bit 0x100 set gives the world ambient.
  if (defaults->flags & 0x100)
    std::memcpy(params->ambient, defaults->ambient[0] > 0 ? defaults->ambient : worldAmbient, sizeof params->ambient);
}

void IPluginImpl::GetObjectLightParams(IEngineObject* object, SObjectLightParams* out) {
  CPluginLParams* params = CPluginLParams::Get(object, true);
  // Without a record or an output struct nothing is written; castShadows is normalized to 0 or 1.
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
    // Helpers and objects failing IsKindOf(16385) are skipped.
    if (!object->IsKindOf(16385) || IsHelperClass(object)) continue;
    IEngineObjectInfo* info = object->GetEditorInfo();
    // With onlyWantingDefaults set, objects whose info does not ask for defaults are skipped too.
    if (added->onlyWantingDefaults && !(info && info->WantsDefaults())) continue;
    InitObjectParams(object);
  }
}

bool IPluginImpl::IsUnderGroupedModel(IEngineObject* object) {
  // Walks every ancestor, not just the parent; the object itself is not tested.
  for (IEngineObject* p = object ? object->GetParent() : nullptr; p; p = p->GetParent())
    if (p->IsKindOf(16385) && (p->GetFlags() & 0x10)) return true;
  return false;
}

void IPluginImpl::CollectFreeLights(CLightContainer& container) {
  // The container is cleared first, so it ends up holding exactly the lights that are not under
  // such a model.
  container.Clear();
  for (CLightEdObject* light : m_lights.Lights())
    if (!IsUnderGroupedModel(light->object)) container.Add(light);
}

void IPluginImpl::CollectModelLights(IEngineObject* object) {
  m_modelLights.Clear();
  IEngineObject* owner = object ? object->GetParent() : nullptr;
  if (!owner) return;
  // Climbs from the parent until an ancestor passes the grouped-model test or has kind word 16387,
  // or until the root is reached.
  while (!(owner->IsKindOf(16385) && (owner->GetFlags() & 0x10)) && owner->GetKindWord() != 16387) {
    IEngineObject* up = owner->GetParent();
    if (!up) break;
    owner = up;
  }
  // Depth-first search: a child that is a recorded light is added, and its own children are not
  // searched.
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

// Sets RGB on the object and every descendant. An object without a record is skipped, but its
// children are still visited.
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

void IPluginImpl::PropagateGroupAmbients() {
  // World ambient is applied first, then each object with kind word 16387 pushes its own RGB down
  // its subtree, overriding what was just set there.
  PropagateWorldAmbient();
  if (!GetApp()) return;
  CPooledList all;
  GetApp()->GetAllObjects(&all, 1);
  for (IEngineObject* object : Values(&all))
    if (object->GetKindWord() == 16387)
      if (CPluginLParams* params = CPluginLParams::Get(object, true)) {
        // The values are copied out before the recursion rewrites this same record.
        const float own[3] = {params->ambient[0], params->ambient[1], params->ambient[2]};
        SetAmbientRecursive(object, own[0], own[1], own[2]);
      }
}

// --- Lighting models and generation requests -----------------------------------------

bool IPluginImpl::SaveLightingModel(IEngineObject* object, const char* path, const char* name) {
  CLightingModel model;
  if (!model.Save(path, name, object)) return false;
  // Direct light children are flagged with LIGHTING_MODEL_FLAG only after a successful save.
  for (IEngineObject* child = object->GetFirstChild(); child; child = child->GetNextSibling())
    if (IsLightClass(child->GetClassName()))
      if (IEngineObjectInfo* info = child->GetEditorInfo()) info->SetFlags(LIGHTING_MODEL_FLAG, true);
  return true;
}

std::string IPluginImpl::LoadLightingModelsForObjects(CPooledList* objects, const char* path, bool perObject) {
  // Loading selects each object in turn; the selection of before comes back.
  CPooledList saved;
  if (GetCore())
    for (IEngineObject* object : Values(GetCore()->GetSelection())) saved.AddTail(object);
  std::string unloaded;
  CLightingModel model;  // one cache for the whole list
  for (IEngineObject* object : Values(objects)) {
    if (!object->IsKindOf(16385)) continue;
    // A null path is treated as empty.
    std::string file = path ? path : "";
    if (perObject) {
      const std::string base = LightingModelBase(object->GetModelPath());
      // Per-object mode always loads the _0 file beside each object's model.
      file = base.empty() ? "" : base + "_0.lmf";
    }
    std::string why;
    if (file.empty())
      why = "the object has no model file";
    else if (model.Load(file.c_str(), object, &why))
      continue;
    // Each failure adds a line with name, id and reason. Successes add nothing, so an empty result
    // means every eligible object loaded.
    char line[64];
    std::snprintf(line, sizeof line, "(%d): ", object->GetId());
    unloaded += (object->GetName() ? object->GetName() : "") + std::string(line) + why + "\n";
  }
  // Lights a new model replaced are no longer there to select.
  if (saved.GetCount() > 0 && GetApp()) {
    CPooledList all, alive;
    GetApp()->GetAllObjects(&all, 1);
    const std::vector<IEngineObject*> scene = Values(&all);
    for (IEngineObject* object : Values(&saved))
      if (std::find(scene.begin(), scene.end(), object) != scene.end()) alive.AddTail(object);
    // Runs only when something was selected before the load.
    GetApp()->RestoreSelection(&alive);
  }
  return unloaded;
}

bool IPluginImpl::DeleteLightObjects(const std::vector<IEngineObject*>& objects) {
  IEditorApp* app = GetApp();
  // An empty list succeeds without needing the app.
  if (objects.empty()) return true;
  if (!app) return false;
  // The deletion event drops the records of the deleted lights, which the
  // view of model lights must not keep.
  for (IEngineObject* object : objects)
    if (CLightEdObject* light = m_lights.FindByObject(object)) m_modelLights.Remove(light);
  CPooledList list;
  for (IEngineObject* object : objects) list.AddTail(object);
  app->DeleteObjects(&list);
  // What the host did: objects still in the scene keep their records; the
  // records of objects gone that the event left (a light deleted without
  // being selected) go now.
  CPooledList all;
  app->GetAllObjects(&all, 1);
  const std::vector<IEngineObject*> scene = Values(&all);
  bool allGone = true;
  for (IEngineObject* object : objects) {
    if (std::find(scene.begin(), scene.end(), object) != scene.end()) {
      allGone = false;
      continue;
    }
    if (CLightEdObject* light = m_lights.FindByObject(object)) m_lights.Remove(light);
  }
  // True only when every given object has left the scene.
  return allGone;
}

void IPluginImpl::RequestGenerateLightmapsForObjects(CPooledList* objects) {
  IEditorApp* app = GetApp();
  if (!app) return;
  unsigned char showMessage = 1;
  // Passes 1 as the action's parameter and updates the view once the action returns.
  app->RunEditorAction("Generate lightmaps for objects", objects, &showMessage);
  app->UpdateAll();
}

void IPluginImpl::RequestGenerateTerrainLightmap() {
  IEditorApp* app = GetApp();
  if (!app) return;
  STerrainLightmapParams params;
  params.fileName = terrainFileName;
  params.width = terrainWidth;
  params.height = terrainHeight;
  std::memcpy(params.extents, extents, sizeof params.extents);
  // Flags are normalized to 0 or 1, and wholeTerrain is the inverse of useExtents.
  params.useSun = useSun == 1 ? 1 : 0;
  params.wholeTerrain = useExtents == 0 ? 1 : 0;
  params.raytraceBoth = terrainRaytraceBoth == 1 ? 1 : 0;
  // The terrain action gets no object list.
  app->RunEditorAction("Generate terrain lightmap", nullptr, &params);
}

void IPluginImpl::MarkSelectedLights() {
  if (!GetCore()) return;
  // On each branch the first recorded light found is marked transform-dirty and the descent stops
  // there. Objects failing IsKindOf(16385) end their branch.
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
    // Switching to LIGHT_NONE and back reapplies each light's own type.
    light->SetLightType(LIGHT_NONE);
    light->SetLightType(type);
  }
  if (GetApp()) {
    CPooledList all;
    GetApp()->GetAllObjects(&all, 1);
    for (IEngineObject* object : Values(&all))
      if (object->IsKindOf(0x4000) && !IsHelperClass(object)) CPluginLParams::Get(object, true);
  }
  // Writes the plug-in's sun colour into the level environment.
  SetSunColourInLevel();
  // A non-null param clears the terrain file name.
  if (param) terrainFileName.clear();
}

void IPluginImpl::SetSunColourInLevel() {
  IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
  // Without a level or environment, only the view update runs.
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
    // attachedId is cleared after one try whatever the outcome, so the attach is attempted once
    // per load.
    light->attachedId = 0;
    // A missing target, or one failing IsKindOf(0x4000), is logged and the light stays unattached.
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
