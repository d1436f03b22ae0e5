#include "engine/base/crash_exit.h"

#include <cstdarg>
#include <cstdio>

#include "platform/win32/windows.h"
#include "shared/log/log.h"

void Log_CrashExit(const char* format, ...) {
  static char message[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // The log file (written through), the debugger output and the console.
  Log_Printf("%s", message);
  MessageBoxA(GetDesktopWindow(), message, "CrashExit...", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
  ExitProcess(0xFFFFFFFFu);
}
