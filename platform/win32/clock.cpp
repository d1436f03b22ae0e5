#include "platform/win32/clock.h"

#include <time.h>

#include "platform/win32/core_internal.h"

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

struct Clock {
  headless::ClockMode mode = headless::ClockMode::Real;
  int64_t offset = 0;      // real mode: added to the monotonic clock
  int64_t virtualNow = 0;  // manual and auto mode
  int64_t stepPerRead = 0;
  int64_t frequency = kNanosecondsPerSecond;
};

Clock& theClock() {
  static Clock instance;
  return instance;
}

int64_t Monotonic() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

int64_t Now() {
  Clock& c = theClock();
  if (c.mode == headless::ClockMode::Real) return Monotonic() + c.offset;
  return c.virtualNow;
}

void MoveTo(int64_t ns) {
  Clock& c = theClock();
  if (c.mode == headless::ClockMode::Real)
    c.offset += ns - Now();
  else
    c.virtualNow = ns;
}

}  // namespace

namespace win32_core {

int64_t ReadClock() {
  Clock& c = theClock();
  if (c.mode == headless::ClockMode::Real) return Now();
  if (c.mode == headless::ClockMode::Auto && c.stepPerRead > 0) {
    c.virtualNow += c.stepPerRead;
    NoteClockStuck(true);
  } else {
    NoteClockStuck(false);
  }
  return c.virtualNow;
}

void JumpClockTo(int64_t ns) {
  if (ns > Now()) {
    MoveTo(ns);
    NoteClockStuck(true);
  }
}

int64_t ClockLeadNanoseconds() { return Now() - Monotonic(); }

void ResetClock() { theClock() = Clock(); }

}  // namespace win32_core

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  const int64_t ns = win32_core::ReadClock();
  const int64_t frequency = theClock().frequency;
  if (frequency == kNanosecondsPerSecond)
    count->QuadPart = ns;
  else
    count->QuadPart = static_cast<int64_t>(static_cast<__int128>(ns) * frequency / kNanosecondsPerSecond);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = theClock().frequency;
  return TRUE;
}

DWORD timeGetTime() { return static_cast<DWORD>(win32_core::ReadClock() / 1000000); }

DWORD GetTickCount() { return static_cast<DWORD>(win32_core::ReadClock() / 1000000); }

void Sleep(DWORD milliseconds) {
  if (theClock().mode != headless::ClockMode::Real) {
    headless::AdvanceClock(static_cast<int64_t>(milliseconds) * 1000000);
    return;
  }
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

namespace headless {

void SetClockMode(ClockMode mode) {
  Clock& c = theClock();
  if (mode == c.mode) return;
  const int64_t now = Now();
  c.mode = mode;
  if (mode == ClockMode::Real)
    c.offset = now - Monotonic();
  else
    c.virtualNow = now;
}

ClockMode GetClockMode() { return theClock().mode; }

int64_t ClockNanoseconds() { return Now(); }

void SetClock(int64_t nanoseconds) {
  MoveTo(nanoseconds);
  win32_core::NoteClockStuck(true);
}

void AdvanceClock(int64_t nanoseconds) {
  if (nanoseconds > 0) SetClock(Now() + nanoseconds);
}

void SetClockStepPerRead(int64_t nanoseconds) { theClock().stepPerRead = nanoseconds > 0 ? nanoseconds : 0; }

void SetPerformanceFrequency(int64_t countsPerSecond) {
  theClock().frequency = countsPerSecond > 0 ? countsPerSecond : kNanosecondsPerSecond;
}

}  // namespace headless
