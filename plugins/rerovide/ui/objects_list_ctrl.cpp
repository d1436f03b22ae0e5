#include "plugins/rerovide/ui/objects_list_ctrl.h"

#include <algorithm>
#include <cstdio>

#include "platform/mfc/msgbox.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/controls/in_place_edit.h"
#include "shared/log/log.h"
#include "shared/props/member.h"

namespace Rerovide {

namespace {

// The generation attributes the grid knows, with their header pictures.
struct KnownAttribute {
  const char* name;
  UINT bitmap;
};
const KnownAttribute kKnownAttributes[10] = {
    {"priority", 2210},     {"rand factor", 2215},  {"size base", 2211}, {"distance", 2212},
    {"size top", 2213},     {"scale max", 2217},    {"scale min", 2216}, {"max slope [deg]", 2218},
    {"altitude max", 2219}, {"altitude min", 2220},
};

int KnownIndex(const std::string& name) {
  for (int i = 0; i < 10; ++i)
    if (name == kKnownAttributes[i].name) return i;
  return -1;
}

bool IsMouseMessage(UINT message) {
  return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_LBUTTONDBLCLK;
}

}  // namespace

BEGIN_MESSAGE_MAP(CRerovideObjectsListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITA, OnBeginLabelEdit)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDITA, OnEndLabelEdit)
END_MESSAGE_MAP()

CRerovideObjectsListCtrl::~CRerovideObjectsListCtrl() { CInPlaceEdit::DeleteInstance(); }

void CRerovideObjectsListCtrl::BuildColumns(const std::vector<GenerationAttribute>& attributes) {
  if (!GetSafeHwnd()) return;
  if (!m_initialised) {
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 10; ++i) m_bitmaps[i].LoadBitmap(kKnownAttributes[i].bitmap);
    m_tips.Create(this);
    m_initialised = 1;
  } else {
    while (DeleteColumn(0)) {
    }
  }
  InsertColumn(0, "Object", LVCFMT_LEFT, 80);
  m_columnNames.clear();
  for (const GenerationAttribute& attribute : attributes) {
    if (!attribute.enabled) continue;
    m_columnNames.push_back(attribute.name);
    InsertColumn(static_cast<int>(m_columnNames.size()), attribute.name.c_str(), LVCFMT_LEFT, 50);
  }
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header) return;
  header->SetBitmapMargin(2);
  m_tipColumns.clear();
  AddHeaderTip(*header, 0);
  for (size_t c = 0; c < m_columnNames.size(); ++c) {
    const int known = KnownIndex(m_columnNames[c]);
    if (known < 0) continue;
    // The picture alone, centred; the name stays the column's text and tip.
    HDITEM item = {};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    item.fmt = HDF_BITMAP | HDF_CENTER;
    item.hbm = static_cast<HBITMAP>(m_bitmaps[known].GetSafeHandle());
    header->SetItem(static_cast<int>(c) + 1, &item);
    AddHeaderTip(*header, static_cast<int>(c) + 1);
  }
  // Tools of columns no longer there cover nothing.
  const RECT none{0, 0, 0, 0};
  for (int id = static_cast<int>(m_columnNames.size()) + 2; id <= m_tipIds; ++id)
    m_tips.SetToolRect(header, static_cast<UINT_PTR>(id), &none);
}

void CRerovideObjectsListCtrl::AddHeaderTip(CHeaderCtrl& header, int column) {
  char text[80] = "";
  HDITEM item = {};
  item.mask = HDI_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  header.GetItem(column, &item);
  text[sizeof text - 1] = '\0';
  RECT rect{0, 0, 0, 0};
  header.GetItemRect(column, &rect);
  m_tips.AddTool(&header, text, &rect, static_cast<UINT_PTR>(column) + 1);
  m_tipColumns.push_back(column);
  m_tipIds = std::max(m_tipIds, column + 1);
}

void CRerovideObjectsListCtrl::PlaceHeaderTips() {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header) return;
  for (int column : m_tipColumns) {
    RECT rect{0, 0, 0, 0};
    header->GetItemRect(column, &rect);
    m_tips.SetToolRect(header, static_cast<UINT_PTR>(column) + 1, &rect);
  }
}

BOOL CRerovideObjectsListCtrl::PreTranslateMessage(MSG* message) {
  if (message && m_tips.GetSafeHwnd() && IsMouseMessage(message->message)) m_tips.RelayEvent(message);
  return CListCtrl::PreTranslateMessage(message);
}

void CRerovideObjectsListCtrl::FillList(IRerovideTool* tool) {
  if (!GetSafeHwnd()) return;
  SetRedraw(FALSE);
  DeleteAllItems();
  std::vector<IRerovideObject*> chosen;
  if (tool) chosen = tool->GetTypes();
  int row = 0;
  for (IRerovideObject* type : Plugin().Types()) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<LPSTR>(type->GetName());
    item.lParam = reinterpret_cast<LPARAM>(type);
    row = InsertItem(&item);
    if (row < 0) break;
    SetCheck(row, std::find(chosen.begin(), chosen.end(), type) != chosen.end());
    for (size_t c = 0; c < m_columnNames.size(); ++c) {
      const CMember* member = type->FindMember(m_columnNames[c].c_str());
      std::string text = "---";
      if (member && member->GetType() == MEMBER_FLOAT) {
        char number[64];
        std::snprintf(number, sizeof number, "%7.2f", static_cast<double>(member->GetValue().GetFloat()));
        text = number;
      } else if (member) {
        member->GetValue().GetText(text);
      }
      SetItemText(row, static_cast<int>(c) + 1, text.c_str());
    }
    ++row;
  }
  SetRedraw(TRUE);
}

void CRerovideObjectsListCtrl::SyncToolTypes(IRerovideTool* tool) {
  if (!tool) return;
  for (int row = 0; row < GetItemCount(); ++row) {
    IRerovideObject* type = GetItemType(row);
    if (!type) continue;
    if (GetCheck(row))
      tool->AddType(type);
    else
      tool->RemoveType(type);
  }
}

IRerovideObject* CRerovideObjectsListCtrl::GetItemType(int row) const {
  if (!GetSafeHwnd() || row < 0 || row >= GetItemCount()) return nullptr;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!GetItem(&item)) return nullptr;
  return reinterpret_cast<IRerovideObject*>(item.lParam);
}

CMember* CRerovideObjectsListCtrl::GetAttrib(int row, int column) {
  const int columns = static_cast<int>(::SendMessageA(m_hWnd, LVM_GETCOLUMNCOUNT, 0, 0));
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= columns) {
    Console_Printf("[CRerovideObjectsListCtrl::GetAttrib] invalid data %d,%d\n", row, column);
    return nullptr;
  }
  IRerovideObject* type = GetItemType(row);
  if (!type || column == 0 || static_cast<size_t>(column) > m_columnNames.size()) return nullptr;
  return type->FindMember(m_columnNames[static_cast<size_t>(column) - 1].c_str());
}

bool CRerovideObjectsListCtrl::CellAt(CPoint point, int* row, int* column) const {
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return false;
  const int hit = HitTest(point);
  if (hit < 0) return false;
  CRect bounds;
  if (!GetItemRect(hit, &bounds, LVIR_BOUNDS)) return false;
  if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top || point.y >= bounds.bottom)
    return false;
  const int columns = static_cast<int>(::SendMessageA(m_hWnd, LVM_GETCOLUMNCOUNT, 0, 0));
  int left = bounds.left;
  for (int c = 0; c < columns; ++c) {
    const int width = GetColumnWidth(c);
    if (point.x >= left && point.x <= left + width) {
      *row = hit;
      *column = c;
      return true;
    }
    left += width;
  }
  return false;
}

void CRerovideObjectsListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  int row = -1, column = -1;
  if (!CellAt(point, &row, &column)) return;
  IRerovideObject* type = GetItemType(row);
  if (column == 0 && type && type->GetEngineIndex() == kNoEngineIndex) {
    // An unlinked type cannot be planted: the user is sent to its properties.
    SetCheck(row, FALSE);
    Plugin().SetPropertiesObject(type, true);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    AfxMessageBox(type->IsTree() ? "There cannot be 2 tree objects using the same 3da."
                                 : "There cannot be 2 grass objects using the same material and texture mapping "
                                   "coordinates");
    return;
  }
  const HWND self = m_hWnd;
  Default();
  if (!::IsWindow(self) || column == 0 || (flags & (MK_SHIFT | MK_CONTROL))) return;
  if (!(GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) || !(GetStyle() & LVS_EDITLABELS)) return;
  CMember* member = GetAttrib(row, column);
  // A type without the member shows "---" and has nothing to edit.
  if (!member) return;
  switch (member->GetType()) {
    case MEMBER_INT:
      m_validChars = "-0123456789";
      break;
    case MEMBER_FLOAT:
      m_validChars = "-.0123456789";
      break;
    case MEMBER_STRING:
      m_validChars.clear();
      break;
    default:
      Console_Printf("[CRerovideObjectsListCtrl::OnLButtonDown] unsupported attrib type\n");
      return;
  }
  StartCellEdit(row, column);
}

void CRerovideObjectsListCtrl::StartCellEdit(int row, int column) {
  CRect cell;
  if (!GetSubItemRect(row, column, LVIR_BOUNDS, cell)) return;
  CRect client;
  GetClientRect(&client);
  // The column comes into view: its left edge at the left when that is
  // hidden, else its right edge at the right.
  int shift = 0;
  if (cell.left < client.left)
    shift = cell.left - client.left;
  else if (cell.right > client.right)
    shift = cell.right - client.right;
  if (shift != 0) {
    Scroll(CSize(shift, 0));
    if (!GetSubItemRect(row, column, LVIR_BOUNDS, cell)) return;
  }
  if (cell.left < client.left) cell.left = client.left;
  if (cell.right > client.right) cell.right = client.right;
  CInPlaceEdit::GetInstance()->ShowEditCtrl(kEditStyle, cell, this, static_cast<UINT>(GetDlgCtrlID()), row,
                                            column, m_validChars, GetItemText(row, column));
}

void CRerovideObjectsListCtrl::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  const int row = info->item.iItem, column = info->item.iSubItem;
  // A cancelled edit of the list's own labels gives no text: nothing changes.
  if (!info->item.pszText) return;
  IRerovideObject* type = GetItemType(row);
  if (!type) return;
  SetItemText(row, column, info->item.pszText);
  if (column != 0) {
    CMember* member = GetAttrib(row, column);
    if (!member) return;
    member->GetValue().SetFromText(info->item.pszText);
  } else {
    type->SetName(info->item.pszText);
  }
  Plugin().OnObjectChanged(type, false);
}

void CRerovideObjectsListCtrl::OnBeginLabelEdit(NMHDR*, LRESULT* result) { *result = 0; }

BOOL CRerovideObjectsListCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // End of a cell edit from the in-place box, a child of the list (the
  // list's own label edits come back reflected, through the message map).
  if (message == WM_NOTIFY && lParam) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == LVN_ENDLABELEDITA) {
      OnEndLabelEdit(header, result);
      return TRUE;
    }
    if (header->code == LVN_BEGINLABELEDITA) {
      OnBeginLabelEdit(header, result);
      return TRUE;
    }
    // A divider drag ended: the list takes the width, then the tips follow.
    if (header->code == HDN_ENDTRACKA || header->code == HDN_ENDTRACKW) {
      const BOOL handled = CListCtrl::OnWndMsg(message, wParam, lParam, result);
      PlaceHeaderTips();
      return handled;
    }
  }
  return CListCtrl::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace Rerovide
