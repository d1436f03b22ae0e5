// Virtual objects: level objects turned into "VirtualObjEditorObject" so
// that they exist only for films, and back.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host/film.h"
#include "platform/mfc/msgbox.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"

namespace Zozur {

namespace {

const char kVirtualClass[] = "VirtualObjEditorObject";

}  // namespace

void IPluginImpl::ConvertToVirtualObjects(CPooledList* selection) {
  if (!selection || !HostReady()) return;
  if (AfxMessageBox("Transform selected objects to virtual objects ?", MB_YESNO) != IDYES) return;
  IEngineFilmTable* table = GetFilmTable();
  if (!table) return;
  CPooledList all;
  GetCore()->GetAllObjects(&all, 1);
  std::vector<IEngineObject*> selected;
  for (CPooledListCell* cell = selection->GetHead(); cell; cell = cell->next)
    if (cell->value) selected.push_back(static_cast<IEngineObject*>(cell->value));
  bool changed = false;
  for (IEngineObject* object : selected) {
    if (!object->IsKindOf(0x4001) || IsDerived(object, "HelperEditorObject")) continue;
    const std::string former = object->GetClassName() ? object->GetClassName() : "";
    object->SetClassName(kVirtualClass);
    object->ClearHostByte();
    const std::string name = object->GetName() ? object->GetName() : "";
    for (CPooledListCell* cell = all.GetHead(); cell; cell = cell->next) {
      auto* other = static_cast<IEngineObject*>(cell->value);
      if (other && other != object && name == other->GetName()) {
        GetScene()->AddObject(name.c_str(), object, 0);
        break;
      }
    }
    m_virtualObjects.push_back({former, object});
    for (int i = 0; i < FILM_TABLE_SIZE; ++i) {
      IEngineFilm* film = table->GetFilm(i);
      if (CFilmTrack* track = film ? film->FindActorTrack(object) : nullptr) track->SetActor(object, true);
    }
    changed = true;
  }
  if (!changed || !GetApp()) return;
  GetApp()->BroadcastEvent(PLUGIN_EVENT_9, GetIdWord(), nullptr);
  GetApp()->RefreshObjectList();
  GetApp()->RefreshObjectPanel();
}

void IPluginImpl::ConvertToNormalObjects(CPooledList* selection) {
  if (!selection || !HostReady() || !GetScene()->GetLevel()) return;
  IEngineFilmTable* table = GetFilmTable();
  if (!table) return;
  CPooledList kept;
  for (CPooledListCell* cell = selection->GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    if (!object || !object->IsKindOf(0x4001) || std::strcmp(object->GetClassName(), kVirtualClass) != 0) continue;
    const bool known = std::any_of(m_virtualObjects.begin(), m_virtualObjects.end(),
                                   [object](const VirtualObjectEntry& e) { return e.object == object; });
    if (!known) {
      // Without its former class it stays virtual.
      Console_Printf("[IPluginImpl::ConvertToNormalObjects] no former class for object %s\n", object->GetName());
      continue;
    }
    kept.AddTail(object);
  }
  if (!kept.GetHead()) return;
  table->ConvertToNormal(&kept, 0);
  for (CPooledListCell* cell = kept.GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    auto entry = std::find_if(m_virtualObjects.begin(), m_virtualObjects.end(),
                              [object](const VirtualObjectEntry& e) { return e.object == object; });
    object->SetClassName(entry->formerClass.c_str());
    m_virtualObjects.erase(entry);
    object->SetHostByte();
  }
  IEditorApp* app = GetApp();
  app->SelectObjectList(&kept);
  app->BroadcastEvent(PLUGIN_EVENT_9, GetIdWord(), nullptr);
  app->RefreshObjectList();
  app->RefreshObjectPanel();
}

void IPluginImpl::RemoveVirtualObject(IEngineObject* object) {
  auto entry = std::find_if(m_virtualObjects.begin(), m_virtualObjects.end(),
                            [object](const VirtualObjectEntry& e) { return e.object == object; });
  if (entry != m_virtualObjects.end()) m_virtualObjects.erase(entry);
}

}  // namespace Zozur
