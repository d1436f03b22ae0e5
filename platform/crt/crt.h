// C run-time habits of the system's original compiler, provided once:
// MSVC string helpers, the MSVC rand() sequence, _vsnprintf's overflow result.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdlib>

#undef RAND_MAX
#define RAND_MAX 0x7fff

extern "C" {
// Formats like vsnprintf, but returns -1 when the text (without terminator)
// does not fit; the buffer is then filled and left unterminated, as MSVC does.
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _snprintf(char* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Compare folding ASCII letters only, whatever the locale.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
char* _strdup(const char* text);
// The MSVC generator: seed 1, x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF.
// These replace the C library's rand/srand for the whole process.
int rand(void);
void srand(unsigned seed);
}
