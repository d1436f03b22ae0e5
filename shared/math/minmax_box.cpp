/*
 * Sets an axis-aligned box from two arbitrary corners and reports it as a centre and half-size.
 */
#include "shared/math/minmax_box.h"

void MinMaxBox::FromPoints(const Vector3& a, const Vector3& b) {
  min = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  max = {a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z};
}

void MinMaxBox::GetCentreAndHalfSize(Vector3* centre, Vector3* halfSize) const {
  // For min (0,0,0) and max (2,4,6), the centre is (1,2,3) and the half-size is (1,2,3).
  if (centre) *centre = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
  if (halfSize) *halfSize = {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f};
}
