// Dynamic geometry: batches of vertices written into the one shared dynamic
// vertex buffer. A writer calls BeginDynamic, writes each vertex's
// attributes at g_DynamicStaging.cursor + the batch's offsets (only those
// that are >= 0), calls NextDynamicVertex after each vertex, and ends with
// DrawDynamic. Planned vertices go straight into the locked buffer; the one
// beyond the plan goes to a spare slot, and the batch is drawn and restarted
// with it without the writer noticing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"

// Batch types of BeginDynamic.
enum {
  r_DYN_TRIANGLELIST = 0,
  r_DYN_TRIANGLESTRIP = 1,
  r_DYN_LINELIST = 2,
  r_DYN_LINESTRIP = 3,
  r_DYN_POINTLIST = 4,
};

// The built-in layouts, made at Initialize in this order.
enum {
  r_DYN_LAYOUT_P = 0,       // position
  r_DYN_LAYOUT_PT = 1,      // position, texcoord 0
  r_DYN_LAYOUT_PTT = 2,     // position, texcoord 0, texcoord 1
  r_DYN_LAYOUT_PCT = 3,     // position, colour, texcoord 0
  r_DYN_LAYOUT_PC = 4,      // position, colour
  r_DYN_LAYOUT_PNT = 5,     // position, normal, texcoord 0
  r_DYN_LAYOUT_PNCT = 6,    // position, normal, colour, texcoord 0
  r_DYN_LAYOUT_COUNT = 7,
};

enum : uint32_t {
  r_DYNAMIC_VB_SIZE = 0x40000,
  r_DYNAMIC_MAX_PRIMITIVES = 1024,
  r_DYNAMIC_DEFAULT_PRIMITIVES = 256,
  r_STAGING_VERTICES = 8,
  r_STAGING_BYTES = 1800,
  r_STAGING_MAX_STRIDE = r_STAGING_BYTES / r_STAGING_VERTICES,
};

// The process-wide state of the one open batch.
struct SDynamicStaging {
  alignas(16) uint8_t block[r_STAGING_BYTES];  // the spare slot beyond the plan
  uint8_t* cursor = block;     // where the current vertex is written
  uint32_t stride = 0;
  uint32_t planned = 0;        // vertices the batch holds before a restart
  uint8_t* lockBase = nullptr; // the batch's vertices in the locked buffer
  size_t span = 0;             // planned x stride while vertices go to the lock, else 0
  SDynamicLayout offsets;      // of the batch's layout
  bool open = false;           // between BeginDynamic and DrawDynamic
  bool dropping = false;       // a restart could not lock: vertices are dropped
};
extern SDynamicStaging g_DynamicStaging;

// Planned vertices of a batch of `type` for `primitives` (already limited to
// 1..1024), at most `maxVertices` (a multiple of 8) and still whole
// primitives; 0 for an unknown type.
uint32_t PlanDynamicVertices(int type, uint32_t primitives, uint32_t maxVertices);
// Primitives drawn from `vertices` of `type`; 0 when they make none.
uint32_t DynamicPrimitives(int type, uint32_t vertices);
// D3DPRIMITIVETYPE of a batch type.
D3DPRIMITIVETYPE DynamicPrimitiveType(int type);

// The slow path of NextDynamicVertex: the last planned vertex, the one
// beyond the plan (a restart) and batches that are not open or drop.
uint8_t* DynamicPlanEdge(uint8_t* vertex);

inline uint8_t* CD3DRenderer::NextDynamicVertex(uint8_t* vertex) {
  const SDynamicStaging& s = g_DynamicStaging;
  uint8_t* next = vertex + s.stride;
  if (reinterpret_cast<uintptr_t>(next) - reinterpret_cast<uintptr_t>(s.lockBase) < s.span) return next;
  return DynamicPlanEdge(vertex);
}

inline void CD3DRenderer::NextDynamicVertex() {
  g_DynamicStaging.cursor = NextDynamicVertex(g_DynamicStaging.cursor);
}
