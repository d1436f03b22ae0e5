/*
 * Checks the point and normal transforms against row-vector products built with Mul, for counts 1,
 * 4 and 7. An extra guard element must come through unchanged. Counts of zero or below must leave
 * the data alone.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "shared/math/matrix4.h"
#include "shared/math/tests/math_test_util.h"
#include "shared/math/vector3.h"

namespace {

// (x, y, z, w) × m through the matrix product.
Vector3 RowTimes(const Vector3& v, float w, const Matrix4& m) {
  // The vector fills row 0 of an otherwise zero matrix, so row 0 of the product is (x, y, z, w) *
  // m. w is 1 for points and 0 for directions.
  const Matrix4 row = {{{v.x, v.y, v.z, w}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
  const Matrix4 p = Mul(row, m);
  return {p.m[0][0], p.m[0][1], p.m[0][2]};
}

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Matrix4Transform, ArraysOfOneFourAndSevenAreRowVectorProducts) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
  for (int count : {1, 4, 7}) {
    SCOPED_TRACE(count);
    const Matrix4 m = RandomAffine(&rng);
    std::vector<Vector3> in(count);
    for (Vector3& v : in) v = {coord(rng), coord(rng), coord(rng)};
    // One guard element past the end stays untouched.
    const Vector3 guard = {123, 456, 789};
    // out holds count + 1 entries; the last one is the guard.
    std::vector<Vector3> out(count + 1, guard);
    std::vector<Vector3> points = in;
    points.push_back(guard);
    // normals starts as a copy of points, guard included.
    std::vector<Vector3> normals = points;

    m.TransformPoints(out.data(), in.data(), count);
    m.TransformPointsInPlace(points.data(), count);
    m.TransformNormalsInPlace(normals.data(), count);
    for (int i = 0; i < count; ++i) {
      ExpectNear(out[i], RowTimes(in[i], 1.0f, m));
      ExpectNear(points[i], out[i]);
      ExpectNear(normals[i], RowTimes(in[i], 0.0f, m));
    }
    // The guard is compared exactly: any write past count fails.
    for (const auto* v : {&out, &points, &normals}) EXPECT_TRUE((*v)[count].IsNear(guard, 0.0f));
  }
}

TEST(Matrix4Transform, NothingHappensForAnEmptyOrNegativeCount) {
  Matrix4 m;
  m.SetTranslation(1, 2, 3);
  Vector3 v = {4, 5, 6};
  // With -3, loops of the form i < count never run, just as with 0.
  for (int count : {0, -3}) {
    m.TransformPointsInPlace(&v, count);
    m.TransformNormalsInPlace(&v, count);
    m.TransformPoints(&v, &v, count);
  }
  EXPECT_TRUE(v.IsNear({4, 5, 6}, 0.0f));
}

}  // namespace
