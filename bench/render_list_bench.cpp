// FlushRenderList of 10,000 requests over 200 materials, sorted against
// unsorted (the same requests in submission order), on the null device.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/renderer/surface.h"
#include "engine/renderer/tests/recording_renderer.h"

namespace {

// 200 materials drawn from by 10,000 requests, about 50 requests per material.
constexpr int kMaterials = 200;
constexpr int kRequests = 10000;

struct Scene {
  std::vector<SMBundle> bundles;
  // Each entry indexes bundles, so the same material list is replayed on every iteration.
  std::vector<int> order;  // the material of each request, shuffled
};

// The renderer on the null device with 200 materials and a surface each.
Scene* Start() {
  // Built once. A failure at any step caches nullptr, and the benchmark then skips.
  static Scene* scene = [] () -> Scene* {
    if (!recording_renderer::PrepareFolder()) return nullptr;
    for (int m = 0; m < kMaterials; ++m)
      recording_renderer::WriteText("m" + std::to_string(m) + ".mat",
                                    "Shader() { SortWeight(\"opaque\") Pass() { } }\r\n");
    // The material files have to exist before the renderer starts and CreateSurface looks them up
    // by name.
    if (!recording_renderer::StartRenderer(true)) return nullptr;
    auto* s = new Scene;
    s->bundles.resize(kMaterials);
    for (int m = 0; m < kMaterials; ++m) {
      const std::string name = "m" + std::to_string(m) + ".mat";
      if (!g_pD3DRenderer->CreateSurface(name.c_str(), 64, 96, 0, 0, r_CS_BANKED, -1, 0, &s->bundles[m], nullptr))
        return nullptr;
      // Set to 96, the same as the second size passed to CreateSurface.
      s->bundles[m].surface->indices.draw_list_count = 96;
    }
    std::mt19937 random(3);
    // The seed is fixed at 3, so the request order is the same on every run; each value lies in 0
    // to 199.
    for (int i = 0; i < kRequests; ++i) s->order.push_back(int(random() % kMaterials));
    return s;
  }();
  return scene;
}

void BM_FlushRenderList(benchmark::State& state) {
  Scene* scene = Start();
  if (!scene) return state.SkipWithError("no renderer");
  const bool sort = state.range(0) != 0;
  CD3DRenderer* r = g_pD3DRenderer;
  // All iterations run inside one frame, between this BeginFrame and the EndFrame after the loop.
  r->BeginFrame();
  for (auto _ : state) {
    // Filling the list is paused, so only FlushRenderList is timed.
    state.PauseTiming();
    for (int m : scene->order) r->AddToRenderList(scene->bundles[m].surface, scene->bundles[m].material, nullptr, nullptr, false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(r->FlushRenderList(sort));
  }
  r->EndFrame();
  // Each iteration flushes kRequests requests.
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_FlushRenderList)->ArgName("sort")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
