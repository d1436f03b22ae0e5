/*
 * Keeps the plug-in's light-helper records, each tying a level object that stands for a light to
 * its film track, with one record marked as the sun shared by the films' sun tracks. The manager's
 * list owns the records and deletes them on Clear or destruction; their objects stay in the level.
 * Save writes the records in film-track order and Load reads them back unbound. AttachAfterLoad
 * must run after Load: it binds the records to tracks in that same order and drops the
 * placeholders that only held positions.
 */
#include "plugins/zozur/plugin/light_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/QuelmarEngine2/little_endian.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/chunk_ids.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/file/chunk_reader.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"

namespace Zozur {

namespace {

bool IsGL(const CFilmTrack* track) { return track && track->trackClass == FILMTRACK_GL_LIGHT; }
bool IsDynamic(const CFilmTrack* track) { return track && track->trackClass == FILMTRACK_DYN_LIGHT; }
// A light track that has a helper of its own (not the shared sun).
bool OwnsHelper(const CFilmTrack* track) { return IsDynamic(track) || (IsGL(track) && !track->sun); }

// Hiding clears the visible byte and sets flag 4; showing reverses both.
void SetObjectHidden(IEngineObject* object, bool hide) {
  object->SetVisibleByte(!hide);
  object->SetFlags(4, hide);
}

// Payload is a 4-byte kind, a 1-byte sun flag, then the object's data if any; Load reads a 5-byte
// payload as a helper without an object.
void WriteHelper(fs::file* file, int kind, bool sun, IEngineObject* object) {
  ChunkSaveStart(file, CHUNK_LIGHT_HELPER);
  quelmar::WriteU32(*file, static_cast<uint32_t>(kind));
  const uint8_t sunByte = sun ? 1 : 0;
  file->Write(&sunByte, 1);
  if (object) object->SaveObject(file);
  ChunkSaveEnd(file, CHUNK_LIGHT_HELPER);
}

}  // namespace

CZozurLightHelperMgr::~CZozurLightHelperMgr() { Clear(); }

void CZozurLightHelperMgr::Add(CZozurLightHelper* helper) {
  if (helper) m_helpers.push_back(helper);
}

// Removes every occurrence of the pointer from the list without deleting it.
void CZozurLightHelperMgr::Remove(CZozurLightHelper* helper) { m_helpers.remove(helper); }

void CZozurLightHelperMgr::Clear() {
  for (CZozurLightHelper* helper : m_helpers) delete helper;
  m_helpers.clear();
}

CZozurLightHelper* CZozurLightHelperMgr::FindByObject(IEngineObject* object) {
  if (!object) return nullptr;
  // Matches by id, not by pointer, so another IEngineObject with the same id still finds the
  // helper.
  const int id = object->GetId();
  for (CZozurLightHelper* helper : m_helpers)
    if (helper->object && helper->object->GetId() == id) return helper;
  return nullptr;
}

CZozurLightHelper* CZozurLightHelperMgr::FindByTrack(CFilmTrack* track) {
  if (!track) return nullptr;
  for (CZozurLightHelper* helper : m_helpers)
    if (helper->track == track) return helper;
  // Sun tracks are not bound through helper->track in this code, so they reach the sun record
  // here; other unmatched tracks give null.
  return IsGL(track) && track->sun ? FindSun() : nullptr;
}

CZozurLightHelper* CZozurLightHelperMgr::FindSun() {
  for (CZozurLightHelper* helper : m_helpers)
    if (helper->sun) return helper;
  return nullptr;
}

void CZozurLightHelperMgr::SetHelpersHidden(IEngineFilm* film, bool hide) {
  if (!film) return;
  for (CFilmTrack* track : film->tracks) {
    // Acts on each track's lightObject, so a film's sun track hides or shows the shared sun object
    // too.
    if (!IsGL(track) && !IsDynamic(track)) continue;
    if (track->lightObject) SetObjectHidden(track->lightObject, hide);
  }
}

std::vector<IEngineObject*> CZozurLightHelperMgr::ObjectsOnlyHeldBy(IEngineFilm* film) {
  std::vector<IEngineObject*> objects;
  if (!film) return objects;
  CZozurLightHelper* sun = FindSun();
  for (CFilmTrack* track : film->tracks) {
    CZozurLightHelper* helper = OwnsHelper(track) ? FindByTrack(track) : nullptr;
    IEngineObject* object = helper ? helper->object : nullptr;
    if (!object || (sun && sun->object == object)) continue;
    if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
  }
  IEngineFilmTable* table = Plugin().GetFilmTable();
  // Any object also referred to by another film's track, as its lightObject or through its helper,
  // is removed, so only objects this film alone refers to remain.
  for (int i = 0; table && i < FILM_TABLE_SIZE; ++i) {
    IEngineFilm* other = table->GetFilm(i);
    if (!other || other == film) continue;
    for (CFilmTrack* track : other->tracks) {
      CZozurLightHelper* helper = FindByTrack(track);
      for (IEngineObject* held : {track ? track->lightObject : nullptr, helper ? helper->object : nullptr})
        objects.erase(std::remove(objects.begin(), objects.end(), held), objects.end());
    }
  }
  return objects;
}

void CZozurLightHelperMgr::Save(fs::file* file) {
  std::list<CZozurLightHelper*> written;
  // The sun is written first so AttachAfterLoad can skip it by checking only the head of the list.
  if (CZozurLightHelper* sun = FindSun()) {
    WriteHelper(file, sun->lightKind, true, sun->object);
    written.push_back(sun);
  }
  if (IEngineFilmTable* table = Plugin().GetFilmTable())
    for (int i = 0; i < FILM_TABLE_SIZE; ++i) {
      IEngineFilm* film = table->GetFilm(i);
      if (!film) continue;
      for (CFilmTrack* track : film->tracks) {
        if (!OwnsHelper(track)) continue;
        CZozurLightHelper* helper = FindByTrack(track);
        if (helper) {
          WriteHelper(file, helper->lightKind, false, helper->object);
          written.push_back(helper);
        } else {
          // Keeps the order of the tracks for the next load.
          WriteHelper(file, IsDynamic(track) ? LIGHT_KIND_DYNAMIC : LIGHT_KIND_GL, false, nullptr);
        }
      }
    }
  // Helpers no track took: their objects would be lost otherwise.
  for (CZozurLightHelper* helper : m_helpers) {
    bool done = false;
    // Linear scan over the written helpers for each helper.
    for (CZozurLightHelper* w : written) done |= w == helper;
    if (!done && helper->object) WriteHelper(file, helper->lightKind, false, helper->object);
  }
}

void CZozurLightHelperMgr::Load(fs::file* file, IEngineObject* parent, int size) {
  fs::ChunkReader in(*file, size);
  while (in.Remaining() > 0) {
    uint16_t id = 0;
    uint32_t payload = 0;
    // Same header check as in the level chunks: 2-byte id and a 4-byte payload that must fit in
    // the remaining bytes.
    if (!in.U16(&id) || !in.U32(&payload) || payload > static_cast<uint32_t>(in.Remaining())) {
      Console_Printf("[CZozurLightHelperMgr::Load] chunk %d: a light helper runs past its end\n", CHUNK_LIGHT_HELPERS);
      break;
    }
    // The end is taken before the payload is read, so every path can seek past the whole helper.
    const int end = file->Tell() + static_cast<int>(payload);
    fs::ChunkReader helperIn = in.Sub(static_cast<int>(payload));
    uint32_t kind = 0;
    uint8_t sun = 0;
    if (!helperIn.U32(&kind) || !helperIn.U8(&sun)) {
      Console_Printf("[CZozurLightHelperMgr::Load] chunk %d: a light helper of %u bytes skipped\n", CHUNK_LIGHT_HELPER,
                     payload);
      file->Seek(end, 0);
      continue;
    }
    IEngineObject* object = nullptr;
    // A payload of exactly 5 bytes is a placeholder with no object; it is still added so that
    // positions line up in AttachAfterLoad.
    if (payload > 5) {
      object = parent ? parent->LoadChildObject(file, 0x4001, static_cast<int>(payload) - 5) : nullptr;
      if (!object) {
        Console_Printf("[CZozurLightHelperMgr::Load] chunk %d: the helper object was not loaded\n", CHUNK_LIGHT_HELPER);
        file->Seek(end, 0);
        continue;
      }
    }
    auto* helper = new CZozurLightHelper;
    helper->lightKind = static_cast<int>(kind);
    helper->sun = sun != 0;
    helper->object = object;
    Add(helper);
    file->Seek(end, 0);
  }
}

void CZozurLightHelperMgr::AttachAfterLoad() {
  IEngineFilmTable* table = Plugin().GetFilmTable();
  auto next = m_helpers.begin();
  // The sun is skipped only if it heads the list, as Save writes it; a sun elsewhere would be
  // bound to a track like any other helper.
  if (next != m_helpers.end() && (*next)->sun) ++next;
  int unbound = 0;
  if (table)
    for (int i = 0; i < FILM_TABLE_SIZE; ++i) {
      IEngineFilm* film = table->GetFilm(i);
      if (!film) continue;
      for (CFilmTrack* track : film->tracks) {
        // For helpers [sun, A, placeholder] and tracks dynamic, GL and GL sun: A binds to the
        // dynamic track, the placeholder to the GL track (lightObject null), and the sun track
        // gets the sun's object.
        if (OwnsHelper(track)) {
          if (next == m_helpers.end()) {
            ++unbound;
            continue;
          }
          (*next)->track = track;
          track->lightObject = (*next)->object;
          ++next;
        } else if (IsGL(track)) {
          IEngineScene* scene = Plugin().GetScene();
          CZozurLightHelper* sun = FindSun();
          // A GL sun track with no sun helper on file gets one made from the level's sun
          // direction.
          if (!sun) sun = GetOrCreateSunHelper(scene ? scene->GetLevel() : nullptr);
          track->lightObject = sun ? sun->object : nullptr;
        }
      }
    }
  if (unbound)
    Console_Printf("[CZozurLightHelperMgr::AttachAfterLoad] %d light tracks have no helper\n", unbound);
  // Placeholders only kept the order.
  for (auto it = m_helpers.begin(); it != m_helpers.end();) {
    if ((*it)->object) {
      ++it;
      continue;
    }
    delete *it;
    it = m_helpers.erase(it);
  }
  // Hides every remaining helper object, including those bound to no track.
  for (CZozurLightHelper* helper : m_helpers)
    if (helper->object) SetObjectHidden(helper->object, true);
}

CZozurLightHelper* CZozurLightHelperMgr::GetOrCreateSunHelper(IEngineLevel* level) {
  if (CZozurLightHelper* sun = FindSun()) return sun;
  IPluginImpl& plugin = Plugin();
  IEditorApp* app = plugin.GetApp();
  const SObjectTemplate* entry = plugin.GLLightTemplate();
  // Creation needs a level, the editor app, the Control plug-in and a GL light template; otherwise
  // null is returned.
  if (!level || !app || !app->IsPluginLoaded("Control") || !entry) return nullptr;
  float dir[3] = {0, 1, 0};
  if (SLevelEnvironment* environment = level->GetEnvironment()) {
    const float* d = environment->sunDirection;
    // The direction is normalised; a zero or non-finite length keeps (0, 1, 0).
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0 && std::isfinite(length))
      for (int i = 0; i < 3; ++i) dir[i] = d[i] / length;
  }
  // The first triple is the unit direction times 1000: (0, 0.6, 0.8) gives (0, 600, 800); the
  // other two triples are zeros and ones.
  CreateObjectRequest request = {{dir[0] * 1000, dir[1] * 1000, dir[2] * 1000}, {0, 0, 0}, {1, 1, 1}, "", "", ""};
  request.className = "GLLightEditorObject";
  // strnlen bounds the copy by the array size, so a path with no terminator is cut at the array's
  // end.
  request.templatePath.assign(entry->path, strnlen(entry->path, sizeof entry->path));
  IEngineObject* object = nullptr;
  // The Control plug-in is asked to create the object and writes it into object; if it stays null,
  // no helper is made.
  app->SendPluginRequest("Control", 2, plugin.GetIdWord(), &request, &object);
  if (!object) return nullptr;
  auto* helper = new CZozurLightHelper;
  helper->sun = true;
  helper->lightKind = LIGHT_KIND_GL;
  helper->object = object;
  Add(helper);
  if (IEngineObjectInfo* info = object->GetEditorInfo()) info->Operation2(0);
  if (IEngineScene* scene = plugin.GetScene()) scene->AddObject("SunHelper", object, 0);
  if (plugin.GetApp()) plugin.GetApp()->BroadcastEvent(PLUGIN_EVENT_8, plugin.GetIdWord(), nullptr);
  if (plugin.GetApp()) plugin.GetApp()->UpdateAll();
  return helper;
}

void CZozurLightHelperMgr::CollectHelperObjects(CPooledList* collection) {
  if (!collection) return;
  for (CZozurLightHelper* helper : m_helpers) {
    if (!helper->object) continue;
    helper->object->ClearHostByte();
    collection->AddTail(helper->object);
  }
}

}  // namespace Zozur
