// Arbitrary bytes as a ".track" file imported into the position (even
// sizes) or rotation (odd sizes) keys of a scratch object track of a film of
// 60 s. Every key a file brings in must start and end within the film, end
// no earlier than it starts, hold finite numbers only, and neither start
// with nor lie over another key; a refused file leaves the track empty. A
// file that loads keys must save back to the bytes it was read from when its
// key times rise; one without keys has nothing to export.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "platform/host/film.h"
#include "plugins/zozur/timeline/track_files.h"
#include "shared/file/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = FuzzScratchFolder("zozur_track_fuzz") + "/in.track";
  static const std::string out = FuzzScratchFolder("zozur_track_fuzz") + "/out.track";
  if (!WriteFuzzInput(in, data, size)) return 0;
  static editorhost::EditorHost host;
  static IEngineFilm* const film = [] {
    host.recording = false;
    editorhost::FilmTable& films = host.scene().films();
    IEngineFilm* made = films.GetFilm(films.NewFilm());
    if (made) made->length = 60.0f;
    return made;
  }();
  if (!film) __builtin_trap();
  const int kind = size % 2 ? FILMKEY_ROTATION : FILMKEY_POSITION;
  CFilmKeyFactory factory;
  CFilmTrack track(FILMTRACK_OBJECT, film, &factory);
  std::string error;
  if (Zozur::ImportTrackFile(in, &track, kind, &error) != Zozur::TrackFileResult::kDone) {
    if (!track.keys.empty() || !track.keyTracks[kind]->loaded.empty()) __builtin_trap();
    return 0;
  }
  for (const CFilmKey* key : track.keys) {
    for (const float time : {key->time, key->endTime})
      if (!std::isfinite(time) || time < 0.0f || time > film->length) __builtin_trap();
    if (key->endTime < key->time || key->kind != kind) __builtin_trap();
    for (const Vector3& v : {key->value, key->inPoint, key->outPoint})
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) __builtin_trap();
  }
  // No two keys share a start or lie over each other, whatever their order.
  for (size_t i = 0; i < track.keys.size(); ++i)
    for (size_t j = i + 1; j < track.keys.size(); ++j) {
      const CFilmKey* a = track.keys[i];
      const CFilmKey* b = track.keys[j];
      if (a->time == b->time || std::max(a->time, b->time) < std::min(a->endTime, b->endTime)) __builtin_trap();
    }
  if (track.keys.empty()) {
    if (Zozur::ExportTrackFile(out, &track, kind, &error) != Zozur::TrackFileResult::kNoKeys) __builtin_trap();
    return 0;
  }
  track.Evaluate(0.5f, -1.0f, 0);
  // The track orders its keys by time: only a file whose times already rise
  // comes back byte for byte.
  float previous = 0.0f;
  for (size_t i = 0; i < track.keys.size(); ++i) {
    const uint8_t* at = data + 16 + 52 * i;  // after the kind, "MKTR", kind and count
    const uint32_t bits = at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
    float time;
    std::memcpy(&time, &bits, 4);
    if (!std::isfinite(time) || (i > 0 && !(previous < time))) return 0;
    previous = time;
  }
  if (Zozur::ExportTrackFile(out, &track, kind, &error) != Zozur::TrackFileResult::kDone) __builtin_trap();
  std::vector<uint8_t> written;
  if (!fs::read(out.c_str(), &written) || written.size() > size ||
      !std::equal(written.begin(), written.end(), data))
    __builtin_trap();
  return 0;
}
