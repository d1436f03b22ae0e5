#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/core_internal.h"
#include "platform/win32/display_hooks.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/timer.h"
#include "platform/win32/ui_thread.h"

namespace {

const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));

struct WindowClass {
  std::string name;
  ATOM atom;
  UINT style;
  WNDPROC procedure;
  int classExtra;
  int windowExtra;
  HINSTANCE instance;
  HICON icon;
  HICON smallIcon;
  HCURSOR cursor;
  HBRUSH background;
  std::string menuName;
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDPROC procedure = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // in the parent's client space, or on the screen
  HWND parent = nullptr;
  std::vector<HWND> children;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HFONT font = nullptr;  // WM_SETFONT; the window never owns it
  std::vector<BYTE> extra;
  SIZE reportedClient{-1, -1};
  bool invalid = false;
  bool erase = false;  // the next BeginPaint sends WM_ERASEBKGND
  bool destroying = false;
  bool destroyed = false;  // WM_DESTROY sent, or its destruction started
};

struct Display {
  int width = 1024;
  int height = 768;
  int bitsPerPixel = 32;
  int frequency = 60;
};

struct State {
  std::map<std::string, WindowClass> classes;  // by lower-case name
  std::map<uintptr_t, std::unique_ptr<Window>> windows;
  uintptr_t nextHandle = 0x1000;
  ATOM nextAtom = 0xC000;
  HWND focus = nullptr;
  int cursorCount = 0;
  POINT cursor{0, 0};
  Display display;
  int metrics[SM_CMETRICS] = {};
  std::set<std::pair<HINSTANCE, int>> icons;
  HCURSOR currentCursor = nullptr;
};

void SetDefaultMetrics(State& s) {
  std::fill(std::begin(s.metrics), std::end(s.metrics), 0);
  s.metrics[SM_CXSCREEN] = s.display.width;
  s.metrics[SM_CYSCREEN] = s.display.height;
  s.metrics[SM_CXVSCROLL] = 16;
  s.metrics[SM_CYHSCROLL] = 16;
  s.metrics[SM_CYCAPTION] = 19;
  s.metrics[SM_CXBORDER] = 1;
  s.metrics[SM_CYBORDER] = 1;
  s.metrics[SM_CXFIXEDFRAME] = 3;
  s.metrics[SM_CYFIXEDFRAME] = 3;
  s.metrics[SM_CXICON] = 32;
  s.metrics[SM_CYICON] = 32;
  s.metrics[SM_CXCURSOR] = 32;
  s.metrics[SM_CYCURSOR] = 32;
  s.metrics[SM_CYMENU] = 19;
  s.metrics[SM_MOUSEPRESENT] = 1;
  s.metrics[SM_CXSIZEFRAME] = 4;
  s.metrics[SM_CYSIZEFRAME] = 4;
  s.metrics[SM_CXMINTRACK] = 136;
  s.metrics[SM_CYMINTRACK] = 39;
  s.metrics[SM_CXMAXTRACK] = s.display.width + 2 * s.metrics[SM_CXSIZEFRAME];
  s.metrics[SM_CYMAXTRACK] = s.display.height + 2 * s.metrics[SM_CYSIZEFRAME];
  s.metrics[SM_CXDOUBLECLK] = 4;
  s.metrics[SM_CYDOUBLECLK] = 4;
  s.metrics[SM_CMOUSEBUTTONS] = 3;
  s.metrics[SM_CXEDGE] = 2;
  s.metrics[SM_CYEDGE] = 2;
  s.metrics[SM_CXSMICON] = 16;
  s.metrics[SM_CYSMICON] = 16;
  s.metrics[SM_MOUSEWHEELPRESENT] = 1;
}

State& state() {
  static State* instance = [] {
    State* s = new State();
    SetDefaultMetrics(*s);
    return s;
  }();
  return *instance;
}

std::string Lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Window* Find(HWND handle) {
  auto& windows = state().windows;
  auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
  return it == windows.end() ? nullptr : it->second.get();
}

WindowClass* FindClass(LPCSTR name) {
  auto& classes = state().classes;
  if (IS_INTRESOURCE(name)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& entry : classes)
      if (entry.second.atom == atom) return &entry.second;
    return nullptr;
  }
  auto it = classes.find(Lower(name));
  return it == classes.end() ? nullptr : &it->second;
}

// Thickness of the non-client area on each side.
RECT NonClient(DWORD style, DWORD exStyle, bool menu) {
  const int* m = state().metrics;
  int x = 0, y = 0;
  if (style & WS_THICKFRAME) {
    x = m[SM_CXSIZEFRAME];
    y = m[SM_CYSIZEFRAME];
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    x = m[SM_CXFIXEDFRAME];
    y = m[SM_CYFIXEDFRAME];
  } else if (style & WS_BORDER) {
    x = m[SM_CXBORDER];
    y = m[SM_CYBORDER];
  }
  if (exStyle & WS_EX_CLIENTEDGE) {
    x += m[SM_CXEDGE];
    y += m[SM_CYEDGE];
  }
  if (exStyle & WS_EX_STATICEDGE) {
    x += m[SM_CXBORDER];
    y += m[SM_CYBORDER];
  }
  RECT nc{x, y, x, y};
  if ((style & WS_CAPTION) == WS_CAPTION) nc.top += m[SM_CYCAPTION];
  if (menu) nc.top += m[SM_CYMENU];
  return nc;
}

SIZE ClientSize(const Window& w) {
  const RECT nc = NonClient(w.style, w.exStyle, false);
  SIZE size{w.rect.right - w.rect.left - nc.left - nc.right, w.rect.bottom - w.rect.top - nc.top - nc.bottom};
  if (size.cx < 0) size.cx = 0;
  if (size.cy < 0) size.cy = 0;
  return size;
}

// Screen position of the window's top-left corner.
POINT WindowOrigin(const Window& w) {
  POINT origin{w.rect.left, w.rect.top};
  if (w.parent && w.parent != kDesktop) {
    const POINT parent = win32_core::ClientOrigin(w.parent);
    origin.x += parent.x;
    origin.y += parent.y;
  }
  return origin;
}

bool VisibleWithAncestors(const Window* w) {
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    w = w->parent ? Find(w->parent) : nullptr;
  }
  return true;
}

// Sends WM_SIZE when the client size differs from the last one reported.
void ReportClientSize(HWND handle) {
  Window* w = Find(handle);
  if (!w) return;
  const SIZE size = ClientSize(*w);
  if (size.cx == w->reportedClient.cx && size.cy == w->reportedClient.cy) return;
  w->reportedClient = size;
  SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
}

void ReportPosition(HWND handle) {
  Window* w = Find(handle);
  if (!w) return;
  const RECT nc = NonClient(w->style, w->exStyle, false);
  SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(w->rect.left + nc.left, w->rect.top + nc.top));
}

void Reposition(HWND handle, const RECT& rect, bool moved, bool redraw) {
  Window* w = Find(handle);
  if (!w) return;
  w->rect = rect;
  if (redraw) w->invalid = w->erase = true;
  ReportClientSize(handle);
  if (moved) ReportPosition(handle);
}

void CollectTree(HWND handle, std::vector<HWND>& out) {
  out.push_back(handle);
  if (Window* w = Find(handle))
    for (HWND child : w->children) CollectTree(child, out);
}

void Erase(HWND handle) {
  Window* w = Find(handle);
  if (!w) return;
  if (Window* parent = w->parent ? Find(w->parent) : nullptr) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  }
  win32_core::KillWindowTimers(handle);
  win32_core::PurgeWindowMessages(handle);
  state().windows.erase(reinterpret_cast<uintptr_t>(handle));
}

HWND HitTest(HWND handle, POINT point) {
  Window* w = Find(handle);
  if (!w || w->destroying || !(w->style & WS_VISIBLE)) return nullptr;
  RECT r;
  GetWindowRect(handle, &r);
  if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) return nullptr;
  const std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (HWND hit = HitTest(*it, point)) return hit;
  return handle;
}

// Reads `size` bytes of the window's extra bytes at `index` into `previous`
// and, with `value`, writes them. False outside the extra bytes.
bool AccessExtra(Window* w, int index, void* previous, const void* value, size_t size) {
  if (!w || index < 0 || static_cast<size_t>(index) + size > w->extra.size()) return false;
  std::memcpy(previous, &w->extra[index], size);
  if (value) std::memcpy(&w->extra[index], value, size);
  return true;
}

bool IsPointerIndex(int index) {
  return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWL_HWNDPARENT ||
         index == GWLP_USERDATA;
}

ATOM AddClass(WindowClass c) {
  if (!c.name.size() || FindClass(c.name.c_str())) return 0;
  State& s = state();
  c.atom = s.nextAtom++;
  const ATOM atom = c.atom;
  s.classes[Lower(c.name.c_str())] = std::move(c);
  return atom;
}

}  // namespace

namespace win32_core {

bool IsLiveWindow(HWND window) { return window == kDesktop || Find(window) != nullptr; }

bool TakeErasePending(HWND window) {
  Window* w = Find(window);
  if (!w || !w->erase) return false;
  w->erase = false;
  return true;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> out;
  if (Window* w = Find(window))
    for (HWND child : w->children) {
      Window* c = Find(child);
      if (c && !c->destroying) out.push_back(child);
    }
  return out;
}

size_t WindowCount() { return state().windows.size(); }

bool Reparent(HWND window, HWND parent) {
  Window* w = Find(window);
  Window* p = parent ? Find(parent) : nullptr;
  if (!w || (parent && !p)) return false;
  if (Window* old = w->parent ? Find(w->parent) : nullptr) {
    auto& siblings = old->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  w->parent = parent;
  if (p) p->children.push_back(window);
  return true;
}

bool IsWindowOrDescendant(HWND window, HWND ancestor) {
  for (Window* w = Find(window); w; w = w->parent ? Find(w->parent) : nullptr)
    if (w->handle == ancestor) return true;
  return false;
}

WNDPROC ProcedureOf(HWND window) {
  Window* w = Find(window);
  return w ? w->procedure : nullptr;
}

HWND FindWindowToPaint(HWND filter) {
  for (auto& entry : state().windows) {
    Window* w = entry.second.get();
    if (w->invalid && !w->destroying && VisibleWithAncestors(w) && MatchesFilter(w->handle, filter))
      return w->handle;
  }
  return nullptr;
}

HWND FirstTopLevelWindow() {
  for (auto& entry : state().windows) {
    Window* w = entry.second.get();
    if (!w->destroying && !w->parent) return w->handle;
  }
  return nullptr;
}

POINT ClientOrigin(HWND window) {
  Window* w = Find(window);
  if (!w) return POINT{0, 0};
  POINT origin = WindowOrigin(*w);
  const RECT nc = NonClient(w->style, w->exStyle, false);
  origin.x += nc.left;
  origin.y += nc.top;
  return origin;
}

void MoveCursorQuietly(POINT point) { state().cursor = point; }

void ResetWindows() {
  State& s = state();
  s = State();
  SetDefaultMetrics(s);
}

}  // namespace win32_core

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  const WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                       wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                       wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExA(&ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName))
    return 0;
  return AddClass(WindowClass{wc->lpszClassName, 0, wc->style, wc->lpfnWndProc, wc->cbClsExtra,
                              wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hIconSm, wc->hCursor,
                              wc->hbrBackground,
                              wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName) ? wc->lpszMenuName : ""});
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
  WindowClass* c = FindClass(className);
  if (!c || !wc) return FALSE;
  *wc = WNDCLASSA{c->style,       c->procedure,  c->classExtra,
                  c->windowExtra, c->instance,   c->icon,
                  c->cursor,      c->background, c->menuName.empty() ? nullptr : c->menuName.c_str(),
                  c->name.c_str()};
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  headless::CheckUiThread("CreateWindowExA");
  State& s = state();
  WindowClass* c = FindClass(className);
  if (!c) return nullptr;
  if (parent == kDesktop) parent = nullptr;
  if (parent && !Find(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;
  if (parent && Find(parent)->destroying) return nullptr;

  if (x == CW_USEDEFAULT) {
    x = 0;
    y = 0;
  }
  if (width == CW_USEDEFAULT) {
    width = (style & WS_CHILD) ? 0 : s.display.width * 3 / 4;
    height = (style & WS_CHILD) ? 0 : s.display.height * 3 / 4;
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;

  auto record = std::make_unique<Window>();
  const HWND handle = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  record->handle = handle;
  record->className = c->name;
  record->procedure = c->procedure;
  record->text = windowName ? windowName : "";
  record->style = style;
  record->exStyle = exStyle;
  record->rect = RECT{x, y, x + width, y + height};
  record->parent = parent;
  record->instance = instance;
  record->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  record->extra.assign(c->windowExtra > 0 ? static_cast<size_t>(c->windowExtra) : 0, 0);
  s.windows[reinterpret_cast<uintptr_t>(handle)] = std::move(record);
  if (parent) Find(parent)->children.push_back(handle);

  CREATESTRUCTA create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    Erase(handle);
    return nullptr;
  }
  if (!Find(handle)) return nullptr;
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!Find(handle)) return nullptr;
  ReportClientSize(handle);
  ReportPosition(handle);
  Window* w = Find(handle);
  if (w && (w->style & WS_VISIBLE)) {
    w->invalid = w->erase = true;
    SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
  }
  return Find(handle) ? handle : nullptr;
}

HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND window) {
  Window* w = Find(window);
  // A descendant of a window being destroyed may still go first (a parent's
  // WM_DESTROY handler destroying a child); a window past its own WM_DESTROY
  // may not go again.
  if (!w || w->destroyed) return FALSE;
  w->destroyed = true;
  std::vector<HWND> tree;
  CollectTree(window, tree);
  for (HWND h : tree) Find(h)->destroying = true;
  w->style &= ~WS_VISIBLE;

  State& s = state();
  if (s.focus && win32_core::IsWindowOrDescendant(s.focus, window)) {
    const HWND lost = s.focus;
    s.focus = nullptr;
    SendMessageA(lost, WM_KILLFOCUS, 0, 0);
  }
  win32_core::ForgetCapture(window);

  for (HWND h : tree) {
    Window* d = Find(h);
    if (!d || (h != window && d->destroyed)) continue;
    d->destroyed = true;
    SendMessageA(h, WM_DESTROY, 0, 0);
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)
    if (Find(*it)) SendMessageA(*it, WM_NCDESTROY, 0, 0);

  // Windows made by the handlers meanwhile go with the rest.
  tree.clear();
  CollectTree(window, tree);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) Erase(*it);
  return TRUE;
}

BOOL IsWindow(HWND window) { return win32_core::IsLiveWindow(window) ? TRUE : FALSE; }

HWND GetParent(HWND window) {
  Window* w = Find(window);
  return w ? w->parent : nullptr;
}

HWND GetDesktopWindow() { return kDesktop; }

BOOL IsWindowVisible(HWND window) {
  if (window == kDesktop) return TRUE;
  Window* w = Find(window);
  return w && VisibleWithAncestors(w) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  Window* w = Find(window);
  if (!w) return FALSE;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (was != show) {
    if (show) {
      w->style |= WS_VISIBLE;
      w->invalid = w->erase = true;
    } else {
      w->style &= ~WS_VISIBLE;
    }
    SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  }
  return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = Find(window);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  if (window == kDesktop) return TRUE;
  Window* w = Find(window);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  Window* w = Find(window);
  if (!w) return FALSE;
  const bool moved = x != w->rect.left || y != w->rect.top;
  Reposition(window, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, moved, repaint != FALSE);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  }
  RECT rect = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    rect.right = rect.left + std::max(cx, 0);
    rect.bottom = rect.top + std::max(cy, 0);
  }
  const bool moved = rect.left != w->rect.left || rect.top != w->rect.top;
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  Reposition(window, rect, moved, !(flags & SWP_NOREDRAW));
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  if (window == kDesktop) {
    *rect = RECT{0, 0, state().display.width, state().display.height};
    return TRUE;
  }
  Window* w = Find(window);
  if (!w) return FALSE;
  const SIZE size = ClientSize(*w);
  *rect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  if (window == kDesktop) return GetClientRect(window, rect);
  Window* w = Find(window);
  if (!w) return FALSE;
  const POINT origin = WindowOrigin(*w);
  *rect = RECT{origin.x, origin.y, origin.x + w->rect.right - w->rect.left,
               origin.y + w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  if (!point || !win32_core::IsLiveWindow(window)) return FALSE;
  const POINT origin = win32_core::ClientOrigin(window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  if (!point || !win32_core::IsLiveWindow(window)) return FALSE;
  const POINT origin = win32_core::ClientOrigin(window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  const RECT nc = NonClient(style, exStyle, menu != FALSE);
  rect->left -= nc.left;
  rect->top -= nc.top;
  rect->right += nc.right;
  rect->bottom += nc.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

HWND WindowFromPoint(POINT point) {
  std::vector<HWND> topmost, normal;
  for (auto& entry : state().windows) {
    Window* w = entry.second.get();
    if (w->parent) continue;
    (w->exStyle & WS_EX_TOPMOST ? topmost : normal).push_back(w->handle);
  }
  for (auto* group : {&topmost, &normal})
    for (auto it = group->rbegin(); it != group->rend(); ++it)
      if (HWND hit = HitTest(*it, point)) return hit;
  return nullptr;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  Window* w = Find(window);
  if (!w) return 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWL_STYLE:
      previous = static_cast<LONG>(w->style);
      w->style = static_cast<DWORD>(value);
      return previous;
    case GWL_EXSTYLE:
      previous = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return previous;
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(w->procedure);
      w->procedure = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_USERDATA:
      previous = w->userData;
      w->userData = value;
      return previous;
    case GWLP_ID:
      previous = w->id;
      w->id = value;
      return previous;
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return previous;
    default:
      if (AccessExtra(w, index, &previous, &value, sizeof value)) return previous;
      std::fprintf(stderr, "SetWindowLongPtrA: index %d is not supported\n", index);
      return 0;
  }
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  Window* w = Find(window);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_ID:
      return w->id;
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent);
    default: {
      LONG_PTR value = 0;
      AccessExtra(w, index, &value, nullptr, sizeof value);
      return value;
    }
  }
}

// The 32-bit forms refuse the indices that hold pointers on this platform.
static bool RefusedPointerIndex(const char* function, int index) {
  if (!IsPointerIndex(index)) return false;
  std::fprintf(stderr, "%s: index %d holds a pointer; use the LongPtr form\n", function, index);
  return true;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  if (RefusedPointerIndex("SetWindowLongA", index)) return 0;
  LONG previous = 0;
  if (index >= 0) return AccessExtra(Find(window), index, &previous, &value, sizeof value) ? previous : 0;
  return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

LONG GetWindowLongA(HWND window, int index) {
  if (RefusedPointerIndex("GetWindowLongA", index)) return 0;
  LONG value = 0;
  if (index >= 0) return AccessExtra(Find(window), index, &value, nullptr, sizeof value) ? value : 0;
  return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!Find(window)) return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = '\0';
  if (!Find(window)) return 0;
  return static_cast<int>(
      SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window) {
  if (!Find(window)) return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  if (!window) {
    for (auto& entry : state().windows) {
      entry.second->invalid = true;
      entry.second->erase = entry.second->erase || erase;
    }
    return TRUE;
  }
  Window* w = Find(window);
  if (!w) return FALSE;
  w->invalid = true;
  w->erase = w->erase || erase;
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
  Window* w = Find(window);
  if (!w) return FALSE;
  w->invalid = w->erase = false;
  return TRUE;
}

DWORD GetSysColor(int index) {
  if (index == COLOR_WINDOW) return 0x00FFFFFF;
  std::fprintf(stderr, "GetSysColor: colour %d is not provided by this platform\n", index);
  return 0;
}

BOOL UpdateWindow(HWND window) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (w->invalid && VisibleWithAncestors(w)) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

HWND SetFocus(HWND window) {
  State& s = state();
  if (window) {
    Window* w = Find(window);
    if (!w || w->destroying) return nullptr;
  }
  const HWND previous = s.focus;
  if (previous == window) return previous;
  s.focus = window;
  if (previous && Find(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window && s.focus == window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return state().focus; }

int ShowCursor(BOOL show) {
  State& s = state();
  s.cursorCount += show ? 1 : -1;
  if (const auto shown = headless::CurrentDisplayHooks().cursorShown) shown(s.cursorCount);
  return s.cursorCount;
}

BOOL SetCursorPos(int x, int y) {
  State& s = state();
  const POINT point{std::clamp(x, 0, std::max(s.display.width - 1, 0)),
                    std::clamp(y, 0, std::max(s.display.height - 1, 0))};
  if (point.x == s.cursor.x && point.y == s.cursor.y) return TRUE;
  s.cursor = point;
  if (const auto moved = headless::CurrentDisplayHooks().cursorMoved) moved(point.x, point.y);
  HWND target = GetCapture();
  if (!target) target = WindowFromPoint(point);
  if (target) {
    POINT client = point;
    ScreenToClient(target, &client);
    win32_core::PostInput(target, WM_MOUSEMOVE, win32_core::MouseKeyFlags(), MAKELPARAM(client.x, client.y));
  }
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = state().cursor;
  return TRUE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  if (!instance) {
    if (id >= 32512 && id <= 32517) return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x20000 + id));
    return nullptr;
  }
  if (!state().icons.count({instance, id})) return nullptr;
  return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x30000 + id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = state().currentCursor;
  state().currentCursor = cursor;
  return previous;
}

HCURSOR GetCursor() { return state().currentCursor; }

int GetSystemMetrics(int index) {
  if (index < 0 || index >= SM_CMETRICS) return 0;
  return state().metrics[index];
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, DEVMODEA* mode) {
  if (!mode) return FALSE;
  if (modeNumber != ENUM_CURRENT_SETTINGS && modeNumber != ENUM_REGISTRY_SETTINGS && modeNumber != 0)
    return FALSE;
  const Display& d = state().display;
  std::memset(mode, 0, sizeof *mode);
  std::memcpy(mode->dmDeviceName, "DISPLAY", 8);
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = static_cast<DWORD>(d.bitsPerPixel);
  mode->dmPelsWidth = static_cast<DWORD>(d.width);
  mode->dmPelsHeight = static_cast<DWORD>(d.height);
  mode->dmDisplayFrequency = static_cast<DWORD>(d.frequency);
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(window);
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      ValidateRect(window, nullptr);
      return 0;
    case WM_ERASEBKGND: {
      const WindowClass* c = w ? FindClass(w->className.c_str()) : nullptr;
      if (!c || !c->background) return 0;
      RECT client;
      GetClientRect(window, &client);
      return FillRect(reinterpret_cast<HDC>(wParam), &client, c->background) ? 1 : 0;
    }
    case WM_SETTEXT:
      if (!w) return FALSE;
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    case WM_GETTEXT: {
      if (!w || wParam == 0 || !lParam) return 0;
      char* out = reinterpret_cast<char*>(lParam);
      const size_t count = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(out, w->text.data(), count);
      out[count] = '\0';
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    case WM_SETFONT:
      if (!w) return 0;
      w->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return w ? reinterpret_cast<LRESULT>(w->font) : 0;
    case WM_MOUSEWHEEL: {
      // Unhandled wheel turns go up to the parent of a child window.
      const HWND parent = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
      return parent ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    default:
      return 0;
  }
}

namespace headless {

void SetDisplay(int width, int height, int bitsPerPixel, int frequency) {
  State& s = state();
  s.display = Display{width, height, bitsPerPixel, frequency};
  s.metrics[SM_CXSCREEN] = width;
  s.metrics[SM_CYSCREEN] = height;
  s.metrics[SM_CXMAXTRACK] = width + 2 * s.metrics[SM_CXSIZEFRAME];
  s.metrics[SM_CYMAXTRACK] = height + 2 * s.metrics[SM_CYSIZEFRAME];
}

void SetSystemMetric(int index, int value) {
  if (index >= 0 && index < SM_CMETRICS) state().metrics[index] = value;
}

int CursorShowCount() { return state().cursorCount; }

void DeclareIconResource(HINSTANCE instance, int id) { state().icons.insert({instance, id}); }

std::string WindowClassName(HWND window) {
  Window* w = Find(window);
  return w ? w->className : std::string();
}

WNDPROC WindowProcedure(HWND window) { return win32_core::ProcedureOf(window); }

}  // namespace headless
