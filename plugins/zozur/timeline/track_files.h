// Track files ".track": the key kind as a 32-bit little-endian word, then
// the engine key track's own saved form; only positions and rotations
// carry keys.
#pragma once

#include <string>

class CFilmTrack;

namespace Zozur {

enum class TrackFileResult {
  kDone,
  kOpenFailed,    // the file could not be opened
  kDamaged,       // the file opened but its header could not be read
  kWrongKind,     // the file holds another kind
  kNoKeyTrack,    // the film track keeps no keys of the kind
  kNotExported,   // a kind other than position and rotation: only its header
  kWriteFailed,   // a write failed after the open
  kLoadFailed,    // the key track refused the data; nothing changed
  kOutsideFilm,   // a key time is not a number within the film; nothing changed
  kImpossibleKey,  // a key a film cannot hold (see ImportTrackFile); nothing changed
  kNoKeys,         // the track holds no key of the kind: nothing to export
};

// kDone when `track` has keys of `kind` that a file can hold, else why not
// (kNoKeyTrack, kNotExported, kNoKeys).
TrackFileResult CanExportTrackFile(CFilmTrack* track, int kind);
// Writes `track`'s keys of `kind`; `error` gets the file error's text. With
// nothing to export no file is opened.
TrackFileResult ExportTrackFile(const std::string& path, CFilmTrack* track, int kind, std::string* error);
// Replaces `track`'s keys of `kind` by the file's; nothing changes unless
// the whole file reads, every key's times lie within the film (0 to its
// length; a track without a film takes any finite time from 0 on), no key
// ends before it starts, every value, in point and out point is a finite
// number, and no two keys start together or overlap. `error` names the
// first key refused.
TrackFileResult ImportTrackFile(const std::string& path, CFilmTrack* track, int kind, std::string* error);

}  // namespace Zozur
