#include "platform/win32/entry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/d3d9record/module.h"
#include "platform/win32/messages.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/window.h"

namespace {

bool NeedsQuotes(const char* argument) {
  if (!*argument) return true;
  for (const char* p = argument; *p; ++p)
    if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '"') return true;
  return false;
}

// Quoted so that the Windows argument rules give `argument` back.
void AppendQuoted(std::string& out, const char* argument) {
  if (!NeedsQuotes(argument)) {
    out += argument;
    return;
  }
  out += '"';
  size_t backslashes = 0;
  for (const char* p = argument;; ++p) {
    if (*p == '\\') {
      ++backslashes;
      continue;
    }
    if (!*p) {
      out.append(backslashes * 2, '\\');
      break;
    }
    if (*p == '"')
      out.append(backslashes * 2 + 1, '\\');
    else
      out.append(backslashes, '\\');
    backslashes = 0;
    out += *p;
  }
  out += '"';
}

bool ReadAutoClose(uint64_t* steps) {
  const char* text = std::getenv("PLATFORM_AUTOCLOSE_FRAMES");
  *steps = 0;
  if (!text || !*text) return true;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end || errno || text[0] == '-' || text[0] == '+') {
    std::fprintf(stderr, "PLATFORM_AUTOCLOSE_FRAMES: expected a number of idle steps, got \"%s\"\n", text);
    return false;
  }
  *steps = value;
  return true;
}

}  // namespace

namespace headless {

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) out += ' ';
    AppendQuoted(out, argv[i]);
  }
  return out;
}

int RunProgram(int argc, const char* const* argv, WinMainProc winMain) {
  uint64_t autoClose = 0;
  if (!ReadAutoClose(&autoClose)) return 255;
  if (const char* registry = std::getenv("PLATFORM_REGISTRY"); registry && *registry) {
    std::string error;
    if (!LoadRegistryFile(registry, &error)) {
      std::fprintf(stderr, "PLATFORM_REGISTRY: %s\n", error.c_str());
      return 255;
    }
  }
  if (std::string error; !d3d9record::InstallPlatformD3D9(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 255;
  }
  SetWatchdog(0, 0);
  SetAutoClose(autoClose);
  const std::string commandLine = JoinCommandLine(argc, argv);
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  const int result = winMain(GetModuleHandleA(nullptr), nullptr, buffer.data(), SW_SHOWDEFAULT);
  return result & 0xFF;
}

}  // namespace headless
