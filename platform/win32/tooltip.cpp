#include "platform/win32/tooltip.h"

#include <unordered_map>

#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

struct ToolTipState {
  // Automatic, reshow, autopop and initial, in milliseconds.
  int delays[4] = {500, 100, 5000, 500};
  int delaySets = 0;
  bool unicode = false;
};

std::unordered_map<HWND, ToolTipState>& ToolTips() {
  static std::unordered_map<HWND, ToolTipState> tips;
  return tips;
}

LRESULT CALLBACK ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      ToolTips()[window] = ToolTipState();  // a handle may come back after a reset
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCDESTROY:
      ToolTips().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case TTM_SETDELAYTIME: {
      ToolTipState& tip = ToolTips()[window];
      ++tip.delaySets;
      // The low word in milliseconds, 0xFFFF for the default.
      const int time = LOWORD(lParam) == 0xFFFF ? -1 : LOWORD(lParam);
      if (wParam == TTDT_AUTOMATIC) {
        // One time for all three: the others derive from it (-1: the defaults).
        const int initial = time < 0 ? 500 : time;
        tip.delays[TTDT_INITIAL] = initial;
        tip.delays[TTDT_AUTOPOP] = initial * 10;
        tip.delays[TTDT_RESHOW] = initial / 5;
        tip.delays[TTDT_AUTOMATIC] = initial;
      } else if (wParam < 4) {
        tip.delays[wParam] = time < 0 ? ToolTipState().delays[wParam] : time;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wParam < 4 ? ToolTips()[window].delays[wParam] : 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace headless {

void RegisterToolTipClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, TOOLTIPS_CLASSA, &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &ToolTipProc;
  windowClass.lpszClassName = TOOLTIPS_CLASSA;
  RegisterClassA(&windowClass);
}

bool IsToolTipWindow(HWND window) {
  return IsWindow(window) && GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ToolTipProc);
}

void SetToolTipUnicode(HWND tooltip, bool unicode) {
  if (IsWindow(tooltip)) ToolTips()[tooltip].unicode = unicode;
}

bool IsToolTipUnicode(HWND tooltip) {
  auto found = ToolTips().find(tooltip);
  return found != ToolTips().end() && found->second.unicode;
}

int ToolTipDelaySets(HWND tooltip) {
  auto found = ToolTips().find(tooltip);
  return found == ToolTips().end() ? 0 : found->second.delaySets;
}

}  // namespace headless
