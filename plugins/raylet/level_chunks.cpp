// The plug-in's chunks in the level file and its light objects' own data.
#include <cstring>
#include <string>
#include <vector>

#include "plugins/raylet/chunk_reader.h"
#include "plugins/raylet/plugin.h"
#include "shared/file/QuelmarEngine2.h"
#include "shared/log/log.h"

namespace Raylet {

namespace {

// The limit handed to ChunkReader::String for each of the two terrain file names.
constexpr int kNameCapacity = 260;

void LogShort(uint16_t id, int size) {
  Log_Printf("[Raylet::IPluginImpl::LoadChunk] chunk %d of %d bytes is too short, defaults kept\n", id, size);
}

bool IsLightRecord(uint16_t id) {
  return id == CHUNK_RAYLET_LIGHT_V1 || id == CHUNK_RAYLET_LIGHT_V2 || id == CHUNK_RAYLET_LIGHT;
}

// The record header at `at` of a list's bytes; false when it or its payload crosses the end.
bool ReadRecordHeader(const std::string& bytes, int at, uint16_t* id, uint32_t* size) {
  const int end = static_cast<int>(bytes.size());
  // A record header is a 2-byte id then a 4-byte size, both little-endian, so six bytes must
  // remain.
  if (at < 0 || end - at < 6) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  *id = static_cast<uint16_t>(b[0] | (b[1] << 8));
  *size = b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<uint32_t>(b[5]) << 24);
  // Checked against the bytes left after the header, so `at + 6 + size` never passes the end: with
  // 20 bytes and at 4, size may be at most 10.
  return *size <= static_cast<uint32_t>(end - at - 6);
}

// The first position after `from` whose light records follow one another
// exactly to the end; -1 when there is none.
int NextRecordsToTheEnd(const std::string& bytes, int from) {
  const int end = static_cast<int>(bytes.size());
  // reachesEnd[q] is 1 when a chain of light records starting at q lands exactly on the end. It is
  // filled back to front, so each entry looks up a later one already computed, and index `end` is
  // the chain's terminus.
  std::vector<char> reachesEnd(static_cast<size_t>(end) + 1, 0);
  reachesEnd[static_cast<size_t>(end)] = 1;
  for (int q = end - 6; q > from; --q) {
    uint16_t id = 0;
    uint32_t size = 0;
    reachesEnd[static_cast<size_t>(q)] = ReadRecordHeader(bytes, q, &id, &size) && IsLightRecord(id) &&
                                         reachesEnd[static_cast<size_t>(q) + 6 + size];
  }
  // The lowest such position wins, so the resync keeps as many records as possible.
  for (int q = from + 1; q <= end - 6; ++q)
    if (reachesEnd[static_cast<size_t>(q)]) return q;
  return -1;
}

}  // namespace

bool IPluginImpl::SaveObjectChunks(fs::file* file, IEngineObject* object) {
  if (!file || !object) return false;
  // A level object (kind 4096) carries the whole light list, the world colours and the terrain
  // settings. The fields are written in the order that LoadChunk's colours case and
  // LoadTerrainSettings read them.
  if (object->IsKindOf(4096)) {
    ChunkSaveStart(file, CHUNK_RAYLET_LIGHT_LIST);
    for (CLightEdObject* light : m_lights.Lights()) {
      ChunkSaveStart(file, CHUNK_RAYLET_LIGHT);
      light->Save(file, true, object);  // loaded under the level again
      ChunkSaveEnd(file, CHUNK_RAYLET_LIGHT);
    }
    ChunkSaveEnd(file, CHUNK_RAYLET_LIGHT_LIST);
    ChunkSaveStart(file, CHUNK_RAYLET_TERRAIN_COLOURS);
    // Six floats, three ambient then three sun, matching the split in LoadChunk's colours case.
    for (float c : worldAmbient) WriteF32(file, c);
    for (float c : sunColour) WriteF32(file, c);
    ChunkSaveEnd(file, CHUNK_RAYLET_TERRAIN_COLOURS);
    ChunkSaveStart(file, CHUNK_RAYLET_TERRAIN_LIGHTMAP);
    fwritestring(file, terrainFileName.c_str());
    fwritestring(file, secondFileName.c_str());
    // Written as useExtents, height, width: the order LoadTerrainSettings reads into values[0..2].
    WriteI32(file, useExtents);
    WriteI32(file, terrainHeight);
    WriteI32(file, terrainWidth);
    for (float e : extents) WriteF32(file, e);
    WriteI32(file, useSun);
    ChunkSaveEnd(file, CHUNK_RAYLET_TERRAIN_LIGHTMAP);
    return true;
  }
  // Model objects are written in the newest parameter layout, the one LoadObjectParams reads for
  // CHUNK_RAYLET_OBJECT_PARAMS.
  if (object->IsKindOf(16385)) {
    CPluginLParams* params = CPluginLParams::Get(object, true);
    if (!params) return false;
    ChunkSaveStart(file, CHUNK_RAYLET_OBJECT_PARAMS);
    WriteI32(file, params->useLightmaps);
    WriteU8(file, params->castShadows ? 1 : 0);
    for (float c : params->ambient) WriteF32(file, c);
    WriteF32(file, params->texels);
    WriteI32(file, params->samples);
    WriteU8(file, params->useAllEditorLights ? 1 : 0);
    WriteU8(file, params->useSun ? 1 : 0);
    ChunkSaveEnd(file, CHUNK_RAYLET_OBJECT_PARAMS);
    return true;
  }
  // The exact kind word 16387 stores only the ambient vector and still returns false.
  if (object->GetKindWord() == 16387) {
    if (CPluginLParams* params = CPluginLParams::Get(object, true)) {
      ChunkSaveStart(file, CHUNK_RAYLET_OBJECT_VECTOR);
      for (float c : params->ambient) WriteF32(file, c);
      ChunkSaveEnd(file, CHUNK_RAYLET_OBJECT_VECTOR);
    }
  }
  return false;
}

bool IPluginImpl::LoadChunk(IEngineObject* object, fs::file* file, uint16_t id, int size) {
  if (!object || !file) return false;
  // Every case, unknown ids included, reaches in.Finish() below.
  ChunkReader in(*file, size);
  bool result = true;
  switch (id) {
    case CHUNK_RAYLET_LIGHTS_OLD:
      LoadOldLights(object, in);
      break;
    case CHUNK_RAYLET_LIGHT_LIST:
      LoadLightList(object, in);
      break;
    case CHUNK_RAYLET_TERRAIN_COLOURS: {
      float values[6];
      int read = 0;
      while (read < 6 && in.F32(&values[read])) ++read;
      for (int i = 0; i < read; ++i) (i < 3 ? worldAmbient[i] : sunColour[i - 3]) = values[i];
      if (read < 6) LogShort(id, size);
      break;
    }
    case CHUNK_RAYLET_TERRAIN_LIGHTMAP:
      LoadTerrainSettings(in);
      break;
    case CHUNK_RAYLET_OBJECT_VECTOR:
      // The floats go straight into the parameters, so after a short chunk the leading channels
      // hold the new values and the rest keep their old ones.
      if (object->GetKindWord() == 16387)
        if (CPluginLParams* params = CPluginLParams::Create(object)) {
          bool ok = true;
          for (float& c : params->ambient) ok = ok && in.F32(&c);
          if (!ok) LogShort(id, size);
        }
      break;
    case CHUNK_RAYLET_OBJECT_PARAMS_OLD:
    case CHUNK_RAYLET_OBJECT_PARAMS_V2:
    case CHUNK_RAYLET_OBJECT_PARAMS_V3:
    case CHUNK_RAYLET_OBJECT_PARAMS_V4:
    case CHUNK_RAYLET_OBJECT_PARAMS_V5:
    case CHUNK_RAYLET_OBJECT_PARAMS:
      result = LoadObjectParams(object, in, id);
      break;
    default:
      result = false;
      break;
  }
  in.Finish();
  return result;
}

bool IPluginImpl::LoadObjectParams(IEngineObject* object, ChunkReader& in, uint16_t id) {
  if (!object->IsKindOf(16385)) return false;
  CPluginLParams* params = CPluginLParams::Create(object);
  if (!params) return false;
  // The size is taken before any read, for the log line.
  const int size = in.Remaining();
  uint8_t byte = 0;
  bool ok = true;
  // OLD holds two bytes. Every later layout starts with a 32-bit useLightmaps and a castShadows
  // byte, and V2 to V4 then skip 4 bytes. V2 ends there, V3 adds the ambient, V4 adds texels, V5
  // adds samples, and the newest adds two flag bytes.
  if (id == CHUNK_RAYLET_OBJECT_PARAMS_OLD) {
    if ((ok = in.U8(&byte))) params->useLightmaps = byte ? 1 : 0;
    if (ok && (ok = in.U8(&byte))) params->castShadows = byte ? 1 : 0;
  } else {
    ok = in.I32(&params->useLightmaps);
    if (ok && (ok = in.U8(&byte))) params->castShadows = byte ? 1 : 0;
    if (ok && (id == CHUNK_RAYLET_OBJECT_PARAMS_V2 || id == CHUNK_RAYLET_OBJECT_PARAMS_V3 ||
               id == CHUNK_RAYLET_OBJECT_PARAMS_V4))
      ok = in.Skip(4);
    if (id != CHUNK_RAYLET_OBJECT_PARAMS_V2) {
      float ambient[3];
      for (int i = 0; i < 3 && ok; ++i)
        if ((ok = in.F32(&ambient[i]))) params->ambient[i] = ambient[i];
      if (ok && id != CHUNK_RAYLET_OBJECT_PARAMS_V3) ok = in.F32(&params->texels);
      if (ok && (id == CHUNK_RAYLET_OBJECT_PARAMS_V5 || id == CHUNK_RAYLET_OBJECT_PARAMS))
        ok = in.I32(&params->samples);
      if (ok && id == CHUNK_RAYLET_OBJECT_PARAMS) {
        if ((ok = in.U8(&byte))) params->useAllEditorLights = byte ? 1 : 0;
        if (ok && (ok = in.U8(&byte))) params->useSun = byte ? 1 : 0;
      }
    }
  }
  // A short record still counts as handled, and the fields read before the cut keep their new
  // values.
  if (!ok) LogShort(id, size);
  return true;
}

void IPluginImpl::LoadLightList(IEngineObject* level, ChunkReader& in) {
  // The whole list payload is copied into memory, so headers can be checked and a damaged size
  // resynced before records are parsed from the file.
  m_lights.Clear();
  fs::file& file = in.File();
  // The file offset of the list's payload, used to seek to each record and finally past the whole
  // list.
  const int start = file.Tell();
  std::string bytes(static_cast<size_t>(in.Remaining()), '\0');
  if (!bytes.empty()) in.Bytes(&bytes[0], static_cast<int>(bytes.size()));
  const int end = static_cast<int>(bytes.size());
  int at = 0;
  int record = 0;
  bool resynced = false;
  while (end - at >= 6) {
    ++record;
    uint16_t id = 0;
    uint32_t size = 0;
    const bool fits = ReadRecordHeader(bytes, at, &id, &size);
    const int next = at + 6 + static_cast<int>(fits ? size : 0);
    bool damaged = !fits;
    // Records with a fitting header but a non-light id are stepped over silently.
    if (fits && IsLightRecord(id)) {
      file.Seek(start + at + 6, 0);
      // Each light reads through its own reader of exactly `size` bytes after the seek.
      ChunkReader sub(file, static_cast<int>(size));
      auto* light = new CLightEdObject;
      if (light->Load(sub, level, id, true)) {
        light->selected = 0;
        m_lights.Add(light);
      } else {
        if (light->object && GetScene()) GetScene()->ReleaseObject(light->object);
        delete light;
        uint16_t nextId = 0;
        uint32_t nextSize = 0;
        // A failed load counts as damage only when the following bytes do not start a readable
        // light header. At the end of the list (next == end) the record is simply skipped.
        damaged = next < end && !(ReadRecordHeader(bytes, next, &nextId, &nextSize) && IsLightRecord(nextId));
        if (!damaged)
          Log_Printf("[Raylet::IPluginImpl::LoadChunk] light record %d (byte %d of the list) cannot be read, "
                     "skipped\n", record, at);
      }
    }
    if (!damaged) {
      at = next;
      continue;
    }
    // A wrong size: the records after it are found again where their sizes lead exactly to the end.
    const int resume = resynced ? -1 : NextRecordsToTheEnd(bytes, at);
    Log_Printf("[Raylet::IPluginImpl::LoadChunk] light record %d (byte %d of the list) is damaged, %s\n", record,
               at, resume < 0 ? "the lights after it are lost" : "the lights after it are kept");
    if (resume < 0) break;
    resynced = true;
    at = resume;
  }
  // Leaves the file just after the list, however much of it was parsed.
  file.Seek(start + end, 0);
}

void IPluginImpl::LoadOldLights(IEngineObject* level, ChunkReader& in) {
  m_lights.Clear();
  const int size = in.Remaining();
  int count = 0;
  if (!in.I32(&count) || count <= 0) return;
  // Old chunks hold a count, then count equal shares of the payload, each being 29 bytes of light
  // fields followed by the child object. E.g. size 204 with count 2 gives perLight = 200 / 2 − 29
  // = 71.
  const int perLight = (size - 4) / count - 29;
  if (perLight < 0) return;
  // Stops before a record that no longer fits in what remains.
  for (int i = 0; i < count && in.Remaining() >= 29 + perLight; ++i) {
    auto* light = new CLightEdObject;
    uint8_t selected = 0;
    for (float& c : light->colour) in.F32(&c);
    in.F32(&light->range);
    in.U8(&selected);
    in.I32(&light->attenuationOn);
    in.I32(&light->enabled);
    light->selected = selected;
    light->MendReadValues();
    light->object = level->LoadChildObject(&in.File(), 0x4000, perLight);
    // A missing object ends the list; the lights already added are kept.
    if (!light->object) {
      delete light;
      break;
    }
    // A light failing this check is dropped, but the loop goes on to the next record.
    if (!light->DropNonFiniteObject()) {
      delete light;
      continue;
    }
    light->object->ClearHostByte();
    light->type = LIGHT_OMNI;
    light->fallOff = light->hotSpot = 0;
    light->transformDirty = light->colourDirty = 1;
    m_lights.Add(light);
  }
}

void IPluginImpl::LoadTerrainSettings(ChunkReader& in) {
  const int size = in.Remaining();
  std::string first, second;
  // Each group (each name, the three ints, the six extents, useSun) is committed only when it and
  // everything before it were read, so a short chunk keeps the remaining settings.
  bool ok = in.String(&first, kNameCapacity);
  if (ok) terrainFileName = first;
  if (ok && (ok = in.String(&second, kNameCapacity))) secondFileName = second;
  int values[3];
  for (int i = 0; i < 3 && ok; ++i) ok = in.I32(&values[i]);
  if (ok) {
    useExtents = values[0];
    terrainHeight = values[1];
    terrainWidth = values[2];
  }
  float e[6];
  for (int i = 0; i < 6 && ok; ++i) ok = in.F32(&e[i]);
  if (ok) std::memcpy(extents, e, sizeof extents);
  if (ok) ok = in.I32(&useSun);
  if (!ok) LogShort(CHUNK_RAYLET_TERRAIN_LIGHTMAP, size);
}

void IPluginImpl::SaveObject(fs::file* file, IEngineObject* object) {
  // Only "LightEditorObject" objects found in the light list are written, each as one light
  // record.
  if (!file || !object || std::strcmp(object->GetClassName(), "LightEditorObject") != 0) return;
  CLightEdObject* light = m_lights.FindByObject(object);
  if (!light) return;
  // The parent at save time becomes the light's stored attachment.
  if (IEngineObject* parent = object->GetParent()) light->attached = parent;
  ChunkSaveStart(file, CHUNK_RAYLET_LIGHT);
  light->Save(file, true);
  ChunkSaveEnd(file, CHUNK_RAYLET_LIGHT);
}

IEngineObject* IPluginImpl::CreateObject(fs::file* file, const char* className, IEngineObject* parent, int size) {
  if (!file || !className || !parent || !OwnsObjectClass(className)) return nullptr;
  ChunkReader in(*file, size);
  int version = CHUNK_RAYLET_LIGHT_V1;
  int recordSize = in.Remaining();
  // "LightEditorObject2" carries its own record header whose id names the version. Other owned
  // classes are read as a version-1 record over the whole payload, which must be at least
  // LIGHT_RECORD_V1 bytes.
  if (std::strcmp(className, "LightEditorObject2") == 0) {
    uint16_t id = 0;
    uint32_t inner = 0;
    if (!in.U16(&id) || !in.U32(&inner) || inner > static_cast<uint32_t>(in.Remaining()) ||
        (id != CHUNK_RAYLET_LIGHT_V1 && id != CHUNK_RAYLET_LIGHT_V2 && id != CHUNK_RAYLET_LIGHT)) {
      in.Finish();
      return nullptr;
    }
    version = id;
    recordSize = static_cast<int>(inner);
  } else if (size < LIGHT_RECORD_V1) {
    in.Finish();
    return nullptr;
  }
  // The light reads through a sub-reader limited to recordSize, and in.Finish() runs on every
  // exit.
  ChunkReader record = in.Sub(recordSize);
  auto* light = new CLightEdObject;
  // On failure, any object the load created is released from the scene before the light is freed.
  if (!light->Load(record, parent, version, true)) {
    if (light->object && GetScene()) GetScene()->ReleaseObject(light->object);
    delete light;
    in.Finish();
    return nullptr;
  }
  in.Finish();
  light->selected = 0;
  m_lights.Add(light);
  // The object joins the scene and the level grid only after a successful load.
  if (IEngineScene* scene = GetScene()) {
    scene->AddObject(light->object);
    if (IEngineLevel* level = scene->GetLevel()) level->AddToGrid(light->object);
  }
  return light->object;
}

}  // namespace Raylet
