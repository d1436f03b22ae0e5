/*
 * Tests CLight, whose fields hold both the light's fall-off and a small projection camera (world,
 * view, projection, frustum box and planes). ClampRanges repairs the start and end fractions and
 * the end attenuation, then refits the linear constants C0 and C1. UpdateBounds sizes the bounds
 * and range by kind, clears the pending flag and reclamps. The camera half derives the view from
 * the world or the world from a view, and then the frustum from either. The last tests cover
 * ownership of the projected texture name, destruction after the texture manager stops, and a
 * debug draw that refreshes stale bounds first.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/renderer/debug_draw.h"
#include "engine/renderer/light.h"
#include "engine/renderer/texture_manager.h"
#include "shared/math/tests/math_test_util.h"

namespace {

// Checks the centre and then the extent one component at a time, so a failure reports which of the
// six is off: 0-2 for the centre, 3-5 for the extent.
void ExpectBox(const BoundingBox& box, const Vector3& centre, const Vector3& extent, float tolerance) {
  const float expected[6] = {centre.x, centre.y, centre.z, extent.x, extent.y, extent.z};
  const float actual[6] = {box.centre[0], box.centre[1], box.centre[2], box.extent[0], box.extent[1], box.extent[2]};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Uses only the constant and linear terms, because ClampRanges keeps C2 at 0. With C0 = 0.909 and
// C1 = 0.0909 this gives 1 at distance 1 and 0.1 at distance 100.
float Attenuation(const CLight& light, float distance) { return 1.0f / (light.m_fC0 + light.m_fC1 * distance); }

TEST(LightTest, Defaults) {
  CLight light;
  EXPECT_EQ(light.m_iKind, r_LIGHT_OMNI);
  for (float c : {light.m_fRed, light.m_fGreen, light.m_fBlue, light.m_fAlpha}) EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(light.m_fRange, std::sqrt(FLT_MAX) - 1.0f);
  EXPECT_EQ(light.m_fStart, 0.0f);
  EXPECT_EQ(light.m_fEnd, 1.0f);
  EXPECT_EQ(light.m_fAttenuation, 0.1f);
  EXPECT_EQ(light.m_fC0, 0.0f);
  EXPECT_EQ(light.m_fC1, 0.0f);
  EXPECT_EQ(light.m_fC2, 0.0f);
  EXPECT_FALSE(light.m_bRecomputePending);
  EXPECT_EQ(light.m_pTextureName, nullptr);
  EXPECT_EQ(light.m_pTexture, nullptr);
  // The small camera underneath.
  ExpectMatrixNear(light.m_mWorld, IdentityMatrix, 0.0f);
  ExpectMatrixNear(light.m_mProj, IdentityMatrix, 0.0f);
  EXPECT_EQ(light.m_fLeft, -0.0001f);
  EXPECT_EQ(light.m_fTop, 0.0001f);
  EXPECT_EQ(light.m_fNear, 0.0001f);
  EXPECT_EQ(light.m_fFar, 1.0f);
}

TEST(LightTest, ClampRangesKeepsTheFallOffProper) {
  // Each case uses a fresh light. A start of 0 becomes 0.01, an end at or before the start becomes
  // start + 0.001, and the attenuation is capped at 1. When the end is moved, the expected end
  // attenuation also changes, to just under 1.
  const struct {
    const char* name;
    float start, end, attenuation, range;
    float wantStart, wantEnd, wantAttenuation;
  } cases[] = {
      {"start raised to 0.01", 0.0f, 1.0f, 0.1f, 100.0f, 0.01f, 1.0f, 0.1f},
      {"end moved past start", 0.5f, 0.5f, 0.1f, 1.0f, 0.5f, 0.501f, 0.999004f},
      {"attenuation at most 1", 0.2f, 0.8f, 3.0f, 10.0f, 0.2f, 0.8f, 1.0f},
      {"end before start", 0.6f, 0.3f, 0.5f, 10.0f, 0.6f, 0.601f, 0.999336f},
      {"proper values kept", 0.25f, 0.75f, 0.5f, 40.0f, 0.25f, 0.75f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLight light;
    light.m_fStart = c.start;
    light.m_fEnd = c.end;
    light.m_fAttenuation = c.attenuation;
    light.m_fRange = c.range;
    light.ClampRanges();
    EXPECT_NEAR(light.m_fStart, c.wantStart, 1e-6f);
    EXPECT_NEAR(light.m_fEnd, c.wantEnd, 1e-6f);
    EXPECT_NEAR(light.m_fAttenuation, c.wantAttenuation, 1e-6f);
    EXPECT_EQ(light.m_fC2, 0.0f);
    // 1 at the start distance, the end attenuation at the end distance.
    EXPECT_NEAR(Attenuation(light, light.m_fStart * c.range), 1.0f, 1e-4f);
    EXPECT_NEAR(Attenuation(light, light.m_fEnd * c.range), light.m_fAttenuation, 1e-4f);
  }

  // Worked fit for range 100, start 0.01, end 1 and attenuation 0.1. The fit needs C0 + C1 = 1 and
  // C0 + 100·C1 = 10, so C1 = 9/99 = 0.0909 and C0 = 0.9091.
  CLight light;
  light.m_fRange = 100.0f;
  light.ClampRanges();
  EXPECT_NEAR(light.m_fC0, 0.9090909f, 1e-6f);
  EXPECT_NEAR(light.m_fC1, 0.0909091f, 1e-6f);
  EXPECT_NEAR(Attenuation(light, 1.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(Attenuation(light, 100.0f), 0.1f, 1e-5f);
}

TEST(LightTest, BoundsAndRangeByKind) {
  CLight omni;
  const Vector3 position = {1, 2, 3};
  omni.SetOmni(&position, 10.0f);
  EXPECT_EQ(omni.m_iKind, r_LIGHT_OMNI);
  EXPECT_TRUE(omni.m_bRecomputePending);
  // UpdateBounds also reclamps, so the default start of 0 becomes 0.01. The omni box is centred on
  // the position and uses the radius as each extent.
  omni.UpdateBounds();
  ExpectBox(omni.m_Bounds, {1, 2, 3}, {10, 10, 10}, 1e-5f);
  EXPECT_FLOAT_EQ(omni.m_fRange, 10.0f);
  EXPECT_FALSE(omni.m_bRecomputePending);
  EXPECT_NEAR(omni.m_fStart, 0.01f, 1e-7f);  // ranges clamped too
  EXPECT_NEAR(Attenuation(omni, 10.0f), 0.1f, 1e-5f);

  // Kind 2 is bounded as kind 1, by the world's own box.
  CLight point;
  Matrix4 world;
  world.SetScale(1.0f);
  world.RotateY(90.0f);
  // Turning 90° about Y swaps the X and Z scales, so the box extent is (2, 4, 1). The expected
  // range, 4, is the Y scale.
  world.PreScale(1, 4, 2);
  point.SetTransform(&world, false);
  point.m_iKind = r_LIGHT_POINT;
  point.UpdateBounds();
  ExpectBox(point.m_Bounds, {0, 0, 0}, {2, 4, 1}, 1e-5f);
  EXPECT_FLOAT_EQ(point.m_fRange, 4.0f);

  CLight directional;
  const Vector3 towards = {0, 1, 0};
  directional.SetDirectional(&towards);
  EXPECT_EQ(directional.m_iKind, r_LIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(directional.m_mWorld.m[3][1], 1.0f);
  directional.UpdateBounds();
  // A directional light gets a fixed 1e15 box at the origin, matched exactly, whatever its
  // direction.
  ExpectBox(directional.m_Bounds, {0, 0, 0}, {1.0e15f, 1.0e15f, 1.0e15f}, 0.0f);
  EXPECT_EQ(directional.m_fRange, 1.0e15f);

  // A spot: the frustum box, range far × |row 2|.
  CLight spot;
  spot.m_iKind = r_LIGHT_SPOT_MAP;
  spot.m_fLeft = spot.m_fBottom = -1.0f;
  spot.m_fRight = spot.m_fTop = 1.0f;
  spot.m_fNear = 1.0f;
  spot.m_fFar = 20.0f;
  spot.BuildPerspective();
  Matrix4 spotWorld;
  spotWorld.SetTranslation(5, 0, 0);
  spotWorld.m[2][2] = 2.0f;
  spot.SetTransform(&spotWorld, false);
  spot.UpdateBounds();
  // Worked: the frustum spans view z from -1 to -20 and reaches x, y = ±20 at the far plane. Its
  // box is therefore centre (0, 0, -10.5), extent (20, 20, 9.5). The world doubles z and moves x
  // by 5, giving centre (5, 0, -21), extent (20, 20, 19) and range 20 × 2 = 40.
  ExpectBox(spot.m_Bounds, {5, 0, -21}, {20, 20, 19}, 1e-4f);
  ExpectBox(spot.m_Bounds, {spot.m_FrustumBox.centre[0], spot.m_FrustumBox.centre[1], spot.m_FrustumBox.centre[2]},
            {spot.m_FrustumBox.extent[0], spot.m_FrustumBox.extent[1], spot.m_FrustumBox.extent[2]}, 0.0f);
  EXPECT_FLOAT_EQ(spot.m_fRange, 40.0f);

  // Unknown kinds keep their bounds and range.
  CLight other;
  // Kind 9 is none of the handled kinds. Its bounds and range are left as set, but the pending
  // flag is still cleared.
  other.m_iKind = 9;
  other.m_fRange = 7.0f;
  other.m_Bounds = {{1, 1, 1}, {2, 2, 2}};
  other.m_bRecomputePending = 1;
  other.UpdateBounds();
  ExpectBox(other.m_Bounds, {1, 1, 1}, {2, 2, 2}, 0.0f);
  EXPECT_EQ(other.m_fRange, 7.0f);
  EXPECT_FALSE(other.m_bRecomputePending);
}

TEST(LightTest, TinyCameraDerivesTheOtherMatrixAndItsFrustum) {
  CTinyCamera camera;
  camera.m_fLeft = camera.m_fBottom = -1.0f;
  camera.m_fRight = camera.m_fTop = 1.0f;
  camera.m_fNear = 1.0f;
  camera.m_fFar = 10.0f;
  camera.BuildPerspective();
  EXPECT_FLOAT_EQ(camera.m_mProj.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(camera.m_mProj.m[3][2], -1.0f);
  // With near 1, far 10 and a ±1 window at the near plane, the frustum runs from z -1 to z -10 and
  // widens to ±10. That gives centre z -5.5 and extent (10, 10, 4.5).
  ExpectBox(camera.m_FrustumBox, {0, 0, -5.5f}, {10, 10, 4.5f}, 1e-5f);

  // Looking down world -X from (0, 3, 0).
  const Matrix4 world = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 3, 0, 1}}};
  // The world's rows are the camera axes, so its -Z looks down world -X. The derived view must
  // invert the world, and the frustum centre (0, 0, -5.5) moves to (-5.5, 3, 0).
  camera.SetTransform(&world, false);
  ExpectMatrixNear(Mul(camera.m_mWorld, camera.m_mView), IdentityMatrix, 1e-6f);
  ExpectMatrixNear(camera.m_mViewProj, Mul(camera.m_mView, camera.m_mProj), 1e-6f);
  ExpectBox(camera.m_FrustumBox, {-5.5f, 3, 0}, {4.5f, 10, 10}, 1e-5f);
  // Planes are stored as n·p + d = 0. Normal (1, 0, 0) with d = 1 is the plane x = -1, one unit
  // ahead of the eye.
  const SPlane& nearPlane = camera.m_Planes[r_PLANE_NEAR];
  EXPECT_NEAR(nearPlane.nx, 1.0f, 1e-6f);
  EXPECT_NEAR(nearPlane.d, 1.0f, 1e-6f);  // through (-1, 3, 0)
  const SPlane& farPlane = camera.m_Planes[r_PLANE_FAR];
  EXPECT_NEAR(farPlane.nx * -10.0f + farPlane.d, 0.0f, 1e-5f);

  // Given as a view: the same camera.
  CTinyCamera fromView = camera;
  // Passing true treats the matrix as a view. Feeding the derived view back must recover the
  // original world and the same frustum box.
  fromView.SetTransform(&camera.m_mView, true);
  ExpectMatrixNear(fromView.m_mWorld, world, 1e-6f);
  ExpectBox(fromView.m_FrustumBox, {-5.5f, 3, 0}, {4.5f, 10, 10}, 1e-5f);
}

TEST(LightTest, ProjectedTextureNameIsCopiedAndCleared) {
  CLight light;
  char name[] = "spot.png";
  // SetProjectedTexture keeps its own copy, so overwriting the caller's buffer afterwards leaves
  // the stored name unchanged.
  light.SetProjectedTexture(name);
  ASSERT_NE(light.m_pTextureName, nullptr);
  EXPECT_NE(light.m_pTextureName, name);
  std::strcpy(name, "gone.png");
  EXPECT_STREQ(light.m_pTextureName, "spot.png");
  // Its own name again.
  light.SetProjectedTexture(light.m_pTextureName);
  EXPECT_STREQ(light.m_pTextureName, "spot.png");
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    light.SetProjectedTexture("spot.png");
    // Both null and the empty string clear the name and the texture pointer.
    light.SetProjectedTexture(none);
    EXPECT_EQ(light.m_pTextureName, nullptr);
    EXPECT_EQ(light.m_pTexture, nullptr);
  }
}

TEST(LightTest, LightOutlivingTheTextureManagerLeavesItsTextureAlone) {
  ASSERT_TRUE(g_TextureMgr.Init());
  g_TextureMgr.Shutdown();
  // A reference the stopped manager has already freed.
  auto* freed = new char[64];
  const uintptr_t deadAddress = reinterpret_cast<uintptr_t>(freed);
  delete[] freed;
  CTexture* dead = reinterpret_cast<CTexture*>(deadAddress);
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    auto light = std::make_unique<CLight>();
    // The pointer holds an address already released. The case passes only if neither clearing the
    // texture nor destroying the light touches it once the manager has shut down.
    light->m_pTexture = dead;
    if (replace) {
      light->SetProjectedTexture(nullptr);
      EXPECT_EQ(light->m_pTexture, nullptr);
    }
    light.reset();
  }
}

TEST(LightTest, DrawDebugUpdatesPendingBoundsFirst) {
  const float white[4] = {1, 1, 1, 1};
  for (bool asBox : {false, true}) {
    CLight light;
    const Vector3 position = {4, 5, 6};
    light.SetOmni(&position, 2.0f);
    ASSERT_TRUE(light.m_bRecomputePending);
    r_ClearDebugLists();
    // Both modes queue 12 lines here. The call first runs the pending bounds update, so the box
    // drawn is the fresh one at (4, 5, 6) ± 2.
    light.DrawDebug(asBox, white);
    EXPECT_EQ(g_LineList.m_Lines.size(), 12u);  // the box's edges, waiting for a flush
    r_ClearDebugLists();                          // no renderer here to draw them
    EXPECT_FALSE(light.m_bRecomputePending);
    ExpectBox(light.m_Bounds, {4, 5, 6}, {2, 2, 2}, 1e-5f);
    EXPECT_FLOAT_EQ(light.m_fRange, 2.0f);
  }
}

}  // namespace
