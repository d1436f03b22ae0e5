// Axis-aligned box as its minimum and maximum corners.
#pragma once

#include "shared/math/vector3.h"

struct MinMaxBox {
  Vector3 min;
  Vector3 max;

  // Per axis the smaller value becomes the minimum and the other the maximum.
  void FromPoints(const Vector3& a, const Vector3& b);
  // Null outputs are skipped.
  void GetCentreAndHalfSize(Vector3* centre, Vector3* halfSize) const;
};
