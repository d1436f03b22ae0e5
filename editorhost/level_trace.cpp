// Segments traced through the level: its triangles, the terrain and the
// objects' triangles.
#include <cmath>

#include "editorhost/editor_host.h"
#include "editorhost/segment_bounds.h"

namespace editorhost {

namespace {

struct Segment {
  float origin[3];
  float direction[3];  // unit
  float length;
};

// False for a segment too short to hit anything (no direction).
bool MakeSegment(const Vector3& from, const Vector3& to, Segment* s) {
  const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(length > Terrain::kMinTraceDistance) || !std::isfinite(length)) return false;
  *s = {{from.x, from.y, from.z}, {d[0] / length, d[1] / length, d[2] / length}, length};
  return true;
}

void Fill(LightTraceRecord* record, const Segment& s, float t, IEngineObject* object, const TriangleHit* hit) {
  if (!record) return;
  for (int i = 0; i < 3; ++i) record->position[i] = s.origin[i] + s.direction[i] * t;
  record->object = object;
  if (record->flags & LightTraceRecord::kWantSurface) record->surface = hit ? hit->triangle->surface : nullptr;
  if (record->flags & LightTraceRecord::kWantCoordinates) {
    for (int i = 0; i < 2; ++i)
      record->uv[i] = hit ? hit->triangle->uv[0][i] * (1 - hit->b1 - hit->b2) + hit->triangle->uv[1][i] * hit->b1 +
                                hit->triangle->uv[2][i] * hit->b2
                          : 0.0f;
  }
}

}  // namespace

bool Scene::TraceSegment(const Vector3& from, const Vector3& to, LightTraceRecord* record) {
  ++traceCalls;
  if (m_host.recording) m_host.Record("IEngineLevel::TraceSegment");
  // What lies apart from the segment is left out before any square root
  // or division: most sections of a sun ray pass high above everything.
  levelTree.Update(levelTriangles);
  const SegmentBounds bounds(from.x, from.y, from.z, to.x, to.y, to.z);
  const bool nearLevel = !levelTree.Apart(bounds);
  const bool nearGround = m_terrain && !m_terrain->Apart(bounds);
  if (!nearLevel && !nearGround) return false;
  Segment s;
  if (!MakeSegment(from, to, &s)) return false;
  TriangleHit hit;
  bool onLevel = false;
  if (nearLevel && m_clearBack.Is(from, to, levelTree.Generation())) {
    m_clearBack.generation = 0;  // the way back of the segment before, found clear then
  } else if (nearLevel) {
    // A segment that finds nothing is mostly traced back next (shadow rays):
    // whether that finds nothing is worked out now, while the same nodes are
    // at hand.
    const float back[3] = {to.x, to.y, to.z};
    bool backClear = false;
    onLevel = levelTree.NearestAndBack(s.origin, s.direction, Terrain::kMinTraceDistance, s.length, back, &hit,
                                       &backClear);
    m_clearBack = {to, from, backClear ? levelTree.Generation() : 0};
  }
  float ground[3];
  if (nearGround && m_terrain->Trace(s.origin, s.direction, onLevel ? hit.t : s.length, ground)) {
    float t = 0;
    for (int i = 0; i < 3; ++i) t += (ground[i] - s.origin[i]) * s.direction[i];
    if (!onLevel || t < hit.t) {
      Fill(record, s, t, nullptr, nullptr);
      if (record) std::copy(ground, ground + 3, record->position);
      return true;
    }
  }
  if (!onLevel) return false;
  Fill(record, s, hit.t, nullptr, &hit);
  return true;
}

bool Scene::TraceSegmentObjects(const Vector3& from, const Vector3& to, LightTraceRecord* record) {
  ++traceObjectCalls;
  if (m_host.recording) m_host.Record("IEngineLevel::TraceSegmentObjects");
  if (m_objects.empty()) return false;
  IEngineObject* ignore = record ? record->ignore : nullptr;
  const SegmentBounds bounds(from.x, from.y, from.z, to.x, to.y, to.z);
  Segment s;
  bool made = false;  // s, once an object lies near the segment
  SceneObject* nearest = nullptr;
  TriangleHit best;
  float range = 0;
  for (const auto& object : m_objects) {
    if (object.get() == ignore || !object->inGrid || !(object->flags & 0x8) || object->triangles.empty()) continue;
    object->traceTree.Update(object->triangles);
    if (object->traceTree.Apart(bounds)) continue;
    if (!made) {
      if (!MakeSegment(from, to, &s)) return false;
      made = true;
      range = s.length;
    }
    TriangleHit hit;
    if (!object->traceTree.Nearest(s.origin, s.direction, Terrain::kMinTraceDistance, range, &hit)) continue;
    best = hit;
    range = hit.t;
    nearest = object.get();
  }
  if (!nearest) return false;
  Fill(record, s, best.t, nearest, &best);
  return true;
}

}  // namespace editorhost
