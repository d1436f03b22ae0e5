/*
 * Checks each entry of MatrixMulTable, a table of 4x4 product functions, against the general
 * full-by-full entry. Random affine operands come from fixed-seed generators, so every run sees
 * the same matrices. Each entry is called as (out, second, first) and yields first times second.
 * The tests also cover how the affine entries treat column three, and that out may share storage
 * with either operand or both.
 */
#include <gtest/gtest.h>

#include <random>

#include "shared/math/matrix4.h"
#include "shared/math/tests/math_test_util.h"

namespace {

TEST(MatrixMulTable, AffineSlotsAgreeWithTheGeneralProductOnAffineOperands) {
  std::mt19937 rng(7);
  for (int n = 0; n < 50; ++n) {
    const Matrix4 a = RandomAffine(&rng);
    const Matrix4 b = RandomAffine(&rng);
    Matrix4 full;
    // The general product is the reference. Slots 0 to 2 are indexed by number, and with both
    // operands affine each must match it within 1e-4.
    MatrixMulTable[MATMUL_FULL_FULL](&full, &b, &a);
    for (int slot = 0; slot < 3; ++slot) {
      SCOPED_TRACE(slot);
      Matrix4 out;
      MatrixMulTable[slot](&out, &b, &a);
      ExpectMatrixNear(out, full, 1e-4f);
    }
  }
}

TEST(MatrixMulTable, ComputesFirstTimesSecond) {
  Matrix4 t;
  t.SetTranslation(1.0f, 2.0f, 3.0f);
  Matrix4 s;
  s.SetScale(2.0f);
  // Translate then scale: the translation is scaled too.
  Matrix4 out;
  // t·s: the translation row (1, 2, 3) is scaled by 2 to (2, 4, 6), so m[3][0] is 2 and m[3][2] is
  // 6.
  MatrixMulTable[MATMUL_FULL_FULL](&out, &s, &t);
  EXPECT_FLOAT_EQ(out.m[3][0], 2.0f);
  EXPECT_FLOAT_EQ(out.m[3][2], 6.0f);
  // s·t scales first and translates after, so the translation stays 1.
  MatrixMulTable[MATMUL_FULL_FULL](&out, &t, &s);
  EXPECT_FLOAT_EQ(out.m[3][0], 1.0f);
}

TEST(MatrixMulTable, ColumnThreeHandling) {
  std::mt19937 rng(3);
  Matrix4 first = RandomAffine(&rng);
  // Gives first a non-affine column three (0.25, -0.5, 0.75, 2), so the entries differ in whether
  // they read it.
  first.m[0][3] = 0.25f;
  first.m[1][3] = -0.5f;
  first.m[2][3] = 0.75f;
  first.m[3][3] = 2.0f;
  const Matrix4 second = RandomAffine(&rng);

  Matrix4 out;
  MatrixMulTable[MATMUL_FULL_AFFINE](&out, &second, &first);
  // second is affine, with column three (0, 0, 0, 1), so out[i][3] = Σ first[i][k]·second[k][3] =
  // first[i][3]. The entry must copy it exactly.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out.m[i][3], first.m[i][3]);
  Matrix4 full;
  MatrixMulTable[MATMUL_FULL_FULL](&full, &second, &first);
  ExpectMatrixNear(out, full, 1e-4f);

  // This entry ignores first's column three and writes the affine (0, 0, 0, 1) exactly.
  MatrixMulTable[MATMUL_AFFINE_AFFINE](&out, &second, &first);
  EXPECT_EQ(out.m[0][3], 0.0f);
  EXPECT_EQ(out.m[1][3], 0.0f);
  EXPECT_EQ(out.m[2][3], 0.0f);
  EXPECT_EQ(out.m[3][3], 1.0f);
}

TEST(MatrixMulTable, AffineFullTakesAGeneralSecondOperand) {
  std::mt19937 rng(11);
  const Matrix4 first = RandomAffine(&rng);
  Matrix4 second = RandomAffine(&rng);
  // Gives second a general column three, which the affine-full entry must read to agree with the
  // general product.
  second.m[0][3] = 0.5f;
  second.m[2][3] = -1.0f;
  second.m[3][3] = 0.0f;
  Matrix4 out;
  Matrix4 full;
  MatrixMulTable[MATMUL_AFFINE_FULL](&out, &second, &first);
  MatrixMulTable[MATMUL_FULL_FULL](&full, &second, &first);
  ExpectMatrixNear(out, full, 1e-4f);
}

TEST(MatrixMulTable, OutMayBeEitherOperand) {
  std::mt19937 rng(5);
  const Matrix4 a = RandomAffine(&rng);
  const Matrix4 b = RandomAffine(&rng);
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    Matrix4 expected;
    MatrixMulTable[slot](&expected, &b, &a);
    // Aliased results must match bit for bit (tolerance 0), so an entry must read every input it
    // needs before it writes out.
    Matrix4 intoFirst = a;
    MatrixMulTable[slot](&intoFirst, &b, &intoFirst);
    ExpectMatrixNear(intoFirst, expected, 0.0f);
    Matrix4 intoSecond = b;
    MatrixMulTable[slot](&intoSecond, &intoSecond, &a);
    ExpectMatrixNear(intoSecond, expected, 0.0f);
    Matrix4 square = a;
    Matrix4 squareExpected;
    MatrixMulTable[slot](&squareExpected, &a, &a);
    // All three pointers name one matrix.
    MatrixMulTable[slot](&square, &square, &square);
    ExpectMatrixNear(square, squareExpected, 0.0f);
  }
}

}  // namespace
