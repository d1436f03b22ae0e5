// Key tracks: the keys of one kind of a film track in a file of their own.
#include <cstring>

#include "platform/QuelmarEngine2/little_endian.h"
#include "platform/host/film.h"

namespace {

// The file's first four bytes. Load compares them before it creates any key.
const char kMagic[4] = {'M', 'K', 'T', 'R'};
// kKeyBytes is one key's size as Save writes it. Time, endTime, inMethod and outMethod take 16
// bytes, and three vectors of three floats take 36, so each key is 52 bytes. Load checks the count
// against it.
enum : uint32_t { kMaxKeys = 1000000, kKeyBytes = 4 * 4 + 9 * 4 };

void WriteVector(fs::file& file, const Vector3& v) {
  quelmar::WriteFloat(file, v.x);
  quelmar::WriteFloat(file, v.y);
  quelmar::WriteFloat(file, v.z);
}

Vector3 ReadVector(fs::file& file) {
  Vector3 v;
  v.x = quelmar::ReadFloat(file);
  v.y = quelmar::ReadFloat(file);
  v.z = quelmar::ReadFloat(file);
  return v;
}

// Roll and field-of-view keys hold a single float. It travels in the x of a vector, padded with
// zeros, so every key keeps the 52-byte size.
bool IsFloatKind(int kind) { return kind == FILMKEY_ROLL || kind == FILMKEY_FOV; }

// The value of a key as the file holds it.
Vector3 ValueOf(const CFilmKey& key) {
  if (IsFloatKind(key.kind)) return {key.fvalue, 0, 0};
  if (key.kind == FILMKEY_COLOR) return key.colour;
  if (key.kind == FILMKEY_CAMERA_POSITION || key.kind == FILMKEY_TARGET_POSITION) return key.position;
  return key.value;
}

// Stores the vector into the field ValueOf reads, chosen by key.kind, so the kind must be set
// before the call.
void SetValueOf(CFilmKey& key, const Vector3& v) {
  if (IsFloatKind(key.kind)) key.fvalue = v.x;
  else if (key.kind == FILMKEY_COLOR) key.colour = v;
  else if (key.kind == FILMKEY_CAMERA_POSITION || key.kind == FILMKEY_TARGET_POSITION) key.position = v;
  else key.value = v;
}

}  // namespace

// Frees keys that were loaded but never passed on by AddKeysTo, each through its own factory. Keys
// without a factory are left as they are.
MKTrack::~MKTrack() {
  for (CFilmKey* key : loaded)
    if (key->factory) key->factory->DeleteKey(key);
}

// Writes the magic, the kind and the count, then one 52-byte record for each of the track's keys
// of this kind, in track order. With no track, the count is 0. Write errors pass through as
// fs::file exceptions.
void MKTrack::Save(fs::file* file, int /*flag*/) {
  std::vector<const CFilmKey*> keys;
  if (track)
    for (const CFilmKey* key : track->keys)
      if (key->kind == kind) keys.push_back(key);
  file->Write(kMagic, 4);
  quelmar::WriteU32(*file, static_cast<uint32_t>(kind));
  quelmar::WriteU32(*file, static_cast<uint32_t>(keys.size()));
  for (const CFilmKey* key : keys) {
    quelmar::WriteFloat(*file, key->time);
    quelmar::WriteFloat(*file, key->endTime);
    quelmar::WriteU32(*file, static_cast<uint32_t>(key->inMethod));
    quelmar::WriteU32(*file, static_cast<uint32_t>(key->outMethod));
    WriteVector(*file, ValueOf(*key));
    // Float kinds keep their tangents in fin and fout, padded like the value.
    if (IsFloatKind(kind)) {
      WriteVector(*file, {key->fin, 0, 0});
      WriteVector(*file, {key->fout, 0, 0});
    } else {
      WriteVector(*file, key->inPoint);
      WriteVector(*file, key->outPoint);
    }
  }
}

// Reads what Save writes. On a bad header the file goes back to where it started and nothing
// changes. If a read throws, the keys built so far are deleted. Earlier loaded keys are replaced
// only on success.
bool MKTrack::Load(fs::file* file, int /*flag*/, int fileKind) {
  CFilmKeyFactory* factory = track ? track->factory : nullptr;
  if (!file || !factory || fileKind != kind) return false;
  std::vector<CFilmKey*> keys;
  try {
    const int start = file->Tell();
    const int64_t available = static_cast<int64_t>(file->GetLength()) - start;
    // Room for the magic, the kind and the count is needed before anything is read.
    if (available < 12) return false;
    char magic[4];
    file->Read(magic, 4);
    const uint32_t savedKind = quelmar::ReadU32(*file);
    const uint32_t count = quelmar::ReadU32(*file);
    // Caps the count and checks that its records fit in the bytes after the header before any key
    // is created. For example, a count of 3 needs 156 bytes beyond the 12-byte header.
    if (std::memcmp(magic, kMagic, 4) != 0 || savedKind != static_cast<uint32_t>(kind) || count > kMaxKeys ||
        static_cast<int64_t>(count) * kKeyBytes > available - 12) {
      file->Seek(start, 0);
      return false;
    }
    keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      CFilmKey* key = factory->CreateKey(kind);
      // Pushed before its fields are read, so the catch below frees it if a read throws.
      keys.push_back(key);
      key->time = quelmar::ReadFloat(*file);
      key->endTime = quelmar::ReadFloat(*file);
      key->inMethod = static_cast<int>(quelmar::ReadU32(*file));
      key->outMethod = static_cast<int>(quelmar::ReadU32(*file));
      SetValueOf(*key, ReadVector(*file));
      const Vector3 in = ReadVector(*file), out = ReadVector(*file);
      if (IsFloatKind(kind)) {
        key->fin = in.x;
        key->fout = out.x;
      } else {
        key->inPoint = in;
        key->outPoint = out;
      }
    }
  } catch (const fs::file_exception&) {
    for (CFilmKey* key : keys) factory->DeleteKey(key);
    return false;
  }
  // Runs only after every key has been read, so a failed Load leaves the earlier keys in place.
  for (CFilmKey* key : loaded) factory->DeleteKey(key);
  loaded = std::move(keys);
  return true;
}

// Passes the loaded keys to target and deletes, through target's factory, each key that
// AddKeysOfKind returns. It then empties loaded, so the destructor does not free these keys again.
void MKTrack::AddKeysTo(CFilmTrack* target) {
  if (!target) return;
  for (CFilmKey* key : target->AddKeysOfKind(loaded, kind))
    if (target->factory) target->factory->DeleteKey(key);
  loaded.clear();
  loaded.shrink_to_fit();
}
