#include "platform/win32/toolbar.h"

#include <map>
#include <vector>

#include "platform/win32/input.h"
#include "platform/win32/tooltip.h"
#include "platform/win32/window.h"

namespace {

struct ToolBar {
  std::vector<TBBUTTON> buttons;
  int width = 23;
  int height = 22;
  int pressed = -1;  // index held down by the mouse
};

std::map<HWND, ToolBar>& Bars() {
  static std::map<HWND, ToolBar> bars;
  return bars;
}

int IndexOf(const ToolBar& bar, WPARAM id) {
  for (size_t i = 0; i < bar.buttons.size(); ++i)
    if (!(bar.buttons[i].fsStyle & TBSTYLE_SEP) && bar.buttons[i].idCommand == static_cast<int>(id))
      return static_cast<int>(i);
  return -1;
}

int IndexAt(const ToolBar& bar, int x, int y) {
  if (y < 0 || y >= bar.height) return -1;
  int left = 0;
  for (size_t i = 0; i < bar.buttons.size(); ++i) {
    const bool separator = bar.buttons[i].fsStyle & TBSTYLE_SEP;
    const int width = separator ? 8 : bar.width;
    if (x >= left && x < left + width) return separator ? -1 : static_cast<int>(i);
    left += width;
  }
  return -1;
}

// Sets or clears a state bit of the button with command `id`.
LRESULT SetState(ToolBar& bar, HWND window, WPARAM id, LPARAM on, BYTE bit) {
  const int index = IndexOf(bar, id);
  if (index < 0) return FALSE;
  BYTE& state = bar.buttons[index].fsState;
  state = LOWORD(on) ? (state | bit) : (state & ~bit);
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

LRESULT TestState(const ToolBar& bar, WPARAM id, BYTE bit) {
  const int index = IndexOf(bar, id);
  return index >= 0 && (bar.buttons[index].fsState & bit) ? TRUE : FALSE;
}

LRESULT CALLBACK ToolBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolBar& bar = Bars()[window];
  switch (message) {
    case TB_ENABLEBUTTON:
      return SetState(bar, window, wParam, lParam, TBSTATE_ENABLED);
    case TB_CHECKBUTTON:
      return SetState(bar, window, wParam, lParam, TBSTATE_CHECKED);
    case TB_PRESSBUTTON:
      return SetState(bar, window, wParam, lParam, TBSTATE_PRESSED);
    case TB_INDETERMINATE:
      return SetState(bar, window, wParam, lParam, TBSTATE_INDETERMINATE);
    case TB_ISBUTTONENABLED:
      return TestState(bar, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
      return TestState(bar, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
      return TestState(bar, wParam, TBSTATE_PRESSED);
    case TB_ISBUTTONINDETERMINATE:
      return TestState(bar, wParam, TBSTATE_INDETERMINATE);
    case TB_GETSTATE: {
      const int index = IndexOf(bar, wParam);
      return index < 0 ? -1 : bar.buttons[index].fsState;
    }
    case TB_ADDBUTTONSA: {
      const auto* buttons = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!buttons) return FALSE;
      bar.buttons.insert(bar.buttons.end(), buttons, buttons + wParam);
      return TRUE;
    }
    case TB_INSERTBUTTONA: {
      const auto* button = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!button || wParam > bar.buttons.size()) return FALSE;
      bar.buttons.insert(bar.buttons.begin() + static_cast<long>(wParam), *button);
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wParam >= bar.buttons.size()) return FALSE;
      bar.buttons.erase(bar.buttons.begin() + static_cast<long>(wParam));
      return TRUE;
    case TB_GETBUTTON:
      if (wParam >= bar.buttons.size() || !lParam) return FALSE;
      *reinterpret_cast<TBBUTTON*>(lParam) = bar.buttons[wParam];
      return TRUE;
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(bar.buttons.size());
    case TB_COMMANDTOINDEX:
      return IndexOf(bar, wParam);
    case TB_GETITEMRECT: {
      // Index, not command id; FALSE past the end.
      if (wParam >= bar.buttons.size() || !lParam) return FALSE;
      int left = 0;
      for (size_t i = 0; i < wParam; ++i) left += (bar.buttons[i].fsStyle & TBSTYLE_SEP) ? 8 : bar.width;
      const int width = (bar.buttons[wParam].fsStyle & TBSTYLE_SEP) ? 8 : bar.width;
      *reinterpret_cast<RECT*>(lParam) = RECT{left, 0, left + width, bar.height};
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      const HWND parent = GetParent(window);
      if (header && parent && (header->code == TTN_NEEDTEXTA || header->code == TTN_NEEDTEXTW))
        return SendMessageA(parent, WM_NOTIFY, wParam, lParam);
      return 0;
    }
    case TB_SETBUTTONSIZE:
      bar.width = LOWORD(lParam);
      bar.height = HIWORD(lParam);
      return TRUE;
    case WM_LBUTTONDOWN: {
      const int index = IndexAt(bar, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (index < 0 || !(bar.buttons[index].fsState & TBSTATE_ENABLED)) return 0;
      bar.pressed = index;
      bar.buttons[index].fsState |= TBSTATE_PRESSED;
      SetCapture(window);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int index = bar.pressed;
      if (index < 0) return 0;
      bar.pressed = -1;
      if (GetCapture() == window) ReleaseCapture();
      TBBUTTON& button = bar.buttons[index];
      button.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
      if (IndexAt(bar, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) != index) return 0;
      if (button.fsStyle & TBSTYLE_CHECK) button.fsState ^= TBSTATE_CHECKED;
      const int id = button.idCommand;
      if (HWND parent = GetParent(window))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(window));
      return 0;
    }
    case WM_NCCREATE:
      // A new window starts empty, whatever a reset left under its handle.
      bar = ToolBar();
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCDESTROY:
      Bars().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace headless {

void RegisterToolBarClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, TOOLBARCLASSNAMEA, &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &ToolBarProc;
  windowClass.lpszClassName = TOOLBARCLASSNAMEA;
  RegisterClassA(&windowClass);
}

}  // namespace headless
