#include "plugins/zozur/dialogs/filter_tracks_dlg.h"

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/mfc/data_exchange.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/row_params.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace Zozur {

BEGIN_MESSAGE_MAP(CFilterTracksDlg, CDialog)
ON_BN_CLICKED(IDC_FILTER_TRACKS_ALL, OnAll)
ON_BN_CLICKED(IDC_FILTER_TRACKS_NONE, OnNone)
ON_BN_CLICKED(IDC_FILTER_TRACKS_INVERSE, OnInverse)
END_MESSAGE_MAP()

void CFilterTracksDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FILTER_TRACKS_LIST, m_list);
}

std::string CFilterTracksDlg::RowText(const CTrackCtrl* row) {
  const CFilmTrack* track = row ? row->GetFilmTrack() : nullptr;
  if (!track) return std::string();
  if (track->trackClass == FILMTRACK_LEVEL) return "Level";
  if (track->trackClass == FILMTRACK_GL_LIGHT && track->sun) return "Sun";
  if (track->trackClass == FILMTRACK_CAMERA) return row->GetName();
  IEngineObject* object = TrackSceneObject(track);
  const char* name = object ? object->GetName() : nullptr;
  return name ? name : "";
}

BOOL CFilterTracksDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_timeline) return TRUE;
  for (CTrackCtrl* row : m_timeline->AllRows()) {
    if (!row || row->GetKind() != FILMKEY_NONE) continue;
    const int item = m_list.AddString(RowText(row).c_str());
    m_list.SetItemDataPtr(item, row);
    if (row->IsShown()) m_list.SetSel(item, TRUE);
  }
  return TRUE;
}

CTrackCtrl* CFilterTracksDlg::RowOf(int item) const { return static_cast<CTrackCtrl*>(m_list.GetItemDataPtr(item)); }

void CFilterTracksDlg::OnAll() { m_list.SetSel(-1, TRUE); }

void CFilterTracksDlg::OnNone() { m_list.SetSel(-1, FALSE); }

void CFilterTracksDlg::OnInverse() {
  for (int item = 0; item < m_list.GetCount(); ++item) m_list.SetSel(item, m_list.GetSel(item) > 0 ? FALSE : TRUE);
}

void CFilterTracksDlg::OnOK() {
  for (int item = 0; item < m_list.GetCount(); ++item) RowOf(item)->SetShown(false);
  for (int item = 0; item < m_list.GetCount(); ++item)
    if (m_list.GetSel(item) > 0) RowOf(item)->SetShown(true);
  EndDialog(IDOK);
}

}  // namespace Zozur
