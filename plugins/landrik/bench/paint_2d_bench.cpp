// The 2D draw undo of one stroke beside a memcmp of the two pictures, and
// the 2D functions applied by the test editor's overlay beside a plain loop
// doing the same arithmetic, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "editorhost/editor_host.h"
#include "plugins/landrik/paint2d/draw_undo_2d.h"
#include "plugins/landrik/paint2d/paint_function_2d.h"
#include "shared/ImageLib/raw_image.h"

namespace {

using namespace Landrik;

const unsigned kUndoSide = 2048;
const unsigned kPaintSide = 1024;

std::unique_ptr<CRawImage> Picture(unsigned side) {
  auto image = std::make_unique<CRawImage>();
  image->Create(IMG_A8R8G8B8, side, side, 1, false, false);
  for (size_t i = 0; i < size_t(side) * side * 4; ++i) image->levels[0][0][i] = static_cast<uint8_t>(i * 7);
  return image;
}

// `percent` of the pixels changed, spread evenly.
void BM_Undo2DAdd(benchmark::State& state) {
  const auto before = Picture(kUndoSide);
  auto after = Picture(kUndoSide);
  const size_t pixels = size_t(kUndoSide) * kUndoSide;
  const size_t step = 100 / static_cast<size_t>(state.range(0));
  for (size_t i = 0; i < pixels; i += step) after->levels[0][0][i * 4] ^= 0xFF;
  CLandrik2DDrawUndoManager undo;
  for (auto _ : state) {
    undo.Add(before.get(), after.get());
    benchmark::DoNotOptimize(undo.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
}
BENCHMARK(BM_Undo2DAdd)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Undo2DMemcmp(benchmark::State& state) {
  const auto before = Picture(kUndoSide);
  const auto after = Picture(kUndoSide);
  const size_t bytes = size_t(kUndoSide) * kUndoSide * 4;
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(before->levels[0][0], after->levels[0][0], bytes));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bytes / 4));
}
BENCHMARK(BM_Undo2DMemcmp)->Unit(benchmark::kMillisecond);

// Arg 0: Set, 1: Mul; every pixel of the picture under one dab.
void BM_Paint2DOverlay(benchmark::State& state) {
  editorhost::EditorHost host;
  host.recording = false;
  host.scene().CreateTerrain(8, 8, 1024, 1000, 1024, 0);
  const auto picture = Picture(kPaintSide);
  std::unique_ptr<CLandrik2DFunction> function;
  if (state.range(0))
    function = std::make_unique<CLandrik2DFunctionMul>();
  else
    function = std::make_unique<CLandrik2DFunctionSet>();
  const float colour[4] = {0.2f, 0.6f, 0.9f, 1};
  function->SetFlags(0x1FF);
  function->SetColor(colour);
  ITerrainOverlay* overlay = host.GetTerrainOverlay();
  overlay->BeginPaint(picture.get(), nullptr, 0x1FF);
  MinMaxBox area;
  area.min = Vector3{0, 0, 0};
  area.max = Vector3{1024, 0, 1024};
  for (auto _ : state) overlay->Paint(area, function.get(), 0.5f, 0);
  overlay->EndPaint();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPaintSide) * kPaintSide);
}
BENCHMARK(BM_Paint2DOverlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same arithmetic on the same bytes without the overlay or the function.
void BM_Paint2DPlainLoop(benchmark::State& state) {
  auto picture = Picture(kPaintSide);
  const float target[3] = {0.2f * 255, 0.6f * 255, 0.9f * 255};
  const float colour[3] = {0.2f, 0.6f, 0.9f};
  const float c = 0.5f;
  const bool mul = state.range(0) != 0;
  for (auto _ : state) {
    uint8_t* p = picture->levels[0][0];
    for (size_t i = 0; i < size_t(kPaintSide) * kPaintSide; ++i, p += 4)
      for (int k = 0; k < 3; ++k) {
        const float channel = p[k];
        const float v = mul ? (c * (colour[k] - 1.0f) + 1.0f) * channel : channel + std::trunc(c * (target[k] - channel));
        p[k] = v >= 255.0f ? 255 : v > 0.0f ? static_cast<uint8_t>(v) : 0;
      }
    benchmark::DoNotOptimize(picture->levels[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPaintSide) * kPaintSide);
}
BENCHMARK(BM_Paint2DPlainLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
