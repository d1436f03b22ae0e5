/*
 * Runs one table through three conversions, each truncating toward zero. SaturatingInt clamps to
 * the int range and maps NaN to 0. IntOrZero gives 0 for anything outside the int range,
 * infinities and NaN included. ClampedInt clamps into the given bounds and returns its last
 * argument for NaN. For example, 2147483647.9 truncates to INT_MAX in both of the first two, while
 * 2147483648.0 already gives 0 from IntOrZero.
 */
#include "shared/math/float_to_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(FloatToInt, EachVariantAnswersAsItSays) {
  struct Case {
    double v;
    int saturating, orZero, clamped;  // clamped: into [-5, 100], NaN gives 7
  };
  const Case cases[] = {
      {0.0, 0, 0, 0},
      {2.9, 2, 2, 2},
      {-2.9, -2, -2, -2},
      {-5.5, -5, -5, -5},
      {100.5, 100, 100, 100},
      {1e9, 1000000000, 1000000000, 100},
      {2147483647.9, INT_MAX, INT_MAX, 100},
      {2147483648.0, INT_MAX, 0, 100},
      {-2147483648.9, INT_MIN, INT_MIN, -5},
      {-2147483649.0, INT_MIN, 0, -5},
      {1e39, INT_MAX, 0, 100},
      {-1e39, INT_MIN, 0, -5},
      {kInf, INT_MAX, 0, 100},
      {-kInf, INT_MIN, 0, -5},
      {kNaN, 0, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(SaturatingInt(c.v), c.saturating);
    EXPECT_EQ(IntOrZero(c.v), c.orZero);
    EXPECT_EQ(ClampedInt(c.v, -5, 100, 7), c.clamped);
  }
}

}  // namespace
