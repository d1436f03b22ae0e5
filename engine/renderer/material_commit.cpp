// The material pass commit: the drawers' current objects, the step
// dispatch over the dirty masks and the constant uploads, and the material,
// transform and light steps.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/renderer/camera.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/light.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/ps_manager.h"
#include "engine/renderer/vs_manager.h"

namespace {

// kForceAll widens a commit to every state and matrix bit. The two sort weights are the layers for
// which the material step parks the camera, so they are drawn with the 2D orthographic projection
// and an identity view.
enum : uint32_t {
  kForceAll = r_TWEAK_FORCE_RS_ALL,
  kForceMask = 0x1FF,  // every FORCE_RS_* tweak
  kSortWeightForeground2D = 24,
  kSortWeightSprite = 26,
};

// A null pass counts as fixed-function. Only the vertex shader decides the path, so a pass with
// just a pixel shader still takes the fixed matrix bank, transforms and lights.
bool HasVertexShader(const SMaterialPass* pass) { return pass && pass->vertex_shader; }

}  // namespace

// Only a real change marks the dirty bit. Setting the same pointer again between commits leaves
// CommitMaterialPass with nothing new to do for it.
void CD3DRenderer::SetCurrentMaterial(SMaterial* material) {
  if (m_pCurrentMaterial == material) return;
  m_pCurrentMaterial = material;
  m_uStateDirty |= r_STATE_MATERIAL;
}

// Same change-only rule as the material setter; the pass bit it sets drives the pass, colour and
// texture-coordinate steps.
void CD3DRenderer::SetCurrentPass(SMaterialPass* pass) {
  if (m_pCurrentPass == pass) return;
  m_pCurrentPass = pass;
  m_uStateDirty |= r_STATE_PASS;
}

// A light change re-runs only the steps that test this bit; the light pointer also feeds spot maps
// and light-driven texture generation.
void CD3DRenderer::SetCurrentLight(CLight* light) {
  if (m_pCurrentLight == light) return;
  m_pCurrentLight = light;
  m_uStateDirty |= r_STATE_LIGHT;
}

// Without a device nothing is sent and no dirty bit is cleared, so every pending change survives
// to the first commit that has a device.
void CD3DRenderer::CommitMaterialPass() {
  if (!g_pD3DDevice) return;
  const uint32_t tweaks = m_uTweaks;
  // Under this tweak every commit sees all state and upper matrix bits dirty, so every step and
  // both constant uploads run each time.
  if (tweaks & kForceAll) {
    m_uStateDirty |= r_STATE_ALL;
    m_uMatrixDirty |= 0xFFFFFF00;
  }
  // The path picks which matrix bank and which texture-coordinate matrix bits matter. Dirt in the
  // other path's bank neither starts this commit nor is cleared by it.
  const bool shaderPass = HasVertexShader(m_pCurrentPass);
  const uint32_t bank = shaderPass ? r_BANK_SHADER : r_BANK_FIXED;
  const uint32_t texCoordBits = shaderPass ? 0x06100000 : 0x00006000;
  // Any force tweak keeps the commit going even when no state or bank matrix is dirty.
  if (m_uStateDirty == 0 && !(m_uMatrixDirty & bank) && !(tweaks & kForceMask)) return;

  // These two matrix triggers are taken as the commit begins: the material
  // step may park or restore the camera.
  const bool texCoordMatrices = (m_uMatrixDirty & texCoordBits) != 0;
  // Taken before the steps run, so a camera change the material step makes cannot add to these two
  // triggers within this commit.
  const bool bankMatrices = (m_uMatrixDirty & bank) != 0;

  // Order matters: the material step goes first because it may switch the render target and park
  // or restore the camera that the later steps read.
  if ((m_uStateDirty & 0x05) || (tweaks & r_TWEAK_FORCE_RS_MATERIAL)) CommitMaterialStep();
  if ((m_uStateDirty & 0x46) || (tweaks & r_TWEAK_FORCE_RS_PASS)) CommitPassStep();
  if ((m_uStateDirty & 0x0A) || (tweaks & r_TWEAK_FORCE_RS_TFACTOR)) CommitColorStep();
  if ((m_uStateDirty & 0x46) || texCoordMatrices || (tweaks & r_TWEAK_FORCE_RS_TEXGEN)) CommitTexCoordStep();
  if (bankMatrices || (tweaks & r_TWEAK_FORCE_RS_MATRIX)) CommitTransformStep();
  // Device lights are sent only when the fixed-path light bits are dirty or forced;
  // CommitLightStep itself returns at once on a shader pass.
  if ((m_uStateDirty & r_STATE_LIGHTS_FIXED) || (tweaks & r_TWEAK_FORCE_RS_LIGHT)) CommitLightStep();
  // Constants go up after every step so their bindings see the final matrices, camera and state,
  // and before the clear below so the masks still show this commit's changes.
  if (const SMaterialPass* pass = m_pCurrentPass) {
    // Both masks are read as they now stand.
    if (const SVertexShader* vs = pass->vertex_shader) {
      if ((m_uStateDirty & vs->masks.state) || (m_uMatrixDirty & vs->masks.matrix) ||
          (tweaks & r_TWEAK_FORCE_RS_VSH_CONST))
        SetShaderConstants(UploadVertexConstants, vs->bindings.data(), vs->bindings.size());
    }
    if (const SPixelShader* ps = pass->pixel_shader) {
      if ((m_uStateDirty & ps->masks.state) || (m_uMatrixDirty & ps->masks.matrix) ||
          (tweaks & r_TWEAK_FORCE_RS_PSH_CONST))
        SetShaderConstants(UploadPixelConstants, ps->bindings.data(), ps->bindings.size());
    }
  }

  // Only the low state bits, this path's matrix bank and this path's light bits are cleared. The
  // other path's light bits stay pending until a pass on that path commits.
  m_uStateDirty &= ~0x4Fu;
  m_uMatrixDirty &= ~bank;
  m_uStateDirty &= shaderPass ? ~static_cast<uint32_t>(r_STATE_LIGHTS_SHADER)
                              : ~static_cast<uint32_t>(r_STATE_LIGHTS_FIXED);
}

// --- material step ---

void CD3DRenderer::CommitMaterialStep() {
  // With no material there is no target switch, viewport, clear, cull or camera handling.
  const SMaterial* material = m_pCurrentMaterial;
  if (!material) return;
  // RenderTarget keeps to 0-7; the sort word has room for 0-15.
  const int rt = static_cast<int>((material->sort_word & SORT_TARGET_MASK) >> SORT_TARGET_SHIFT) &
                 (r_RENDER_TARGET_LEVELS - 1);
  // The field is masked to the level count. For example, a stored value of 9 selects level 1.
  SUserRenderTarget& level = m_UserState.targets[rt];
  // While rendering to a texture the user target is not switched. A switch resets the latch so the
  // new target can get its own depth-stencil clear.
  if (!m_bRenderToTexture && (m_pCurrentTarget != level.target || m_iCurrentFace != level.cubeFace)) {
    SetRenderTarget(level.target, level.cubeFace);
    m_bClearDepthStencilLatch = 0;
  }
  if (m_bViewportPending) {
    m_bViewportPending = 0;
    g_pD3DDevice->SetViewport(&m_Viewport);
  }
  // The latch makes only the first of a run of clear-flagged keys request the depth-stencil clear;
  // a key without the flag drops the latch so the next flagged key clears again.
  if (m_uCurrentKey & SORT_CLEAR_DEPTH_STENCIL) {
    if (!m_bClearDepthStencilLatch) level.currentClearFlags |= r_BUFFER_DEPTH | r_BUFFER_STENCIL;
    m_bClearDepthStencilLatch = 1;
  } else {
    m_bClearDepthStencilLatch = 0;
  }
  // Pending clear flags, whether requested just above or set elsewhere, are applied once and then
  // reset.
  if (level.currentClearFlags) {
    ClearTarget(rt);
    level.currentClearFlags = 0;
  }
  SetRenderState(D3DRS_CULLMODE, static_cast<DWORD>(material->cull_mode));
  SetRenderState(D3DRS_SHADEMODE, static_cast<DWORD>(material->shade_mode));

  const uint32_t weight = (material->sort_word & SORT_WEIGHT_MASK) >> SORT_WEIGHT_SHIFT;
  // Parking moves the camera aside and marks the camera change; the transform step then sends the
  // orthographic projection and an identity view.
  if (weight == kSortWeightForeground2D || weight == kSortWeightSprite) {
    if (m_pCamera) {
      m_pParkedCamera = m_pCamera;
      m_pCamera = nullptr;
      m_uMatrixDirty |= r_CAMERA_CHANGED;
    }
  } else if (m_pParkedCamera) {
    // It stays parked too; the render-list flush forgets it.
    m_pCamera = m_pParkedCamera;
    // Marking the change makes the transform step resend the projection from the restored camera.
    m_uMatrixDirty |= r_CAMERA_CHANGED;
  }
}

// --- transform step ---

void CD3DRenderer::CommitTransformStep() {
  // Projection is sent on both paths: the camera's own, or the 2D orthographic matrix when no
  // camera is current.
  if (m_uMatrixDirty & ((1u << 13) | (1u << 25)))
    SetDeviceTransform(g_pD3DDevice, D3DTS_PROJECTION, m_pCamera ? m_pCamera->m_mProj : *SetOrtho2D());
  // World and view are set as device transforms only on the fixed path.
  if (HasVertexShader(m_pCurrentPass)) return;
  if (m_uMatrixDirty & (1u << 8)) SetDeviceTransform(g_pD3DDevice, D3DTS_WORLD, m_mWorld);
  // Without a camera the view is the identity.
  if (m_uMatrixDirty & (1u << 14))
    SetDeviceTransform(g_pD3DDevice, D3DTS_VIEW, m_pCamera ? m_pCamera->GetFinalView() : IdentityMatrix);
}

// --- light step ---

void CD3DRenderer::CommitLightStep() {
  // A shader pass returns early and leaves the device's light slots as they were.
  if (HasVertexShader(m_pCurrentPass)) return;
  // sqrt(FLT_MAX) - 1 in double, stored as a float: the largest float below 2^64.
  static const float kDirectionalRange = static_cast<float>(std::sqrt(static_cast<double>(FLT_MAX)) - 1.0);
  // Slots fill in kind order and stop at the device limit. With a limit of 8, 6 directional and 4
  // point lights, all directionals and the first 2 points are sent.
  const DWORD limit = m_Caps.MaxActiveLights;
  DWORD n = 0;
  // Kinds 3-5 (the spot kinds) are not given to the device.
  for (int kind = r_LIGHT_DIRECTIONAL; kind <= r_LIGHT_POINT; ++kind) {
    for (int i = 0; i < m_LightCounts[kind] && n < limit; ++i) {
      CLight* light = m_pLightTable[kind][i];
      // Empty table entries are skipped without using a slot.
      if (!light) continue;
      // Bounds are refreshed lazily here, before the world matrix is read.
      if (light->m_bRecomputePending) light->UpdateBounds();
      D3DLIGHT9 d = {};
      d.Diffuse = d.Specular = d.Ambient = {light->m_fRed, light->m_fGreen, light->m_fBlue, 1.0f};
      // Row 3 is the light's translation. A directional light points from that position toward the
      // origin; a point light sits at it.
      const float* row3 = light->m_mWorld.m[3];
      if (kind == r_LIGHT_DIRECTIONAL) {
        d.Type = D3DLIGHT_DIRECTIONAL;
        d.Direction = {-row3[0], -row3[1], -row3[2]};
        d.Range = kDirectionalRange;
        d.Attenuation0 = 1.0f;
      } else {
        d.Type = D3DLIGHT_POINT;
        d.Position = {row3[0], row3[1], row3[2]};
        d.Range = light->m_fRange;
        d.Attenuation0 = light->m_fC0;
        d.Attenuation1 = light->m_fC1;
        d.Attenuation2 = light->m_fC2;
      }
      g_pD3DDevice->SetLight(n, &d);
      g_pD3DDevice->LightEnable(n, TRUE);
      ++n;
    }
  }
  // Remaining slots are switched off, so lights from an earlier commit with more lights do not
  // stay lit.
  for (; n < limit; ++n) g_pD3DDevice->LightEnable(n, FALSE);
}
