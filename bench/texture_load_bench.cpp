// Texture loading through the texture manager on the recording device (no
// call records kept), in bytes of source pixels per second of CPU time, set
// against the decode alone of the same PNG.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "engine/renderer/tests/recording_renderer.h"
#include "engine/renderer/texture_manager.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/tests/image_fixtures.h"

namespace {

using namespace fixtures;

constexpr unsigned kSide = 1024;
constexpr int64_t kSourceBytes = int64_t(kSide) * kSide * 4;
const char kPng[] = "bench.png";

// A 1024 x 1024 RGBA picture that compresses like a photograph, in the
// renderer's folder.
bool StartOnce() {
  static const bool started = [] {
    if (!recording_renderer::Start()) return false;
    std::mt19937 random(7);
    Bytes rows(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < rows.size(); ++i)
      rows[i] = uint8_t((i / 4 % kSide) / 4 + i / (4 * kSide) / 3 + random() % 24);
    const Bytes png = Png(Spec(kSide, kSide, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows));
    recording_renderer::WriteText(kPng, std::string(png.begin(), png.end()));
    return true;
  }();
  return started;
}

void BM_DecodePng(benchmark::State& state) {
  if (!StartOnce()) return state.SkipWithError("no renderer");
  for (auto _ : state) {
    std::unique_ptr<CRawImage> image(CImageLib::Load(kPng));
    benchmark::DoNotOptimize(image.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSourceBytes);
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

void BM_LoadTexture(benchmark::State& state) {
  if (!StartOnce()) return state.SkipWithError("no renderer");
  const bool force16 = state.range(0) != 0;
  for (auto _ : state) {
    CTexture* texture = g_TextureMgr.LoadTexture(kPng, true, TEXQ_NORMAL, 0, force16, true);
    benchmark::DoNotOptimize(texture->m_pTexture);
    g_TextureMgr.ReleaseTexture(texture);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSourceBytes);
  state.SetLabel(force16 ? "forced to 16 bits" : "32 bits");
}
BENCHMARK(BM_LoadTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
