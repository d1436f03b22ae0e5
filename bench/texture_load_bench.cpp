// Texture loading through the texture manager on the recording device (no
// call records kept), in bytes of source pixels per second of CPU time, set
// against the decode alone of the same PNG.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture_manager.h"
#include "platform/d3d9record/record.h"
#include "platform/filesystem/filesystem.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/window.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/tests/image_fixtures.h"

namespace {

using namespace fixtures;

constexpr unsigned kSide = 1024;
constexpr int64_t kSourceBytes = int64_t(kSide) * kSide * 4;
const char kPng[] = "bench.png";

void WriteText(const char* name, const std::string& text) {
  FILE* f = std::fopen(name, "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// A 1024 x 1024 RGBA picture that compresses like a photograph, and the
// renderer started on the recording device, in a temporary folder.
bool StartOnce() {
  static bool started = [] {
    char templ[] = "/tmp/texbenchXXXXXX";
    if (!mkdtemp(templ) || chdir(templ) != 0) return false;
    std::mt19937 random(7);
    Bytes rows(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t((i / 4 % kSide) / 4 + i / (4 * kSide) / 3 + random() % 24);
    const Bytes png = Png(Spec(kSide, kSide, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows));
    WriteText(kPng, std::string(png.begin(), png.end()));
    WriteText("r_device.scr", "!Vendor(i)\n!Device(i)\n!Tweak(s)\nVendor(0)\n{\n  Device(0)\n  {\n  }\n}\n");
    WriteText("r_init.scr",
              "!BBoxModel(s)\n!BSphereModel(s)\n!ODEBoxModel(s)\n!ODESphereModel(s)\n!ODECylinderModel(s)\n"
              "!ODEConeModel(s)\n!DefaultModel(s)\n!DefaultMaterial(s)\n!MonitorTextures(s)\n");
    FS_add_source("", 1, 1, 1);
    headless::SetClockMode(headless::ClockMode::Auto);
    headless::SetClockStepPerRead(1000000);
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.keepRecords = false;
    d3d9record::Reset(config);
    headless::RegisterModule("d3d9.dll",
                             {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&d3d9record::Direct3DCreate9)}});
    if (!r_Initialize(false)) return false;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TextureBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "TextureBench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                  nullptr, nullptr, nullptr);
    return g_pD3DRenderer->Initialize(window, 800, 600, 32, 0, 0);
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
