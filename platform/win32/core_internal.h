// Shared between the sources of the Win32 core; not for callers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace win32_core {

// clock.cpp
int64_t ReadClock();           // a clock read by a caller (may step, may trip the watchdog)
void JumpClockTo(int64_t ns);  // auto mode: moves forward to `ns`
// How far the clock is ahead of the machine's own (0 on an untouched real
// clock); local time moves with it.
int64_t ClockLeadNanoseconds();
void ResetClock();

// window.cpp
bool IsLiveWindow(HWND window);
// The live children of a window, in creation order.
std::vector<HWND> ChildrenOf(HWND window);
// Moves a window under another parent (null: top level).
bool Reparent(HWND window, HWND parent);
size_t WindowCount();  // windows not yet destroyed
// True when `window` is `ancestor` or one of its descendants.
bool IsWindowOrDescendant(HWND window, HWND ancestor);
WNDPROC ProcedureOf(HWND window);
// The first visible window needing paint that matches the filter, or null.
HWND FindWindowToPaint(HWND filter);
HWND FirstTopLevelWindow();
// Whether the window's background waits to be erased; clears the request.
bool TakeErasePending(HWND window);
POINT ClientOrigin(HWND window);
void MoveCursorQuietly(POINT point);  // injected input: no WM_MOUSEMOVE of its own
void ResetWindows();

// messages.cpp
// Posts an input message (the time and pointer are stamped as usual).
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool MatchesFilter(HWND messageWindow, HWND filter);
void NoteClockStuck(bool moved);  // watchdog on manual-clock reads
void PurgeWindowMessages(HWND window);
void ResetMessages();

// timer.cpp
// Takes the earliest due timer matching the filter into `message`. With
// `jump` (auto clock, nothing else to do) the clock first moves to the
// earliest timer. `remove` starts its next period.
bool TakeDueTimer(HWND filter, bool remove, bool jump, MSG* message);
void KillWindowTimers(HWND window);
bool TimerHasProcedure(HWND window, UINT_PTR id, LPARAM procedure);
void ResetTimers();

// input.cpp
WPARAM MouseKeyFlags();
// US layout with the modifiers of the key messages taken so far; -1 for none.
int CharacterForKey(int key);
void NoteKeyTaken(const MSG& message);  // a key message left the queue
void ForgetCapture(HWND window);        // the window goes away: no messages
void ResetInput();

// msgbox.cpp, registry.cpp, module.cpp, process.cpp
void ResetMessageBoxes();
void ResetRegistry();
void ResetModules();
void ResetProcess();
// Progress bars' state and the progress watcher.
void ResetProgress();
// Every tooltip's tools, delays and counts.
void ResetToolTips();

}  // namespace win32_core
