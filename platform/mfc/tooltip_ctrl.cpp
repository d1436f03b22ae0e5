#include "platform/mfc/tooltip_ctrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  headless::RegisterToolTipClass();
  return CWnd::CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, RECT{0, 0, 0, 0}, parent, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCSTR text, LPCRECT rect, UINT_PTR id) {
  if (!tool || !tool->GetSafeHwnd()) return FALSE;
  TOOLINFOA info = {};
  info.cbSize = sizeof info;
  if (id == 0) {
    CWnd* parent = tool->GetParent();
    info.uFlags = TTF_IDISHWND;
    info.hwnd = parent ? parent->GetSafeHwnd() : tool->GetSafeHwnd();
    info.uId = reinterpret_cast<UINT_PTR>(tool->GetSafeHwnd());
  } else {
    info.hwnd = tool->GetSafeHwnd();
    info.uId = id;
    if (rect) info.rect = *rect;
  }
  info.lpszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::SetToolRect(CWnd* tool, UINT_PTR id, LPCRECT rect) {
  if (!tool || !rect) return;
  TOOLINFOA info = {};
  info.cbSize = sizeof info;
  info.hwnd = tool->GetSafeHwnd();
  info.uId = id;
  info.rect = *rect;
  SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::RelayEvent(LPMSG message) {
  SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
}
