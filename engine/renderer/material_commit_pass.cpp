// The pass and colour steps of the material commit: fog, blending, colour
// writes, alpha test, depth, lighting, shaders, texture stages with their
// texture binding and sampler states, colours and the texture factor.
#include <algorithm>
#include <cmath>

#include "engine/renderer/camera.h"
#include "engine/renderer/color_pack.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/dyn_cube_map.h"
#include "engine/renderer/light.h"
#include "engine/renderer/material_maps.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/ps_manager.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_transforms.h"
#include "engine/renderer/vs_manager.h"
#include "shared/log/log.h"

namespace {

// Blend-factor and compare words are one below the Direct3D values.
DWORD D3DWord(int32_t mapValue) { return static_cast<DWORD>(mapValue + 1); }

// Disabling the colour op also ends the fixed-function stage cascade at this stage.
void DisableStageOps(CD3DRenderer* r, DWORD stage) {
  r->SetStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
  r->SetStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

}  // namespace

// Capped at 8 because stage state is kept per stage in 8-wide storage, including the 8-bit
// null-texture mask.
int CD3DRenderer::StageCount() const {
  return static_cast<int>(std::min<DWORD>(m_Caps.MaxSimultaneousTextures, 8));
}

// --- pass step ---

void CD3DRenderer::CommitPassStep() {
  const SMaterialPass* pass = m_pCurrentPass;
  // With no pass, no fog, blend, depth, shader or stage state is touched.
  if (!pass) return;

  // Fog needs both the pass and the renderer switch. The scale comes from the camera's view scale,
  // or 1 with no camera or a mirrored one.
  if (pass->fog_on && m_bFogEnabled) {
    SetRenderState(D3DRS_FOGENABLE, TRUE);
    SetRenderState(D3DRS_FOGCOLOR, pass->black_fog ? 0 : m_FogColor);
    ApplyFogScale(m_pCamera && !m_pCamera->m_bMirrored ? m_pCamera->m_fViewScale : 1.0f);
  } else {
    SetRenderState(D3DRS_FOGENABLE, FALSE);
  }

  // Only user-blend passes have blending set here; other passes get it in the colour step. A pass
  // with source 1 and destination 0 (ONE, ZERO after the +1) draws unblended; otherwise the
  // factors come from the user state.
  if (pass->user_blend_func) {
    if (pass->blend_on && D3DWord(pass->src_blend) == D3DBLEND_ONE && D3DWord(pass->dest_blend) == D3DBLEND_ZERO) {
      SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    } else {
      SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      SetRenderState(D3DRS_SRCBLEND, D3DWord(static_cast<int32_t>(m_UserState.blendSource)));
      SetRenderState(D3DRS_DESTBLEND, D3DWord(static_cast<int32_t>(m_UserState.blendDestination)));
      SetRenderState(D3DRS_BLENDOP, static_cast<DWORD>(pass->blend_op));
    }
  }

  SetRenderState(D3DRS_COLORWRITEENABLE, pass->color_write_mask);

  // The reference and function are sent only while the test is on, so the device keeps whatever
  // values it had before.
  SetRenderState(D3DRS_ALPHATESTENABLE, pass->alpha_test_on ? TRUE : FALSE);
  if (pass->alpha_test_on) {
    SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(pass->alpha_ref.Int()));
    SetRenderState(D3DRS_ALPHAFUNC, D3DWord(pass->alpha_func));
  }

  // Depth settings come from the user state when the pass defers to it. A compare of 7 (ALWAYS
  // after the +1) with no write turns depth off, and then function, write and biases are not sent.
  const uint32_t compare = pass->user_depth_func ? m_UserState.depthCompare : static_cast<uint32_t>(pass->depth_func);
  const uint32_t write = pass->user_depth_func ? m_UserState.depthWrite : static_cast<uint32_t>(pass->depth_write);
  if (D3DWord(static_cast<int32_t>(compare)) == D3DCMP_ALWAYS && write == 0) {
    SetRenderState(D3DRS_ZENABLE, FALSE);
  } else {
    SetRenderState(D3DRS_ZENABLE, TRUE);
    SetRenderState(D3DRS_ZFUNC, D3DWord(static_cast<int32_t>(compare)));
    SetRenderState(D3DRS_ZWRITEENABLE, write);
    // Biases go in as the float's bit pattern, which is how Direct3D takes float render states.
    SetRenderState(D3DRS_DEPTHBIAS, FloatBits(pass->depth_bias.Float()));
    SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(pass->slope_scale_depth_bias.Float()));
  }

  // With the switch off every pass draws unlit, whatever the last one set.
  const DWORD lit = m_bLightingEnabled && (pass->flags & PASS_LIT) ? TRUE : FALSE;
  // Specular follows lighting exactly.
  SetRenderState(D3DRS_LIGHTING, lit);
  SetRenderState(D3DRS_SPECULARENABLE, lit);

  IDirect3DVertexShader9* vs = pass->vertex_shader ? pass->vertex_shader->shader : nullptr;
  // Shaders are cached by pointer so only changes reach the device; a null pointer returns that
  // stage of the pipeline to fixed function.
  if (vs != m_pCachedVS) {
    g_pD3DDevice->SetVertexShader(vs);
    m_pCachedVS = vs;
  }
  IDirect3DPixelShader9* ps = pass->pixel_shader ? pass->pixel_shader->shader : nullptr;
  if (ps != m_pCachedPS) {
    g_pD3DDevice->SetPixelShader(ps);
    m_pCachedPS = ps;
  }

  // A pixel shader ignores stage ops, so stage ops are written or disabled only on the fixed pixel
  // path.
  const bool fixedPixels = pass->pixel_shader == nullptr;
  const int units = pass->UnitCount();
  for (int i = 0; i < StageCount(); ++i) {
    const DWORD stage = static_cast<DWORD>(i);
    // Stages beyond the pass's units are unbound every commit.
    if (i >= units) {
      BindStageTexture(stage, nullptr);
      if (fixedPixels) DisableStageOps(this, stage);
      continue;
    }
    const STmu& unit = pass->units[i];
    // Binds the texture and sets the sampler states. A false result disables the stage even under
    // a pixel shader.
    if (!SetMaterialPass(stage, unit)) {
      // Nothing to sample (a missing user map, shadow or spot map).
      DisableStageOps(this, stage);
      continue;
    }
    // Arguments go in the order 1, 2, 0 for both colour and alpha.
    if (fixedPixels) {
      SetStageState(stage, D3DTSS_COLOROP, static_cast<DWORD>(unit.color_op));
      SetStageState(stage, D3DTSS_COLORARG1, static_cast<DWORD>(unit.color_arg[1]));
      SetStageState(stage, D3DTSS_COLORARG2, static_cast<DWORD>(unit.color_arg[2]));
      SetStageState(stage, D3DTSS_COLORARG0, static_cast<DWORD>(unit.color_arg[0]));
      SetStageState(stage, D3DTSS_ALPHAOP, static_cast<DWORD>(unit.alpha_op));
      SetStageState(stage, D3DTSS_ALPHAARG1, static_cast<DWORD>(unit.alpha_arg[1]));
      SetStageState(stage, D3DTSS_ALPHAARG2, static_cast<DWORD>(unit.alpha_arg[2]));
      SetStageState(stage, D3DTSS_ALPHAARG0, static_cast<DWORD>(unit.alpha_arg[0]));
    }
    // Stored in TexBemMtx argument order: 00, 10, 01, 11.
    SetStageState(stage, D3DTSS_BUMPENVMAT00, FloatBits(unit.bump_matrix[0].Float()));
    // Bump matrices are sent for every unit on both pixel paths.
    SetStageState(stage, D3DTSS_BUMPENVMAT01, FloatBits(unit.bump_matrix[2].Float()));
    SetStageState(stage, D3DTSS_BUMPENVMAT10, FloatBits(unit.bump_matrix[1].Float()));
    SetStageState(stage, D3DTSS_BUMPENVMAT11, FloatBits(unit.bump_matrix[3].Float()));
  }
}

// --- texture binding ---

void CD3DRenderer::BindStageTexture(DWORD stage, CTexture* texture) {
  // Stage must be below 8 for the bit to fit the 8-bit mask.
  const uint8_t bit = static_cast<uint8_t>(1u << stage);
  // Unbinding always clears the cache entry. The device call is skipped when the shadow already
  // shows null, unless force-all is on.
  if (!texture) {
    m_pStageTextures[stage] = nullptr;
    if ((m_StateShadow.nullTextures & bit) && !(m_uTweaks & r_TWEAK_FORCE_RS_ALL)) return;
    g_pD3DDevice->SetTexture(stage, nullptr);
    m_StateShadow.nullTextures |= bit;
    return;
  }
  // A texture already cached on this stage is not rebound. Clearing the null bit makes a later
  // unbind reach the device.
  if (m_pStageTextures[stage] == texture) return;
  texture->Bind(stage);
  m_pStageTextures[stage] = texture;
  m_StateShadow.nullTextures &= static_cast<uint8_t>(~bit);
}

int CD3DRenderer::UnitFrame(const STmu& unit) const {
  // Units with one frame or none always show frame 0.
  if (unit.num_frames <= 1) return 0;
  // A bound AnimFPS may turn negative, NaN or huge: such frames are 0, and
  // the rest is reduced in double, which holds every finite product exactly.
  const double product = std::trunc(static_cast<double>(m_fTime) * static_cast<double>(unit.anim_fps.Float()));
  if (!std::isfinite(product) || product < 0.0) return 0;
  // For example, time 2.5 at 10 fps gives 25; with 4 frames that is 25 mod 4 = 1. The count is
  // capped at r_MAT_MAX_FRAMES.
  const int count = std::min(unit.num_frames, static_cast<int32_t>(r_MAT_MAX_FRAMES));
  return static_cast<int>(std::fmod(product, static_cast<double>(count)));
}

bool CD3DRenderer::SetMaterialPass(DWORD stage, const STmu& unit) {
  // The frame is picked for every kind but is bound only by the image, lightmap, cube and volume
  // kinds.
  CTexture* frame = unit.frames[UnitFrame(unit)];
  switch (unit.kind) {
    case TMU_IMAGE:
    case TMU_LIGHTMAP:
    case TMU_CUBE_MAP:
    case TMU_VOLUME_IMAGE:
      BindStageTexture(stage, frame);
      break;
    case TMU_USER_MAP: {
      // An index outside 0-7 or an empty slot unbinds the stage and reports nothing to sample.
      CTexture* map = unit.user_map_index >= 0 && unit.user_map_index < 8 ? m_UserState.maps[unit.user_map_index]
                                                                          : nullptr;
      if (!map) {
        BindStageTexture(stage, nullptr);
        return false;
      }
      BindStageTexture(stage, map);
      break;
    }
    case TMU_DYNAMIC_CUBE_ENV_MAP:
      // Without a dynamic cube map the stage is left as it is.
      if (CDynCubeMap* cube = m_UserState.cubeMap)
        BindStageTexture(stage, cube->m_pRenderTarget ? cube->m_pRenderTarget->texture : nullptr);
      // Returns true and sets samplers even when no cube map was bound.
      break;
    case TMU_SHADOW_MAP:
      // No light kind carries a shadow map yet.
      BindStageTexture(stage, nullptr);
      return false;
    // A spot map needs a current light. The light's texture is bound as it is, and the stage
    // counts as usable either way.
    case TMU_SPOT_MAP:
      if (!m_pCurrentLight) {
        BindStageTexture(stage, nullptr);
        return false;
      }
      BindStageTexture(stage, m_pCurrentLight->m_pTexture);
      break;
    // Counts as usable: the stage gets sampler states and, on the fixed path, its ops.
    case TMU_NO_TEXTURE:
      BindStageTexture(stage, nullptr);
      break;
    // Unknown kinds are logged on every commit and still return true.
    default:
      Log_Printf("CD3DRenderer::SetMaterialPass(..): texture map type: not implemented yet! (%i)", unit.kind);
      BindStageTexture(stage, nullptr);
      break;
  }

  // Sampler states are written only for stages that return true.
  SetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, FloatBits(unit.lod_bias.Float()));
  SetSamplerState(stage, D3DSAMP_ADDRESSU, static_cast<DWORD>(unit.address[0]));
  SetSamplerState(stage, D3DSAMP_ADDRESSV, static_cast<DWORD>(unit.address[1]));
  SetSamplerState(stage, D3DSAMP_ADDRESSW, static_cast<DWORD>(unit.address[2]));
  // The filter row is clamped to 0 through the smallest of the unit's filtering, m_iMaxFilter and
  // the table's last row. For example, filtering 5 with a max of 2 gives row 2, and a negative
  // value gives row 0.
  const int row = std::max(0, std::min({unit.filtering, m_iMaxFilter, MATERIAL_FILTER_COUNT - 1}));
  const SMaterialFilter& filter = g_materialFilters[row];
  SetSamplerState(stage, D3DSAMP_MAGFILTER, static_cast<DWORD>(filter.mag));
  SetSamplerState(stage, D3DSAMP_MINFILTER, static_cast<DWORD>(filter.min));
  SetSamplerState(stage, D3DSAMP_MIPFILTER, static_cast<DWORD>(filter.mip));
  // Anisotropy is sent only when the row's min filter is anisotropic.
  if (filter.min == D3DTEXF_ANISOTROPIC)
    SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, static_cast<DWORD>(unit.max_anisotropy.Int()));
  return true;
}

// --- colour step ---

void CD3DRenderer::CommitColorStep() {
  const SMaterialPass* pass = m_pCurrentPass;
  if (!pass) return;
  // The user colour feeds every EvalColor call; each colour is evaluated with its own wave at the
  // current time.
  const float* user = m_UserState.color;
  D3DMATERIAL9 material = {};
  float c[4];
  EvalColor(pass->diffuse, pass->color_waves[COLOR_WAVE_DIFFUSE], user, m_fTime, c);
  material.Diffuse = {c[0], c[1], c[2], c[3]};
  EvalColor(pass->ambient, pass->color_waves[COLOR_WAVE_AMBIENT], user, m_fTime, c);
  material.Ambient = {c[0], c[1], c[2], c[3]};
  EvalColor(pass->specular, pass->color_waves[COLOR_WAVE_SPECULAR], user, m_fTime, c);
  material.Specular = {c[0], c[1], c[2], c[3]};
  EvalColor(pass->emissive, pass->color_waves[COLOR_WAVE_EMISSIVE], user, m_fTime, c);
  material.Emissive = {c[0], c[1], c[2], c[3]};
  material.Power = pass->specular_power.Float();
  // Stored in the member rather than the local, so it outlives this step.
  EvalColor(pass->tfactor, pass->color_waves[COLOR_WAVE_TFACTOR], user, m_fTime, m_TextureFactor);

  const float* f = m_TextureFactor;
  // The texture factor is sent on both paths, lit or not.
  SetRenderState(D3DRS_TEXTUREFACTOR, PackColorARGB(f[0], f[1], f[2], f[3]));
  // Uses the same test as the pass step's lighting state, so a material is set only when lighting
  // is on.
  if (m_bLightingEnabled && (pass->flags & PASS_LIT)) g_pD3DDevice->SetMaterial(&material);

  if (pass->user_blend_func) return;  // blending is the pass step's
  // A fade pass with user alpha below 1, such as 0.5, blends with its fade factors but keeps the
  // pass's blend op.
  if (pass->fade_blend_on && user[3] < 1.0f) {
    SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderState(D3DRS_SRCBLEND, D3DWord(pass->fade_src_blend));
    SetRenderState(D3DRS_DESTBLEND, D3DWord(pass->fade_dest_blend));
    SetRenderState(D3DRS_BLENDOP, static_cast<DWORD>(pass->blend_op));
  } else {
    // Otherwise the pass's own blend applies, and the factors are sent only when it is on.
    SetRenderState(D3DRS_ALPHABLENDENABLE, pass->blend_on ? TRUE : FALSE);
    if (pass->blend_on) {
      SetRenderState(D3DRS_SRCBLEND, D3DWord(pass->src_blend));
      SetRenderState(D3DRS_DESTBLEND, D3DWord(pass->dest_blend));
      SetRenderState(D3DRS_BLENDOP, static_cast<DWORD>(pass->blend_op));
    }
  }
}
