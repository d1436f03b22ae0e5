#include "platform/win32/process.h"

#include <unistd.h>

#include <cstdio>

#include "platform/win32/core_internal.h"

namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

struct State {
  DWORD priorityClass = NORMAL_PRIORITY_CLASS;
  int threadPriority = THREAD_PRIORITY_NORMAL;
  std::vector<headless::PriorityCall> calls;
  headless::ExitHook exitHook = nullptr;
};

State& state() {
  static State* instance = new State();
  return *instance;
}

bool IsPriorityClass(DWORD value) {
  switch (value) {
    case NORMAL_PRIORITY_CLASS:
    case IDLE_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
      return true;
    default:
      return false;
  }
}

bool IsThreadPriority(int value) {
  return value == THREAD_PRIORITY_IDLE || value == THREAD_PRIORITY_TIME_CRITICAL ||
         (value >= THREAD_PRIORITY_LOWEST && value <= THREAD_PRIORITY_HIGHEST);
}

[[noreturn]] void EndProcess(int code) {
  std::fflush(nullptr);
  if (headless::ExitHook hook = state().exitHook) hook(code);
  std::fflush(nullptr);
  _exit(code & 0xFF);
}

}  // namespace

namespace win32_core {

void ResetProcess() { state() = State(); }

}  // namespace win32_core

HANDLE GetCurrentProcess() { return kCurrentProcess; }

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
  if (process != kCurrentProcess || !IsPriorityClass(priorityClass)) return FALSE;
  State& s = state();
  s.priorityClass = priorityClass;
  s.calls.push_back({headless::PriorityCall::ProcessClass, static_cast<int>(priorityClass)});
  return TRUE;
}

DWORD GetPriorityClass(HANDLE process) { return process == kCurrentProcess ? state().priorityClass : 0; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (thread != kCurrentThread || !IsThreadPriority(priority)) return FALSE;
  State& s = state();
  s.threadPriority = priority;
  s.calls.push_back({headless::PriorityCall::ThreadPriority, priority});
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  // THREAD_PRIORITY_ERROR_RETURN for a handle that is not ours.
  return thread == kCurrentThread ? state().threadPriority : 0x7FFFFFFF;
}

void FatalExit(int exitCode) { EndProcess(exitCode); }

void ExitProcess(UINT exitCode) { EndProcess(static_cast<int>(exitCode)); }

namespace headless {

const std::vector<PriorityCall>& PriorityCalls() { return state().calls; }

void SetExitHook(ExitHook hook) { state().exitHook = hook; }

}  // namespace headless
