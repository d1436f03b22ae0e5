#include "engine/model/drawn_vertices.h"

#include <cstring>

#include "engine/model/file3da.h"
#include "engine/model/image3da.h"
#include "engine/model/stream_lock.h"
#include "engine/renderer/blend_kernels.h"
#include "engine/renderer/stream_usage.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "the vertex arrays are read as Vector3");

// Stride of the stream of `semantic` and usage index 0; 0 for none.
uint32_t StrideOf(const CSurface& surface, int semantic) {
  for (uint32_t i = 0; i < surface.num_streams; ++i)
    if (surface.streams[i].semantic == semantic && surface.streams[i].usage_index == 0)
      return surface.streams[i].stride;
  return 0;
}

// The first three floats of each of `count` vertices; empty when the stream
// is missing or its vertices are narrower.
void ReadFloat3(const uint8_t* data, uint32_t stride, uint32_t count, std::vector<float>* out) {
  out->clear();
  if (!data || stride < 12) return;
  out->resize(size_t(count) * 3);
  for (uint32_t v = 0; v < count; ++v) std::memcpy(&(*out)[size_t(v) * 3], data + size_t(v) * stride, 12);
}

}  // namespace

void ReadDrawnVertices(const CEntity3DA& entity, CSurface* surface, SDrawnVertices* out) {
  out->positions.clear();
  out->normals.clear();
  out->tangents.clear();
  if (!surface || !g_pRenderer) return;
  const uint32_t n = surface->num_vertices;
  {
    StreamLock positions(surface, SS_POSITION, 0, true);
    StreamLock normals(surface, SS_NORMAL, 0, true);
    StreamLock tangents(surface, SS_TANGENT, 0, true);
    ReadFloat3(positions.data(), StrideOf(*surface, SS_POSITION), n, &out->positions);
    if (out->positions.empty()) return;
    ReadFloat3(normals.data(), StrideOf(*surface, SS_NORMAL), n, &out->normals);
    ReadFloat3(tangents.data(), StrideOf(*surface, SS_TANGENT), n, &out->tangents);
  }

  const CFile3DA* model = entity.model;
  if (entity.type == NODE3DA_SKINNED && model && model->NodeMatrices()) {
    StreamLock blend(surface, SS_VBLEND, 0, true);
    if (blend.data() && StrideOf(*surface, SS_VBLEND) == r_BLEND_RECORD_SIZE) {
      // The skin's own matrix plays no part: the renderer draws skins with
      // the identity world matrix.
      const unsigned bones = static_cast<unsigned>(model->NodeCount());
      SBlendMatrix b;
      float in[3];
      for (uint32_t v = 0; v < n; ++v) {
        BlendMatrixOf(model->NodeMatrices(), bones, blend.data() + size_t(v) * r_BLEND_RECORD_SIZE, &b);
        const size_t at = size_t(v) * 3;
        std::memcpy(in, &out->positions[at], sizeof in);
        BlendPoint(b, in, &out->positions[at]);
        for (std::vector<float>* directions : {&out->normals, &out->tangents}) {
          if (directions->empty()) continue;
          std::memcpy(in, &(*directions)[at], sizeof in);
          BlendVector(b, in, &(*directions)[at]);
        }
      }
      return;
    }
  }

  // A skin the renderer cannot blend stays in its stored pose, still with the
  // identity world matrix.
  const Matrix4& world = entity.type == NODE3DA_SKINNED ? IdentityMatrix : entity.current;
  world.TransformPointsInPlace(reinterpret_cast<Vector3*>(out->positions.data()), static_cast<int>(n));
  for (std::vector<float>* directions : {&out->normals, &out->tangents})
    if (!directions->empty())
      world.TransformNormalsInPlace(reinterpret_cast<Vector3*>(directions->data()), static_cast<int>(n));
}
