// Helpers shared by the math tests.
#pragma once

#include <gtest/gtest.h>

#include <random>

#include "shared/math/matrix4.h"

// a × b, a applied first.
inline Matrix4 Mul(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  MatrixMulTable[MATMUL_FULL_FULL](&out, &b, &a);
  return out;
}

inline void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "element [" << r << "][" << c << "]";
    }
  }
}

// A random affine matrix: rotation and non-uniform scale in the 3x3 part,
// a translation in row 3, column 3 = (0, 0, 0, 1).
inline Matrix4 RandomAffine(std::mt19937* rng) {
  std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
  std::uniform_real_distribution<float> scale(0.5f, 2.0f);
  std::uniform_real_distribution<float> offset(-10.0f, 10.0f);
  Matrix4 m;
  m.SetScale(1.0f);
  m.PreScale(scale(*rng), scale(*rng), scale(*rng));
  m.RotateY(angle(*rng));
  m.RotateZ(angle(*rng));
  m.RotateY(angle(*rng));
  m.m[3][0] = offset(*rng);
  m.m[3][1] = offset(*rng);
  m.m[3][2] = offset(*rng);
  return m;
}
