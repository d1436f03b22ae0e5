#include "platform/win32/list_box.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/controls.h"
#include "platform/win32/window.h"

namespace {

struct ListEntry {
  std::string text;
  LPARAM data = 0;
};

struct ListBoxState {
  std::vector<ListEntry> entries;
  int selection = LB_ERR;
  bool redraw = true;
  int itemHeight = headless::kListBoxItemHeight;
};

std::unordered_map<HWND, ListBoxState>& ListBoxes() {
  static std::unordered_map<HWND, ListBoxState> lists;
  return lists;
}

bool Valid(const ListBoxState& list, WPARAM index) { return index < list.entries.size(); }

void Changed(HWND window, const ListBoxState& list) {
  if (list.redraw) InvalidateRect(window, nullptr, TRUE);
}

bool OwnerDrawn(HWND window) { return (GetWindowLongPtrA(window, GWL_STYLE) & LBS_OWNERDRAWFIXED) != 0; }

void NotifyParent(HWND window, WORD code) {
  if (HWND parent = GetParent(window))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongPtrA(window, GWLP_ID), code),
                 reinterpret_cast<LPARAM>(window));
}

// The entry at client y, or the entry count when there is none.
WPARAM EntryAt(const ListBoxState& list, int y) {
  return y < 0 ? list.entries.size() : static_cast<WPARAM>(y / list.itemHeight);
}

RECT EntryRect(HWND window, const ListBoxState& list, int index) {
  RECT client;
  GetClientRect(window, &client);
  return {client.left, index * list.itemHeight, client.right, (index + 1) * list.itemHeight};
}

// The fixed entry height from the parent; what it leaves stays the default.
bool MeasureEntries(HWND window, ListBoxState& list) {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  if (!(style & LBS_OWNERDRAWFIXED)) return true;
  if (!(style & LBS_HASSTRINGS)) {
    std::fprintf(stderr, "ListBox: an owner-drawn list keeps its texts here; LBS_HASSTRINGS is required\n");
    return false;
  }
  MEASUREITEMSTRUCT measure = {};
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = static_cast<UINT>(GetWindowLongPtrA(window, GWLP_ID));
  measure.itemHeight = static_cast<UINT>(list.itemHeight);
  RECT client;
  GetClientRect(window, &client);
  measure.itemWidth = static_cast<UINT>(client.right - client.left);
  if (HWND parent = GetParent(window)) SendMessageA(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  if (measure.itemHeight > 0 && measure.itemHeight < 32768) list.itemHeight = static_cast<int>(measure.itemHeight);
  return true;
}

// Each entry that shows goes to the parent as WM_DRAWITEM.
void PaintEntries(HWND window, const ListBoxState& list) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  HWND parent = GetParent(window);
  for (size_t i = 0; parent && i < list.entries.size(); ++i) {
    const RECT rect = EntryRect(window, list, static_cast<int>(i));
    if (rect.top >= client.bottom) break;
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(GetWindowLongPtrA(window, GWLP_ID));
    item.itemID = static_cast<UINT>(i);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (static_cast<int>(i) == list.selection ? ODS_SELECTED : 0) |
                     (IsWindowEnabled(window) ? 0 : ODS_DISABLED);
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = rect;
    item.itemData = static_cast<ULONG_PTR>(list.entries[i].data);
    SendMessageA(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    if (!IsWindow(window)) return;
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState& list = ListBoxes()[window];
  switch (message) {
    case WM_NCDESTROY:
      ListBoxes().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_CREATE:
      return MeasureEntries(window, list) ? 0 : -1;
    case LB_ADDSTRING:
      list.entries.push_back({lParam ? reinterpret_cast<const char*>(lParam) : "", 0});
      Changed(window, list);
      return static_cast<LRESULT>(list.entries.size() - 1);
    case LB_INSERTSTRING: {
      // -1 appends; never sorted. The selection stays on its entry.
      const intptr_t at = static_cast<intptr_t>(wParam);
      if (at != -1 && (at < 0 || static_cast<size_t>(at) > list.entries.size())) return LB_ERR;
      const size_t index = at == -1 ? list.entries.size() : static_cast<size_t>(at);
      list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(index),
                          {lParam ? reinterpret_cast<const char*>(lParam) : "", 0});
      if (list.selection != LB_ERR && static_cast<size_t>(list.selection) >= index) ++list.selection;
      Changed(window, list);
      return static_cast<LRESULT>(index);
    }
    case LB_GETITEMRECT:
      if (!Valid(list, wParam) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = EntryRect(window, list, static_cast<int>(wParam));
      return 0;
    case LB_RESETCONTENT:
      list.entries.clear();
      list.selection = LB_ERR;
      Changed(window, list);
      return 0;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(list.entries.size());
    case LB_SETCURSEL:
      // -1 (or any index out of range) clears the selection.
      list.selection = Valid(list, wParam) ? static_cast<int>(wParam) : LB_ERR;
      Changed(window, list);
      return Valid(list, wParam) ? list.selection : LB_ERR;
    case LB_GETCURSEL:
      return list.selection;
    case LB_GETTEXTLEN:
      return Valid(list, wParam) ? static_cast<LRESULT>(list.entries[wParam].text.size()) : LB_ERR;
    case LB_GETTEXT:
      // The caller's buffer holds LB_GETTEXTLEN + 1 characters.
      if (!Valid(list, wParam) || !lParam) return LB_ERR;
      std::memcpy(reinterpret_cast<char*>(lParam), list.entries[wParam].text.c_str(),
                  list.entries[wParam].text.size() + 1);
      return static_cast<LRESULT>(list.entries[wParam].text.size());
    case LB_GETITEMDATA:
      return Valid(list, wParam) ? list.entries[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(list, wParam)) return LB_ERR;
      list.entries[wParam].data = lParam;
      return TRUE;
    case WM_SETREDRAW:
      list.redraw = wParam != 0;
      if (list.redraw) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      const WPARAM index = EntryAt(list, GET_Y_LPARAM(lParam));
      if (!Valid(list, index) || static_cast<int>(index) == list.selection) return 0;
      list.selection = static_cast<int>(index);
      Changed(window, list);
      if (GetWindowLongPtrA(window, GWL_STYLE) & LBS_NOTIFY) NotifyParent(window, LBN_SELCHANGE);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      // The second press of a double click: selects as a press does, then
      // reports the double click on an entry.
      const WPARAM index = EntryAt(list, GET_Y_LPARAM(lParam));
      if (!Valid(list, index)) return 0;
      const bool notify = (GetWindowLongPtrA(window, GWL_STYLE) & LBS_NOTIFY) != 0;
      if (static_cast<int>(index) != list.selection) {
        list.selection = static_cast<int>(index);
        Changed(window, list);
        if (notify) NotifyParent(window, LBN_SELCHANGE);
      }
      if (notify && IsWindow(window)) NotifyParent(window, LBN_DBLCLK);
      return 0;
    }
    case WM_PAINT:
      if (!OwnerDrawn(window)) return DefWindowProcA(window, message, wParam, lParam);
      PaintEntries(window, list);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace headless {

void RegisterListBoxClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, "ListBox", &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &ListBoxProc;
  windowClass.lpszClassName = "ListBox";
  RegisterClassA(&windowClass);
}

bool ListBoxRedraws(HWND window) {
  auto found = ListBoxes().find(window);
  return found == ListBoxes().end() || found->second.redraw;
}

}  // namespace headless
