#include "platform/win32/list_view.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/header.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"

struct IMAGELIST {
  int width;
  int height;
  UINT flags;
  int count;
};

namespace {

std::unordered_set<HIMAGELIST>& ImageLists() {
  static std::unordered_set<HIMAGELIST> lists;
  return lists;
}

bool ValidList(HIMAGELIST list) { return list && ImageLists().count(list) != 0; }

struct Row {
  std::vector<std::string> texts;  // one per column, at least one
  int image = -1;
  UINT state = 0;
  int indent = 0;
  LPARAM param = 0;
};

struct ListState {
  std::vector<int> widths;  // column widths
  std::vector<std::string> headings;  // column texts
  HWND header = nullptr;  // made on the first LVM_GETHEADER
  int scrollX = 0;
  HWND edit = nullptr;   // the label being edited
  int editRow = -1;
  int pendingEdit = -1;  // the row whose label edit waits for the double-click time
  std::vector<Row> rows;
  DWORD exStyle = 0;
  HIMAGELIST images[3] = {};
  bool redraw = true;
};

std::unordered_map<HWND, ListState>& Lists() {
  static std::unordered_map<HWND, ListState> lists;
  return lists;
}

ListState& State(HWND window) { return Lists()[window]; }

bool ValidRow(const ListState& list, intptr_t row) {
  return row >= 0 && static_cast<size_t>(row) < list.rows.size();
}

LRESULT Notify(HWND window, NMHDR* header, UINT code) {
  header->hwndFrom = window;
  header->idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(window, GWLP_ID));
  header->code = code;
  HWND parent = GetParent(window);
  return parent ? SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

// Sets row `row`'s state bits in `mask` to `state` and reports the change
// as LVN_ITEMCHANGED.
void ChangeState(HWND window, int row, UINT state, UINT mask) {
  ListState& list = State(window);
  if (!ValidRow(list, row)) return;
  const UINT old = list.rows[static_cast<size_t>(row)].state;
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return;
  list.rows[static_cast<size_t>(row)].state = now;
  NMLISTVIEW change = {};
  change.iItem = row;
  change.uNewState = now;
  change.uOldState = old;
  change.uChanged = LVIF_STATE;
  Notify(window, &change.hdr, LVN_ITEMCHANGED);
}

// Selects `row` alone (a single-selection click).
void SelectOnly(HWND window, int row) {
  // Rows may go while the parent handles a change: check again each time.
  for (int i = 0; ValidRow(State(window), i); ++i)
    if (i != row) ChangeState(window, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ChangeState(window, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

int ColumnLeft(const ListState& list, int column) {
  int left = 0;
  for (int i = 0; i < column; ++i) left += list.widths[static_cast<size_t>(i)];
  return left;
}

int TotalWidth(const ListState& list) { return ColumnLeft(list, static_cast<int>(list.widths.size())); }

// Where the rows start.
int RowsTop(const ListState& list) { return list.header ? headless::kHeaderHeight : 0; }

RECT SubItemRect(const ListState& list, int row, int column) {
  RECT rect;
  rect.top = RowsTop(list) + row * LV_ROW_HEIGHT;
  rect.bottom = rect.top + LV_ROW_HEIGHT;
  if (column < 0) {
    rect.left = 0;
    rect.right = TotalWidth(list);
  } else {
    rect.left = ColumnLeft(list, column);
    rect.right = rect.left + list.widths[static_cast<size_t>(column)];
  }
  rect.left -= list.scrollX;
  rect.right -= list.scrollX;
  return rect;
}

int PerPage(HWND window, const ListState& list) {
  RECT client;
  GetClientRect(window, &client);
  return std::max(0, static_cast<int>(client.bottom - client.top - RowsTop(list)) / LV_ROW_HEIGHT);
}

// The header spans the client width from the scrolled left edge.
void PlaceHeader(HWND window, const ListState& list) {
  if (!list.header) return;
  RECT client;
  GetClientRect(window, &client);
  SetWindowPos(list.header, nullptr, -list.scrollX, 0, static_cast<int>(client.right) + list.scrollX,
               headless::kHeaderHeight, SWP_NOZORDER);
}

// Keeps the sideways scroll within the columns.
void ClampScroll(HWND window, ListState& list) {
  RECT client;
  GetClientRect(window, &client);
  list.scrollX = std::max(0, std::min(list.scrollX, TotalWidth(list) - static_cast<int>(client.right)));
}

void HeaderItemFromColumn(const ListState& list, size_t column, HDITEMA* item) {
  item->mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item->pszText = const_cast<LPSTR>(list.headings[column].c_str());
  item->cxy = list.widths[column];
  item->fmt = HDF_LEFT | HDF_STRING;
}

HWND MakeHeader(HWND window) {
  headless::RegisterHeaderClass();
  HWND header = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, headless::kHeaderHeight,
                                window, nullptr, nullptr, nullptr);
  if (!header) return nullptr;
  ListState& now = State(window);
  for (size_t column = 0; column < now.widths.size(); ++column) {
    HDITEMA item = {};
    HeaderItemFromColumn(now, column, &item);
    SendMessageA(header, HDM_INSERTITEMA, column, reinterpret_cast<LPARAM>(&item));
  }
  now.header = header;
  PlaceHeader(window, now);
  InvalidateRect(window, nullptr, TRUE);
  return header;
}

// Header notifications: a width change moves the column; both go on to the
// list's parent.
LRESULT FromHeader(HWND window, WPARAM wParam, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const NMHEADERA*>(lParam);
  ListState& list = State(window);
  if (notice && notice->hdr.hwndFrom == list.header &&
      (notice->hdr.code == HDN_ITEMCHANGEDA || notice->hdr.code == HDN_ITEMCHANGEDW) && notice->pitem &&
      (notice->pitem->mask & HDI_WIDTH) && notice->iItem >= 0 &&
      static_cast<size_t>(notice->iItem) < list.widths.size()) {
    list.widths[static_cast<size_t>(notice->iItem)] = std::max(0, notice->pitem->cxy);
    ClampScroll(window, list);
    PlaceHeader(window, list);
    InvalidateRect(window, nullptr, TRUE);
  }
  HWND parent = GetParent(window);
  return parent ? SendMessageA(parent, WM_NOTIFY, wParam, lParam) : 0;
}

bool HasCheckBoxes(const ListState& list) { return (list.exStyle & LVS_EX_CHECKBOXES) != 0; }

// The left edge of row `row`'s check box and of its image in column 0, and
// where its text starts.
void ImageSpan(const ListState& list, int row, int* stateLeft, int* left, int* right) {
  *stateLeft = list.rows[static_cast<size_t>(row)].indent * LV_INDENT_WIDTH;
  *left = *stateLeft + (HasCheckBoxes(list) ? LV_IMAGE_WIDTH : 0);
  *right = *left + (list.images[LVSIL_SMALL] ? LV_IMAGE_WIDTH : 0);
}
void ImageSpan(const ListState& list, int row, int* left, int* right) {
  int stateLeft;
  ImageSpan(list, row, &stateLeft, left, right);
}

void HitTest(const ListState& list, LVHITTESTINFO* info) {
  info->iItem = -1;
  info->iSubItem = -1;
  info->flags = LVHT_NOWHERE;
  const int x = info->pt.x, y = info->pt.y - RowsTop(list);
  if (y < 0 || x < 0) return;
  const int row = y / LV_ROW_HEIGHT;
  if (!ValidRow(list, row)) return;
  for (size_t column = 0; column < list.widths.size(); ++column) {
    const RECT rect = SubItemRect(list, row, static_cast<int>(column));
    if (x < rect.left || x >= rect.right) continue;
    info->iItem = row;
    info->iSubItem = static_cast<int>(column);
    info->flags = LVHT_ONITEMLABEL;
    if (column == 0) {
      int stateLeft, left, right;
      ImageSpan(list, row, &stateLeft, &left, &right);
      const int offset = x - static_cast<int>(rect.left);
      if (offset >= left && offset < right) info->flags = LVHT_ONITEMICON;
      if (offset >= stateLeft && offset < left) info->flags = LVHT_ONITEMSTATEICON;
    }
    return;
  }
}

std::string& CellText(Row& row, size_t column) {
  if (row.texts.size() <= column) row.texts.resize(column + 1);
  return row.texts[column];
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  ListState& list = State(window);
  if (!list.redraw) {
    EndPaint(window, &paint);
    return;
  }
  RECT client;
  GetClientRect(window, &client);
  NMLVCUSTOMDRAW draw = {};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = client;
  draw.nmcd.dwDrawStage = CDDS_PREPAINT;
  const LRESULT wanted = Notify(window, &draw.nmcd.hdr, NM_CUSTOMDRAW);
  const int perPage = PerPage(window, list);
  for (int row = 0; row < perPage; ++row) {
    if (!ValidRow(State(window), row)) break;
    const bool selected = (State(window).rows[static_cast<size_t>(row)].state & LVIS_SELECTED) != 0;
    LRESULT itemWanted = 0;
    if (wanted & CDRF_NOTIFYITEMDRAW) {
      NMLVCUSTOMDRAW item = {};
      item.nmcd.hdc = dc;
      item.nmcd.rc = SubItemRect(State(window), row, -1);
      item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
      item.nmcd.uItemState = selected ? ODS_SELECTED : 0;
      itemWanted = Notify(window, &item.nmcd.hdr, NM_CUSTOMDRAW);
    }
    for (size_t column = 0; column < State(window).widths.size(); ++column) {
      if (!ValidRow(State(window), row)) break;
      NMLVCUSTOMDRAW sub = {};
      sub.nmcd.hdc = dc;
      sub.nmcd.rc = SubItemRect(State(window), row, static_cast<int>(column));
      sub.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
      sub.iSubItem = static_cast<int>(column);
      sub.clrText = selected ? LV_SELECTED_TEXT_COLOR : LV_DEFAULT_TEXT_COLOR;
      sub.clrTextBk = selected ? LV_SELECTED_BK_COLOR : LV_DEFAULT_BK_COLOR;
      if (itemWanted & CDRF_NOTIFYSUBITEMDRAW) {
        sub.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        if (Notify(window, &sub.nmcd.hdr, NM_CUSTOMDRAW) & CDRF_SKIPDEFAULT) continue;
        if (!ValidRow(State(window), row)) break;
      }
      Row& data = State(window).rows[static_cast<size_t>(row)];
      RECT text = sub.nmcd.rc;
      if (column == 0) {
        int left, right;
        ImageSpan(State(window), row, &left, &right);
        text.left += right;
      }
      SetTextColor(dc, sub.clrText);
      SetBkColor(dc, sub.clrTextBk);
      DrawTextA(dc, CellText(data, column).c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
  }
  EndPaint(window, &paint);
}

constexpr UINT_PTR kLabelEditTimer = 0x4C45;
constexpr UINT kDoubleClickTime = 500;

struct LabelEdit {
  HWND list;
  WNDPROC original;
};

std::unordered_map<HWND, LabelEdit>& LabelEdits() {
  static std::unordered_map<HWND, LabelEdit> edits;
  return edits;
}

// Ends the label edit, with the box's text when `accept`, and removes the box.
void EndLabelEdit(HWND window, bool accept) {
  ListState& list = State(window);
  const HWND edit = list.edit;
  const int row = list.editRow;
  if (!edit) return;
  list.edit = nullptr;
  list.editRow = -1;
  std::string text;
  if (IsWindow(edit)) {
    text.resize(static_cast<size_t>(std::max(0, GetWindowTextLengthA(edit))) + 1);
    text.resize(static_cast<size_t>(GetWindowTextA(edit, &text[0], static_cast<int>(text.size()))));
  }
  std::string buffer = text + '\0';
  NMLVDISPINFOA info = {};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.pszText = accept ? &buffer[0] : nullptr;
  info.item.cchTextMax = static_cast<int>(buffer.size());
  const LRESULT keep = Notify(window, &info.hdr, LVN_ENDLABELEDITA);
  if (IsWindow(edit)) DestroyWindow(edit);
  if (accept && keep && IsWindow(window) && ValidRow(State(window), row)) {
    CellText(State(window).rows[static_cast<size_t>(row)], 0) = text;
    InvalidateRect(window, nullptr, TRUE);
  }
}

// The edit box's own procedure first: Enter and Esc end the edit.
LRESULT CALLBACK LabelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = LabelEdits().find(edit);
  if (found == LabelEdits().end()) return DefWindowProcA(edit, message, wParam, lParam);
  const LabelEdit entry = found->second;
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    EndLabelEdit(entry.list, wParam == VK_RETURN);
    return 0;
  }
  if (message == WM_NCDESTROY) LabelEdits().erase(edit);
  return entry.original(edit, message, wParam, lParam);
}

// Starts editing row `row`'s label unless the parent refuses; the box or null.
HWND BeginLabelEdit(HWND window, int row) {
  if (!(GetWindowLongPtrA(window, GWL_STYLE) & LVS_EDITLABELS) || !ValidRow(State(window), row)) return nullptr;
  EndLabelEdit(window, true);
  if (!IsWindow(window) || !ValidRow(State(window), row)) return nullptr;
  Row& data = State(window).rows[static_cast<size_t>(row)];
  std::string buffer = CellText(data, 0) + '\0';
  NMLVDISPINFOA info = {};
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = row;
  info.item.pszText = &buffer[0];
  info.item.cchTextMax = static_cast<int>(buffer.size());
  info.item.lParam = data.param;
  if (Notify(window, &info.hdr, LVN_BEGINLABELEDITA) != 0) return nullptr;
  if (!IsWindow(window) || !ValidRow(State(window), row)) return nullptr;
  RECT label{LVIR_LABEL, 0, 0, 0};
  SendMessageA(window, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
  const HWND edit =
      CreateWindowExA(0, "Edit", CellText(State(window).rows[static_cast<size_t>(row)], 0).c_str(),
                      WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label.left, label.top,
                      label.right - label.left, label.bottom - label.top, window, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  LabelEdits()[edit] = {window, reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC))};
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc));
  ListState& list = State(window);
  list.edit = edit;
  list.editRow = row;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

void Click(HWND window, LPARAM point, UINT code) {
  SetFocus(window);
  LVHITTESTINFO hit = {};
  hit.pt.x = GET_X_LPARAM(point);
  hit.pt.y = GET_Y_LPARAM(point);
  HitTest(State(window), &hit);
  const UINT chosen = LVIS_SELECTED | LVIS_FOCUSED;
  const bool onChosenLabel = code == NM_CLICK && hit.iSubItem == 0 && hit.flags == LVHT_ONITEMLABEL &&
                             (State(window).rows[static_cast<size_t>(hit.iItem)].state & chosen) == chosen;
  KillTimer(window, kLabelEditTimer);
  State(window).pendingEdit = -1;
  if (code == NM_CLICK && hit.flags == LVHT_ONITEMSTATEICON) {
    // A click on a check box toggles it and leaves the selection.
    const UINT ticked = INDEXTOSTATEIMAGEMASK(2);
    const bool wasTicked = (State(window).rows[static_cast<size_t>(hit.iItem)].state & LVIS_STATEIMAGEMASK) == ticked;
    ChangeState(window, hit.iItem, wasTicked ? INDEXTOSTATEIMAGEMASK(1) : ticked, LVIS_STATEIMAGEMASK);
  } else if (hit.iItem >= 0) {
    SelectOnly(window, hit.iItem);
  }
  if (!IsWindow(window)) return;
  NMITEMACTIVATE activate = {};
  activate.iItem = hit.iItem;
  activate.iSubItem = hit.iSubItem;
  activate.ptAction = hit.pt;
  Notify(window, &activate.hdr, code);
  if (onChosenLabel && IsWindow(window) && (GetWindowLongPtrA(window, GWL_STYLE) & LVS_EDITLABELS)) {
    State(window).pendingEdit = hit.iItem;
    SetTimer(window, kLabelEditTimer, kDoubleClickTime, nullptr);
  }
}

LRESULT InsertItem(ListState& list, const LVITEMA* item) {
  if (!item || item->iSubItem != 0) return -1;
  const size_t at = std::min(static_cast<size_t>(std::max(0, item->iItem)), list.rows.size());
  Row row;
  row.texts.resize(std::max<size_t>(1, list.widths.size()));
  if ((item->mask & LVIF_TEXT) && item->pszText) row.texts[0] = item->pszText;
  if (item->mask & LVIF_IMAGE) row.image = item->iImage;
  if (item->mask & LVIF_INDENT) row.indent = std::max(0, item->iIndent);
  if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
  if (HasCheckBoxes(list) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
  if (item->mask & LVIF_PARAM) row.param = item->lParam;
  list.rows.insert(list.rows.begin() + static_cast<ptrdiff_t>(at), std::move(row));
  return static_cast<LRESULT>(at);
}

LRESULT SetItem(ListState& list, const LVITEMA* item) {
  if (!item || !ValidRow(list, item->iItem) || item->iSubItem < 0) return FALSE;
  Row& row = list.rows[static_cast<size_t>(item->iItem)];
  if ((item->mask & LVIF_TEXT))
    CellText(row, static_cast<size_t>(item->iSubItem)) = item->pszText ? item->pszText : "";
  if (item->iSubItem != 0) return TRUE;
  if (item->mask & LVIF_IMAGE) row.image = item->iImage;
  if (item->mask & LVIF_INDENT) row.indent = std::max(0, item->iIndent);
  if (item->mask & LVIF_STATE) row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
  if (item->mask & LVIF_PARAM) row.param = item->lParam;
  return TRUE;
}

// Copies the text into the caller's buffer; returns the length copied.
int CopyText(const std::string& text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const int count = static_cast<int>(std::min(text.size(), static_cast<size_t>(size - 1)));
  std::copy(text.begin(), text.begin() + count, buffer);
  buffer[count] = '\0';
  return count;
}

LRESULT GetItem(ListState& list, LVITEMA* item) {
  if (!item || !ValidRow(list, item->iItem) || item->iSubItem < 0) return FALSE;
  Row& row = list.rows[static_cast<size_t>(item->iItem)];
  if (item->mask & LVIF_TEXT)
    CopyText(CellText(row, static_cast<size_t>(item->iSubItem)), item->pszText, item->cchTextMax);
  if (item->mask & LVIF_IMAGE) item->iImage = row.image;
  if (item->mask & LVIF_INDENT) item->iIndent = row.indent;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  if (item->mask & LVIF_PARAM) item->lParam = row.param;
  return TRUE;
}

LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListState& list = State(window);
  switch (message) {
    case WM_NCDESTROY:
      Lists().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETREDRAW:
      list.redraw = wParam != 0;
      if (list.redraw) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_LBUTTONDOWN:
      Click(window, lParam, NM_CLICK);
      return 0;
    case WM_LBUTTONDBLCLK:
      Click(window, lParam, NM_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      // Up and down move the selection.
      const int selected = static_cast<int>(SendMessageA(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                         LVNI_SELECTED));
      int target = selected;
      if (wParam == VK_UP) target = selected > 0 ? selected - 1 : 0;
      if (wParam == VK_DOWN) target = selected + 1;
      if (target != selected && ValidRow(list, target)) SelectOnly(window, target);
      return 0;
    }
    case LVM_INSERTCOLUMNA: {
      const auto* column = reinterpret_cast<const LVCOLUMNA*>(lParam);
      const size_t at = std::min(static_cast<size_t>(wParam), list.widths.size());
      list.widths.insert(list.widths.begin() + static_cast<ptrdiff_t>(at),
                         column && (column->mask & LVCF_WIDTH) ? std::max(0, column->cx) : 0);
      list.headings.insert(list.headings.begin() + static_cast<ptrdiff_t>(at),
                           column && (column->mask & LVCF_TEXT) && column->pszText ? column->pszText : "");
      for (Row& row : list.rows)
        if (row.texts.size() > at) row.texts.insert(row.texts.begin() + static_cast<ptrdiff_t>(at), "");
      if (list.header) {
        HDITEMA item = {};
        HeaderItemFromColumn(list, at, &item);
        SendMessageA(list.header, HDM_INSERTITEMA, at, reinterpret_cast<LPARAM>(&item));
      }
      return static_cast<LRESULT>(at);
    }
    case LVM_DELETECOLUMN: {
      if (wParam >= list.widths.size()) return FALSE;
      const auto at = static_cast<ptrdiff_t>(wParam);
      list.widths.erase(list.widths.begin() + at);
      list.headings.erase(list.headings.begin() + at);
      for (Row& row : list.rows) {
        // A row keeps at least its column-0 text, empty once every column went.
        if (row.texts.size() > wParam && (wParam > 0 || row.texts.size() > 1))
          row.texts.erase(row.texts.begin() + at);
        else if (wParam == 0)
          row.texts[0].clear();
      }
      if (list.header) SendMessageA(list.header, HDM_DELETEITEM, wParam, 0);
      ClampScroll(window, list);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNCOUNT:
      return static_cast<LRESULT>(list.widths.size());
    case LVM_SETCOLUMNWIDTH:
      if (wParam >= list.widths.size()) return FALSE;
      list.widths[wParam] = std::max(0, static_cast<int>(lParam));
      if (list.header) {
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        item.cxy = list.widths[wParam];
        SendMessageA(list.header, HDM_SETITEMA, wParam, reinterpret_cast<LPARAM>(&item));
      }
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return wParam < list.widths.size() ? list.widths[wParam] : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = list.exStyle;
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      list.exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Check boxes appear clear on rows without a state image.
      if (HasCheckBoxes(list) && !(old & LVS_EX_CHECKBOXES))
        for (Row& row : list.rows)
          if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return list.exStyle;
    case LVM_SETIMAGELIST: {
      if (wParam > LVSIL_STATE) return 0;
      HIMAGELIST old = list.images[wParam];
      list.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return wParam > LVSIL_STATE ? 0 : reinterpret_cast<LRESULT>(list.images[wParam]);
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(list.rows.size());
    case LVM_INSERTITEMA: {
      const LRESULT at = InsertItem(list, reinterpret_cast<const LVITEMA*>(lParam));
      if (at >= 0) InvalidateRect(window, nullptr, TRUE);
      return at;
    }
    case LVM_SETITEMA:
      return SetItem(list, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMA:
      return GetItem(list, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item) return FALSE;
      item->iItem = static_cast<int>(wParam);
      item->mask = LVIF_TEXT;
      return SetItem(list, item);
    }
    case LVM_GETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item || !ValidRow(list, static_cast<intptr_t>(wParam)) || item->iSubItem < 0) return 0;
      return CopyText(CellText(list.rows[wParam], static_cast<size_t>(item->iSubItem)), item->pszText,
                      item->cchTextMax);
    }
    case LVM_DELETEITEM:
      if (!ValidRow(list, static_cast<intptr_t>(wParam))) return FALSE;
      list.rows.erase(list.rows.begin() + static_cast<ptrdiff_t>(wParam));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case LVM_SETITEMCOUNT:
      // Room for that many rows; the rows themselves are not created.
      list.rows.reserve(static_cast<size_t>(wParam));
      return TRUE;
    case LVM_DELETEALLITEMS:
      list.rows.clear();
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
      if (!item) return FALSE;
      const intptr_t row = static_cast<intptr_t>(wParam);
      if (row == -1) {
        for (int i = 0; ValidRow(State(window), i); ++i) ChangeState(window, i, item->state, item->stateMask);
        return TRUE;
      }
      if (!ValidRow(list, row)) return FALSE;
      ChangeState(window, static_cast<int>(row), item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return ValidRow(list, static_cast<intptr_t>(wParam)) ? (list.rows[wParam].state & lParam) : 0;
    case LVM_GETNEXTITEM: {
      const intptr_t start = static_cast<intptr_t>(wParam);
      for (size_t i = start < 0 ? 0 : static_cast<size_t>(start) + 1; i < list.rows.size(); ++i)
        if ((list.rows[i].state & lParam) == static_cast<UINT>(lParam)) return static_cast<LRESULT>(i);
      return -1;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !ValidRow(list, static_cast<intptr_t>(wParam))) return FALSE;
      const int row = static_cast<int>(wParam);
      const int column = message == LVM_GETSUBITEMRECT ? rect->top : 0;
      const int code = rect->left;
      if (message == LVM_GETSUBITEMRECT && column > 0) {
        if (static_cast<size_t>(column) >= list.widths.size()) return FALSE;
        *rect = SubItemRect(list, row, column);
        return TRUE;
      }
      // Row bounds, or in column 0 the image or the label.
      *rect = SubItemRect(list, row, message == LVM_GETSUBITEMRECT ? 0 : -1);
      if (code == LVIR_ICON || code == LVIR_LABEL) {
        int left, right;
        ImageSpan(list, row, &left, &right);
        const LONG base = rect->left;
        if (code == LVIR_ICON) {
          rect->left = base + left;
          rect->right = base + right;
        } else {
          rect->left = base + right;
          rect->right = base + (list.widths.empty() ? right : list.widths[0]);
        }
      }
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      HitTest(list, info);
      return info->iItem;
    }
    case LVM_GETTOPINDEX:
      return 0;
    case LVM_GETCOUNTPERPAGE:
      return PerPage(window, list);
    case LVM_EDITLABELA:
      return reinterpret_cast<LRESULT>(BeginLabelEdit(window, static_cast<int>(static_cast<intptr_t>(wParam))));
    case LVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(list.edit);
    case WM_TIMER: {
      if (wParam != kLabelEditTimer) return DefWindowProcA(window, message, wParam, lParam);
      KillTimer(window, kLabelEditTimer);
      const int row = list.pendingEdit;
      list.pendingEdit = -1;
      if (ValidRow(list, row) && (list.rows[static_cast<size_t>(row)].state & LVIS_SELECTED)) BeginLabelEdit(window, row);
      return 0;
    }
    case WM_COMMAND:
      if (list.edit && reinterpret_cast<HWND>(lParam) == list.edit && HIWORD(wParam) == EN_KILLFOCUS)
        EndLabelEdit(window, true);
      return 0;
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(list.header && IsWindow(list.header) ? list.header : MakeHeader(window));
    case LVM_SCROLL:
      if (lParam != 0) return FALSE;
      list.scrollX += static_cast<int>(static_cast<intptr_t>(wParam));
      ClampScroll(window, list);
      PlaceHeader(window, list);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case WM_NOTIFY:
      return FromHeader(window, wParam, lParam);
    case WM_SIZE:
      ClampScroll(window, list);
      PlaceHeader(window, list);
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow) {
  if (width <= 0 || height <= 0 || initial < 0 || grow < 0) return nullptr;
  HIMAGELIST list = new IMAGELIST{width, height, flags, 0};
  ImageLists().insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (!ValidList(list)) return FALSE;
  ImageLists().erase(list);
  delete list;
  return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF) {
  int width = 0, height = 0, bits = 0;
  if (!ValidList(list) || !headless::BitmapInfo(bitmap, &width, &height, &bits)) return -1;
  const int added = width / list->width;
  if (added <= 0) return -1;
  const int first = list->count;
  list->count += added;
  return first;
}

int ImageList_GetImageCount(HIMAGELIST list) { return ValidList(list) ? list->count : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
  if (!ValidList(list) || !width || !height) return FALSE;
  *width = list->width;
  *height = list->height;
  return TRUE;
}

namespace headless {

void RegisterListViewClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, "SysListView32", &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &ListViewProc;
  windowClass.lpszClassName = "SysListView32";
  RegisterClassA(&windowClass);
}

int ImageListCount() { return static_cast<int>(ImageLists().size()); }

}  // namespace headless
