// Debug lines through the render-list flush, on the null device (its locks
// hand out one scratch block), so the engine's own cost is measured (lines/s).
//   BM_DebugLines: 10,000 lines a frame added with r_AddDebugLine and drawn
//   by FlushRenderList through the dynamic buffer (restarts included).
//   BM_DebugLineFlush: the flush alone, the list refilled outside the timing.
//   BM_DebugLineBytesCopy: a memcpy of the same vertex bytes (colour and
//   position, 16 bytes a vertex, two a line) into a buffer of that size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/renderer/debug_draw.h"
#include "engine/renderer/tests/recording_renderer.h"

namespace {

bool StartNullRenderer() {
  static const bool started = recording_renderer::PrepareFolder() && recording_renderer::StartRenderer(true);
  return started;
}

constexpr int kLines = 10000;
constexpr size_t kVertexBytes = 16;

void BM_DebugLines(benchmark::State& state) {
  if (!StartNullRenderer()) {
    state.SkipWithError("renderer did not start");
    return;
  }
  CD3DRenderer* r = g_pD3DRenderer;
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (auto _ : state) {
    r->BeginFrame();
    for (int i = 0; i < kLines; ++i) {
      const float from[3] = {float(i), 0.0f, 0.0f};
      const float to[3] = {float(i), 10.0f, 0.0f};
      r_AddDebugLine(from, to, white);
    }
    r->FlushRenderList(true);
    r->EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DebugLines)->Unit(benchmark::kMicrosecond);

void BM_DebugLineFlush(benchmark::State& state) {
  if (!StartNullRenderer()) {
    state.SkipWithError("renderer did not start");
    return;
  }
  CD3DRenderer* r = g_pD3DRenderer;
  std::vector<SLine> lines(kLines);
  for (int i = 0; i < kLines; ++i) lines[i] = {{float(i), 0.0f, 0.0f}, {float(i), 10.0f, 0.0f}, 0xFFFFFFFFu};
  for (auto _ : state) {
    state.PauseTiming();
    g_LineList.m_Lines = lines;
    r->BeginFrame();
    state.ResumeTiming();
    r->FlushRenderList(true);
    state.PauseTiming();
    r->EndFrame();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DebugLineFlush)->Unit(benchmark::kMicrosecond);

void BM_DebugLineBytesCopy(benchmark::State& state) {
  std::vector<unsigned char> source(kLines * 2 * kVertexBytes, 1), target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DebugLineBytesCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
