// Affine and general inverses, and bounding-box transformation.
#include <cmath>

#include "shared/math/matrix4.h"

// Computes the inverse of an affine matrix (3x3 part plus translation in row 3) from the adjugate
// of the 3x3 part. It writes column 3 as (0, 0, 0, 1) whatever src holds there.
void Matrix4::SetInverseAffine(const Matrix4* src) {
  // src is copied first because InvertAffine passes this. Writing m while still reading a would
  // otherwise mix new entries with old ones.
  const Matrix4 s = *src;
  const float(*a)[4] = s.m;
  // Adjugate of the 3x3 part (transposed cofactors).
  const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  // c00, c01 and c02 are the cofactors of row 0. They form column 0 of the inverse and also give
  // the determinant.
  const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  // The determinant is expanded along row 0 of the 3x3 part only. For a uniform scale of 2: c00 =
  // 4, det = 2 * 4 = 8.
  const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  // Zero is not tested for. With det 0, k is infinite and the result holds infinities or NaNs.
  const float k = 1.0f / det;
  // Each cofactor is stored transposed (row and column swapped) and scaled by 1/det. For scale 2:
  // 4 * 0.125 = 0.5.
  m[0][0] = c00 * k;
  m[1][0] = c01 * k;
  m[2][0] = c02 * k;
  m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
  m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
  m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
  m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
  m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
  m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
  // For row vectors, the inverse translation is -t * R^-1. Each column is minus the dot product of
  // the old row 3 with that column of the new 3x3. Scale 2 with translation (2, 0, 0) gives
  // m[3][0] = -(2 * 0.5) = -1.
  for (int c = 0; c < 3; ++c) {
    m[3][c] = -(a[3][0] * m[0][c] + a[3][1] * m[1][c] + a[3][2] * m[2][c]);
  }
  m[0][3] = 0.0f;
  m[1][3] = 0.0f;
  m[2][3] = 0.0f;
  m[3][3] = 1.0f;
}

void Matrix4::InvertAffine() { SetInverseAffine(this); }

// General 4x4 inverse by Laplace expansion. It pairs 2x2 minors of rows 0-1 with those of rows
// 2-3, over the column pairs (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
void Matrix4::SetInverse() {
  // The work is done on a copy in double. The products of differences lose less precision, and m
  // can be overwritten at the end.
  double a[4][4];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) a[r][c] = m[r][c];
  }
  // 2x2 determinants of rows 0-1 and of rows 2-3.
  const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  // The same six column pairs as s0-s5, taken from rows 2-3.
  const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];

  // Each minor of rows 0-1 is multiplied by the minor of rows 2-3 on the complementary columns,
  // e.g. s0 (cols 0,1) with c5 (cols 2,3).
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  const double k = 1.0 / det;
  const double inv[4][4] = {
      {a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3, -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3,
       a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3, -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3},
      {-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1, a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1,
       -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1, a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1},
      {a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0, -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0,
       a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0, -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0},
      {-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0, a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0,
       -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0, a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0},
  };
  // inv holds the adjugate. It is scaled by 1/det and narrowed to float only here. A zero det is
  // not tested for.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m[r][c] = static_cast<float>(inv[r][c] * k);
  }
}

// The centre is transformed as a point, including row 3. Each new half-extent sums |m[j][k]| *
// extent[j]. Rotating by 90 degrees about Y turns centre (1,0,0) into (0,0,-1) and extent (1,2,3)
// into (3,2,1).
void Matrix4::TransformBox(BoundingBox* out, const BoundingBox* in) const {
  // The copy lets out and in be the same box.
  const BoundingBox b = *in;
  for (int k = 0; k < 3; ++k) {
    out->centre[k] = b.centre[0] * m[0][k] + b.centre[1] * m[1][k] + b.centre[2] * m[2][k] + m[3][k];
    out->extent[k] = std::fabs(m[0][k]) * b.extent[0] + std::fabs(m[1][k]) * b.extent[1] +
                     std::fabs(m[2][k]) * b.extent[2];
  }
}
