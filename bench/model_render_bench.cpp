// CFile3DA::Render of a 1,000-node animated model (named points, so nothing
// is queued), set against evaluating the same tracks alone.
#include <benchmark/benchmark.h>

#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/tests/recording_renderer.h"

namespace {

// 1,000 nodes; every fourth one also carries a scale track.
constexpr int kNodes = 1000;

CFile3DA* AnimatedModel() {
  // Built once. If the renderer fails to start, the null result is cached as well, and neither
  // benchmark tries again.
  static CFile3DA* model = [] {
    if (!recording_renderer::Start()) return static_cast<CFile3DA*>(nullptr);
    using W = Test3DAWriter;
    W w;
    // The length of 100 matches the last key time of all three tracks.
    w.SetAnimationLength(100);
    const int position = w.AddTrack(1, 3, {W::ValueKey(1, 3, 0, {0, 0, 0}), W::ValueKey(1, 3, 50, {0, 1, 0}),
                                           W::ValueKey(1, 3, 100, {1, 1, 0})});
    const int rotation = w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, 0, 1}), W::ValueKey(3, 4, 100, {0, 0, 1, 0})});
    const int scale = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {1, 1, 1}), W::ValueKey(3, 3, 100, {2, 2, 2})});
    for (int n = 0; n < kNodes; ++n) {
      W::Node node;
      node.type = 3;
      node.name = "Point" + std::to_string(n);
      // Parent (n-1)/2 makes a binary tree: nodes 1 and 2 hang under 0, and nodes 3 and 4 hang
      // under 1.
      node.parent = n == 0 ? 0xFFFF : static_cast<uint16_t>((n - 1) / 2);
      node.position = position;
      node.rotation = rotation;
      // Nodes 0, 4, 8 and so on get a scale track, 250 of them in all.
      if (n % 4 == 0) node.scale = scale;
      w.AddNode(node);
    }
    W::WriteFile(w.Build(), recording_renderer::Path("animated.3da"));
    // Loaded through the file manager by the same name it was written under, in the renderer's
    // folder.
    return g_File3DAMgr.LoadFile("animated.3da", 0, -1, 0, 0);
  }();
  return model;
}

void BM_Render(benchmark::State& state) {
  CFile3DA* model = AnimatedModel();
  // Skips unless the model loaded with all 1,000 entities.
  if (!model || model->Entities().size() != kNodes) return state.SkipWithError("no model");
  float time = 0;
  for (auto _ : state) {
    model->Render(time, nullptr, nullptr, 0);
    // Time goes up by 0.7 per iteration and wraps to 0 once it reaches 99. For example, 98.7
    // becomes 99.4, and 99.4 becomes 0.
    time = time < 99 ? time + 0.7f : 0;
  }
  // A rate counter, so it reports entities per second of measured time.
  state.counters["entities/s"] = benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMicrosecond);

void BM_EvaluateTracks(benchmark::State& state) {
  CFile3DA* model = AnimatedModel();
  if (!model || model->Entities().size() != kNodes) return state.SkipWithError("no model");
  float time = 0;
  for (auto _ : state) {
    for (const auto& e : model->Entities()) {
      // Evaluates position, rotation and, when present, scale for each entity, the same per-entity
      // track work that Render is set against.
      e->position->Evaluate(time, 0);
      e->rotation->Evaluate(time, 0);
      if (e->scale) e->scale->Evaluate(time, 0);
      // Keeps the rotation result in use, so its evaluation can't be removed.
      benchmark::DoNotOptimize(e->rotation->GetValue());
    }
    time = time < 99 ? time + 0.7f : 0;
  }
  state.counters["entities/s"] = benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateTracks)->Unit(benchmark::kMicrosecond);

}  // namespace
