// Drawing a model: entity matrices from the tracks at a time, requests on
// the render list for the meshes of one level of detail, and the per-request
// callback that sets the world matrix or the bone palette.
#include <cstring>

#include "engine/model/file3da.h"
#include "engine/model/image3da.h"
#include "engine/renderer/render_list.h"
#include "engine/renderer/renderer.h"
#include "shared/math/quaternion.h"

namespace {

constexpr uint32_t kPaletteChanged = 0x10010000;

// Rotation of the quaternion with the position as translation row, rows 0-2
// scaled by the scale when there is one.
Matrix4 LocalMatrix(const CEntity3DA& e) {
  const float* q = e.rotation->GetValue();
  const float* p = e.position->GetValue();
  Matrix4 m;
  Quaternion{q[0], q[1], q[2], q[3]}.ToMatrix(&m);
  m.m[3][0] = p[0];
  m.m[3][1] = p[1];
  m.m[3][2] = p[2];
  if (e.scale) {
    const float* s = e.scale->GetValue();
    m.PreScale(s[0], s[1], s[2]);
  }
  return m;
}

}  // namespace

void CFile3DA::Render(float time, CEntity* entityOverride, void* userData, int lod) {
  const MatrixMulFunc multiply = MatrixMulTable[MATMUL_AFFINE_AFFINE];
  const char level = static_cast<char>('0' + lod);
  for (size_t i = 0; i < m_Entities.size(); ++i) {
    CEntity3DA& e = *m_Entities[i];
    e.position->Evaluate(time, 0);
    e.rotation->Evaluate(time, 0);
    if (e.scale) e.scale->Evaluate(time, 0);
    const Matrix4 local = LocalMatrix(e);
    // Parents come first, so theirs is already the matrix at this time.
    if (e.parent)
      multiply(&e.current, &e.parent->current, &local);
    else
      e.current = local;
    if (e.type == NODE3DA_BONE) MatrixMulTable[MATMUL_FULL_FULL](&m_pNodeMatrices.get()[i], &e.current, &e.offset);

    const size_t length = std::strlen(e.name);
    if (length == 0 || e.name[length - 1] != level || !g_pRenderer) continue;
    for (const SMBundle& b : e.bundles)
      g_pRenderer->AddToRenderList(b.surface, b.material, entityOverride ? entityOverride : &e,
                                   entityOverride ? userData : this, false);
  }
}

uint32_t CEntity3DA::Render(SDrawRequest*) {
  CRenderer* r = g_pRenderer;
  if (!r) return 0;
  if (type == NODE3DA_SKINNED) {
    r->m_pBonePalette = model->NodeMatrices();
    r->m_iBoneCount = static_cast<int>(model->NodeCount() * 4);
    r->m_uMatrixDirty |= kPaletteChanged;
    r->m_mWorld = IdentityMatrix;
  } else {
    r->m_mWorld = current;
  }
  r->m_uMatrixDirty |= r_WORLD_CHANGED;
  return 0;
}
