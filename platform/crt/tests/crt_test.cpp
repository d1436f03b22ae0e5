/*
 * Checks the string and rand helpers against MSVC results: _vsnprintf's exact fit and overflow,
 * ASCII-only folding, _strdup of null, and the first seeded values of rand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/crt/crt.h"

namespace {

int Format(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return r;
}

TEST(CrtTest, VsnprintfReportsOverflowAndExactFit) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(Format(buf, sizeof buf, "%s", "abc"), 3);
  EXPECT_STREQ(buf, "abc");
  // Exactly the buffer size fits, without terminator.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(Format(buf, 4, "%d", 1234), 4);
  // The 'x' left at index 4 shows no terminator was written.
  EXPECT_EQ(std::string(buf, 5), "1234x");
  // Longer than the buffer: -1, buffer filled.
  EXPECT_EQ(Format(buf, 4, "%s", "abcdef"), -1);
  EXPECT_EQ(std::string(buf, 4), "abcd");
}

TEST(CrtTest, CaseInsensitiveCompareFoldsAsciiOnly) {
  EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
  EXPECT_LT(_stricmp("abc", "abd"), 0);
  EXPECT_GT(_stricmp("abcd", "ABC"), 0);
  EXPECT_NE(_stricmp("\xC4", "\xE4"), 0);  // Latin-1 letters are not folded
  EXPECT_EQ(_strnicmp("ABCx", "abcY", 3), 0);
  EXPECT_NE(_strnicmp("ABCx", "abcY", 4), 0);
}

TEST(CrtTest, StrdupCopies) {
  char* copy = _strdup("text");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "text");
  free(copy);
  EXPECT_EQ(_strdup(nullptr), nullptr);
}

TEST(CrtTest, RandFollowsTheMsvcSequence) {
  EXPECT_EQ(RAND_MAX, 32767);
  srand(1);
  // From seed 1, (214013 + 2531011) >> 16 = 41 gives the first value.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(rand(), value);
}

}  // namespace
