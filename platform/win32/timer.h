// Window and thread timers on the one clock. A due timer becomes one WM_TIMER
// (never a backlog) when the queue is empty; the next period starts when that
// message is removed.
#pragma once

#include "platform/win32/types.h"

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#define USER_TIMER_MINIMUM 0x0000000A

// With a window: (window, id) names the timer and a second call replaces it.
// Without: a new id is returned. Periods below 10 ms become 10 ms.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace headless {

// Number of live timers.
size_t ActiveTimers();

}  // namespace headless
