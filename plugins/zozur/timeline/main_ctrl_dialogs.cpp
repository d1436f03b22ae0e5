// The film dialogs of the timeline and the commands that run them.
#include <cmath>
#include <string>

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/dialogs/filter_tracks_dlg.h"
#include "plugins/zozur/dialogs/number_text.h"
#include "plugins/zozur/dialogs/timeline_dialogs.h"
#include "plugins/zozur/dialogs/keys_filter_dlg.h"
#include "plugins/zozur/plugin/film_view_settings.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/row_params.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

// The head row applies the flags with its own expanded flag and stores them
// with its owner for the current film.
void ApplyKindFlagsOf(CTrackCtrl* head, const unsigned char* flags) {
  // The head row's current expanded flag is passed along, so applying the flags leaves the row
  // open or closed as it was.
  head->ApplyKindFlags(flags, head->IsExpanded());
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  CFilmTrack* track = head->GetFilmTrack();
  if (!film || !track) return;
  // Without a film, a film track or a stored owner record, the flags apply to the row only and are
  // not stored.
  const RowParams owner = FindRowParams(track, film->GetName(), false);
  if (owner.params) owner.params->Set(film->GetName(), flags, head->IsExpanded() ? 1 : 0, 1, owner.owner);
}

}  // namespace

void CZozurMainCtrl::OnMenuFilterKeys(CTrackCtrl* row) {
  if (!row) return;
  // A sub-row's flags are its head row's.
  CTrackCtrl* head = row->GetParentRow() ? row->GetParentRow() : row;
  // The visible column of the shared records is borrowed to carry this row's kind flags into the
  // dialog; it is put back after the dialog, whichever way it closes.
  bool savedVisible[KEY_KIND_RECORDS];
  const unsigned char* shown = head->GetKindFlags();
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) {
    savedVisible[kind] = m_displayParams[kind].visible;
    m_displayParams[kind].visible = shown[kind] != 0;
  }
  CKeysFilterDlg dialog(this, this);
  dialog.SetTrack(head->GetFilmTrack());
  dialog.SetRecords(m_displayParams);
  if (dialog.DoModal() == IDOK) {
    dialog.GetRecords(m_displayParams);
    // The records from the dialog get their names set again before use.
    NameDisplayParams(m_displayParams);
    unsigned char flags[KEY_KIND_RECORDS];
    for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) flags[kind] = m_displayParams[kind].visible ? 1 : 0;
    if (dialog.ApplyToAllTracks()) {
      // Only head rows, those of kind FILMKEY_NONE, take the flags.
      for (CTrackCtrl* other : m_allRows)
        if (other->GetKind() == FILMKEY_NONE) ApplyKindFlagsOf(other, flags);
    } else {
      ApplyKindFlagsOf(head, flags);
    }
    // New colours and heights show at once; each key keeps its state.
    for (CTrackCtrl* each : m_allRows)
      for (CTrackKey* key : each->GetKeys()) {
        const CFilmKey* engineKey = key->GetEngineKey();
        // Keys without an engine key, or of a kind outside 0..19, keep their look.
        const FilmKeyDisplayParams* record = engineKey ? GetKeyDisplayParams(engineKey->kind) : nullptr;
        if (!record) continue;
        const int state = key->state;
        key->ApplyDisplayParams(record);
        key->state = state;
      }
    RebuildVisibleRows(true, nullptr);
  }
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) m_displayParams[kind].visible = savedVisible[kind];
}

CAttachMovieObjectDlg* CZozurMainCtrl::GetAttachDialog() {
  if (!m_attachDialog) {
    m_attachDialog.reset(new CAttachMovieObjectDlg(this));
    // A dialog whose window was not made is deleted at once, so null is returned and the next call
    // tries again.
    if (!m_attachDialog->GetSafeHwnd()) m_attachDialog.reset();
  }
  return m_attachDialog.get();
}

// Defined here, where the dialog class is complete; the header only declares it, and the
// unique_ptr needs a complete type to delete it.
void CZozurMainCtrl::AttachDialogDeleter::operator()(CAttachMovieObjectDlg* dialog) const { delete dialog; }

void CZozurMainCtrl::OnMenuSettings() {
  if (!m_ruler) return;
  const int fps = FilmLink().GetFrameRate();
  CMainCtrlSettingsDlg dialog(this);
  dialog.begin = m_rangeBegin;
  dialog.end = m_rangeEnd;
  dialog.intervalLength = m_visibleEnd - m_visibleBegin;
  // The ruler's step in seconds is shown in frames, truncated: a 0.5 s step at 24 fps shows 12.
  dialog.ticsDistance = static_cast<int>(static_cast<float>(fps) * m_ruler->GetTicStep());
  dialog.bigTicsDistance = m_ruler->GetBigTicEvery();
  dialog.labelsDistance = m_ruler->GetLabelInterval();
  if (dialog.DoModal() != IDOK) return;
  SetTimeAxis(dialog.begin, dialog.end);
  SetBigTicEvery(dialog.bigTicsDistance, false);
  // Frames go back to seconds: 12 frames at 24 fps is 0.5 s; with no frame rate the step is 1 s.
  SetTicStep(fps != 0 ? static_cast<float>(dialog.ticsDistance) / static_cast<float>(fps) : 1.0f, false);
  m_ruler->SetLabelInterval(dialog.labelsDistance, false);
  // The view keeps its start and takes the new length: start 3 with length 5 shows 3..8.
  SetVisibleSpan(m_visibleBegin, m_visibleBegin + dialog.intervalLength, true);
  UpdateTimePerPixel();
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film) return;
  FilmViewSettings settings = {};
  settings.mask = 115;  // time range, visible range, tic step, big tics, labels
  settings.axisBegin = m_rangeBegin;
  settings.axisEnd = m_rangeEnd;
  settings.visibleBegin = m_visibleBegin;
  settings.visibleEnd = m_visibleEnd;
  settings.ticStep = m_ruler->GetTicStep();
  settings.bigTicEvery = m_ruler->GetBigTicEvery();
  settings.labelEvery = m_ruler->GetLabelInterval();
  FilmLink().SetFilmViewSettings(film->index, &settings);
  // The film's length is the range's width, so a range of 2..12 gives 10; a film time past it is
  // moved to the end without a redraw.
  film->length = m_rangeEnd - m_rangeBegin;
  if (FilmLink().GetFilmTime() > film->length) FilmLink().SetCurrentTime(film->length, false);
}

void CZozurMainCtrl::OnMenuFilterActors() {
  CFilterTracksDlg dialog(this, this);
  if (dialog.DoModal() == IDOK) RebuildVisibleRows(true, nullptr);
}

void CZozurMainCtrl::OnMenuSetMovieFrame() {
  const int fps = FilmLink().GetFrameRate();
  // The snapped time in frames, rounded so that only a fraction above one half goes up: 12.7 shows
  // 13, 12.5 shows 12.
  const double frames = static_cast<double>(FilmLink().SnapToFrame(FilmLink().GetFilmTime())) * fps;
  const double whole = std::floor(frames);
  CMovieFrameDlg dialog(this);
  dialog.frameText = std::to_string(static_cast<long long>(frames - whole > 0.5 ? whole + 1 : whole));
  dialog.DoModal();
  int frame = 0;
  // Text that is not a whole number leaves the time as it was.
  if (!ReadWholeNumber(dialog.frameText, &frame)) return;
  // Without a frame rate nothing divides: time 0.
  SetCurrentTime(fps != 0 ? static_cast<float>(frame) / static_cast<float>(fps) : 0.0f, false);
  ShowTime(m_timeCursor, true);
}

void CZozurMainCtrl::OnMenuCameraParameters() {
  CFilmTrack* track = m_selectedRow ? m_selectedRow->GetFilmTrack() : nullptr;
  if (!track || track->trackClass != FILMTRACK_CAMERA) return;
  CCameraParametersDlg dialog(track, this);
  dialog.timeline = this;
  dialog.DoModal();
}

void CZozurMainCtrl::OnMenuTrackParameters() {
  CTrackCtrl* row = m_selectedRow;
  CTrackCtrl* head = row ? row->GetParentRow() : nullptr;
  CFilmTrack* track = row ? row->GetFilmTrack() : nullptr;
  // Only a sub-row qualifies: it needs a head row whose film track is a camera track, and its own
  // kind goes to the dialog along with its track.
  if (!track || !head || !head->GetFilmTrack() || head->GetFilmTrack()->trackClass != FILMTRACK_CAMERA) return;
  CCameraSubtrackParamsDlg dialog(track, row->GetKind(), this);
  dialog.DoModal();
}

void CZozurMainCtrl::OnMenuAttachToObject() {
  CFilmTrack* track = m_selectedRow ? m_selectedRow->GetFilmTrack() : nullptr;
  if (!track || track->trackClass != FILMTRACK_OBJECT) return;
  // The modeless dialog is reused across calls; each call loads this track's values and shows it,
  // returning without waiting for it to close.
  CAttachMovieObjectDlg* dialog = GetAttachDialog();
  if (!dialog) return;
  IEngineObject* parent = track->parent.object;
  dialog->SetTrack(track);
  dialog->SetParentObject(parent);
  // The mesh element is looked up only when there is a parent and an element name; otherwise this
  // call sets no element.
  if (parent && !track->parent.elementName.empty())
    dialog->SetParentMeshElement(parent->FindMeshElement(track->parent.elementName.c_str()));
  dialog->UpdateTexts();
  dialog->ShowWindow(SW_SHOW);
}

}  // namespace Zozur
