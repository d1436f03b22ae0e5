// Dynamic geometry: the shared dynamic vertex buffer, the built-in layouts,
// dynamic surfaces from materials, and batches with their staging block.
#include "engine/renderer/dynamic_geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/renderer/device_config.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/vertex_banks.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

// Staging state shared by BeginDynamic, DynamicPlanEdge, DynamicRestart and DrawDynamic; only one
// batch can be open at a time.
SDynamicStaging g_DynamicStaging;

namespace {

// Largest multiple of step not above value, e.g. RoundDown(10, 3) is 9.
uint32_t RoundDown(uint32_t value, uint32_t step) { return value - value % step; }

SStreamElement Element(int usage, int type, int semantic, int usageIndex = 0) {
  return {usage, usageIndex, type, 0, semantic, usageIndex};
}

// Where vertex `v` of the open batch is written: the lock for planned
// vertices, the spare slot beyond them.
uint8_t* VertexSlot(SDynamicStaging& s, uint32_t v) {
  // Planned vertices land in the lock at v * stride; v at or past planned, or no lock, gives the
  // spare slot s.block, e.g. with 6 planned, vertex 6 goes to the spare.
  return v < s.planned && s.lockBase ? s.lockBase + size_t(v) * s.stride : s.block;
}

// Vertices written in the open batch, by where its cursor stands.
uint32_t WrittenVertices(const SDynamicStaging& s) {
  if (!s.lockBase) return 0;
  // A cursor on the spare slot means every planned vertex was written; the spare vertex itself is
  // not counted.
  if (s.cursor == s.block) return s.planned;
  // Otherwise counts whole strides from the lock start, clamped to planned: a cursor 72 bytes in
  // with stride 24 means 3 vertices.
  return uint32_t(std::min<size_t>(size_t(s.cursor - s.lockBase) / s.stride, s.planned));
}

// The batch's vertices from here on go to the lock just made.
void ToLock(SDynamicStaging& s, CD3DRenderer& r, uint32_t written) {
  s.lockBase = r.m_pDynamicLock;
  s.span = size_t(s.planned) * s.stride;
  // The cursor skips the vertices already written, so after a restart it lands just past those
  // carried over.
  s.cursor = VertexSlot(s, written);
}

}  // namespace

uint32_t PlanDynamicVertices(int type, uint32_t primitives, uint32_t maxVertices) {
  switch (type) {
    case r_DYN_TRIANGLELIST:
      // A triangle list caps at a multiple of 3 that fits: 100 triangles with room for 256
      // vertices gives min(300, 255) = 255.
      return std::min(3 * primitives, RoundDown(maxVertices, 3));
    case r_DYN_TRIANGLESTRIP:
      // Strips plan primitives + 2 vertices rounded up to 8: 10 triangles need 12, planned as 16.
      return std::min((primitives + 2 + 7) & ~7u, maxVertices);
    case r_DYN_LINELIST:
      return std::min(2 * primitives, RoundDown(maxVertices, 2));
    case r_DYN_LINESTRIP:
      return std::min(primitives + 1, maxVertices);
    case r_DYN_POINTLIST:
      return std::min(primitives, maxVertices);
    default:
      return 0;
  }
}

// Inverse of the plan: 16 strip vertices give 14 triangles, and fewer than 3 give none.
uint32_t DynamicPrimitives(int type, uint32_t v) {
  switch (type) {
    case r_DYN_TRIANGLELIST:
      return v / 3;
    case r_DYN_TRIANGLESTRIP:
      return v >= 3 ? v - 2 : 0;
    case r_DYN_LINELIST:
      return v / 2;
    case r_DYN_LINESTRIP:
      return v >= 2 ? v - 1 : 0;
    case r_DYN_POINTLIST:
      return v;
    default:
      return 0;
  }
}

D3DPRIMITIVETYPE DynamicPrimitiveType(int type) {
  static const D3DPRIMITIVETYPE kTypes[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_LINELIST,
                                            D3DPT_LINESTRIP, D3DPT_POINTLIST};
  // The table is indexed by the batch type itself, so the r_DYN_* values must run from 0 to
  // r_DYN_POINTLIST in this order; anything outside falls back to a point list.
  return type >= 0 && type <= r_DYN_POINTLIST ? kTypes[type] : D3DPT_POINTLIST;
}

// --- the buffer and the built-in layouts ---

bool CD3DRenderer::CreateDynamicBuffer() {
  if (!g_pD3DDevice) return false;
  // An existing buffer is kept; either way the counters below reset so the next lock starts at
  // offset 0.
  if (!m_pDynamicVB &&
      DXFailed(g_pD3DDevice->CreateVertexBuffer(r_DYNAMIC_VB_SIZE, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                D3DPOOL_DEFAULT, &m_pDynamicVB, nullptr))) {
    // Nulls the member so a failed create never leaves a half-set pointer for later Release or
    // Lock calls.
    m_pDynamicVB = nullptr;
    Log_Printf("ERROR: Create dynamic VB failed!\n%s\n", DXErrorText());
    return false;
  }
  m_uDynamicBufferSize = r_DYNAMIC_VB_SIZE;
  m_uDynamicBufferUsed = 0;
  m_uDynamicFirstVertex = 0;
  m_pDynamicLock = nullptr;
  m_uDynamicLockBytes = 0;
  m_uDynamicBatchVertices = 0;
  m_bDynamicLocked = 0;
  return true;
}

void CD3DRenderer::ReleaseDynamicBuffer() {
  // An open batch ends without a draw.
  g_DynamicStaging.open = false;
  g_DynamicStaging.dropping = false;
  g_DynamicStaging.lockBase = nullptr;
  g_DynamicStaging.span = 0;
  g_DynamicStaging.cursor = g_DynamicStaging.block;
  if (m_pDynamicVB) {
    // A buffer still locked by an open batch is unlocked before it is released.
    if (m_bDynamicLocked) m_pDynamicVB->Unlock();
    m_pDynamicVB->Release();
    m_pDynamicVB = nullptr;
  }
  m_bDynamicLocked = 0;
  m_pDynamicLock = nullptr;
  // The cached stream 0 may be this buffer, so it is forgotten and the next surface rebinds its
  // own.
  if (m_pStreamCache[0]) m_pStreamCache[0] = nullptr;
}

bool CD3DRenderer::CreateDynamicLayouts() {
  const SStreamElement position = Element(D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, SS_POSITION);
  const SStreamElement normal = Element(D3DDECLUSAGE_NORMAL, D3DDECLTYPE_FLOAT3, SS_NORMAL);
  const SStreamElement color = Element(D3DDECLUSAGE_COLOR, D3DDECLTYPE_D3DCOLOR, SS_DIFFUSE);
  const SStreamElement tex0 = Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, SS_TEXCOORD, 0);
  const SStreamElement tex1 = Element(D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, SS_TEXCOORD, 1);
  const SStreamElement end = SStreamElement::End();
  // Each list holds up to four elements and its end marker; a row's unused slots are never read
  // past the marker.
  const SStreamElement lists[r_DYN_LAYOUT_COUNT][5] = {
      {position, end},
      {position, tex0, end},
      {position, tex0, tex1, end},
      {position, color, tex0, end},
      {position, color, end},
      {position, normal, tex0, end},
      {position, normal, color, tex0, end},
  };
  for (int i = 0; i < r_DYN_LAYOUT_COUNT; ++i) {
    // Layouts already made are skipped, so after a failure the call can be repeated and only the
    // missing ones are built.
    if (m_pDynamicLayouts[i]) continue;
    try {
      // GetVertexDeclaration reports failure by throwing; the error is logged and turned into
      // false, keeping the layouts made so far.
      m_pDynamicLayouts[i] = GetVertexDeclaration(lists[i]);
    } catch (const CEngineException& e) {
      Log_Printf("ERROR: [CD3DRenderer::CreateDynamicLayouts] layout %d: %s\n", i, e.text);
      return false;
    }
  }
  return true;
}

void CD3DRenderer::ReleaseDynamicLayouts() {
  // Every slot goes through DestroySurface, including empty ones, and is nulled so a later
  // CreateDynamicLayouts rebuilds it.
  for (CSurface*& layout : m_pDynamicLayouts) {
    DestroySurface(layout);
    layout = nullptr;
  }
}

CSurface* CD3DRenderer::GetDynamicLayout(int index) const {
  // An index outside the table gives null rather than reading past it.
  return index >= 0 && index < r_DYN_LAYOUT_COUNT ? m_pDynamicLayouts[index] : nullptr;
}

// --- dynamic surfaces ---

bool CD3DRenderer::CreateDynamicSurface(const char* name, CSurface** layout, SMaterial** outMaterial,
                                        const uint32_t* typeOverrides) {
  if (!layout) {
    Log_Printf("CD3DRenderer::CreateSurface(..): pSurface null pointer!\n");
    return false;
  }
  if (!outMaterial) {
    Log_Printf("CD3DRenderer::CreateSurface(..): pMaterial null pointer!\n");
    return false;
  }
  if (!name) name = "";
  char text[512];
  // A missing material is an exception, not a false return; false is kept for null out pointers
  // only.
  SMaterial* material = g_MaterialMgr.LoadMaterial(name, -1, false);
  if (!material) {
    std::snprintf(text, sizeof text, "CD3DRenderer::CreateDynSurface(..): cant load material '%s'", name);
    throw CEngineException(text, "RD3DDynamic", 240);
  }
  if (!material->passes[0]) {
    // The material is released before throwing so the failure does not keep a reference to it.
    g_MaterialMgr.ReleaseMaterial(material);
    std::snprintf(text, sizeof text, "CD3DRenderer::CreateDynSurface(..): material without pass '%s'", name);
    throw CEngineException(text, "RD3DDynamic", 242);
  }
  SStreamElement list[r_MAT_MAX_STREAMS];
  int count = 0;
  // Copies at most r_MAT_MAX_STREAMS - 1 streams so the end marker always fits.
  for (; count < material->num_streams && count < r_MAT_MAX_STREAMS - 1; ++count)
    list[count] = material->streams[size_t(count)];
  list[count] = SStreamElement::End();
  // Overrides match by semantic only; the list ends at a triple with any -1.
  for (const uint32_t* o = typeOverrides; o && o[0] != ~0u && o[1] != ~0u && o[2] != ~0u; o += 3)
    for (int k = 0; k < count; ++k)
      if (list[k].semantic == int32_t(o[0])) list[k].type = int32_t(o[2]);
  // If the declaration cannot be made the material is released and the exception passes on, so the
  // caller never receives it.
  try {
    *layout = GetVertexDeclaration(list);
  } catch (...) {
    g_MaterialMgr.ReleaseMaterial(material);
    throw;
  }
  *outMaterial = material;
  return true;
}

// --- batches ---

bool CD3DRenderer::LockDynamicBatch() {
  m_pDynamicLock = nullptr;
  m_bDynamicLocked = 0;
  const uint64_t stride = g_DynamicStaging.stride;
  const uint64_t locked = m_uDynamicLockBytes;
  uint64_t used = m_uDynamicBufferUsed;
  // The batch starts on an even vertex: with stride 24 and 100 bytes used, first = (100 + 47) / 48
  // * 2 = 6 and padding = 6 * 24 - 100 = 44 bytes.
  uint64_t first = (used + 2 * stride - 1) / (2 * stride) * 2;
  uint64_t padding = first * stride - used;
  DWORD flags = D3DLOCK_NOOVERWRITE;
  // When padding and the batch do not fit behind what is used, the buffer is discarded and the
  // batch starts at offset 0.
  if (padding + locked + used > r_DYNAMIC_VB_SIZE) {
    used = first = padding = 0;
    flags = D3DLOCK_DISCARD;
  }
  void* data = nullptr;
  const HRESULT hr = m_pDynamicVB ? m_pDynamicVB->Lock(UINT(used), UINT(padding + locked), &data, flags)
                                  : D3DERR_INVALIDCALL;
  if (DXFailed(hr) || !data) {
    // A lock that succeeded but gave no pointer is still undone so the buffer is not left locked.
    if (SUCCEEDED(hr)) m_pDynamicVB->Unlock();
    Log_Printf("ERROR: Lock dynamic VB failed!\n%s\n", DXErrorText());
    return false;
  }
  m_bDynamicLocked = 1;
  // The lock begins at the old used offset, so the batch pointer skips the padding to reach the
  // aligned first vertex.
  m_pDynamicLock = static_cast<uint8_t*>(data) + padding;
  m_uDynamicFirstVertex = uint32_t(first);
  m_uDynamicBufferUsed = uint32_t(used + padding + locked);
  return true;
}

bool CD3DRenderer::BeginDynamic(CSurface* layout, SMaterial* material, int type, uint32_t primitiveCount) {
  SDynamicStaging& s = g_DynamicStaging;
  if (s.open) {
    Log_Printf("ERROR: [CD3DRenderer::BeginDynamic] a batch is open already\n");
    return false;
  }
  if (!layout || !material || !layout->decl) {
    Log_Printf("ERROR: [CD3DRenderer::BeginDynamic] no layout or material\n");
    return false;
  }
  const uint32_t stride = layout->layout.stride;
  if (stride == 0 || stride > r_STAGING_MAX_STRIDE) {
    Log_Printf("ERROR: [CD3DRenderer::BeginDynamic] vertex stride %u does not fit the staging block\n", stride);
    return false;
  }
  if (type < r_DYN_TRIANGLELIST || type > r_DYN_POINTLIST) {
    Log_Printf("ERROR: [CD3DRenderer::BeginDynamic] unknown primitive type %d\n", type);
    return false;
  }
  // A count of 0 asks for the default batch size.
  uint32_t n = primitiveCount == 0 ? r_DYNAMIC_DEFAULT_PRIMITIVES : primitiveCount;
  if (n > r_DYNAMIC_MAX_PRIMITIVES) n = r_DYNAMIC_MAX_PRIMITIVES;
  // No batch may lock more than the buffer.
  const uint32_t maxVertices = RoundDown(r_DYNAMIC_VB_SIZE / stride, r_STAGING_VERTICES);
  const uint32_t planned = PlanDynamicVertices(type, n, maxVertices);
  // The lock is sized for the plan rounded up to 8 vertices: a 255-vertex plan locks 256.
  const uint32_t rounded = (planned + 7) & ~7u;

  s.stride = stride;
  m_uDynamicLockBytes = rounded * stride;
  if (!LockDynamicBatch()) return false;
  m_iDynamicBatchType = type;
  m_pDynamicBatchLayout = layout;
  m_pDynamicBatchMaterial = material;
  m_uDynamicBatchVertices = rounded;
  // Strip plans are already rounded up to 8 unless capped, so strips may fill the whole lock;
  // other types keep the exact plan so the vertex after it goes to the spare slot and triggers a
  // restart.
  s.planned = type == r_DYN_TRIANGLESTRIP ? rounded : planned;
  s.offsets = layout->layout;
  ToLock(s, *this, 0);
  // The batch opens only after the lock succeeded, so a failed lock leaves no open batch.
  s.open = true;
  s.dropping = false;
  return true;
}

namespace {

// Draws what is planned when a vertex overflows into the spare slot, locks a fresh span and copies
// in the vertices the next batch must repeat.
void DynamicRestart() {
  SDynamicStaging& s = g_DynamicStaging;
  CD3DRenderer* r = g_pD3DRenderer;
  const uint32_t stride = s.stride;
  // The vertex just written (in the spare slot) and the two drawn before it.
  uint8_t carried[3][r_STAGING_MAX_STRIDE];
  std::memcpy(carried[2], VertexSlot(s, s.planned), stride);
  if (s.planned >= 1) std::memcpy(carried[1], VertexSlot(s, s.planned - 1), stride);
  if (s.planned >= 2) std::memcpy(carried[0], VertexSlot(s, s.planned - 2), stride);

  // DrawDynamic closes the batch and unlocks; the batch is reopened at once because the caller is
  // still writing.
  r->DrawDynamic();
  s.open = true;
  if (!r->LockDynamicBatch()) {
    // Vertices are dropped until DrawDynamic.
    s.dropping = true;
    return;
  }
  // Lists only carry the overflow vertex, line strips also the last drawn one to keep the line
  // joined, and triangle strips the last two drawn as well.
  uint32_t keep = 1;
  if (r->m_iDynamicBatchType == r_DYN_TRIANGLESTRIP) keep = 3;
  if (r->m_iDynamicBatchType == r_DYN_LINESTRIP) keep = 2;
  // lockBase is set before copying so VertexSlot targets the new lock; with keep 2 the copies come
  // from carried[1] and carried[2].
  s.lockBase = r->m_pDynamicLock;
  for (uint32_t k = 0; k < keep; ++k) std::memcpy(VertexSlot(s, k), carried[3 - keep + k], stride);
  ToLock(s, *r, keep);
}

}  // namespace

// Called when the writer's pointer reaches the end of the plan; returns where the next vertex
// goes, or the same pointer when no batch is open or vertices are being dropped.
uint8_t* DynamicPlanEdge(uint8_t* vertex) {
  SDynamicStaging& s = g_DynamicStaging;
  if (!s.open || s.dropping) return vertex;
  // A vertex written in the spare slot means the plan overflowed, so the batch is drawn and
  // restarted.
  if (vertex == s.block) {
    s.cursor = vertex;
    DynamicRestart();
  } else {
    // The last planned vertex: the next goes to the spare slot.
    s.cursor = s.block;
  }
  return s.cursor;
}

void CD3DRenderer::DrawDynamic() {
  SDynamicStaging& s = g_DynamicStaging;
  if (!s.open) return;
  s.open = false;
  const bool dropped = s.dropping;
  // Counted before lockBase is cleared, since WrittenVertices needs it.
  const uint32_t written = WrittenVertices(s);
  s.dropping = false;
  s.lockBase = nullptr;
  s.span = 0;
  if (m_bDynamicLocked) {
    m_pDynamicVB->Unlock();
    m_bDynamicLocked = 0;
  }
  m_pDynamicLock = nullptr;
  s.cursor = s.block;
  // A batch that lost its lock draws nothing and does not advance the first vertex.
  if (dropped) return;
  const uint32_t primitives = DynamicPrimitives(m_iDynamicBatchType, written);
  if (primitives > 0) {
    SetCurrentMaterial(m_pDynamicBatchMaterial);
    DrawWithPasses(nullptr, primitives);
  }
  // Advances by the whole locked vertex count, not the written one; LockDynamicBatch recomputes
  // the first vertex from the bytes used anyway.
  m_uDynamicFirstVertex += m_uDynamicBatchVertices;
}

void CD3DRenderer::DrawDynamicPass(uint32_t primitives) {
  // Binds the dynamic buffer at offset 0 with the open batch's stride; the batch's place comes
  // from the first-vertex index in DrawPrimitive.
  g_pD3DDevice->SetStreamSource(0, m_pDynamicVB, 0, g_DynamicStaging.stride);
  ++m_iStatStreamChanges;
  // The next surface binds stream 0 again.
  m_pStreamCache[0] = nullptr;
  IDirect3DVertexDeclaration9* decl = m_pDynamicBatchLayout->decl->full;
  // The forced-states tweak re-sets the declaration even when the cache says it is current.
  if (decl != m_pDeclarationCache || (m_uTweaks & r_TWEAK_FORCE_RS_ALL)) {
    ++m_iStatDeclarationChanges;
    if (DXFailed(g_pD3DDevice->SetVertexDeclaration(decl))) {
      Log_Printf("FATAL ERROR SetVertexDeclaration failed (%s)\n", DXErrorText());
      // Clearing the cache on failure makes the next pass try setting the declaration again.
      m_pDeclarationCache = nullptr;
    } else {
      m_pDeclarationCache = decl;
    }
  }
  // With plain draws turned off nothing is submitted, yet the triangle and batch counters below
  // still grow.
  if (!m_bNoPlainDraws)
    g_pD3DDevice->DrawPrimitive(DynamicPrimitiveType(m_iDynamicBatchType), m_uDynamicFirstVertex, primitives);
  m_iStatTriangles += int(primitives);
  ++m_iStatBatches;
}
