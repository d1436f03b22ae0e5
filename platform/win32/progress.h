// The progress bar "msctls_progress32": a range and a position kept in a
// side table per window. Positions stay inside the range.
#pragma once

#include <functional>

#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#define PBM_SETRANGE (WM_USER + 1)  // lParam MAKELPARAM(low, high); the old range back
#define PBM_SETPOS (WM_USER + 2)    // the old position back
#define PBM_SETRANGE32 (WM_USER + 6)  // wParam low, lParam high
#define PBM_GETRANGE (WM_USER + 7)  // wParam TRUE: the low end, else the high end
#define PBM_GETPOS (WM_USER + 8)

// PBM_GETRANGE fills this when lParam points at one.
struct PBRANGE {
  int iLow;
  int iHigh;
};

namespace headless {

// Registers "msctls_progress32" (again after ResetWin32).
void RegisterProgressClass();

// Told of every change of a bar's range or position, with the bar's
// control id: `rangeChanged` says which. Empty: nobody is told (the state
// after ResetWin32).
using ProgressWatcher = std::function<void(int controlId, int low, int high, int position, bool rangeChanged)>;
void SetProgressWatcher(ProgressWatcher watcher);

}  // namespace headless
