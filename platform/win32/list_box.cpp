#include "platform/win32/list_box.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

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
};

std::unordered_map<HWND, ListBoxState>& ListBoxes() {
  static std::unordered_map<HWND, ListBoxState> lists;
  return lists;
}

bool Valid(const ListBoxState& list, WPARAM index) { return index < list.entries.size(); }

void Changed(HWND window, const ListBoxState& list) {
  if (list.redraw) InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState& list = ListBoxes()[window];
  switch (message) {
    case WM_NCDESTROY:
      ListBoxes().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case LB_ADDSTRING:
      list.entries.push_back({lParam ? reinterpret_cast<const char*>(lParam) : "", 0});
      Changed(window, list);
      return static_cast<LRESULT>(list.entries.size() - 1);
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
      const int y = GET_Y_LPARAM(lParam);
      const WPARAM index = y < 0 ? list.entries.size() : static_cast<WPARAM>(y / headless::kListBoxItemHeight);
      if (!Valid(list, index) || static_cast<int>(index) == list.selection) return 0;
      list.selection = static_cast<int>(index);
      Changed(window, list);
      if (GetWindowLongPtrA(window, GWL_STYLE) & LBS_NOTIFY)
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
