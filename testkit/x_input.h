// Synthetic input for a window on a test's own X server: a key press, a
// wheel step and the window manager's close request, sent with XSendEvent
// and flushed; and a top-level window found by its title. Include it after the platform's headers (Xlib's macros).
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>

namespace testkit {

// The top-level window titled `title` (0 when there is none).
inline ::Window FindXWindow(Display* display, const std::string& title) {
  ::Window root, parent, found = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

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
