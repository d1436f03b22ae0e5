/*
 * Implements the dynamic cube map and its manager. The cube map either makes its own cube render
 * target through the renderer on first request and owns it, or gets a record from the manager
 * wrapping the normalization cube map with one extra texture reference. m_bOwnsTarget decides the
 * teardown: destroy through the renderer, or release the texture and delete the record.
 */
#include "engine/renderer/dyn_cube_map.h"

#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_manager.h"

CDynCubeMapManager g_DynCubeMapMgr;

CDynCubeMap::CDynCubeMap() : m_mTransform(IdentityMatrix) {
  m_Camera.SetPerspective(-1.0f, 1.0f, -1.0f, 1.0f, m_fNear, m_fFar);
}

CDynCubeMap::~CDynCubeMap() {
  if (m_bOwnsTarget && g_pRenderer) g_pRenderer->DestroyRenderTarget(m_pRenderTarget);
}

SRenderTarget* CDynCubeMap::GetRenderTarget() {
  if (!m_pRenderTarget && g_pRenderer) {
    m_pRenderTarget = g_pRenderer->CreateRenderTarget(m_iSize, m_iSize, TEXTYPE_CUBE, m_iColorBits, m_iAlphaBits,
                                                      5 | r_RT_DEPTH);
    // Ownership is claimed only when the renderer actually returned a target.
    m_bOwnsTarget = m_pRenderTarget != nullptr;
  }
  return m_pRenderTarget;
}

void CDynCubeMapManager::Init() {
  // Releasing first means a second Init does not leak the earlier record or its reference.
  Release();
  CTexture* texture = g_TextureMgr.GetNormalizationCubemap();
  if (!texture) return;
  ++texture->m_iRefCount;
  SRenderTarget* record = new SRenderTarget;
  record->texture = texture;
  m_CubeMap.m_pRenderTarget = record;
  m_CubeMap.m_bOwnsTarget = false;
}

void CDynCubeMapManager::ReleaseRenderTarget() {}

void CDynCubeMapManager::Release() {
  SRenderTarget* record = m_CubeMap.m_pRenderTarget;
  if (!record) return;
  if (!m_CubeMap.m_bOwnsTarget) {
    g_TextureMgr.ReleaseTexture(record->texture);
    // The record was made with new in Init, so it is deleted here, not handed to the renderer.
    delete record;
  } else if (g_pRenderer) {
    g_pRenderer->DestroyRenderTarget(record);
  }
  m_CubeMap.m_pRenderTarget = nullptr;
  m_CubeMap.m_bOwnsTarget = false;
}
