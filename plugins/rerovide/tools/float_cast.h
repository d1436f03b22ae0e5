// Floats into integers without undefined conversions: clamped in float
// first; NaN gives the caller's "outside" value.
#pragma once

#include <cmath>

namespace Rerovide {

// trunc(v) within [-2^30, 2^30]; NaN gives `nanValue`.
inline int TruncClamped(float v, int nanValue = 0) {
  if (std::isnan(v)) return nanValue;
  const float limit = 1073741824.0f;
  return static_cast<int>(std::fmax(-limit, std::fmin(limit, v)));
}

// trunc(v) within [lo, hi]; NaN gives `nanValue`.
inline int TruncInRange(float v, int lo, int hi, int nanValue) {
  if (std::isnan(v)) return nanValue;
  const int t = TruncClamped(v);
  return t < lo ? lo : t > hi ? hi : t;
}

}  // namespace Rerovide
