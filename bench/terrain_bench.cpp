// Terrain sampling and picking of the test editor on a 4097 x 4097 grid
// against a plain bilinear lookup over the same heights.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "editorhost/editor_host.h"

namespace {

// 4,096 cells per side means 4,097 height samples per row (row in PlainBilinear). 40,960 units
// across makes each cell 10 units wide.
constexpr unsigned kCells = 4096;
constexpr float kSize = 40960;

struct Fixture {
  editorhost::EditorHost host;
  editorhost::Terrain* terrain;
  Fixture() {
    host.recording = false;
    terrain = host.scene().CreateTerrain(kCells, kCells, kSize, 1000, kSize);
    for (size_t i = 0; i < terrain->heights.size(); ++i)
      terrain->heights[i] = static_cast<float>((i * 2654435761u) % 1000) * 0.1f;
    host.scene().SetViewCount(1);
    host.scene().Camera(0)->units = kSize / 800;
  }
};

// Built on first use and shared by all three benchmarks, so the grid of about 16.8 million heights
// is set up only once and outside the timed loops.
Fixture& Shared() {
  static std::unique_ptr<Fixture> fixture(new Fixture);
  return *fixture;
}

// Points spread over the terrain, the same sequence for every benchmark.
struct Points {
  unsigned state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits of the state over 2^24 give a value in [0, 1), scaled below kSize − 1. That
    // keeps the cell index at most 4,095, so at + row + 1 stays inside the grid.
    return static_cast<float>(state >> 8) / 16777216.0f * (kSize - 1);
  }
};

// With x = 15: fx = 1.5, ix = 1 and u = 0.5, so the two neighbouring samples weigh equally.
float PlainBilinear(const float* h, float x, float z) {
  const float cell = kSize / kCells;
  const float fx = x / cell, fz = z / cell;
  const unsigned ix = static_cast<unsigned>(fx), iz = static_cast<unsigned>(fz);
  const float u = fx - static_cast<float>(ix), v = fz - static_cast<float>(iz);
  const size_t row = kCells + 1, at = iz * row + ix;
  const float top = h[at] * (1 - u) + h[at + 1] * u;
  const float bottom = h[at + row] * (1 - u) + h[at + row + 1] * u;
  return top * (1 - v) + bottom * v;
}

void BM_PlainBilinear(benchmark::State& state) {
  const float* heights = Shared().terrain->heights.data();
  Points points;
  for (auto _ : state) benchmark::DoNotOptimize(PlainBilinear(heights, points.Next(), points.Next()));
}
BENCHMARK(BM_PlainBilinear);

void BM_GetHeight(benchmark::State& state) {
  IEngineTerrain* terrain = Shared().terrain;
  Points points;
  // The same point sequence as BM_PlainBilinear, sampled through the terrain's IEngineTerrain
  // interface.
  for (auto _ : state) benchmark::DoNotOptimize(terrain->GetHeight(points.Next(), points.Next(), nullptr, 0));
}
BENCHMARK(BM_GetHeight);

void BM_PickTerrainPointTopView(benchmark::State& state) {
  IEditorApp& host = Shared().host;
  unsigned step = 0;
  Vector3 out;
  for (auto _ : state) {
    step = step * 1664525u + 1013904223u;
    // Pixel x comes from bits 8 and up and y from bits 20 and up, within the 800 × 600 view.
    const CPoint point(static_cast<int>((step >> 8) % 800), static_cast<int>((step >> 20) % 600));
    benchmark::DoNotOptimize(host.PickTerrainPoint(0, &point, 0, &out));
  }
}
BENCHMARK(BM_PickTerrainPointTopView);

}  // namespace
