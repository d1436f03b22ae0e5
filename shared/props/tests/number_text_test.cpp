/*
 * Checks Props_ReadTypedFloat and Props_ReadTypedInt. Each accepts only text that is one number
 * with optional spaces around it, and leaves its output alone when it refuses.
 */
#include "shared/props/number_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TypedNumberTest, OnlyAWholeFiniteNumberInRangeReads) {
  struct Case {
    const char* text;
    bool isFloat;
    float floatValue;
    bool isInt;
    int intValue;
  };
  // Floats must be finite and fit a float: 3.4e38 reads, 1e39 does not. Ints must also fit an int
  // and carry no point or exponent, so "1e3" and "12.5" read only as floats.
  const Case cases[] = {
      {"12.5", true, 12.5f, false, 0},
      {"  -3 ", true, -3.0f, true, -3},
      {"7", true, 7.0f, true, 7},
      {"1e3", true, 1000.0f, false, 0},
      {"2147483647", true, 2147483647.0f, true, INT_MAX},
      {"99999999999", true, 99999999999.0f, false, 0},
      {"-2147483649", true, -2147483649.0f, false, 0},
      {"3.4e38", true, 3.4e38f, false, 0},
      {"1e39", false, 0, false, 0},
      {"-1e39", false, 0, false, 0},
      {"nan", false, 0, false, 0},
      {"inf", false, 0, false, 0},
      {"-inf", false, 0, false, 0},
      {"12abc", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"   ", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float f = -1;
    int i = -1;
    EXPECT_EQ(Props_ReadTypedFloat(c.text, &f), c.isFloat);
    EXPECT_EQ(f, c.isFloat ? c.floatValue : -1.0f);  // untouched when refused
    EXPECT_EQ(Props_ReadTypedInt(c.text, &i), c.isInt);
    EXPECT_EQ(i, c.isInt ? c.intValue : -1);
  }
  EXPECT_FALSE(Props_ReadTypedFloat(nullptr, nullptr));
}

}  // namespace
