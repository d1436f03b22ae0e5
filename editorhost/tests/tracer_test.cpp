// The test editor's segment tracer (level triangles, terrain, objects) and
// the services the lightmap generators call: loaded models, lightmap
// reloads, the lightmap manager, texture pixels and editor actions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/renderer/lmap/lightmap_mgr.h"
#include "editorhost/editor_host.h"
#include "testkit/testkit.h"
#include "shared/plugin/editor_action.h"

using editorhost::EditorHost;
using editorhost::SceneObject;

namespace {

class TracerTest : public testkit::DataDirTest {};

const STraceSurface kUpper = {{1, 128, 4, 0}, "upper.tga"};
const STraceSurface kLower = {{0, 0, 0, 0}, "lower.tga"};

// Two triangles covering x, z in [x0, x1] x [z0, z1] at height y, with
// texture coordinates running 0..1 along x and z.
void AddQuad(std::vector<TraceTriangle>* out, float x0, float z0, float x1, float z1, float y,
             const STraceSurface* surface) {
  out->push_back({{{x0, y, z0}, {x1, y, z0}, {x0, y, z1}}, {{0, 0}, {1, 0}, {0, 1}}, surface});
  out->push_back({{{x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, {{1, 0}, {1, 1}, {0, 1}}, surface});
}

TEST_F(TracerTest, LevelAndTerrainGiveTheNearestHitWithWhatTheFlagsAsk) {
  EditorHost host;
  auto& scene = host.scene();
  scene.CreateTerrain(4, 4, 100, 10, 100, 0);
  AddQuad(&scene.levelTriangles, 0, 0, 10, 10, 20, &kUpper);
  AddQuad(&scene.levelTriangles, 0, 0, 10, 10, 10, &kLower);
  const STraceSurface* unset = &kLower;  // left alone unless asked for
  struct Case {
    const char* what;
    Vector3 from, to;
    int flags;
    bool hit;
    float y;  // of the hit
    const STraceSurface* surface;
    float u, v;
  };
  const Case cases[] = {
      {"down onto the nearer quad", {2.5f, 30, 7.5f}, {2.5f, -5, 7.5f}, 12, true, 20, &kUpper, 0.25f, 0.75f},
      {"from below: two-sided", {5, 15, 5}, {5, 30, 5}, 12, true, 20, &kUpper, 0.5f, 0.5f},
      {"no flags: nothing but position and object", {5, 30, 5}, {5, -5, 5}, 0, true, 20, unset, -1, -1},
      {"a hit at the start does not count", {5, 20, 5}, {5, 30, 5}, 12, false, 0, unset, -1, -1},
      {"a hit 1e-3 from the start counts", {5, 20.001f, 5}, {5, 0.5f, 5}, 4, true, 20, &kUpper, -1, -1},
      {"ends short of the quad", {5, 30, 5}, {5, 20.5f, 5}, 12, false, 0, unset, -1, -1},
      {"terrain: no surface, coordinates 0", {50, 30, 50}, {50, -5, 50}, 12, true, 0, nullptr, 0, 0},
      {"slanted onto the terrain", {40, 30, 40}, {80, -10, 80}, 0, true, 0, unset, -1, -1},
      {"outside everything", {500, 30, 500}, {500, -5, 500}, 12, false, 0, unset, -1, -1},
      {"zero length", {5, 30, 5}, {5, 30, 5}, 12, false, 0, unset, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LightTraceRecord record;
    record.flags = c.flags;
    record.surface = unset;
    record.uv[0] = record.uv[1] = -1;
    record.object = reinterpret_cast<IEngineObject*>(&scene);  // must become null on a hit
    const int before = scene.traceCalls;
    ASSERT_EQ(scene.TraceSegment(c.from, c.to, &record), c.hit);
    EXPECT_EQ(scene.traceCalls, before + 1);
    if (!c.hit) continue;
    EXPECT_EQ(record.object, nullptr);
    EXPECT_NEAR(record.position[1], c.y, 1e-3);
    EXPECT_EQ(record.surface, c.surface);
    EXPECT_NEAR(record.uv[0], c.u, 1e-5);
    EXPECT_NEAR(record.uv[1], c.v, 1e-5);
    for (float p : record.position) EXPECT_TRUE(std::isfinite(p));
  }
  EXPECT_EQ(scene.traceObjectCalls, 0);
}

TEST_F(TracerTest, ObjectsAreHitThroughTheirTrianglesWhenTheyCastShadows) {
  EditorHost host;
  auto& scene = host.scene();
  scene.CreateTerrain(4, 4, 100, 10, 100, 0);
  AddQuad(&scene.levelTriangles, 0, 0, 100, 100, 50, &kLower);  // level geometry: not for this trace
  SceneObject* near = scene.AddSceneObject("near", "Model", editorhost::KIND_MODEL);
  SceneObject* far = scene.AddSceneObject("far", "Model", editorhost::KIND_MODEL);
  SceneObject* box = scene.AddSceneObject("box", "Model", editorhost::KIND_MODEL);  // no triangles
  AddQuad(&near->triangles, 0, 0, 10, 10, 30, &kUpper);
  AddQuad(&far->triangles, 0, 0, 10, 10, 20, &kLower);
  for (SceneObject* object : {near, far, box}) object->flags |= 0x8;

  auto trace = [&](IEngineObject* ignore) -> IEngineObject* {
    LightTraceRecord record;
    record.flags = 4;
    record.ignore = ignore;
    if (!scene.TraceSegmentObjects({5, 40, 5}, {5, -5, 5}, &record)) return nullptr;
    EXPECT_EQ(record.surface, record.object == near ? &kUpper : &kLower);
    return record.object;
  };
  EXPECT_EQ(trace(nullptr), near);
  EXPECT_EQ(trace(near), far);  // the ignored object is passed through
  near->flags &= ~0x8u;         // not a shadow caster
  EXPECT_EQ(trace(nullptr), far);
  near->flags |= 0x8;
  near->inGrid = false;
  EXPECT_EQ(trace(nullptr), far);
  far->inGrid = false;
  EXPECT_EQ(trace(nullptr), nullptr);  // neither the box, the level nor the terrain
  EXPECT_EQ(scene.traceObjectCalls, 5);
  EXPECT_EQ(scene.traceCalls, 0);
}

// A segment that finds nothing is mostly traced back next; the way back
// still answers for itself: a hit near its end the first trace passed
// over, a level changed in between.
TEST_F(TracerTest, TracingBackAnswersAsEver) {
  EditorHost host;
  auto& scene = host.scene();
  LightTraceRecord record;
  const Vector3 under = {5, -0.00005f, 5}, above = {5, 20, 5};  // a hit within 1e-4 of the start
  // A slanted triangle through (5, 0, 5), then a flat quad there.
  scene.levelTriangles.push_back({{{0, -1, 0}, {20, 3, 0}, {0, -1, 20}}, {{0, 0}, {1, 0}, {0, 1}}, &kUpper});
  for (int flat = 0; flat < 2; ++flat) {
    SCOPED_TRACE(flat);
    if (flat) {
      scene.levelTriangles.clear();
      AddQuad(&scene.levelTriangles, 0, 0, 10, 10, 0, &kUpper);
    }
    EXPECT_FALSE(scene.TraceSegment(under, above, &record));
    ASSERT_TRUE(scene.TraceSegment(above, under, &record));
    EXPECT_NEAR(record.position[1], 0, 1e-4);
  }

  const Vector3 low = {5, 5, 5}, high = {5, 30, 5};
  EXPECT_FALSE(scene.TraceSegment(low, high, &record));
  for (TraceTriangle& triangle : scene.levelTriangles)
    for (auto& corner : triangle.corner) corner[1] = 10;
  scene.levelTree.Invalidate();
  ASSERT_TRUE(scene.TraceSegment(high, low, &record));
  EXPECT_NEAR(record.position[1], 10, 1e-4);
  EXPECT_FALSE(scene.TraceSegment(low, {5, 8, 5}, &record));  // clear both ways
  EXPECT_FALSE(scene.TraceSegment({5, 8, 5}, low, &record));
}

// Random triangles: the hierarchy answers what testing every triangle does,
// also after triangles are added or replaced, and so does its answer for the
// way back of each segment, at the scene's minimum distance and a far larger
// one.
TEST_F(TracerTest, HierarchyAgreesWithTestingEveryTriangle) {
  EditorHost host;
  host.recording = false;
  auto& scene = host.scene();
  std::mt19937 generator(7);
  auto random = [&](float range) { return std::uniform_real_distribution<float>(0, range)(generator); };
  size_t soupSize = 0;
  auto soup = [&](int count) {
    soupSize = count;
    scene.levelTriangles.clear();
    for (int k = 0; k < count; ++k) {
      const float c[3] = {random(200), random(200), random(200)};
      TraceTriangle t = {};
      for (auto& corner : t.corner)
        for (int i = 0; i < 3; ++i) corner[i] = c[i] + random(40) - 20;
      scene.levelTriangles.push_back(t);
    }
  };
  // The nearest hit with minDistance < t <= length along the unit direction u.
  auto brute = [&](const float o[3], const float u[3], float minDistance, float length, float* best) {
    bool found = false;
    for (const TraceTriangle& t : scene.levelTriangles) {
      float at, b1, b2;
      if (editorhost::IntersectTriangle(t, o, u, &at, &b1, &b2) && at > minDistance && at <= length &&
          (!found || at < *best)) {
        *best = at;
        found = true;
      }
    }
    return found;
  };
  auto bruteSegment = [&](const Vector3& from, const Vector3& to, float* best) {
    const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float o[3] = {from.x, from.y, from.z}, u[3] = {d[0] / length, d[1] / length, d[2] / length};
    return brute(o, u, editorhost::Terrain::kMinTraceDistance, length, best);
  };
  // Segments at random, and short ones starting just before the corner of a
  // triangle that reaches furthest along an axis, heading out of its box: the
  // way back meets that triangle, this way does not (while the start lies
  // within the minimum distance of it).
  auto randomSegment = [&](Vector3* from, Vector3* to) {
    *from = {random(200), random(200), random(200)};
    *to = {random(200), random(200), random(200)};
  };
  auto cornerSegment = [&](Vector3* from, Vector3* to) {
    const TraceTriangle& t = scene.levelTriangles[generator() % soupSize];
    const int axis = static_cast<int>(generator() % 3);
    int c = 0;
    for (int k = 1; k < 3; ++k)
      if (t.corner[k][axis] > t.corner[c][axis]) c = k;
    float p[3], u[3] = {random(2) - 1, random(2) - 1, random(2) - 1};
    u[axis] = std::fabs(u[axis]) + 0.2f;
    const float n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int i = 0; i < 3; ++i) {
      // Just inside the corner, clear of the rounding at the corner itself.
      p[i] = t.corner[c][i] + 1e-3f * ((t.corner[0][i] + t.corner[1][i] + t.corner[2][i]) / 3 - t.corner[c][i]);
      u[i] /= n;
    }
    const float before = random(0.05f), length = 0.2f + random(5);
    *from = {p[0] - u[0] * before, p[1] - u[1] * before, p[2] - u[2] * before};
    *to = {from->x + u[0] * length, from->y + u[1] * length, from->z + u[2] * length};
  };
  const float minDistances[] = {editorhost::Terrain::kMinTraceDistance, 0.05f};
  // Ways back found blocked, found clear, and answered clear by the walk.
  int blockedBacks = 0, clearBacks = 0, clearBacksSeen = 0;
  auto compare = [&](int rays) {
    int hits = 0;
    for (int r = 0; r < rays + rays / 3; ++r) {
      SCOPED_TRACE(r);
      Vector3 from, to;
      if (r < rays)
        randomSegment(&from, &to);
      else
        cornerSegment(&from, &to);
      LightTraceRecord record;
      float best = 0;
      const bool expected = bruteSegment(from, to, &best);
      ASSERT_EQ(scene.TraceSegment(from, to, &record), expected);
      if (expected) {
        hits += r < rays;
        const float d[3] = {record.position[0] - from.x, record.position[1] - from.y, record.position[2] - from.z};
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), best, 1e-3);
      }
      // The way back, answered from the walk before when it found it clear.
      ASSERT_EQ(scene.TraceSegment(to, from, &record), bruteSegment(to, from, &best));
      // Straight on the hierarchy: the way back traced from `to` along the
      // reversed direction over the same distances.
      const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
      const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const float o[3] = {from.x, from.y, from.z}, u[3] = {d[0] / length, d[1] / length, d[2] / length};
      const float back[3] = {to.x, to.y, to.z}, reversed[3] = {-u[0], -u[1], -u[2]};
      for (float minDistance : minDistances) {
        SCOPED_TRACE(minDistance);
        editorhost::TriangleHit hit;
        bool backClear = false;
        const bool found = scene.levelTree.NearestAndBack(o, u, minDistance, length, back, &hit, &backClear);
        ASSERT_EQ(found, brute(o, u, minDistance, length, &best));
        if (found) {
          EXPECT_NEAR(hit.t, best, 1e-3);
          continue;
        }
        const bool backHit = brute(back, reversed, minDistance, length, &best);
        ASSERT_FALSE(backClear && backHit) << "a blocked way back called clear";
        clearBacks += !backHit;
        clearBacksSeen += backClear;
        blockedBacks += backHit;
      }
    }
    EXPECT_GT(hits, rays / 10);  // the comparison saw hits
  };
  soup(3000);
  compare(300);
  EXPECT_GT(scene.levelTree.NodeCount(), 1000u);
  soup(500);  // fewer triangles: rebuilt
  compare(300);
  for (TraceTriangle& t : scene.levelTriangles)  // moved in place: rebuilt when told
    for (auto& corner : t.corner) corner[1] += 3;
  scene.levelTree.Invalidate();
  compare(300);
  // Beside a soup, small triangles spread from 2^100 to 2^-140:
  // cost-driven splits peel off a few of them a level, and the depth must
  // still stay within the tracer's stack.
  soup(1500);
  for (int k = 0; k < 960; ++k) {
    const float s = std::ldexp(1.0f, 100 - k / 4);
    TraceTriangle t = {};
    for (auto& corner : t.corner)
      for (int i = 0; i < 3; ++i) corner[i] = s * (0.9f + random(0.2f));
    scene.levelTriangles.push_back(t);
  }
  compare(300);
  // Both answers were seen, and nearly every clear way back is answered so:
  // the answer is no mere "no".
  EXPECT_GT(blockedBacks, 100);
  EXPECT_GT(clearBacks, 100);
  EXPECT_GT(clearBacksSeen, clearBacks * 9 / 10);
}

// The editor's picking and ray tests see an object's triangles when it has
// them, its box otherwise.
TEST_F(TracerTest, EditorRaysHitObjectsThroughTheirTriangles) {
  EditorHost host;
  auto& scene = host.scene();
  scene.CreateTerrain(4, 4, 100, 10, 100, 0);
  SceneObject* shell = scene.AddSceneObject("shell", "Model", editorhost::KIND_MODEL);
  for (int i = 0; i < 3; ++i) {
    shell->box[i] = 0;
    shell->box[3 + i] = 40;  // a box far bigger than its one quad
  }
  AddQuad(&shell->triangles, 10, 10, 20, 20, 30, &kUpper);
  shell->flags |= 0x8;
  struct Case {
    const char* what;
    Vector3 from, to;
    int cast;  // RayCast's answer
    float y;
  };
  const Case cases[] = {
      {"onto the quad", {15, 60, 15}, {15, -5, 15}, 2, 30},
      {"through the box beside the quad", {30, 60, 30}, {30, -5, 30}, 3, 0},
  };
  host.PrepareRayTests(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vector3 to = c.to;
    RayHit hit;
    EXPECT_EQ(host.RayCast(c.from, &to, &hit), c.cast);
    EXPECT_NEAR(to.y, c.y, 1e-3);
    RayQuery query;
    EXPECT_TRUE(host.RayIntersects(c.from, c.to, &query));
    EXPECT_EQ(query.object, c.cast == 2 ? shell : nullptr);
  }
  host.FinishRayTests();
  EXPECT_TRUE(host.failures.empty());
}

// A point lying on a surface is not hidden by that surface: a segment from
// far away (as the plant lighting's sun rays come) that ends on the ground,
// on an object's triangles or on its box is clear; one that ends just past
// the surface, or under something, is not.
TEST_F(TracerTest, EditorRaysEndingOnASurfaceAreNotHiddenByIt) {
  EditorHost host;
  auto& scene = host.scene();
  scene.CreateTerrain(4, 4, 100, 10, 100, 7.3f);
  SceneObject* roof = scene.AddSceneObject("roof", "Model", editorhost::KIND_MODEL);
  AddQuad(&roof->triangles, 0, 0, 40, 40, 12, &kUpper);
  roof->flags |= 0x8;
  SceneObject* crate = scene.AddSceneObject("crate", "Model", editorhost::KIND_MODEL);
  const float crateBox[6] = {60, 7.3f, 60, 80, 12.5f, 80};
  std::copy(crateBox, crateBox + 6, crate->box);
  crate->flags |= 0x8;
  struct Target {
    const char* what;
    Vector3 point;
    SceneObject* hiddenBy;  // null: clear
    bool byGround;
  };
  const Target targets[] = {
      {"on open ground", {45.3f, 7.3f, 47.9f}, nullptr, false},
      {"on the roof", {21.7f, 12, 18.1f}, nullptr, false},
      {"on the crate", {70.1f, 12.5f, 69.3f}, nullptr, false},
      {"in the ground", {45.3f, 7.29f, 47.9f}, nullptr, true},
      {"under the roof", {20, 7.3f, 20}, roof, false},
  };
  const Vector3 suns[] = {{1, 1, 0.3f}, {0, 1, 0}, {0.3f, 1, 1}, {-1, 1, -0.3f}, {1, 1, 0}, {-0.7f, 3, 0.7f}};
  host.PrepareRayTests(nullptr);
  for (const Vector3& sun : suns) {
    const float scale = 2500 / std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(t.what) + " under " + std::to_string(sun.x) + " " + std::to_string(sun.y) + " " +
                   std::to_string(sun.z));
      const Vector3 from{t.point.x + sun.x * scale, t.point.y + sun.y * scale, t.point.z + sun.z * scale};
      const bool hidden = t.hiddenBy || t.byGround;
      RayQuery query;
      EXPECT_EQ(host.RayIntersects(from, t.point, &query), hidden);
      EXPECT_EQ(query.object, t.hiddenBy);
      // Leaving the surface is clear as before.
      if (!hidden) {
        EXPECT_FALSE(host.RayIntersects(t.point, from, &query));
      }
    }
  }
  host.FinishRayTests();
  EXPECT_TRUE(host.failures.empty());
}

class RecordingAction : public CEditorAction {
 public:
  explicit RecordingAction(std::vector<void*>* seen) : m_seen(seen) {}
  IEditorAction* Clone() const override { return new RecordingAction(*this); }
  const char* GetName() const override { return "Record"; }
  int Process(void* objects, void* parameters) override {
    m_seen->assign({objects, parameters});
    return 2;
  }

 private:
  std::vector<void*>* m_seen;
};

TEST_F(TracerTest, ServicesTheLightmapGeneratorsCall) {
  EditorHost host;
  auto& scene = host.scene();
  SceneObject* object = scene.AddSceneObject("crate", "Model", editorhost::KIND_MODEL);
  EXPECT_STREQ(object->GetModelPath(), "");
  EXPECT_EQ(object->GetLoadedModel(), nullptr);
  object->model.path = "models/crate.3da";
  object->model.entities.push_back({"Box01", 1, 2, {}});
  const SLoadedModel* model = object->GetLoadedModel();
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(object->GetModelPath(), "models/crate.3da");
  EXPECT_EQ(model->entities.at(0).name, "Box01");

  object->ReloadLightmaps(7, "levels/one/");
  object->ReloadLightmaps(7, nullptr);
  EXPECT_EQ(object->lightmapReloads,
            (std::vector<std::pair<int, std::string>>{{7, "levels/one/"}, {7, ""}}));

  // One manager, made on first use and left switched off.
  EXPECT_EQ(scene.lightmapManager(), nullptr);
  CLightmapMgr* manager = scene.GetLightmapManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(scene.GetLightmapManager(), manager);
  char name[64] = "untouched";
  EXPECT_FALSE(manager->GetLightmapFileName(name, sizeof name, "models/crate.3da", 7));
  EXPECT_STREQ(name, "untouched");

  const unsigned char pixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_TRUE(scene.SetTextureFromMemory("shadowmap.png", 2, 2, 24, pixels));
  EXPECT_EQ(scene.texturePixels.at("shadowmap.png"), std::vector<uint8_t>(pixels, pixels + 12));
  EXPECT_FALSE(scene.SetTextureFromMemory("odd", 2, 2, 12, pixels));
  EXPECT_EQ(scene.texturePixels.count("odd"), 0u);

  // Process gets (objects, parameters); the result is kept.
  std::vector<void*> seen;
  host.RegisterEditorAction(new RecordingAction(&seen));
  CPooledList objects;
  int parameters = 1;
  EXPECT_TRUE(host.RunEditorAction("Record", &objects, &parameters));
  EXPECT_EQ(seen, (std::vector<void*>{&objects, &parameters}));
  EXPECT_EQ(host.lastActionResult, 2);
  EXPECT_FALSE(host.RunEditorAction("Missing", nullptr, nullptr));
  EXPECT_EQ(host.lastActionResult, 0);
  EXPECT_TRUE(host.failures.empty());
}

}  // namespace
