#include "platform/win32/combo_box.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

struct ComboState {
  std::vector<std::string> texts;
  int selection = CB_ERR;
  int itemHeight = 16;
  bool dropped = false;
};

std::unordered_map<HWND, ComboState>& Combos() {
  static std::unordered_map<HWND, ComboState> combos;
  return combos;
}

void Notify(HWND window, UINT code) {
  if (HWND parent = GetParent(window))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongPtrA(window, GWLP_ID), code),
                 reinterpret_cast<LPARAM>(window));
}

bool Valid(const ComboState& combo, WPARAM index) { return index < combo.texts.size(); }

LRESULT CALLBACK ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState& combo = Combos()[window];
  switch (message) {
    case WM_NCDESTROY:
      Combos().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case CB_ADDSTRING:
      combo.texts.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
      return static_cast<LRESULT>(combo.texts.size() - 1);
    case CB_GETCOUNT:
      return static_cast<LRESULT>(combo.texts.size());
    case CB_RESETCONTENT:
      combo.texts.clear();
      combo.selection = CB_ERR;
      return 0;
    case CB_SETCURSEL:
      if (!Valid(combo, wParam)) {
        combo.selection = CB_ERR;
        return CB_ERR;
      }
      combo.selection = static_cast<int>(wParam);
      return combo.selection;
    case CB_GETCURSEL:
      return combo.selection;
    case CB_GETLBTEXTLEN:
      return Valid(combo, wParam) ? static_cast<LRESULT>(combo.texts[wParam].size()) : CB_ERR;
    case CB_GETLBTEXT:
      // The caller's buffer holds CB_GETLBTEXTLEN + 1 characters.
      if (!Valid(combo, wParam) || !lParam) return CB_ERR;
      std::memcpy(reinterpret_cast<char*>(lParam), combo.texts[wParam].c_str(), combo.texts[wParam].size() + 1);
      return static_cast<LRESULT>(combo.texts[wParam].size());
    case CB_SETITEMHEIGHT:
      if (lParam <= 0 || lParam > 255) return CB_ERR;
      combo.itemHeight = static_cast<int>(lParam);
      return 0;
    case CB_GETITEMHEIGHT:
      return combo.itemHeight;
    case CB_GETDROPPEDSTATE:
      return combo.dropped ? TRUE : FALSE;
    case CB_SHOWDROPDOWN: {
      const bool drop = wParam != 0;
      if (drop == combo.dropped) return TRUE;
      combo.dropped = drop;
      if (!drop) Notify(window, CBN_CLOSEUP);
      return TRUE;
    }
    case WM_KILLFOCUS:
      if (combo.dropped) {
        combo.dropped = false;
        Notify(window, CBN_CLOSEUP);
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace headless {

void RegisterComboBoxClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, "ComboBox", &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &ComboProc;
  windowClass.lpszClassName = "ComboBox";
  RegisterClassA(&windowClass);
}

}  // namespace headless
