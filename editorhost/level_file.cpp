// The test editor's level file: chunks framed by the engine library (2-byte
// id, 4-byte payload size, payload). Per object one chunk HOST_OBJECT holding
// the host's record, the owning plug-in's data, its flag word, its loaded 3DA
// model and every plug-in's chunks.
// Lights and helper objects have no record: the lightmap plug-in keeps its
// lights in the level object's chunks, helpers are made again by their users.
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "editorhost/chunk_reader.h"
#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "editorhost/level_content.h"
#include "editorhost/vegetation.h"
#include "editorhost/little_endian.h"
#include "shared/file/QuelmarEngine2.h"
#include "shared/file/file.h"

namespace editorhost {

namespace {

enum : uint16_t {
  HOST_OBJECT = 0x0100,
  HOST_RECORD = 0x0101,
  HOST_OWNER_DATA = 0x0102,
  HOST_VEGETATION = 0x0103,  // in the level object's chunk
  HOST_MODEL = 0x0104,       // an object's loaded 3DA model: path, then its entities
  HOST_FLAGS = 0x0105,       // an object's flag word (u32), the selection bit left out
  HOST_FILM_TABLE = 0x0110,  // after the objects: the films, then the plug-ins' chunks
  HOST_FILMS = 0x0111,
};

std::string ChunkId(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(id));
  return text;
}

// The smallest entity record: an empty name, node type, bundle count, world.
constexpr int kEntityBytes = 2 + 4 + 4 + 16 * 4;

void SaveModel(fs::file& file, const SLoadedModel& model) {
  file.WriteString(model.path.c_str());
  WriteU32(file, static_cast<uint32_t>(model.entities.size()));
  for (const SLoadedEntity& entity : model.entities) {
    file.WriteString(entity.name.c_str());
    WriteU32(file, static_cast<uint32_t>(entity.nodeType));
    WriteU32(file, static_cast<uint32_t>(entity.bundleCount));
    for (float value : entity.world) WriteFloat(file, value);
  }
}

void LoadModel(Reader& in, SLoadedModel* model) {
  SLoadedModel loaded;
  loaded.path = in.Text();
  const uint32_t count = in.U32();
  if (count > static_cast<uint32_t>((in.end - in.file.Tell()) / kEntityBytes))
    throw std::runtime_error("model entity count " + std::to_string(count) + " runs past its chunk");
  for (uint32_t i = 0; i < count; ++i) {
    SLoadedEntity entity;
    entity.name = in.Text();
    entity.nodeType = static_cast<int>(in.U32());
    entity.bundleCount = static_cast<int>(in.U32());
    for (float& value : entity.world) value = in.Float();
    loaded.entities.push_back(entity);
  }
  *model = std::move(loaded);
}

}  // namespace

bool EditorHost::SaveLevel(const char* path) {
  RaiseEvent(PLUGIN_EVENT_BEFORE_SAVE, nullptr);
  bool ok = true;
  try {
    fs::file file;
    file.Open(path, 1);
    for (const auto& owned : m_scene.Objects()) {
      SceneObject* object = owned.get();
      if (!HasOwnRecord(*object)) continue;
      ChunkSaveStart(&file, HOST_OBJECT);
      ChunkSaveStart(&file, HOST_RECORD);
      WriteU32(file, static_cast<uint32_t>(object->id));
      WriteU32(file, object->parent ? static_cast<uint32_t>(object->parent->id) : 0);
      WriteU32(file, object->kind);
      WriteU32(file, object->selected ? 1 : 0);
      for (float value : object->transform) WriteFloat(file, value);
      for (float value : object->box) WriteFloat(file, value);
      file.WriteString(object->name.c_str());
      file.WriteString(object->className.c_str());
      ChunkSaveEnd(&file, HOST_RECORD);
      if (object->kind == KIND_LEVEL) {
        ChunkSaveStart(&file, HOST_VEGETATION);
        SaveVegetation(m_scene, file);
        ChunkSaveEnd(&file, HOST_VEGETATION);
      }
      for (LoadedPlugin* p : Plugins()) {
        bool owns = false;
        Call(p, "OwnsObjectClass", [&] { owns = p->plugin->OwnsObjectClass(object->className.c_str()); });
        if (!owns) continue;
        ChunkSaveStart(&file, HOST_OWNER_DATA);
        Call(p, "SaveObject", [&] { p->plugin->SaveObject(&file, object); });
        ChunkSaveEnd(&file, HOST_OWNER_DATA);
        break;
      }
      ChunkSaveStart(&file, HOST_FLAGS);  // after the owner's data, which makes an owned object
      WriteU32(file, object->flags & ~1u);
      ChunkSaveEnd(&file, HOST_FLAGS);
      if (!object->model.path.empty()) {
        ChunkSaveStart(&file, HOST_MODEL);
        SaveModel(file, object->model);
        ChunkSaveEnd(&file, HOST_MODEL);
      }
      for (LoadedPlugin* p : Plugins())
        Call(p, "SaveObjectChunks", [&] { p->plugin->SaveObjectChunks(&file, object); });
      ChunkSaveEnd(&file, HOST_OBJECT);
    }
    ChunkSaveStart(&file, HOST_FILM_TABLE);
    ChunkSaveStart(&file, HOST_FILMS);
    SaveFilms(m_scene, file);
    ChunkSaveEnd(&file, HOST_FILMS);
    SceneObject* table = m_scene.films().Object();
    for (LoadedPlugin* p : Plugins())
      Call(p, "SaveObjectChunks", [&] { p->plugin->SaveObjectChunks(&file, table); });
    ChunkSaveEnd(&file, HOST_FILM_TABLE);
    file.Commit();
  } catch (const fs::file_exception& e) {
    Fail(std::string("SaveLevel: ") + fs::file_exception::GetText(e));
    ok = false;
  }
  RaiseEvent(PLUGIN_EVENT_AFTER_SAVE, nullptr);
  return ok;
}

SceneObject* EditorHost::NewLevel() {
  m_scene.Clear();
  SceneObject* level = m_scene.AddSceneObject("Level", "Level", KIND_LEVEL);
  for (LoadedPlugin* p : Plugins()) Call(p, "OnNew", [p] { p->plugin->OnNew(); });
  RaiseEvent(PLUGIN_EVENT_LEVEL_LOADED, static_cast<IEngineObject*>(level));
  return level;
}

bool EditorHost::HasOwnRecord(SceneObject& object) {
  if (!object.hostRecord) return false;
  if (object.className == "LightEditorObject" || object.className == "LightEditorObject2") return false;
  // The film plug-in saves its light helpers in its own chunks.
  if (m_classes.IsDerivedFrom(object.className.c_str(), "GLLightEditorObject") ||
      m_classes.IsDerivedFrom(object.className.c_str(), "ZozurDynLightEditorObject"))
    return false;
  return !m_classes.IsDerivedFrom(object.className.c_str(), "HelperEditorObject");
}

bool EditorHost::LoadLevel(const char* path) {
  // The plug-ins start a fresh level before the old scene goes.
  for (LoadedPlugin* p : Plugins()) Call(p, "OnNew", [p] { p->plugin->OnNew(); });
  m_scene.Clear();
  std::map<int, int> parentOf;  // object id -> saved parent id
  std::string error;
  std::vector<std::string> unread;  // records skipped; the rest of the level loads
  try {
    fs::file file;
    file.Open(path, 0);
    const int length = file.GetLength();
    for (int record = 1; file.Tell() < length; ++record) {
      const int at = file.Tell();
      uint16_t id = 0;
      int size = 0;
      if (!ReadHeader(file, length, &id, &size, &error)) break;
      const int end = file.Tell() + size;
      std::string why;
      if (id == HOST_OBJECT && !LoadObjectChunk(file, end, parentOf, &error, &why)) break;
      if (id == HOST_FILM_TABLE && !LoadFilmTableChunk(file, end, &error, &why)) break;
      if (id != HOST_OBJECT && id != HOST_FILM_TABLE) why = "its chunk id " + ChunkId(id) + " is no record's";
      if (!why.empty())
        unread.push_back("record " + std::to_string(record) + " at byte " + std::to_string(at) +
                         " cannot be read: " + why);
      file.Seek(end, 0);
    }
  } catch (const fs::file_exception& e) {
    error = fs::file_exception::GetText(e);
  } catch (const std::exception& e) {
    error = e.what();
  }
  LinkParents(parentOf, &error);
  for (const std::string& skipped : unread) Fail("LoadLevel: " + skipped);
  if (!error.empty()) Fail(std::string("LoadLevel: ") + error);
  // The events after a load, in the editor's order: 22 is the one after
  // which plug-ins build on the level's content (vegetation types).
  RaiseEvent(PLUGIN_EVENT_OBJECTS_LOADED, nullptr);
  RaiseEvent(PLUGIN_EVENT_LEVEL_LOADED, nullptr);
  RaiseEvent(PLUGIN_EVENT_22, nullptr);
  return error.empty() && unread.empty();
}

void EditorHost::LinkParents(const std::map<int, int>& parentOf, std::string* error) {
  // In load order; the link that would close a cycle ends the level there,
  // as a damaged chunk does.
  const auto& objects = m_scene.Objects();
  size_t kept = objects.size();
  for (size_t i = 0; i < objects.size(); ++i) {
    SceneObject* child = objects[i].get();
    auto link = parentOf.find(child->id);
    if (link == parentOf.end()) continue;
    SceneObject* parent = m_scene.Find(link->second);
    bool cycle = false;
    size_t steps = 0;
    for (SceneObject* up = parent; up && !cycle; up = up->parent) cycle = up == child || ++steps > objects.size();
    if (cycle) {
      if (error->empty())
        *error = "object " + std::to_string(child->id) + ": parent " + std::to_string(link->second) +
                 " closes a cycle";
      kept = i;
      break;
    }
    child->parent = parent;
  }
  while (objects.size() > kept) m_scene.RemoveObject(objects.back().get());
}

void EditorHost::LoadPluginChunk(SceneObject* object, fs::file& file, uint16_t id, int size) {
  for (LoadedPlugin* p : Plugins()) {
    bool claims = false;
    Call(p, "IsOwnChunk", [&] { claims = p->plugin->IsOwnChunk(0, id); });
    if (!claims) continue;
    Call(p, "LoadChunk", [&] { p->plugin->LoadChunk(object, &file, id, size); });
    break;
  }
}

bool EditorHost::LoadFilmTableChunk(fs::file& file, int end, std::string* error, std::string* unread) {
  bool films = false;
  while (file.Tell() < end) {
    uint16_t id = 0;
    int size = 0;
    if (!ReadHeader(file, end, &id, &size, error)) return false;
    const int chunkEnd = file.Tell() + size;
    if (id == HOST_FILMS) {
      films = true;
      try {
        LoadFilms(m_scene, file, chunkEnd);
      } catch (...) {
        m_scene.films().Clear();  // no half film
        throw;
      }
    } else {
      LoadPluginChunk(m_scene.films().Object(), file, id, size);
    }
    file.Seek(chunkEnd, 0);
  }
  // Every film table the editor saves holds its films.
  if (!films) *unread = "the film table it names holds no films";
  return true;
}

bool EditorHost::LoadObjectChunk(fs::file& file, int end, std::map<int, int>& parentOf, std::string* error,
                                 std::string* unread) {
  SceneObject* object = nullptr;
  int savedId = 0, parentId = 0;
  int firstId = -1;  // of the chunks inside
  std::string name, className;
  auto ownerData = [&](int size) {
    for (LoadedPlugin* p : Plugins()) {
      bool owns = false;
      Call(p, "OwnsObjectClass", [&] { owns = p->plugin->OwnsObjectClass(className.c_str()); });
      if (!owns) continue;
      IEngineObject* created = nullptr;
      Call(p, "CreateObject", [&] {
        created = p->plugin->CreateObject(&file, className.c_str(), m_scene.Find(parentId), size);
      });
      return m_scene.Owned(created);
    }
    return static_cast<SceneObject*>(nullptr);
  };
  try {
    while (file.Tell() < end) {
      uint16_t id = 0;
      int size = 0;
      if (!ReadHeader(file, end, &id, &size, error)) {
        if (object) m_scene.RemoveObject(object);
        return false;
      }
      const int chunkEnd = file.Tell() + size;
      if (firstId < 0) firstId = id;
      if (id == HOST_RECORD && !object) {
        Reader in{file, chunkEnd};
        savedId = static_cast<int>(in.U32());
        // Ids run from 1; the largest int would leave no next id.
        if (savedId <= 0 || savedId == INT_MAX) {
          *error = "object id " + std::to_string(savedId) + " out of range";
          return false;
        }
        parentId = static_cast<int>(in.U32());
        const unsigned kind = in.U32();
        const bool selected = in.U32() != 0;
        float transform[16], box[6];
        for (float& value : transform) value = in.Float();
        for (float& value : box) value = in.Float();
        name = in.Text();
        className = in.Text();
        // Never two objects of one id: an id a plug-in's object already holds
        // (made from its own data) refuses the record.
        if (m_scene.Find(savedId)) {
          Fail("LoadLevel: object id " + std::to_string(savedId) + " is in use; \"" + name + "\" is not loaded");
          return true;
        }
        // A class some plug-in owns is created by that plug-in from its data.
        const bool owned = [&] {
          for (LoadedPlugin* p : Plugins()) {
            bool owns = false;
            Call(p, "OwnsObjectClass", [&] { owns = p->plugin->OwnsObjectClass(className.c_str()); });
            if (owns) return true;
          }
          return false;
        }();
        if (!owned) {
          object = m_scene.AddSceneObject(name, className, kind);
          m_scene.Select(object, selected);
          std::memcpy(object->transform, transform, sizeof transform);
          std::memcpy(object->box, box, sizeof box);
          object->id = savedId;
          if (savedId >= m_scene.nextId) m_scene.nextId = savedId + 1;
        }
      } else if (id == HOST_OWNER_DATA && !object && savedId) {
        object = ownerData(size);
        if (object) {
          object->id = savedId;
          if (savedId >= m_scene.nextId) m_scene.nextId = savedId + 1;
        }
      } else if (id == HOST_FLAGS && object) {
        Reader in{file, chunkEnd};
        object->flags = (in.U32() & ~1u) | (object->selected ? 1u : 0u);
      } else if (id == HOST_MODEL && object) {
        Reader in{file, chunkEnd};
        LoadModel(in, &object->model);
        // The tracer sees the model as the bake reads it.
        std::string why;
        if (!PlaceModelTriangles(*object, &why))
          Fail("LoadLevel: object " + std::to_string(object->id) + " \"" + object->name + "\": model " +
               object->model.path + ": " + why);
      } else if (id == HOST_VEGETATION && object && object->kind == KIND_LEVEL) {
        std::string dropped;
        try {
          LoadVegetation(m_scene, file, chunkEnd, &dropped);
        } catch (...) {
          m_scene.trees().Clear();
          m_scene.grass().Clear();
          throw;
        }
        if (!dropped.empty()) Fail("LoadLevel: dropped " + dropped);
      } else if (object) {
        LoadPluginChunk(object, file, id, size);
      }
      file.Seek(chunkEnd, 0);  // a plug-in that reads short or long cannot desynchronise the load
    }
  } catch (...) {
    if (object) m_scene.RemoveObject(object);
    throw;
  }
  if (object && parentId) parentOf[object->id] = parentId;
  if (!object && savedId)
    *unread = "object " + std::to_string(savedId) + " \"" + name + "\" of class \"" + className +
              "\" has no data its plug-in made an object of";
  else if (!object)
    *unread = firstId < 0 ? "its object chunk is empty"
                          : "its first chunk, id " + ChunkId(firstId) + ", is no object record";
  return true;
}

}  // namespace editorhost
