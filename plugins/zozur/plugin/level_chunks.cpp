// The plug-in's level-file chunks: view settings, film parameters, light
// helpers and virtual objects on the level object, film parameters on
// editor objects, virtual actors on the film table; and the validation
// report written before each save of the level.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/QuelmarEngine2/little_endian.h"
#include "platform/host/film.h"
#include "platform/win32/files.h"
#include "plugins/zozur/plugin/chunk_ids.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/file/chunk_reader.h"
#include "shared/file/file.h"
#include "shared/log/log.h"

namespace Zozur {

namespace {

// Kind words that route a save: the level object gets all level chunks, the film-table object gets
// the virtual actors.
enum : unsigned { KIND_LEVEL_OBJECT = 0x1000, KIND_FILM_TABLE_OBJECT = 0xD000 };
// 200 films x 11 words x 4 bytes = 8800 bytes, the size of a full CHUNK_VIEW_SETTINGS payload.
enum { kViewSettingsWords = 11, kViewSettingsBytes = ZOZUR_FILM_COUNT * kViewSettingsWords * 4 };

// Class that virtual objects carry in the level; their former class is kept beside them and is put
// on the object only while it is saved as an actor.
const char kVirtualClass[] = "VirtualObjEditorObject";

// The eleven words of one film's settings, in file order.
void ToWords(const FilmViewSettings& s, uint32_t out[kViewSettingsWords]) {
  // Fields are copied bit for bit with memcpy, so floats keep their exact bit pattern without
  // type-punning through pointers.
  out[0] = s.mask;
  std::memcpy(&out[1], &s.axisBegin, 4);
  std::memcpy(&out[2], &s.axisEnd, 4);
  std::memcpy(&out[3], &s.visibleBegin, 4);
  std::memcpy(&out[4], &s.visibleEnd, 4);
  std::memcpy(&out[5], &s.nameColumnWidth, 4);
  std::memcpy(&out[6], &s.rowHeight, 4);
  std::memcpy(&out[7], &s.ticStep, 4);
  std::memcpy(&out[8], &s.bigTicEvery, 4);
  std::memcpy(&out[9], &s.labelEvery, 4);
  std::memcpy(&out[10], &s.timeCursor, 4);
}

void FromWords(const uint32_t in[kViewSettingsWords], FilmViewSettings* s) {
  s->mask = in[0];
  std::memcpy(&s->axisBegin, &in[1], 4);
  std::memcpy(&s->axisEnd, &in[2], 4);
  std::memcpy(&s->visibleBegin, &in[3], 4);
  std::memcpy(&s->visibleEnd, &in[4], 4);
  std::memcpy(&s->nameColumnWidth, &in[5], 4);
  std::memcpy(&s->rowHeight, &in[6], 4);
  std::memcpy(&s->ticStep, &in[7], 4);
  std::memcpy(&s->bigTicEvery, &in[8], 4);
  std::memcpy(&s->labelEvery, &in[9], 4);
  std::memcpy(&s->timeCursor, &in[10], 4);
}

// Reads a sub-chunk header within `in`; false when it or its payload runs
// past the end.
bool SubHeader(fs::ChunkReader& in, uint16_t* id, int* size) {
  uint32_t payload = 0;
  // Header is a 2-byte id then a 4-byte payload size; the unsigned comparison keeps a huge size
  // from turning negative. With 10 bytes left after the header, a payload of 12 fails.
  if (!in.U16(id) || !in.U32(&payload) || payload > static_cast<uint32_t>(in.Remaining())) return false;
  *size = static_cast<int>(payload);
  return true;
}

// Puts the object's save class back when the save ends, however it ends.
class SaveClassGuard {
 public:
  // Switches the object to its former class so SaveObject records that class; the destructor sets
  // kVirtualClass back even if SaveObject throws.
  SaveClassGuard(IEngineObject* object, const std::string& saveClass) : m_object(object) {
    m_object->SetClassName(saveClass.c_str());
  }
  ~SaveClassGuard() { m_object->SetClassName(kVirtualClass); }
  SaveClassGuard(const SaveClassGuard&) = delete;
  SaveClassGuard& operator=(const SaveClassGuard&) = delete;

 private:
  IEngineObject* m_object;
};

}  // namespace

// CHUNK_VIRTUAL_OBJECT and CHUNK_PARAMS_RECORD are not listed: they are written only nested inside
// CHUNK_VIRTUAL_OBJECTS and CHUNK_FILM_PARAMS, and those chunks' loaders read them.
bool IPluginImpl::IsOwnChunk(int, uint16_t id) {
  switch (id) {
    case CHUNK_FILM_PARAMS:
    case CHUNK_PARAMS_LIST_V0:
    case CHUNK_LIGHT_HELPERS:
    case CHUNK_PARAMS_LIST:
    case CHUNK_VIEW_SETTINGS:
    case CHUNK_VIRTUAL_OLD:
    case CHUNK_VIRTUAL_OBJECTS:
    case CHUNK_VIRTUAL_ACTOR:
      return true;
    default:
      return false;
  }
}

// --- Save ---------------------------------------------------------------------------

bool IPluginImpl::SaveObjectChunks(fs::file* file, IEngineObject* object) {
  if (!file || !object || !HostReady()) return false;
  const unsigned kind = object->GetKindWord();
  // The level object returns false even after its chunks are written; the film table and objects
  // with a parameter list return true.
  if (kind == KIND_LEVEL_OBJECT) {
    SaveLevelChunks(file, object);
    return false;
  }
  if (kind == KIND_FILM_TABLE_OBJECT) {
    SaveVirtualActors(file);
    return true;
  }
  // Any other object is saved here only if it passes IsKindOf(0x4001) and has film parameters, as
  // one CHUNK_PARAMS_LIST.
  if (!object->IsKindOf(0x4001)) return false;
  CPluginZozurParams* params = GetZozurParams(object);
  if (!params) return false;
  ChunkSaveStart(file, CHUNK_PARAMS_LIST);
  params->WriteList(file);
  ChunkSaveEnd(file, CHUNK_PARAMS_LIST);
  return true;
}

void IPluginImpl::WriteValidationReport(IEngineObject* level) {
  const char* name = level->GetName();
  // Every film in the table is marked validated before the name check, so this happens even when
  // no report file is written.
  if (IEngineFilmTable* table = GetFilmTable())
    for (int i = 0; i < ZOZUR_FILM_COUNT; ++i)
      if (IEngineFilm* film = table->GetFilm(i)) film->validated = 1;
  if (!name || !*name) {
    Console_Printf("[IPluginImpl::SaveObjectChunks] the level has no name: no validation report\n");
    return;
  }
  // The level name is used as a path prefix: a level named Maps/Town gives
  // Maps/TownZozurValidation.txt.
  const std::string path = std::string(name) + "ZozurValidation.txt";
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Console_Printf("[IPluginImpl::SaveObjectChunks] %s is a folder: no validation report\n", path.c_str());
    return;
  }
  // Opening for writing and closing at once leaves an empty file, truncating any earlier report.
  if (FILE* report = std::fopen(path.c_str(), "wt")) std::fclose(report);
}

void IPluginImpl::SaveLevelChunks(fs::file* file, IEngineObject* level) {
  WriteValidationReport(level);
  // The level list and each camera record are nested inside CHUNK_FILM_PARAMS; LoadFilmParams
  // reads them back as sub-chunks in that order, the list first.
  ChunkSaveStart(file, CHUNK_FILM_PARAMS);
  ChunkSaveStart(file, CHUNK_PARAMS_LIST);
  m_levelParams.WriteList(file);
  ChunkSaveEnd(file, CHUNK_PARAMS_LIST);
  for (const CPluginZozurParams& record : m_cameraRecords) {
    ChunkSaveStart(file, CHUNK_PARAMS_RECORD);
    record.WriteRecord(file);
    ChunkSaveEnd(file, CHUNK_PARAMS_RECORD);
  }
  ChunkSaveEnd(file, CHUNK_FILM_PARAMS);

  ChunkSaveStart(file, CHUNK_VIEW_SETTINGS);
  for (const FilmViewSettings& settings : m_viewSettings) {
    uint32_t words[kViewSettingsWords];
    ToWords(settings, words);
    // Each film's settings become eleven words in the field order of FilmViewSettings.
    for (uint32_t word : words) quelmar::WriteU32(*file, word);
  }
  ChunkSaveEnd(file, CHUNK_VIEW_SETTINGS);

  ChunkSaveStart(file, CHUNK_LIGHT_HELPERS);
  m_lightHelpers.Save(file);
  ChunkSaveEnd(file, CHUNK_LIGHT_HELPERS);

  ChunkSaveStart(file, CHUNK_VIRTUAL_OBJECTS);
  for (const VirtualObjectEntry& entry : m_virtualObjects) {
    ChunkSaveStart(file, CHUNK_VIRTUAL_OBJECT);
    // The former class name goes before the object data so LoadVirtualObjects can read it first.
    file->WriteString(entry.formerClass.c_str());
    entry.object->SaveObject(file);
    ChunkSaveEnd(file, CHUNK_VIRTUAL_OBJECT);
  }
  ChunkSaveEnd(file, CHUNK_VIRTUAL_OBJECTS);
}

void IPluginImpl::SaveVirtualActors(fs::file* file) {
  IEngineFilmTable* table = GetFilmTable();
  if (!table) return;
  std::vector<IEngineObject*> actors;  // once per track
  for (int i = 0; i < ZOZUR_FILM_COUNT; ++i) {
    IEngineFilm* film = table->GetFilm(i);
    if (!film) continue;
    for (CFilmTrack* track : film->tracks)
      if (track && track->trackClass == FILMTRACK_OBJECT && track->object && IsDerived(track->object, kVirtualClass))
        actors.push_back(track->object);
  }
  // Each actor is matched with its entry in m_virtualObjects to get its former class; an actor
  // without an entry is only logged and not saved.
  for (IEngineObject* object : actors) {
    bool found = false;
    for (const VirtualObjectEntry& entry : m_virtualObjects) {
      if (entry.object != object) continue;
      found = true;
      ChunkSaveStart(file, CHUNK_VIRTUAL_ACTOR);
      {
        // Scoped so the virtual class is back on the object before the chunk is closed.
        SaveClassGuard guard(object, entry.formerClass);
        object->SaveObject(file);
      }
      ChunkSaveEnd(file, CHUNK_VIRTUAL_ACTOR);
    }
    if (!found) Console_Printf("Cannot find VirtualObjectHelper for object: %s\n", object->GetName());
  }
}

// --- Load ---------------------------------------------------------------------------

bool IPluginImpl::LoadChunk(IEngineObject* object, fs::file* file, uint16_t id, int size) {
  // CHUNK_VIRTUAL_ACTOR is owned but not loaded here, so false leaves it to the caller; a negative
  // size is treated as empty.
  if (!file || !IsOwnChunk(0, id) || id == CHUNK_VIRTUAL_ACTOR || !HostReady()) return false;
  if (size < 0) size = 0;
  // A file cut short inside the chunk is a read error, as for any read.
  if (static_cast<int64_t>(file->Tell()) + size > file->GetLength()) throw fs::file_exception(1);
  switch (id) {
    case CHUNK_VIEW_SETTINGS:
      LoadViewSettings(file, size);
      return true;
    case CHUNK_FILM_PARAMS:
      LoadFilmParams(file, size);
      return true;
    case CHUNK_PARAMS_LIST_V0:
    case CHUNK_PARAMS_LIST: {
      // Parameters are created on the object the chunk came from; with no object the chunk is
      // reported as handled, though nothing is read.
      CPluginZozurParams* params = object ? CreateZozurParams(object) : nullptr;
      if (!params) return true;
      fs::ChunkReader in(*file, size);
      // Version 0 for the old list id, 1 for the current one.
      if (!params->ReadList(in, id == CHUNK_PARAMS_LIST ? 1 : 0, object->GetName()))
        Console_Printf("[IPluginImpl::LoadChunk] chunk %d: film parameters run past the chunk\n", id);
      return true;
    }
    case CHUNK_LIGHT_HELPERS:
      m_lightHelpers.Load(file, object, size);
      return true;
    case CHUNK_VIRTUAL_OLD:
    case CHUNK_VIRTUAL_OBJECTS:
      LoadVirtualObjects(file, object, size, id == CHUNK_VIRTUAL_OBJECTS);
      return true;
    default:
      return false;
  }
}

void IPluginImpl::LoadViewSettings(fs::file* file, int size) {
  // Cleared first, so films missing from a short chunk end with mask 0 and none of their settings
  // apply.
  std::memset(m_viewSettings, 0, sizeof m_viewSettings);
  fs::ChunkReader in(*file, size);
  for (FilmViewSettings& settings : m_viewSettings) {
    uint32_t words[kViewSettingsWords] = {};
    for (uint32_t& word : words)
      if (!in.U32(&word)) break;
    FromWords(words, &settings);
    // A 440-byte chunk fills films 0 to 9 and stops; films 10 to 199 stay zeroed.
    if (in.Remaining() == 0) break;
  }
  // Bytes beyond the 8800 are never read by the loop above; this only reports them.
  if (size > kViewSettingsBytes)
    Console_Printf("[IPluginImpl::LoadChunk] chunk %d: %d bytes past the view settings skipped\n",
                   CHUNK_VIEW_SETTINGS, size - kViewSettingsBytes);
}

void IPluginImpl::LoadFilmParams(fs::file* file, int size) {
  // Camera records are replaced, not merged.
  m_cameraRecords.clear();
  fs::ChunkReader in(*file, size);
  uint16_t id = 0;
  int sub = 0;
  const char* problem = nullptr;
  if (!SubHeader(in, &id, &sub)) {
    problem = "the level's list";
  } else {
    fs::ChunkReader list = in.Sub(sub);
    // The file is put back at the sub-chunk's end whatever ReadList consumed.
    const int end = file->Tell() + sub;
    // The first sub-chunk is taken as the level's list whatever its id; only CHUNK_PARAMS_LIST_V0
    // selects version 0.
    if (!m_levelParams.ReadList(list, id == CHUNK_PARAMS_LIST_V0 ? 0 : 1, "Level")) problem = "the level's list";
    file->Seek(end, 0);
  }
  // Every later sub-chunk is read as a camera record; the first problem stops the loop.
  while (!problem && in.Remaining() > 0) {
    if (!SubHeader(in, &id, &sub)) {
      problem = "a camera record";
      break;
    }
    fs::ChunkReader recordIn = in.Sub(sub);
    const int end = file->Tell() + sub;
    CPluginZozurParams record;
    if (!record.ReadRecord(recordIn)) problem = "a camera record";
    // A record that produced entries is kept even when ReadRecord failed; records with no entries
    // are dropped.
    if (!record.Entries().empty()) AddZozurParamsRecord(record);
    file->Seek(end, 0);
  }
  if (problem)
    Console_Printf("[IPluginImpl::LoadChunk] chunk %d: %s runs past the chunk\n", CHUNK_FILM_PARAMS, problem);
}

void IPluginImpl::LoadVirtualObjects(fs::file* file, IEngineObject* parent, int size, bool named) {
  m_virtualObjects.clear();
  fs::ChunkReader in(*file, size);
  const uint16_t chunk = named ? CHUNK_VIRTUAL_OBJECTS : CHUNK_VIRTUAL_OLD;
  while (in.Remaining() > 0) {
    uint16_t id = 0;
    int sub = 0;
    if (!SubHeader(in, &id, &sub)) {
      Console_Printf("[IPluginImpl::LoadChunk] chunk %d: a virtual object runs past the chunk\n", chunk);
      break;
    }
    const int start = file->Tell();
    const int end = start + sub;
    // Old-format entries carry no class name and default to MeshObject; their whole payload is
    // object data.
    std::string former = "MeshObject";
    int objectSize = sub;
    if (named) {
      fs::ChunkReader entryIn = in.Sub(sub);
      uint16_t length = 0;
      // The 2-byte length plus the name must fit in the sub-chunk: sub 10 with length 9 fails,
      // since 11 > 10.
      if (!entryIn.U16(&length) || length + 2 > sub) {
        Console_Printf("[IPluginImpl::LoadChunk] chunk %d: a class name runs past its object\n", chunk);
        file->Seek(end, 0);
        continue;
      }
      // Rewinds to the entry start, before the length read above, so freadstring2 starts at the
      // name's length field.
      file->Seek(start, 0);
      char name[256];
      freadstring2(file, name, sizeof name);
      former = name;
      // Object data follows the name: sub 40 with length 6 leaves 32 bytes.
      objectSize = sub - length - 2;
    }
    // Loaded objects become children of the chunk's object; without a parent nothing loads and the
    // entry is logged.
    IEngineObject* object = parent ? parent->LoadChildObject(file, 0x4001, objectSize) : nullptr;
    if (object)
      m_virtualObjects.push_back({former, object});
    else
      Console_Printf("[IPluginImpl::LoadChunk] chunk %d: a virtual object was not loaded\n", chunk);
    file->Seek(end, 0);
  }
}

}  // namespace Zozur
