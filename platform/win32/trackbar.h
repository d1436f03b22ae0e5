// The trackbar "msctls_trackbar32": a range, a position kept inside it and a
// page size, in a side table per window. A user's move (keys on the focused
// trackbar, a thumb drag) moves the thumb first, then sends WM_HSCROLL to
// the parent: the code in the low word, for the thumb codes the position in
// the high word, the trackbar's handle as lParam.
#pragma once

#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#define WM_HSCROLL 0x0114

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)        // wParam redraw, lParam position
#define TBM_SETRANGE (WM_USER + 6)      // wParam redraw, lParam MAKELONG(min, max)
#define TBM_SETRANGEMIN (WM_USER + 7)   // wParam redraw, lParam min
#define TBM_SETRANGEMAX (WM_USER + 8)   // wParam redraw, lParam max
#define TBM_SETPAGESIZE (WM_USER + 21)  // lParam size; the old size back
#define TBM_GETPAGESIZE (WM_USER + 22)

#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

namespace headless {

// Registers "msctls_trackbar32" (again after ResetWin32).
void RegisterTrackBarClass();
// A user's drag of the thumb to `position` (clamped into the range):
// TB_THUMBTRACK, TB_THUMBPOSITION, then TB_ENDTRACK to the parent.
void DragTrackBar(HWND trackbar, int position);

}  // namespace headless
