// Transformation of Vector3 arrays by a matrix (row vectors).
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

// Each point is multiplied as a row vector with w = 1, so row 3 adds the translation. Column 3 is
// never read. A count of zero or less does nothing.
void Matrix4::TransformPoints(Vector3* out, const Vector3* in, int count) const {
  for (int i = 0; i < count; ++i) {
    // p is copied first, so out may be in; TransformPointsInPlace relies on that.
    const Vector3 p = in[i];
    out[i] = {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
              p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
              p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  }
}

void Matrix4::TransformPointsInPlace(Vector3* points, int count) const { TransformPoints(points, points, count); }

// Vectors are treated with w = 0: only the 3x3 part applies and row 3 is skipped. The results are
// not renormalised.
void Matrix4::TransformNormalsInPlace(Vector3* vectors, int count) const {
  for (int i = 0; i < count; ++i) {
    const Vector3 v = vectors[i];
    vectors[i] = {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                  v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
  }
}
