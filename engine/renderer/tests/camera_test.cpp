/*
 * Checks CCamera's projection, frustum planes, corners and box, view scale, mirroring and its
 * placement setters against worked numbers. It also checks how destroying a camera clears the
 * renderer's pointers to it. A positive signed plane distance means outside. The default numbers
 * follow from the frustum the corner test expects: left -0.12, right 0.12, bottom -0.09, top 0.09,
 * near 1 and far 350.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/renderer/camera.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "shared/math/tests/math_test_util.h"

namespace {

// The plane normals are checked as unit length below, so this is the true signed distance.
float Distance(const SPlane& plane, const Vector3& p) { return plane.nx * p.x + plane.ny * p.y + plane.nz * p.z + plane.d; }

// A point lying on a plane, at distance 0, counts as inside.
bool Inside(const SPlane (&planes)[r_PLANE_COUNT], const Vector3& p) {
  for (const SPlane& plane : planes) {
    if (Distance(plane, p) > 0.0f) return false;
  }
  return true;
}

// -1: inside all six planes; else outside that plane.
void ExpectWhere(const SPlane (&planes)[r_PLANE_COUNT], const Vector3& p, int outside) {
  SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ", " << p.z << ")");
  if (outside < 0)
    EXPECT_TRUE(Inside(planes, p));
  else
    EXPECT_GT(Distance(planes[outside], p), 0.0f) << "plane " << outside;
}

// Takes p by value, so the transform changes only the copy.
Vector3 Transformed(const Matrix4& m, Vector3 p) {
  m.TransformPointsInPlace(&p, 1);
  return p;
}

void ExpectVecNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares the first three columns of the row only.
void ExpectRow(const Matrix4& m, int row, const Vector3& expected) {
  SCOPED_TRACE(row);
  ExpectVecNear({m.m[row][0], m.m[row][1], m.m[row][2]}, expected, 1e-5f);
}

// Returns false when any of the 16 entries is infinite or NaN.
bool AllFinite(const Matrix4& m) {
  for (const auto& row : m.m) {
    for (float v : row) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

TEST(CameraTest, DefaultCameraHasTheStandardPerspectiveAndFarPlane) {
  CCamera camera;
  const Matrix4& p = camera.m_mProj;
  // 2 * near / (right - left) = 2 / 0.24 gives 8.333333; 2 / 0.18 gives 11.111111 for the next
  // entry.
  EXPECT_NEAR(p.m[0][0], 8.333333f, 1e-5f);
  EXPECT_NEAR(p.m[1][1], 11.111111f, 1e-5f);
  EXPECT_FLOAT_EQ(p.m[2][2], -1.0f);
  EXPECT_FLOAT_EQ(p.m[2][3], -1.0f);
  EXPECT_FLOAT_EQ(p.m[3][2], -1.0f);
  // The projection has no far term, yet the far frustum plane below still sits at 350.
  EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);  // no far term
  EXPECT_FALSE(camera.m_bOrtho);
  EXPECT_FALSE(camera.m_bMirrored);
  EXPECT_FLOAT_EQ(camera.m_fViewScale, 1.0f);
  ExpectMatrixNear(Mul(camera.m_mProj, camera.m_mInvProj), IdentityMatrix, 1e-5f);
  ExpectMatrixNear(camera.m_mFinalView, IdentityMatrix, 0.0f);
  ExpectMatrixNear(camera.m_mFinalViewProj, camera.m_mProj, 0.0f);

  const SPlane& far = camera.m_Planes[r_PLANE_FAR];
  EXPECT_NEAR(Distance(far, {0, 0, -350}), 0.0f, 1e-3f);
  EXPECT_NEAR(Distance(far, {5, -3, -350}), 0.0f, 1e-3f);
  EXPECT_NEAR(Distance(far, {0, 0, -360}), 10.0f, 1e-3f);
  // Depth 0 at the near plane.
  const Matrix4 row = {{{0, 0, -1, 1}, {}, {}, {}}};
  const Matrix4 clip = Mul(row, camera.m_mProj);
  EXPECT_NEAR(clip.m[0][2] / clip.m[0][3], 0.0f, 1e-6f);
}

TEST(CameraTest, PointsAgainstTheDefaultFrustum) {
  CCamera camera;
  // The near plane is at z = -1, so -0.99 is outside it and -1.01 is inside. The far corner is
  // (0.12 * 350, 0.09 * 350, -350).
  const struct {
    Vector3 point;
    int outside;
  } cases[] = {
      {{0, 0, -10}, -1},
      {{0, 0, -400}, r_PLANE_FAR},
      {{0, 0, 0.5f}, r_PLANE_NEAR},
      {{0, 0, -0.99f}, r_PLANE_NEAR},
      {{0, 0, -1.01f}, -1},
      {{100, 0, -10}, r_PLANE_RIGHT},
      {{-100, 0, -10}, r_PLANE_LEFT},
      {{0, -100, -10}, r_PLANE_BOTTOM},
      {{0, 100, -10}, r_PLANE_TOP},
      {{41, 30, -349}, -1},  // near the far corner (42, 31.5, -350)
  };
  for (const auto& c : cases) ExpectWhere(camera.m_Planes, c.point, c.outside);
  for (const SPlane& plane : camera.m_Planes) {
    EXPECT_NEAR(plane.nx * plane.nx + plane.ny * plane.ny + plane.nz * plane.nz, 1.0f, 1e-5f);
  }
}

TEST(CameraTest, FrustumCornersAndBoxFollowTheCamera) {
  CCamera camera;
  // The near corners come first, then the far ones, each going top-left, top-right, bottom-right,
  // bottom-left.
  const Vector3 expected[8] = {{-0.12f, 0.09f, -1}, {0.12f, 0.09f, -1}, {0.12f, -0.09f, -1}, {-0.12f, -0.09f, -1},
                               {-42, 31.5f, -350},  {42, 31.5f, -350},  {42, -31.5f, -350},  {-42, -31.5f, -350}};
  for (int i = 0; i < 8; ++i) ExpectVecNear(camera.m_vCorners[i], expected[i], 1e-3f);
  ExpectVecNear(camera.m_vBoxMin, {-42, -31.5f, -350}, 1e-3f);
  ExpectVecNear(camera.m_vBoxMax, {42, 31.5f, -1}, 1e-3f);

  // Moved and turned: the box is the tight box of the world corners, and
  // the planes move along.
  const Vector3 eye = {10, 5, 0}, target = {0, 5, 0};
  camera.LookAt(&eye, &target, 30.0f);
  Vector3 lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
  for (const Vector3& corner : camera.m_vCorners) {
    const Vector3 w = Transformed(camera.m_mWorld, corner);
    lo = {std::fmin(lo.x, w.x), std::fmin(lo.y, w.y), std::fmin(lo.z, w.z)};
    hi = {std::fmax(hi.x, w.x), std::fmax(hi.y, w.y), std::fmax(hi.z, w.z)};
  }
  ExpectVecNear(camera.m_vBoxMin, lo, 1e-3f);
  ExpectVecNear(camera.m_vBoxMax, hi, 1e-3f);
  ExpectWhere(camera.m_Planes, {0, 5, 0}, -1);
  // The eye is at x = 10 looking toward -x, so x = 11 is behind it and x = -345 is 355 away, past
  // the far plane at 350.
  ExpectWhere(camera.m_Planes, {11, 5, 0}, r_PLANE_NEAR);
  ExpectWhere(camera.m_Planes, {-345, 5, 0}, r_PLANE_FAR);
}

TEST(CameraTest, OrthoSetsItsFlagAndPerspectiveClearsIt) {
  CCamera camera;
  camera.SetOrtho(-1, 1, -1, 1, 1, 100);
  EXPECT_TRUE(camera.m_bOrtho);
  // For the orthographic projection, -1 / (far - near) = -1 / 99.
  EXPECT_NEAR(camera.m_mProj.m[2][2], -1.0f / 99.0f, 1e-7f);
  EXPECT_NEAR(camera.m_mProj.m[3][2], -1.0f / 99.0f, 1e-7f);
  EXPECT_FLOAT_EQ(camera.m_mProj.m[3][3], 1.0f);
  ExpectVecNear(camera.m_vCorners[4], {-1, 1, -100});  // far corners not widened
  ExpectWhere(camera.m_Planes, {0.9f, -0.9f, -99}, -1);
  ExpectWhere(camera.m_Planes, {1.1f, 0, -50}, r_PLANE_RIGHT);
  ExpectWhere(camera.m_Planes, {0, -1.1f, -50}, r_PLANE_BOTTOM);

  // These are the default camera's frustum values, so the flags and perspective terms return to
  // their defaults.
  camera.SetPerspective(-0.12f, 0.12f, -0.09f, 0.09f, 1.0f, 350.0f);
  EXPECT_FALSE(camera.m_bOrtho);
  EXPECT_FLOAT_EQ(camera.m_mProj.m[2][3], -1.0f);
  EXPECT_FLOAT_EQ(camera.m_mProj.m[3][3], 0.0f);
}

TEST(CameraTest, ViewScaleScalesAboutTheNearPlaneCentre) {
  CCamera camera;
  camera.SetViewScale(2.0f);
  const Matrix4& view = camera.m_mFinalView;
  // The near-plane centre stays; other points come half as far from it.
  ExpectVecNear(Transformed(view, {0, 0, -1}), {0, 0, -1});
  // With scale 2, a point 10 in front of the near-plane centre ends up 5 in front, at -6, and the
  // far distance of 350 becomes 175.
  ExpectVecNear(Transformed(view, {0, 0, -11}), {0, 0, -6});
  ExpectVecNear(Transformed(view, {4, 2, -1}), {2, 1, -1});
  ExpectMatrixNear(Mul(camera.m_mFinalWorld, view), IdentityMatrix, 1e-5f);
  // The unscaled matrices stay, the far distance shrinks with the scale.
  ExpectMatrixNear(camera.m_mEffView, IdentityMatrix, 0.0f);
  EXPECT_NEAR(camera.m_vCorners[4].z, -175.0f, 1e-3f);
  ExpectMatrixNear(camera.m_mFinalViewProj, Mul(view, camera.m_mProj), 1e-5f);

  // Within 0.0001 of 1 the final matrices are the effective ones.
  camera.SetViewScale(1.00005f);
  ExpectMatrixNear(camera.m_mFinalView, camera.m_mEffView, 0.0f);
}

TEST(CameraTest, LookAtRollsAboutTheViewAxis) {
  const struct {
    float roll;
    Vector3 row0, row1;
  } cases[] = {
      {0.0f, {1, 0, 0}, {0, 1, 0}},
      {90.0f, {0, 1, 0}, {-1, 0, 0}},
  };
  // Looking from (0, 0, 10) at the origin, row 2 of the world matrix points from the target to the
  // eye. A 90-degree roll swaps the x and y rows, and the origin lands 10 in front, at z = -10.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roll);
    CCamera camera;
    const Vector3 eye = {0, 0, 10}, origin = {0, 0, 0};
    camera.LookAt(&eye, &origin, c.roll);
    ExpectRow(camera.m_mWorld, 0, c.row0);
    ExpectRow(camera.m_mWorld, 1, c.row1);
    ExpectRow(camera.m_mWorld, 2, {0, 0, 1});
    ExpectRow(camera.m_mWorld, 3, {0, 0, 10});
    ExpectMatrixNear(Mul(camera.m_mWorld, camera.m_mView), IdentityMatrix, 1e-5f);
    ExpectVecNear(Transformed(camera.m_mFinalView, origin), {0, 0, -10});
  }
}

TEST(CameraTest, EverySetterGivesTheSameCameraForTheSamePlacement) {
  const Vector3 eye = {3, 4, 5}, target = {-2, 1, 0}, up = {0, 1, 0};
  // Points from the target to the eye, the same way as row 2 of the world matrix.
  const Vector3 direction = {eye.x - target.x, eye.y - target.y, eye.z - target.z};
  CCamera byLookAt;
  byLookAt.LookAt(&eye, &target, 0.0f);
  CCamera byView;
  byView.SetView(&direction, &up, &eye);
  CCamera byWorld;
  byWorld.SetFromMatrix(&byLookAt.m_mWorld, false);
  CCamera byViewMatrix;
  byViewMatrix.SetFromMatrix(&byLookAt.m_mView, true);
  CCamera byAxes;
  const Matrix4& w = byLookAt.m_mWorld;
  const Vector3 x = {2 * w.m[0][0], 2 * w.m[0][1], 2 * w.m[0][2]};  // normalised by SetAxes
  const Vector3 y = {w.m[1][0], w.m[1][1], w.m[1][2]};
  const Vector3 z = {5 * w.m[2][0], 5 * w.m[2][1], 5 * w.m[2][2]};
  byAxes.SetAxes(&x, &y, &z, &eye);
  for (const CCamera* c : {&byView, &byWorld, &byViewMatrix, &byAxes}) {
    ExpectMatrixNear(c->m_mWorld, byLookAt.m_mWorld, 1e-5f);
    ExpectMatrixNear(c->m_mFinalView, byLookAt.m_mFinalView, 1e-4f);
    ExpectMatrixNear(c->m_mFinalViewProj, byLookAt.m_mFinalViewProj, 1e-3f);
  }
  ExpectWhere(byAxes.m_Planes, target, -1);
}

TEST(CameraTest, MirrorAppliesItsTransformAndClearingRestoresTheCamera) {
  CCamera camera;
  camera.SetViewScale(2.0f);
  const CCamera plain;
  // Reflection in the plane y = 1.
  const Matrix4 mirror = {{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 2, 0, 1}}};
  // The plane y = 1 written as (a, b, c, d) with 0*x + 1*y + 0*z - 1 = 0; the mirror matrix above
  // maps y to 2 - y.
  const float plane[4] = {0, 1, 0, -1};
  camera.SetMirror(&mirror, plane);
  EXPECT_TRUE(camera.m_bMirrored);
  ExpectMatrixNear(Mul(camera.m_mMirror, camera.m_mInvMirror), IdentityMatrix, 1e-6f);
  ExpectMatrixNear(camera.m_mEffWorld, Mul(camera.m_mWorld, camera.m_mInvMirror), 1e-6f);
  ExpectMatrixNear(camera.m_mEffView, Mul(mirror, camera.m_mView), 1e-6f);
  // No view scale while mirrored: final = effective, far corners at far.
  ExpectMatrixNear(camera.m_mFinalView, camera.m_mEffView, 0.0f);
  EXPECT_NEAR(camera.m_vCorners[4].z, -350.0f, 1e-3f);
  // The clip column: the plane's normal (0, 1, 0) and its point (0, 1, 0) in
  // view space.
  EXPECT_NEAR(camera.m_mProj.m[0][2], 0.0f, 1e-6f);
  EXPECT_NEAR(camera.m_mProj.m[1][2], -0.1f, 1e-6f);
  EXPECT_NEAR(camera.m_mProj.m[2][2], 0.0f, 1e-6f);
  EXPECT_NEAR(camera.m_mProj.m[3][2], 0.6f, 1e-6f);
  ExpectMatrixNear(Mul(camera.m_mProj, camera.m_mInvProj), IdentityMatrix, 1e-5f);

  // Clearing the mirror and resetting the scale must bring back exactly the projection and view of
  // an untouched camera.
  camera.ClearMirror();
  camera.SetViewScale(1.0f);
  EXPECT_FALSE(camera.m_bMirrored);
  ExpectMatrixNear(camera.m_mProj, plain.m_mProj, 0.0f);
  ExpectMatrixNear(camera.m_mFinalView, plain.m_mFinalView, 0.0f);
  EXPECT_NEAR(camera.m_vCorners[4].z, -350.0f, 1e-3f);
}

TEST(CameraTest, DegenerateInputsGiveNonFiniteMatricesWithoutFailing) {
  const struct {
    const char* name;
    void (*apply)(CCamera*);
    // Points to the matrix each case expects to become non-finite.
    const Matrix4 CCamera::*result;
  } cases[] = {
      {"r = l", [](CCamera* c) { c->SetPerspective(1, 1, -1, 1, 1, 10); }, &CCamera::m_mProj},
      {"t = b", [](CCamera* c) { c->SetOrtho(-1, 1, 2, 2, 1, 10); }, &CCamera::m_mProj},
      {"n = 0", [](CCamera* c) { c->SetPerspective(-1, 1, -1, 1, 0, 10); }, &CCamera::m_mInvProj},
      {"view scale 0", [](CCamera* c) { c->SetViewScale(0.0f); }, &CCamera::m_mFinalView},
      {"eye = target",
       [](CCamera* c) {
         const Vector3 p = {1, 2, 3};
         c->LookAt(&p, &p, 0.0f);
       },
       &CCamera::m_mView},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCamera camera;
    c.apply(&camera);
    EXPECT_FALSE(AllFinite(camera.*c.result));
  }
}

using CameraRendererTest = renderer_test::RendererTest;

TEST_F(CameraRendererTest, DestroyingTheCurrentOrParkedCameraLeavesTheRendererWithoutIt) {
  ASSERT_TRUE(r_Initialize(true));
  CD3DRenderer* r = g_pD3DRenderer;
  auto current = std::make_unique<CCamera>();
  auto parked = std::make_unique<CCamera>();
  r->m_pCamera = current.get();
  r->m_pParkedCamera = parked.get();
  // The dirty bits are cleared so the test can see what the camera's destruction sets.
  r->m_uMatrixDirty = 0;

  // A camera the renderer does not hold changes nothing.
  { CCamera unrelated; }
  EXPECT_EQ(r->m_pCamera, current.get());
  EXPECT_EQ(r->m_uMatrixDirty, 0u);

  current.reset();
  EXPECT_EQ(r->m_pCamera, nullptr);
  // Losing the current camera sets r_CAMERA_CHANGED, while losing the parked one sets no bits.
  EXPECT_EQ(r->m_uMatrixDirty, r_CAMERA_CHANGED);
  EXPECT_EQ(r->m_pParkedCamera, parked.get());

  r->m_uMatrixDirty = 0;
  parked.reset();
  EXPECT_EQ(r->m_pParkedCamera, nullptr);
  EXPECT_EQ(r->m_uMatrixDirty, 0u);

  // The same camera current and parked: both references go.
  auto both = std::make_unique<CCamera>();
  r->m_pCamera = both.get();
  r->m_pParkedCamera = both.get();
  both.reset();
  EXPECT_EQ(r->m_pCamera, nullptr);
  EXPECT_EQ(r->m_pParkedCamera, nullptr);
  // Only the camera bit is checked here.
  EXPECT_EQ(r->m_uMatrixDirty & r_CAMERA_CHANGED, r_CAMERA_CHANGED);
}

TEST(CameraTest, CameraDestroyedWithoutARendererTouchesNothing) {
  ASSERT_EQ(g_pD3DRenderer, nullptr);
  auto camera = std::make_unique<CCamera>();
  // Without a renderer, destruction must not touch g_pD3DRenderer.
  camera.reset();
}

}  // namespace
