// MFC's tab control over "SysTabControl32" (platform/win32/tab_control.h).
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/win32/tab_control.h"

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The new tab's index, or -1.
  LONG InsertItem(int index, LPCSTR text);
  int GetItemCount() const { return static_cast<int>(SendMessageA(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }
  int GetCurSel() const { return static_cast<int>(SendMessageA(m_hWnd, TCM_GETCURSEL, 0, 0)); }
  // The previous tab, or -1.
  int SetCurSel(int index) { return static_cast<int>(SendMessageA(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0)); }
};
