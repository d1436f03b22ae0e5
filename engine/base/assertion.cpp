/*
 * Builds one shared assertion text in a fixed 1024-byte buffer and shows it in a Windows message
 * box. Format restarts the text, Info adds a message and logs everything so far, and Show appends
 * the three choices and asks. A site therefore calls Format first, then Info if it has a message,
 * then Show. Every site writes the same g_text and g_length, so the text always belongs to the
 * site that formatted last.
 */
#include "engine/base/assertion.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/win32/windows.h"
#include "shared/log/log.h"

namespace {

constexpr size_t kTextSize = 1024;
char g_text[kTextSize];
size_t g_length = 0;

void AppendV(const char* format, va_list args) {
  // Once 1023 characters are stored, nothing more fits beside the terminator, so the append
  // returns at once.
  if (g_length >= kTextSize - 1) return;
  const int written = std::vsnprintf(g_text + g_length, kTextSize - g_length, format, args);
  // vsnprintf returns the untruncated length, so the length is clamped: 1000 stored plus a
  // 100-character write gives 1023, not 1100.
  if (written > 0) g_length = std::min(g_length + static_cast<size_t>(written), kTextSize - 1);
}

void Append(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Append(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendV(format, args);
  va_end(args);
}

}  // namespace

void CAssert::Format(int line, const char* file, const char* condition) {
  g_length = 0;
  g_text[0] = '\0';
  Append("%s", "Assertion failed !!! =8-O\n");
  Append("%s(%i) : \n", file ? file : "", line);
  Append("Condition: %s\n", condition ? condition : "");
}

void CAssert::Info(const char* format, ...) {
  Append("%s", "Info: ");
  va_list args;
  va_start(args, format);
  AppendV(format, args);
  va_end(args);
  Append("%s", "\n");
  Log_Printf("%s", g_text);
}

bool CAssert::Show() {
  Append("%s", "Press Abort to close the application\n");
  Append("%s", "Press Retry to debug the application\n");
  Append("%s", "Press Ignore to proceed with execution\n");
  switch (MessageBoxA(GetDesktopWindow(), g_text, "Assertion message", MB_ABORTRETRYIGNORE | MB_ICONERROR)) {
    case IDABORT:
      FatalExit(-1);
    case IDRETRY:
      return true;
    case IDIGNORE:
      if (MessageBoxA(nullptr, "Ignore this assert in the future?", "Assertion message",
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        m_bIgnore = true;
      return false;
    default:
      return false;
  }
}

const char* CAssert::Text() { return g_text; }

const char* CAssert::SourceName(const char* path) {
  // The name lives in a static buffer, so each call overwrites the name returned by the previous
  // one.
  static char name[260];
  const char* base = path ? path : "";
  // base ends just after the last slash or backslash: "src/a\\b.cpp" gives "b.cpp".
  for (const char* p = base; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  std::snprintf(name, sizeof name, ".\\%s", base);
  return name;
}
