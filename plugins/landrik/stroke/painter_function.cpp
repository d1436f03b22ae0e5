/*
 * Turns mouse picks into painter steps. Start and OnMouseMove pick the terrain point under the
 * cursor. EvaluateOperationPoints turns the distance travelled so far into a fade. DoOperationAux
 * gathers the brush's vertices, weights and masks them, and lets the subclass's DoOperation
 * propose new heights. Those heights are written back only when DoOperation returns true. m_last
 * and m_length carry the stroke between calls, so Start has to run before the moves of a stroke
 * for the length to begin at zero.
 */
#include "plugins/landrik/stroke/painter_function.h"

#include <cmath>

#include "platform/host/editor_app.h"
#include "platform/mfc/geometry.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/log/log.h"

namespace Landrik {
namespace {

// Measures in all three axes, so a climb or drop under the cursor lengthens the stroke as well as
// ground travel does.
float Distance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The host's picking takes a CPoint, so the POINT is copied into one. A missing app or point
// returns false before any pick is made.
bool PickTerrain(int view, const POINT* point, unsigned flags, Vector3* out) {
  IEditorApp* app = HostLink().GetApp();
  if (!app || !point) return false;
  const CPoint at(*point);
  return app->PickTerrainPoint(view, &at, flags, out);
}

// A pick that fails leaves no last point, so the first move that lands on
// the terrain starts the fade afresh.
void CPainterFunction::Start(ITerrainModification*, ILandrikBrush*, int view, const POINT* point, unsigned flags) {
  m_length = 0.0f;
  m_last = Vector3{-1, -1, -1};
  Vector3 picked;
  if (!PickTerrain(view, point, flags, &picked)) return;
  m_last = picked;
  OnInitialTerrainPointCalculated(m_last);
}

void CPainterFunction::OnMouseMove(ITerrainModification* modification, ILandrikBrush* brush, int view,
                                   const POINT* point, unsigned flags, uintptr_t, const POINT*) {
  Vector3 p;
  if (!PickTerrain(view, point, flags, &p)) return;
  // A negative x is the mark for "no last point", left by Start when its pick missed. The first
  // move that lands restarts the stroke from here, so the distance for this step comes out as
  // zero.
  if (m_last.x < 0.0f) {
    m_length = 0.0f;
    m_last = p;
    OnInitialTerrainPointCalculated(p);
  }
  // The step runs before m_length and m_last are updated, because the fade is the distance from
  // the previous point plus the length already travelled.
  EvaluateOperationPoints(modification, brush, p);
  m_length += Distance(p, m_last);
  m_last = p;
}

void CPainterFunction::EvaluateOperationPoints(ITerrainModification* modification, ILandrikBrush* brush,
                                               const Vector3& point) {
  if (!brush) {
    Log_Printf("[CPainterFunction::EvaluateOperationPoints] no brush\n");
    return;
  }
  const float fadeFactor = brush->GetFadeFactor();
  float fade = 1.0f;
  // A fade factor of zero or less disables fading. Otherwise, with factor 100, m_length 30 and a
  // distance of 20, s is 50 and fade is 0.5. Once s reaches 100, fade is 0, but steps still run.
  if (fadeFactor > 0.0f) {
    const float s = Distance(point, m_last) + m_length;
    fade = s >= fadeFactor ? 0.0f : 1.0f - s / fadeFactor;
  }
  DoOperationAux(modification, brush, point.x, point.z, fade);
}

void CPainterFunction::DoOperationAux(ITerrainModification* modification, ILandrikBrush* brush, float x, float z,
                                      float fade) {
  if (!modification || !brush) {
    Log_Printf("[CPainterFunction::DoOperationAux] no interfaces\n");
    return;
  }
  MinMaxBox work, marker;
  // The brush fills two boxes around (x, z), both bounded by the terrain sizes: the work box of
  // vertices to read, and the marker box that is handed to the modification for display.
  brush->GetBoxes(&work, x, z, &marker, modification->GetXSize(), modification->GetZSize());
  modification->SetMarkerBox(&marker);
  // m_set is reused from step to step, so it must be emptied before it is filled, or vertices from
  // the previous step would be carried over.
  m_set.Reset();
  // This chooses between heights already changed during the stroke (destination) and the heights
  // from the start of the stroke (source).
  if (GetDstVerts())
    modification->GetDstVerts(&work, &m_set);
  else
    modification->GetSrcVerts(&work, &m_set);
  const Vector3 center{x, 0.0f, z};
  brush->ComputeWeights(&m_set, &center);
  MinMaxBox extents;
  modification->GetTerrainExtents(&extents);
  brush->ApplyMask(&m_set, &extents);
  // The fade travels to the subclass inside the operation; each subclass scales its own change by
  // it.
  SPainterOperation operation{x, z, &m_set, brush, modification, fade};
  // When DoOperation returns false, the step leaves the terrain untouched, although the marker box
  // has already been set.
  if (DoOperation(&operation)) modification->SetVerts(&m_set, this);
}

// The base rule for combining heights: keep whichever of current and proposed lies farther from
// the source.
float CPainterFunction::Choose(float source, float current, float proposed) {
  return KeepFarther(source, current, proposed);
}

}  // namespace Landrik
