/*
 * Tests the Matrix4 setters, object-frame rotation, IsValid and the Euler decomposition in the
 * row-vector layout, where translation lives in row 3. The local RotX, RotY and RotZ build
 * reference rotations that Mul chains in the order applied. Decompose results are rebuilt with
 * Compose to confirm the round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/math/matrix4.h"
#include "shared/math/tests/math_test_util.h"
#include "shared/math/vector3.h"

namespace {

// Copies a literal row by row, so the test tables read in the same layout as m[row][column].
Matrix4 Rows(const float (&r)[4][4]) {
  Matrix4 m;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i][j] = r[i][j];
  }
  return m;
}

constexpr double kPi = 3.14159265358979323846;

// The axis rotations in the decomposition's conventions, in double.
Matrix4 RotX(double deg) {
  // Degrees become radians and sin and cos are taken in double. Only the final entries are rounded
  // to float.
  const double a = deg * kPi / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  // Row-vector form: +s sits at [1][2] and -s at [2][1].
  return Rows({{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}});
}
Matrix4 RotY(double deg) {
  const double a = deg * kPi / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  return Rows({{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}});
}
Matrix4 RotZ(double deg) {
  const double a = deg * kPi / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  return Rows({{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}
// RotY(90) written out exactly, so the cosine entries are true zeros.
const Matrix4 kRotY90 = Rows({{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}});

TEST(Matrix4Core, SetTranslationAndScale3x3) {
  Matrix4 m;
  const Vector3 t = {1.5f, -2.0f, 3.0f};
  // SetTranslation returns this and resets the 3x3 part to identity.
  EXPECT_EQ(m.SetTranslation(&t), &m);
  ExpectMatrixNear(m, Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1.5f, -2, 3, 1}}), 0.0f);

  m.m[0][1] = 4.0f;
  m.m[2][3] = 7.0f;
  // Scale3x3 touches only rows and columns 0-2. The 4 becomes 8, while the 7 in column 3 and all
  // of row 3 stay as they were.
  m.Scale3x3(2.0f);
  ExpectMatrixNear(m, Rows({{2, 8, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 7}, {1.5f, -2, 3, 1}}), 0.0f);
}

TEST(Matrix4Core, RotateYActsInTheObjectFrameAndKeepsTheTranslation) {
  Matrix4 m = IdentityMatrix;
  m.RotateY(90.0f);
  ExpectMatrixNear(m, kRotY90, 1e-6f);

  const Vector3 t = {5.0f, 6.0f, 7.0f};
  // SetTranslation replaces the whole matrix. RotateY then changes only the 3x3 part and keeps row
  // 3.
  m.SetTranslation(&t);
  m.RotateY(90.0f);
  Matrix4 expected = kRotY90;
  expected.m[3][0] = 5.0f;
  expected.m[3][1] = 6.0f;
  expected.m[3][2] = 7.0f;
  ExpectMatrixNear(m, expected, 1e-6f);

  // R × M: on a scaled matrix the rotation comes before the scale.
  m.SetIdentity();
  // R * S: row 2 of R is (1,0,0), and after the x scale of 2 it becomes (2,0,0).
  m.PreScale(2.0f, 1.0f, 1.0f);
  m.RotateY(90.0f);
  ExpectMatrixNear(m, Rows({{0, 0, -1, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 1}}), 1e-6f);
}

// plain tests only finiteness and a determinant below 1e20 in size. invertible also rejects a zero
// or tiny determinant; 0.01 cubed, 1e-6, already fails.
TEST(Matrix4Core, IsValid) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Matrix4 m;
    bool plain;
    bool invertible;
  } cases[] = {
      {"identity", IdentityMatrix, true, true},
      {"NaN in translation", Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {nan, 0, 0, 1}}), false, false},
      {"zero 3x3", Rows({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 1}}), true, false},
      {"det 1e21", Rows({{1e7f, 0, 0, 0}, {0, 1e7f, 0, 0}, {0, 0, 1e7f, 0}, {0, 0, 0, 1}}), false, false},
      {"det -1e21", Rows({{-1e7f, 0, 0, 0}, {0, 1e7f, 0, 0}, {0, 0, 1e7f, 0}, {0, 0, 0, 1}}), false, false},
      // 1e20 is the double: the float nearest it lies above, so is too large.
      {"det the float 1e20", Rows({{1e20f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), false,
       false},
      {"det just below 1e20",
       Rows({{std::nextafter(1e20f, 0.0f), 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), true, true},
      {"tiny det", Rows({{0.01f, 0, 0, 0}, {0, 0.01f, 0, 0}, {0, 0, 0.01f, 0}, {0, 0, 0, 1}}), true, false},
      {"Inf in 3x3", Rows({{inf, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), false, false},
      {"Inf making det NaN", Rows({{inf, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is run in both modes.
    EXPECT_EQ(c.m.IsValid(false), c.plain);
    EXPECT_EQ(c.m.IsValid(true), c.invertible);
  }
}

// Angles are in degrees, as x, y, z about the matching axes.
struct DecomposeCase {
  const char* name;
  Matrix4 m;
  Vector3 translation;
  Vector3 angles;
  Vector3 scale;
};

void ExpectVectorNear(const Vector3& a, const Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Matrix4Core, Decompose) {
  Matrix4 translated;
  translated.SetTranslation(3.0f, -4.0f, 5.0f);
  Matrix4 scaled;
  scaled.SetIdentity();
  scaled.PreScale(2.0f, 3.0f, 4.0f);
  // Mul lists the matrices in the order they apply: scale, then Z, Y, X, then translation. The
  // expected angles are therefore (40, -25, 10).
  Matrix4 general = Mul(Mul(Mul(Mul(scaled, RotZ(10)), RotY(-25)), RotX(40)), translated);

  // At y = 90 only a combination of the x and z angles is defined. In this table Decompose reports
  // it in x and gives z as 0.
  const DecomposeCase cases[] = {
      {"translation", translated, {3, -4, 5}, {0, 0, 0}, {1, 1, 1}},
      {"Ry(90)", kRotY90, {0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
      {"Rz(20) Ry(90) Rx(30)", Mul(Mul(RotZ(20), kRotY90), RotX(30)), {0, 0, 0}, {-50, 90, 0}, {1, 1, 1}},
      {"scaled general", general, {3, -4, 5}, {40, -25, 10}, {2, 3, 4}},
      {"small angles", Mul(Mul(RotZ(-70), RotY(15)), RotX(-120)), {0, 0, 0}, {-120, 15, -70}, {1, 1, 1}},
  };
  for (const DecomposeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 t, angles, s;
    c.m.Decompose(&t, &angles, &s);
    ExpectVectorNear(t, c.translation, 1e-5f);
    // Angles are compared to a thousandth of a degree; translation and scale are compared tighter.
    ExpectVectorNear(angles, c.angles, 1e-3f);
    ExpectVectorNear(s, c.scale, 1e-5f);
    // Compose builds the same matrix back from the parts (away from the
    // gimbal lock, where the angles are not unique).
    if (std::fabs(std::fabs(c.angles.y) - 90.0f) < 1e-3f) continue;
    // Compose takes the expected parts, not the decomposed ones. This checks that both functions
    // agree on the conventions.
    Matrix4 composed;
    composed.Compose(c.translation, c.angles, c.scale);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(composed.m[r][k], c.m.m[r][k], 1e-4f) << r << "," << k;
  }
}

// diag(-1,1,1) equals a scale of -1 on every axis times a 180-degree X rotation, which is what
// Decompose reports here.
TEST(Matrix4Core, DecomposeMirror) {
  const Matrix4 mirror = Rows({{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  Vector3 angles, s;
  mirror.Decompose(nullptr, &angles, &s);
  ExpectVectorNear(s, {-1, -1, -1}, 0.0f);
  EXPECT_NEAR(std::fabs(angles.x), 180.0f, 1e-3f);
  EXPECT_NEAR(angles.y, 0.0f, 1e-3f);
  EXPECT_NEAR(angles.z, 0.0f, 1e-3f);
}

// Any output may be null and the others are still filled. m is read only, so it must match its
// earlier copy exactly.
TEST(Matrix4Core, DecomposeSkipsNullOutputsAndLeavesTheMatrix) {
  Matrix4 m = Mul(RotZ(30), RotX(20));
  m.m[3][1] = 9.0f;
  const Matrix4 before = m;
  Vector3 t = {0, 0, 0};
  m.Decompose(&t, nullptr, nullptr);
  // Translation comes straight from row 3.
  EXPECT_EQ(t.y, 9.0f);
  Vector3 s = {0, 0, 0};
  m.Decompose(nullptr, nullptr, &s);
  ExpectVectorNear(s, {1, 1, 1}, 1e-6f);
  Vector3 angles;
  m.Decompose(nullptr, &angles, nullptr);
  // Mul(RotZ(30), RotX(20)) applies the Z rotation first, giving angles x 20, y 0, z 30.
  ExpectVectorNear(angles, {20, 0, 30}, 1e-3f);
  m.Decompose(nullptr, nullptr, nullptr);
  ExpectMatrixNear(m, before, 0.0f);
}

// A zero first row gives scale x 0, and the angles computed from it come out infinite or NaN
// without a crash.
TEST(Matrix4Core, DecomposeOfAZeroRowIsNotFiniteButSafe) {
  Matrix4 m = IdentityMatrix;
  m.m[0][0] = 0.0f;
  Vector3 t, angles, s;
  m.Decompose(&t, &angles, &s);
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_FALSE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z));
  EXPECT_FALSE(m.IsValid(true));
}

// DecomposeNear reads the incoming angles as hints and picks the solution nearest them. For the
// mirror only the scales are checked, since the X angle may be +180 or -180.
TEST(Matrix4Core, DecomposeNearFollowsTheHints) {
  Matrix4 scaled = Rows({{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {5, 6, 7, 1}});
  Matrix4 mirror = Rows({{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  const struct {
    const char* name;
    Matrix4 matrix;
    Vector3 hints, translation, angles, scale;
    bool checkAngles;
  } cases[] = {
      {"identity", IdentityMatrix, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true},
      {"scaled", scaled, {0, 0, 0}, {5, 6, 7}, {0, 0, 0}, {2, 3, 4}, true},
      {"x 30", RotX(30), {0, 0, 0}, {0, 0, 0}, {30, 0, 0}, {1, 1, 1}, true},
      {"y 30", RotY(30), {0, 0, 0}, {0, 0, 0}, {0, 30, 0}, {1, 1, 1}, true},
      {"z 30", RotZ(30), {0, 0, 0}, {0, 0, 0}, {0, 0, 30}, {1, 1, 1}, true},
      {"x 170 near 160", RotX(170), {160, 0, 0}, {0, 0, 0}, {170, 0, 0}, {1, 1, 1}, true},
      {"mirror", mirror, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, false},
  };
  for (const auto& c : cases) {
    // angles must hold the hints before the call, because the same vector is both input and
    // output.
    Vector3 t, s, angles = c.hints;
    c.matrix.DecomposeNear(&t, &angles, &s);
    EXPECT_TRUE(t.IsNear(c.translation, 1e-5f)) << c.name;
    EXPECT_TRUE(s.IsNear(c.scale, 1e-5f)) << c.name << ": " << s.x << " " << s.y << " " << s.z;
    if (c.checkAngles) {
      EXPECT_TRUE(angles.IsNear(c.angles, 1e-4f)) << c.name << ": " << angles.x << " " << angles.y << " " << angles.z;
    }
  }
  // A zero first row stays zero with scale 0; nothing becomes NaN.
  Matrix4 flat = IdentityMatrix;
  // Unlike Decompose on the same matrix, DecomposeNear keeps every angle finite and reports scale
  // (0, 1, 1).
  flat.m[0][0] = 0.0f;
  Vector3 t, s, angles = {10, 20, 30};
  flat.DecomposeNear(&t, &angles, &s);
  EXPECT_TRUE(s.IsNear({0, 1, 1}, 1e-6f));
  EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z));
  // Null outputs are skipped.
  RotX(30).DecomposeNear(nullptr, nullptr, nullptr);
}

// A difference of 0.000005 is within the 0.00001 tolerance, and 0.00002 is outside it.
TEST(Matrix4Core, VectorsAreNearWithinTheTolerance) {
  const Vector3 a = {1, 2, 3};
  EXPECT_TRUE(a.IsNear({1, 2, 3.000005f}, 0.00001f));
  EXPECT_FALSE(a.IsNear({1, 2, 3.00002f}, 0.00001f));
}

}  // namespace
