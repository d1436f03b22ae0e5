#include "plugins/zozur/timeline/track_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/QuelmarEngine2/little_endian.h"
#include "platform/host/film.h"
#include "platform/mfc/msgbox.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/file/file.h"
#include "shared/log/log.h"

namespace Zozur {

namespace {

MKTrack* KeyTrackOf(CFilmTrack* track, int kind) {
  return kind >= 0 && kind < FILMKEY_KIND_COUNT ? track->keyTracks[kind] : nullptr;
}

const char kDamagedText[] = "File %s could not be read (damaged)";

// `format` holds a %s for the path and may hold one for the error's text.
void ShowFileError(const char* format, const std::string& path, const std::string& reason) {
  std::vector<char> text(std::strlen(format) + path.size() + reason.size() + 1);
  std::snprintf(text.data(), text.size(), format, path.c_str(), reason.c_str());
  AfxMessageBox(text.data(), MB_OK);
}

// The path the user chose, or "" after a cancel.
std::string ChooseTrackFile(bool open, CWnd* owner) {
  CTaviskFileDialog dialog(open ? TRUE : FALSE, "track", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "Movie tracks (*.track)|*.track||", owner);
  if (dialog.DoModal() != IDOK) return std::string();
  return dialog.GetRelativePathName();
}

// Each key starts and ends at a finite time from 0 to the film's length (to
// any finite time without a film); else `error` names the first that does not.
bool KeysInsideFilm(const std::vector<CFilmKey*>& keys, const IEngineFilm* film, std::string* error) {
  const float length = film ? film->length : std::numeric_limits<float>::max();
  for (const CFilmKey* key : keys)
    for (const float time : {key->time, key->endTime})
      if (!(time >= 0.0f && time <= length)) {  // NaN fails too
        char text[160];
        if (film)
          std::snprintf(text, sizeof text, "Key time %g is outside the film (0 to %g s)", time, length);
        else
          std::snprintf(text, sizeof text, "Key time %g is not a time from 0 on", time);
        *error = text;
        return false;
      }
  return true;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Which of the key's numbers is not finite: "value", "in point", "out point",
// or null. Every kind's fields are looked at: a key's unused ones are finite.
const char* NonFiniteField(const CFilmKey& key) {
  if (!Finite(key.value) || !Finite(key.position) || !Finite(key.colour) || !std::isfinite(key.fvalue))
    return "value";
  if (!Finite(key.inPoint) || !std::isfinite(key.fin)) return "in point";
  if (!Finite(key.outPoint) || !std::isfinite(key.fout)) return "out point";
  return nullptr;
}

// Keys whose times lie within the film: each ends at or after its start,
// holds finite numbers only, and none starts with or inside another (the
// file carries no flag that lets keys overlap); else `error` says which.
bool KeysPossible(const std::vector<CFilmKey*>& keys, std::string* error) {
  char text[160];
  for (const CFilmKey* key : keys) {
    if (key->endTime < key->time) {
      std::snprintf(text, sizeof text, "Key at %g s ends before it starts (at %g s)", key->time, key->endTime);
      *error = text;
      return false;
    }
    if (const char* field = NonFiniteField(*key)) {
      std::snprintf(text, sizeof text, "Key at %g s: its %s is not a finite number", key->time, field);
      *error = text;
      return false;
    }
  }
  std::vector<const CFilmKey*> byStart(keys.begin(), keys.end());
  std::stable_sort(byStart.begin(), byStart.end(),
                   [](const CFilmKey* a, const CFilmKey* b) { return a->time < b->time; });
  // The key reaching furthest so far: a later start before its end overlaps it.
  const CFilmKey* reaching = nullptr;
  const CFilmKey* previous = nullptr;
  for (const CFilmKey* key : byStart) {
    if (previous && key->time == previous->time) {
      std::snprintf(text, sizeof text, "Two keys at %g s", key->time);
      *error = text;
      return false;
    }
    previous = key;
    if (reaching && key->time < reaching->endTime) {
      std::snprintf(text, sizeof text, "Key at %g s starts before the key at %g s ends (at %g s)", key->time,
                    reaching->time, reaching->endTime);
      *error = text;
      return false;
    }
    if (!reaching || key->endTime > reaching->endTime) reaching = key;
  }
  return true;
}

// The keys a load read and the track did not take.
void DiscardLoaded(MKTrack* keys) {
  for (CFilmKey* key : keys->loaded)
    if (key->factory) key->factory->DeleteKey(key);
  keys->loaded.clear();
}

}  // namespace

TrackFileResult CanExportTrackFile(CFilmTrack* track, int kind) {
  if (!KeyTrackOf(track, kind)) return TrackFileResult::kNoKeyTrack;
  if (kind != FILMKEY_POSITION && kind != FILMKEY_ROTATION) return TrackFileResult::kNotExported;
  for (const CFilmKey* key : track->keys)
    if (key && key->kind == kind) return TrackFileResult::kDone;
  return TrackFileResult::kNoKeys;
}

TrackFileResult ExportTrackFile(const std::string& path, CFilmTrack* track, int kind, std::string* error) {
  // Nothing to export: the file at the path stays as it is.
  const TrackFileResult exportable = CanExportTrackFile(track, kind);
  if (exportable != TrackFileResult::kDone) return exportable;
  fs::file file;
  try {
    file.Open(path.c_str(), 1);
  } catch (const fs::file_exception& failure) {
    *error = fs::file_exception::GetText(failure);
    return TrackFileResult::kOpenFailed;
  }
  TrackFileResult result = TrackFileResult::kDone;
  try {
    quelmar::WriteU32(file, static_cast<uint32_t>(kind));
    KeyTrackOf(track, kind)->Save(&file, 0);
  } catch (const fs::file_exception& failure) {
    *error = fs::file_exception::GetText(failure);
    result = TrackFileResult::kWriteFailed;
  }
  if (!file.Close() && result == TrackFileResult::kDone) {
    *error = fs::file_exception::GetText(fs::file_exception(2));
    result = TrackFileResult::kWriteFailed;
  }
  return result;
}

TrackFileResult ImportTrackFile(const std::string& path, CFilmTrack* track, int kind, std::string* error) {
  fs::file file;
  try {
    file.Open(path.c_str(), 0);
  } catch (const fs::file_exception& failure) {
    *error = fs::file_exception::GetText(failure);
    return TrackFileResult::kOpenFailed;
  }
  try {
    if (quelmar::ReadU32(file) != static_cast<uint32_t>(kind)) return TrackFileResult::kWrongKind;
  } catch (const fs::file_exception&) {
    return TrackFileResult::kDamaged;
  }
  MKTrack* keys = KeyTrackOf(track, kind);
  if (!keys) return TrackFileResult::kNoKeyTrack;
  // Read before the track's keys go, so a damaged file loses nothing.
  if (!keys->Load(&file, 0, kind)) return TrackFileResult::kLoadFailed;
  file.Close();
  if (!KeysInsideFilm(keys->loaded, track->film, error)) {
    DiscardLoaded(keys);
    return TrackFileResult::kOutsideFilm;
  }
  if (!KeysPossible(keys->loaded, error)) {
    DiscardLoaded(keys);
    return TrackFileResult::kImpossibleKey;
  }
  track->DropKeys(kind);
  keys->AddKeysTo(track);
  track->Refresh();
  return TrackFileResult::kDone;
}

void CZozurMainCtrl::OnMenuExportTrack() {
  CTrackCtrl* row = m_selectedRow;
  CFilmTrack* track = row ? row->GetFilmTrack() : nullptr;
  if (!track) return;
  // Said before a file is chosen: no file is written for nothing.
  switch (CanExportTrackFile(track, row->GetKind())) {
    case TrackFileResult::kNoKeyTrack:
      Log_Printf("[CZozurMainCtrl::OnMenuExportTrack] no proper MKTrack\n");
      AfxMessageBox("This track keeps no keys of this kind: there is nothing to export", MB_OK);
      return;
    case TrackFileResult::kNotExported:
      Log_Printf("[CZozurMainCtrl::OnMenuExportTrack] only position and rotation tracks can be exported\n");
      AfxMessageBox("Only position and rotation tracks can be exported", MB_OK);
      return;
    case TrackFileResult::kNoKeys:
      AfxMessageBox("This row holds no keys: there is nothing to export", MB_OK);
      return;
    default:
      break;
  }
  const std::string path = ChooseTrackFile(false, this);
  if (path.empty()) return;
  std::string error;
  switch (ExportTrackFile(path, track, row->GetKind(), &error)) {
    case TrackFileResult::kOpenFailed:
    case TrackFileResult::kWriteFailed:
      ShowFileError("Failed to open file %s for writing : %s", path, error);
      break;
    default:
      break;
  }
}

void CZozurMainCtrl::OnMenuImportTrack() {
  CTrackCtrl* row = m_selectedRow;
  CFilmTrack* track = row ? row->GetFilmTrack() : nullptr;
  if (!track) return;
  const std::string path = ChooseTrackFile(true, this);
  if (path.empty()) return;
  std::string error;
  switch (ImportTrackFile(path, track, row->GetKind(), &error)) {
    case TrackFileResult::kOpenFailed:
    case TrackFileResult::kOutsideFilm:
    case TrackFileResult::kImpossibleKey:
      ShowFileError("Failed to open file %s for reading:\n%s", path, error);
      break;
    case TrackFileResult::kDamaged:
      ShowFileError(kDamagedText, path, "");
      break;
    case TrackFileResult::kWrongKind:
      AfxMessageBox("Track class doesn't match file", MB_OK);
      break;
    case TrackFileResult::kNoKeyTrack:
      Log_Printf("[CZozurMainCtrl::OnMenuImportTrack] no proper MKTrack\n");
      break;
    case TrackFileResult::kLoadFailed:
      SetFilm(FilmLink().GetCurrentFilm(), true);
      ShowFileError(kDamagedText, path, "");
      break;
    default:
      SetFilm(FilmLink().GetCurrentFilm(), true);
      break;
  }
}

}  // namespace Zozur
