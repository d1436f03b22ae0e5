#include "platform/win32/trackbar.h"

#include <algorithm>
#include <unordered_map>

#include "platform/win32/input.h"
#include "platform/win32/window.h"

namespace {

struct TrackBarState {
  int min = 0;
  int max = 100;
  int position = 0;
  int page = 20;  // a fifth of the range
};

std::unordered_map<HWND, TrackBarState>& TrackBars() {
  static std::unordered_map<HWND, TrackBarState> bars;
  return bars;
}

void Keep(TrackBarState& bar) { bar.position = std::clamp(bar.position, bar.min, std::max(bar.min, bar.max)); }

void Redraw(HWND window, WPARAM redraw) {
  if (redraw) InvalidateRect(window, nullptr, TRUE);
}

void Scroll(HWND window, int code, int position) {
  const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  if (HWND parent = GetParent(window))
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(code, thumb ? position : 0), reinterpret_cast<LPARAM>(window));
}

// Moves the thumb for a key, then tells the parent; false for other keys.
bool Key(HWND window, TrackBarState& bar, WPARAM key) {
  int code;
  int target = bar.position;
  switch (key) {
    case VK_RIGHT:
    case VK_DOWN:
      code = TB_LINEDOWN;
      target += 1;
      break;
    case VK_LEFT:
    case VK_UP:
      code = TB_LINEUP;
      target -= 1;
      break;
    case VK_NEXT:
      code = TB_PAGEDOWN;
      target += bar.page;
      break;
    case VK_PRIOR:
      code = TB_PAGEUP;
      target -= bar.page;
      break;
    case VK_HOME:
      code = TB_TOP;
      target = bar.min;
      break;
    case VK_END:
      code = TB_BOTTOM;
      target = bar.max;
      break;
    default:
      return false;
  }
  bar.position = target;
  Keep(bar);
  InvalidateRect(window, nullptr, TRUE);
  Scroll(window, code, 0);
  Scroll(window, TB_ENDTRACK, 0);
  return true;
}

LRESULT CALLBACK TrackBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    TrackBars().erase(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  TrackBarState& bar = TrackBars()[window];
  switch (message) {
    case TBM_GETPOS:
      return bar.position;
    case TBM_GETRANGEMIN:
      return bar.min;
    case TBM_GETRANGEMAX:
      return bar.max;
    case TBM_SETPOS:
      bar.position = static_cast<int>(lParam);
      Keep(bar);
      Redraw(window, wParam);
      return 0;
    case TBM_SETRANGE:
      bar.min = static_cast<short>(LOWORD(lParam));
      bar.max = static_cast<short>(HIWORD(lParam));
      Keep(bar);
      Redraw(window, wParam);
      return 0;
    case TBM_SETRANGEMIN:
      bar.min = static_cast<int>(lParam);
      Keep(bar);
      Redraw(window, wParam);
      return 0;
    case TBM_SETRANGEMAX:
      bar.max = static_cast<int>(lParam);
      Keep(bar);
      Redraw(window, wParam);
      return 0;
    case TBM_SETPAGESIZE: {
      const int old = bar.page;
      bar.page = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return bar.page;
    case WM_KEYDOWN:
      if (Key(window, bar, wParam)) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace headless {

void RegisterTrackBarClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, "msctls_trackbar32", &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &TrackBarProc;
  windowClass.lpszClassName = "msctls_trackbar32";
  RegisterClassA(&windowClass);
}

void DragTrackBar(HWND trackbar, int position) {
  SendMessageA(trackbar, TBM_SETPOS, TRUE, position);
  const int moved = static_cast<int>(SendMessageA(trackbar, TBM_GETPOS, 0, 0));
  Scroll(trackbar, TB_THUMBTRACK, moved);
  Scroll(trackbar, TB_THUMBPOSITION, moved);
  Scroll(trackbar, TB_ENDTRACK, 0);
}

}  // namespace headless
