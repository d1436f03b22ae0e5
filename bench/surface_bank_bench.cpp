// 5,000 static surfaces of one material (1,000 vertices, 300 indices each)
// made by CreateSurface and destroyed again, set against creating
// and releasing 5,000 device vertex buffers of the same size, on the
// recording device with no call records kept.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/renderer/material_mgr.h"
#include "engine/renderer/surface_pool.h"
#include "engine/renderer/tests/recording_renderer.h"
#include "engine/renderer/vertex_banks.h"

namespace {

constexpr int kSurfaces = 5000;
constexpr uint32_t kVertices = 1000;
constexpr uint32_t kIndices = 300;
// position, normal, texcoord: 32 bytes a vertex
constexpr uint32_t kStride = 32;

void BM_BankedSurfaces(benchmark::State& state) {
  if (!recording_renderer::Start()) return state.SkipWithError("no renderer");
  recording_renderer::WriteText("bench.mat",
                                "Shader() { Stream(\"normal\", 0) Stream(\"texcoord\", 0) Pass() { } }\r\n");
  std::vector<SMBundle> bundles(kSurfaces);
  for (auto _ : state) {
    for (SMBundle& b : bundles)
      if (!g_pD3DRenderer->CreateSurface("bench.mat", kVertices, kIndices, 0, 0, 0, -1, 0, &b, nullptr))
        return state.SkipWithError("CreateSurface failed");
    for (SMBundle& b : bundles) {
      g_pD3DRenderer->DestroySurface(b.surface);
      g_MaterialMgr.ReleaseMaterial(b.material);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSurfaces);
}
BENCHMARK(BM_BankedSurfaces)->Unit(benchmark::kMillisecond);

void BM_DeviceVertexBuffers(benchmark::State& state) {
  if (!recording_renderer::Start()) return state.SkipWithError("no renderer");
  std::vector<IDirect3DVertexBuffer9*> buffers(kSurfaces);
  for (auto _ : state) {
    for (IDirect3DVertexBuffer9*& b : buffers)
      g_pD3DDevice->CreateVertexBuffer(kVertices * kStride, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &b,
                                       nullptr);
    for (IDirect3DVertexBuffer9* b : buffers)
      if (b) b->Release();
  }
  state.SetItemsProcessed(state.iterations() * kSurfaces);
}
BENCHMARK(BM_DeviceVertexBuffers)->Unit(benchmark::kMillisecond);

}  // namespace
