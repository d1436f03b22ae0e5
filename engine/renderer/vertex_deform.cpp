// Software deformation of skinned and morphing surfaces before they are
// drawn: two-bone blending into the surface's device buffers, blending
// expanded into the dynamic buffer, and morphing toward a target surface.
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "engine/base/assertion.h"
#include "engine/base/cpu.h"
#include "engine/renderer/blend_kernels.h"
#include "engine/renderer/dynamic_geometry.h"
#include "engine/renderer/surface.h"
#include "platform/win32/clock.h"
#include "shared/log/log.h"

namespace {

// Finds the first stream with the semantic. A usageIndex of -1 matches any index, and a null
// surface gives null.
SSurfaceStream* FindStream(CSurface* surface, int semantic, int usageIndex = -1) {
  for (uint32_t k = 0; surface && k < surface->num_streams; ++k) {
    SSurfaceStream& s = surface->streams[k];
    if (s.semantic == semantic && (usageIndex < 0 || s.usage_index == usageIndex)) return &s;
  }
  return nullptr;
}

// Whether the stream's system copy holds `count` vertices of `stride` bytes.
bool Holds(const SSurfaceStream* s, uint32_t stride, uint32_t count) {
  // The stride must match exactly, and the size is checked in 64 bits.
  return s && s->sm_data && s->stride == stride && uint64_t(stride) * count <= s->sm_size;
}

// The address is aligned when its low 4 bits are zero.
bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

int64_t Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// A log line the first time a site sees it.
#define LOG_ONCE(...)               \
  do {                              \
    static bool logged = false;     \
    if (!logged) Log_Printf(__VA_ARGS__); \
    logged = true;                  \
  } while (0)

// Locks `bytes` of the stream's device buffer at `offset` for a rewrite;
// null (and unlocked) when the device gives no memory.
float* LockForRewrite(SSurfaceStream* s, UINT offset, UINT bytes) {
  void* data = nullptr;
  // Discard lets the driver drop the old contents, since the whole range is rewritten.
  const HRESULT hr = s->dx_data->Lock(offset, bytes, &data, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD);
  if (FAILED(hr)) return nullptr;
  // A lock that succeeds but gives no memory is undone so the buffer is not left locked.
  if (!data) s->dx_data->Unlock();
  return static_cast<float*>(data);
}

// Writes `size` bytes at `offset` of the vertex when the layout has room.
void Put(uint8_t* vertex, int offset, uint32_t stride, const void* data, uint32_t size) {
  // A negative offset means the staging layout lacks that element. Writes that would cross the end
  // of the vertex are dropped.
  if (offset >= 0 && uint32_t(offset) + size <= stride) std::memcpy(vertex + offset, data, size);
}

}  // namespace

void CD3DRenderer::BlendVertices(CSurface* surface) {
  SSurfaceStream* blend = FindStream(surface, SS_VBLEND);
  if (!blend) return;
  SSurfaceStream* position = FindStream(surface, SS_POSITION);
  SSurfaceStream* normal = FindStream(surface, SS_NORMAL);
  const uint32_t n = surface->num_vertices;
  // Without a palette nothing changes, and the message is logged only once at this site.
  if (!m_pBonePalette || PaletteMatrices() == 0) {
    LOG_ONCE("CD3DRenderer::BlendVertices(..): no bone palette set, surface not blended\n");
    return;
  }
  // Positions and blend records need system copies of all n vertices. A normal stream, if present,
  // must be three floats.
  if (!Holds(blend, r_BLEND_RECORD_SIZE, n) || !Holds(position, 12, n) || !position->dx_data ||
      (normal && normal->stride != 12)) {
    LOG_ONCE("CD3DRenderer::BlendVertices(..): streams are not three floats with blend records, not blended\n");
    return;
  }
  // A normal stream without a full copy or device buffer is dropped, and positions are still
  // blended.
  if (normal && (!Holds(normal, 12, n) || !normal->dx_data)) normal = nullptr;

  const int64_t start = Ticks();
  // The range starts at base_vertex in the bank's shared buffer. For example, base_vertex 100 and
  // n 50 lock 600 bytes at offset 1200.
  float* positions = LockForRewrite(position, surface->base_vertex * 12, n * 12);
  if (positions) {
    // If the normal lock fails, normals stays null and the positions-only kernels run.
    float* normals = normal ? LockForRewrite(normal, surface->base_vertex * 12, n * 12) : nullptr;
    const auto* src = reinterpret_cast<const float*>(position->sm_data);
    const unsigned bones = PaletteMatrices();
    // The SSE kernels run only when the CPU has SSE and every destination is 16-byte aligned.
    const bool sse = GetCPUInfo().sse && Aligned16(positions) && (!normals || Aligned16(normals));
    if (normals) {
      const auto* srcN = reinterpret_cast<const float*>(normal->sm_data);
      if (sse)
        BlendPositionsNormalsSSE(m_pBonePalette, blend->sm_data, src, positions, srcN, normals, n, bones);
      else
        BlendPositionsNormals(m_pBonePalette, blend->sm_data, src, positions, srcN, normals, n, bones);
      normal->dx_data->Unlock();
    } else if (sse) {
      BlendPositionsSSE(m_pBonePalette, blend->sm_data, src, positions, n, bones);
    } else {
      BlendPositions(m_pBonePalette, blend->sm_data, src, positions, n, bones);
    }
    position->dx_data->Unlock();
  }
  // Time is added even when the position lock failed.
  m_iDeformTicks += Ticks() - start;
}

void CD3DRenderer::ExpandSoftwareSurface(CSurface* surface) {
  SSurfaceStream* position = FindStream(surface, SS_POSITION);
  SSurfaceStream* blend = FindStream(surface, SS_VBLEND);
  if (!position || !blend) return;
  SSurfaceStream* normal = FindStream(surface, SS_NORMAL);
  SSurfaceStream* tex0 = FindStream(surface, SS_TEXCOORD, 0);
  SSurfaceStream* tex1 = FindStream(surface, SS_TEXCOORD, 1);
  SSurfaceStream* color = FindStream(surface, SS_DIFFUSE, 0);
  const uint32_t n = surface->num_vertices;
  const SIndexData& ix = surface->indices;
  if (!m_pBonePalette || PaletteMatrices() == 0) {
    LOG_ONCE("CD3DRenderer::ExpandSoftwareSurface(..): no bone palette set, surface not drawn\n");
    return;
  }
  if (!Holds(blend, r_BLEND_RECORD_SIZE, n) || !Holds(position, 12, n) || (normal && !Holds(normal, 12, n))) {
    LOG_ONCE("CD3DRenderer::ExpandSoftwareSurface(..): streams are not three floats with blend records\n");
    return;
  }
  // The list indices need a system copy, and the draw count must lie within them.
  if (!ix.sm_data || ix.draw_list_count > ix.num_list_indices) {
    LOG_ONCE("CD3DRenderer::ExpandSoftwareSurface(..): no list indices to expand\n");
    return;
  }
  // Every index is checked before BeginDynamic, so a bad index draws nothing rather than part of a
  // surface.
  for (uint32_t i = 0; i < ix.draw_list_count; ++i) {
    if (ix.sm_data[i] >= n) {
      LOG_ONCE("CD3DRenderer::ExpandSoftwareSurface(..): index %u beyond %u vertices, surface not drawn\n",
               unsigned(ix.sm_data[i]), n);
      return;
    }
  }
  // Texture coordinates and colour are copied only from streams that hold them.
  if (tex0 && (!tex0->sm_data || tex0->stride < 8 || uint64_t(tex0->stride) * n > tex0->sm_size)) tex0 = nullptr;
  if (tex1 && (!tex1->sm_data || tex1->stride < 8 || uint64_t(tex1->stride) * n > tex1->sm_size)) tex1 = nullptr;
  if (color && (!color->sm_data || color->stride < 4 || uint64_t(color->stride) * n > color->sm_size))
    color = nullptr;

  const int64_t start = Ticks();
  // Each three indices make one triangle, so 300 indices give 100 triangles.
  if (BeginDynamic(surface, m_pCurrentMaterial, r_DYN_TRIANGLELIST, ix.draw_list_count / 3)) {
    SDynamicStaging& s = g_DynamicStaging;
    const auto* positions = reinterpret_cast<const float*>(position->sm_data);
    const auto* normals = normal ? reinterpret_cast<const float*>(normal->sm_data) : nullptr;
    const unsigned bones = PaletteMatrices();
    SBlendMatrix b;
    float out[3];
    // Each index emits its own vertex, so a shared vertex is blended again for every use and the
    // output is unindexed.
    for (uint32_t i = 0; i < ix.draw_list_count; ++i) {
      const uint32_t v = ix.sm_data[i];
      uint8_t* vertex = s.cursor;
      BlendMatrixOf(m_pBonePalette, bones, blend->sm_data + size_t(v) * r_BLEND_RECORD_SIZE, &b);
      BlendPoint(b, positions + 3 * size_t(v), out);
      // The blended position goes to offsets.position[1] of the staging vertex.
      Put(vertex, s.offsets.position[1], s.stride, out, 12);
      if (normals) {
        BlendVector(b, normals + 3 * size_t(v), out);
        Put(vertex, s.offsets.normal, s.stride, out, 12);
      }
      if (tex0) Put(vertex, s.offsets.texcoord[0][0], s.stride, tex0->sm_data + size_t(v) * tex0->stride, 8);
      if (tex1) Put(vertex, s.offsets.texcoord[0][1], s.stride, tex1->sm_data + size_t(v) * tex1->stride, 8);
      if (color) Put(vertex, s.offsets.color[0][0], s.stride, color->sm_data + size_t(v) * color->stride, 4);
      // NextDynamicVertex moves s.cursor on, so the next vertex is written after this one.
      NextDynamicVertex();
    }
    DrawDynamic();
  }
  // As in BlendVertices, the time counts even when BeginDynamic gives nothing.
  m_iDeformTicks += Ticks() - start;
}

void CD3DRenderer::MorphVertices(CSurface* surface, CSurface* target) {
  // The surface and the target must have the same number of streams.
  if (!surface || !target || target->num_streams != surface->num_streams) return;
  // The flag is cleared before the later checks, so it is cleared even when nothing is morphed.
  surface->morph_dirty = 0;
  const uint32_t n = surface->num_vertices;

  // In hardware mode only the per-vertex weights are copied from the vmorph copy into the
  // blend-weight buffer, and positions are not touched here.
  if (surface->flags & r_CS_VERTEX_MORPHING_HW) {
    SSurfaceStream* weight = FindStream(surface, SS_BLENDWEIGHT, 0);
    CASSERT_AT(weight, "RD3DSurfaces", 1081);
    if (!weight || !weight->dx_data) return;
    const UINT bytes = weight->stride * n;
    void* data = nullptr;
    if (FAILED(weight->dx_data->Lock(0, bytes, &data, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD))) return;
    const SSurfaceStream* morph = FindStream(surface, SS_VMORPH);
    if (data && morph && morph->sm_data)
      std::memcpy(data, morph->sm_data, std::min<uint64_t>({uint64_t(morph->stride) * n, bytes, morph->sm_size}));
    weight->dx_data->Unlock();
    return;
  }

  // An empty record takes the place of a missing position stream, so the asserts below read null
  // fields instead of dereferencing null.
  static const SSurfaceStream kNone;
  SSurfaceStream* found = FindStream(surface, SS_POSITION);
  const SSurfaceStream* p_source = found ? found : &kNone;
  const SSurfaceStream* p_target = FindStream(target, SS_POSITION);
  if (!p_target) p_target = &kNone;
  CASSERT_AT(p_source->dx_data, "RD3DSurfaces", 1125);
  CASSERT_AT(p_source->sm_data, "RD3DSurfaces", 1126);
  CASSERT_AT(p_target->sm_data, "RD3DSurfaces", 1127);
  if (!p_source->dx_data || !p_source->sm_data || !p_target->sm_data) return;
  const SSurfaceStream* morph = FindStream(surface, SS_VMORPH);
  // The target must hold as many vertices; everything is three floats.
  if (target->num_vertices < n || !Holds(p_source, 12, n) || !Holds(p_target, 12, n) || !Holds(morph, 4, n)) {
    LOG_ONCE("CD3DRenderer::MorphVertices(..): streams do not match the target, not morphed\n");
    return;
  }
  SSurfaceStream* normal = FindStream(surface, SS_NORMAL);
  const SSurfaceStream* targetNormal = FindStream(target, SS_NORMAL);
  // Normals are morphed only when both surfaces hold three-float copies and the surface has a
  // device buffer.
  const bool normals = normal && normal->dx_data && Holds(normal, 12, n) && Holds(targetNormal, 12, n);

  float* positions = LockForRewrite(found, 0, 12 * n);
  if (!positions) return;
  float* outNormals = normals ? LockForRewrite(normal, 0, 12 * n) : nullptr;
  const auto* weights = reinterpret_cast<const float*>(morph->sm_data);
  const auto* ps = reinterpret_cast<const float*>(p_source->sm_data);
  const auto* pt = reinterpret_cast<const float*>(p_target->sm_data);
  // Each coordinate moves from source toward target by its vertex's weight, and x, y and z share
  // weights[v / 3]. For example, source 1, target 3 and weight 0.25 give 1.5.
  for (uint32_t v = 0; v < 3 * n; ++v) positions[v] = ps[v] + (pt[v] - ps[v]) * weights[v / 3];
  if (outNormals) {
    const auto* ns = reinterpret_cast<const float*>(normal->sm_data);
    const auto* nt = reinterpret_cast<const float*>(targetNormal->sm_data);
    for (uint32_t v = 0; v < 3 * n; ++v) outNormals[v] = ns[v] + (nt[v] - ns[v]) * weights[v / 3];
    // Normals are unlocked first, then positions, matching the order they were locked.
    normal->dx_data->Unlock();
  }
  found->dx_data->Unlock();
}
