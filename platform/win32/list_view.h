// The report-view list control "SysListView32" and image lists. Rows are 16
// pixels high and start at the top of the client area; once asked for its
// header (LVM_GETHEADER) the list has one, headless::kHeaderHeight high, and
// the rows start below it. The list scrolls sideways only (LVM_SCROLL), so
// the top index is 0 and every row that fits is shown. State lives in a side
// table per window, dropped with the window.
#pragma once

#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/types.h"

// Styles and extended styles.
#define LVS_REPORT 0x0001
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
// Labels edited in place: a click on the label of the selected row starts an
// edit once the double-click time (500 ms) passed without a double click
// (LVN_BEGINLABELEDIT first: non-zero refuses); Enter or the focus leaving
// ends it with the text, Esc with none (LVN_ENDLABELEDIT: non-zero keeps the
// text as the label).
#define LVS_EDITLABELS 0x0200
#define LVS_EX_GRIDLINES 0x00000001
// Check boxes as state images 1 (clear) and 2 (ticked), drawn left of the
// small image in column 0; a click on one toggles it (LVN_ITEMCHANGED).
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020

// Messages.
#define LVM_FIRST 0x1000
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
// The column's texts of every row and its header item go with it (column 0:
// the next column's texts take its place); FALSE for no such column.
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
// wParam the row: starts its label edit now; the edit box or null.
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
// The header control, made (one item per column) on the first ask.
#define LVM_GETHEADER (LVM_FIRST + 31)
// wParam the horizontal distance (kept within the columns' width), lParam the
// vertical one (must be 0: rows do not scroll).
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_GETCOLUMNCOUNT (LVM_FIRST + 0x7F)  // this layer's own: the number of columns

#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_INDENT 0x0010
#define LVIS_STATEIMAGEMASK 0xF000
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCFMT_LEFT 0x0000

// Custom draw.
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_ITEM 0x00010000
#define CDDS_SUBITEM 0x00020000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYITEMDRAW 0x00000020
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTPAINT 0x00000010

// The colours a row is drawn in without custom drawing.
#define LV_DEFAULT_TEXT_COLOR 0x000000
#define LV_DEFAULT_BK_COLOR 0xFFFFFF
#define LV_SELECTED_TEXT_COLOR 0xFFFFFF
#define LV_SELECTED_BK_COLOR 0x6A240A
#define LV_ROW_HEIGHT 16
// The width of the image column in front of the first column's text.
#define LV_IMAGE_WIDTH 16
#define LV_INDENT_WIDTH 16

struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};

struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};

// NM_CLICK and NM_DBLCLK.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};

struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
};

// Image lists: images of one size, each with its mask; a handle from
// ImageList_Create until ImageList_Destroy.
struct IMAGELIST;
typedef IMAGELIST* HIMAGELIST;
#define ILC_MASK 0x0001
#define ILC_COLOR32 0x0020
#define CLR_NONE 0xFFFFFFFF

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the bitmap cut into images of the list's width (a narrower bitmap
// adds none); pixels of `mask` become transparent. The index of the first
// new image, or -1.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);

namespace headless {

// Registers "SysListView32" (again after ResetWin32).
void RegisterListViewClass();
// Image lists alive (for leak checks).
int ImageListCount();

}  // namespace headless
