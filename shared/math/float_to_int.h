// Floating-point values into ints without an undefined conversion: each
// variant says what a value outside the int (or NaN) gives.
#pragma once

#include <climits>
#include <cmath>

// trunc(v) clamped into [low, high]; NaN gives `nanValue`.
inline int ClampedInt(double v, int low, int high, int nanValue) {
  if (std::isnan(v)) return nanValue;
  if (v <= low) return low;
  if (v >= high) return high;
  return static_cast<int>(v);
}

// trunc(v), INT_MIN or INT_MAX past them; NaN gives 0.
inline int SaturatingInt(double v) { return ClampedInt(v, INT_MIN, INT_MAX, 0); }

// trunc(v) when it is an int; 0 for anything else, NaN included.
inline int IntOrZero(double v) {
  if (!(v > static_cast<double>(INT_MIN) - 1.0 && v < static_cast<double>(INT_MAX) + 1.0)) return 0;
  return static_cast<int>(v);
}
