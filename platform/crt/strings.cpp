/*
 * Formatting and string comparison with MSVC return conventions, folding only ASCII letters and
 * built on the C library's vsnprintf.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/crt/crt.h"

namespace {
int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
}  // namespace

// A first pass measures the text on a copy of `args`, since vsnprintf consumes a va_list. Text
// that fits returns its length. Text exactly `count` long fills the buffer unterminated and still
// returns its length. Longer text fills the buffer and returns -1.
extern "C" int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) return -1;
  size_t length = static_cast<size_t>(needed);
  if (length < count) {
    va_copy(copy, args);
    std::vsnprintf(buffer, count, format, copy);
    va_end(copy);
    return needed;
  }
  // No room for the terminator: MSVC fills the buffer and leaves it
  // unterminated; the text exactly filling the buffer still counts as fitting.
  if (count > 0) {
    std::vector<char> whole(length + 1);
    va_copy(copy, args);
    std::vsnprintf(whole.data(), whole.size(), format, copy);
    va_end(copy);
    std::memcpy(buffer, whole.data(), count);
  }
  return length == count ? needed : -1;
}

extern "C" int _snprintf(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

// Differences are taken after folding to lower case. So _stricmp("A", "_") is positive: 'a' (97)
// minus '_' (95).
extern "C" int _stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = FoldAscii(static_cast<unsigned char>(*a));
    int cb = FoldAscii(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// Stops at a terminator before `count` runs out.
extern "C" int _strnicmp(const char* a, const char* b, size_t count) {
  for (; count > 0; --count, ++a, ++b) {
    int ca = FoldAscii(static_cast<unsigned char>(*a));
    int cb = FoldAscii(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

extern "C" char* _strdup(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}
