#include "platform/win32/list_box.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/crt/crt.h"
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

LRESULT Add(HWND window, ListBoxState& list, const char* text) {
  ListEntry entry{text ? text : "", 0, false};
  size_t index = list.entries.size();
  if (HasStyle(window, LBS_SORT))
    index = static_cast<size_t>(
        std::upper_bound(list.entries.begin(), list.entries.end(), entry,
                         [](const ListEntry& a, const ListEntry& b) { return _stricmp(a.text.c_str(), b.text.c_str()) < 0; }) -
        list.entries.begin());
  list.entries.insert(list.entries.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
  const int at = static_cast<int>(index);
  if (list.entries.size() > 1 && at <= list.caret) ++list.caret;
  if (list.anchor >= at) ++list.anchor;
  Changed(window, list);
  return at;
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

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState& list = ListBoxes()[window];
  const bool extended = HasStyle(window, LBS_EXTENDEDSEL);
  switch (message) {
    case WM_NCDESTROY:
      ListBoxes().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case LB_ADDSTRING:
      return Add(window, list, reinterpret_cast<const char*>(lParam));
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
    case WM_LBUTTONDOWN: {
      const int y = GET_Y_LPARAM(lParam);
      const WPARAM index = y < 0 ? list.entries.size() : static_cast<WPARAM>(y / headless::kListBoxItemHeight);
      if (!Valid(list, index)) return 0;
      const std::vector<bool> before = Selection(list);
      if (extended) {
        ExtendedClick(list, static_cast<int>(index), wParam);
      } else {
        for (size_t i = 0; i < list.entries.size(); ++i) list.entries[i].selected = i == index;
      }
      if (Selection(list) == before) return 0;
      Changed(window, list);
      if (HasStyle(window, LBS_NOTIFY))
        if (HWND parent = GetParent(window))
          SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongPtrA(window, GWLP_ID), LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(window));
      return 0;
    }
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
  windowClass.lpfnWndProc = &ListBoxProc;
  windowClass.lpszClassName = "ListBox";
  RegisterClassA(&windowClass);
}

bool ListBoxRedraws(HWND window) {
  auto found = ListBoxes().find(window);
  return found == ListBoxes().end() || found->second.redraw;
}

}  // namespace headless
