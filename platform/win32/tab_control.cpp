#include "platform/win32/tab_control.h"

#include <unordered_map>
#include <vector>

#include "platform/win32/window.h"

namespace {

struct TabState {
  std::vector<std::string> texts;
  int current = -1;
};

std::unordered_map<HWND, TabState>& Tabs() {
  static std::unordered_map<HWND, TabState> tabs;
  return tabs;
}

int TabWidth(const std::string& text) { return static_cast<int>(text.size()) * 8 + 12; }

RECT ItemRect(const TabState& tabs, int index) {
  int left = 0;
  for (int i = 0; i < index; ++i) left += TabWidth(tabs.texts[i]);
  return {left, 0, left + TabWidth(tabs.texts[index]), headless::kTabHeight};
}

LRESULT Notify(HWND window, UINT code) {
  NMHDR header = {window, static_cast<UINT_PTR>(GetWindowLongPtrA(window, GWLP_ID)), code};
  HWND parent = GetParent(window);
  return parent ? SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

LRESULT CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    Tabs().erase(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  TabState& tabs = Tabs()[window];
  const int count = static_cast<int>(tabs.texts.size());
  switch (message) {
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMA: {
      const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
      if (!item || static_cast<int>(wParam) < 0) return -1;
      const int index = static_cast<int>(wParam) < count ? static_cast<int>(wParam) : count;
      const std::string text = (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "";
      tabs.texts.insert(tabs.texts.begin() + index, text);
      if (tabs.current < 0)
        tabs.current = 0;
      else if (index <= tabs.current)
        ++tabs.current;
      InvalidateRect(window, nullptr, TRUE);
      return index;
    }
    case TCM_GETCURSEL:
      return tabs.current;
    case TCM_SETCURSEL: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= count) return -1;
      const int previous = tabs.current;
      tabs.current = index;
      if (previous != index) InvalidateRect(window, nullptr, TRUE);
      return previous;
    }
    case WM_LBUTTONDOWN: {
      const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      for (int i = 0; i < count; ++i) {
        const RECT r = ItemRect(tabs, i);
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        if (i == tabs.current || Notify(window, TCN_SELCHANGING)) return 0;
        Tabs()[window].current = i;  // the parent may have changed the table meanwhile
        InvalidateRect(window, nullptr, TRUE);
        Notify(window, TCN_SELCHANGE);
        return 0;
      }
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace headless {

void RegisterTabControlClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, "SysTabControl32", &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &TabProc;
  windowClass.lpszClassName = "SysTabControl32";
  RegisterClassA(&windowClass);
}

std::string TabItemText(HWND window, int index) {
  auto it = Tabs().find(window);
  if (it == Tabs().end() || index < 0 || index >= static_cast<int>(it->second.texts.size())) return "";
  return it->second.texts[index];
}

RECT TabItemRect(HWND window, int index) {
  auto it = Tabs().find(window);
  if (it == Tabs().end() || index < 0 || index >= static_cast<int>(it->second.texts.size())) return {0, 0, 0, 0};
  return ItemRect(it->second, index);
}

}  // namespace headless
