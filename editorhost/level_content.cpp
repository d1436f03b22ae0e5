// The level's content models in the level file: tree and grass managers in
// the level object's chunk, the films in the film table's chunk. One visitor
// per record serves both directions.
#include "editorhost/level_content.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/crt/crt.h"
#include "editorhost/chunk_reader.h"
#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "editorhost/little_endian.h"
#include "editorhost/vegetation.h"

namespace editorhost {

namespace {

// Out writes each field as the shared visitors reach it, so a record's byte layout is fixed only
// by the order of the calls in each Visit function. The parameters are non-const references so
// that Out and In fit the same templates, but Out never changes them.
struct Out {
  fs::file& file;
  Scene& scene;
  void U8(uint8_t& v) { file.Write(&v, 1); }
  // A bool is stored as one byte, 1 or 0. In reads any nonzero byte as true.
  void Bool(bool& v) {
    uint8_t b = v ? 1 : 0;
    U8(b);
  }
  void U32(uint32_t& v) { WriteU32(file, v); }
  void I32(int& v) { WriteU32(file, static_cast<uint32_t>(v)); }
  void F32(float& v) { WriteFloat(file, v); }
  void Vec(Vector3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
  void Text(std::string& text) { file.WriteString(text.c_str()); }
  void Fixed(char* text, size_t capacity) {
    // The length is capped at capacity - 1, so a buffer with no terminator is read no further than
    // its last-but-one byte. The result is written as ordinary text, which In reads back with
    // Text.
    std::string s(text, strnlen(text, capacity - 1));
    Text(s);
  }
  // A heap text that may be null: a presence byte, then the text.
  void HeapText(char*& text) {
    uint8_t present = text ? 1 : 0;
    U8(present);
    if (!text) return;
    std::string s(text);
    Text(s);
  }
  void Object(IEngineObject*& object) {
    // A null pointer, or an object the scene does not own, is written as id 0, which In turns back
    // into null.
    SceneObject* owned = scene.Owned(object);
    uint32_t id = owned ? static_cast<uint32_t>(owned->id) : 0;
    U32(id);
  }
};

// In reads fields in the same order through the Reader bounded by the chunk's end. Any exception
// from the Reader passes straight out to the caller.
struct In {
  Reader reader;
  Scene& scene;
  void U8(uint8_t& v) { v = reader.U8(); }
  void Bool(bool& v) { v = reader.U8() != 0; }
  void U32(uint32_t& v) { v = reader.U32(); }
  void I32(int& v) { v = static_cast<int>(reader.U32()); }
  void F32(float& v) { v = reader.Float(); }
  void Vec(Vector3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
  void Text(std::string& text) { text = reader.Text(); }
  void Fixed(char* text, size_t capacity) {
    const std::string s = reader.Text();
    // Over-long text is truncated to fit with its terminator. For example, capacity 8 and a
    // 10-character text keep 7 characters plus the nul. A capacity of 0 is never valid.
    const size_t kept = std::min(s.size(), capacity - 1);
    std::memcpy(text, s.data(), kept);
    text[kept] = '\0';
  }
  void HeapText(char*& text) {
    // The field must hold null or a malloc'd pointer on entry, because it is freed first. The
    // loaders zero their records with memset for this reason.
    std::free(text);
    text = nullptr;
    if (reader.U8()) text = _strdup(reader.Text().c_str());
  }
  // Every object is loaded before the content: unknown ids become null.
  void Object(IEngineObject*& object) {
    const uint32_t id = reader.U32();
    // Id 0 and ids above INT32_MAX, which would turn negative as an int, give null without a
    // lookup.
    object = id && id <= static_cast<uint32_t>(INT32_MAX) ? scene.Find(static_cast<int>(id)) : nullptr;
  }
};

// The box is not part of EngineTreeType. It travels after the type's fields so the loader can hand
// both to LoadType.
template <class IO>
void VisitTreeType(IO& io, EngineTreeType& t, MinMaxBox& box) {
  io.U32(t.flags);
  io.F32(t.sizeBase);
  io.F32(t.sizeTop);
  io.F32(t.distance);
  io.F32(t.scaleMin);
  io.F32(t.scaleMax);
  io.I32(t.priority);
  io.F32(t.maxSlope);
  io.F32(t.altitudeMax);
  io.F32(t.altitudeMin);
  io.I32(t.randFactor);
  io.HeapText(t.meshName);
  io.HeapText(t.typeName);
  io.F32(t.visibilityRange);
  io.F32(t.blendRange);
  io.Vec(box.min);
  io.Vec(box.max);
}

template <class IO>
void VisitTreeInstance(IO& io, EngineTreeInstance& instance) {
  // Every element of the transform is visited row by row as a float.
  for (auto& row : instance.transform.m)
    for (float& value : row) io.F32(value);
  io.U8(instance.flags);
  io.U8(instance.type);
  io.U8(instance.lighting);
}

template <class IO>
void VisitGrassType(IO& io, EngineGrassType& t) {
  io.F32(t.texLeft);
  io.F32(t.texTop);
  io.F32(t.texRight);
  io.F32(t.texBottom);
  for (EngineGrassSize& size : t.sizeByScale) {
    io.F32(size.w);
    io.F32(size.h);
  }
  // The four wave arrays are interleaved by index: the left and right speeds and amplitudes for
  // index 0, then the same four for index 1.
  for (int i = 0; i < 2; ++i) {
    io.F32(t.lvertSpeed[i]);
    io.F32(t.rvertSpeed[i]);
    io.F32(t.lvertAmp[i]);
    io.F32(t.rvertAmp[i]);
  }
  io.F32(t.visibilityRange);
  io.Fixed(t.material, sizeof t.material);
  io.HeapText(t.typeName);
  io.F32(t.width);
  io.F32(t.height);
  io.F32(t.scaleMin);
  io.F32(t.scaleMax);
  io.I32(t.priority);
  io.F32(t.maxSlope);
  io.F32(t.altitudeMin);
  io.F32(t.altitudeMax);
  io.F32(t.sizeBase);
  io.F32(t.distance);
  io.I32(t.randFactor);
}

template <class IO>
void VisitGrassSettings(IO& io, IEngineGrassManager& g) {
  io.F32(g.field56);
  io.U8(g.sortGrass);
  io.F32(g.decodeOriginX);
  io.F32(g.decodeOriginZ);
  io.F32(g.field2228);
  io.F32(g.decodeStep);
}

template <class IO>
void VisitTrack(IO& io, CFilmTrack& t) {
  io.Object(t.object);
  io.Bool(t.isVirtual);
  io.Object(t.parent.object);
  io.Bool(t.parent.isVirtual);
  io.Text(t.parent.elementName);
  io.Object(t.lightObject);
  io.Bool(t.sun);
  io.Bool(t.beforeSun);
  io.Vec(t.colour);
  io.Text(t.cameraName);
  io.F32(t.nearPlane);
  io.F32(t.farPlane);
  // No sub-track count is stored. Each side visits as many sub-tracks as the track already holds.
  for (FilmSubTrack& sub : t.subTracks) {
    io.I32(sub.loopMode);
    io.F32(sub.length);
  }
}

template <class IO>
void VisitKey(IO& io, CFilmKey& k) {
  io.F32(k.time);
  io.F32(k.endTime);
  io.U8(k.flags);
  io.I32(k.lane);
  io.I32(k.priority);
  io.Text(k.cameraName);
  io.F32(k.delayTime);
  io.Text(k.meshElement);
  io.Text(k.animationName);
  io.F32(k.frequency);
  io.I32(k.repeats);
  io.F32(k.startFrame);
  io.Text(k.effectName);
  io.U8(k.deleteFlag);
  io.I32(k.linkObjectId);
  io.Text(k.linkMeshElement);
  io.Vec(k.position);
  io.Vec(k.normal);
  io.Vec(k.forward);
  for (float& value : k.offset) io.F32(value);
  io.Object(k.attachedObject);
  io.Text(k.soundFile);
  io.Text(k.text);
  io.U8(k.followObject);
  io.U8(k.looped);
  io.Vec(k.value);
  io.Vec(k.inPoint);
  io.Vec(k.outPoint);
  io.I32(k.inMethod);
  io.I32(k.outMethod);
  io.Text(k.methodName);
  io.U8(k.callAfterStop);
  io.Vec(k.colour);
  io.U32(k.flagsWord);
  io.Object(k.linkObject);
  io.F32(k.fvalue);
  io.F32(k.fin);
  io.F32(k.fout);
  io.F32(k.naturalDuration);
}

// Accepts the inclusive range of classes from FILMTRACK_LEVEL to FILMTRACK_CAMERA.
bool IsTrackClass(int c) { return c >= FILMTRACK_LEVEL && c <= FILMTRACK_CAMERA; }

}  // namespace

void SaveVegetation(Scene& scene, fs::file& file) {
  TreeManager& trees = scene.trees();
  GrassManager& grass = scene.grass();
  Out out{file, scene};
  out.F32(trees.lodFactor);
  out.U8(trees.sortTrees);
  // The count written is typesInUse, and the loop writes one record per inUse slot. The reader
  // depends on these two numbers being equal.
  uint32_t count = static_cast<uint32_t>(trees.typesInUse);
  out.U32(count);
  for (int index = 0; index < 256; ++index) {
    EngineTreeType& type = trees.types[index];
    if (!type.inUse) continue;
    // A type with no model gets a default box from (-1, 0, -1) to (1, 10, 1).
    MinMaxBox box = type.model ? type.model->box : MinMaxBox{{-1, 0, -1}, {1, 10, 1}};
    // The slot index comes before each type so the loader puts the type back in the same slot.
    out.I32(index);
    VisitTreeType(out, type, box);
  }
  const std::vector<EngineTreeInstance*> instances = trees.Instances();
  count = static_cast<uint32_t>(instances.size());
  out.U32(count);
  for (EngineTreeInstance* instance : instances) VisitTreeInstance(out, *instance);

  VisitGrassSettings(out, grass);
  count = static_cast<uint32_t>(grass.typeCount);
  out.U32(count);
  for (int type = 0; type < grass.typeCount; ++type) VisitGrassType(out, grass.types[type]);
  // The count comes from PatchCount, and the reader expects exactly that many patch records. Each
  // patch carries its own cell index, so their order does not matter on load.
  count = static_cast<uint32_t>(grass.PatchCount());
  out.U32(count);
  for (int cell = 0; cell < grass.side * grass.side; ++cell) {
    for (int type = 0; type < grass.typeCount; ++type) {
      for (EngineGrassPatch patch : grass.Patches(cell, type)) {
        // x fills the low 16 bits and z the high 16. For example, x = 5 and z = 3 give 0x00030005,
        // which the loader splits again with uint16 casts.
        uint32_t where = static_cast<uint32_t>(cell), position = patch.x | (static_cast<uint32_t>(patch.z) << 16);
        out.U32(where);
        out.U32(position);
        out.U8(patch.scale);
        out.U8(patch.lighting);
        out.U8(patch.type);
      }
    }
  }
}

void LoadVegetation(Scene& scene, fs::file& file, int end, std::string* dropped) {
  TreeManager& trees = scene.trees();
  GrassManager& grass = scene.grass();
  trees.Clear();
  // Both managers are emptied first, so a throw part-way leaves them partly filled.
  // LoadObjectChunk clears them again when that happens.
  grass.Clear();
  In in{Reader{file, end}, scene};
  in.F32(trees.lodFactor);
  in.U8(trees.sortTrees);
  uint32_t count = 0;
  in.U32(count);
  for (uint32_t i = 0; i < count; ++i) {
    int index = 0;
    in.I32(index);
    // The slot is checked before the type is read, so an out-of-range index stops the load without
    // reading further.
    if (index < 0 || index >= 256) throw std::runtime_error("tree type " + std::to_string(index) + " out of range");
    EngineTreeType type;
    // Zeroing makes both heap text pointers null. HeapText can then free them safely, and the
    // catch below frees either null or the strings read so far.
    std::memset(&type, 0, sizeof type);
    MinMaxBox box;
    try {
      VisitTreeType(in, type, box);
    } catch (...) {
      std::free(type.meshName);
      std::free(type.typeName);
      throw;
    }
    // From here on this function no longer frees the type's strings.
    trees.LoadType(index, type, box);
  }
  in.U32(count);
  int outside = 0;
  for (uint32_t i = 0; i < count; ++i) {
    EngineTreeInstance instance;
    VisitTreeInstance(in, instance);
    // An instance whose type slot is unused is counted as dropped without calling Insert, as is
    // one that Insert refuses. Neither stops the load.
    if (!trees.types[instance.type].inUse || !trees.Insert(instance)) ++outside;
  }
  // dropped must point to a string whenever anything is dropped.
  if (outside) *dropped += std::to_string(outside) + " tree instance(s) outside the grid or of no type; ";

  VisitGrassSettings(in, grass);
  in.U32(count);
  for (uint32_t i = 0; i < count; ++i) {
    EngineGrassType type;
    std::memset(&type, 0, sizeof type);
    try {
      VisitGrassType(in, type);
    } catch (...) {
      std::free(type.typeName);
      throw;
    }
    // A return of 255 means the type was refused. Its string is freed here because nothing else
    // took it.
    if (grass.InsertType(type) == 255) {
      std::free(type.typeName);
      throw std::runtime_error("more than 255 grass types");
    }
  }
  in.U32(count);
  int lost = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t cell = 0, position = 0;
    EngineGrassPatch patch;
    in.U32(cell);
    in.U32(position);
    in.U8(patch.scale);
    in.U8(patch.lighting);
    in.U8(patch.type);
    patch.x = static_cast<uint16_t>(position);
    patch.z = static_cast<uint16_t>(position >> 16);
    // A cell above INT32_MAX would turn negative as an int, so it is counted as lost without
    // calling Insert.
    if (cell > static_cast<uint32_t>(INT32_MAX) || !grass.Insert(static_cast<int>(cell), patch)) ++lost;
  }
  if (lost) *dropped += std::to_string(lost) + " grass patch(es) outside the grid or of no type; ";
}

void SaveFilms(Scene& scene, fs::file& file) {
  FilmTable& table = scene.films();
  Out out{file, scene};
  out.F32(table.frameRate);
  uint32_t count = 0;
  // A first pass counts the filled slots, because the count has to precede the films.
  for (int i = 0; i < FILM_TABLE_SIZE; ++i) count += table.FilmAt(i) != nullptr;
  out.U32(count);
  for (int i = 0; i < FILM_TABLE_SIZE; ++i) {
    Film* film = table.FilmAt(i);
    if (!film) continue;
    // The slot index is written so the loader rebuilds each film at the same index.
    out.I32(i);
    out.Text(film->name);
    out.F32(film->length);
    out.U8(film->validated);
    uint32_t tracks = static_cast<uint32_t>(film->tracks.size());
    out.U32(tracks);
    for (CFilmTrack* track : film->tracks) {
      out.I32(track->trackClass);
      VisitTrack(out, *track);
      uint32_t keys = static_cast<uint32_t>(track->keys.size());
      out.U32(keys);
      for (CFilmKey* key : track->keys) {
        // The key kind comes first so the loader can create a key of the right class before
        // visiting its fields.
        out.I32(key->kind);
        VisitKey(out, *key);
      }
    }
  }
}

void LoadFilms(Scene& scene, fs::file& file, int end) {
  FilmTable& table = scene.films();
  table.Clear();
  In in{Reader{file, end}, scene};
  float fps = 30.0f;
  in.F32(fps);
  // A frame rate that is not positive, NaN included, leaves table.frameRate as Clear left it.
  if (fps > 0) table.frameRate = fps;
  uint32_t count = 0;
  in.U32(count);
  for (uint32_t f = 0; f < count; ++f) {
    int index = -1;
    in.I32(index);
    Film* film = table.MakeFilm(index);
    // A null from MakeFilm is treated as an index out of range or already used.
    if (!film) throw std::runtime_error("film " + std::to_string(index) + " out of range or twice");
    in.Text(film->name);
    in.F32(film->length);
    in.U8(film->validated);
    uint32_t tracks = 0;
    in.U32(tracks);
    for (uint32_t t = 0; t < tracks; ++t) {
      int trackClass = 0;
      in.I32(trackClass);
      // At most one level track is allowed per film.
      if (!IsTrackClass(trackClass) || (trackClass == FILMTRACK_LEVEL && film->LevelTrack()))
        throw std::runtime_error("film " + std::to_string(index) + ": bad track class " + std::to_string(trackClass));
      CFilmTrack* track = new CFilmTrack(trackClass, film, &table.factory);
      // The track joins the film before its fields are read, so a throw leaves it in the film.
      // LoadFilmTableChunk then clears the whole table.
      film->tracks.push_back(track);
      track->inFilm = true;
      VisitTrack(in, *track);
      uint32_t keys = 0;
      in.U32(keys);
      for (uint32_t k = 0; k < keys; ++k) {
        int kind = -1;
        in.I32(kind);
        // The kind is checked against the track's class before any key object is created.
        if (!FilmTrackAllows(trackClass, kind))
          throw std::runtime_error("film " + std::to_string(index) + ": key kind " + std::to_string(kind) +
                                   " not allowed in its track");
        CFilmKey* key = table.factory.CreateKey(kind);
        try {
          VisitKey(in, *key);
          if (key->lane < 0) throw std::runtime_error("film " + std::to_string(index) + ": negative camera lane");
        } catch (...) {
          // The key has not yet joined the track, so it is deleted here and not left behind.
          table.factory.DeleteKey(key);
          throw;
        }
        // upper_bound keeps the keys sorted by time, and a key with an equal time goes after the
        // existing ones. For example, in times 1, 2, 2, 3 a new key at 2 goes before the 3, so
        // saved order among equal times survives.
        auto place = std::upper_bound(track->keys.begin(), track->keys.end(), key->time,
                                      [](float v, const CFilmKey* other) { return v < other->time; });
        track->keys.insert(place, key);
        key->track = track;
      }
    }
  }
}

}  // namespace editorhost
