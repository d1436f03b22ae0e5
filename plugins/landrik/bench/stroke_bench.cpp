// One painter step and the start of a stroke, each beside the plain work on
// a contiguous array in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "plugins/landrik/bench/null_terrain.h"
#include "plugins/landrik/brush/landrik_bitmap.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/props/member.h"

namespace {

using namespace Landrik;
using landrik_bench::NullTerrain;

const unsigned kCells = 1024;

// Every pixel white.
class WhiteBitmap : public ILandrikBitmap {
 public:
  WhiteBitmap() {
    m_image.Create(IMG_L8, 4, 4, 1, false, false);
    std::fill(m_image.levels[0][0], m_image.levels[0][0] + 16, 255);
  }
  const char* GetPath() override { return "white"; }
  bool Load(const char*) override { return true; }
  int GetXSize() override { return 4; }
  int GetYSize() override { return 4; }
  ILandrikBitmap* Clone() override { return new WhiteBitmap(); }
  unsigned char GetPoint(int, int) override { return 255; }
  CRawImage* GetImage() override { return &m_image; }
  bool Save(fs::file*, int) override { return true; }
  bool LoadIni(const CTCPARSE_KEYWORD*) override { return true; }

 private:
  CRawImage m_image;
};

// The painter step, reachable from the benchmark.
class SteppedRelativeHeight : public CRelativeHeightFunction {
 public:
  using CPainterFunction::DoOperationAux;
  void SetDelta(float delta) {
    CMember member("Delta height", MEMBER_FLOAT, &delta, nullptr, 0);
    SetAttribute(&member);
  }
};

// One step over a (side + 1)² square; every step proposes a larger change,
// so every vertex is written.
void BM_PainterStep(benchmark::State& state) {
  const float side = static_cast<float>(state.range(0) - 1);
  NullTerrain terrain(kCells, 100);
  CLandrikBrush brush;
  brush.SetBitmap(new WhiteBitmap());
  auto* function = new SteppedRelativeHeight();
  brush.SetFunction(function);
  brush.SetExtent(side);
  CTerrainModification stroke;
  const POINT p{0, 0};
  stroke.Start(0, &p, 0, &terrain, &brush);
  float delta = 1;
  for (auto _ : state) {
    function->SetDelta(delta += 1);
    function->DoOperationAux(&stroke, &brush, 512, 512, 1.0f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_PainterStep)->Arg(17)->Arg(65)->Arg(257);

// The same arithmetic on a contiguous block: weight × delta added to the
// source, clamped, compared with the destination and stored.
void BM_PainterStepFlat(benchmark::State& state) {
  const size_t side = static_cast<size_t>(state.range(0));
  const size_t stride = kCells + 1;
  std::vector<float> source(stride * stride, 100), destination(source);
  std::vector<float> weights(side * side, 1.0f);
  float delta = 1;
  for (auto _ : state) {
    delta += 1;
    size_t changed = 0;
    for (size_t z = 0; z < side; ++z) {
      float* dst = &destination[(512 - side / 2 + z) * stride + 512 - side / 2];
      const float* src = &source[(512 - side / 2 + z) * stride + 512 - side / 2];
      const float* w = &weights[z * side];
      for (size_t x = 0; x < side; ++x) {
        float h = src[x] + w[x] * delta;
        h = h > 0 ? (h < 1e9f ? h : 1e9f) : 0;
        if (h != dst[x]) {
          dst[x] = h;
          ++changed;
        }
      }
    }
    benchmark::DoNotOptimize(changed);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_PainterStepFlat)->Arg(17)->Arg(65)->Arg(257);

// Start copies every height twice.
void BM_StrokeStart(benchmark::State& state) {
  NullTerrain terrain(kCells, 100);
  CLandrikBrush brush;
  brush.SetBitmap(new WhiteBitmap());
  brush.SetFunction(new CRelativeHeightFunction());
  const POINT p{0, 0};
  for (auto _ : state) {
    CTerrainModification stroke;
    stroke.Start(0, &p, 0, &terrain, &brush);
    benchmark::DoNotOptimize(stroke.GetDstHeight(0, 0));
  }
}
BENCHMARK(BM_StrokeStart);

void BM_StrokeStartTwoCopies(benchmark::State& state) {
  NullTerrain terrain(kCells, 100);
  const size_t count = terrain.heights().size();
  for (auto _ : state) {
    std::unique_ptr<float[]> source(new float[count]), destination(new float[count]);
    std::memcpy(source.get(), terrain.heights().data(), count * sizeof(float));
    std::memcpy(destination.get(), source.get(), count * sizeof(float));
    benchmark::DoNotOptimize(destination[0]);
  }
}
BENCHMARK(BM_StrokeStartTwoCopies);

}  // namespace
