/*
 * Gives point functions their stroke handling. The first successful pick fixes the work and marker
 * boxes and sets m_found. Later moves reuse those boxes, weight the vertices around the marker's
 * centre, pass the vertical mouse movement to DoOperation and always write the result back. Point
 * height lowers the area by the movement times the weight. Two-point functions keep the press
 * point and the latest point, and call Process once, at a release that lands on the terrain.
 */
#include "plugins/landrik/stroke/point_function.h"

#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/resources.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/log/log.h"

namespace Landrik {

// Point stroke

void CPointFunction::Start(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                           unsigned flags) {
  if (!brush) {
    Log_Printf("[CPointFunction::Start] no brush interface\n");
    return;
  }
  if (!modification) {
    Log_Printf("[CPointFunction::Start] no modification interface\n");
    return;
  }
  FindInitialExtents(modification, brush, view, point, flags);
}

void CPointFunction::FindInitialExtents(ITerrainModification* modification, ILandrikBrush* brush, int view,
                                        const POINT* point, unsigned flags) {
  // Cleared first, so that a failed pick leaves the function still looking for its area on later
  // moves.
  m_found = false;
  if (!brush) {
    Log_Printf("[CPointFunction::FindInitialExtents] no brush interface\n");
    return;
  }
  if (!modification) {
    Log_Printf("[CPointFunction::FindInitialExtents] no modification interface\n");
    return;
  }
  Vector3 picked;
  if (!PickTerrain(view, point, flags, &picked)) return;
  brush->GetBoxes(&m_work, picked.x, picked.z, &m_marker, modification->GetXSize(), modification->GetZSize());
  modification->SetMarkerBox(&m_marker);
  m_found = true;
}

void CPointFunction::OnMouseMove(ITerrainModification* modification, ILandrikBrush* brush, int view,
                                 const POINT* point, unsigned flags, uintptr_t, const POINT* movement) {
  if (!brush) {
    Log_Printf("[CPointFunction::OnMouseMove] no brush interface\n");
    return;
  }
  if (!modification) {
    Log_Printf("[CPointFunction::OnMouseMove] no modification interface\n");
    return;
  }
  // Moves retry the pick until one hits; the move that finds the area changes nothing itself.
  if (!m_found) {
    FindInitialExtents(modification, brush, view, point, flags);
    return;
  }
  // The centre of the marker box serves as the brush centre for every move of the stroke.
  const float x = (m_marker.min.x + m_marker.max.x) * 0.5f;
  const float z = (m_marker.min.z + m_marker.max.z) * 0.5f;
  m_set.Reset();
  // Reads destination heights, so each move builds on the result of the moves before it.
  modification->GetDstVerts(&m_work, &m_set);
  const Vector3 center{x, 0.0f, z};
  brush->ComputeWeights(&m_set, &center);
  MinMaxBox extents;
  modification->GetTerrainExtents(&extents);
  brush->ApplyMask(&m_set, &extents);
  // A missing movement counts as zero.
  SPointOperation operation{brush, x, z, &m_set, movement ? static_cast<int>(movement->y) : 0};
  DoOperation(&operation);
  // DoOperation returns nothing here, so the set is always written back.
  modification->SetVerts(&m_set, this);
}

CPointHeightFunction::CPointHeightFunction()
    : CPointFunction({"[CPointHeightFunction::Save] no class name\n", "[CPointHeightFunction::SetCursor] no cursor\n"},
                     IDC_CURSOR_POINT_HEIGHT) {}

void CPointHeightFunction::DoOperation(SPointOperation* op) {
  const float movement = static_cast<float>(op->movement);
  // Screen y grows downward, so dragging up gives a negative movement and raises the area. A
  // movement of −5 with weight 0.5 adds 2.5.
  for (SVertData& v : op->set->valid) v.y -= movement * v.weight;
}

// Two-point stroke

void CTwoPointsFunction::Start(ITerrainModification*, ILandrikBrush*, int view, const POINT* point,
                               unsigned flags) {
  // −1 marks a point that is not yet set.
  m_first = m_second = Vector3{-1, -1, -1};
  Vector3 picked;
  if (PickTerrain(view, point, flags, &picked)) m_first = m_second = picked;
}

void CTwoPointsFunction::OnMouseMove(ITerrainModification*, ILandrikBrush*, int view, const POINT* point,
                                     unsigned flags, uintptr_t, const POINT*) {
  Vector3 picked;
  if (!PickTerrain(view, point, flags, &picked)) return;
  // If the press missed the terrain, the first move that lands becomes the start point.
  if (m_first.x < 0.0f) m_first = picked;
  m_second = picked;
}

void CTwoPointsFunction::End(ITerrainModification* modification, ILandrikBrush* brush, int view, const POINT* point,
                             unsigned flags) {
  Vector3 picked;
  // A release off the terrain runs no Process.
  if (!PickTerrain(view, point, flags, &picked)) return;
  m_second = picked;
  Process(modification, brush, m_first, m_second);
}

}  // namespace Landrik
