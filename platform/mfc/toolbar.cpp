#include "platform/mfc/toolbar.h"

#include <cstdio>

#include "platform/mfc/module_state.h"
#include "platform/win32/window_tree.h"

IMPLEMENT_DYNAMIC(CToolBar, CWnd)

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  headless::RegisterToolBarClass();
  const DWORD aligned = CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM;
  m_barStyle = style & aligned ? style & 0xFFFF : CBRS_TOP | (style & 0x0FFF);
  // The bar bits are no window style bits.
  return CWnd::Create(TOOLBARCLASSNAMEA, "", (style & ~0xFFFFu) | WS_CHILD, CRect(0, 0, 100, 26), parent, id);
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
  headless::CheckUiThread("CToolBar::LoadToolBar");
  const AFX_TOOLBAR_RESOURCE* resource = AfxFindToolBarResource(static_cast<int>(resourceId));
  if (!resource || !m_hWnd) {
    std::fprintf(stderr, "CToolBar::LoadToolBar: no toolbar resource %u\n", resourceId);
    return FALSE;
  }
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(resource->buttonWidth, resource->buttonHeight));
  int image = 0;
  for (size_t i = 0; i < resource->buttonCount; ++i) {
    const int id = resource->buttonIds[i];
    TBBUTTON button = {};
    button.idCommand = id;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = id == 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    button.iBitmap = id == 0 ? 0 : image++;
    SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
  }
  return TRUE;
}

int CToolBar::GetCount() const { return static_cast<int>(SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)); }

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
  TBBUTTON button = {};
  if (!SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button))) {
    id = 0;
    style = 0;
    image = 0;
    return;
  }
  id = static_cast<UINT>(button.idCommand);
  style = button.fsStyle | (static_cast<UINT>(button.fsState & ~TBSTATE_ENABLED) << 16) |
          ((button.fsState & TBSTATE_ENABLED) ? 0 : TBBS_DISABLED);
  image = button.iBitmap;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  TBBUTTON button = {};
  if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button))) return;
  button.idCommand = static_cast<int>(id);
  button.fsStyle = static_cast<BYTE>(style & 0xFF);
  button.fsState =
      static_cast<BYTE>(((style >> 16) & 0xFF) | ((style & TBBS_DISABLED) ? 0 : TBSTATE_ENABLED));
  button.iBitmap = image;
  SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index));
  SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
}

UINT CToolBar::GetItemID(int index) const {
  UINT id, style;
  int image;
  GetButtonInfo(index, id, style, image);
  return id;
}

int CToolBar::CommandToIndex(UINT id) const {
  return static_cast<int>(SendMessageA(m_hWnd, TB_COMMANDTOINDEX, id, 0));
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  for (int i = 0; i < GetCount(); ++i) {
    RECT rect;
    if (!SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect)) ||
        point.x < rect.left || point.x >= rect.right || point.y < rect.top || point.y >= rect.bottom)
      continue;
    TBBUTTON button = {};
    if (!SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)) ||
        (button.fsStyle & TBSTYLE_SEP) || button.idCommand == 0)
      return -1;
    if (info) {
      info->hwnd = m_hWnd;
      info->uId = static_cast<UINT_PTR>(button.idCommand);
      info->rect = rect;
      info->lpszText = LPSTR_TEXTCALLBACK;
    }
    return button.idCommand;
  }
  return -1;
}

// A member of CWnd kept beside the bars it lays out.
void CWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, LPRECT free, LPCRECT client, BOOL) {
  RECT area;
  if (client)
    area = *client;
  else
    ::GetClientRect(m_hWnd, &area);
  const bool query = flags & reposQuery;
  HWND rest = nullptr;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const UINT id = static_cast<UINT>(GetWindowLongPtrA(child, GWLP_ID));
    if (id == leftOver) rest = child;
    auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(child));
    if (!bar || id < first || id > last || !::IsWindowVisible(child)) continue;
    RECT own;
    ::GetWindowRect(child, &own);
    const int height = own.bottom - own.top;
    RECT placed = area;
    if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
      placed.top = area.bottom - height;
      area.bottom = placed.top;
    } else if (bar->GetBarStyle() & CBRS_ALIGN_TOP) {
      placed.bottom = area.top + height;
      area.top = placed.bottom;
    } else {
      continue;
    }
    if (!query) bar->MoveWindow(&placed);
  }
  if (area.bottom < area.top) area.bottom = area.top;
  if (query) {
    if (free) *free = area;
    return;
  }
  if (rest) ::MoveWindow(rest, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}
