// Character classes and the small scanners shared by the lexical reader and
// the call reader. Internal to the parser.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>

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

// Eight characters in one 64-bit word, the first in the lowest byte.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// High bit of each byte of `low7` (bytes below 0x80) that lies in [a, b].
constexpr uint64_t BytesInRange(uint64_t low7, unsigned char a, unsigned char b) {
  return (low7 + (0x80 - a) * kOnes) & ~(low7 + (0x7F - b) * kOnes) & kHighBits;
}

// High bit of each byte of `x` that is a word character.
constexpr uint64_t WordBytes(uint64_t x) {
  uint64_t low7 = x & ~kHighBits;
  uint64_t letters = BytesInRange(low7 | 0x20 * kOnes, 'a', 'z');
  uint64_t rest = BytesInRange(low7, '0', '9') | BytesInRange(low7, '_', '_');
  return (letters | rest) & ~x;
}

// `x` with its ASCII capitals lowered.
constexpr uint64_t LowerBytes(uint64_t x) { return x | (BytesInRange(x & ~kHighBits, 'A', 'Z') & ~x) >> 2; }

// Packs the word characters from `p` (lowered when asked) into `words`
// (which the caller zero-fills), at most `limit` of them; `*stop` receives
// where the copy stopped. A word that reaches the end of the text is
// WORD_AT_END; one with a further word character after `limit` is
// WORD_TOO_LONG.
inline WordScan ScanWord(const char* p, const char* end, bool lower, uint64_t* words, size_t limit,
                         const char** stop) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first character is the lowest byte");
  const char* const begin = p;
  const char* const last = end - p > static_cast<ptrdiff_t>(limit) ? p + limit : end;
  // Eight characters at a time while eight can be read.
  bool ended = false;
  while (end - p >= 8 && p < last) {
    uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    uint64_t others = ~WordBytes(chunk) & kHighBits;
    size_t n = others ? static_cast<size_t>(__builtin_ctzll(others)) / 8 : 8;
    n = std::min(n, static_cast<size_t>(last - p));
    if (lower) chunk = LowerBytes(chunk);
    if (n < 8) chunk &= (1ull << (8 * n)) - 1;
    *words++ = chunk;
    p += n;
    if (n < 8) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    // The rest one by one, packed in a register, so that the words are
    // stored whole.
    const unsigned char* map = lower ? kWordChars.lower : kWordChars.same;
    uint64_t word = 0;
    unsigned shift = 0;
    for (; p < last; ++p) {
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
  }
  *stop = p;
  if (p == end) return WORD_AT_END;
  if (static_cast<size_t>(p - begin) == limit && kWordChars.same[static_cast<unsigned char>(*p)]) return WORD_TOO_LONG;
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

// 10^-k for k = 0..19, each the nearest double.
inline constexpr double kTenths[20] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                                       1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19};

// `exact` (below 2^53) times 10^-k (k <= 19), rounded to float, without the
// extended-precision chain of ScanFloat. The double product lies within a
// few units of its last place of the true value, and the chain's result
// closer still; where the product is clear of a halfway point between two
// floats, all three round to the same float. False near such a point.
inline bool QuickScaledFloat(uint64_t exact, size_t k, float* value) {
  double scaled = static_cast<double>(exact) * kTenths[k];
  uint64_t bits;
  std::memcpy(&bits, &scaled, sizeof bits);
  // The 29 low bits are what rounding to float drops; their halfway value
  // is the tie, and a product that close to it takes the slow way.
  constexpr uint64_t kDropped = (1ull << 29) - 1, kHalf = 1ull << 28, kMargin = 1u << 8;
  if ((bits & kDropped) - (kHalf - kMargin) <= 2 * kMargin) return false;
  *value = static_cast<float>(scaled);
  return true;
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
  if (digits + fractionDigits <= 19 && exact < (1ull << 53)) {
    float quick;
    if (QuickScaledFloat(exact, fractionDigits, &quick)) {
      *value = negative ? -quick : quick;
      return p;
    }
  }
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
