// Small vector helpers of the lightmap generator.
#pragma once

#include <cmath>

#include "shared/math/vector3.h"

namespace lgen {

inline Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Scale(const Vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Normalises v in place; false (v unchanged) for a zero or non-finite length.
inline bool NormalizeSafe(Vector3* v) {
  const float length = std::sqrt(Dot(*v, *v));
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  *v = Scale(*v, 1.0f / length);
  return true;
}

// v normalised, or v as it is when it cannot be.
inline Vector3 Normalized(Vector3 v) {
  NormalizeSafe(&v);
  return v;
}

}  // namespace lgen
