// The one clock behind the performance counter, the millisecond counters,
// Sleep and the timers. Real, manual (tests advance it) or auto-advancing.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds of the clock, wrapping at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
// Real clock: waits. Manual and auto clock: advances the clock instead.
void Sleep(DWORD milliseconds);

namespace headless {

enum class ClockMode {
  Real,    // the machine's monotonic clock (default)
  Manual,  // moves only by AdvanceClock, SetClock and Sleep
  Auto,    // as manual, and an empty message queue jumps to the next due
           // timer; each clock read may add a fixed step
};

// Switching keeps the reading continuous.
void SetClockMode(ClockMode mode);
ClockMode GetClockMode();
// Nanoseconds since the machine's start, read without side effects.
int64_t ClockNanoseconds();
// Sets the reading (any direction: for a test's starting point).
void SetClock(int64_t nanoseconds);
void AdvanceClock(int64_t nanoseconds);
// Auto mode: every read of the counter or the millisecond clocks adds this.
void SetClockStepPerRead(int64_t nanoseconds);
// Counts per second of QueryPerformanceCounter (default 10^9).
void SetPerformanceFrequency(int64_t countsPerSecond);

}  // namespace headless
