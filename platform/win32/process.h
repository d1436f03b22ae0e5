// Process and thread priorities (recorded; no real scheduling change), the
// process exits, and starting other programs (no shell, no path search).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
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

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

#define STILL_ACTIVE 259

// Starts `application` (through crt::TranslatePath; never a shell, no path
// search; null: the command line's first argument) with the arguments split
// from `commandLine` by the Microsoft C run-time rules, the caller's
// environment and current directory, standard streams shared and every other
// descriptor closed. The creation flags may hold one priority class
// (recorded with the start, no real scheduling change). An own environment,
// current directory, inherited handles or other flags are refused
// (ERROR_INVALID_PARAMETER, one line on standard error). A failed start gives
// FALSE and GetLastError: ERROR_FILE_NOT_FOUND for a missing program or
// folder, an empty path or one holding a control character;
// ERROR_ACCESS_DENIED (not executable, a folder), ERROR_BAD_EXE_FORMAT, or
// ERROR_GEN_FAILURE otherwise. The process and thread handles are closed with
// CloseHandle; closing a running child's handle lets it run and reaps it
// when it ends.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// STILL_ACTIVE while the child runs; then its exit status, or 128 + the
// signal that ended it (kept after the child was reaped).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

namespace win32 {

// The argument vector a Microsoft C run-time program gets from `commandLine`:
// the first argument up to white space outside quotes (quotes only toggle);
// the others with the backslash and double-quote rules.
std::vector<std::string> SplitCommandLine(const char* commandLine);

}  // namespace win32

namespace headless {

// One CreateProcessA call, started or not.
struct ProcessStart {
  std::string application;  // as given ("" for null)
  std::string commandLine;
  std::vector<std::string> arguments;  // as the program got them
  DWORD creationFlags = 0;
  bool started = false;
  DWORD error = 0;  // GetLastError after a failed start
};
const std::vector<ProcessStart>& ProcessStarts();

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
// Runs `callback` when ExitProcess ends the process, before the exit hook,
// as a DLL is told the process ends; each callback once, in the order
// added. (A return from main runs what `atexit` holds instead.)
void AtProcessEnd(void (*callback)());

}  // namespace headless
