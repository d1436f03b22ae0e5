// Ray services of the test editor: segment tests against object and tree
// boxes and the terrain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editorhost/editor_host.h"
#include "editorhost/vegetation.h"
#include "shared/math/vector3.h"

namespace editorhost {

namespace {

const float kMinDistance = 1e-4f;

// Where the line from + t (to - from) enters and leaves the box, t unbounded;
// false when it misses.
bool SlabRange(const float from[3], const float to[3], const float box[6], double* enter, double* leave) {
  double t0 = -1e300, t1 = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double d = static_cast<double>(to[i]) - from[i];
    if (std::fabs(d) < 1e-12) {
      if (from[i] < box[i] || from[i] > box[3 + i]) return false;
      continue;
    }
    double a = (box[i] - from[i]) / d, b = (box[3 + i] - from[i]) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (t0 > t1) return false;
  *enter = t0;
  *leave = t1;
  return true;
}

float Length(const float a[3], const float b[3]) {
  const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

}  // namespace

void SceneObject::WorldBox(float out[6]) const {
  for (int i = 0; i < 3; ++i) {
    out[i] = box[i] + transform[12 + i];
    out[3 + i] = box[3 + i] + transform[12 + i];
  }
}

bool SceneObject::IntersectSegment(const Vector3& from, Vector3* to) {
  m_host.Record("IEngineObject::IntersectSegment", std::to_string(id));
  if (!to) {
    m_host.Fail("IEngineObject::IntersectSegment: null end");
    return false;
  }
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to->x, to->y, to->z};
  float world[6];
  WorldBox(world);
  double enter, leave;
  if (!SlabRange(a, b, world, &enter, &leave)) return false;
  // The crossing nearest the end: the exit, else the entry.
  double t;
  if (leave >= 0 && leave <= 1)
    t = leave;
  else if (enter >= 0 && enter <= 1)
    t = enter;
  else
    return false;
  *to = {static_cast<float>(a[0] + t * (b[0] - a[0])), static_cast<float>(a[1] + t * (b[1] - a[1])),
         static_cast<float>(a[2] + t * (b[2] - a[2]))};
  return true;
}

namespace {

struct SegmentHit {
  float distance = 0;
  float position[3] = {0, 0, 0};
  SceneObject* object = nullptr;
  bool found = false;

  // Takes the box when the segment meets it nearer than the best so far;
  // a segment starting inside a box meets it where it leaves.
  bool Consider(const float from[3], const float to[3], float length, const float box[6]) {
    double enter, leave;
    if (!SlabRange(from, to, box, &enter, &leave)) return false;
    const double t = enter * length > kMinDistance ? enter : leave;
    if (t * length <= kMinDistance || t > 1) return false;
    if (found && t * length >= distance) return false;
    found = true;
    distance = static_cast<float>(t * length);
    for (int i = 0; i < 3; ++i) position[i] = static_cast<float>(from[i] + t * (to[i] - from[i]));
    return true;
  }
};

// The nearest hit further than kMinDistance from `from` up to `to`: objects
// passing `accept` (through their triangles when they have them, else their
// world boxes) and, given a tree manager, tree instances without flag 8 by
// their world boxes; and the terrain.
template <typename Accept>
SegmentHit NearestHitFrom(Scene& scene, const float from[3], const float to[3], Accept accept,
                          TreeManager* trees) {
  SegmentHit best;
  const float length = Length(from, to);
  if (length <= kMinDistance) return best;
  const SegmentBounds bounds(from, to);
  float box[6];
  const float direction[3] = {(to[0] - from[0]) / length, (to[1] - from[1]) / length, (to[2] - from[2]) / length};
  for (const auto& object : scene.Objects()) {
    if (object->hidden || !accept(*object)) continue;
    if (!object->triangles.empty()) {  // its geometry, not its box
      object->traceTree.Update(object->triangles);
      TriangleHit hit;
      if (!object->traceTree.Nearest(from, direction, kMinDistance, best.found ? best.distance : length, &hit))
        continue;
      if (best.found && hit.t >= best.distance) continue;
      best.found = true;
      best.distance = hit.t;
      best.object = object.get();
      for (int i = 0; i < 3; ++i) best.position[i] = from[i] + direction[i] * hit.t;
      continue;
    }
    object->WorldBox(box);
    if (!bounds.Apart(box, box + 3) && best.Consider(from, to, length, box)) best.object = object.get();
  }
  if (trees) {
    for (const TreeManager::BoxedInstance& tree : trees->RayBoxes()) {
      if ((tree.instance->flags & 8u) || bounds.Apart(tree.box, tree.box + 3)) continue;
      if (best.Consider(from, to, length, tree.box)) best.object = nullptr;
    }
  }
  if (Terrain* terrain = scene.terrain()) {
    float hit[3];
    if (terrain->Trace(from, direction, length, hit)) {
      const float distance = Length(from, hit);
      if (!best.found || distance < best.distance) {
        best.found = true;
        best.distance = distance;
        best.object = nullptr;
        std::memcpy(best.position, hit, sizeof hit);
      }
    }
  }
  return best;
}

// NearestHitFrom for a segment between two points, where a hit within
// kMinDistance of `to` does not count either: a point lying on a surface is
// not hidden by that surface. Far from its start a segment's distances
// carry more rounding than that, so a hit near the end is settled by the
// short way back from `to`, whose distances are exact enough: the hit
// stands when something lies there further than kMinDistance from `to`.
template <typename Accept>
SegmentHit NearestHitBetween(Scene& scene, const float from[3], const float to[3], Accept accept,
                             TreeManager* trees) {
  const SegmentHit best = NearestHitFrom(scene, from, to, accept, trees);
  if (!best.found) return best;
  const float length = Length(from, to);
  float magnitude = 0;
  for (int i = 0; i < 3; ++i) magnitude = std::max({magnitude, std::fabs(from[i]), std::fabs(to[i])});
  const float margin = 1e-3f + 1e-5f * magnitude;  // far beyond the rounding
  const float gap = length - best.distance;
  if (gap > margin) return best;
  const float reach = std::min(gap + margin, length) / length;
  const float back[3] = {to[0] + (from[0] - to[0]) * reach, to[1] + (from[1] - to[1]) * reach,
                         to[2] + (from[2] - to[2]) * reach};
  return NearestHitFrom(scene, to, back, accept, trees).found ? best : SegmentHit();
}

}  // namespace

int EditorHost::RayCast(const Vector3& from, Vector3* to, RayHit* hit) {
  Record("IEditorApp::RayCast");
  if (!to || !hit) {
    Fail("RayCast: null end or hit record");
    return 0;
  }
  SceneObject* ignore = hit->ignore ? m_scene.Owned(hit->ignore) : nullptr;
  if (hit->ignore && !ignore) Fail("RayCast: the object to ignore is not an object of this scene");
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to->x, to->y, to->z};
  // A pick: what the ray meets up to its end, the end included.
  const SegmentHit best = NearestHitFrom(
      m_scene, a, b, [ignore](SceneObject& object) { return &object != ignore && object.kind != KIND_LEVEL; },
      nullptr);
  hit->object = best.object;
  if (!best.found) return 0;
  *to = {best.position[0], best.position[1], best.position[2]};
  return best.object ? 2 : 3;
}

void EditorHost::PrepareRayTests(CPooledList* objects) {
  Record("IEditorApp::PrepareRayTests", std::to_string(objects ? objects->GetCount() : 0));
  if (rayTestsPrepared) Fail("PrepareRayTests: already prepared");
  rayTestsPrepared = true;
  // The tree set and boxes are taken again for this run of tests.
  m_scene.trees().TakeRayBoxes();
}

void EditorHost::FinishRayTests() {
  Record("IEditorApp::FinishRayTests");
  if (!rayTestsPrepared) Fail("FinishRayTests without PrepareRayTests");
  rayTestsPrepared = false;
}

bool EditorHost::RayIntersects(const Vector3& from, const Vector3& to, RayQuery* query) {
  Record("IEditorApp::RayIntersects");
  if (!rayTestsPrepared) {
    Fail("RayIntersects outside PrepareRayTests/FinishRayTests");
    return false;
  }
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  TreeManager* trees = m_scene.hasTreeManager ? &m_scene.trees() : nullptr;
  const SegmentHit best =
      NearestHitBetween(m_scene, a, b, [](SceneObject& object) { return (object.flags & 8u) != 0; }, trees);
  if (query) {
    query->object = best.object;
    std::memcpy(query->position, best.position, sizeof query->position);
  }
  return best.found;
}

bool Scene::IsHitTransparent(RayQuery* query) {
  m_host.Record("IEngineCore::IsHitTransparent");
  if (!query) m_host.Fail("IsHitTransparent: null query");
  return hitTransparent;
}

Vector3* Scene::PickPoint(Vector3* out, IEngineCamera* camera, int x, int y, int width, int height) {
  m_host.Record("IEngineScene::PickPoint", Args({std::to_string(x), std::to_string(y), std::to_string(width),
                                                 std::to_string(height)}));
  if (!out) {
    m_host.Fail("PickPoint: null out");
    return out;
  }
  *out = {0, 0, 0};
  ViewCamera* view = OwnedCamera(camera);
  if (!view) {
    m_host.Fail("PickPoint: not a view camera");
    return out;
  }
  ViewCamera sized = *view;
  sized.width = width;
  sized.height = height;
  float origin[3], direction[3], hit[3];
  PickRay(sized, x, y, origin, direction);
  if (m_terrain && m_terrain->Trace(origin, direction, view->top ? 1e30f : view->farPlane, hit))
    *out = {hit[0], hit[1], hit[2]};
  return out;
}

void Scene::GetPickRay(IEngineCamera* camera, int x, int y, int width, int height, Vector3* origin,
                       Vector3* direction) {
  m_host.Record("IEngineScene::GetPickRay", Args({std::to_string(x), std::to_string(y)}));
  ViewCamera* view = OwnedCamera(camera);
  if (!view || !origin || !direction) return m_host.Fail("GetPickRay: not a view camera or null out");
  ViewCamera sized = *view;
  sized.width = width;
  sized.height = height;
  float o[3], d[3];
  PickRay(sized, x, y, o, d);
  *origin = {o[0], o[1], o[2]};
  *direction = {d[0], d[1], d[2]};
}

ViewCamera* Scene::OwnedCamera(IEngineCamera* camera) const {
  for (const auto& owned : m_cameras)
    if (owned.get() == camera) return owned.get();
  return nullptr;
}

}  // namespace editorhost
