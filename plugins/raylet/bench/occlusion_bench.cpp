// Shadow rays through LightMapGen_OcclusionTest over a level whose tracer
// never hits, against the same tracer calls made directly: what sectioning,
// the two passes and the backward traces cost on top of the tracer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/host/engine.h"
#include "plugins/raylet/bench/null_tracer_level.h"
#include "plugins/raylet/lightmap_callbacks.h"
#include "shared/math/vector3.h"

namespace {

struct Ray {
  Vector3 from, to;
};

// 1024 rays of `length` units in varied directions.
std::vector<Ray> Rays(float length) {
  std::vector<Ray> rays;
  for (int i = 0; i < 1024; ++i) {
    const float a = i * 0.61803f, b = i * 0.41421f;
    Vector3 d{std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
    const Vector3 from{static_cast<float>(i % 37) * 10, 5, static_cast<float>(i % 53) * 10};
    rays.push_back({from, {from.x + d.x * length, from.y + d.y * length, from.z + d.z * length}});
  }
  return rays;
}

void BM_OcclusionTest_NullTracer(benchmark::State& state) {
  NullTracerLevel level;
  Raylet::SLightMapGenContext context{&level, nullptr, nullptr, nullptr};
  const std::vector<Ray> rays = Rays(static_cast<float>(state.range(0)));
  const STraceSurface* surface = nullptr;
  float uv[2];
  for (auto _ : state)
    for (const Ray& ray : rays) {
      Vector3 to = ray.to;
      benchmark::DoNotOptimize(Raylet::LightMapGen_OcclusionTest(&context, &ray.from, &to, 1, &surface, uv));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
  state.counters["calls/ray"] =
      static_cast<double>(level.calls) / (static_cast<double>(state.iterations()) * rays.size());
}
BENCHMARK(BM_OcclusionTest_NullTracer)->Arg(1500)->Arg(4500);

// The calls the test makes for a ray that hits nothing (forward and
// backward per section, then the objects per section), with the section
// ends worked out beforehand.
void BM_TracerCallsReference(benchmark::State& state) {
  NullTracerLevel level;
  IEngineLevel* through = &level;
  benchmark::DoNotOptimize(through);  // called through the table, as the test calls
  const std::vector<Ray> rays = Rays(static_cast<float>(state.range(0)));
  const int sections = Raylet::OcclusionSections(static_cast<float>(state.range(0)));
  std::vector<Vector3> ends;
  for (const Ray& ray : rays)
    for (int i = 0; i <= sections; ++i) {
      const float t = static_cast<float>(i) / sections;
      ends.push_back({ray.from.x + (ray.to.x - ray.from.x) * t, ray.from.y + (ray.to.y - ray.from.y) * t,
                      ray.from.z + (ray.to.z - ray.from.z) * t});
    }
  LightTraceRecord record;
  for (auto _ : state) {
    const Vector3* p = ends.data();
    for (size_t r = 0; r < rays.size(); ++r, p += sections + 1) {
      bool hit = false;
      for (int i = 0; i < sections; ++i) {
        hit |= through->TraceSegment(p[i], p[i + 1], &record);
        hit |= through->TraceSegment(p[i + 1], p[i], &record);
      }
      for (int i = 0; i < sections; ++i) hit |= through->TraceSegmentObjects(p[i], p[i + 1], &record);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
  state.counters["calls/ray"] =
      static_cast<double>(level.calls) / (static_cast<double>(state.iterations()) * rays.size());
}
BENCHMARK(BM_TracerCallsReference)->Arg(1500)->Arg(4500);

}  // namespace
