// The texture-coordinate step of the material commit: each stage's unit
// matrix, its texture generation and the coordinate states the device or the
// vertex shader's TEXTUREn_XFORM constants take.
#include "engine/renderer/camera.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/light.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture_transforms.h"

namespace {

// TexGen modes.
enum {
  // Modes start at 1. FixedTexGen accepts kPlanar through kWorldReflection and treats everything
  // else as no generation, so this order is part of that range check; the modes after
  // kWorldReflection are shader-only.
  kPlanar = 1, kEnvMap, kNormal, kReflection, kProjected, kSpotlight, kSpotlightZ, kSpotlightZAtt, kShadowMapZ,
  kDynLight2D, kDynLight1D, kCameraPosition, kWorldPosition, kCameraNormal, kWorldNormal, kCameraReflection,
  kWorldReflection, kWorldFromProjective, kWorldFromCamera, kWorldFromModel, kPlanarFromProjective,
  kPlanarFromWorld, kPlanarFromModel,
};

// Stage n maps to D3DTS_TEXTURE0 + n.
void SetTextureTransform(DWORD stage, const Matrix4& matrix) {
  SetDeviceTransform(g_pD3DDevice, static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), matrix);
}

// The camera's world without its translation and with its 3x3 part negated.
Matrix4 NegatedRotation(const Matrix4& c) {
  Matrix4 g = IdentityMatrix;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) g.m[r][k] = -c.m[r][k];
  return g;
}

// The generator G of a mode, or false when the mode has none on this path or
// its camera or light is missing. C (the camera's world) is used only with a
// current camera.
bool GeneratorMatrix(const CD3DRenderer& r, int mode, bool shader, DWORD stage, Matrix4* g) {
  // C falls back to the identity without a camera.
  const CCamera* camera = r.m_pCamera;
  const CLight* light = r.m_pCurrentLight;
  const Matrix4 c = camera ? camera->m_mFinalWorld : IdentityMatrix;
  // C then `a` then `b`, C only with a camera.
  auto withCamera = [&](const Matrix4& a, const Matrix4& b) { *g = Product(Product(c, a), b); };
  // Modes shared by both paths. Light modes fail without a current light, and kProjected reads the
  // user matrix slot matching the stage, not the unit's own index.
  switch (mode) {
    case kPlanar:
      if (!camera) return false;
      *g = XZ(c);
      return true;
    case kProjected: {
      const Matrix4* user = r.m_UserState.texMatrices[stage];
      if (!user) return false;
      *g = *user;
      return true;
    }
    case kSpotlight:
      if (!light) return false;
      withCamera(light->m_mViewProj, kClipBiasMatrix);
      // The column copy is done only for the two spot modes that FixedTexGen gives projective
      // flags.
      if (!shader) CopyColumn3To2(g);
      return true;
    case kSpotlightZ:
      if (!light) return false;
      withCamera(light->m_mView, kDepthRampMatrix);
      return true;
    case kSpotlightZAtt:
      if (!light) return false;
      withCamera(light->m_mView, kDepthAttenMatrix);
      if (!shader) CopyColumn3To2(g);
      return true;
    case kShadowMapZ:
      // No light kind carries a shadow view: C then the depth ramp.
      if (!light) return false;
      withCamera(IdentityMatrix, kDepthRampMatrix);
      return true;
    case kDynLight2D:
      if (!light) return false;
      withCamera(light->m_mView, kHalfBiasMatrix);
      return true;
    case kDynLight1D:
      if (!light) return false;
      withCamera(light->m_mView, kHalfDepthMatrix);
      return true;
    default:
      break;
  }
  // Fixed-only generators. kEnvMap needs no camera.
  if (!shader) {
    switch (mode) {
      case kEnvMap:
        *g = kSphereMapMatrix;
        return true;
      case kNormal:
      case kReflection:
        if (!camera) return false;
        *g = NegatedRotation(c);
        return true;
      case kWorldPosition:
      case kWorldNormal:
      case kWorldReflection:
        if (!camera) return false;
        *g = c;
        return true;
      default:
        return false;
    }
  }
  // Shader-only generators. The model and world planar modes need no camera.
  switch (mode) {
    case kWorldFromProjective:
      if (!camera) return false;
      *g = camera->GetFinalViewProj();
      // Inverting the view-projection takes projected positions back to world space.
      g->SetInverse();
      return true;
    case kWorldFromCamera:
      if (!camera) return false;
      *g = c;
      return true;
    case kWorldFromModel:
      *g = r.m_mWorld;
      return true;
    case kPlanarFromProjective:
      if (!camera) return false;
      *g = Product(Product(camera->m_mInvProj, c), XZ(IdentityMatrix));
      return true;
    case kPlanarFromWorld:
      *g = XZ(IdentityMatrix);
      return true;
    case kPlanarFromModel:
      *g = XZ(r.m_mWorld);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CD3DRenderer::BuildUnitMatrix(int stage, const STmu& unit) {
  // Texture modifiers come first, then the unit's matrix, then the user matrix, each multiplied in
  // with the new matrix as the first operand. CalcTexMods's result goes back for
  // CommitTexCoordStep's plain-coordinate test.
  Matrix4 m = IdentityMatrix;
  const bool modifiers = CalcTexMods(unit, m_fTime, &m);
  if (unit.matrix_set) Product(&m, unit.tex_matrix, m);
  // The user matrix is the caller's, read through its pointer now.
  if (unit.user_tex_matrix >= 0 && unit.user_tex_matrix < 8) {
    if (const Matrix4* user = m_UserState.texMatrices[unit.user_tex_matrix]) Product(&m, *user, m);
  }
  // Stored per stage; the generators and the shader constants both work from this copy.
  m_mTextureMatrices[stage] = m;
  return modifiers;
}

int CD3DRenderer::FixedTexGen(DWORD stage, const STmu& unit) {
  const int mode = unit.tex_gen;
  // Mode 0, or a shader-only mode such as 18, is not generated. The unit's own coordinate index is
  // used, and 0 tells the caller to choose the flags itself.
  if (mode < kPlanar || mode > kWorldReflection) {
    SetStageState(stage, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(unit.texcoord_index));
    return 0;
  }
  // Volume images and units without a texture take three coordinates.
  const DWORD count2or3 =
      unit.kind == TMU_VOLUME_IMAGE || unit.kind == TMU_NO_TEXTURE ? D3DTTFF_COUNT3 : D3DTTFF_COUNT2;
  // Defaults used by planar and the spot-Z, shadow and dynamic-light modes: two coordinates from
  // camera-space position.
  DWORD flags = D3DTTFF_COUNT2;
  DWORD index = D3DTSS_TCI_CAMERASPACEPOSITION;
  switch (mode) {
    case kEnvMap:
      index = D3DTSS_TCI_CAMERASPACENORMAL;
      break;
    case kNormal:
      flags = D3DTTFF_COUNT3;
      index = D3DTSS_TCI_CAMERASPACENORMAL;
      break;
    case kReflection:
      flags = D3DTTFF_COUNT3;
      index = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
      break;
    case kProjected:
      flags = m_dwProjectiveFlags;
      index = static_cast<DWORD>(unit.texcoord_index);
      break;
    case kSpotlight:
    case kSpotlightZAtt:
      flags = m_dwProjectiveFlags;
      break;
    case kCameraPosition:
    case kWorldPosition:
      flags = count2or3;
      break;
    case kCameraNormal:
    case kWorldNormal:
      flags = count2or3;
      index = D3DTSS_TCI_CAMERASPACENORMAL;
      break;
    case kCameraReflection:
    case kWorldReflection:
      flags = count2or3;
      index = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
      break;
    default:  // planar, spotlight_z, shadowmap_z, dynlight2d, dynlight1d
      break;
  }
  // Flags and index are sent for every generated mode; the caller adds neither.
  SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
  SetStageState(stage, D3DTSS_TEXCOORDINDEX, index);
  Matrix4 g;
  // A mode without a generator keeps the plain unit matrix but still counts as generated.
  if (GeneratorMatrix(*this, mode, false, stage, &g)) Product(&m_mTextureMatrices[stage], g, m_mTextureMatrices[stage]);
  // Every generated mode returns 3, so the caller skips the row-2 copy and its own flag setup.
  return 3;
}

void CD3DRenderer::ShaderTexGen(DWORD stage, const STmu& unit) {
  const int mode = unit.tex_gen;
  // Only the projective modes get the projected flag; every other mode disables the device
  // transform.
  const bool projective = mode == kProjected || mode == kSpotlight || mode == kSpotlightZAtt;
  SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, projective ? D3DTTFF_PROJECTED : D3DTTFF_DISABLE);
  Matrix4 g;
  if (GeneratorMatrix(*this, mode, true, stage, &g)) Product(&m_mTextureMatrices[stage], g, m_mTextureMatrices[stage]);
}

void CD3DRenderer::CommitTexCoordStep() {
  const SMaterialPass* pass = m_pCurrentPass;
  if (!pass) return;
  const bool shader = pass->vertex_shader != nullptr;
  const int units = pass->UnitCount();
  for (int i = 0; i < StageCount(); ++i) {
    const DWORD stage = static_cast<DWORD>(i);
    // Stages past the units pass their own coordinate set through untransformed; only the order of
    // the two calls differs between the paths.
    if (i >= units) {
      if (shader) {
        SetStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      } else {
        SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        SetStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
      }
      continue;
    }
    const STmu& unit = pass->units[i];
    // Built first so the generators can combine into the unit matrix.
    const bool modifiers = BuildUnitMatrix(i, unit);
    // On the shader path the matrix is left in m_mTextureMatrices and no device texture transform
    // is set here.
    if (shader) {
      ShaderTexGen(stage, unit);
      SetStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
      continue;
    }
    const int generated = FixedTexGen(stage, unit);
    const DWORD index = static_cast<DWORD>(unit.texcoord_index);
    // With no modifiers, generation, fixed matrix or user matrix, the coordinates go through as
    // they are. Under the tweak an identity transform with two coordinates is set explicitly
    // instead of disabling it.
    if (!modifiers && generated == 0 && !unit.matrix_set && unit.user_tex_matrix < 0) {
      if (m_uTweaks & r_TWEAK_TEXCOORD_ID_XFORM) {
        SetTextureTransform(stage, IdentityMatrix);
        SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
      } else {
        SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      }
      SetStageState(stage, D3DTSS_TEXCOORDINDEX, index);
      continue;
    }
    Matrix4& m = m_mTextureMatrices[i];
    // Two-component coordinates take their translation from row 2.
    if (generated < 3)
      for (int k = 0; k < 3; ++k) m.m[2][k] = m.m[3][k];
    // For example, a 2D translation (0.5, 0.25, 0) held in row 3 is copied into row 2 before the
    // transform is sent.
    SetTextureTransform(stage, m);
    // Generated stages already have their flags and index from FixedTexGen.
    if (generated == 0) {
      SetStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
      SetStageState(stage, D3DTSS_TEXCOORDINDEX, index);
    }
  }
}
