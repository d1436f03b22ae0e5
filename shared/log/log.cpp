/*
 * Sends formatted text to three sinks held in file-level state: the crash-log file handle, the
 * debugger output and an optional console handle. Every routine formats into the one shared buffer
 * g_format. Only Log_Printf copies that buffer into g_output with CR LF line ends and writes the
 * file. Log_Printf calls Log_Open only while the opened flag is clear, and Log_Open sets the flag
 * even when no file opened. A failed log is therefore not retried until Log_ResetForTest clears
 * the flag, while the debugger and console still get each line.
 */
#include "shared/log/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/filesystem/filesystem.h"
#include "platform/win32/last_words.h"
#include "platform/win32/windows.h"
#include "shared/log/log_testing.h"

namespace {

constexpr int kFormatSize = 2048;
constexpr int kOutputLimit = 2046;  // tested before each source character

char g_format[kFormatSize];
char g_output[kFormatSize + 2];
HANDLE g_log = INVALID_HANDLE_VALUE;
int g_opened = 0;
HANDLE g_console = nullptr;
char g_crash_log_name[300];
const char* g_log_name = "crash.log";  // the file g_log writes
bool g_reported = false;               // the log's failure went to standard error

// The first failure of the log goes to standard error, once; the program
// goes on without it.
void ReportLogFailure(int error) {
  // A later failure, even of another kind, prints nothing; only Log_ResetForTest clears the flag.
  if (g_reported) return;
  g_reported = true;
  // An error number of 0 is reported as EIO, so the line always names a reason.
  std::fprintf(stderr, "log: cannot write %s: %s\n", g_log_name, std::strerror(error ? error : EIO));
}

void FormatInto(const char* format, va_list args) {
  // At most 2047 characters; the last byte always terminates.
  _vsnprintf(g_format, kFormatSize - 1, format ? format : "", args);
  g_format[kFormatSize - 1] = '\0';
}

HANDLE OpenLogFile(const char* name) {
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH,
                     nullptr);
}

BOOL WriteToConsole(const char* text) {
  DWORD written = 0;
  return WriteConsoleA(g_console, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// A layer's words before it ends the process go to the log too.
void LogLastWords(const char* text) { Log_Printf("%s\n", text); }

}  // namespace

void Log_Open(bool console) {
  // The dated name is tried only when debug.fnt is found. If that file cannot be created,
  // crash.log is tried instead, and g_log_name keeps whichever name was tried last.
  const char* name = FS_exists("debug.fnt") ? Log_GetCrashLogName() : "crash.log";
  g_log_name = name;
  g_log = OpenLogFile(name);
  if (g_log == INVALID_HANDLE_VALUE) {
    g_log_name = "crash.log";
    g_log = OpenLogFile(g_log_name);
  }
  if (g_log == INVALID_HANDLE_VALUE) ReportLogFailure(errno);
  g_opened = 1;
  g_console = console ? GetStdHandle(STD_OUTPUT_HANDLE) : nullptr;
  headless::SetLastWordsSink(LogLastWords);
}

const char* Log_FileName() { return g_log_name; }

const char* Log_GetCrashLogName() {
  // The result is ignored: an existing folder is fine, and when the folder cannot be made, the
  // open of the dated name fails and Log_Open falls back to crash.log.
  _mkdir("logs");
  SYSTEMTIME now;
  GetLocalTime(&now);
  char date[128];
  char time[128];
  if (!GetDateFormatA(LOCALE_USER_DEFAULT, 0, &now, "yyyy'-'MM'-'dd", date, sizeof date)) date[0] = '\0';
  if (!GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, &now, "hhmm", time, sizeof time))
    time[0] = '\0';
  _snprintf(g_crash_log_name, sizeof g_crash_log_name, "logs/crash_%s_%s.log", date, time);
  g_crash_log_name[sizeof g_crash_log_name - 1] = '\0';
  return g_crash_log_name;
}

int Log_Printf(const char* format, ...) {
  if (!g_opened) Log_Open(false);
  va_list args;
  va_start(args, format);
  FormatInto(format, args);
  va_end(args);

  int written = 0;
  // The limit is tested before each character, and one step may add two, so written reaches at
  // most 2047 and the terminator still fits g_output. Example: 2045 'a' then '\n' gives 2047 bytes
  // ending in CR LF; 2046 'a' then '\n' stops before the line feed.
  for (const char* p = g_format; *p && written < kOutputLimit; ++p) {
    // A line feed at the very start of the buffer stays bare, since there is no previous character
    // to check.
    if (*p == '\n' && p != g_format && p[-1] != '\r') g_output[written++] = '\r';
    g_output[written++] = *p;
  }
  g_output[written] = '\0';

  DWORD done = 0;
  // The caller's errno is saved before the write and restored after it, so logging leaves it
  // unchanged.
  const int callerError = errno;
  errno = 0;
  if (g_log != INVALID_HANDLE_VALUE &&
      (!WriteFile(g_log, g_output, static_cast<DWORD>(written), &done, nullptr) ||
       done != static_cast<DWORD>(written)))
    ReportLogFailure(errno);
  errno = callerError;
  OutputDebugStringA(g_output);
  return g_console ? WriteToConsole(g_output) : 0;
}

void Debug_Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatInto(format, args);
  va_end(args);
  if (g_console) WriteToConsole(g_format);
  OutputDebugStringA(g_format);
}

void Console_Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatInto(format, args);
  va_end(args);
  if (g_console) WriteToConsole(g_format);
}

const char* Log_Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatInto(format, args);
  va_end(args);
  return g_format;
}

void Log_ResetForTest() {
  if (g_log != INVALID_HANDLE_VALUE) CloseHandle(g_log);
  g_log = INVALID_HANDLE_VALUE;
  g_opened = 0;
  g_console = nullptr;
  g_log_name = "crash.log";
  g_reported = false;
  headless::SetLastWordsSink(nullptr);
}
