#include "platform/d3d9soft/x11_output.h"

#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/core_internal.h"
#include "platform/win32/display_hooks.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/last_words.h"
#include "platform/win32/window.h"

// Xlib last: its macros (None, True, Bool, Status, ...) stay below.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>

namespace d3d9soft {

namespace {

struct X11State {
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  int shifts[3] = {16, 8, 0};  // red, green, blue
  bool render = false;         // the server scales (RENDER extension)
  ::Window window = 0;
  HWND owner = nullptr;
  Atom deleteWindow = 0;
  GC gc = nullptr;
  Cursor blank = 0;
  bool focused = false;
  bool hidden = false;
  bool exposed = false;       // the window needs the frame again
  int width = 0, height = 0;  // the window's size now
  UINT frameWidth = 0, frameHeight = 0;
  std::vector<uint32_t> pixels;  // the last frame in the server's pixel layout
  // The frame on the server, kept while the window and frame size stay: a
  // pixmap, and with RENDER its picture scaled to the window's size.
  Pixmap frame = 0;
  UINT keptWidth = 0, keptHeight = 0;
  Picture framePicture = 0, windowPicture = 0;
  int scaledWidth = 0, scaledHeight = 0;  // the picture's transform is for this size
  // Without RENDER: the stretched frame, kept between draws.
  std::vector<uint32_t> stretched;
  bool errorReported = false;
};

X11State& X() {
  static X11State state;
  return state;
}

int LowestBit(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return mask == 0xFF ? shift : -1;
}

// Xlib ends the process when this returns: the line goes to standard error
// and the program's log, then the process ends as ExitProcess(1) ends it.
int OnIoError(Display*) { headless::EndWithLastWords(1, "soft device: the X connection is lost"); }

int OnError(Display* display, XErrorEvent* event) {
  X11State& x = X();
  if (!x.errorReported) {
    char text[128];
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "soft device: X error: %s\n", text);
    x.errorReported = true;
  }
  return 0;
}

// The frame stretched to `width` x `height` (nearest texel: column c shows
// texel c * frame width / width), as a windowed Direct3D 9 device presents
// its back buffer over the whole client area; into a kept buffer, each
// repeated row copied rather than stretched again.
const uint32_t* Stretched(X11State& x, unsigned width, unsigned height) {
  x.stretched.resize(size_t(width) * height);
  thread_local std::vector<unsigned> columns;
  columns.resize(width);
  for (unsigned c = 0; c < width; ++c) columns[c] = unsigned(uint64_t(c) * x.frameWidth / width);
  size_t previous = SIZE_MAX;
  for (unsigned r = 0; r < height; ++r) {
    const size_t source = size_t(uint64_t(r) * x.frameHeight / height);
    uint32_t* to = x.stretched.data() + size_t(r) * width;
    if (source == previous) {
      std::memcpy(to, to - width, size_t(width) * sizeof *to);
      continue;
    }
    const uint32_t* row = x.pixels.data() + source * x.frameWidth;
    for (unsigned c = 0; c < width; ++c) to[c] = row[columns[c]];
    previous = source;
  }
  return x.stretched.data();
}

void FreeServerFrame(X11State& x) {
  if (x.framePicture) XRenderFreePicture(x.display, x.framePicture);
  if (x.windowPicture) XRenderFreePicture(x.display, x.windowPicture);
  if (x.frame) XFreePixmap(x.display, x.frame);
  x.framePicture = x.windowPicture = 0;
  x.frame = 0;
  x.keptWidth = x.keptHeight = 0;
  x.scaledWidth = x.scaledHeight = 0;
}

// `pixels` (width x height, the server's layout) into `drawable` at 0, 0.
void Put(X11State& x, Drawable drawable, const uint32_t* pixels, unsigned width, unsigned height) {
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), width, height, 32,
                               static_cast<int>(width * 4));
  if (!image) return;
  image->byte_order = LSBFirst;  // the buffer holds host (little-endian) words
  XPutImage(x.display, drawable, x.gc, image, 0, 0, 0, 0, width, height);
  image->data = nullptr;  // the buffer is ours
  XDestroyImage(image);
}

// The frame's pixmap (and its picture), made again only when the frame's
// size changes.
bool KeepServerFrame(X11State& x) {
  if (x.frame && x.keptWidth == x.frameWidth && x.keptHeight == x.frameHeight) return true;
  FreeServerFrame(x);
  x.frame = XCreatePixmap(x.display, x.window, x.frameWidth, x.frameHeight, static_cast<unsigned>(x.depth));
  if (!x.frame) return false;
  x.keptWidth = x.frameWidth;
  x.keptHeight = x.frameHeight;
  if (!x.render) return true;
  XRenderPictFormat* format = XRenderFindVisualFormat(x.display, x.visual);
  if (!format) {
    x.render = false;
    return true;
  }
  XRenderPictureAttributes pad = {};
  pad.repeat = RepeatPad;  // rounding never reads past the frame's edge
  x.framePicture = XRenderCreatePicture(x.display, x.frame, format, CPRepeat, &pad);
  x.windowPicture = XRenderCreatePicture(x.display, x.window, format, 0, nullptr);
  XRenderSetPictureFilter(x.display, x.framePicture, const_cast<char*>(FilterNearest), nullptr, 0);
  return true;
}

// One 16.16 step of the server's nearest scaling from `to` pixels back to
// `from` texels, and its offset: pixel c (sampled at its centre) reads texel
// floor(c * from / to), as the stretch above does. The step is rounded up,
// so the error only grows towards the next texel and stays below it at the
// sizes a window has.
void ScaleAxis(unsigned from, unsigned to, XFixed* step, XFixed* offset) {
  const uint64_t exact = (uint64_t(from) << 16) + to - 1;
  *step = static_cast<XFixed>(exact / to);
  *offset = 1 - *step / 2;
}

void Draw() {
  X11State& x = X();
  x.exposed = false;
  if (!x.window || x.pixels.empty() || x.width <= 0 || x.height <= 0) return;
  const unsigned w = static_cast<unsigned>(x.width), h = static_cast<unsigned>(x.height);
  const bool same = w == x.frameWidth && h == x.frameHeight;
  if (same || x.render) {
    // The frame goes to the server at its own size; the server copies or
    // scales it into the window, so the cost does not grow with the window.
    if (!KeepServerFrame(x)) return;
    Put(x, x.frame, x.pixels.data(), x.frameWidth, x.frameHeight);
    if (same) {
      XCopyArea(x.display, x.frame, x.window, x.gc, 0, 0, w, h, 0, 0);
    } else {
      if (x.scaledWidth != x.width || x.scaledHeight != x.height) {
        XTransform scale = {};
        ScaleAxis(x.frameWidth, w, &scale.matrix[0][0], &scale.matrix[0][2]);
        ScaleAxis(x.frameHeight, h, &scale.matrix[1][1], &scale.matrix[1][2]);
        scale.matrix[2][2] = XDoubleToFixed(1.0);
        XRenderSetPictureTransform(x.display, x.framePicture, &scale);
        x.scaledWidth = x.width;
        x.scaledHeight = x.height;
      }
      XRenderComposite(x.display, PictOpSrc, x.framePicture, 0, x.windowPicture, 0, 0, 0, 0, 0, 0, w, h);
    }
  } else {
    Put(x, x.window, Stretched(x, w, h), w, h);
  }
  // At most one draw on its way: the next waits until the server has done
  // this one.
  XSync(x.display, False);
}

void DestroyWindow() {
  X11State& x = X();
  if (!x.display) return;
  FreeServerFrame(x);
  if (x.gc) XFreeGC(x.display, x.gc);
  if (x.window) XDestroyWindow(x.display, x.window);
  x.gc = nullptr;
  x.window = 0;
  x.owner = nullptr;
  x.focused = false;
}

// Keys of the US layout as virtual keys; 0 for keys the layer does not know.
int VirtualKey(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<int>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (sym - XK_KP_0));
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<int>(VK_F1 + (sym - XK_F1));
  switch (sym) {
    case XK_Escape: return VK_ESCAPE;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Shift_L: return VK_LSHIFT;
    case XK_Shift_R: return VK_RSHIFT;
    case XK_Control_L: return VK_LCONTROL;
    case XK_Control_R: return VK_RCONTROL;
    case XK_Alt_L: return VK_LMENU;
    case XK_Alt_R: return VK_RMENU;
    case XK_semicolon: return VK_OEM_1;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Divide: return VK_DIVIDE;
    default: return 0;
  }
}

void OnKey(XKeyEvent& event, bool down) {
  const int key = VirtualKey(XLookupKeysym(&event, 0));
  if (key) headless::InjectKey(key, down);
  if (!down) return;
  // TranslateMessage makes the character of the keys it knows; the others
  // (Esc, Enter, Backspace, Tab, ...) get theirs here: one WM_CHAR a press.
  char text[8];
  KeySym sym;
  const int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
  if (length == 1 && (!key || win32_core::CharacterForKey(key) < 0)) headless::InjectChar(text[0]);
}

void OnButton(XButtonEvent& event, bool down) {
  X11State& x = X();
  if (event.button == Button4 || event.button == Button5) {
    if (down) headless::InjectMouseAt(x.owner, WM_MOUSEWHEEL, event.x, event.y, event.button == Button4 ? 120 : -120);
    return;
  }
  UINT message = 0;
  switch (event.button) {
    case Button1: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case Button2: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case Button3: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    default: return;
  }
  headless::InjectMouseAt(x.owner, message, event.x, event.y);
}

void ApplyCursor() {
  X11State& x = X();
  if (!x.window) return;
  if (x.hidden)
    XDefineCursor(x.display, x.window, x.blank);
  else
    XUndefineCursor(x.display, x.window);
  XFlush(x.display);
}

void OnCursorMoved(int screenX, int screenY) {
  X11State& x = X();
  if (!x.window || !x.focused || !x.owner) return;
  POINT point{screenX, screenY};
  ScreenToClient(x.owner, &point);
  XWarpPointer(x.display, 0, x.window, 0, 0, 0, 0, point.x, point.y);
  XFlush(x.display);
}

void OnCursorShown(int count) {
  X11State& x = X();
  x.hidden = count < 0;
  ApplyCursor();
}

void Handle(XEvent& event) {
  X11State& x = X();
  if (!x.owner || event.xany.window != x.window) return;
  switch (event.type) {
    case KeyPress: OnKey(event.xkey, true); break;
    case KeyRelease: OnKey(event.xkey, false); break;
    case ButtonPress: OnButton(event.xbutton, true); break;
    case ButtonRelease: OnButton(event.xbutton, false); break;
    case MotionNotify: headless::InjectMouseAt(x.owner, WM_MOUSEMOVE, event.xmotion.x, event.xmotion.y); break;
    case FocusIn: x.focused = true; break;
    case FocusOut: x.focused = false; break;
    case ConfigureNotify:
      if (x.width != event.xconfigure.width || x.height != event.xconfigure.height) x.exposed = true;
      x.width = event.xconfigure.width;
      x.height = event.xconfigure.height;
      break;
    case Expose:
      // Drawn once after the events read so far (a resize brings many).
      x.exposed = true;
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == x.deleteWindow) PostMessageA(x.owner, WM_CLOSE, 0, 0);
      break;
    default: break;
  }
}

void ReadEvents() {
  X11State& x = X();
  while (XPending(x.display)) {
    XEvent event;
    XNextEvent(x.display, &event);
    Handle(event);
  }
}

bool CreateWindowFor(HWND owner, UINT width, UINT height) {
  X11State& x = X();
  DestroyWindow();
  const int screen = DefaultScreen(x.display);
  XSetWindowAttributes attributes = {};
  attributes.background_pixel = BlackPixel(x.display, screen);
  attributes.colormap = XCreateColormap(x.display, RootWindow(x.display, screen), x.visual, AllocNone);
  attributes.border_pixel = 0;
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          StructureNotifyMask | FocusChangeMask | ExposureMask;
  x.window = XCreateWindow(x.display, RootWindow(x.display, screen), 0, 0, width, height, 0, x.depth,
                           InputOutput, x.visual, CWBackPixel | CWColormap | CWBorderPixel | CWEventMask,
                           &attributes);
  if (!x.window) return false;
  x.owner = owner;
  x.width = static_cast<int>(width);
  x.height = static_cast<int>(height);
  char title[256] = {};
  GetWindowTextA(owner, title, sizeof title);
  XStoreName(x.display, x.window, title);
  XSetWMProtocols(x.display, x.window, &x.deleteWindow, 1);
  x.gc = XCreateGC(x.display, x.window, 0, nullptr);
  XMapWindow(x.display, x.window);
  // Wait (at most 2 s) until the window is on screen, so that the first
  // frame is not drawn into a window not yet mapped.
  XSync(x.display, False);
  bool mapped = false;
  for (int turn = 0; turn < 20 && !mapped; ++turn) {
    while (XPending(x.display)) {
      XEvent event;
      XNextEvent(x.display, &event);
      if (event.type == MapNotify && event.xmap.window == x.window) mapped = true;
      Handle(event);
    }
    if (mapped) break;
    pollfd fd{ConnectionNumber(x.display), POLLIN, 0};
    poll(&fd, 1, 100);
  }
  ApplyCursor();
  return true;
}

}  // namespace

bool OpenDisplayOutput() {
  X11State& x = X();
  if (x.display) return true;
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(name);
  if (!display) {
    std::fprintf(stderr, "soft device: no X server answers at DISPLAY=%s; frames go to the PNG file\n",
                 name ? name : "");
    return false;
  }
  const int screen = DefaultScreen(display);
  XVisualInfo info;
  if (!XMatchVisualInfo(display, screen, 24, TrueColor, &info) &&
      !XMatchVisualInfo(display, screen, 32, TrueColor, &info)) {
    std::fprintf(stderr, "soft device: the X server has no 24- or 32-bit TrueColor visual; frames go to the PNG file\n");
    XCloseDisplay(display);
    return false;
  }
  const int shifts[3] = {LowestBit(info.red_mask), LowestBit(info.green_mask), LowestBit(info.blue_mask)};
  if (shifts[0] < 0 || shifts[1] < 0 || shifts[2] < 0) {
    std::fprintf(stderr, "soft device: the X server's TrueColor visual is not 8 bits a channel; frames go to the PNG file\n");
    XCloseDisplay(display);
    return false;
  }
  XSetIOErrorHandler(OnIoError);
  XSetErrorHandler(OnError);
  x = X11State();
  x.display = display;
  int renderEvent = 0, renderError = 0;
  x.render = XRenderQueryExtension(display, &renderEvent, &renderError);
  x.visual = info.visual;
  x.depth = info.depth;
  for (int i = 0; i < 3; ++i) x.shifts[i] = shifts[i];
  x.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // An invisible cursor for ShowCursor(FALSE).
  const char bits[1] = {0};
  Pixmap empty = XCreateBitmapFromData(display, RootWindow(display, screen), bits, 1, 1);
  XColor black = {};
  x.blank = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);
  headless::DisplayHooks hooks;
  hooks.idle = PumpDisplayEvents;
  hooks.cursorMoved = OnCursorMoved;
  hooks.cursorShown = OnCursorShown;
  headless::SetDisplayHooks(hooks);
  return true;
}

void CloseDisplayOutput() {
  X11State& x = X();
  if (!x.display) return;
  headless::SetDisplayHooks(headless::DisplayHooks());
  DestroyWindow();
  if (x.blank) XFreeCursor(x.display, x.blank);
  XCloseDisplay(x.display);
  x = X11State();
}

bool DisplayOutputOpen() { return X().display != nullptr; }

bool ShowOnDisplay(const d3d9record::Image& frame, HWND window) {
  X11State& x = X();
  if (!x.display || frame.width == 0 || frame.height == 0) return false;
  if (window != x.owner || !x.window) {
    if (!CreateWindowFor(window, frame.width, frame.height)) return false;
  }
  ReadEvents();  // the window's size now
  x.frameWidth = frame.width;
  x.frameHeight = frame.height;
  x.pixels.resize(frame.pixels.size());
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    const D3DCOLOR c = frame.pixels[i];
    x.pixels[i] = (c >> 16 & 0xFFu) << x.shifts[0] | (c >> 8 & 0xFFu) << x.shifts[1] | (c & 0xFFu) << x.shifts[2];
  }
  Draw();
  return true;
}

void PumpDisplayEvents() {
  X11State& x = X();
  if (!x.display) return;
  ReadEvents();
  if (x.exposed) Draw();
}

}  // namespace d3d9soft
