#include "shared/math/vector3.h"

#include <cmath>

float Vector3::Normalize() {
  const float length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
  return length;
}
