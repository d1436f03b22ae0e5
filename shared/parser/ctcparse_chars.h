// Character classes and the small scanners shared by the lexical reader and
// the call reader. Internal to the parser.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ctcparse_chars {

enum : unsigned char { WORD_CHAR = 1, DIGIT = 2, TERMINATOR = 4, QUOTED_STOP = 8, PLAIN_STRING_STOP = 16 };

struct Classes {
  unsigned char of[256];
};

constexpr Classes MakeClasses() {
  Classes t{};
  for (int c = 0; c < 256; ++c) {
    unsigned char k = 0;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') k |= WORD_CHAR;
    if (c >= '0' && c <= '9') k |= WORD_CHAR | DIGIT;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ')' || c == ',') k |= TERMINATOR;
    if (c == '"' || c == '\\' || c == '\n') k |= QUOTED_STOP;
    if (c == '"' || c == '\\' || c == '\n' || c == 0) k |= PLAIN_STRING_STOP;
    t.of[c] = k;
  }
  return t;
}

inline constexpr Classes kClasses = MakeClasses();

inline bool Is(char c, unsigned char cls) { return (kClasses.of[static_cast<unsigned char>(c)] & cls) != 0; }

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// ' ', '\t', '\r' and '\n'.
inline bool IsBlank(char c) {
  constexpr uint64_t blanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\r' | 1ull << '\n';
  unsigned char u = static_cast<unsigned char>(c);
  return u <= ' ' && ((blanks >> u) & 1);
}

// Word characters as they are and lowered; 0 for every other character.
struct WordChars {
  unsigned char same[256];
  unsigned char lower[256];
};

constexpr WordChars MakeWordChars() {
  WordChars t{};
  for (int c = 0; c < 256; ++c) {
    if (kClasses.of[c] & WORD_CHAR) {
      t.same[c] = static_cast<unsigned char>(c);
      t.lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
  }
  return t;
}

inline constexpr WordChars kWordChars = MakeWordChars();

enum WordScan { WORD_SCANNED, WORD_AT_END, WORD_TOO_LONG };

// 64-bit words that hold a word of up to 39 characters and its end mark.
constexpr size_t kKeyWords = 5;

// Packs the word characters from `p`, through `map`, into `words` (which
// the caller zero-fills), at most `limit` of them; `*stop` receives where
// the copy stopped. A word that reaches the end of the text is
// WORD_AT_END; one with a further word character after `limit` is
// WORD_TOO_LONG.
inline WordScan ScanWord(const char* p, const char* end, const unsigned char* map, uint64_t* words, size_t limit,
                         const char** stop) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first character is the lowest byte");
  const char* const begin = p;
  // Packed in a register, so that the words are stored whole.
  uint64_t word = 0;
  unsigned shift = 0;
  for (const char* last = end - p > static_cast<ptrdiff_t>(limit) ? p + limit : end; p < last; ++p) {
    uint64_t c = map[static_cast<unsigned char>(*p)];
    if (!c) break;
    word |= c << shift;
    shift += 8;
    if (shift == 64) {
      *words++ = word;
      word = 0;
      shift = 0;
    }
  }
  if (shift) *words = word;
  *stop = p;
  if (p == end) return WORD_AT_END;
  if (static_cast<size_t>(p - begin) == limit && map[static_cast<unsigned char>(*p)]) return WORD_TOO_LONG;
  return WORD_SCANNED;
}

// Decimal digits from `p` added to `*value` (wrapping); returns the first
// character after them.
template <typename T>
inline const char* AddDigits(const char* p, const char* end, T* value) {
  T v = *value;
  for (; p < end && IsDigit(*p); ++p) v = v * 10u + static_cast<unsigned>(*p - '0');
  *value = v;
  return p;
}

// Round-to-nearest conversion that never leaves the float range undefined.
inline float ToFloat(long double v) {
  long double magnitude = std::fabs(v);
  if (magnitude > FLT_MAX) {
    // Halfway between FLT_MAX and 2^128 and above rounds to infinity.
    float r = magnitude >= 0x1.ffffffp127L ? INFINITY : FLT_MAX;
    return v < 0 ? -r : r;
  }
  return static_cast<float>(v);
}

// A float literal's digits from `p` (which holds a digit): every digit,
// before and after the point, goes into one number in extended precision,
// then scaled by 0.1 per fraction digit, negated when asked and rounded to
// float. Returns the first character after the literal.
inline const char* ScanFloat(const char* begin, const char* end, bool negative, float* value) {
  uint64_t exact = 0;
  const char* p = AddDigits(begin, end, &exact);
  size_t digits = static_cast<size_t>(p - begin);
  size_t fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    p = AddDigits(p, end, &exact);
    fractionDigits = static_cast<size_t>(p - fraction);
  }
  long double accumulated;
  if (digits + fractionDigits <= 19) {
    // A whole number below 2^64, exact in either type, and far below the
    // float range.
    accumulated = static_cast<long double>(exact);
    for (size_t i = 0; i < fractionDigits; ++i) accumulated *= 0.1L;
    *value = static_cast<float>(negative ? -accumulated : accumulated);
    return p;
  }
  accumulated = 0;
  for (const char* q = begin; q < p; ++q) {
    if (*q != '.') accumulated = accumulated * 10 + (*q - '0');
  }
  for (size_t i = 0; i < fractionDigits; ++i) accumulated *= 0.1L;
  *value = ToFloat(negative ? -accumulated : accumulated);
  return p;
}

}  // namespace ctcparse_chars
