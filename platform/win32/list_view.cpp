#include "platform/win32/list_view.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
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

RECT SubItemRect(const ListState& list, int row, int column) {
  RECT rect;
  rect.top = row * LV_ROW_HEIGHT;
  rect.bottom = rect.top + LV_ROW_HEIGHT;
  if (column < 0) {
    rect.left = 0;
    rect.right = TotalWidth(list);
  } else {
    rect.left = ColumnLeft(list, column);
    rect.right = rect.left + list.widths[static_cast<size_t>(column)];
  }
  return rect;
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
  const int x = info->pt.x, y = info->pt.y;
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
      if (x >= left && x < right) info->flags = LVHT_ONITEMICON;
      if (x >= stateLeft && x < left) info->flags = LVHT_ONITEMSTATEICON;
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
  const int perPage = std::max(0, static_cast<int>(client.bottom - client.top) / LV_ROW_HEIGHT);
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
        text.left = right;
      }
      SetTextColor(dc, sub.clrText);
      SetBkColor(dc, sub.clrTextBk);
      DrawTextA(dc, CellText(data, column).c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
  }
  EndPaint(window, &paint);
}

void Click(HWND window, LPARAM point, UINT code) {
  SetFocus(window);
  LVHITTESTINFO hit = {};
  hit.pt.x = GET_X_LPARAM(point);
  hit.pt.y = GET_Y_LPARAM(point);
  HitTest(State(window), &hit);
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
      for (Row& row : list.rows)
        if (row.texts.size() > at) row.texts.insert(row.texts.begin() + static_cast<ptrdiff_t>(at), "");
      return static_cast<LRESULT>(at);
    }
    case LVM_GETCOLUMNCOUNT:
      return static_cast<LRESULT>(list.widths.size());
    case LVM_SETCOLUMNWIDTH:
      if (wParam >= list.widths.size()) return FALSE;
      list.widths[wParam] = std::max(0, static_cast<int>(lParam));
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
        if (code == LVIR_ICON) {
          rect->left = left;
          rect->right = right;
        } else {
          rect->left = right;
          rect->right = list.widths.empty() ? right : list.widths[0];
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
    case LVM_GETCOUNTPERPAGE: {
      RECT client;
      GetClientRect(window, &client);
      return std::max(0, static_cast<int>(client.bottom - client.top) / LV_ROW_HEIGHT);
    }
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
