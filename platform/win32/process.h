// Process and thread priorities (recorded; no real scheduling change) and the
// process exits.
#pragma once

#include <vector>

#include "platform/win32/types.h"

#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define REALTIME_PRIORITY_CLASS 0x00000100
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15

// Pseudo handles of the calling process and thread.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
// Only the pseudo handles are accepted; an unknown class or level fails.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
DWORD GetPriorityClass(HANDLE process);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// Flush the C streams, call the exit hook, then end the process with the
// code's low byte (-1 gives status 255).
[[noreturn]] void FatalExit(int exitCode);
[[noreturn]] void ExitProcess(UINT exitCode);

namespace headless {

struct PriorityCall {
  enum Kind { ProcessClass, ThreadPriority } kind;
  int value;
};
// Every successful priority change, in order.
const std::vector<PriorityCall>& PriorityCalls();

// Called with the exit code before the process ends. A hook may throw to
// keep a test running; when it returns, the process ends.
typedef void (*ExitHook)(int exitCode);
void SetExitHook(ExitHook hook);

}  // namespace headless
