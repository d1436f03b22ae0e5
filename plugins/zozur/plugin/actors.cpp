// Rest transforms, actors and the object events that keep them.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "platform/host/film.h"
#include "platform/mfc/msgbox.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"

namespace Zozur {

namespace {

bool Listed(CPooledList* list, IEngineObject* object) {
  for (CPooledListCell* cell = list ? list->GetHead() : nullptr; cell; cell = cell->next)
    if (cell->value == object) return true;
  return false;
}

std::vector<IEngineObject*> Objects(CPooledList* list) {
  std::vector<IEngineObject*> out;
  for (CPooledListCell* cell = list ? list->GetHead() : nullptr; cell; cell = cell->next)
    if (cell->value) out.push_back(static_cast<IEngineObject*>(cell->value));
  return out;
}

enum : unsigned { KIND_LEVEL_OBJECT = 0x1000 };

// Free to take its rest transform: no parent, or only the level object, which
// holds the objects loaded from the plug-ins' chunks and places nothing.
bool HasNoPlacingParent(IEngineObject* object) {
  IEngineObject* parent = object->GetParent();
  return !parent || parent->GetKindWord() == KIND_LEVEL_OBJECT;
}

}  // namespace

// --- Rest transforms ----------------------------------------------------------------

RestTransform* IPluginImpl::FindRestTransform(IEngineObject* object) {
  for (RestTransform& entry : m_restTransforms)
    if (entry.object == object) return &entry;
  return nullptr;
}

bool IPluginImpl::HasRestTransform(IEngineObject* object) const {
  for (const RestTransform& entry : m_restTransforms)
    if (entry.object == object) return true;
  return false;
}

void IPluginImpl::StoreRestTransform(IEngineObject* object) {
  if (!object) return;
  IEngineObject* parent = object->GetParent();
  const char* parentClass = parent ? parent->GetClassName() : nullptr;
  if (parentClass && std::strcmp(parentClass, "HelperCwOEditorObject") == 0) return;
  m_restTransforms.push_back({object, object->GetTransform(1)});
}

void IPluginImpl::UpdateRestTransform(IEngineObject* object) {
  if (!object || !object->IsKindOf(0x4000)) return;
  if (RestTransform* entry = FindRestTransform(object)) entry->matrix = object->GetTransform(0);
}

void IPluginImpl::RestoreRestTransform(IEngineObject* object) {
  RestTransform* entry = FindRestTransform(object);
  if (entry && object->IsKindOf(0x4000) && HasNoPlacingParent(object)) object->SetMatrix(entry->matrix, 0);
}

void IPluginImpl::RestoreAllRestTransforms() {
  for (RestTransform& entry : m_restTransforms)
    if (entry.object->IsKindOf(0x4000) && HasNoPlacingParent(entry.object)) entry.object->SetMatrix(entry.matrix, 0);
}

void IPluginImpl::GetRestTransform(Matrix4* out, IEngineObject* object) {
  if (RestTransform* entry = FindRestTransform(object)) {
    *out = entry->matrix;
    return;
  }
  const std::string text = std::string("Plugin Zozur critical internal error - no matrix stored for object: ") +
                           (object ? object->GetName() : "") + "\n Don't save this level with previous name!!!!";
  AfxMessageBox(text.c_str(), MB_OK);
  out->SetIdentity();
}

void IPluginImpl::SnapshotRestTransforms() {
  m_restTransforms.clear();
  if (!GetApp()) return;
  CPooledList all;
  GetApp()->GetAllObjects(&all, 1);
  for (IEngineObject* object : Objects(&all))
    if (object->IsKindOf(0x4000)) StoreRestTransform(object);
}

// --- Actors -------------------------------------------------------------------------

CFilmTrack* IPluginImpl::GetTrackForObject(IEngineFilm* film, IEngineObject* object) {
  if (!film || !object) return nullptr;
  if (IsDerived(object, "GLLightEditorObject")) {
    CZozurLightHelper* helper = m_lightHelpers.FindByObject(object);
    if (!helper) return nullptr;
    if (!helper->sun) return helper->track;
    for (CFilmTrack* track : film->tracks)
      if (track && track->trackClass == FILMTRACK_GL_LIGHT && track->sun) return track;
    return nullptr;
  }
  if (IsDerived(object, "ZozurDynLightEditorObject")) {
    CZozurLightHelper* helper = m_lightHelpers.FindByObject(object);
    return helper ? helper->track : nullptr;
  }
  return film->FindActorTrack(object);
}

bool IPluginImpl::CanAttach(IEngineFilm* film, IEngineObject* picked, IEngineObject* actor) {
  if (!film || !picked || !actor) return false;
  if (!picked->IsKindOf(0x4001)) return true;
  if (picked == actor) return false;
  std::set<IEngineObject*> seen;
  for (IEngineObject* o = picked;;) {
    if (!seen.insert(o).second) return false;  // a chain that closes on itself
    CFilmTrack* track = film->FindActorTrack(o);
    if (!track) return true;
    o = track->parent.object;
    if (!o) return true;
    if (o == actor) return false;
    if (!o->IsKindOf(0x4001)) return true;
  }
}

void IPluginImpl::AddSelectedObjectsAsActors() {
  CPooledList* selection = GetCore() ? GetCore()->GetSelection() : nullptr;
  if (!selection) return;
  for (IEngineObject* object : Objects(selection))
    if (object->IsKindOf(0x4000) && GetCore()->GetObjectGroup(object)) {
      AfxMessageBox("Some objects are in groups and they cannot be used in movies", MB_OK);
      break;
    }
  CPooledList copy;
  for (IEngineObject* object : Objects(selection)) copy.AddTail(object);
  AddActors(&copy);
}

void IPluginImpl::AddActors(CPooledList* objects) {
  if (!GetCore() || !objects) return;
  std::vector<IEngineObject*> list;
  for (IEngineObject* object : Objects(objects))
    if (!(object->IsKindOf(0x4000) && GetCore()->GetObjectGroup(object))) list.push_back(object);
  IEngineFilm* film = m_currentFilm;
  if (!film || !GetApp() || !GetScene() || !GetScene()->GetLevel()) return;
  bool added = false;
  for (IEngineObject* object : list) {
    if (!object->IsKindOf(0x4001)) continue;
    const bool isVirtual = IsDerived(object, "VirtualObjEditorObject");
    if (IsDerived(object, "HelperEditorObject") && !isVirtual) continue;
    if (film->FindActorTrack(object)) continue;
    CPluginZozurParams* params = GetZozurParams(object);
    if (!params) params = CreateZozurParams(object);
    const std::string name = object->GetName();
    if (params && !params->Find(film->name, nullptr, name)) params->Set(film->name, nullptr, 0, -1, name);
    CFilmTrack* track = film->CreateActorTrack();
    if (!track) continue;
    film->AddTrack(track);
    track->SetActor(object, isVirtual);
    track->Update();
    Matrix4 rest;
    GetRestTransform(&rest, object);
    AddRestKeys(track, rest);
    added = true;
  }
  if (added && HasTimeline()) m_scenario->SetFilm(true);
}

void IPluginImpl::RemoveObjectTracks(IEngineFilm* film, CPooledList* objects, bool lightsOnly) {
  if (!GetCore() || !film || !objects) return;
  for (IEngineObject* object : Objects(objects)) {
    if (!object->IsKindOf(0x4001)) continue;
    RestoreRestTransform(object);
    CFilmTrack* track = nullptr;
    CZozurLightHelper* helper = nullptr;
    if (IsLight(object)) {
      helper = m_lightHelpers.FindByObject(object);
      track = helper ? helper->track : nullptr;
    } else if (!lightsOnly && !IsDerived(object, "HelperEditorObject")) {
      track = film->FindActorTrack(object);
    }
    if (!track || std::find(film->tracks.begin(), film->tracks.end(), track) == film->tracks.end()) continue;
    if (m_selectedTrack == track) SelectTrack(nullptr);
    film->RemoveTrack(track, true);
    if (helper) helper->track = nullptr;
  }
}

bool IPluginImpl::FindDeletionReasons(CPooledList* objects, std::list<DeleteObjectReason>* reasons) {
  if (!objects) return true;
  IEngineFilmTable* table = GetFilmTable();
  if (!table) return true;
  bool found = false;
  char text[1024];
  auto add = [&](IEngineObject* object) {
    found = true;
    if (reasons) reasons->push_back({text, object, 0});
  };
  for (int i = 0; i < FILM_TABLE_SIZE; ++i) {
    IEngineFilm* film = table->GetFilm(i);
    if (!film) continue;
    for (CFilmTrack* track : film->tracks) {
      if (!track) continue;
      if (track->trackClass == FILMTRACK_OBJECT && track->object && Listed(objects, track->object)) {
        std::snprintf(text, sizeof text, "%s(%d) is actor in film %s", track->object->GetName(),
                      track->object->GetId(), film->name.c_str());
        add(track->object);
      }
      if (track->trackClass != FILMTRACK_CAMERA) continue;
      for (CFilmKey* key : track->keys) {
        if ((key->kind != FILMKEY_CAMERA_POSITION && key->kind != FILMKEY_TARGET_POSITION) || !key->linkObject ||
            !Listed(objects, key->linkObject))
          continue;
        std::snprintf(text, sizeof text, "camera %s from film %s is linked to %s(%d)", track->cameraName.c_str(),
                      film->name.c_str(), key->linkObject->GetName(), key->linkObject->GetId());
        add(key->linkObject);
      }
    }
  }
  return !found;
}

// --- Moves --------------------------------------------------------------------------

void IPluginImpl::ObjectsMoved(CPooledList* objects) {
  if (!objects || !HostReady()) return;
  m_cameraHelpers.OnObjectsMoved(objects);
  if (m_actors) m_actors->ObjectsMoved(objects);
}

void IPluginImpl::MoveActors(CPooledList* objects) {
  if (!objects || !HostReady()) return;
  // Where the user put them, read first: new actors' rows applying the film
  // again put every actor back.
  const std::vector<IEngineObject*> list = Objects(objects);
  std::vector<Matrix4> placed;
  placed.reserve(list.size());
  for (IEngineObject* object : list) placed.push_back(object->GetTransform(0));
  if (m_animateObject) AddActors(objects);
  IEngineFilm* film = m_currentFilm;
  CPooledList snapped;
  for (size_t i = 0; i < list.size(); ++i) {
    IEngineObject* object = list[i];
    if (object->GetKindWord() == 0x4003) UpdateRestTransform(object);
    if (!object->IsKindOf(0x4001)) continue;
    const Matrix4& moved = placed[i];
    CFilmTrack* track = film ? GetTrackForObject(film, object) : nullptr;
    if (track) {
      track->Evaluate(m_filmTime, -1.0f, 0);
      const Matrix4 held = object->GetTransform(0);
      object->SetMatrix(moved, 0);
      if (m_animateObject) {
        AddTransformKeys(object, film, m_filmTime, moved, held);
      } else {
        object->SetMatrix(held, 0);
        snapped.AddTail(object);
      }
      continue;
    }
    RestTransform* entry = FindRestTransform(object);
    if (!entry) {
      // Every object should have one since it was added or loaded.
      Console_Printf("[IPluginImpl::ObjectsMoved] no rest transform for object %s; taken from its place\n",
                     object->GetName());
      m_restTransforms.push_back({object, moved});
      entry = &m_restTransforms.back();
    }
    const Matrix4 held = entry->matrix;
    if (m_animateObject)
      AddTransformKeys(object, film, m_filmTime, moved, held);
    else
      UpdateRestTransform(object);
  }
  if (snapped.GetHead() && GetApp()) GetApp()->BroadcastEvent(PLUGIN_EVENT_OBJECTS_MOVED, GetIdWord(), &snapped);
}

void IPluginImpl::AddTransformKeys(IEngineObject* object, IEngineFilm* film, float time, const Matrix4& moved,
                                   const Matrix4& held) {
  if (time < 0) time = 0;
  if (!GetTrackForObject(film, object) || film != m_currentFilm) return;
  if (m_scenario && HasTimeline()) m_scenario->SetObjectTransformKey(object, time, moved, held);
}

// --- Object events ------------------------------------------------------------------

void IPluginImpl::OnObjectsAdded(CPooledList* objects) {
  for (IEngineObject* object : Objects(objects)) {
    if (!object->IsKindOf(0x4000)) continue;
    StoreRestTransform(object);
    IEngineObjectInfo* info = object->GetEditorInfo();
    if (m_currentFilm && info && info->GetCopySource() && IsLight(object)) CreateLightTrack(object);
  }
}

void IPluginImpl::OnObjectsDeleted() {
  CPooledList* deleted = GetCore() ? GetCore()->GetSelection() : nullptr;
  if (deleted) {
    if (IEngineFilmTable* table = GetFilmTable()) {
      table->OnObjectsDeleted(deleted);
      for (int i = 0; i < FILM_TABLE_SIZE; ++i) RemoveObjectTracks(table->GetFilm(i), deleted, true);
    }
    for (IEngineObject* object : Objects(deleted)) {
      if (!object->IsKindOf(0x4000)) continue;
      // Every entry goes: none may outlive its object.
      m_restTransforms.erase(std::remove_if(m_restTransforms.begin(), m_restTransforms.end(),
                                            [object](const RestTransform& e) { return e.object == object; }),
                             m_restTransforms.end());
      if (IsLight(object))
        while (CZozurLightHelper* helper = m_lightHelpers.FindByObject(object)) {
          m_lightHelpers.Remove(helper);
          delete helper;
        }
      m_virtualObjects.erase(std::remove_if(m_virtualObjects.begin(), m_virtualObjects.end(),
                                            [object](const VirtualObjectEntry& e) { return e.object == object; }),
                             m_virtualObjects.end());
      for (IEngineObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (RestTransform* entry = FindRestTransform(child)) {
          if (child->IsKindOf(0x4000)) entry->matrix = child->GetTransform(1);
        } else if (!Listed(deleted, child)) {
          StoreRestTransform(child);
        }
      }
    }
  }
  if (m_currentFilm && HasTimeline()) m_scenario->SetFilm(true);
}

void IPluginImpl::OnObjectsChanged(CPooledList* objects) {
  std::vector<IEngineObject*> list;
  if (objects) {
    list = Objects(objects);
  } else if (GetCore()) {
    for (IEngineObject* object : Objects(GetCore()->GetAffectedObjects()))
      if (object->IsKindOf(0x4000)) list.push_back(object);
  }
  if (list.empty()) return;
  if (m_currentFilm) RestoreAllRestTransforms();
  for (IEngineObject* object : list)
    if (object->IsKindOf(0x4000)) UpdateRestTransform(object);
  if (m_currentFilm) SetFilmTime(m_filmTime, -1.0f);
}

void IPluginImpl::OnCollectObjects(SObjectCollectionEvent* collection) {
  if (!collection || !collection->objects) return;
  for (VirtualObjectEntry& entry : m_virtualObjects) {
    collection->objects->AddTail(entry.object);
    entry.object->ClearHostByte();
  }
  m_lightHelpers.CollectHelperObjects(collection->objects);
}

void IPluginImpl::ResetActors() {
  m_restTransforms.clear();
  m_lightHelpers.Clear();
  m_virtualObjects.clear();
}

}  // namespace Zozur
