/*
 * Manages a surface's life after creation: its dynamic interleaved layout, a surface that carries
 * only a dynamic declaration, destruction, and the release and rebuild of default-pool buffers
 * around a device loss. Surfaces come from and go back to g_SurfacePool. Banked surfaces are left
 * to g_VBManager, and own streams go through FreeStreamBuffer and CreateStreamBuffer.
 * RestoreSurfaceBuffers refills rebuilt buffers from their system copies.
 */
#include <cstring>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/surface_pool.h"
#include "engine/renderer/vertex_banks.h"
#include "shared/log/log.h"

SDynamicLayout::SDynamicLayout() {
  // texcoord has no default initializer, so the constructor fills it with -1.
  for (auto& set : texcoord)
    for (int& offset : set) offset = -1;
}

SDynamicLayout::SDynamicLayout(const SStreamElement* elements) : SDynamicLayout() {
  for (int k = 0; !elements[k].IsEnd(); ++k) {
    const SStreamElement& e = elements[k];
    // An element's offset is the stride before it is added. For position FLOAT3, normal FLOAT3 and
    // texcoord FLOAT2 index 0, the offsets are 0, 12 and 24, and the stride is 32.
    const int at = int(stride);
    // The engine-only types add nothing to the stride.
    if (e.type < DECLTYPE_VBLEND) stride += GetDeclTypeSize(e.type);
    const bool vector = e.type >= D3DDECLTYPE_FLOAT2 && e.type <= D3DDECLTYPE_FLOAT4;
    switch (e.usage) {
      case D3DDECLUSAGE_POSITION:
        // FLOAT2 to FLOAT4 map to slots 0 to 2, and the first element of each kind wins.
        if (vector && position[e.type - 1] < 0) position[e.type - 1] = at;
        break;
      case D3DDECLUSAGE_NORMAL:
        if (e.type == D3DDECLTYPE_FLOAT3 && normal < 0) normal = at;
        break;
      case D3DDECLUSAGE_TANGENT:
        if (e.type == D3DDECLTYPE_FLOAT3 && tangent < 0) tangent = at;
        break;
      case D3DDECLUSAGE_TEXCOORD:
        // Usage indices outside 0-7 are ignored.
        if (vector && e.usage_index >= 0 && e.usage_index < 8 && texcoord[e.type - 1][e.usage_index] < 0)
          texcoord[e.type - 1][e.usage_index] = at;
        break;
      case D3DDECLUSAGE_COLOR:
        if (e.type == D3DDECLTYPE_D3DCOLOR || e.type == D3DDECLTYPE_FLOAT4) {
          // The row is the type (D3DCOLOR 0, FLOAT4 1); the column is 0 for usage index 0 and 1
          // for any other.
          int& slot = color[e.type == D3DDECLTYPE_FLOAT4][e.usage_index != 0];
          if (slot < 0) slot = at;
        }
        break;
      default:
        break;
    }
  }
}

CSurface* CD3DRenderer::GetVertexDeclaration(const SStreamElement* elements) {
  CSurface* surface = g_SurfacePool.Take();
  try {
    surface->decl = g_VBManager.CreateDeclaration(elements, true);
  } catch (...) {
    // If the declaration fails, the surface goes back to the pool before the rethrow.
    g_SurfacePool.Give(surface);
    throw;
  }
  surface->layout = SDynamicLayout(elements);
  surface->flags = r_CS_DYNAMIC;
  return surface;
}

void CD3DRenderer::DestroySurface(CSurface* surface) {
  // Null is accepted, which the cleanup paths in CreateSurface depend on.
  if (!surface) return;
  // A dynamic layout may still own streams and indices (software expand):
  // whatever the surface has is freed.
  if (surface->bank) {
    g_VBManager.FreeBuffers(surface);
  } else {
    g_VBManager.ReleaseDeclaration(surface->decl);
    // A null stream array, as on a surface made only for its declaration, frees nothing.
    for (uint32_t i = 0; surface->streams && i < surface->num_streams; ++i)
      FreeStreamBuffer(&surface->streams[i], surface->num_vertices);
    delete[] surface->streams;
  }
  g_IBManager.FreeIndices(&surface->indices);
  // The record goes back to the pool rather than being deleted.
  g_SurfacePool.Give(surface);
}

// Bank buffers are managed; only a surface's own streams are visited.
void CD3DRenderer::ReleaseSurfaceBuffers() {
  g_SurfacePool.ForEachLive([](CSurface* surface) {
    for (uint32_t i = 0; !surface->bank && surface->streams && i < surface->num_streams; ++i) {
      SSurfaceStream& s = surface->streams[i];
      // Only default-pool buffers are released; managed buffers are kept.
      if (!(s.mode & SM_DEFAULT_POOL) || !s.dx_data) continue;
      s.dx_data->Release();
      s.dx_data = nullptr;
      // Subtracts what CreateStreamBuffer added: the stride times the vertex count rounded up to
      // 4.
      g_iVertexBufferBytes -= int64_t(s.stride) * ((surface->num_vertices + 3u) & ~3u);
    }
    SIndexData& ix = surface->indices;
    if ((ix.mode & SM_DEFAULT_POOL) && !(ix.mode & SM_BANKED) && ix.dx_data) {
      ix.dx_data->Release();
      ix.dx_data = nullptr;
    }
  });
}

void CD3DRenderer::RestoreSurfaceBuffers() {
  g_SurfacePool.ForEachLive([this](CSurface* surface) {
    if (surface->morph_target) surface->morph_dirty = 1;
    for (uint32_t i = 0; !surface->bank && surface->streams && i < surface->num_streams; ++i) {
      SSurfaceStream& s = surface->streams[i];
      // Skips streams outside the default pool and any already rebuilt.
      if (!(s.mode & SM_DEFAULT_POOL) || s.dx_data) continue;
      // The system copy still exists, so only the device buffer is made again.
      CreateStreamBuffer(&s, surface->num_vertices, m_bWriteOnlyStreams);
      // A stream without a system copy gets an empty buffer, which its owner must refill.
      if (!s.sm_data || !s.dx_data) continue;
      void* data = nullptr;
      // A failed lock logs the error and moves on to the next stream.
      if (DXFailed(s.dx_data->Lock(0, s.sm_size, &data, D3DLOCK_DISCARD))) {
        Log_Printf(
            "ERROR: [CD3DRenderer::RecreateDynamicSurfaces] could not lock recreated vertex buffer!\n %s\n",
            DXErrorText());
        continue;
      }
      std::memcpy(data, s.sm_data, s.sm_size);
      s.dx_data->Unlock();
    }
    // An own default-pool index buffer is refilled from its system copy;
    // without one its owner writes the indices again.
    SIndexData& ix = surface->indices;
    const uint32_t total = ix.num_list_indices + ix.num_strip_indices;
    if (!(ix.mode & SM_DEFAULT_POOL) || (ix.mode & SM_BANKED) || ix.dx_data || total == 0) return;
    CIBManager::CreateOwnBuffer(&ix, total);
    void* data = nullptr;
    // Two bytes per 16-bit index; dynamic index data is locked with discard.
    if (ix.sm_data &&
        !DXFailed(ix.dx_data->Lock(0, total * 2, &data, (ix.mode & SM_DYNAMIC) ? D3DLOCK_DISCARD : 0))) {
      std::memcpy(data, ix.sm_data, size_t(total) * 2);
      ix.dx_data->Unlock();
    }
  });
}
