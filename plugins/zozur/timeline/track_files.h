// Track files ".track": the key kind as a 32-bit little-endian word, then
// the engine key track's own saved form; only positions and rotations
// carry keys.
#pragma once

#include <string>

class CFilmTrack;

namespace Zozur {

enum class TrackFileResult {
  kDone,
  kOpenFailed,    // the file could not be opened (or the header read)
  kWrongKind,     // the file holds another kind
  kNoKeyTrack,    // the film track keeps no keys of the kind
  kNotExported,   // a kind other than position and rotation: only its header
  kWriteFailed,   // a write failed after the open
  kLoadFailed,    // the key track refused the data; nothing changed
};

// Writes `track`'s keys of `kind`; `error` gets the file error's text.
TrackFileResult ExportTrackFile(const std::string& path, CFilmTrack* track, int kind, std::string* error);
// Replaces `track`'s keys of `kind` by the file's; nothing changes unless
// the whole file reads.
TrackFileResult ImportTrackFile(const std::string& path, CFilmTrack* track, int kind, std::string* error);

}  // namespace Zozur
