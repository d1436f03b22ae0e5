#include "platform/win32/messages.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/win32/core_internal.h"
#include "platform/win32/display_hooks.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"

namespace {

constexpr uint64_t kDefaultWatchdogLimit = 1000000;

void AbortOnWatchdog(const char* what) {
  std::fprintf(stderr, "watchdog: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// A posted message; `input` marks injected user input.
struct Queued {
  MSG msg;
  bool input;
};

struct State {
  std::deque<Queued> queue;
  bool quitPending = false;
  int quitCode = 0;
  uint64_t loopLimit = kDefaultWatchdogLimit;
  uint64_t loopTurns = 0;
  uint64_t stuckClockLimit = kDefaultWatchdogLimit;
  uint64_t stuckClockReads = 0;
  headless::WatchdogHook hook = AbortOnWatchdog;
  uint64_t autoCloseAfter = 0;
  uint64_t emptyResults = 0;
};

State& state() {
  static State* instance = new State();
  return *instance;
}

MSG Stamp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{window,     message, wParam, lParam, static_cast<DWORD>(headless::ClockNanoseconds() / 1000000),
          POINT{0, 0}};
  GetCursorPos(&msg.pt);
  return msg;
}

bool InRange(UINT message, UINT low, UINT high) {
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

void Trip(const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "%s (a loop that would never end)", what);
  state().hook(text);
}

void NoteLoopTurn() {
  State& s = state();
  if (s.loopLimit && ++s.loopTurns >= s.loopLimit) {
    s.loopTurns = 0;
    Trip("too many turns of a message loop");
  }
}

void NoteEmptyResult() {
  if (const auto idle = headless::CurrentDisplayHooks().idle) idle();
  State& s = state();
  if (!s.autoCloseAfter || ++s.emptyResults < s.autoCloseAfter) return;
  s.autoCloseAfter = 0;
  if (HWND window = win32_core::FirstTopLevelWindow())
    PostMessageA(window, WM_CLOSE, 0, 0);
  else
    PostQuitMessage(0);
}

// False for a disabled window and for a child (at any depth) of one; a
// window a disabled one merely owns takes input.
bool TakesInput(HWND window) {
  for (HWND w = window; w; w = GetParent(w)) {
    if (!IsWindowEnabled(w)) return false;
    if (!(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_CHILD)) break;
  }
  return true;
}

}  // namespace

namespace win32_core {

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  state().queue.push_back({Stamp(window, message, wParam, lParam), true});
}

bool MatchesFilter(HWND messageWindow, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return messageWindow == nullptr;
  return messageWindow && IsWindowOrDescendant(messageWindow, filter);
}

void NoteClockStuck(bool moved) {
  State& s = state();
  if (moved || headless::GetClockMode() == headless::ClockMode::Real) {
    s.stuckClockReads = 0;
    return;
  }
  if (s.stuckClockLimit && ++s.stuckClockReads >= s.stuckClockLimit) {
    s.stuckClockReads = 0;
    Trip("the clock was read too often without moving");
  }
}

void PurgeWindowMessages(HWND window) {
  auto& queue = state().queue;
  for (auto it = queue.begin(); it != queue.end();) it = it->msg.hwnd == window ? queue.erase(it) : it + 1;
}

void ResetMessages() { state() = State(); }

}  // namespace win32_core

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!message) return FALSE;
  NoteLoopTurn();
  State& s = state();
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  for (auto it = s.queue.begin(); it != s.queue.end();) {
    if (!win32_core::MatchesFilter(it->msg.hwnd, window) || !InRange(it->msg.message, filterMin, filterMax)) {
      ++it;
      continue;
    }
    if (it->input && !TakesInput(it->msg.hwnd)) {
      it = s.queue.erase(it);  // no input reaches a disabled window
      continue;
    }
    *message = it->msg;
    if (remove) {
      s.queue.erase(it);
      win32_core::NoteKeyTaken(*message);
    }
    return TRUE;
  }
  if (s.quitPending) {
    *message = Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
    if (remove) s.quitPending = false;
    return TRUE;
  }
  if (InRange(WM_PAINT, filterMin, filterMax)) {
    if (HWND dirty = win32_core::FindWindowToPaint(window)) {
      *message = Stamp(dirty, WM_PAINT, 0, 0);
      return TRUE;
    }
  }
  if (InRange(WM_TIMER, filterMin, filterMax)) {
    const bool jump = headless::GetClockMode() == headless::ClockMode::Auto;
    if (win32_core::TakeDueTimer(window, remove, jump, message)) return TRUE;
  }
  NoteEmptyResult();
  return FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !win32_core::IsLiveWindow(window)) return FALSE;
  state().queue.push_back({Stamp(window, message, wParam, lParam), false});
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = win32_core::ProcedureOf(window);
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message) return 0;
  if (message->message == WM_TIMER && message->lParam) {
    // Only a live timer's own procedure is ever called.
    if (!win32_core::TimerHasProcedure(message->hwnd, message->wParam, message->lParam)) return 0;
    reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, message->time);
    return 0;
  }
  if (!message->hwnd || !win32_core::IsLiveWindow(message->hwnd)) return 0;
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG* message) {
  if (!message) return FALSE;
  switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const int character = win32_core::CharacterForKey(static_cast<int>(message->wParam));
      if (character >= 0) {
        MSG msg = Stamp(message->hwnd, message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                        static_cast<WPARAM>(character), message->lParam);
        state().queue.push_front({msg, false});
      }
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

void PostQuitMessage(int exitCode) {
  State& s = state();
  s.quitPending = true;
  s.quitCode = exitCode;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

namespace headless {

size_t PendingMessages() { return state().queue.size(); }

void SetWatchdog(uint64_t loopLimit, uint64_t stuckClockLimit) {
  State& s = state();
  s.loopLimit = loopLimit;
  s.stuckClockLimit = stuckClockLimit;
  s.loopTurns = 0;
  s.stuckClockReads = 0;
}

void SetWatchdogHook(WatchdogHook hook) { state().hook = hook ? hook : AbortOnWatchdog; }

void SetAutoClose(uint64_t idleSteps) {
  State& s = state();
  s.autoCloseAfter = idleSteps;
  s.emptyResults = 0;
}

}  // namespace headless
