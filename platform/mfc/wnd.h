// CWnd over the Win32 windows, with message maps of this layer's own
// design: each class lists (message, notification code, control id,
// handler) entries and names its base's map; handlers are called through
// typed thunks. Control notifications (WM_COMMAND, WM_NOTIFY) are first
// offered to the control itself (reflection), WM_DRAWITEM goes to the
// control's DrawItem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/geometry.h"
#include "platform/mfc/object.h"
#include "platform/win32/combo_box.h"
#include "platform/win32/controls.h"
#include "platform/win32/tooltip.h"
#include "platform/win32/windows.h"

class CWnd;
class CDC;
class CFont;
class CDataExchange;
class CScrollBar;

// Reflected messages: the message plus this base, sent to the control.
#define WM_REFLECT_BASE 0xBC00

typedef LRESULT (*AFX_THUNK)(CWnd* target, WPARAM wParam, LPARAM lParam, bool* handled);

struct AFX_MSGMAP_ENTRY {
  UINT message;  // 0 ends the table
  UINT code;     // notification code of WM_COMMAND / WM_NOTIFY entries
  UINT id;       // control id of WM_COMMAND / WM_NOTIFY entries
  AFX_THUNK thunk;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*base)();
  const AFX_MSGMAP_ENTRY* entries;
  // The messages of this map's and its bases' entries, one bit each folded
  // into 64, gathered by the first look-up.
  mutable bool gathered = false;
  mutable uint64_t messages = 0;
};

class CWnd : public CObject {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd();
  ~CWnd() override;  // destroys the window when it still exists
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Creates the window; a null class is the layer's plain window class.
  // Windows of other classes (the controls) are subclassed at once, their
  // own procedure answering what the message map leaves.
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id);
  // Safe inside the window's own handlers.
  virtual BOOL DestroyWindow();
  // Routes an existing window's messages through this object.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  // A message box owned by this window; a null caption is the application's name.
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

  HWND GetSafeHwnd() const { return m_hWnd; }
  // The CWnd attached to a window, or null.
  static CWnd* FromHandlePermanent(HWND window);
  // The attached CWnd, or a temporary one (kept by the layer while the
  // window lives) for a window nobody attached; null for no window.
  static CWnd* FromHandle(HWND window);
  CWnd* GetParent() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  void SetWindowText(LPCSTR text);
  std::string GetWindowText() const;
  // WM_SETFONT / WM_GETFONT; a font this layer did not wrap comes back as a
  // temporary owned by this CWnd. Null when the window has no font.
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  void GetClientRect(LPRECT rect) const;
  // Lays out the visible tool bars among the children with ids first..last
  // (CBRS_TOP along the top, CBRS_BOTTOM along the bottom, each its own
  // height across the whole width) inside `client` (null: the client area)
  // and gives the child `leftOver` the free rectangle; with reposQuery
  // nothing moves and the free rectangle goes into `free`.
  enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2 };
  void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = reposDefault, LPRECT free = nullptr,
                      LPCRECT client = nullptr, BOOL stretch = TRUE);
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  void Invalidate(BOOL erase = TRUE);
  DWORD GetStyle() const;
  // Takes `remove` out of the window style and puts `add` in; FALSE when
  // the style stays as it was.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure = nullptr) {
    return ::SetTimer(m_hWnd, id, elapse, procedure);
  }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Dialog data: DoDataExchange binds controls and moves values between
  // them and members; UpdateData(TRUE) reads the controls (FALSE when a
  // value was refused), UpdateData(FALSE) writes them.
  virtual void DoDataExchange(CDataExchange* exchange);
  BOOL UpdateData(BOOL save = TRUE);

  // Keys and mouse before dispatch; true when the message was consumed.
  virtual BOOL PreTranslateMessage(MSG* message);
  // Owner-drawn controls draw here.
  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

  // With tool tips on, every mouse move asks OnToolHitTest for the tool at
  // the point; the layer's tooltip window then shows that tool's text
  // (a text callback is answered through TTN_NEEDTEXTA/W sent to the tool's
  // window, other text must come from malloc and is freed).
  BOOL EnableToolTips(BOOL enable = TRUE);
  // The tool at a client point: its id, with `info` filled in; -1 for none.
  // A plain window has no tools.
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;

  HWND m_hWnd = nullptr;
  WNDPROC m_pfnSuper = nullptr;              // the procedure of a subclassed window
  mutable CFont* m_temporaryFont = nullptr;  // GetFont's wrapper of a foreign font

  // Called by the window procedure of every window this layer creates.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  static const AFX_MSGMAP* GetThisMessageMap();

 protected:
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The message map and reflection; false when nothing handled it.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A notification reflected from the parent; true when handled.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // What happens without a handler (controls add their own behaviour).
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The current message's default processing, for handlers.
  LRESULT Default();
  // After the last message of the window; self-deleting windows delete
  // themselves here.
  virtual void PostNcDestroy() {}

 public:
  // Default handlers that message maps may name.
  void OnPaint();
  void OnDestroy();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  void OnChar(UINT character, UINT repeat, UINT flags);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnTimer(UINT_PTR id);
  void OnRButtonDown(UINT flags, CPoint point);
  // The answer of the default processing: non-zero when it erased.
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  // WM_SIZING: `rect` (screen) is what the window becomes; change it to limit the drag.
  void OnSizing(UINT edge, LPRECT rect);
  // WM_GETMINMAXINFO: change the limits of a user's resize.
  void OnGetMinMaxInfo(MINMAXINFO* info);
  // WM_CLOSE; the default destroys the window.
  void OnClose();
  void OnWinIniChange(LPCSTR section);
  void OnPaletteChanged(CWnd* focusWindow);
  // WM_HSCROLL from a trackbar or scroll bar `bar` (null for the window's own).
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  // WM_MOUSEWHEEL: `delta` positive turned away from the user, `point` on
  // the screen. The default passes it to the parent of a child window.
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

 private:
  static bool FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id,
                        const AFX_MSGMAP_ENTRY** found);
  bool Dispatch(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void RelayToolTip(CPoint point);
  bool m_toolTipsEnabled = false;
  struct Current {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } m_current = {0, 0, 0};
};

// The control a WM_HSCROLL handler receives: the pointer is the control's
// CWnd (attached or temporary), so read it back with reinterpret_cast<CWnd*>.
class CScrollBar : public CWnd {};

namespace headless {

// Windows attached to a CWnd now (for leak checks).
int AttachedWindowCount();
// The tooltip window of the windows with tool tips, created on first use;
// its window text is the tip shown, empty while hidden.
HWND ToolTipWindow();
// The CWnds attached now, oldest window handle first.
std::vector<CWnd*> AttachedWindows();

}  // namespace headless

// --- Message-map thunks ---------------------------------------------------------
namespace afx {

template <class>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
  using type = C;
};

template <auto Fn>
typename MemberOf<decltype(Fn)>::type* Target(CWnd* window) {
  return static_cast<typename MemberOf<decltype(Fn)>::type*>(window);
}

template <auto Fn>
LRESULT Void(CWnd* w, WPARAM, LPARAM, bool*) {
  (Target<Fn>(w)->*Fn)();
  return 0;
}
template <auto Fn>
LRESULT Mouse(CWnd* w, WPARAM wParam, LPARAM lParam, bool*) {
  (Target<Fn>(w)->*Fn)(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  return 0;
}
template <auto Fn>
LRESULT Focus(CWnd* w, WPARAM wParam, LPARAM, bool*) {
  (Target<Fn>(w)->*Fn)(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
  return 0;
}
template <auto Fn>
LRESULT Char(CWnd* w, WPARAM wParam, LPARAM lParam, bool*) {
  (Target<Fn>(w)->*Fn)(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),
                       static_cast<UINT>(lParam >> 16));
  return 0;
}
template <auto Fn>
LRESULT Timer(CWnd* w, WPARAM wParam, LPARAM, bool*) {
  (Target<Fn>(w)->*Fn)(static_cast<UINT_PTR>(wParam));
  return 0;
}
// The CDC of a context handle (CDC::FromHandle).
CDC* DcFromHandle(HDC dc);

template <auto Fn>
LRESULT EraseBkgnd(CWnd* w, WPARAM wParam, LPARAM, bool*) {
  return (Target<Fn>(w)->*Fn)(DcFromHandle(reinterpret_cast<HDC>(wParam))) ? 1 : 0;
}
template <auto Fn>
LRESULT Size(CWnd* w, WPARAM wParam, LPARAM lParam, bool*) {
  (Target<Fn>(w)->*Fn)(static_cast<UINT>(wParam), static_cast<int>(LOWORD(lParam)),
                       static_cast<int>(HIWORD(lParam)));
  return 0;
}
template <auto Fn>
LRESULT Sizing(CWnd* w, WPARAM wParam, LPARAM lParam, bool*) {
  (Target<Fn>(w)->*Fn)(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
  return TRUE;
}
template <auto Fn>
LRESULT MinMaxInfo(CWnd* w, WPARAM, LPARAM lParam, bool*) {
  (Target<Fn>(w)->*Fn)(reinterpret_cast<MINMAXINFO*>(lParam));
  return 0;
}
template <auto Fn>
LRESULT Text(CWnd* w, WPARAM, LPARAM lParam, bool*) {
  (Target<Fn>(w)->*Fn)(reinterpret_cast<LPCSTR>(lParam));
  return 0;
}
template <auto Fn>
LRESULT Window(CWnd* w, WPARAM wParam, LPARAM, bool*) {
  (Target<Fn>(w)->*Fn)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
  return 0;
}
template <auto Fn>
LRESULT HScroll(CWnd* w, WPARAM wParam, LPARAM lParam, bool*) {
  (Target<Fn>(w)->*Fn)(static_cast<UINT>(LOWORD(wParam)), static_cast<UINT>(HIWORD(wParam)),
                       reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
  return 0;
}
template <auto Fn>
LRESULT MouseWheel(CWnd* w, WPARAM wParam, LPARAM lParam, bool*) {
  return (Target<Fn>(w)->*Fn)(static_cast<UINT>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)),
                              CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
             ? 1
             : 0;
}
template <auto Fn>
LRESULT Message(CWnd* w, WPARAM wParam, LPARAM lParam, bool*) {
  return (Target<Fn>(w)->*Fn)(wParam, lParam);
}
template <auto Fn>
LRESULT Notify(CWnd* w, WPARAM, LPARAM lParam, bool*) {
  LRESULT result = 0;
  (Target<Fn>(w)->*Fn)(reinterpret_cast<NMHDR*>(lParam), &result);
  return result;
}

}  // namespace afx

#define DECLARE_MESSAGE_MAP()                   \
 public:                                        \
  static const AFX_MSGMAP* GetThisMessageMap(); \
                                                \
 protected:                                     \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                    \
  { 0, 0, 0, nullptr }                                                       \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                               \
  }

#define ON_WM_PAINT() {WM_PAINT, 0, 0, &afx::Void<&ThisClass::OnPaint>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, &afx::Void<&ThisClass::OnDestroy>},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, &afx::Mouse<&ThisClass::OnLButtonDown>},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, &afx::Mouse<&ThisClass::OnLButtonUp>},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, &afx::Mouse<&ThisClass::OnLButtonDblClk>},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, &afx::Mouse<&ThisClass::OnMouseMove>},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, &afx::Focus<&ThisClass::OnSetFocus>},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, &afx::Focus<&ThisClass::OnKillFocus>},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, &afx::Char<&ThisClass::OnChar>},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, &afx::Char<&ThisClass::OnKeyDown>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, &afx::Timer<&ThisClass::OnTimer>},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, &afx::Mouse<&ThisClass::OnRButtonDown>},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, &afx::EraseBkgnd<&ThisClass::OnEraseBkgnd>},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, &afx::Size<&ThisClass::OnSize>},
#define ON_WM_SIZING() {WM_SIZING, 0, 0, &afx::Sizing<&ThisClass::OnSizing>},
#define ON_WM_GETMINMAXINFO() {WM_GETMINMAXINFO, 0, 0, &afx::MinMaxInfo<&ThisClass::OnGetMinMaxInfo>},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, &afx::Void<&ThisClass::OnClose>},
#define ON_WM_WININICHANGE() {WM_WININICHANGE, 0, 0, &afx::Text<&ThisClass::OnWinIniChange>},
#define ON_WM_PALETTECHANGED() {WM_PALETTECHANGED, 0, 0, &afx::Window<&ThisClass::OnPaletteChanged>},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, &afx::HScroll<&ThisClass::OnHScroll>},
#define ON_WM_MOUSEWHEEL() {WM_MOUSEWHEEL, 0, 0, &afx::MouseWheel<&ThisClass::OnMouseWheel>},
#define ON_MESSAGE(message, fn) {message, 0, 0, &afx::Message<&ThisClass::fn>},
#define ON_COMMAND(id, fn) {WM_COMMAND, 0, id, &afx::Void<&ThisClass::fn>},
#define ON_BN_CLICKED(id, fn) {WM_COMMAND, BN_CLICKED, id, &afx::Void<&ThisClass::fn>},
#define ON_EN_KILLFOCUS(id, fn) {WM_COMMAND, EN_KILLFOCUS, id, &afx::Void<&ThisClass::fn>},
#define ON_CBN_CLOSEUP(id, fn) {WM_COMMAND, CBN_CLOSEUP, id, &afx::Void<&ThisClass::fn>},
#define ON_CBN_SELENDOK(id, fn) {WM_COMMAND, CBN_SELENDOK, id, &afx::Void<&ThisClass::fn>},
#define ON_CBN_SELCHANGE(id, fn) {WM_COMMAND, CBN_SELCHANGE, id, &afx::Void<&ThisClass::fn>},
#define ON_LBN_SELCHANGE(id, fn) {WM_COMMAND, LBN_SELCHANGE, id, &afx::Void<&ThisClass::fn>},
#define ON_LBN_DBLCLK(id, fn) {WM_COMMAND, LBN_DBLCLK, id, &afx::Void<&ThisClass::fn>},
#define ON_EN_CHANGE(id, fn) {WM_COMMAND, EN_CHANGE, id, &afx::Void<&ThisClass::fn>},
#define ON_NOTIFY(code, id, fn) {WM_NOTIFY, code, id, &afx::Notify<&ThisClass::fn>},
#define ON_CONTROL_REFLECT(code, fn) {WM_REFLECT_BASE + WM_COMMAND, code, 0, &afx::Void<&ThisClass::fn>},
#define ON_NOTIFY_REFLECT(code, fn) {WM_REFLECT_BASE + WM_NOTIFY, code, 0, &afx::Notify<&ThisClass::fn>},
