// The header control "SysHeader32": items (text, width, format, bitmap, item
// data) laid left to right from x 0 over the control's height, kept in a side
// table per window. A user's drag of a divider (headless::DragHeaderDivider)
// changes the item's width and tells the parent with HDN_ITEMCHANGED, then
// HDN_ENDTRACK.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#define WC_HEADERA "SysHeader32"

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)  // wParam index (past the end appends); the index or -1
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETBITMAPMARGIN (HDM_FIRST + 20)  // the old margin back
#define HDM_GETBITMAPMARGIN (HDM_FIRST + 21)

#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010

#define HDF_LEFT 0x0000
#define HDF_CENTER 0x0002  // kept with the item (the layer draws every item from its left)
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000

#define HDN_FIRST (0u - 300u)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ENDTRACK HDN_ENDTRACKA

struct HDITEMA {
  UINT mask;
  int cxy;  // width
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};
struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};
typedef HDITEMA HDITEM;

struct NMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMA* pitem;
};
struct NMHEADERW {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
};
typedef NMHEADERA NMHEADER;

namespace headless {

// Registers "SysHeader32" (again after ResetWin32).
void RegisterHeaderClass();
// The height of a list view's header.
constexpr int kHeaderHeight = 20;
// The user drags the right divider of item `item` until the item is `width`
// wide (not below 0): the width changes, then HDN_ITEMCHANGED and
// HDN_ENDTRACK (the W forms when `wide`) go to the parent, each with the
// item's width (HDI_WIDTH). False for no such item.
bool DragHeaderDivider(HWND header, int item, int width, bool wide = false);

}  // namespace headless
