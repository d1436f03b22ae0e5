#include "platform/win32/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32 {
namespace {

constexpr size_t kSinkLimit = 4u << 20;

std::string& Sink() {
  static std::string sink;
  return sink;
}

bool EchoToStderr() {
  static const bool echo = [] {
    const char* value = std::getenv("TAVISK_DEBUG_STDERR");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  return echo;
}

}  // namespace

const std::string& DebugOutput_Text() { return Sink(); }

void DebugOutput_Clear() { Sink().clear(); }

}  // namespace win32

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::string& sink = win32::Sink();
  sink += text;
  if (sink.size() > win32::kSinkLimit) sink.erase(0, sink.size() - win32::kSinkLimit / 2);
  if (win32::EchoToStderr()) std::fputs(text, stderr);
}
