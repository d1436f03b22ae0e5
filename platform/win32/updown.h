// The up-down control "msctls_updown32": a 32-bit range (by default the
// reversed 100..0), a position and a remembered buddy window (the control
// writes nothing into it), in a side table per window. A click on the upper
// half is the up arrow, on the lower half the down arrow: UDN_DELTAPOS goes
// to the parent through WM_NOTIFY and, unless the parent answers non-zero,
// the position moves by iDelta within the range.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#define UDM_SETBUDDY (WM_USER + 105)  // wParam the buddy; the old one back
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)  // wParam low, lParam high
#define UDM_GETRANGE32 (WM_USER + 112)  // wParam int* low, lParam int* high
#define UDM_SETPOS32 (WM_USER + 113)    // lParam position; the old one back
#define UDM_GETPOS32 (WM_USER + 114)

#define UDN_FIRST (0u - 721u)
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;

namespace headless {

// Registers "msctls_updown32" (again after ResetWin32).
void RegisterUpDownClass();

}  // namespace headless
