// Renderer slots whose work belongs to the surface,
// render-list, dynamic-geometry, commit and fog code. Each exists with its
// final signature; where that code is not there yet the slot does the least,
// as its comment says.
#include "engine/renderer/color_pack.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/renderer_d3d.h"
#include "shared/log/log.h"

namespace {

// Whether a user-state index is 0-7; a refused one is logged once per call.
bool UserIndex(const char* setter, int index) {
  if (index >= 0 && index < 8) return true;
  Log_Printf("CD3DRenderer::%s(..): index %d outside 0-7, ignored\n", setter, index);
  return false;
}

}  // namespace

void CD3DRenderer::NoOperation() {}

// --- materials ---

SMaterial* CD3DRenderer::LoadMaterial(const char* name, int variant, bool deferTextures) {
  return g_MaterialMgr.LoadMaterial(name, variant, deferTextures);
}

void CD3DRenderer::ReleaseMaterial(SMaterial* material) { g_MaterialMgr.ReleaseMaterial(material); }

// --- user state ---

// The matrix is the caller's and is read at every commit.
void CD3DRenderer::SetUserTexMatrix(int index, Matrix4* matrix) {
  if (!UserIndex("SetUserTexMatrix", index)) return;
  m_UserState.texMatrices[index] = matrix;
  m_uStateDirty |= 0x04;
}

void CD3DRenderer::SetUserMap(int index, CTexture* texture) {
  if (!UserIndex("SetUserMap", index) || m_UserState.maps[index] == texture) return;
  m_UserState.maps[index] = texture;
  m_uStateDirty |= 0x04;
}

void CD3DRenderer::SetDynamicCubeMap(CDynCubeMap* cubeMap) {
  m_UserState.cubeMap = cubeMap;
  m_uStateDirty |= 0x04;
}

void CD3DRenderer::SetUserColor(float r, float g, float b, float a) {
  m_UserState.color[0] = r;
  m_UserState.color[1] = g;
  m_UserState.color[2] = b;
  m_UserState.color[3] = a;
  m_uStateDirty |= 0x08;
}

void CD3DRenderer::SetUserBlendFunc(uint32_t source, uint32_t destination) {
  if (m_UserState.blendSource != source || m_UserState.blendDestination != destination) m_uStateDirty |= 0x04;
  m_UserState.blendSource = source;
  m_UserState.blendDestination = destination;
}

void CD3DRenderer::SetUserDepthFunc(uint32_t compare, uint8_t write) {
  if (m_UserState.depthCompare != compare || m_UserState.depthWrite != write) m_uStateDirty |= 0x04;
  m_UserState.depthCompare = compare;
  m_UserState.depthWrite = write;
}

void CD3DRenderer::SetUserRenderTarget(int index, SRenderTarget* target, int cubeFace, uint32_t clearFlags) {
  if (!UserIndex("SetUserRenderTarget", index)) return;
  SUserRenderTarget& level = m_UserState.targets[index];
  level.target = target;
  level.cubeFace = cubeFace;
  level.clearFlags = clearFlags;
  m_uStateDirty |= 0x04;
  m_uMatrixDirty |= 0x0A00A010;
}

void CD3DRenderer::SetRenderTargetClearColor(int index, float r, float g, float b, float a) {
  if (!UserIndex("SetRenderTargetClearColor", index)) return;
  m_UserState.targets[index].clearColor = PackColorARGB(r, g, b, a);
  m_uStateDirty |= 0x04;
}

void CD3DRenderer::SetRenderTargetClearDepth(int index, float depth) {
  if (!UserIndex("SetRenderTargetClearDepth", index)) return;
  m_UserState.targets[index].clearDepth = depth;
  m_uStateDirty |= 0x04;
}

void CD3DRenderer::SetRenderTargetClearStencil(int index, int stencil) {
  if (!UserIndex("SetRenderTargetClearStencil", index)) return;
  m_UserState.targets[index].clearStencil = stencil;
  m_uStateDirty |= 0x04;
}

void CD3DRenderer::SetRenderTargetClearSource(int index, uint32_t mask) {
  if (!UserIndex("SetRenderTargetClearSource", index)) return;
  m_UserState.targets[index].clearSource = mask;
  m_uStateDirty |= 0x04;
}

// Pixel coordinates of the viewport, with the half-pixel offset, to clip
// space; one matrix shared by all callers, rebuilt on every call.
Matrix4* CD3DRenderer::SetOrtho2D() {
  const float w = static_cast<float>(m_Viewport.Width);
  const float h = static_cast<float>(m_Viewport.Height);
  m_mOrtho2D = IdentityMatrix;
  m_mOrtho2D.m[0][0] = 2.0f / w;
  m_mOrtho2D.m[1][1] = -2.0f / h;
  m_mOrtho2D.m[2][2] = -1.0f;
  m_mOrtho2D.m[3][0] = -1.0f - 1.0f / w;
  m_mOrtho2D.m[3][1] = 1.0f + 1.0f / h;
  return &m_mOrtho2D;
}
