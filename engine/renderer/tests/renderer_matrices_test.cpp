#include <gtest/gtest.h>

#include "engine/renderer/camera.h"
#include "engine/renderer/renderer_d3d.h"

namespace {

Matrix4 Translation(float x, float y, float z) {
  Matrix4 m;
  m.SetTranslation(x, y, z);
  return m;
}

void ExpectRow3(const Matrix4& m, float x, float y, float z) {
  EXPECT_FLOAT_EQ(m.m[3][0], x);
  EXPECT_FLOAT_EQ(m.m[3][1], y);
  EXPECT_FLOAT_EQ(m.m[3][2], z);
}

TEST(RendererMatricesTest, CachedProductsFollowTheirDirtyBits) {
  D3DCAPS9 caps = {};
  CD3DRenderer r(caps);
  r.m_mWorld = Translation(1, 2, 3);
  r.m_uMatrixDirty = 0x17;

  // Without a camera: the world alone, and the world times the 2D projection.
  ExpectRow3(r.GetWorldView(), 1, 2, 3);
  ExpectRow3(r.GetInvWorld(), -1, -2, -3);
  ExpectRow3(r.GetInvWorldView(), -1, -2, -3);
  r.m_mOrtho2D.m[0][0] = 2.0f;
  ExpectRow3(r.GetWorldViewProj(), 2, 2, 3);
  EXPECT_FLOAT_EQ(r.GetWorldViewProj().m[0][0], 2.0f);
  EXPECT_EQ(r.m_uMatrixDirty, 0u);

  // Clean products stay as they were.
  CCamera camera;
  camera.m_mFinalView = Translation(0, 0, -10);
  camera.m_mFinalViewProj = Translation(0, 5, 0);
  r.m_pCamera = &camera;
  ExpectRow3(r.GetWorldView(), 1, 2, 3);

  r.m_uMatrixDirty |= r_CAMERA_CHANGED;
  ExpectRow3(r.GetWorldView(), 1, 2, -7);
  ExpectRow3(r.GetInvWorldView(), -1, -2, 7);
  ExpectRow3(r.GetWorldViewProj(), 1, 7, 3);
  EXPECT_EQ(r.m_uMatrixDirty & 0x17u, 0u);

  // A world change leaves the inverse world stale too.
  r.m_mWorld = Translation(4, 0, 0);
  r.m_uMatrixDirty |= r_WORLD_CHANGED;
  ExpectRow3(r.GetInvWorld(), -4, 0, 0);
  ExpectRow3(r.GetWorldViewProj(), 4, 5, 0);
  r.m_pCamera = nullptr;
}

}  // namespace
