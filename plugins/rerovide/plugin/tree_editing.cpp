// Trees edited as editor objects: picked, handed to "Control", turned back
// into instances, and kept in the level across a save.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/engine.h"
#include "platform/mfc/msgbox.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"

namespace Rerovide {

namespace {

bool IsEditObject(IEngineObject* object) {
  const char* name = object ? object->GetClassName() : nullptr;
  return name && std::strcmp(name, kEditTreeClass) == 0;
}

std::vector<IEngineObject*> AllObjects(IEditorApp* app, int flag) {
  CPooledList list;
  app->GetAllObjects(&list, flag);
  std::vector<IEngineObject*> objects;
  for (CPooledListCell* cell = list.GetHead(); cell; cell = cell->next)
    objects.push_back(static_cast<IEngineObject*>(cell->value));
  return objects;
}

// The engine tree type of an edit object's mesh, or 255.
uint8_t MeshType(IEngineTreeManager* trees, IEngineObject* object) {
  const int index = trees->FindTreeType(object->GetMeshName(), false);
  return index >= 0 && index < kNoEngineIndex ? static_cast<uint8_t>(index) : kNoEngineIndex;
}

}  // namespace

IEngineObject* IPluginImpl::EditTreeInstance(EngineTreeInstance* instance) {
  IEditorApp* app = GetApp();
  IEngineTreeManager* trees = TreeManager();
  if (!instance || !app || !trees || !app->IsPluginLoaded("Control")) return nullptr;
  Vector3 position, angles, scale;
  instance->transform.Decompose(&position, &angles, &scale);
  CreateObjectRequest request;
  std::memcpy(request.position, &position, sizeof request.position);
  std::memcpy(request.rotation, &angles, sizeof request.rotation);
  std::memcpy(request.scale, &scale, sizeof request.scale);
  request.className = kEditTreeClass;
  const char* mesh = trees->types[instance->type].meshName;
  request.templatePath = mesh ? mesh : "";
  IEngineObject* object = nullptr;
  app->SendPluginRequest("Control", CONTROL_CREATE_OBJECT, GetIdWord(), &request, &object);
  if (object) m_grid.RemoveTrees({instance});
  return object;
}

void IPluginImpl::SelectTreeOperation(EngineTreeInstance* instance, IEngineObject* object, int operation) {
  IEditorApp* app = GetApp();
  IEngineCore* core = GetCore();
  if (!app || !core) return;
  switch (operation) {
    case 0:
      if (instance) EditTreeInstance(instance);
      break;
    case 1:
      if (instance) {
        std::vector<IEngineObject*> selected;
        if (CPooledList* selection = core->GetSelection())
          for (CPooledListCell* cell = selection->GetHead(); cell; cell = cell->next)
            selected.push_back(static_cast<IEngineObject*>(cell->value));
        {
          BusyGuard busyGuard(busy);
          EditTreeInstance(instance);
        }
        for (IEngineObject* editing : selected)
          if (IsEditObject(editing)) app->AddToSelection(editing, 1, 0);
        app->BroadcastEvent(PLUGIN_EVENT_SELECTION_CHANGED, GetIdWord(), nullptr);
      }
      break;
    case 2:
      app->DeselectObject(object, 1, 0);
      app->BroadcastEvent(PLUGIN_EVENT_SELECTION_CHANGED, GetIdWord(), nullptr);
      ConvertEditedTreesBack();
      break;
    case 3:
      app->ClearSelection();
      app->BroadcastEvent(PLUGIN_EVENT_SELECTION_CHANGED, GetIdWord(), nullptr);
      ConvertEditedTreesBack();
      break;
    default:
      break;
  }
  app->UpdateAll();
}

void IPluginImpl::ConvertEditedTreesBack() {
  IEditorApp* app = GetApp();
  IEngineTreeManager* trees = TreeManager();
  if (busy || !app || !trees) return;
  const std::vector<IEngineObject*> objects = AllObjects(app, 0);
  std::vector<IEngineObject*> done;
  for (IEngineObject* object : objects) {
    if (!IsEditObject(object) || (object->GetFlags() & 1)) continue;
    bool attached = false;
    for (IEngineObject* other : objects) attached = attached || (other != object && other->GetParent() == object);
    if (!attached) done.push_back(object);
  }
  // An object whose mesh has no engine tree type, or whose tree the grid
  // refuses, stays an editor object.
  CPooledList list;
  int kept = 0;
  for (IEngineObject* object : done) {
    const uint8_t type = MeshType(trees, object);
    if (type == kNoEngineIndex) continue;
    const TreeInstanceDesc desc{type, object->GetWorldMatrix(), 1};
    if (!desc.transform.IsValid(true)) {
      Console_Printf("invalid matrix for tree\n");
    } else if (!AddTreeOf(object, desc, "ConvertEditedTreesBack")) {
      ++kept;
      continue;
    }
    list.AddTail(object);
  }
  ReportObjectsKept(kept);
  if (list.GetCount() == 0) return;
  BusyGuard busyGuard(busy);
  app->DeleteObjects(&list);
}

bool IPluginImpl::AddTreeOf(IEngineObject* object, const TreeInstanceDesc& desc, const char* caller) {
  if (m_grid.AddTree(&desc)) return true;
  const char* name = object->GetName();
  Log_Printf("[Rerovide::IPluginImpl::%s] no tree for %s at (%.2f, %.2f, %.2f): it stays an editor object\n", caller,
             name ? name : "(unnamed)", desc.transform.m[3][0], desc.transform.m[3][1], desc.transform.m[3][2]);
  return false;
}

void IPluginImpl::ReportObjectsKept(int count) {
  if (count <= 0) return;
  char text[160];
  std::snprintf(text, sizeof text,
                "%d tree(s) lie outside the terrain's tree grid: they stay editor objects until moved onto the "
                "terrain.",
                count);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void IPluginImpl::AddEditedTreesBeforeSave() {
  IEditorApp* app = GetApp();
  IEngineTreeManager* trees = TreeManager();
  if (!app || !trees) return;
  m_editedTrees.clear();
  for (IEngineObject* object : AllObjects(app, 1)) {
    if (!IsEditObject(object)) continue;
    const uint8_t type = MeshType(trees, object);
    if (type == kNoEngineIndex) continue;
    TreeInstanceDesc desc{type, object->GetWorldMatrix(), 1};
    if (EngineTreeInstance* instance = m_grid.AddTree(&desc)) m_editedTrees.push_back(instance);
  }
}

void IPluginImpl::RemoveEditedTreesAfterSave() {
  m_grid.RemoveTrees(m_editedTrees);
  m_editedTrees.clear();
}

}  // namespace Rerovide
