#include "plugins/zozur/dialogs/key_attributes_dlg.h"

#include <algorithm>

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/mfc/data_exchange.h"
#include "plugins/zozur/dialogs/key_attr_pages.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

const int kModelKind = 0x4001;

}  // namespace

BEGIN_MESSAGE_MAP(CFilmKeyAttributesDlg, CDialog)
ON_BN_CLICKED(IDC_KEY_NEXT, OnNext)
ON_BN_CLICKED(IDC_KEY_PREV, OnPrev)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFilmKeyAttributesDlg::CFilmKeyAttributesDlg() : CDialog(IDD_KEY_ATTRIBUTES) {
  m_list.SetOwner(this);
  Create(IDD_KEY_ATTRIBUTES);
}

CFilmKeyAttributesDlg::~CFilmKeyAttributesDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CFilmKeyAttributesDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_KEY_ATTRIBUTES_LIST, m_list);
}

BOOL CFilmKeyAttributesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_list.GetSafeHwnd()) m_list.CreateEditors();
  return TRUE;
}

// --- The shown key ------------------------------------------------------------

bool CFilmKeyAttributesDlg::HoldsLiveKey() {
  if (!m_key) return false;
  // Looked up by address only: a key that is gone is never read.
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  if (!factory || !factory->IsLiveKey(m_key)) return false;
  CFilmTrack* track = m_key->track;
  if (!track || !factory->IsLiveTrack(track) || !track->inFilm) return false;
  return std::find(track->keys.begin(), track->keys.end(), m_key) != track->keys.end();
}

void CFilmKeyAttributesDlg::DeleteRows() { m_rows.clear(); }

void CFilmKeyAttributesDlg::ForgetKey() {
  m_keyVisual = nullptr;
  m_key = nullptr;
}

void CFilmKeyAttributesDlg::SetKey(CTrackKey* key, bool refreshOnly) {
  if (locked) return;
  if (!refreshOnly && m_key) {
    m_list.CommitEdit();
    m_list.SetCurSel(-1);
    ApplyPage();
  }
  m_list.HideEditors();
  DeleteRows();
  if (!refreshOnly) {
    m_keyVisual = key;
    m_key = key ? key->GetEngineKey() : nullptr;
  }
  if (!HoldsLiveKey()) {
    ForgetKey();
    return;
  }
  if (!m_keyVisual) return;
  BuildKeyPage(*this, *m_key);
  UpdateRowVisibility();
  EnableNeighbours();
}

void CFilmKeyAttributesDlg::SetLocked(bool on) {
  locked = on;
  if (on || !m_key) return;
  if (HoldsLiveKey())
    RowOfKey();
  else
    Reset();
}

void CFilmKeyAttributesDlg::Show(int showCommand) {
  if (!GetSafeHwnd()) return;
  const bool show = showCommand != SW_HIDE;
  if (show == IsVisible() || (show && locked)) return;
  ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CFilmKeyAttributesDlg::Reset() {
  m_list.HideEditors();
  DeleteRows();
  ForgetKey();
}

bool CFilmKeyAttributesDlg::IsVisible() { return GetSafeHwnd() && IsWindowVisible(); }

void CFilmKeyAttributesDlg::ApplyPage() {
  if (!HoldsLiveKey()) return;
  ApplyKeyPage(*this, *m_key);
}

// --- Rows ---------------------------------------------------------------------

CMember* CFilmKeyAttributesDlg::AddRow(const char* name, int type, const void* value, const char* category, int,
                                       AttrButtonHandler handler) {
  return AppendRow(new CMember(name, type, value, category, 0), handler);
}

CMember* CFilmKeyAttributesDlg::AppendRow(CMember* member, AttrButtonHandler handler) {
  m_rows.push_back(std::make_unique<AttrRow>(member, handler));
  return member;
}

CMember* CFilmKeyAttributesDlg::FindMember(const char* name, const char* category) const {
  if (!name || !category) return nullptr;
  for (const auto& row : m_rows)
    if (row->member->GetName() == name && row->member->GetCategory() == category) return row->member.get();
  return nullptr;
}

void CFilmKeyAttributesDlg::UpdateRowVisibility() {
  for (const auto& row : m_rows) row->member->UpdateHidden();
  RefreshRows();
}

void CFilmKeyAttributesDlg::RefreshRows() {
  std::vector<AttrRow*> shown;
  for (const auto& row : m_rows)
    if (!(row->member->GetStateFlags() & MEMBER_HIDDEN)) shown.push_back(row.get());
  m_list.Refill(shown);
}

// --- Links and requests -------------------------------------------------------

bool CFilmKeyAttributesDlg::GetLinkMenuText(IEngineObject* object, std::string* text) {
  if (!text) return false;
  text->clear();
  const AttrRow* row = m_list.SelectedRow();
  if (!object || !row || row->member->GetType() != MEMBER_OBJECTREF) return false;
  const char* name = object->GetName();
  *text = std::string("Link camera to object ") + (name ? name : "") + "(" + std::to_string(object->GetId()) + ")";
  return true;
}

void CFilmKeyAttributesDlg::LinkObject(IEngineObject* object) {
  AttrRow* row = m_list.SelectedRow();
  if (!object || !row || row->member->GetType() != MEMBER_OBJECTREF) return;
  row->member->GetValue().SetValue(static_cast<uint32_t>(object->GetId()), 0, 0);
  std::string text;
  row->member->GetValue().GetText(text);
  if (m_list.Edit().GetSafeHwnd()) m_list.Edit().SetWindowText(text.c_str());
  ApplyPage();
  SetKey(nullptr, true);
}

IEngineObject* CFilmKeyAttributesDlg::RequestObject() {
  if (!HoldsLiveKey()) return nullptr;
  if (m_key->track->IsKindOf(FILMTRACK_OBJECT)) return m_key->track->object;
  const AttrRow* reference = m_list.FindObjectRefRow();
  IEngineScene* scene = HostLink().GetScene();
  IEngineLevel* level = reference && scene ? scene->GetLevel() : nullptr;
  IEngineObject* object = level ? level->FindObjectById(reference->member->GetValue().GetInt()) : nullptr;
  return object && object->IsKindOf(kModelKind) ? object : nullptr;
}

int CFilmKeyAttributesDlg::RequestFxType() { return HoldsLiveKey() ? FxTypeOfKind(m_key->kind) : 0; }

void CFilmKeyAttributesDlg::ShowKeyChange() {
  if (CZozurMainCtrl* main = WindowsLink().GetMainCtrl())
    FilmLink().SetFilmTime(main->CurrentFilmTime(), -1.0f);
}

// --- Neighbours ---------------------------------------------------------------

CTrackCtrl* CFilmKeyAttributesDlg::RowOfKey() {
  CZozurMainCtrl* main = WindowsLink().GetMainCtrl();
  if (!main || !HoldsLiveKey()) return nullptr;
  CTrackCtrl* row = main->FindRowOfKey(m_key);
  if (!row) return nullptr;
  // The rows may have been made again: the visual that shows the key now.
  for (CTrackKey* visual : row->GetKeys())
    if (visual->GetEngineKey() == m_key) m_keyVisual = visual;
  return row;
}

void CFilmKeyAttributesDlg::EnableNeighbours() {
  CTrackCtrl* row = RowOfKey();
  if (!row) return;
  if (CWnd* next = GetDlgItem(IDC_KEY_NEXT)) next->EnableWindow(row->FindNearestKey(m_key->time, true) != nullptr);
  if (CWnd* prev = GetDlgItem(IDC_KEY_PREV)) prev->EnableWindow(row->FindNearestKey(m_key->time, false) != nullptr);
}

void CFilmKeyAttributesDlg::StepToNeighbour(bool forward) {
  CZozurMainCtrl* main = WindowsLink().GetMainCtrl();
  CTrackCtrl* row = RowOfKey();
  if (!main || !row) return;
  CTrackKey* neighbour = row->FindNearestKey(m_key->time, forward);
  if (!neighbour) return;
  main->GetKeySelection()->SelectOnly(neighbour);
  row->Invalidate(true);
}

void CFilmKeyAttributesDlg::OnNext() { StepToNeighbour(true); }

void CFilmKeyAttributesDlg::OnPrev() { StepToNeighbour(false); }

// --- Closing ------------------------------------------------------------------

void CFilmKeyAttributesDlg::OnOK() {
  m_list.CommitEdit();
  ApplyPage();
  CDialog::OnOK();
}

void CFilmKeyAttributesDlg::OnClose() {
  if (m_key) {
    m_list.CommitEdit();
    m_list.SetCurSel(-1);
    ApplyPage();
  }
  m_list.HideEditors();
  DeleteRows();
  ForgetKey();
  CDialog::OnCancel();
}

void CFilmKeyAttributesDlg::OnDestroy() {
  CDialog::OnDestroy();
  m_list.HideEditors();
  DeleteRows();
  ForgetKey();
}

}  // namespace Zozur
