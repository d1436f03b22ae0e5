// Shader constant values: what each engine value of the constant table
// holds at draw time, and the vertex and pixel uploads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/assertion.h"
#include "engine/renderer/camera.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/light.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/shader_constants.h"
#include "engine/renderer/texture.h"

namespace {

// Value ids of the constant table.
enum {
  // These ids must equal the table's second column. Ids 0-25 form the matrix block that
  // ShaderConstValue detects with id <= kTexture7T.
  kModel = 0, kView, kModelView, kProjection, kCombined,
  // Only the first and last texture ids are named; stages between them are reached by offset.
  kTexture0 = 5, kTexture7 = 12,
  kModelT = 13, kViewT, kModelViewT, kProjectionT, kCombinedT,
  kTexture0T = 18, kTexture7T = 25,
  // From 26 onward the ids run consecutively to kTFactor = 57, in table order.
  kDirectionalDirMS = 26, kDirectionalDirWS, kDirectionalColor,
  kOmniPosMS, kOmniPosWS, kOmniXformMS, kOmniXformWS, kOmniColor,
  kSpotXformMS, kSpotXformWS, kSpotDirMS, kSpotDirWS, kSpotPosMS, kSpotPosWS, kSpotColor,
  kShadowXformMS, kShadowXformWS, kShadowDirMS, kShadowDirWS, kShadowPosMS, kShadowPosWS,
  kCameraPosMS, kCameraPosWS, kTime, kConstPalette, kConst, kFogColor, kFogParams, kFogParamsES,
  kScreenParams, kFrustumParams, kTFactor,
};

void Put4(float* out, float x, float y, float z, float w) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

// A matrix as registers: rows as stored, or (transposed) its columns.
UINT PutMatrix(float* out, const Matrix4& m, bool transpose) {
  Matrix4 t;
  if (transpose) t.SetTranspose(&m);
  // PutMatrix always reports 4 registers, whether or not it transposes.
  std::memcpy(out, transpose ? t.m : m.m, sizeof m.m);
  return 4;
}

// v x M as a point (w 1) or a direction (no translation).
void Transform(const float* v, const Matrix4& m, bool point, float* out) {
  // Only x, y and z are written; each caller sets out[3] itself.
  for (int c = 0; c < 3; ++c)
    out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + (point ? m.m[3][c] : 0.0f);
}

void Normalize3(float* v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is left as it is instead of being divided by zero.
  if (length > 0.0f)
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

}  // namespace

void CD3DRenderer::UploadVertexConstants(CD3DRenderer*, UINT first, const float* values, UINT count) {
  g_pD3DDevice->SetVertexShaderConstantF(first, values, count);
}

void CD3DRenderer::UploadPixelConstants(CD3DRenderer* renderer, UINT first, const float* values, UINT count) {
  // Example: with the tweak on and count 2, all 8 floats are copied, and each one below 0.001,
  // including every negative such as -0.5, becomes 0. Counts above 4 bypass this because copy
  // holds only 16 floats.
  if ((renderer->m_uTweaks & r_TWEAK_ZERO_SMALL_PS_CONSTS) && count <= 4) {
    float copy[16];
    for (UINT i = 0; i < count * 4; ++i) copy[i] = values[i] < 0.001f ? 0.0f : values[i];
    g_pD3DDevice->SetPixelShaderConstantF(first, copy, count);
    return;
  }
  g_pD3DDevice->SetPixelShaderConstantF(first, values, count);
}

void CD3DRenderer::SetShaderConstants(ConstUpload upload, const SShaderConstBinding* bindings, size_t count) {
  // One buffer is reused by every palette binding in the list.
  std::vector<float> palette;
  for (size_t i = 0; i < count; ++i) {
    const SShaderConstBinding& b = bindings[i];
    // Literal slots are read at each call, so slots that follow script variables pick up their
    // current values.
    if (!b.entry) {
      const float v[4] = {b.values[0].Float(), b.values[1].Float(), b.values[2].Float(), b.values[3].Float()};
      upload(this, b.first_register, v, 1);
      continue;
    }
    if (b.entry->id == kConstPalette) {
      // With no palette the binding is skipped, and its registers keep whatever was uploaded
      // before.
      if (!m_pBonePalette || m_iBoneCount <= 0) continue;
      const struct {
        uint32_t cnt;
      } c = {b.index};
      // The palette's count is in registers, four a bone.
      const uint32_t m_iNumConsts = static_cast<uint32_t>(m_iBoneCount);
      CASSERT_AT(c.cnt == m_iNumConsts, ".\\RD3DMaterial", 1981);
      // Never past the palette: its own count when the binding asks more.
      const UINT registers = std::min(c.cnt, m_iNumConsts);
      if (registers == 0) continue;
      palette.resize(static_cast<size_t>(registers) * 4);
      // Register r takes row r%4 of matrix r/4; with 8 registers, that is bone 0's four rows and
      // then bone 1's.
      for (UINT r = 0; r < registers; ++r) std::memcpy(&palette[r * 4], m_pBonePalette[r / 4].m[r % 4], 16);
      upload(this, b.first_register, palette.data(), registers);
      continue;
    }
    float value[16];
    // An id that ShaderConstValue does not handle gives 0 registers, so nothing is uploaded.
    UINT registers = ShaderConstValue(b, value);
    // A compiled constant smaller than the value takes only its registers.
    if (b.register_count > 0) registers = std::min(registers, b.register_count);
    if (registers) upload(this, b.first_register, value, registers);
    // After each fog-params binding, fixed-function fog is set to linear with a fixed 0-1 range
    // and density 1.
    if (b.entry->id == kFogParams || b.entry->id == kFogParamsES) {
      SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
      SetRenderState(D3DRS_FOGEND, FloatBits(1.0f));
      SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
      SetRenderState(D3DRS_FOGDENSITY, FloatBits(1.0f));
    }
  }
}

// Returns the number of registers written, up to 4, so out must hold 16 floats. binding.entry must
// not be null.
UINT CD3DRenderer::ShaderConstValue(const SShaderConstBinding& binding, float* out) {
  const uint32_t id = binding.entry->id;
  const CCamera* camera = m_pCamera;
  // Without a camera, view is identity and projection is the 2D ortho matrix.
  const Matrix4& view = camera ? camera->GetFinalView() : IdentityMatrix;
  const Matrix4& projection = camera ? camera->m_mProj : m_mOrtho2D;

  if (id <= kTexture7T) {
    // Ids 0-12 are written transposed (as columns) and the _T ids 13-25 as stored.
    const bool transpose = id < kModelT;
    // Subtracting 13 maps the _T ids onto 0-4, so kViewT (14) is handled as kView (1). Texture ids
    // end up at 5-12 and fall to default.
    switch (transpose ? id : id - (kModelT - kModel)) {
      case kModel:
        return PutMatrix(out, m_mWorld, transpose);
      case kView:
        return PutMatrix(out, view, transpose);
      case kModelView:
        return PutMatrix(out, GetWorldView(), transpose);
      case kProjection:
        return PutMatrix(out, projection, transpose);
      case kCombined:
        return PutMatrix(out, GetWorldViewProj(), transpose);
      default:
        break;
    }
    // For example, TEXTURE2_XFORM_T (20) gives stage 2.
    const uint32_t stage = transpose ? id - kTexture0 : id - kTexture0T;
    return PutMatrix(out, m_mTextureMatrices[stage], transpose);
  }

  if (id >= kDirectionalDirMS && id <= kShadowPosWS) {
    // The light the binding's index selects in the light table.
    int kind;
    uint32_t index = binding.index;
    if (id <= kDirectionalColor) {
      kind = r_LIGHT_DIRECTIONAL;
    } else if (id <= kOmniColor) {
      kind = r_LIGHT_OMNI;
      // Omni numbering continues into point lights: with 2 omni lights, index 3 selects point
      // light 1.
      if (index >= static_cast<uint32_t>(m_LightCounts[r_LIGHT_OMNI])) {
        index -= static_cast<uint32_t>(m_LightCounts[r_LIGHT_OMNI]);
        kind = r_LIGHT_POINT;
      }
    } else if (id <= kSpotColor) {
      kind = r_LIGHT_SPOT_MAP;
    } else {
      kind = r_LIGHT_SPOT_SHADOW;
    }
    const CLight* light =
        index < static_cast<uint32_t>(m_LightCounts[kind]) && index < 8 ? m_pLightTable[kind][index] : nullptr;
    // The position is row 3 of the light's world matrix and the direction is row 2.
    const float* position = light ? light->m_mWorld.m[3] : nullptr;
    const float* direction = light ? light->m_mWorld.m[2] : nullptr;
    switch (id) {
      case kDirectionalDirMS:
        if (!light) break;
        // The directional cases take row 3 as a direction, moved into model space by the inverse
        // world matrix without translation.
        Transform(position, GetInvWorld(), false, out);
        out[3] = 0.0f;
        return 1;
      case kDirectionalDirWS:
        if (!light) break;
        Put4(out, position[0], position[1], position[2], 0.0f);
        return 1;
      case kDirectionalColor:
      case kOmniColor:
      case kSpotColor:
        // A missing light gives black with zero alpha.
        if (light)
          Put4(out, light->m_fRed, light->m_fGreen, light->m_fBlue, light->m_fAlpha);
        else
          Put4(out, 0, 0, 0, 0);
        return 1;
      case kOmniPosMS:
        if (!light) break;
        Transform(position, GetInvWorld(), true, out);
        out[3] = 1.0f;
        return 1;
      case kOmniPosWS:
        if (!light) break;
        Put4(out, position[0], position[1], position[2], position[3]);
        return 1;
      case kOmniXformMS:
      case kOmniXformWS:
      case kSpotXformMS:
      case kSpotXformWS:
      case kShadowXformMS:
      case kShadowXformWS: {
        if (!light) return PutMatrix(out, IdentityMatrix, false);
        const bool omni = id == kOmniXformMS || id == kOmniXformWS;
        // Omni uses the light's view matrix; spot and shadow use its view-projection. The MS
        // variants premultiply the world matrix, so they apply to model-space positions.
        const Matrix4& l = omni ? light->m_mView : light->m_mViewProj;
        const bool model = id == kOmniXformMS || id == kSpotXformMS || id == kShadowXformMS;
        return PutMatrix(out, model ? Product(m_mWorld, l) : l, true);
      }
      case kSpotDirMS:
      case kShadowDirMS:
      case kSpotDirWS:
      case kShadowDirWS:
        if (!light) break;
        if (id == kSpotDirMS || id == kShadowDirMS)
          Transform(direction, GetInvWorld(), false, out);
        else
          std::memcpy(out, direction, 3 * sizeof(float));
        out[3] = 0.0f;
        // The direction is normalized after the transform, since the inverse world may scale it.
        Normalize3(out);
        return 1;
      case kSpotPosMS:
      case kShadowPosMS:
        if (!light) break;
        Transform(position, GetInvWorld(), true, out);
        out[3] = 0.0f;
        return 1;
      case kSpotPosWS:
      case kShadowPosWS:
        if (!light) break;
        Put4(out, position[0], position[1], position[2], 1.0f);
        return 1;
      default:
        break;
    }
    // No such light.
    const bool towards = id == kDirectionalDirMS || id == kDirectionalDirWS || id == kSpotDirMS ||
                         id == kSpotDirWS || id == kShadowDirMS || id == kShadowDirWS;
    if (towards)
      Put4(out, 0, 0, 1, 0);
    else
      Put4(out, 0, 0, 0, 1);
    return 1;
  }

  switch (id) {
    case kCameraPosMS: {
      // Row 3 of the inverse world-view matrix is the eye position in model space.
      const float* row = GetInvWorldView().m[3];
      Put4(out, row[0], row[1], row[2], row[3]);
      return 1;
    }
    case kCameraPosWS:
      if (camera) {
        const float* row = camera->m_mEffWorld.m[3];
        Put4(out, row[0], row[1], row[2], row[3]);
      } else {
        Put4(out, 0, 0, 0, 0);
      }
      return 1;
    case kTime:
      Put4(out, m_fTime, 0.0f, 1.0f, -1.0f);
      return 1;
    case kConst:
      // User constants exist only for index 0-255; any other index gives zero.
      if (binding.index < 256)
        std::memcpy(out, m_UserConstants[binding.index], 4 * sizeof(float));
      else
        Put4(out, 0, 0, 0, 0);
      return 1;
    case kFogColor:
      // Bits 16-23, 8-15 and 0-7 become red, green and blue in 0-1, so 0xFF8000 gives (1, 0.502,
      // 0, 0).
      Put4(out, static_cast<float>((m_FogColor >> 16) & 0xFF) * (1.0f / 255.0f),
           static_cast<float>((m_FogColor >> 8) & 0xFF) * (1.0f / 255.0f),
           static_cast<float>(m_FogColor & 0xFF) * (1.0f / 255.0f), 0.0f);
      return 1;
    case kFogParams:
    case kFogParamsES: {
      // Example: mode 1, start 100, end 500, scale 1 gives x 500 and y 100. FOG_PARAMS without the
      // sign flag gives (0.0025, -0.25), which maps distance 100 to 0 and 500 to 1. With the flag
      // it gives (-0.0025, 1.25), which maps 100 to 1 and 500 to 0.
      const float f = m_iFogMode == 2 ? 0.4f : m_iFogMode == 3 ? 0.16f : 1.0f;
      const float x = std::fabs(m_fFogEnd * f / m_fFogScale);
      const float y = std::fabs(m_fFogStart * f / m_fFogScale);
      const bool flag = m_bFogSignShader != 0;
      if (id == kFogParams) {
        if (flag)
          Put4(out, -1.0f / (x - y), x / (x - y), 0, 0);
        else
          Put4(out, 1.0f / (x - y), -y / (x - y), 0, 0);
      } else {
        if (flag)
          Put4(out, 1.0f / (x - y), x / (x - y), 0, 0);
        else
          Put4(out, 1.0f / (y - x), y / (y - x), 0, 0);
      }
      return 1;
    }
    case kScreenParams: {
      // The current render target's texture size is used when one is set, else the renderer's
      // size.
      const CTexture* target = m_pCurrentTarget ? m_pCurrentTarget->texture : nullptr;
      const float w = static_cast<float>(static_cast<unsigned>(target ? target->m_iWidth : m_iWidth));
      const float h = static_cast<float>(static_cast<unsigned>(target ? target->m_iHeight : m_iHeight));
      // An 800x600 target gives (0.00125, 0.001667, -0.00125, -0.001667).
      Put4(out, 1.0f / w, 1.0f / h, -1.0f / w, -1.0f / h);
      return 1;
    }
    case kFrustumParams:
      if (camera) {
        const float n = std::fabs(camera->m_fNear);
        const float f = std::fabs(camera->m_fFar);
        Put4(out, n, f, 1.0f / n, 1.0f / f);
      } else {
        // Without a camera, near 1 and far 1000 are assumed.
        Put4(out, 1.0f, 1000.0f, 1.0f, 0.001f);
      }
      return 1;
    case kTFactor:
      std::memcpy(out, m_TextureFactor, 4 * sizeof(float));
      return 1;
    default:
      // kConstPalette lands here; SetShaderConstants handles it before calling, so the 0 is never
      // reached for it.
      return 0;
  }
}
