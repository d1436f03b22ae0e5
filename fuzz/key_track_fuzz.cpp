// Loads arbitrary bytes as a key-track file: byte 0 picks the track class and
// the kind, the rest is the file. Loaded keys go into the track.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host/film.h"
#include "shared/file/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path = "/tmp/key_track_fuzz_" + std::to_string(getpid()) + ".bin";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size > 1) std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);
  static const int kClasses[] = {FILMTRACK_LEVEL, FILMTRACK_OBJECT, FILMTRACK_GL_LIGHT, FILMTRACK_DYN_LIGHT,
                                 FILMTRACK_CAMERA};
  CFilmKeyFactory factory;
  {
    CFilmTrack track(kClasses[data[0] % 5], nullptr, &factory);
    const int kind = (data[0] / 5) % FILMKEY_KIND_COUNT;
    if (MKTrack* keyTrack = track.keyTracks[kind]) {
      try {
        fs::file in;
        in.Open(path.c_str(), 0);
        if (keyTrack->Load(&in, 0, kind)) keyTrack->AddKeysTo(&track);
      } catch (const fs::file_exception&) {
      }
      track.Evaluate(0.5f, -1.0f, 0);
    }
  }
  std::remove(path.c_str());
  return 0;
}
