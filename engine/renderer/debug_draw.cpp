/*
 * Debug lines and points gather in the global lists until a flush hook queues each list with the
 * renderer's line or point surface and material. The flush then calls Render, which writes the
 * whole list as one dynamic batch and empties it. DebugRender copies a box and a matrix into a
 * heap record and has the debug model render with g_DebugEntity. CDebugEntity::Render then builds
 * the world matrix from that record and swaps in a single camera light. It saves the renderer's
 * light table once, so that RestoreLights can put it back. Records live until r_FreeDebugRecords
 * runs.
 */
#include "engine/renderer/debug_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/model/file3da.h"
#include "engine/renderer/camera.h"
#include "engine/renderer/color_pack.h"
#include "engine/renderer/debug_draw_vertices.h"
#include "engine/renderer/dynamic_geometry.h"
#include "engine/renderer/light.h"
#include "engine/renderer/renderer_d3d.h"
#include "shared/log/engine_exception.h"
#include "shared/math/vector3.h"

CLineList g_LineList;
CPointList g_PointList;
CDebugEntity g_DebugEntity;

namespace {

// Each record sits on the heap, so the pointer handed out stays valid while the vector grows,
// until the vector is cleared.
std::vector<std::unique_ptr<SDebugModelRecord>> g_DebugRecords;

// One vertex of the open batch: colour, then position.
void WriteColoredVertex(CD3DRenderer* r, uint32_t color, const float* position) {
  SDynamicStaging& s = g_DynamicStaging;
  // A negative offset means the layout has no such element, and that write is skipped.
  if (s.offsets.color[0][0] >= 0) std::memcpy(s.cursor + s.offsets.color[0][0], &color, sizeof color);
  if (s.offsets.position[1] >= 0) std::memcpy(s.cursor + s.offsets.position[1], position, 3 * sizeof(float));
  r->NextDynamicVertex();
}

// Opens the batch and resets the world matrix; false when the batch is
// refused (the list is then kept).
bool BeginColoredBatch(CD3DRenderer* r, SDrawRequest* request, int type, size_t primitives) {
  if (!r->BeginDynamic(request->surface, request->material, type, static_cast<uint32_t>(primitives))) return false;
  // Positions are written untransformed, so the world matrix must be identity. The dirty flag
  // makes the renderer send the new matrix.
  r->m_mWorld = IdentityMatrix;
  r->m_uMatrixDirty |= r_WORLD_CHANGED;
  return true;
}

// Whole lines the open batch takes at `vertex` in its lock before the plan's
// last vertex, which goes through NextDynamicVertex.
size_t LinesBeforePlanEdge(const SDynamicStaging& s, const uint8_t* vertex) {
  // `at` is the byte offset of `vertex` inside the lock, and one vertex slot is held back for
  // NextDynamicVertex. For example, with span 160 and stride 16, an offset of 0 gives (10 - 1) / 2
  // = 4 lines and an offset of 32 gives (8 - 1) / 2 = 3. A null lock or an offset past the span
  // gives 0, and the per-vertex path then takes over.
  const uintptr_t at = reinterpret_cast<uintptr_t>(vertex) - reinterpret_cast<uintptr_t>(s.lockBase);
  if (!s.lockBase || at >= s.span) return 0;
  return ((s.span - at) / s.stride - 1) / 2;
}

// The common layout: position at 0, colour at 12, 16 bytes a vertex. A
// line's second vertex then lies in the line as it is (`to`, `color`).
bool IsPackedLineLayout(const SDynamicStaging& s) {
  // WritePackedLineVertices assumes exactly this layout, so the bulk path is only used when it
  // holds.
  return s.offsets.position[1] == 0 && s.offsets.color[0][0] == 12 && s.stride == 16;
}

void Queue(CSurface* surface, SMaterial* material, CEntity* list) {
  // Nothing is queued without a renderer, surface and material. The list is not cleared here, so
  // its contents wait for a later flush.
  if (g_pD3DRenderer && surface && material) g_pD3DRenderer->AddToRenderList(surface, material, list, nullptr, false);
}

}  // namespace

// Color compares the raw bytes of the four floats, so 0.0 and -0.0 count as different colours and
// trigger a repack.
void CLineList::Repack(const float* rgba) {
  std::memcpy(m_LastRGBA, rgba, sizeof m_LastRGBA);
  m_LastColor = PackColorARGB(rgba[0], rgba[1], rgba[2], rgba[3]);
}

uint32_t CLineList::Render(SDrawRequest* request) {
  CD3DRenderer* r = g_pD3DRenderer;
  // An empty list or a refused batch returns without clearing, so the lines are kept for the next
  // flush.
  if (!r || m_Lines.empty() || !BeginColoredBatch(r, request, r_DYN_LINELIST, m_Lines.size())) return 0;
  SDynamicStaging& s = g_DynamicStaging;
  const int color = s.offsets.color[0][0], position = s.offsets.position[1];
  // When the layout lacks colour or position, every vertex goes through WriteColoredVertex, which
  // skips the missing element.
  if (color < 0 || position < 0) {
    for (const SLine& line : m_Lines) {
      WriteColoredVertex(r, line.color, line.from);
      WriteColoredVertex(r, line.color, line.to);
    }
  } else {
    const bool packed = IsPackedLineLayout(s);
    uint8_t* vertex = s.cursor;
    const SLine* line = m_Lines.data();
    const SLine* const end = line + m_Lines.size();
    while (line != end) {
      // Whole lines are written in bulk at 32 bytes each (two 16-byte vertices). The line at the
      // edge of the plan, or every line when the layout is not packed, goes vertex by vertex
      // through NextDynamicVertex, which returns where the next vertex goes.
      if (packed) {
        const size_t run = std::min(LinesBeforePlanEdge(s, vertex), size_t(end - line));
        WritePackedLineVertices(vertex, line, run);
        vertex += run * 32;
        line += run;
        if (line == end) break;
      }
      std::memcpy(vertex + color, &line->color, sizeof line->color);
      std::memcpy(vertex + position, line->from, sizeof line->from);
      vertex = r->NextDynamicVertex(vertex);
      std::memcpy(vertex + color, &line->color, sizeof line->color);
      std::memcpy(vertex + position, line->to, sizeof line->to);
      vertex = r->NextDynamicVertex(vertex);
      ++line;
    }
    // Written back so the staging state matches what was written directly through `vertex`.
    s.cursor = vertex;
  }
  r->DrawDynamic();
  // The list is cleared only after a successful draw.
  m_Lines.clear();
  return 0;
}

uint32_t CPointList::Render(SDrawRequest* request) {
  CD3DRenderer* r = g_pD3DRenderer;
  if (!r || m_Points.empty()) return 0;
  const float size = 2.0f;
  DWORD bits;
  // D3DRS_POINTSIZE takes the bits of a float in a DWORD, so 2.0f is copied rather than converted.
  // The state is set even if the batch is later refused.
  std::memcpy(&bits, &size, sizeof bits);
  r->SetRenderState(D3DRS_POINTSIZE, bits);
  if (!BeginColoredBatch(r, request, r_DYN_POINTLIST, m_Points.size())) return 0;
  for (const SPoint& point : m_Points) WriteColoredVertex(r, point.color, point.position);
  r->DrawDynamic();
  m_Points.clear();
  return 0;
}

void r_QueueDebugLines() {
  if (!g_LineList.m_Lines.empty() && g_pD3DRenderer)
    Queue(g_pD3DRenderer->m_pLineSurface, g_pD3DRenderer->m_pLineMaterial, &g_LineList);
}

void r_QueueDebugPoints() {
  if (!g_PointList.m_Points.empty() && g_pD3DRenderer)
    Queue(g_pD3DRenderer->m_pPointSurface, g_pD3DRenderer->m_pPointMaterial, &g_PointList);
}

SDebugModelRecord* r_NewDebugRecord() {
  g_DebugRecords.push_back(std::make_unique<SDebugModelRecord>());
  return g_DebugRecords.back().get();
}

void r_FreeDebugRecords() { g_DebugRecords.clear(); }

void r_ClearDebugLists() {
  g_LineList.m_Lines.clear();
  g_PointList.m_Points.clear();
  r_FreeDebugRecords();
}

void CD3DRenderer::DebugRender(int kind, const float* boxMin, const float* boxMax, const Matrix4* matrix) {
  // Compared unsigned: a negative kind is unknown too.
  if (static_cast<unsigned>(kind) >= r_DEBUG_MODELS)
    throw CEngineException("CD3DRenderer::DebugRender(..): Unknown debug primitive!", ".\\Renderer.cpp", 278);
  CFile3DA* model = m_pDebugModels[kind];
  // A kind with no loaded model draws nothing and makes no record.
  if (!model) return;
  SDebugModelRecord* record = r_NewDebugRecord();
  std::memcpy(record->boxMin, boxMin, sizeof record->boxMin);
  std::memcpy(record->boxMax, boxMax, sizeof record->boxMax);
  record->matrix = *matrix;
  // The record reaches CDebugEntity::Render as the request's user pointer. boxMin and boxMax must
  // each hold 3 floats, and `matrix` must not be null.
  model->Render(0.0f, &g_DebugEntity, record, 0);
}

uint32_t CDebugEntity::Render(SDrawRequest* request) {
  // One static light is shared by every debug request. `lights` is the one-entry list SetLights
  // takes.
  static CLight light;
  static CLight* lights[1] = {&light};
  CD3DRenderer* r = g_pD3DRenderer;
  const auto* record = static_cast<const SDebugModelRecord*>(request->user);
  if (!r || !record) return 0;

  // This works out the centre and the half extents, enlarged by 7 %. For example, min (0,0,0) and
  // max (2,4,6) give centre (1,2,3) and half extents (1.07, 2.14, 3.21).
  float c[3], h[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = (record->boxMin[i] + record->boxMax[i]) * 0.5f;
    h[i] = (record->boxMax[i] - record->boxMin[i]) * 0.5f * 1.07f;
  }
  Matrix4 world = record->matrix;
  world.Translate(c[0], c[1], c[2]);
  world.PreScale(h[0], h[1], h[2]);
  r->m_mWorld = world;
  r->m_uMatrixDirty |= r_WORLD_CHANGED;

  // Lit along the view direction of the camera in use.
  const CCamera* camera = r->m_pCamera ? r->m_pCamera : r->m_pParkedCamera;
  Vector3 direction = {0.0f, 0.0f, -1.0f};
  // Uses the camera's world third row, negated; with no camera the light points along (0,0,-1).
  if (camera) direction = {-camera->m_mWorld.m[2][0], -camera->m_mWorld.m[2][1], -camera->m_mWorld.m[2][2]};
  light.SetDirectional(&direction);
  light.m_fRed = light.m_fGreen = light.m_fBlue = light.m_fAlpha = 1.0f;
  // Only the first request since the last restore saves the table, so later requests do not
  // overwrite the saved caller's lights.
  if (!m_bSaved) {
    std::memcpy(m_SavedTable, r->m_pLightTable, sizeof m_SavedTable);
    m_bSaved = true;
  }
  r->SetLights(lights, 1);
  return 0;
}

void CDebugEntity::RestoreLights(CD3DRenderer* r) {
  // The flag is cleared first, so a second call does nothing.
  if (!m_bSaved) return;
  m_bSaved = false;
  CLight* list[6 * 8];
  int count = 0;
  for (int kind = 0; kind < 6; ++kind)
    for (int i = 0; i < 8 && m_SavedTable[kind][i]; ++i) list[count++] = m_SavedTable[kind][i];
  r->SetLights(list, count);
}
