#include "platform/win32/input.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/core_internal.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

struct Key {
  bool down = false;
  bool toggled = false;
};

struct State {
  Key keys[256];
  // The keys as of the key messages taken from the queue so far: what a
  // translated character follows.
  Key taken[256];
  HWND capture = nullptr;
};

State& state() {
  static State* instance = new State();
  return *instance;
}

bool Down(int key) { return key >= 0 && key < 256 && state().keys[key].down; }

// Presses or releases `key` in `table`; a generic modifier follows its left
// and right keys.
void Press(Key* table, int key, bool down) {
  Key& k = table[key];
  if (down && !k.down) k.toggled = !k.toggled;
  k.down = down;
  if (key == VK_LSHIFT || key == VK_RSHIFT)
    table[VK_SHIFT].down = table[VK_LSHIFT].down || table[VK_RSHIFT].down;
  if (key == VK_LCONTROL || key == VK_RCONTROL)
    table[VK_CONTROL].down = table[VK_LCONTROL].down || table[VK_RCONTROL].down;
  if (key == VK_LMENU || key == VK_RMENU) table[VK_MENU].down = table[VK_LMENU].down || table[VK_RMENU].down;
}

// Shifted and plain characters of the US layout's punctuation keys.
struct Punctuation {
  int key;
  char plain;
  char shifted;
};
const Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_SPACE, ' ', ' '},
    {VK_RETURN, '\r', '\r'},   {VK_ESCAPE, 0x1B, 0x1B}, {VK_BACK, 0x08, 0x08},    {VK_TAB, '\t', '\t'},
    {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},      {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
    {VK_DIVIDE, '/', '/'},
};

}  // namespace

namespace win32_core {

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (Down(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (Down(VK_SHIFT)) flags |= MK_SHIFT;
  if (Down(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

int CharacterForKey(int key) {
  const Key* taken = state().taken;
  const bool shift = taken[VK_SHIFT].down;
  if (key >= 'A' && key <= 'Z') {
    if (taken[VK_CONTROL].down && !taken[VK_MENU].down) return key - 'A' + 1;
    const bool upper = shift != taken[VK_CAPITAL].toggled;
    return upper ? key : key - 'A' + 'a';
  }
  if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : key;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return '0' + key - VK_NUMPAD0;
  for (const Punctuation& p : kPunctuation)
    if (p.key == key) return static_cast<unsigned char>(shift ? p.shifted : p.plain);
  return -1;
}

void NoteKeyTaken(const MSG& message) {
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (!down && message.message != WM_KEYUP && message.message != WM_SYSKEYUP) return;
  if (message.wParam < 256) Press(state().taken, static_cast<int>(message.wParam), down);
}

void ForgetCapture(HWND window) {
  State& s = state();
  if (s.capture && IsWindowOrDescendant(s.capture, window)) s.capture = nullptr;
}

void ResetInput() { state() = State(); }

}  // namespace win32_core

SHORT GetAsyncKeyState(int key) { return Down(key) ? static_cast<SHORT>(0x8000) : 0; }

SHORT GetKeyState(int key) {
  if (key < 0 || key >= 256) return 0;
  const Key& k = state().keys[key];
  return static_cast<SHORT>((k.down ? 0x8000 : 0) | (k.toggled ? 1 : 0));
}

HWND SetCapture(HWND window) {
  State& s = state();
  if (!window || !IsWindow(window)) return nullptr;
  const HWND previous = s.capture;
  s.capture = window;
  if (previous && previous != window && IsWindow(previous))
    SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return previous;
}

BOOL ReleaseCapture() {
  State& s = state();
  const HWND previous = s.capture;
  s.capture = nullptr;
  if (previous && IsWindow(previous)) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return state().capture; }

namespace headless {

void SetKeyDown(int key, bool down) {
  if (key < 0 || key >= 256) return;
  Press(state().keys, key, down);
  Press(state().taken, key, down);
}

void InjectKey(int key, bool down) {
  if (key < 0 || key >= 256) return;
  const bool wasDown = Down(key);
  Press(state().keys, key, down);  // the queued message moves the rest when taken
  LPARAM flags = 1;
  if (wasDown) flags |= LPARAM(1) << 30;
  if (!down) flags |= (LPARAM(1) << 31) | (LPARAM(1) << 30);
  const bool system = Down(VK_MENU) || key == VK_MENU;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  win32_core::PostInput(GetFocus(), message, static_cast<WPARAM>(key), flags);
}

void InjectChar(char character) {
  win32_core::PostInput(GetFocus(), WM_CHAR, static_cast<unsigned char>(character), 1);
}

bool InjectMouse(UINT message, int screenX, int screenY, int wheelDelta) {
  const POINT point{screenX, screenY};
  win32_core::MoveCursorQuietly(point);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      SetKeyDown(VK_LBUTTON, message == WM_LBUTTONDOWN);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      SetKeyDown(VK_RBUTTON, message == WM_RBUTTONDOWN);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      SetKeyDown(VK_MBUTTON, message == WM_MBUTTONDOWN);
      break;
    default:
      break;
  }
  if (message == WM_MOUSEWHEEL) {
    const HWND focus = GetFocus();
    if (!focus) return false;
    win32_core::PostInput(focus, message, MAKEWPARAM(win32_core::MouseKeyFlags(), wheelDelta),
                          MAKELPARAM(screenX, screenY));
    return true;
  }
  HWND target = GetCapture();
  if (!target) target = WindowFromPoint(point);
  if (!target) return false;
  POINT client = point;
  ScreenToClient(target, &client);
  win32_core::PostInput(target, message, win32_core::MouseKeyFlags(), MAKELPARAM(client.x, client.y));
  return true;
}

bool InjectMouseAt(HWND window, UINT message, int clientX, int clientY, int wheelDelta) {
  POINT point{clientX, clientY};
  if (!ClientToScreen(window, &point)) return false;
  return InjectMouse(message, point.x, point.y, wheelDelta);
}

RECT UserResize(HWND window, UINT edge, RECT proposed) {
  const int frameX = GetSystemMetrics(SM_CXSIZEFRAME), frameY = GetSystemMetrics(SM_CYSIZEFRAME);
  MINMAXINFO limits = {};
  limits.ptMaxSize = {GetSystemMetrics(SM_CXSCREEN) + 2 * frameX, GetSystemMetrics(SM_CYSCREEN) + 2 * frameY};
  limits.ptMaxPosition = {-frameX, -frameY};
  limits.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  limits.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The dragged edge stops where the size reaches a limit.
  const bool leftEdge = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool topEdge = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const LONG width = std::clamp<LONG>(proposed.right - proposed.left, limits.ptMinTrackSize.x,
                                      std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
  const LONG height = std::clamp<LONG>(proposed.bottom - proposed.top, limits.ptMinTrackSize.y,
                                       std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
  if (leftEdge)
    proposed.left = proposed.right - width;
  else
    proposed.right = proposed.left + width;
  if (topEdge)
    proposed.top = proposed.bottom - height;
  else
    proposed.bottom = proposed.top + height;
  SendMessageA(window, WM_SIZING, edge, reinterpret_cast<LPARAM>(&proposed));
  SetWindowPos(window, nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
               proposed.bottom - proposed.top, SWP_NOZORDER);
  return proposed;
}

}  // namespace headless
