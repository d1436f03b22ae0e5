// The renderer's cached products of the world matrix and the current camera.
#include "engine/renderer/camera.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/renderer_d3d.h"

const Matrix4& CD3DRenderer::GetWorldView() {
  // The cache is rebuilt only while its bit is set. Clearing the bit marks the stored product
  // current until other code sets it again.
  if (m_uMatrixDirty & r_DIRTY_WORLDVIEW) {
    if (m_pCamera)
      Product(&m_mWorldView, m_mWorld, m_pCamera->GetFinalView());
    else
      m_mWorldView = m_mWorld;
    m_uMatrixDirty &= ~static_cast<uint32_t>(r_DIRTY_WORLDVIEW);
  }
  return m_mWorldView;
}

const Matrix4& CD3DRenderer::GetInvWorldView() {
  if (m_uMatrixDirty & r_DIRTY_INV_WORLDVIEW) {
    // This goes through GetWorldView, so a stale world-view is refreshed before the in-place
    // inverse.
    m_mInvWorldView = GetWorldView();
    m_mInvWorldView.SetInverse();
    m_uMatrixDirty &= ~static_cast<uint32_t>(r_DIRTY_INV_WORLDVIEW);
  }
  return m_mInvWorldView;
}

const Matrix4& CD3DRenderer::GetInvWorld() {
  if (m_uMatrixDirty & r_DIRTY_INV_WORLD) {
    m_mInvWorld = m_mWorld;
    m_mInvWorld.SetInverse();
    m_uMatrixDirty &= ~static_cast<uint32_t>(r_DIRTY_INV_WORLD);
  }
  return m_mInvWorld;
}

const Matrix4& CD3DRenderer::GetWorldViewProj() {
  if (m_uMatrixDirty & r_DIRTY_WORLDVIEWPROJ) {
    // Without a camera the product uses the matrix last built by SetOrtho2D.
    Product(&m_mWorldViewProj, m_mWorld, m_pCamera ? m_pCamera->GetFinalViewProj() : m_mOrtho2D);
    m_uMatrixDirty &= ~static_cast<uint32_t>(r_DIRTY_WORLDVIEWPROJ);
  }
  return m_mWorldViewProj;
}
