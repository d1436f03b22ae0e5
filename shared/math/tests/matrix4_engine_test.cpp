/*
 * Tests Matrix4 construction, product order, frame-local and column-3 variants, normalising, both
 * inverses, TransformBox and Vector3::Normalize. Each is compared against explicit products from
 * Mul, where the first argument applies first. The random affine matrices come from fixed mt19937
 * seeds, so every run checks the same values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shared/math/matrix4.h"
#include "shared/math/tests/math_test_util.h"
#include "shared/math/vector3.h"

namespace {

TEST(Matrix4Engine, SetRotationAxisAboutYEqualsRotateY) {
  Matrix4 axis;
  // SetRotationAxis takes degrees, then the axis components. The two entries checked next fix the
  // sign: x maps to -z for a 90-degree turn about Y.
  axis.SetRotationAxis(90.0f, 0.0f, 1.0f, 0.0f);
  Matrix4 rotated = IdentityMatrix;
  rotated.RotateY(90.0f);
  ExpectMatrixNear(axis, rotated, 1e-6f);
  EXPECT_NEAR(axis.m[0][2], -1.0f, 1e-6f);
  EXPECT_NEAR(axis.m[2][0], 1.0f, 1e-6f);

  // About Z the same as RotateZ, about a general axis a proper rotation.
  axis.SetRotationAxis(33.0f, 0.0f, 0.0f, 1.0f);
  // The same check about Z, against RotateZ.
  rotated.SetIdentity();
  rotated.RotateZ(33.0f);
  ExpectMatrixNear(axis, rotated, 1e-6f);
  const float k = 1.0f / std::sqrt(3.0f);
  axis.SetRotationAxis(120.0f, k, k, k);  // cycles the axes
  ExpectMatrixNear(axis, Matrix4{{{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}}, 1e-6f);
}

TEST(Matrix4Engine, LookAlong) {
  Matrix4 m;
  const Vector3 position = {1, 2, 3};
  const Vector3 forward = {0, 0, 1};
  const Vector3 up = {0, 1, 0};
  // Rows 0-2 become right, up and forward, and row 3 is the position. Forward along +z gives an
  // identity 3x3.
  m.LookAlong(&position, &forward, &up);
  ExpectMatrixNear(m, Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}}, 0.0f);

  const Vector3 along = {3, 0, 0};  // not normalised
  // forward is normalised to (1,0,0). Right is up x forward = (0,1,0) x (1,0,0) = (0,0,-1).
  m.LookAlong(&position, &along, &up);
  ExpectMatrixNear(m, Matrix4{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}}}, 1e-6f);
}

TEST(Matrix4Engine, ConstructorsAndTranspose) {
  Matrix4 m;
  m.SetScale(3.0f);
  ExpectMatrixNear(m, Matrix4{{{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}}}, 0.0f);
  m.SetTranslation(1, 2, 3);
  ExpectMatrixNear(m, Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}}, 0.0f);

  Matrix4 src;
  // i / 4 picks the row and i % 4 the column, filling the entries 0..15 in reading order.
  for (int i = 0; i < 16; ++i) src.m[i / 4][i % 4] = static_cast<float>(i);
  Matrix4 t;
  t.SetTranspose(&src);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r][c], src.m[c][r]);
  }
  t.Transpose();
  ExpectMatrixNear(t, src, 0.0f);
}

TEST(Matrix4Engine, ProductsUseTheRightOrder) {
  std::mt19937 rng(21);
  const Matrix4 self = RandomAffine(&rng);
  const Matrix4 other = RandomAffine(&rng);

  Matrix4 m = self;
  // Multiply puts other first, as other * self. PostMultiply below puts it second, as self *
  // other.
  m.Multiply(&other);
  ExpectMatrixNear(m, Mul(other, self), 1e-4f);

  Matrix4 general = self;
  // A non-affine column 3 makes MultiplyFull differ from an affine product.
  general.m[0][3] = 0.5f;
  general.m[3][3] = 2.0f;
  m = general;
  m.MultiplyFull(&other);
  ExpectMatrixNear(m, Mul(other, general), 1e-4f);
  m = general;
  m.PostMultiply(&other);
  ExpectMatrixNear(m, Mul(general, other), 1e-4f);

  m = general;
  m.RotateZ(90.0f);
  const Matrix4 rz = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  ExpectMatrixNear(m, Mul(rz, general), 1e-5f);
}

TEST(Matrix4Engine, FrameLocalChangesMatchTheProducts) {
  std::mt19937 rng(8);
  const Matrix4 self = RandomAffine(&rng);
  const Vector3 v = {1.5f, -2.0f, 0.5f};

  Matrix4 byProduct = self;
  Matrix4 t;
  t.SetTranslation(&v);
  // Translate, PreScale and PostScale must match multiplying by the plain translation or scale
  // matrix on the same side.
  byProduct.Multiply(&t);
  Matrix4 m = self;
  m.Translate(&v);
  ExpectMatrixNear(m, byProduct, 1e-5f);
  m = self;
  m.Translate(v.x, v.y, v.z);
  ExpectMatrixNear(m, byProduct, 1e-5f);

  byProduct = self;
  Matrix4 s;
  s.SetIdentity();
  s.m[0][0] = v.x;
  s.m[1][1] = v.y;
  s.m[2][2] = v.z;
  byProduct.Multiply(&s);
  m = self;
  m.PreScale(&v);
  ExpectMatrixNear(m, byProduct, 1e-5f);

  byProduct = self;
  byProduct.PostMultiply(&s);
  m = self;
  m.PostScale(&v);
  ExpectMatrixNear(m, byProduct, 1e-5f);
}

TEST(Matrix4Engine, FullVariantsTouchColumnThree) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i + 1);
  Matrix4 full = m;
  // TranslateFull adds x*row0 + y*row1 + z*row2 to row 3 in all four columns: 16 + 4 + 16 + 36 =
  // 72. Translate leaves column 3 alone.
  full.TranslateFull(1, 2, 3);
  Matrix4 partial = m;
  partial.Translate(1, 2, 3);
  EXPECT_EQ(partial.m[3][3], 16.0f);
  EXPECT_EQ(full.m[3][3], 16.0f + 1 * 4 + 2 * 8 + 3 * 12);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(full.m[3][c], partial.m[3][c]);

  full = m;
  full.PreScaleFull(2, 3, 4);
  partial = m;
  partial.PreScale(2, 3, 4);
  // PreScale leaves [1][3] at 8, while PreScaleFull scales it to 3 * 8 = 24. Row 3 stays unscaled
  // in both.
  EXPECT_EQ(partial.m[1][3], 8.0f);
  EXPECT_EQ(full.m[1][3], 24.0f);
  EXPECT_EQ(full.m[3][0], 13.0f);
}

TEST(Matrix4Engine, NormalizeRowsRemovesScale) {
  std::mt19937 rng(2);
  Matrix4 m = RandomAffine(&rng);
  // Afterwards each of rows 0-2 has unit length over its first three components.
  m.NormalizeRows();
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2], 1.0f, 1e-5f);
  }
}

TEST(Matrix4Engine, InverseAffine) {
  Matrix4 m;
  m.SetScale(2.0f);
  m.m[3][0] = 2.0f;
  Matrix4 inv;
  // Scale 2 with translation x 2 inverts to scale 0.5 and translation -(2 * 0.5) = -1. The result
  // is exact, hence tolerance 0.
  inv.SetInverseAffine(&m);
  ExpectMatrixNear(inv, Matrix4{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {-1, 0, 0, 1}}}, 0.0f);

  std::mt19937 rng(13);
  for (int n = 0; n < 20; ++n) {
    const Matrix4 a = RandomAffine(&rng);
    inv.SetInverseAffine(&a);
    ExpectMatrixNear(Mul(a, inv), IdentityMatrix, 1e-5f);
    Matrix4 inPlace = a;
    inPlace.InvertAffine();
    // The in-place call runs the same arithmetic on a copy, so it matches exactly.
    ExpectMatrixNear(inPlace, inv, 0.0f);
  }
}

TEST(Matrix4Engine, GeneralInverse) {
  // A perspective projection without far term (w = z).
  const Matrix4 projection = {{{1.299038f, 0, 0, 0}, {0, 1.732051f, 0, 0}, {0, 0, 1, 1}, {0, 0, -0.1f, 0}}};
  Matrix4 inv = projection;
  inv.SetInverse();
  ExpectMatrixNear(Mul(projection, inv), IdentityMatrix, 1e-5f);
  ExpectMatrixNear(Mul(inv, projection), IdentityMatrix, 1e-5f);

  std::mt19937 rng(17);
  std::uniform_real_distribution<float> any(-3.0f, 3.0f);
  for (int n = 0; n < 20; ++n) {
    Matrix4 a;
    for (auto& row : a.m) {
      for (float& e : row) e = any(rng);
    }
    // Each diagonal entry lands in [5, 11].
    for (int i = 0; i < 4; ++i) a.m[i][i] += 8.0f;  // keep it well conditioned
    inv = a;
    inv.SetInverse();
    ExpectMatrixNear(Mul(a, inv), IdentityMatrix, 1e-5f);
  }
}

TEST(Matrix4Engine, TransformBox) {
  Matrix4 m = IdentityMatrix;
  m.RotateY(90.0f);
  const BoundingBox in = {{1, 0, 0}, {1, 2, 3}};
  BoundingBox out;
  // RotY(90) turns the centre (1,0,0) into (0,0,-1) and swaps the x and z extents.
  m.TransformBox(&out, &in);
  EXPECT_NEAR(out.centre[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out.centre[1], 0.0f, 1e-6f);
  EXPECT_NEAR(out.centre[2], -1.0f, 1e-6f);
  EXPECT_NEAR(out.extent[0], 3.0f, 1e-6f);
  EXPECT_NEAR(out.extent[1], 2.0f, 1e-6f);
  EXPECT_NEAR(out.extent[2], 1.0f, 1e-6f);

  m.SetTranslation(10, 0, 0);
  // SetTranslation restores an identity 3x3, so only the centre moves, from x 0 to 10.
  m.TransformBox(&out, &out);  // in place
  EXPECT_NEAR(out.centre[0], 10.0f, 1e-6f);
  EXPECT_NEAR(out.extent[0], 3.0f, 1e-6f);
}

TEST(Vector3, NormalizeReturnsTheOldLength) {
  Vector3 v = {3, 0, 4};
  // (3,0,4) has length 5. After normalising it is (0.6, 0, 0.8).
  EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
}

}  // namespace
