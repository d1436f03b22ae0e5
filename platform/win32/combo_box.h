// The drop-down list "ComboBox": a list of texts, the current selection and
// the dropped state, kept in a side table per window. Closing the list sends
// CBN_CLOSEUP to the parent.
#pragma once

#include "platform/win32/types.h"

#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0003

#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157

#define CBN_SELCHANGE 1
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9

namespace headless {

// Registers "ComboBox" (again after ResetWin32).
void RegisterComboBoxClass();

}  // namespace headless
