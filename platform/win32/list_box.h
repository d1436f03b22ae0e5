// The list "ListBox": texts with one pointer-sized value each, a single
// selection or, with LBS_EXTENDEDSEL, any set of selected entries, and a
// redraw switch, kept in a side table per window. A click on an entry
// selects it (extended: Ctrl+click toggles it, Shift+click selects the range
// from the last clicked entry) and, with LBS_NOTIFY, sends LBN_SELCHANGE to
// the parent when the selection changed. LBS_SORT keeps the entries in ASCII
// order without regard to case. A double click on an entry selects it and
// sends LBN_DBLCLK. An owner-drawn list (LBS_OWNERDRAWFIXED with
// LBS_HASSTRINGS) asks its parent for the entry height once with
// WM_MEASUREITEM when it is created and paints each entry through
// WM_DRAWITEM to the parent.
#pragma once

#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#define LBS_NOTIFY 0x0001
#define LBS_SORT 0x0002
#define LBS_OWNERDRAWFIXED 0x0010
#define LBS_HASSTRINGS 0x0040
#define LBS_EXTENDEDSEL 0x0800

#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1

#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

#define WM_MEASUREITEM 0x002C

struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

namespace headless {

// Registers "ListBox" (again after ResetWin32).
void RegisterListBoxClass();
// Entries are this many pixels high unless an owner-drawn list's parent
// answered WM_MEASUREITEM otherwise: a click at client y chooses entry
// y / height.
constexpr int kListBoxItemHeight = 16;
// Whether the list box draws (WM_SETREDRAW); true for other windows.
bool ListBoxRedraws(HWND window);

}  // namespace headless
