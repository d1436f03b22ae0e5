#include "plugins/zozur/dialogs/keys_filter_dlg.h"

#include <cstdint>
#include <string>

#include "platform/host/film.h"
#include "platform/mfc/color_dialog.h"
#include "platform/mfc/data_exchange.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/msgbox.h"
#include "plugins/zozur/dialogs/number_text.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "shared/controls/tavisk_file_dialog.h"

namespace Zozur {

namespace {

const char kFkdExtension[] = ".fkd";
const char kFkdFilter[] = "Film keys params files (*.fkd)|*.fkd||";

// Columns of an item, counted back from its right edge.
enum { kHeightColumn = 120, kNormalColumn = 100, kHighlightColumn = 60, kCheckColumn = 15, kCheckSize = 15 };
constexpr int kHeightEditWidth = 20;

}  // namespace

// --- Check box -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFilterDlgCheckbox, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CFilterDlgCheckbox::SetKind(int kind, FilmKeyDisplayParams* records) {
  m_kind = kind;
  m_records = records;
}

void CFilterDlgCheckbox::Toggle() {
  if (m_kind < 0 || m_kind >= KEY_KIND_RECORDS || !m_records) return;
  FilmKeyDisplayParams& record = m_records[m_kind];
  record.visible = !record.visible;
  SetCheck(record.visible ? BST_CHECKED : BST_UNCHECKED);
}

void CFilterDlgCheckbox::OnLButtonDown(UINT flags, CPoint point) {
  CButton::OnLButtonDown(flags, point);
  m_pressed = true;
  Toggle();
}

void CFilterDlgCheckbox::OnLButtonDblClk(UINT flags, CPoint point) {
  CButton::OnLButtonDblClk(flags, point);
  m_pressed = true;
  Toggle();
}

void CFilterDlgCheckbox::OnLButtonUp(UINT flags, CPoint point) {
  CButton::OnLButtonUp(flags, point);
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  if (m_pressed && !client.PtInRect(point)) Toggle();
  m_pressed = false;
}

// --- The list ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKeyFiltersListBox, CListBox)
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKeyFiltersListBox::CKeyFiltersListBox() = default;

CKeyFiltersListBox::~CKeyFiltersListBox() { DestroyCheckboxes(); }

int CKeyFiltersListBox::KindOf(int item) const {
  if (item < 0 || item >= GetCount()) return -1;
  const intptr_t kind = reinterpret_cast<intptr_t>(GetItemDataPtr(item));
  return kind >= 0 && kind < KEY_KIND_RECORDS ? static_cast<int>(kind) : -1;
}

void CKeyFiltersListBox::CreateCheckboxes() {
  DestroyCheckboxes();
  if (!GetSafeHwnd()) return;
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) {
    auto box = std::make_unique<CFilterDlgCheckbox>();
    if (!box->Create("", WS_CHILD | BS_CHECKBOX, CRect(0, 0, kCheckSize, kCheckSize), this, static_cast<UINT>(kind)))
      continue;
    box->SetKind(kind, m_records);
    m_boxes[kind] = std::move(box);
  }
  m_heightEdit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 20, kCheckSize), this, IDC_KEYS_HEIGHT_EDIT);
  SyncCheckboxes();
}

void CKeyFiltersListBox::DestroyCheckboxes() {
  for (auto& box : m_boxes) box.reset();
  if (m_heightEdit.GetSafeHwnd()) m_heightEdit.DestroyWindow();
  m_editItem = -1;
}

void CKeyFiltersListBox::SyncCheckboxes() {
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind)
    if (m_boxes[kind] && m_records) m_boxes[kind]->SetCheck(m_records[kind].visible ? BST_CHECKED : BST_UNCHECKED);
}

void CKeyFiltersListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  const int kind = KindOf(static_cast<int>(item->itemID));
  if (kind < 0 || !m_records) return;
  const FilmKeyDisplayParams& record = m_records[kind];
  CDC* dc = CDC::FromHandle(item->hDC);
  const RECT& r = item->rcItem;
  CPen pen(PS_SOLID, 1, (item->itemState & ODS_SELECTED) ? RGB(0, 0, 0) : RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&pen);
  HGDIOBJ oldBrush = ::SelectObject(item->hDC, GetStockObject(HOLLOW_BRUSH));
  dc->Rectangle(&r);
  const COLORREF oldColor = dc->GetTextColor();
  dc->TextOut(r.left + 1, r.top + 1, record.name);
  dc->TextOut(r.right - kHeightColumn, r.top + 1, std::to_string(record.rectHeight));
  dc->SetTextColor(record.normalColor);
  dc->TextOut(r.right - kNormalColumn, r.top + 1, "Normal");
  dc->SetTextColor(record.highlightColor);
  dc->TextOut(r.right - kHighlightColumn, r.top + 1, "Highlight");
  dc->SetTextColor(oldColor);
  ::SelectObject(item->hDC, oldBrush);
  dc->SelectObject(oldPen);
  if (CFilterDlgCheckbox* box = Checkbox(kind)) {
    box->MoveWindow(r.right - kCheckColumn, r.top, kCheckSize, kCheckSize);
    box->ShowWindow(SW_SHOW);
  }
}

void CKeyFiltersListBox::OnLButtonDown(UINT flags, CPoint point) {
  EndHeightEdit();
  CListBox::OnLButtonDown(flags, point);
}

void CKeyFiltersListBox::OnLButtonDblClk(UINT, CPoint point) {
  if (!m_records) return;
  for (int item = 0; item < GetCount(); ++item) {
    CRect rect;
    if (GetItemRect(item, &rect) == LB_ERR || !rect.PtInRect(point)) continue;
    const int kind = KindOf(item);
    if (kind < 0) return;
    FilmKeyDisplayParams& record = m_records[kind];
    const int x = point.x, r = rect.right;
    if (x >= r - kHeightColumn && x < r - kNormalColumn) {
      if (!m_heightEdit.GetSafeHwnd()) return;
      m_editItem = item;
      m_heightEdit.SetWindowText(std::to_string(record.rectHeight).c_str());
      m_heightEdit.MoveWindow(r - kHeightColumn, rect.top, kHeightEditWidth, rect.Height());
      ::SetWindowPos(m_heightEdit.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      m_heightEdit.ShowWindow(SW_SHOW);
      m_heightEdit.SetSel(0, -1);
      m_heightEdit.SendMessage(EM_SCROLLCARET, 0, 0);
      m_heightEdit.SetFocus();
    } else if (x >= r - kNormalColumn && x < r - kCheckColumn) {
      COLORREF& color = x < r - kHighlightColumn ? record.normalColor : record.highlightColor;
      CColorDialog dialog(color, CC_FULLOPEN | CC_ANYCOLOR, this);
      if (dialog.DoModal() == IDOK) {
        color = dialog.GetColor();
        Invalidate();
      }
    }
    return;
  }
}

void CKeyFiltersListBox::EndHeightEdit() {
  if (m_editItem == -1) return;
  const int kind = KindOf(m_editItem);
  m_editItem = -1;
  int height = 0;
  if (kind >= 0 && m_records && ReadWholeNumber(m_heightEdit.GetWindowText(), &height) && height > 0)
    m_records[kind].rectHeight = height;
  m_heightEdit.ShowWindow(SW_HIDE);
  Invalidate();
}

// --- The dialog ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKeysFilterDlg, CDialog)
ON_BN_CLICKED(IDC_KEYS_DEFAULTS, OnDefaults)
ON_BN_CLICKED(IDC_KEYS_EXPORT, OnExport)
ON_BN_CLICKED(IDC_KEYS_IMPORT, OnImport)
END_MESSAGE_MAP()

CKeysFilterDlg::CKeysFilterDlg(CZozurMainCtrl* timeline, CWnd* parent)
    : CDialog(IDD_KEYS_FILTER, parent), m_timeline(timeline) {
  m_list.SetRecords(m_records);
}

void CKeysFilterDlg::SetTrack(CFilmTrack* track) {
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind)
    m_allowed[kind] = track && FilmTrackAllows(track->trackClass, kind) ? 1 : 0;
}

void CKeysFilterDlg::SetRecords(const FilmKeyDisplayParams* records) {
  if (!records) return;
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) m_records[kind] = records[kind];
}

void CKeysFilterDlg::GetRecords(FilmKeyDisplayParams* records) const {
  if (!records) return;
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) records[kind] = m_records[kind];
}

void CKeysFilterDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_KEYS_LIST, m_list);
  DDX_Check(exchange, IDC_KEYS_APPLY_ALL, m_applyToAll);
}

BOOL CKeysFilterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  FillList();
  m_list.CreateCheckboxes();
  return TRUE;
}

void CKeysFilterDlg::FillList() {
  if (!m_list.GetSafeHwnd()) return;
  const int selectedKind = m_list.KindOf(m_list.GetCurSel());
  m_list.SetRedraw(FALSE);
  m_list.ResetContent();
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) {
    if (!m_allowed[kind]) continue;
    const int item = m_list.AddString(m_records[kind].name.c_str());
    m_list.SetItemDataPtr(item, reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
    if (kind == selectedKind) m_list.SetCurSel(item);
  }
  m_list.SetRedraw(TRUE);
}

void CKeysFilterDlg::OnDefaults() {
  if (!m_timeline) return;
  m_timeline->LoadDefaultKeysParams(m_records);
  m_list.DestroyCheckboxes();
  FillList();
  m_list.CreateCheckboxes();
}

void CKeysFilterDlg::OnExport() {
  if (!m_timeline) return;
  CTaviskFileDialog dialog(FALSE, kFkdExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFkdFilter, this);
  if (dialog.DoModal() != IDOK) return;
  // The file is written from the timeline's records; a failed write leaves
  // them as they were.
  FilmKeyDisplayParams* records = m_timeline->GetKeyDisplayParams(0);
  FilmKeyDisplayParams before[KEY_KIND_RECORDS];
  for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) before[kind] = records[kind];
  GetRecords(records);
  if (!m_timeline->WriteKeysParamsFile(dialog.GetRelativePathName().c_str())) {
    for (int kind = 0; kind < KEY_KIND_RECORDS; ++kind) records[kind] = before[kind];
    AfxMessageBox("Export failed", MB_OK);
  }
}

void CKeysFilterDlg::OnImport() {
  if (!m_timeline) return;
  CTaviskFileDialog dialog(TRUE, kFkdExtension, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFkdFilter, this);
  if (dialog.DoModal() != IDOK) return;
  FilmKeyDisplayParams* records = m_timeline->GetKeyDisplayParams(0);
  if (!m_timeline->ReadKeysParamsFile(dialog.GetRelativePathName().c_str(), records)) {
    AfxMessageBox("Import failed", MB_OK);
    return;
  }
  SetRecords(records);
  m_list.SyncCheckboxes();
  m_list.Invalidate();
}

}  // namespace Zozur
