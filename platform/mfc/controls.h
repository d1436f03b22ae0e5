// MFC's wrappers of the standard controls: the behaviour is the control
// window's own (platform/win32/controls.h); these add typed calls.
#pragma once

#include <string>

#include "platform/mfc/wnd.h"
#include "platform/win32/combo_box.h"
#include "platform/win32/list_box.h"
#include "platform/win32/trackbar.h"
#include "platform/win32/updown.h"

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const { return static_cast<int>(SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }
  void SetCheck(int check) { SendMessageA(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
  UINT GetState() const { return static_cast<UINT>(SendMessageA(m_hWnd, BM_GETSTATE, 0, 0)); }
  void SetState(BOOL pushed) { SendMessageA(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(pushed), 0); }
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // 0 removes the limit.
  void SetLimitText(UINT maximum) { SendMessageA(m_hWnd, EM_LIMITTEXT, maximum, 0); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
  // -1 as end selects to the end; start -1 removes the selection.
  void SetSel(int start, int end) { SendMessageA(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), end); }
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCSTR text) { SendMessageA(m_hWnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
  void Paste() { SendMessageA(m_hWnd, WM_PASTE, 0, 0); }
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int SetItemHeight(int index, UINT height) {
    return static_cast<int>(SendMessageA(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
  }
  int GetItemHeight(int index) const {
    return static_cast<int>(SendMessageA(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
  }
  void ResetContent() { SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0); }
  int AddString(LPCSTR text) {
    return static_cast<int>(SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  int SetCurSel(int index) { return static_cast<int>(SendMessageA(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0)); }
  int GetCurSel() const { return static_cast<int>(SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0)); }
  int GetCount() const { return static_cast<int>(SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)); }
  // The text of entry `index`; empty for no such entry.
  std::string GetLBText(int index) const;
  void ShowDropDown(BOOL show = TRUE) { SendMessageA(m_hWnd, CB_SHOWDROPDOWN, static_cast<WPARAM>(show), 0); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessageA(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)); }
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void ResetContent() { SendMessageA(m_hWnd, LB_RESETCONTENT, 0, 0); }
  int AddString(LPCSTR text) {
    return static_cast<int>(SendMessageA(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  // At `index` (-1: the end), never sorted; the index back, LB_ERR past the end.
  int InsertString(int index, LPCSTR text) {
    return static_cast<int>(
        SendMessageA(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
  }
  int GetCount() const { return static_cast<int>(SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)); }
  // The entry's rectangle in client coordinates; LB_ERR for no such entry.
  int GetItemRect(int index, LPRECT rect) const {
    return static_cast<int>(
        SendMessageA(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
  // The height of every entry (fixed-height lists); LB_ERR outside 1..255.
  int SetItemHeight(int index, UINT height) {
    return static_cast<int>(SendMessageA(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
  }
  int GetItemHeight(int index) const {
    return static_cast<int>(SendMessageA(m_hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
  }
  int GetCurSel() const { return static_cast<int>(SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0)); }
  int SetCurSel(int index) { return static_cast<int>(SendMessageA(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0)); }
  // LB_ERR for no such entry.
  int SetItemDataPtr(int index, void* data) {
    return static_cast<int>(
        SendMessageA(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(data)));
  }
  // The entry's pointer; (void*)LB_ERR for no such entry, as Windows answers.
  void* GetItemDataPtr(int index) const {
    return reinterpret_cast<void*>(SendMessageA(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  }
  // The text of entry `index`; empty for no such entry.
  std::string GetText(int index) const;
  void SetRedraw(BOOL redraw = TRUE) { SendMessageA(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(redraw), 0); }
  // Extended selection: -1 is every entry; LB_ERR for a single-selection list.
  int SetSel(int index, BOOL select = TRUE) {
    return static_cast<int>(SendMessageA(m_hWnd, LB_SETSEL, static_cast<WPARAM>(select), index));
  }
  // Positive when entry `index` is selected, 0 when not, LB_ERR for no such entry.
  int GetSel(int index) const { return static_cast<int>(SendMessageA(m_hWnd, LB_GETSEL, static_cast<WPARAM>(index), 0)); }
  int GetSelCount() const { return static_cast<int>(SendMessageA(m_hWnd, LB_GETSELCOUNT, 0, 0)); }
  // At most `capacity` selected indices, ascending; returns how many.
  int GetSelItems(int capacity, LPINT indices) const {
    return static_cast<int>(
        SendMessageA(m_hWnd, LB_GETSELITEMS, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(indices)));
  }
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE) {
    SendMessageA(m_hWnd, TBM_SETRANGEMIN, FALSE, minimum);
    SendMessageA(m_hWnd, TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), maximum);
  }
  int GetRangeMin() const { return static_cast<int>(SendMessageA(m_hWnd, TBM_GETRANGEMIN, 0, 0)); }
  int GetRangeMax() const { return static_cast<int>(SendMessageA(m_hWnd, TBM_GETRANGEMAX, 0, 0)); }
  void SetPos(int position) { SendMessageA(m_hWnd, TBM_SETPOS, TRUE, position); }
  int GetPos() const { return static_cast<int>(SendMessageA(m_hWnd, TBM_GETPOS, 0, 0)); }
  // The old page size back.
  int SetPageSize(int size) { return static_cast<int>(SendMessageA(m_hWnd, TBM_SETPAGESIZE, 0, size)); }
  int GetPageSize() const { return static_cast<int>(SendMessageA(m_hWnd, TBM_GETPAGESIZE, 0, 0)); }
};

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange32(int low, int high) { SendMessageA(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(low), high); }
  void GetRange32(int& low, int& high) const {
    SendMessageA(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  }
  // The old position back.
  int SetPos32(int position) { return static_cast<int>(SendMessageA(m_hWnd, UDM_SETPOS32, 0, position)); }
  int GetPos32() const { return static_cast<int>(SendMessageA(m_hWnd, UDM_GETPOS32, 0, 0)); }
  // The old buddy back.
  CWnd* SetBuddy(CWnd* buddy) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessageA(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0)));
  }
  CWnd* GetBuddy() const {
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessageA(m_hWnd, UDM_GETBUDDY, 0, 0)));
  }
};
