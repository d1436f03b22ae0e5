#include "plugins/zozur/timeline/track_files.h"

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
  return TrackFileResult::kDone;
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
