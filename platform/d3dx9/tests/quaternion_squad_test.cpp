/*
 * Tests D3DXQuaternionSquadSetup and D3DXQuaternionSquad through a helper that runs both and
 * checks the returned pointer. Results are compared as rotations, so a quaternion and its negation
 * match. The cases cover keys on one axis, the segment ends, smoothness across a key, keys of
 * either sign, equal keys and output aliasing an input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx9/d3dx9.h"

namespace {

// The axis is normalized and the half angle used; for axis (1, 2, 3) n is sqrt(14).
D3DXQUATERNION AxisAngle(float ax, float ay, float az, float radians) {
  const float n = std::sqrt(ax * ax + ay * ay + az * az);
  const float s = std::sin(radians * 0.5f) / n;
  return {ax * s, ay * s, az * s, std::cos(radians * 0.5f)};
}

// Equal as rotations: q and -q are the same rotation.
void ExpectSameRotation(const D3DXQUATERNION& a, const D3DXQUATERNION& b, float tolerance) {
  // A negative dot product means b points the other way, so b is negated before each component is
  // compared.
  const float sign = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(a.x, sign * b.x, tolerance);
  EXPECT_NEAR(a.y, sign * b.y, tolerance);
  EXPECT_NEAR(a.z, sign * b.z, tolerance);
  EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

D3DXQUATERNION Squad(const D3DXQUATERNION& q0, const D3DXQUATERNION& q1, const D3DXQUATERNION& q2,
                     const D3DXQUATERNION& q3, float t) {
  D3DXQUATERNION a, b, c, out;
  D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
  EXPECT_EQ(D3DXQuaternionSquad(&out, &q1, &a, &b, &c, t), &out);
  return out;
}

// Keys 30 degrees apart about one axis give control points a near q1 and b near q2, so the curve
// equals the slerp from 30 to 60 degrees; t takes 9 values, exact in float.
TEST(D3DXQuaternionSquad, EvenKeysAboutOneAxisFollowTheSlerp) {
  const float deg = 3.14159265f / 180.0f;
  const D3DXQUATERNION q[4] = {AxisAngle(1, 2, 3, 0), AxisAngle(1, 2, 3, 30 * deg),
                               AxisAngle(1, 2, 3, 60 * deg), AxisAngle(1, 2, 3, 90 * deg)};
  D3DXQUATERNION a, b, c;
  D3DXQuaternionSquadSetup(&a, &b, &c, &q[0], &q[1], &q[2], &q[3]);
  ExpectSameRotation(a, q[1], 1e-6f);
  ExpectSameRotation(b, q[2], 1e-6f);
  // With tolerance 0, c must come out as exactly q2 or its negation.
  ExpectSameRotation(c, q[2], 0.0f);
  for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
    SCOPED_TRACE(t);
    ExpectSameRotation(Squad(q[0], q[1], q[2], q[3], t), AxisAngle(1, 2, 3, (30 + 30 * t) * deg), 1e-6f);
  }
}

TEST(D3DXQuaternionSquad, HitsTheKeysAtTheSegmentEnds) {
  const D3DXQUATERNION q0 = AxisAngle(1, 0, 0, 0.4f), q1 = AxisAngle(0, 1, 0, 1.1f),
                       q2 = AxisAngle(0, 0, 1, -0.8f), q3 = AxisAngle(1, 1, 0, 2.0f);
  ExpectSameRotation(Squad(q0, q1, q2, q3, 0.0f), q1, 1e-6f);
  ExpectSameRotation(Squad(q0, q1, q2, q3, 1.0f), q2, 1e-6f);
  const D3DXQUATERNION mid = Squad(q0, q1, q2, q3, 0.5f);
  EXPECT_NEAR(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z + mid.w * mid.w, 1.0f, 1e-5f);
}

TEST(D3DXQuaternionSquad, IsSmoothAcrossAKey) {
  // Five keys about different axes; the segments (q1, q2) and (q2, q3) meet
  // at q2 with the same direction of travel.
  const D3DXQUATERNION q[5] = {AxisAngle(1, 0, 0, 0.2f), AxisAngle(1, 1, 0, 0.6f), AxisAngle(0, 1, 1, 0.9f),
                               AxisAngle(0, 0, 1, 1.3f), AxisAngle(1, 0, 1, 1.5f)};
  // Finite differences with h = 1e-3 on both sides of q2; the velocity tolerance 5e-3 allows for
  // the error of the difference.
  const float h = 1e-3f;
  const D3DXQUATERNION endA = Squad(q[0], q[1], q[2], q[3], 1.0f);
  const D3DXQUATERNION beforeA = Squad(q[0], q[1], q[2], q[3], 1.0f - h);
  const D3DXQUATERNION startB = Squad(q[1], q[2], q[3], q[4], 0.0f);
  const D3DXQUATERNION afterB = Squad(q[1], q[2], q[3], q[4], h);
  ExpectSameRotation(endA, startB, 1e-6f);
  const float velocityA[4] = {(endA.x - beforeA.x) / h, (endA.y - beforeA.y) / h, (endA.z - beforeA.z) / h,
                              (endA.w - beforeA.w) / h};
  const float velocityB[4] = {(afterB.x - startB.x) / h, (afterB.y - startB.y) / h, (afterB.z - startB.z) / h,
                              (afterB.w - startB.w) / h};
  // The velocities are compared without a sign flip, so both segments must also give q2 with the
  // same sign.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(velocityA[i], velocityB[i], 5e-3f) << i;
}

TEST(D3DXQuaternionSquad, KeySignsDoNotChangeTheCurve) {
  const D3DXQUATERNION q0 = AxisAngle(1, 0, 0, 0.4f), q1 = AxisAngle(0, 1, 0, 1.1f),
                       q2 = AxisAngle(0, 0, 1, -0.8f), q3 = AxisAngle(1, 1, 0, 2.0f);
  const D3DXQUATERNION n0 = {-q0.x, -q0.y, -q0.z, -q0.w}, n2 = {-q2.x, -q2.y, -q2.z, -q2.w},
                       n3 = {-q3.x, -q3.y, -q3.z, -q3.w};
  for (float t : {0.1f, 0.5f, 0.9f}) {
    SCOPED_TRACE(t);
    const D3DXQUATERNION reference = Squad(q0, q1, q2, q3, t);
    // Negating a key flips its sign but not its rotation, so each curve must match the reference
    // within 1e-5.
    ExpectSameRotation(Squad(n0, q1, q2, q3, t), reference, 1e-5f);
    ExpectSameRotation(Squad(q0, q1, n2, q3, t), reference, 1e-5f);
    ExpectSameRotation(Squad(q0, q1, n2, n3, t), reference, 1e-5f);
    ExpectSameRotation(Squad(q0, q1, q2, n3, t), reference, 1e-5f);
  }
}

TEST(D3DXQuaternionSquad, EqualKeysStayPut) {
  const D3DXQUATERNION q = AxisAngle(0, 1, 0, 0.5f);
  // With four equal keys the curve must stay at q for each t.
  for (float t : {0.0f, 0.3f, 1.0f}) ExpectSameRotation(Squad(q, q, q, q, t), q, 1e-6f);
}

TEST(D3DXQuaternionSquad, OutputMayAliasAnInput) {
  const D3DXQUATERNION q0 = AxisAngle(1, 0, 0, 0.4f), q1 = AxisAngle(0, 1, 0, 1.1f),
                       q2 = AxisAngle(0, 0, 1, -0.8f), q3 = AxisAngle(1, 1, 0, 2.0f);
  D3DXQUATERNION a, b, c;
  D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
  D3DXQUATERNION expected;
  D3DXQuaternionSquad(&expected, &q1, &a, &b, &c, 0.4f);
  // The result is written over a while a is also read as an input, so it must equal the unaliased
  // result with tolerance 0.
  D3DXQuaternionSquad(&a, &q1, &a, &b, &c, 0.4f);
  ExpectSameRotation(a, expected, 0.0f);
}

}  // namespace
