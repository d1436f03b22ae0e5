#include "platform/mfc/wnd.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/mfc/dc.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/msgbox.h"
#include "platform/mfc/tooltip_probe.h"
#include "platform/win32/window_tree.h"

namespace {

std::unordered_map<HWND, CWnd*>& Attached() {
  static std::unordered_map<HWND, CWnd*> windows;
  return windows;
}

// The CWnd whose window is being created: attached at its first message.
CWnd* g_creating = nullptr;

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* target = CWnd::FromHandlePermanent(window);
  if (!target && g_creating) {
    target = g_creating;
    g_creating = nullptr;
    target->m_hWnd = window;
    Attached()[window] = target;
  }
  if (!target) return DefWindowProcA(window, message, wParam, lParam);
  return target->WindowProc(message, wParam, lParam);
}

// The layer's own class for windows created without a class name.
const char kAfxWnd[] = "AfxWnd";

bool RegisterAfxWnd() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, kAfxWnd, &existing)) return true;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &AfxWndProc;
  windowClass.lpszClassName = kAfxWnd;
  return RegisterClassA(&windowClass) != 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CObject)

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd) DestroyWindow();
  delete m_temporaryFont;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
  headless::CheckUiThread("CWnd::CreateEx");
  if (m_hWnd) return FALSE;
  headless::RegisterControlClasses();
  if (!RegisterAfxWnd()) return FALSE;
  const char* name = className ? className : kAfxWnd;
  WNDCLASSA info;
  if (!GetClassInfoA(nullptr, name, &info)) return FALSE;
  const bool own = info.lpfnWndProc == &AfxWndProc;
  g_creating = own ? this : nullptr;
  HWND window =
      CreateWindowExA(exStyle, name, windowName ? windowName : "", style, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), AfxGetResourceHandle(), nullptr);
  g_creating = nullptr;
  if (!window) {
    if (m_hWnd) Attached().erase(m_hWnd);
    m_hWnd = nullptr;
    return FALSE;
  }
  return own ? TRUE : SubclassWindow(window);
}

BOOL CWnd::SubclassWindow(HWND window) {
  headless::CheckUiThread("CWnd::SubclassWindow");
  if (m_hWnd || !IsWindow(window) || FromHandlePermanent(window)) return FALSE;
  m_pfnSuper = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (m_pfnSuper == &AfxWndProc) m_pfnSuper = nullptr;
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  m_hWnd = window;
  Attached()[window] = this;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND item = nullptr;
  for (HWND candidate : headless::ChildWindows(parent->m_hWnd))
    if (GetWindowLongPtrA(candidate, GWLP_ID) == static_cast<LONG_PTR>(id)) item = candidate;
  return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  HWND window = m_hWnd;
  if (!window) return nullptr;
  if (m_pfnSuper) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  Attached().erase(window);
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
  return window;
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

BOOL CWnd::DestroyWindow() {
  headless::CheckUiThread("CWnd::DestroyWindow");
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  auto found = Attached().find(window);
  return found == Attached().end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND window) {
  if (CWnd* permanent = FromHandlePermanent(window)) return permanent;
  if (!IsWindow(window)) return nullptr;
  // Wrappers of windows that are gone are dropped here.
  static std::unordered_map<HWND, std::unique_ptr<CWnd>> temporaries;
  for (auto it = temporaries.begin(); it != temporaries.end();) {
    if (IsWindow(it->first) && !FromHandlePermanent(it->first)) {
      ++it;
      continue;
    }
    it->second->m_hWnd = nullptr;
    it = temporaries.erase(it);
  }
  std::unique_ptr<CWnd>& wrapper = temporaries[window];
  if (!wrapper) {
    wrapper.reset(new CWnd);
    wrapper->m_hWnd = window;
  }
  return wrapper.get();
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetDlgItem(int id) const {
  for (HWND child : headless::ChildWindows(m_hWnd))
    if (GetWindowLongPtrA(child, GWLP_ID) == id) return FromHandle(child);
  return nullptr;
}

int CWnd::GetDlgCtrlID() const { return static_cast<int>(GetWindowLongPtrA(m_hWnd, GWLP_ID)); }

void CWnd::SetWindowText(LPCSTR text) { SetWindowTextA(m_hWnd, text); }

std::string CWnd::GetWindowText() const {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(m_hWnd)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(m_hWnd, &text[0], static_cast<int>(text.size()))));
  return text;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr),
                 MAKELPARAM(redraw, 0));
}

CFont* CWnd::GetFont() const {
  HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  if (!handle) return nullptr;
  if (auto* font = dynamic_cast<CFont*>(CGdiObject::FromHandlePermanent(handle))) return font;
  if (!m_temporaryFont) m_temporaryFont = new CFont;
  m_temporaryFont->m_hObject = handle;  // not owned: never deleted through the wrapper
  return m_temporaryFont;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
void CWnd::Invalidate(BOOL erase) { InvalidateRect(m_hWnd, nullptr, erase); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  const DWORD style = GetStyle();
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CWnd::EnableToolTips(BOOL enable) {
  const BOOL was = m_toolTipsEnabled ? TRUE : FALSE;
  m_toolTipsEnabled = enable != FALSE;
  return was;
}

INT_PTR CWnd::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }

namespace {

// The text of the tool `info` describes, asked of its window when it is a
// callback.
std::string ToolText(HWND tip, HWND window, TOOLINFO& info) {
  if (info.lpszText != LPSTR_TEXTCALLBACKA) {
    std::string text = info.lpszText ? info.lpszText : "";
    std::free(info.lpszText);
    return text;
  }
  return headless::RequestToolText(tip, window, info);
}

}  // namespace

void CWnd::RelayToolTip(CPoint point) {
  const HWND tip = headless::ToolTipWindow();
  TOOLINFO info = {};
  info.cbSize = sizeof info;
  info.hwnd = m_hWnd;
  const HWND window = m_hWnd;
  std::string text;
  if (OnToolHitTest(point, &info) != -1) text = ToolText(tip, window, info);
  if (!IsWindow(tip)) return;
  SetWindowTextA(tip, text.c_str());
  ::ShowWindow(tip, text.empty() ? SW_HIDE : SW_SHOWNOACTIVATE);
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

uint64_t MessageBit(UINT message) { return uint64_t(1) << ((message ^ (message >> 6) ^ (message >> 12)) & 63); }

void GatherMessages(const AFX_MSGMAP* map) {
  for (const AFX_MSGMAP* each = map; each; each = each->base ? each->base() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = each->entries; e->message; ++e) map->messages |= MessageBit(e->message);
  map->gathered = true;
}

}  // namespace

bool CWnd::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id,
                     const AFX_MSGMAP_ENTRY** found) {
  if (!map) return false;
  if (!map->gathered) GatherMessages(map);
  // Most messages have no entry anywhere in the chain.
  if (!(map->messages & MessageBit(message))) return false;
  for (; map; map = map->base ? map->base() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->entries; e->message; ++e)
      if (e->message == message && e->code == code && e->id == id) {
        *found = e;
        return true;
      }
  return false;
}

bool CWnd::Dispatch(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const AFX_MSGMAP_ENTRY* entry = nullptr;
  if (!FindEntry(GetMessageMap(), message, code, id, &entry)) return false;
  bool handled = true;
  *result = entry->thunk(this, wParam, lParam, &handled);
  return handled;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam), code = HIWORD(wParam);
      if (CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam)))
        if (control->OnChildNotify(message, wParam, lParam, result)) return TRUE;
      // Menu and accelerator commands (no control) match entries of any code.
      return Dispatch(message, code, id, wParam, lParam, result) ||
             (!lParam && Dispatch(message, 0, id, wParam, lParam, result));
    }
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) return FALSE;
      if (CWnd* control = FromHandlePermanent(header->hwndFrom))
        if (control->OnChildNotify(message, wParam, lParam, result)) return TRUE;
      return Dispatch(message, header->code, static_cast<UINT>(header->idFrom), wParam, lParam, result);
    }
    case WM_DRAWITEM: {
      auto* drawItem = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      if (drawItem)
        if (CWnd* control = FromHandlePermanent(drawItem->hwndItem)) {
          control->DrawItem(drawItem);
          *result = TRUE;
          return TRUE;
        }
      return Dispatch(message, 0, 0, wParam, lParam, result);
    }
    default:
      return Dispatch(message, 0, 0, wParam, lParam, result);
  }
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  UINT code = 0;
  if (message == WM_COMMAND) code = HIWORD(wParam);
  if (message == WM_NOTIFY) code = reinterpret_cast<const NMHDR*>(lParam)->code;
  return Dispatch(WM_REFLECT_BASE + message, code, 0, wParam, lParam, result);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  headless::CheckUiThread("CWnd::WindowProc");
  const Current saved = m_current;
  m_current = {message, wParam, lParam};
  LRESULT result = 0;
  const HWND window = m_hWnd;
  if (message == WM_MOUSEMOVE && m_toolTipsEnabled) {
    RelayToolTip(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    if (FromHandlePermanent(window) != this) return 0;  // gone while answering
  }
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The last message: detach, then let the object go (it may delete itself).
    Attached().erase(window);
    if (m_pfnSuper) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
    m_current = saved;
    PostNcDestroy();
    return result;
  }
  // A handler that destroyed its own window may have deleted this object.
  if (FromHandlePermanent(window) == this) m_current = saved;
  return result;
}

void CWnd::OnPaint() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return Default() != 0 ? TRUE : FALSE; }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnWinIniChange(LPCSTR) { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return Default() != 0 ? TRUE : FALSE; }

CDC* afx::DcFromHandle(HDC dc) { return CDC::FromHandle(dc); }

namespace headless {

int AttachedWindowCount() { return static_cast<int>(Attached().size()); }

namespace {

HWND& ToolTipHandle() {
  static HWND tip = nullptr;
  return tip;
}

}  // namespace

HWND ToolTipWindow() {
  HWND& tip = ToolTipHandle();
  // Handles come back after a reset: check it is still the tooltip.
  if (IsToolTipWindow(tip)) return tip;
  RegisterToolTipClass();
  tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, AfxGetResourceHandle(),
                        nullptr);
  return tip;
}

bool ToolTipWindowMade() { return IsToolTipWindow(ToolTipHandle()); }

std::vector<CWnd*> AttachedWindows() {
  std::vector<std::pair<HWND, CWnd*>> entries(Attached().begin(), Attached().end());
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return reinterpret_cast<uintptr_t>(a.first) < reinterpret_cast<uintptr_t>(b.first);
  });
  std::vector<CWnd*> windows;
  for (const auto& entry : entries) windows.push_back(entry.second);
  return windows;
}

}  // namespace headless
