/*
 * Normalises a Vector3 by its length, returning that length, and compares two vectors per
 * component within a tolerance.
 */
#include "shared/math/vector3.h"

#include <cmath>

float Vector3::Normalize() {
  const float length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
  return length;
}

bool Vector3::IsNear(const Vector3& other, float tolerance) const {
  return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
         std::fabs(z - other.z) <= tolerance;
}
