#include "platform/win32/updown.h"

#include <algorithm>
#include <unordered_map>

#include "platform/win32/window.h"

namespace {

struct UpDownState {
  int low = 100;
  int high = 0;
  int position = 0;
  HWND buddy = nullptr;
};

std::unordered_map<HWND, UpDownState>& UpDowns() {
  static std::unordered_map<HWND, UpDownState> controls;
  return controls;
}

int Clamp(const UpDownState& control, int position) {
  return std::clamp(position, std::min(control.low, control.high), std::max(control.low, control.high));
}

// The up arrow steps towards the high end, the down arrow towards the low.
void Arrow(HWND window, UpDownState& control, bool up) {
  const int towardsHigh = control.high >= control.low ? 1 : -1;
  NMUPDOWN notify = {};
  notify.hdr.hwndFrom = window;
  notify.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(window, GWLP_ID));
  notify.hdr.code = UDN_DELTAPOS;
  notify.iPos = control.position;
  notify.iDelta = up ? towardsHigh : -towardsHigh;
  LRESULT refused = 0;
  if (HWND parent = GetParent(window))
    refused = SendMessageA(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
  if (refused) return;
  // The parent may have destroyed the control.
  auto found = UpDowns().find(window);
  if (found == UpDowns().end()) return;
  found->second.position = Clamp(found->second, found->second.position + notify.iDelta);
  InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    UpDowns().erase(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  UpDownState& control = UpDowns()[window];
  switch (message) {
    case UDM_SETRANGE32:
      control.low = static_cast<int>(wParam);
      control.high = static_cast<int>(lParam);
      control.position = Clamp(control, control.position);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = control.low;
      if (lParam) *reinterpret_cast<int*>(lParam) = control.high;
      return 0;
    case UDM_SETPOS32: {
      const int old = control.position;
      control.position = Clamp(control, static_cast<int>(lParam));
      return old;
    }
    case UDM_GETPOS32:
      return control.position;
    case UDM_SETBUDDY: {
      HWND old = control.buddy;
      control.buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(control.buddy);
    case WM_LBUTTONDOWN: {
      RECT client;
      GetClientRect(window, &client);
      Arrow(window, control, GET_Y_LPARAM(lParam) < (client.top + client.bottom) / 2);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace headless {

void RegisterUpDownClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, "msctls_updown32", &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &UpDownProc;
  windowClass.lpszClassName = "msctls_updown32";
  RegisterClassA(&windowClass);
}

}  // namespace headless
