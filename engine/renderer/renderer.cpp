/*
 * Keeps the state every renderer shares and does the parts of its life cycle that need no device.
 * The constructor resets that state through ResetState. Shutdown gives back the debug surfaces,
 * materials, models and test mipmaps before it shuts the managers down. BeginFrame zeroes the
 * per-frame statistics. The lightmap and lighting switches are stored as bytes and read back as
 * bool.
 */
#include "engine/renderer/renderer.h"

#include <cstring>

#include "engine/model/file3da_mgr.h"
#include "engine/renderer/dyn_cube_map.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/texture_manager.h"

CRenderer* g_pRenderer = nullptr;

CRenderer::CRenderer() {
  CRenderer::ResetState();
  // ResetState does not touch the display-mode list, so the constructor starts the list empty
  // here, and any later ResetState keeps it.
  m_pDisplayModes = nullptr;
  m_iDisplayModeCount = 0;
  m_iMaxRefreshRate = 100;
}

// The display-mode list is owned as an array; delete[] on the null pointer of a renderer that
// never filled it does nothing.
CRenderer::~CRenderer() { delete[] m_pDisplayModes; }

void CRenderer::ResetState() {
  m_mWorldView = IdentityMatrix;
  m_mInvWorldView = IdentityMatrix;
  m_mWorld = IdentityMatrix;
  m_mInvWorld = IdentityMatrix;
  m_mWorldCamera = IdentityMatrix;
  m_mWorldViewProj = IdentityMatrix;
  m_pBonePalette = nullptr;
  m_iBoneCount = 0;
  std::memset(m_UserConstants, 0, sizeof m_UserConstants);
  m_pCamera = nullptr;
  m_pParkedCamera = nullptr;
  m_fTime = 0.0f;
  m_iStatTriangles = 0;
  m_iStatBatches = 0;
  m_iStatClears = 0;
  m_fStatDrawTime = 0.0f;
  m_bWireframe = 0;
  m_bFillModeApplies = 0;
  m_iMaxFilter = 6;
  m_bLightmapsEnabled = 1;
  m_bWriteOnlyStreams = 1;
  m_bLightingEnabled = 1;
  m_fGamma = 1.0f;
}

void CRenderer::Shutdown() {
  // These resources go back before the managers below shut down, because their release calls go
  // through those managers.
  DestroySurface(m_pLineSurface);
  DestroySurface(m_pPointSurface);
  m_pLineSurface = nullptr;
  m_pPointSurface = nullptr;
  SMaterial** materials[] = {&m_pPointMaterial, &m_pLineMaterial, &m_pOutlineMaterial, &m_pDebugMaterial};
  for (SMaterial** material : materials) {
    // Empty slots are skipped, and every slot ends null, so a second Shutdown finds nothing to
    // release.
    if (*material) ReleaseMaterial(*material);
    *material = nullptr;
  }
  for (CFile3DA*& model : m_pDebugModels) {
    g_File3DAMgr.ReleaseFile(model);
    model = nullptr;
  }
  for (CTexture*& texture : m_pTestMipmaps) {
    g_TextureMgr.ReleaseTexture(texture);
    texture = nullptr;
  }
  g_DynCubeMapMgr.Release();
  g_File3DAMgr.Shutdown();
  g_MaterialMgr.Shutdown();
  g_LightmapMgr.Shutdown();
  g_TextureMgr.Shutdown();
}

HRESULT CRenderer::BeginFrame() {
  // The statistics count one frame only; each BeginFrame starts them again from zero.
  m_iStatTriangles = 0;
  m_iStatBatches = 0;
  m_iStatClears = 0;
  m_fStatDrawTime = 0.0f;
  return S_OK;
}

void CRenderer::EndFrame() {}

void CRenderer::EnableLightmaps(bool enable) { m_bLightmapsEnabled = enable; }

bool CRenderer::LightmapsEnabled() { return m_bLightmapsEnabled != 0; }

void CRenderer::EnableLighting(bool enable) { m_bLightingEnabled = enable; }

bool CRenderer::LightingEnabled() { return m_bLightingEnabled != 0; }
