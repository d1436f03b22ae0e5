// Debug primitives: coloured lines and points collected during a frame and
// drawn by the render-list flush, and the debug models drawn around a box
// with a matrix (CD3DRenderer::DebugRender).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/renderer/render_list.h"
#include "shared/math/matrix4.h"

// Colours are 32-bit ARGB (D3DCOLOR).
struct SLine {
  float from[3];
  float to[3];
  uint32_t color;
};

struct SPoint {
  float position[3];
  uint32_t color;
};

// The lines of the frame; Render draws them as one line-list batch and
// empties the list.
class CLineList : public CEntity {
 public:
  uint32_t Render(SDrawRequest* request) override;
  // `rgba` packed; lines come in runs of one colour, so the last packing is
  // kept by the bits of its four floats.
  uint32_t Color(const float* rgba) {
    if (std::memcmp(m_LastRGBA, rgba, sizeof m_LastRGBA) != 0) Repack(rgba);
    return m_LastColor;
  }
  std::vector<SLine> m_Lines;

 private:
  void Repack(const float* rgba);
  float m_LastRGBA[4] = {};
  uint32_t m_LastColor = 0;
};

// The same for points, drawn 2 pixels wide.
class CPointList : public CEntity {
 public:
  uint32_t Render(SDrawRequest* request) override;
  std::vector<SPoint> m_Points;
};

extern CLineList g_LineList;
extern CPointList g_PointList;

// What one DebugRender call draws around: a box and a matrix.
struct SDebugModelRecord {
  float boxMin[3];
  float boxMax[3];
  Matrix4 matrix;
};

class CD3DRenderer;
class CLight;

// Draws every debug model request: the unit shape scaled to the record's
// box (7 % larger) and placed by its matrix, lit from the camera.
class CDebugEntity : public CEntity {
 public:
  uint32_t Render(SDrawRequest* request) override;
  // Puts back the lights the debug light replaced (the flush calls it at
  // each request of another entity), so what draws after the debug models
  // keeps the caller's lights.
  void RestoreLights(CD3DRenderer* r);
  // The flush ended: nothing to put back.
  void ForgetLights() { m_bSaved = false; }

 private:
  bool m_bSaved = false;
  CLight* m_SavedTable[6][8] = {};
};

extern CDebugEntity g_DebugEntity;

// Queues a line from `from` to `to` (x, y, z each) in colour `rgba` (floats
// 0 to 1). Inline: callers add lines in loops, where a call per line costs
// more than the line.
inline void r_AddDebugLine(const float* from, const float* to, const float* rgba) {
  // The list is reached through a register: a store is forwarded to the next
  // line's load of the end pointer at once when both use a register and an
  // offset, but several cycles late for a fixed (rip-relative) address.
  CLineList* list = &g_LineList;
  asm("" : "+r"(list));
  const SLine line = {{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, list->Color(rgba)};
  list->m_Lines.push_back(line);
}

// Flush hooks, called by FlushRenderList before it sorts: queue the line
// list and the point list with their surfaces and materials when they hold
// anything. Without a surface or material the lists wait for a later flush.
void r_QueueDebugLines();
void r_QueueDebugPoints();

// A record that lives until the end of the next flush: a model with several
// meshes queues several requests that share it.
SDebugModelRecord* r_NewDebugRecord();
// Called when a flush ends: frees every record made so far.
void r_FreeDebugRecords();
// Called at renderer shutdown: drops lines and points no flush drew, so a
// later renderer does not draw them.
void r_ClearDebugLists();
