#include "shared/controls/simple_button.h"

BEGIN_MESSAGE_MAP(CSimpleButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CSimpleButton::OnLButtonDown(UINT flags, CPoint point) {
  CButton::OnLButtonDown(flags, point);
  SetCapture();
  SetState(TRUE);
}

void CSimpleButton::OnLButtonUp(UINT flags, CPoint point) {
  // The parent's handler of BN_CLICKED, or the click, may destroy the button.
  const HWND window = m_hWnd;
  CButton::OnLButtonUp(flags, point);
  if (FromHandlePermanent(window) != this) return;
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) OnClick();
  if (FromHandlePermanent(window) != this) return;
  SetState(FALSE);
  if (GetCapture() == this) ReleaseCapture();
}

void CSimpleButton::OnLButtonDblClk(UINT flags, CPoint point) {
  CButton::OnLButtonDblClk(flags, point);
  OnClick();
}
