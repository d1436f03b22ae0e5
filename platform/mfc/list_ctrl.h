// MFC's list control and image list over "SysListView32" and the image-list
// calls (platform/win32/list_view.h).
#pragma once

#include <string>

#include "platform/mfc/wnd.h"
#include "platform/win32/header.h"
#include "platform/win32/list_view.h"

class CBitmap;

class CImageList : public CObject {
 public:
  CImageList() = default;
  ~CImageList() override;  // destroys the list
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int width, int height, UINT flags, int initial, int grow);
  // The index of the first image added, or -1.
  int Add(CBitmap* bitmap, COLORREF mask);
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  HIMAGELIST m_hImageList = nullptr;
};

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)

 public:
  int GetItemCount() const { return static_cast<int>(SendMessageA(m_hWnd, HDM_GETITEMCOUNT, 0, 0)); }
  BOOL GetItem(int index, HDITEM* item) const {
    return static_cast<BOOL>(SendMessageA(m_hWnd, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(int index, HDITEM* item) {
    return static_cast<BOOL>(SendMessageA(m_hWnd, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(SendMessageA(m_hWnd, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
  // The old margin back.
  int SetBitmapMargin(int width) {
    return static_cast<int>(SendMessageA(m_hWnd, HDM_SETBITMAPMARGIN, static_cast<WPARAM>(width), 0));
  }
  int GetBitmapMargin() const { return static_cast<int>(SendMessageA(m_hWnd, HDM_GETBITMAPMARGIN, 0, 0)); }
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL SetColumnWidth(int column, int width);
  BOOL DeleteColumn(int column) {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, LVM_DELETECOLUMN, static_cast<WPARAM>(column), 0));
  }
  int GetColumnWidth(int column) const;
  DWORD SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const;
  CImageList* SetImageList(CImageList* images, int kind);

  int InsertItem(const LVITEMA* item);
  int InsertItem(int index, LPCSTR text);
  int InsertItem(int index, LPCSTR text, int image);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  // Makes room for `count` rows before they are inserted.
  void SetItemCount(int count);
  BOOL SetItem(const LVITEMA* item);
  BOOL GetItem(LVITEMA* item) const;
  BOOL SetItemText(int index, int subItem, LPCSTR text);
  std::string GetItemText(int index, int subItem) const;
  int GetItemCount() const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const;
  // LVS_EX_CHECKBOXES: whether row `index`'s box is ticked; SetCheck ticks or clears it.
  BOOL GetCheck(int index) const { return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2; }
  BOOL SetCheck(int index, BOOL check = TRUE) {
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  int GetNextItem(int start, int flags) const;
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  BOOL GetSubItemRect(int index, int subItem, int area, CRect& rect) const;
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const;
  int SubItemHitTest(LVHITTESTINFO* info) const;
  int GetTopIndex() const;
  int GetCountPerPage() const;
  // The list's header (made on the first call: the rows then start below it).
  CHeaderCtrl* GetHeaderCtrl();
  // Scrolls sideways by size.cx (rows do not scroll: size.cy must be 0).
  BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessageA(m_hWnd, LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
  // WM_SETREDRAW: painting suspended while FALSE.
  void SetRedraw(BOOL redraw = TRUE) { ::SendMessageA(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(redraw), 0); }

 private:
  CImageList* m_images[3] = {};
  CHeaderCtrl m_header;
};
