#include "platform/win32/list_box.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/window.h"

namespace {

struct ListEntry {
  std::string text;
  LPARAM data = 0;
  bool selected = false;
};

struct ListBoxState {
  std::vector<ListEntry> entries;
  int caret = 0;   // extended: the entry last clicked, where LB_GETCURSEL points
  int anchor = -1;  // extended: where a Shift+click range starts
  bool redraw = true;
  int itemHeight = headless::kListBoxItemHeight;
};

std::unordered_map<HWND, ListBoxState>& ListBoxes() {
  static std::unordered_map<HWND, ListBoxState> lists;
  return lists;
}

bool Valid(const ListBoxState& list, WPARAM index) { return index < list.entries.size(); }

bool HasStyle(HWND window, LONG_PTR style) { return (GetWindowLongPtrA(window, GWL_STYLE) & style) != 0; }

void Changed(HWND window, const ListBoxState& list) {
  if (list.redraw) InvalidateRect(window, nullptr, TRUE);
}

int Selected(const ListBoxState& list) {
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (list.entries[i].selected) return static_cast<int>(i);
  return LB_ERR;
}

std::vector<bool> Selection(const ListBoxState& list) {
  std::vector<bool> out;
  for (const ListEntry& entry : list.entries) out.push_back(entry.selected);
  return out;
}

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
  if (!HasStyle(window, LBS_OWNERDRAWFIXED)) return true;
  if (!HasStyle(window, LBS_HASSTRINGS)) {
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
  if (HWND parent = GetParent(window))
    SendMessageA(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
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
    item.itemState = (list.entries[i].selected ? ODS_SELECTED : 0) | (IsWindowEnabled(window) ? 0 : ODS_DISABLED);
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = rect;
    item.itemData = static_cast<ULONG_PTR>(list.entries[i].data);
    SendMessageA(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    if (!IsWindow(window)) return;
  }
  EndPaint(window, &paint);
}

// A new entry at `index`; the caret and anchor stay on their entries.
LRESULT InsertAt(HWND window, ListBoxState& list, size_t index, const char* text) {
  list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(index), ListEntry{text ? text : "", 0, false});
  const int at = static_cast<int>(index);
  if (list.entries.size() > 1 && at <= list.caret) ++list.caret;
  if (list.anchor >= at) ++list.anchor;
  Changed(window, list);
  return at;
}

LRESULT Add(HWND window, ListBoxState& list, const char* text) {
  ListEntry entry{text ? text : "", 0, false};
  size_t index = list.entries.size();
  if (HasStyle(window, LBS_SORT))
    index = static_cast<size_t>(
        std::upper_bound(list.entries.begin(), list.entries.end(), entry,
                         [](const ListEntry& a, const ListEntry& b) { return _stricmp(a.text.c_str(), b.text.c_str()) < 0; }) -
        list.entries.begin());
  return InsertAt(window, list, index, entry.text.c_str());
}


// A click on entry `index` of an extended-selection list: alone, toggled
// with Ctrl, the range from the anchor with Shift.
void ExtendedClick(ListBoxState& list, int index, WPARAM keys) {
  if (keys & MK_SHIFT) {
    if (list.anchor < 0 || !Valid(list, static_cast<WPARAM>(list.anchor))) list.anchor = index;
    const int low = std::min(list.anchor, index), high = std::max(list.anchor, index);
    for (int i = 0; i < static_cast<int>(list.entries.size()); ++i)
      list.entries[i].selected = i >= low && i <= high;
  } else if (keys & MK_CONTROL) {
    list.entries[index].selected = !list.entries[index].selected;
    list.anchor = index;
  } else {
    for (ListEntry& entry : list.entries) entry.selected = false;
    list.entries[index].selected = true;
    list.anchor = index;
  }
  list.caret = index;
}

// A press on entry `index` with the keys of `wParam`: the selection, and
// LBN_SELCHANGE when it changed. False when there is no such entry.
bool Press(HWND window, ListBoxState& list, WPARAM index, WPARAM keys, bool extended) {
  if (!Valid(list, index)) return false;
  const std::vector<bool> before = Selection(list);
  if (extended) {
    ExtendedClick(list, static_cast<int>(index), keys);
  } else {
    for (size_t i = 0; i < list.entries.size(); ++i) list.entries[i].selected = i == index;
  }
  if (Selection(list) == before) return true;
  Changed(window, list);
  if (HasStyle(window, LBS_NOTIFY)) NotifyParent(window, LBN_SELCHANGE);
  return true;
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState& list = ListBoxes()[window];
  const bool extended = HasStyle(window, LBS_EXTENDEDSEL);
  switch (message) {
    case WM_NCDESTROY:
      ListBoxes().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCCREATE:
      // A new window starts empty, whatever a reset left under its handle.
      list = ListBoxState();
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_CREATE:
      return MeasureEntries(window, list) ? 0 : -1;
    case LB_ADDSTRING:
      return Add(window, list, reinterpret_cast<const char*>(lParam));
    case LB_INSERTSTRING: {
      // -1 appends; never sorted.
      const intptr_t at = static_cast<intptr_t>(wParam);
      if (at != -1 && (at < 0 || static_cast<size_t>(at) > list.entries.size())) return LB_ERR;
      return InsertAt(window, list, at == -1 ? list.entries.size() : static_cast<size_t>(at),
                      reinterpret_cast<const char*>(lParam));
    }
    case LB_GETITEMRECT:
      if (!Valid(list, wParam) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = EntryRect(window, list, static_cast<int>(wParam));
      return 0;
    case LB_SETITEMHEIGHT: {
      // One height for every entry of a fixed-height list, 1 to 255 pixels.
      const int height = static_cast<int>(LOWORD(lParam));
      if (height < 1 || height > 255) return LB_ERR;
      list.itemHeight = height;
      Changed(window, list);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      return list.itemHeight;
    case LB_RESETCONTENT:
      list.entries.clear();
      list.caret = 0;
      list.anchor = -1;
      Changed(window, list);
      return 0;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(list.entries.size());
    case LB_SETCURSEL:
      // Single selection only; -1 (or any index out of range) clears it.
      if (extended) return LB_ERR;
      for (size_t i = 0; i < list.entries.size(); ++i) list.entries[i].selected = i == wParam;
      Changed(window, list);
      return Valid(list, wParam) ? static_cast<LRESULT>(wParam) : LB_ERR;
    case LB_GETCURSEL:
      if (extended) return list.entries.empty() ? LB_ERR : list.caret;
      return Selected(list);
    case LB_SETSEL: {
      // Extended selection only; index -1 is every entry.
      const int index = static_cast<int>(lParam);
      if (!extended || (index != -1 && !Valid(list, static_cast<WPARAM>(lParam)))) return LB_ERR;
      for (int i = 0; i < static_cast<int>(list.entries.size()); ++i)
        if (index == -1 || i == index) list.entries[i].selected = wParam != 0;
      Changed(window, list);
      return 0;
    }
    case LB_GETSEL:
      return Valid(list, wParam) ? (list.entries[wParam].selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: {
      if (!extended) return LB_ERR;
      const std::vector<bool> selection = Selection(list);
      return static_cast<LRESULT>(std::count(selection.begin(), selection.end(), true));
    }
    case LB_GETSELITEMS: {
      // At most wParam indices, ascending, into the int array at lParam.
      if (!extended || wParam > INT_MAX || (wParam > 0 && !lParam)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      WPARAM placed = 0;
      for (size_t i = 0; i < list.entries.size() && placed < wParam; ++i)
        if (list.entries[i].selected) out[placed++] = static_cast<int>(i);
      return static_cast<LRESULT>(placed);
    }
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
    case WM_LBUTTONDOWN:
      Press(window, list, EntryAt(list, GET_Y_LPARAM(lParam)), wParam, extended);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click selects as a press does, then
      // reports the double click on an entry.
      if (Press(window, list, EntryAt(list, GET_Y_LPARAM(lParam)), wParam, extended) && IsWindow(window) &&
          HasStyle(window, LBS_NOTIFY))
        NotifyParent(window, LBN_DBLCLK);
      return 0;
    case WM_PAINT:
      if (!HasStyle(window, LBS_OWNERDRAWFIXED)) return DefWindowProcA(window, message, wParam, lParam);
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
