#include "platform/win32/timer.h"

#include <vector>

#include "platform/win32/core_internal.h"
#include "platform/win32/messages.h"

namespace {

constexpr UINT kMaximumPeriod = 0x7FFFFFFF;

struct Timer {
  HWND window;
  UINT_PTR id;
  int64_t period;  // nanoseconds
  TIMERPROC procedure;
  int64_t due;
  uint64_t order;
};

struct State {
  std::vector<Timer> timers;
  UINT_PTR nextThreadId = 0x7F00;
  uint64_t nextOrder = 0;
};

State& state() {
  static State* instance = new State();
  return *instance;
}

Timer* Find(HWND window, UINT_PTR id) {
  for (Timer& t : state().timers)
    if (t.window == window && t.id == id) return &t;
  return nullptr;
}

}  // namespace

namespace win32_core {

bool TakeDueTimer(HWND filter, bool remove, bool jump, MSG* message) {
  Timer* first = nullptr;
  for (Timer& t : state().timers) {
    if (!MatchesFilter(t.window, filter)) continue;
    if (!first || t.due < first->due || (t.due == first->due && t.order < first->order)) first = &t;
  }
  if (!first) return false;
  int64_t now = headless::ClockNanoseconds();
  if (first->due > now) {
    if (!jump) return false;
    JumpClockTo(first->due);
    now = headless::ClockNanoseconds();
  }
  *message = MSG{first->window,
                 WM_TIMER,
                 first->id,
                 reinterpret_cast<LPARAM>(first->procedure),
                 static_cast<DWORD>(now / 1000000),
                 POINT{0, 0}};
  GetCursorPos(&message->pt);
  if (remove) first->due = now + first->period;
  return true;
}

void KillWindowTimers(HWND window) {
  auto& timers = state().timers;
  for (auto it = timers.begin(); it != timers.end();) it = it->window == window ? timers.erase(it) : it + 1;
}

bool TimerHasProcedure(HWND window, UINT_PTR id, LPARAM procedure) {
  const Timer* t = Find(window, id);
  return t && reinterpret_cast<LPARAM>(t->procedure) == procedure;
}

void ResetTimers() { state() = State(); }

}  // namespace win32_core

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (window && !IsWindow(window)) return 0;
  State& s = state();
  if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
  if (elapse > kMaximumPeriod) elapse = kMaximumPeriod;
  const int64_t period = static_cast<int64_t>(elapse) * 1000000;
  const int64_t due = headless::ClockNanoseconds() + period;
  if (!window && !Find(nullptr, id)) id = s.nextThreadId++;
  if (Timer* existing = Find(window, id)) {
    existing->period = period;
    existing->procedure = procedure;
    existing->due = due;
  } else {
    s.timers.push_back(Timer{window, id, period, procedure, due, s.nextOrder++});
  }
  return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = state().timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->window == window && it->id == id) {
      timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

namespace headless {

size_t ActiveTimers() { return state().timers.size(); }

}  // namespace headless
