// Arbitrary bytes as a ".track" file imported into the position (even
// sizes) or rotation (odd sizes) keys of a scratch object track. A file that
// loads must save back to the bytes it was read from when its keys have
// ordered times.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_scratch.h"

#include "platform/host/film.h"
#include "plugins/zozur/timeline/track_files.h"

namespace {

std::string Bytes(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = FuzzScratchFolder("zozur_track_fuzz") + "/in.track";
  static const std::string out = FuzzScratchFolder("zozur_track_fuzz") + "/out.track";
  if (!WriteFuzzInput(in, data, size)) return 0;
  const int kind = size % 2 ? FILMKEY_ROTATION : FILMKEY_POSITION;
  CFilmKeyFactory factory;
  CFilmTrack track(FILMTRACK_OBJECT, nullptr, &factory);
  std::string error;
  if (Zozur::ImportTrackFile(in, &track, kind, &error) != Zozur::TrackFileResult::kDone) return 0;
  track.Evaluate(0.5f, -1.0f, 0);
  bool ordered = true;
  for (size_t i = 0; i < track.keys.size(); ++i)
    ordered = ordered && std::isfinite(track.keys[i]->time) && (i == 0 || track.keys[i - 1]->time < track.keys[i]->time);
  if (!ordered) return 0;
  if (Zozur::ExportTrackFile(out, &track, kind, &error) != Zozur::TrackFileResult::kDone) __builtin_trap();
  const std::string written = Bytes(out);
  if (written.size() > size || written.compare(0, written.size(), reinterpret_cast<const char*>(data), written.size()) != 0)
    __builtin_trap();
  return 0;
}
