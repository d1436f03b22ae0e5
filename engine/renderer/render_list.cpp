// The render list: draw requests queued with their sort keys, the flush
// that sorts and draws them through their entities and material passes,
// and the surface drawer with its stream binding.
#include "engine/renderer/render_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/assertion.h"
#include "engine/base/radix_sort.h"
#include "engine/renderer/camera.h"
#include "engine/renderer/debug_draw.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/light.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/vertex_banks.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace {

// Both arrays grow in whole steps of this many entries.
constexpr uint32_t kListStep = 1024;

// Copies of the requests an instanced entity draws at once, and the
// terminator of a short batch.
SDrawRequest g_InstanceGather[CMaterialMgr::kMaxInstances + 1];

bool Contains(const std::string& name, const std::string& part) { return name.find(part) != std::string::npos; }

// Device states a texture stage loop walks: the device's stages, at most 8.
DWORD TextureStages(const D3DCAPS9& caps) { return std::min<DWORD>(caps.MaxTextureBlendStages, 8); }

// Only the first `stages` units are checked, so a lightmap unit beyond the device's stages does
// not count.
bool HasLightmapUnit(const SMaterialPass* pass, DWORD stages) {
  for (DWORD u = 0; u < stages && pass->units[u].kind != TMU_UNUSED; ++u)
    if (pass->units[u].kind == TMU_LIGHTMAP) return true;
  return false;
}

// Whether every stream a declaration names has a device buffer, and the
// indices too.
bool HasDeviceBuffers(const CSurface* surface) {
  if (!surface->indices.dx_data || !surface->decl) return false;
  for (uint32_t k = 0; k < surface->num_streams; ++k) {
    const SSurfaceStream& s = surface->streams[k];
    // Blend and morph streams may lack a device buffer; every other stream must have one, or the
    // surface is skipped.
    if (s.semantic != SS_VBLEND && s.semantic != SS_VMORPH && !s.dx_data) return false;
  }
  return true;
}

// Wraps the device's last error text into the exception, truncated to fit the buffer; `line` is
// the location reported with it.
[[noreturn]] void ThrowStreamError(int line) {
  char text[256];
  std::snprintf(text, sizeof text, "CD3DRenderer::SetStreamSource(..): %s", DXErrorText());
  throw CEngineException(text, "RD3DSurfaces", line);
}

}  // namespace

// Nearer surfaces get larger keys. For example, far 1000 and depth 250 give 0.75 x 4194304 =
// 3145728. Depths at or beyond far, and NaN, give 0, and values at or above r_KEY_DEPTH_MAX are
// clamped to it.
uint32_t DepthKeyBits(float depth, float far) {
  // A far plane of 0, a negative far or NaN gives 0 instead of being divided by.
  if (!(far > 0.0f)) return 0;
  const double value = static_cast<double>((far - depth) / far) * 4194304.0;
  if (!(value > 0.0)) return 0;
  if (value >= double(r_KEY_DEPTH_MAX)) return r_KEY_DEPTH_MAX;
  return static_cast<uint32_t>(value);
}

// Folds two bytes of the surface address into 8 bits. Requests of one surface therefore share a
// low byte and end up next to each other after the sort, which the instancing gather relies on.
// Different surfaces may still share a value.
uint32_t InstanceKeyBits(const CSurface* surface) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(surface);
  return static_cast<uint32_t>(((address >> 8) ^ address) & 0xFF);
}

// --- the arrays ---

void CD3DRenderer::AllocRenderList() {
  // Counts and capacities are zeroed first so GrowRenderList sizes the arrays to a single step.
  m_uRequestCount = m_uSortCount = 0;
  m_uRequestCapacity = m_uSortCapacity = 0;
  GrowRenderList();
  // The first allocation is not counted as a growth.
  m_iRenderListGrowths = 0;
}

void CD3DRenderer::FreeRenderList() {
  std::free(m_pRequests);
  std::free(m_pSortRecords);
  std::free(m_pSortScratch);
  m_pRequests = nullptr;
  m_pSortRecords = m_pSortScratch = nullptr;
  m_uRequestCount = m_uSortCount = 0;
  m_uRequestCapacity = m_uSortCapacity = 0;
}

bool CD3DRenderer::GrowRenderList() {
  // Sizing from the larger count gives both arrays the same target capacity.
  const uint32_t count = std::max(m_uRequestCount, m_uSortCount);
  // Refuses counts near the top of the range, where the rounding below would wrap.
  if (count >= 0xFFFFFFFFu - kListStep) return false;
  // Rounds count + 1 up to a whole step: count 0 gives 1024, and count 1024 gives 2048.
  const uint32_t capacity = (count + 1 + kListStep - 1) / kListStep * kListStep;
  if (m_uRequestCapacity < capacity) {
    void* grown = std::realloc(m_pRequests, size_t(capacity) * sizeof(SDrawRequest));
    if (!grown) return false;
    m_pRequests = static_cast<SDrawRequest*>(grown);
    m_uRequestCapacity = capacity;
  }
  if (m_uSortCapacity < capacity) {
    void* grown = std::realloc(m_pSortRecords, size_t(capacity) * sizeof(RadixRecord));
    // If the scratch reallocation then fails, m_uSortCapacity keeps its old value, so the next
    // append tries to grow again.
    if (!grown) return false;
    m_pSortRecords = static_cast<RadixRecord*>(grown);
    grown = std::realloc(m_pSortScratch, size_t(capacity) * sizeof(RadixRecord));
    if (!grown) return false;
    m_pSortScratch = static_cast<RadixRecord*>(grown);
    m_uSortCapacity = capacity;
  }
  ++m_iRenderListGrowths;
  return true;
}

RadixRecord* CD3DRenderer::AppendRequest(CSurface* surface, SMaterial* material, CEntity* entity, void* user,
                                         uint32_t key) {
  // A rejected request returns null and takes no place in either array.
  if (!surface || !material) {
    Log_Printf("CD3DRenderer::AddToRenderList(..): null surface or material!\n");
    return nullptr;
  }
  if ((m_uRequestCount >= m_uRequestCapacity || m_uSortCount >= m_uSortCapacity) && !GrowRenderList()) {
    Log_Printf("CD3DRenderer::AddToRenderList(..): out of memory, request dropped!\n");
    return nullptr;
  }
  // The request and its sort record are appended together. The record's payload is the request's
  // index, so the sort moves only records.
  const uint32_t index = m_uRequestCount++;
  // The surface's morph target is captured now, at queue time, and handed to MorphVertices when
  // the request is drawn.
  m_pRequests[index] = {surface, surface->morph_target, material, entity, user};
  RadixRecord* record = &m_pSortRecords[m_uSortCount++];
  record->key = key;
  record->payload = index;
  return record;
}

RadixRecord* CD3DRenderer::AddToRenderList(CSurface* surface, SMaterial* material, CEntity* entity, void* user,
                                           bool flag) {
  uint32_t key = 0;
  if (material) {
    // The material-ordered key takes the material's sort bits kept by r_KEY_MATERIAL_BITS, plus
    // the surface byte for instanced materials.
    key = material->sort_word & r_KEY_MATERIAL_BITS;
    if (surface && (material->material_flags & MAT_INSTANCED)) key |= InstanceKeyBits(surface);
  }
  if (flag) key |= r_KEY_FLAG;
  return AppendRequest(surface, material, entity, user, key);
}

uint32_t CD3DRenderer::AddToRenderList(CSurface* surface, SMaterial* material, CEntity* entity, void* user,
                                       float viewDistance, bool flag) {
  // Falls back to the parked camera when no camera is current. With neither, far is 0 and the
  // depth bits are 0.
  const CCamera* camera = m_pCamera ? m_pCamera : m_pParkedCamera;
  uint32_t key = DepthKeyBits(viewDistance, camera ? camera->m_fFar : 0.0f);
  // Only the material bits kept by r_KEY_DEPTH_KEEP join the depth value.
  if (material) key |= material->sort_word & r_KEY_DEPTH_KEEP;
  if (flag) key |= r_KEY_FLAG;
  const RadixRecord* record = AppendRequest(surface, material, entity, user, key);
  // Returns the key given to the request, or 0 when the request was rejected.
  return record ? record->key : 0;
}

// --- the flush ---

void CD3DRenderer::BeginFlush() {
  m_iFlushPrimitives = 0;
  m_iFlushDrawCalls = 0;
  m_pCurrentMaterial = nullptr;
  m_pCurrentPass = nullptr;
  m_pCurrentSurface = nullptr;
  m_pCurrentEntity = nullptr;
  m_pCurrentUser = nullptr;
  m_uCurrentResult = 0;
  m_pParkedCamera = nullptr;
  // Starts from group 0's first light so a current light is set before any pass is committed.
  SetCurrentLight(m_pLightTable[0][0]);
  // Forgetting the cached stage textures makes the first pass bind every texture it uses.
  for (CTexture*& texture : m_pStageTextures) texture = nullptr;
  SetRenderState(D3DRS_FILLMODE, m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  for (DWORD stage = 0; stage < TextureStages(m_Caps); ++stage)
    SetSamplerState(stage, D3DSAMP_SRGBTEXTURE, m_bSRGBTexture ? TRUE : FALSE);
  SetRenderState(D3DRS_SRGBWRITEENABLE, m_bSRGBWrite ? TRUE : FALSE);
}

int CD3DRenderer::FlushRenderList(bool sort) {
  if (!g_pD3DDevice) {
    // Without a device the queued requests are dropped undrawn.
    m_uRequestCount = m_uSortCount = 0;
    return 0;
  }
  // 1-3: lightmap uploads, the debug lists, the sort.
  g_LightmapMgr.FlushBanks();
  r_QueueDebugLines();
  r_QueueDebugPoints();
  // Sorting reorders only the records; each request stays at its index.
  if (sort && m_uSortCount > 1) RadixSort(m_pSortRecords, m_pSortScratch, m_uSortCount);
  BeginFlush();

  // Requests an entity adds while the list is drawn are not drawn; the
  // arrays may move under a callback, so they are read by index.
  const uint32_t count = m_uSortCount;
  for (uint32_t i = 0; i < count; ++i) {
    const RadixRecord record = m_pSortRecords[i];
    const SDrawRequest request = m_pRequests[record.payload];
    m_uCurrentKey = record.key;
    m_pCurrentSurface = request.surface;
    m_pCurrentUser = request.user;
    m_pCurrentEntity = request.entity;
    // A request without entity must not inherit the previous entity's result.
    m_uCurrentResult = 0;
    // After the debug models, the caller's lights again.
    if (request.entity != &g_DebugEntity) g_DebugEntity.RestoreLights(this);

    SMaterial* material = request.material;
    // The name filters are substring tests. A match with the exclude filter skips the request, and
    // with an include filter only matching names are drawn.
    if (!m_sExcludeFilter.empty() && Contains(material->name, m_sExcludeFilter)) continue;
    if (!m_sIncludeFilter.empty() && !Contains(material->name, m_sIncludeFilter)) continue;
    if (material->material_flags & MAT_NULL) continue;
    SetCurrentMaterial(material);

    CSurface* surface = request.surface;
    // Dynamic surfaces are drawn entirely by their entity's Render. The list only expands software
    // surfaces afterwards and never calls DrawSurface for them.
    if (surface->flags & r_CS_DYNAMIC) {
      if (!request.entity) {
        Log_Printf("CD3DRenderer::FlushRenderList(..): dynamic surface without entity, material '%s'\n",
                   material->name.c_str());
        continue;
      }
      SDrawRequest copy = request;
      request.entity->Render(&copy);
      if (surface->flags & r_CS_SOFTWARE_EXPAND) ExpandSoftwareSurface(surface);
      continue;
    }

    // One Render call gets at most kMaxInstances instances.
    const uint32_t instances = std::min<uint32_t>(material->instance_count, CMaterialMgr::kMaxInstances);
    // The draw repeats while the entity's result carries r_RENDER_AGAIN.
    do {
      // A pending fill-mode change is applied once and then cleared.
      if (m_bFillModeApplies) {
        SetRenderState(D3DRS_FILLMODE, m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        m_bFillModeApplies = 0;
      }
      if (instances > 0) {
        CEntity* m_pEntity = request.entity;
        CASSERT_AT(m_pEntity, "RD3DSurfaces", 1321);
        if (!m_pEntity) break;
        uint32_t gathered = 0;
        // Gathers consecutive sorted requests with this surface and material, starting with the
        // current one, until the batch is full.
        for (uint32_t j = i; j < count && gathered < instances; ++j) {
          const SDrawRequest& next = m_pRequests[m_pSortRecords[j].payload];
          if (next.surface != surface || next.material != material) break;
          g_InstanceGather[gathered++] = next;
        }
        // A short batch ends with a copy whose entity and user are null.
        if (gathered < instances) {
          g_InstanceGather[gathered] = request;
          g_InstanceGather[gathered].entity = nullptr;
          g_InstanceGather[gathered].user = nullptr;
        }
        m_uCurrentResult = m_pEntity->Render(g_InstanceGather);
      } else if (request.entity) {
        SDrawRequest copy = request;
        m_uCurrentResult = request.entity->Render(&copy);
      }
      // If Render set the flag again, wireframe is set for this draw, and the change is undone at
      // the next pass through the loop.
      if (m_bFillModeApplies) SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
      // Vertex blending takes precedence over morphing, and morphing runs only while the surface
      // is marked dirty.
      if (surface->flags & r_CS_VERTEX_BLENDING)
        BlendVertices(surface);
      else if ((surface->flags & (r_CS_VERTEX_MORPHING | r_CS_VERTEX_MORPHING_HW)) && surface->morph_dirty)
        MorphVertices(surface, request.morph_target);
      DrawSurface();
    } while (m_uCurrentResult & r_RENDER_AGAIN);

    // A consumed result skips the next count - 1 requests, clamped to the list. For example, a
    // count of 4 at i = 10 in a list of 12 moves i only to 11, and the loop then ends.
    if (m_uCurrentResult & r_RENDER_CONSUMED) {
      // A count of 0 consumes this request only; never past the list.
      const uint32_t consumed = std::max<uint32_t>(m_uCurrentResult & r_RENDER_COUNT_MASK, 1);
      i += std::min(consumed - 1, count - 1 - i);
    }
  }

  // Everything queued, including requests added during the flush, is dropped. Light tables are
  // cleared and every device light is disabled for the next frame.
  m_uRequestCount = m_uSortCount = 0;
  std::memset(m_pLightTable, 0, sizeof m_pLightTable);
  std::memset(m_LightCounts, 0, sizeof m_LightCounts);
  m_uCurrentKey = 0;
  for (DWORD i = 0; i < m_Caps.MaxActiveLights; ++i) g_pD3DDevice->LightEnable(i, FALSE);

  r_FreeDebugRecords();
  g_DebugEntity.ForgetLights();
  m_iStatTriangles += m_iFlushPrimitives;
  m_iStatBatches += m_iFlushDrawCalls;
  // The primitive count also includes draws suppressed by m_bNoIndexedDraws.
  return m_iFlushPrimitives;
}

// --- drawing ---

void CD3DRenderer::ClearStreamCaches() {
  // Only the cached pointers are forgotten, so the next draw sets every stream, declaration and
  // index buffer again.
  for (IDirect3DVertexBuffer9*& buffer : m_pStreamCache) buffer = nullptr;
  m_pDeclarationCache = nullptr;
  m_pIndexCache = nullptr;
}

void CD3DRenderer::DrawWithPasses(CSurface* surface, uint32_t dynamicPrimitives) {
  SMaterial* material = m_pCurrentMaterial;
  if (!material) return;
  // With a surface, the pass draws from the surface's own buffers; without one, DrawDynamicPass
  // draws dynamicPrimitives primitives.
  auto draw = [&] {
    CommitMaterialPass();
    if (surface) {
      SetStreamSource(surface);
      DrawIndexedSurface(surface);
    } else {
      DrawDynamicPass(dynamicPrimitives);
    }
  };
  const DWORD stages = TextureStages(m_Caps);
  for (int k = 0; k < r_MAT_MAX_PASSES && material->passes[k]; ++k) {
    // m_iSkipPass skips a single pass. The unsigned compare makes a negative limit act as no
    // limit.
    if (k == m_iSkipPass || uint32_t(k) >= uint32_t(m_iPassLimit)) continue;
    SMaterialPass* pass = material->passes[k];
    // An ordinary pass draws once. A light-pass marker instead draws the material's light passes
    // once per active light of each group.
    if (!(pass->flags & PASS_LIGHT_PASS)) {
      if (m_bNoLightmapPasses && HasLightmapUnit(pass, stages)) continue;
      SetCurrentPass(pass);
      draw();
      continue;
    }
    if (m_bNoLightPasses) continue;
    // Each light pass sets the user colour to its light's colour, so the colour is saved before
    // the marker and restored after it.
    const float saved[4] = {m_UserState.color[0], m_UserState.color[1], m_UserState.color[2],
                            m_UserState.color[3]};
    for (int g = 0; g < r_MAT_MAX_LIGHT_GROUPS; ++g) {
      if (!material->light_passes[g][0] || m_LightCounts[g] <= 0) continue;
      // At most 8 lights of a group are drawn, whatever the group's count says.
      for (int l = 0; l < m_LightCounts[g] && l < 8; ++l) {
        CLight* light = m_pLightTable[g][l];
        for (int lp = 0; lp < r_MAT_MAX_LIGHT_PASSES && material->light_passes[g][lp]; ++lp) {
          SetCurrentLight(light);
          SetCurrentPass(material->light_passes[g][lp]);
          SetUserColor(light->m_fRed, light->m_fGreen, light->m_fBlue, 1.0f);
          draw();
        }
      }
    }
    SetUserColor(saved[0], saved[1], saved[2], saved[3]);
  }
}

void CD3DRenderer::DrawSurface() {
  CSurface* surface = m_pCurrentSurface;
  SMaterial* material = m_pCurrentMaterial;
  if (!surface || !material) return;
  if (!HasDeviceBuffers(surface)) {
    // The message is logged once per run, not once per surface.
    static bool logged = false;
    if (!logged) Log_Printf("CD3DRenderer::DrawSurface(..): surface without device buffers skipped, material '%s'\n",
                            material->name.c_str());
    logged = true;
    return;
  }
  DrawWithPasses(surface, 0);
  // The outline overdraws the surface in wireframe with the outline material's first pass. It then
  // restores the surface's material and always leaves solid fill set.
  if (m_bOutline && m_pOutlineMaterial && m_pOutlineMaterial->passes[0]) {
    SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    SetCurrentMaterial(m_pOutlineMaterial);
    SetCurrentPass(m_pOutlineMaterial->passes[0]);
    CommitMaterialPass();
    DrawIndexedSurface(surface);
    SetCurrentMaterial(material);
    SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  }
}

void CD3DRenderer::SetStreamSource(CSurface* surface) {
  // With a vertex shader, each stream uses its own index as slot. Fixed-function drawing packs the
  // ffp_ok streams into slots from 0; for example, usable streams 0, 2 and 3 get slots 0, 1 and 2.
  const bool shader = m_pCurrentPass && m_pCurrentPass->vertex_shader;
  UINT number = 0;
  for (uint32_t k = 0; k < surface->num_streams; ++k) {
    const SSurfaceStream& stream = surface->streams[k];
    UINT slot = k;
    if (!shader) {
      if (!stream.ffp_ok) continue;
      slot = number++;
    }
    // System-only streams (blend records, morph weights) are not declared.
    if (!stream.dx_data || slot >= 16 || m_pStreamCache[slot] == stream.dx_data) continue;
    // Streams without device data, slots 16 and above, and slots already holding this buffer are
    // skipped. A failed call clears the slot's cache entry before throwing, so the slot is set
    // again on the next draw.
    if (DXFailed(g_pD3DDevice->SetStreamSource(slot, stream.dx_data, 0, stream.stride))) {
      m_pStreamCache[slot] = nullptr;
      ThrowStreamError(1202);
    }
    m_pStreamCache[slot] = stream.dx_data;
    ++m_iStatStreamChanges;
  }
  // The shader path uses the full declaration and the fixed-function path the fixed one, matching
  // the two slot numberings above.
  IDirect3DVertexDeclaration9* decl = shader ? surface->decl->full : surface->decl->fixed;
  if (decl == m_pDeclarationCache) return;
  if (DXFailed(g_pD3DDevice->SetVertexDeclaration(decl))) {
    m_pDeclarationCache = nullptr;
    ThrowStreamError(1220);
  }
  m_pDeclarationCache = decl;
  ++m_iStatDeclarationChanges;
}

void CD3DRenderer::DrawIndexedSurface(CSurface* surface) {
  const SIndexData& ix = surface->indices;
  // The forced-render-state tweak sets the indices on every draw regardless of the cache.
  if (ix.dx_data != m_pIndexCache || (m_uTweaks & r_TWEAK_FORCE_RS_ALL)) {
    g_pD3DDevice->SetIndices(ix.dx_data);
    m_pIndexCache = ix.dx_data;
  }
  // draw_list_count indices draw count / 3 triangles, and any remainder is ignored.
  const uint32_t listPrimitives = ix.draw_list_count / 3;
  if (listPrimitives > 0) {
    if (!m_bNoIndexedDraws)
      g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, INT(surface->base_vertex), 0, surface->num_vertices,
                                         ix.base_index + ix.first_list_index, listPrimitives);
    m_iFlushPrimitives += int(listPrimitives);
    ++m_iFlushDrawCalls;
  }
  // A strip of n indices draws n - 2 triangles, so 10 indices give 8. Strip indices start after
  // all list indices, and fewer than 3 draw nothing.
  if (ix.draw_strip_count >= 3) {
    const uint32_t stripPrimitives = ix.draw_strip_count - 2;
    if (!m_bNoIndexedDraws)
      g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, INT(surface->base_vertex), 0, surface->num_vertices,
                                         ix.base_index + ix.num_list_indices, stripPrimitives);
    m_iFlushPrimitives += int(stripPrimitives);
    ++m_iFlushDrawCalls;
  }
}
