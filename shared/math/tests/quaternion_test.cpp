/*
 * Tests Quaternion's axis-angle setters, Hamilton product, conversion to Matrix4 and Slerp against
 * values worked by hand. Quaternions are {x, y, z, w} with w the scalar. A rotation by θ stores
 * sin(θ/2) on the axis and cos(θ/2) in w, so π/2 gives 0.7071068 twice. Several checks pass the
 * output object as an operand to show that aliasing works.
 */
#include "shared/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shared/math/matrix4.h"
#include "shared/math/tests/math_test_util.h"
#include "shared/math/vector3.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

// Compares component by component. q and -q count as different here, so the sign tests in Slerp
// are meaningful.
void ExpectQuatNear(const Quaternion& a, const Quaternion& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
  EXPECT_NEAR(a.w, b.w, tolerance);
}

TEST(Quaternion, AxisRotations) {
  Quaternion q;
  q.SetRotationX(kHalfPi);
  ExpectQuatNear(q, {0.7071068f, 0, 0, 0.7071068f}, 1e-6f);
  q.SetRotationY(kHalfPi);
  ExpectQuatNear(q, {0, 0.7071068f, 0, 0.7071068f}, 1e-6f);
  q.SetRotationZ(kHalfPi);
  ExpectQuatNear(q, {0, 0, 0.7071068f, 0.7071068f}, 1e-6f);
  const Vector3 axis = {0, 2, 0};  // not normalised
  // The axis (0, 2, 0) is not normalised: y is 2·sin(π/4) = 1.4142136, because the axis is scaled
  // by the sine as given.
  q.SetRotationAxis(&axis, kHalfPi);
  ExpectQuatNear(q, {0, 1.4142136f, 0, 0.7071068f}, 1e-6f);
}

TEST(Quaternion, MultiplyComposesAngles) {
  Quaternion a, b, sum, product;
  a.SetRotationX(0.3f);
  b.SetRotationX(0.9f);
  sum.SetRotationX(1.2f);
  // this·b. Two rotations about one axis add: 0.3 + 0.9 = 1.2.
  a.Multiply(&product, &b);
  ExpectQuatNear(product, sum, 1e-6f);

  // The Hamilton product: i·j = k, j·i = -k.
  const Quaternion i = {1, 0, 0, 0}, j = {0, 1, 0, 0};
  i.Multiply(&product, &j);
  ExpectQuatNear(product, {0, 0, 1, 0}, 0.0f);
  j.Multiply(&product, &i);
  ExpectQuatNear(product, {0, 0, -1, 0}, 0.0f);

  // out may alias an operand.
  Quaternion c = i;
  c.Multiply(&c, &j);
  ExpectQuatNear(c, {0, 0, 1, 0}, 0.0f);
}

TEST(Quaternion, ToMatrixIsTheTransposeOfTheRowVectorRotation) {
  Quaternion q;
  q.SetRotationZ(kHalfPi);
  Matrix4 m;
  // RotateZ takes degrees. ToMatrix matches its transpose, which puts -1 at m[0][1].
  q.ToMatrix(&m);
  Matrix4 rz = IdentityMatrix;
  rz.RotateZ(90.0f);
  rz.Transpose();
  ExpectMatrixNear(m, rz, 1e-6f);
  EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6f);
  EXPECT_NEAR(m.m[0][1], -1.0f, 1e-6f);
  EXPECT_NEAR(m.m[0][2], 0.0f, 1e-6f);
}

TEST(Quaternion, Slerp) {
  const Quaternion identity = {0, 0, 0, 1};
  Quaternion z90;
  z90.SetRotationZ(kHalfPi);
  Quaternion out;

  // Halfway to 90° is 45°, a half angle of 22.5°: sin gives 0.3826834 and cos gives 0.9238795.
  identity.Slerp(&out, &z90, 0.5f, 0.0f);
  ExpectQuatNear(out, {0, 0, 0.3826834f, 0.9238795f}, 1e-6f);
  identity.Slerp(&out, &z90, 0.0f, 0.0f);
  ExpectQuatNear(out, identity, 1e-6f);
  identity.Slerp(&out, &z90, 1.0f, 0.0f);
  ExpectQuatNear(out, z90, 1e-6f);

  // q to -q is the same rotation: the sign flip keeps q.
  Quaternion q;
  q.SetRotationX(0.7f);
  const Quaternion negated = {-q.x, -q.y, -q.z, -q.w};
  for (float t : {0.0f, 0.3f, 1.0f}) {
    // The dot product with -q is negative, so the target is flipped back to q and every t gives q.
    q.Slerp(&out, &negated, t, 0.0f);
    ExpectQuatNear(out, q, 1e-6f);
  }

  // Nearly equal: the plain linear blend.
  const Quaternion near = {0.001f, 0, 0, 0.9999995f};
  // The dot product is near 1, so the result is (1 - t)·identity + t·near: x = 0.25·0.001 =
  // 0.00025. The 1e-9 tolerance shows no renormalisation follows.
  identity.Slerp(&out, &near, 0.25f, 0.0f);
  ExpectQuatNear(out, {0.00025f, 0, 0, 0.75f + 0.25f * 0.9999995f}, 1e-9f);

  // One extra spin ends at the same rotation with the opposite sign.
  identity.Slerp(&out, &z90, 1.0f, 1.0f);
  ExpectQuatNear(out, {-z90.x, -z90.y, -z90.z, -z90.w}, 1e-6f);

  // out may be this.
  out = identity;
  out.Slerp(&out, &z90, 0.5f, 0.0f);
  ExpectQuatNear(out, {0, 0, 0.3826834f, 0.9238795f}, 1e-6f);
}

}  // namespace
