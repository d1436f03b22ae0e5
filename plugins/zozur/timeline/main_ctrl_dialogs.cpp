// The film dialogs of the timeline: the keys filter run for a row and the
// attach dialog.
#include "platform/host/film.h"
#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/dialogs/keys_filter_dlg.h"
#include "plugins/zozur/plugin/plugin.h"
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
  head->ApplyKindFlags(flags, head->IsExpanded());
  IEngineFilm* film = Plugin().GetCurrentFilm();
  CFilmTrack* track = head->GetFilmTrack();
  if (!film || !track) return;
  const RowParams owner = FindRowParams(track, film->GetName(), false);
  if (owner.params) owner.params->Set(film->GetName(), flags, head->IsExpanded() ? 1 : 0, 1, owner.owner);
}

}  // namespace

void CZozurMainCtrl::OnMenuFilterKeys(CTrackCtrl* row) {
  if (!row) return;
  // A sub-row's flags are its head row's.
  CTrackCtrl* head = row->GetParentRow() ? row->GetParentRow() : row;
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
    NameDisplayParams(m_displayParams);
    unsigned char flags[KEY_KIND_RECORDS];
    for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) flags[kind] = m_displayParams[kind].visible ? 1 : 0;
    if (dialog.ApplyToAllTracks()) {
      for (CTrackCtrl* other : m_allRows)
        if (other->GetKind() == FILMKEY_NONE) ApplyKindFlagsOf(other, flags);
    } else {
      ApplyKindFlagsOf(head, flags);
    }
    // New colours and heights show at once; each key keeps its state.
    for (CTrackCtrl* each : m_allRows)
      for (CTrackKey* key : each->GetKeys()) {
        const CFilmKey* engineKey = key->GetEngineKey();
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
    if (!m_attachDialog->GetSafeHwnd()) m_attachDialog.reset();
  }
  return m_attachDialog.get();
}

void CZozurMainCtrl::AttachDialogDeleter::operator()(CAttachMovieObjectDlg* dialog) const { delete dialog; }

}  // namespace Zozur
