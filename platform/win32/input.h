// Virtual keyboard, mouse capture and injected input. Keys change when tests
// set them or inject key messages; injected mouse messages go to the capture
// window when there is one, else to the window under the pointer.
#pragma once

#include "platform/win32/types.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Key flags in wParam of mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) (static_cast<short>(HIWORD(w)))

// High bit: down. GetKeyState's low bit: toggled (each press flips it).
SHORT GetAsyncKeyState(int key);
SHORT GetKeyState(int key);

// Sends WM_CAPTURECHANGED to the window losing the capture.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

namespace headless {

// Sets a key without any message. VK_SHIFT/VK_CONTROL/VK_MENU follow their
// left and right keys.
void SetKeyDown(int key, bool down);
// Updates the key and posts WM_KEYDOWN/WM_KEYUP to the focus window.
// TranslateMessage follows the modifiers as of the key messages taken from
// the queue, so keys injected ahead of the loop type what they would have.
void InjectKey(int key, bool down);
// Posts WM_CHAR to the focus window.
void InjectChar(char character);
// Moves the pointer to the screen point and posts `message` (a WM_ mouse
// message) with client coordinates to the capture window or the window under
// the pointer; WM_MOUSEWHEEL goes to the focus window with screen coordinates
// and `wheelDelta`. Button messages update the button keys. False when no
// window takes the message.
bool InjectMouse(UINT message, int screenX, int screenY, int wheelDelta = 0);
// The same at a point of `window`'s client area.
bool InjectMouseAt(HWND window, UINT message, int clientX, int clientY, int wheelDelta = 0);
// The user drags `edge` (WMSZ_) of the top-level window towards `proposed`
// (screen coordinates): the dragged edge stops at the tracking sizes that
// WM_GETMINMAXINFO gives, WM_SIZING lets the window change the rectangle,
// then the window takes it. The rectangle it took.
RECT UserResize(HWND window, UINT edge, RECT proposed);

}  // namespace headless
