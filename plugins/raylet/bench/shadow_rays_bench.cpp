// Shadow rays over 100 000 triangles: LightMapGen_OcclusionTest over the
// test editor's tracer, against Intel Embree's occlusion query on the same
// triangles and rays (when Embree is found), from an omni light and from
// the sun.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "editorhost/editor_host.h"
#include "plugins/raylet/lightmap_callbacks.h"

#ifdef RAYLET_BENCH_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

constexpr int kTriangles = 100000;
constexpr int kRays = 4096;

struct Ray {
  Vector3 from, to;
};

// Small triangles (up to 12 units) strewn through 2000 x 200 x 2000 units.
std::vector<TraceTriangle> Soup() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(0, 2000), y(0, 200), edge(-6, 6);
  std::vector<TraceTriangle> triangles(kTriangles);
  for (TraceTriangle& t : triangles) {
    const float c[3] = {x(random), y(random), x(random)};
    for (auto& corner : t.corner)
      for (int k = 0; k < 3; ++k) corner[k] = c[k] + edge(random);
    for (auto& uv : t.uv) uv[0] = uv[1] = 0;
    t.surface = nullptr;
  }
  return triangles;
}

// Omni-light rays: from a light at y = 250 to a point on the ground within
// 400 units of it (one section each).
std::vector<Ray> OmniRays() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(200, 1800), offset(-400, 400);
  std::vector<Ray> rays(kRays);
  for (Ray& ray : rays) {
    ray.from = {x(random), 250, x(random)};
    ray.to = {ray.from.x + offset(random), 0, ray.from.z + offset(random)};
  }
  return rays;
}

// Directional rays: the same targets lit from 1 000 000 units away.
std::vector<Ray> SunRays() {
  std::vector<Ray> rays = OmniRays();
  const Vector3 towardsSun{0.3f, 0.9f, 0.316f};
  for (Ray& ray : rays)
    ray.from = {ray.to.x + towardsSun.x * 1e6f, ray.to.y + towardsSun.y * 1e6f, ray.to.z + towardsSun.z * 1e6f};
  return rays;
}

struct HostLevel {
  HostLevel() {
    host.recording = false;
    host.scene().levelTriangles = Soup();
    host.scene().TraceSegment({0, 0, 0}, {1, 1, 1}, nullptr);  // builds the tree before timing
  }
  editorhost::EditorHost host;
};

void RunHost(benchmark::State& state, const std::vector<Ray>& rays) {
  static HostLevel level;  // one tree for every run
  editorhost::Scene& scene = level.host.scene();
  Raylet::SLightMapGenContext context{&scene, nullptr, nullptr, nullptr};
  scene.traceCalls = scene.traceObjectCalls = 0;
  int64_t occluded = 0;
  for (auto _ : state)
    for (const Ray& ray : rays) {
      Vector3 to = ray.to;
      occluded += Raylet::LightMapGen_OcclusionTest(&context, &ray.from, &to, 0, nullptr, nullptr) ? 1 : 0;
    }
  const double traced = static_cast<double>(state.iterations()) * rays.size();
  state.SetItemsProcessed(static_cast<int64_t>(traced));
  state.counters["calls/ray"] = (scene.traceCalls + scene.traceObjectCalls) / traced;
  state.counters["occluded"] = occluded / traced;
}

void BM_ShadowRays_Host(benchmark::State& state) { RunHost(state, OmniRays()); }
BENCHMARK(BM_ShadowRays_Host);

// For information: 500 sections per ray.
void BM_ShadowRays_Host_Directional(benchmark::State& state) { RunHost(state, SunRays()); }
BENCHMARK(BM_ShadowRays_Host_Directional)->Unit(benchmark::kMillisecond);

#ifdef RAYLET_BENCH_EMBREE
void RunEmbree(benchmark::State& state, const std::vector<Ray>& rays) {
  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene scene = rtcNewScene(device);
  RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  const std::vector<TraceTriangle> soup = Soup();
  auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                               3 * sizeof(float), soup.size() * 3));
  auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                 3 * sizeof(unsigned), soup.size()));
  for (size_t t = 0; t < soup.size(); ++t)
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) vertices[(t * 3 + c) * 3 + k] = soup[t].corner[c][k];
      indices[t * 3 + c] = static_cast<unsigned>(t * 3 + c);
    }
  rtcCommitGeometry(geometry);
  rtcAttachGeometry(scene, geometry);
  rtcReleaseGeometry(geometry);
  rtcCommitScene(scene);

  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  int64_t occluded = 0;
  for (auto _ : state)
    for (const Ray& r : rays) {
      RTCRay ray;
      ray.org_x = r.from.x;
      ray.org_y = r.from.y;
      ray.org_z = r.from.z;
      ray.dir_x = r.to.x - r.from.x;
      ray.dir_y = r.to.y - r.from.y;
      ray.dir_z = r.to.z - r.from.z;
      ray.tnear = 0;
      ray.tfar = 1.0f;  // the direction spans the segment
      ray.time = 0;
      ray.mask = ~0u;
      ray.id = 0;
      ray.flags = 0;
      rtcOccluded1(scene, &context, &ray);
      occluded += ray.tfar < 0 ? 1 : 0;
    }
  const double traced = static_cast<double>(state.iterations()) * rays.size();
  state.SetItemsProcessed(static_cast<int64_t>(traced));
  state.counters["occluded"] = occluded / traced;
  rtcReleaseScene(scene);
  rtcReleaseDevice(device);
}

void BM_ShadowRays_Embree(benchmark::State& state) { RunEmbree(state, OmniRays()); }
BENCHMARK(BM_ShadowRays_Embree);

// The sun rays as one segment each.
void BM_ShadowRays_Embree_Directional(benchmark::State& state) { RunEmbree(state, SunRays()); }
BENCHMARK(BM_ShadowRays_Embree_Directional);
#endif

}  // namespace
