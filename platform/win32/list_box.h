// The list "ListBox": texts with one pointer-sized value each, a single
// selection and a redraw switch, kept in a side table per window. A click
// on an entry selects it and, with LBS_NOTIFY, sends LBN_SELCHANGE to the
// parent.
#pragma once

#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#define LBS_NOTIFY 0x0001

#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A

#define LBN_SELCHANGE 1

namespace headless {

// Registers "ListBox" (again after ResetWin32).
void RegisterListBoxClass();
// Entries are this many pixels high: a click at client y chooses entry
// y / kListBoxItemHeight.
constexpr int kListBoxItemHeight = 16;
// Whether the list box draws (WM_SETREDRAW); true for other windows.
bool ListBoxRedraws(HWND window);

}  // namespace headless
