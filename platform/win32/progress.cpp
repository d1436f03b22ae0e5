/*
 * Implements the progress bar's window procedure. Each window's range and position live in a table
 * keyed by window handle; an entry starts as 0..100 at position 0 on the window's first message
 * and is erased at WM_NCDESTROY. Range and position changes repaint the bar and tell the optional
 * watcher, passing the bar's control id.
 */
#include "platform/win32/progress.h"

#include <algorithm>
#include <unordered_map>

#include "platform/win32/core_internal.h"
#include "platform/win32/window.h"

namespace {

struct ProgressState {
  int low = 0;
  int high = 100;
  int position = 0;
};

headless::ProgressWatcher& Watcher() {
  static headless::ProgressWatcher watcher;
  return watcher;
}

void Tell(HWND window, const ProgressState& bar, bool rangeChanged) {
  if (!Watcher()) return;
  // Calling a copy lets the watcher replace itself through SetProgressWatcher without destroying
  // the function that is running.
  const headless::ProgressWatcher watcher = Watcher();  // may replace itself
  watcher(static_cast<int>(GetWindowLongPtrA(window, GWLP_ID)), bar.low, bar.high, bar.position, rangeChanged);
}

std::unordered_map<HWND, ProgressState>& Bars() {
  static std::unordered_map<HWND, ProgressState> bars;
  return bars;
}

// A range given upside down is kept as given; the position is clamped
// between its two ends.
int Clamp(const ProgressState& bar, int position) {
  // For example, with low 100 and high 0, a position of 150 becomes 100 and -5 becomes 0.
  return std::clamp(position, std::min(bar.low, bar.high), std::max(bar.low, bar.high));
}

LRESULT SetRange(HWND window, ProgressState& bar, int low, int high) {
  // The old range comes back packed with low in the low word, e.g. the default 0..100 returns
  // 0x00640000.
  const LRESULT old = static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(bar.low, bar.high)));
  bar.low = low;
  bar.high = high;
  bar.position = Clamp(bar, bar.position);
  InvalidateRect(window, nullptr, TRUE);
  Tell(window, bar, true);
  return old;
}

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    Bars().erase(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  ProgressState& bar = Bars()[window];
  switch (message) {
    case PBM_SETRANGE:
      // PBM_SETRANGE's ends are unsigned 16-bit words, so they span 0..65535; PBM_SETRANGE32 takes
      // full ints.
      return SetRange(window, bar, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
      return SetRange(window, bar, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
      if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = {bar.low, bar.high};
      return wParam ? bar.low : bar.high;
    case PBM_SETPOS: {
      const int old = bar.position;
      bar.position = Clamp(bar, static_cast<int>(wParam));
      // Setting the same position, or one that clamps to it, neither repaints nor tells the
      // watcher.
      if (bar.position != old) {
        InvalidateRect(window, nullptr, TRUE);
        Tell(window, bar, false);
      }
      return old;
    }
    case PBM_GETPOS:
      return bar.position;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace win32_core {

void ResetProgress() {
  Bars().clear();
  Watcher() = nullptr;
}

}  // namespace win32_core

namespace headless {

void SetProgressWatcher(ProgressWatcher watcher) { Watcher() = std::move(watcher); }

void RegisterProgressClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, "msctls_progress32", &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &ProgressProc;
  windowClass.lpszClassName = "msctls_progress32";
  RegisterClassA(&windowClass);
}

}  // namespace headless
