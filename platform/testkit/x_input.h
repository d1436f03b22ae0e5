// Synthetic input for a window on a test's own X server: a key press, a
// wheel step and the window manager's close request, sent with XSendEvent
// and flushed. Include it after the platform's headers (Xlib's macros).
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace testkit {

inline void SendXEvent(Display* display, ::Window target, XEvent event, long mask) {
  event.xany.window = target;
  XSendEvent(display, target, True, mask, &event);
  XSync(display, False);
}

inline void SendXKey(Display* display, ::Window target, KeySym sym) {
  XEvent event = {};
  event.xkey.type = KeyPress;
  event.xkey.display = display;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.keycode = XKeysymToKeycode(display, sym);
  event.xkey.same_screen = True;
  SendXEvent(display, target, event, KeyPressMask);
}

// Button 4: one wheel step away from the user, at (x, y) in the window.
inline void SendXWheelUp(Display* display, ::Window target, int x, int y) {
  XEvent event = {};
  event.xbutton.type = ButtonPress;
  event.xbutton.button = Button4;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.same_screen = True;
  SendXEvent(display, target, event, ButtonPressMask);
}

// WM_PROTOCOLS / WM_DELETE_WINDOW, what the close button sends.
inline void SendXClose(Display* display, ::Window target) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  SendXEvent(display, target, event, NoEventMask);
}

}  // namespace testkit
