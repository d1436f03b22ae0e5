// 5,000 static surfaces of one layout (1,000 vertices, 300 indices each)
// placed in vertex and index banks and destroyed again, set against creating
// and releasing 5,000 device vertex buffers of the same size, on the
// recording device with no call records kept.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/renderer/surface_pool.h"
#include "engine/renderer/tests/recording_renderer.h"
#include "engine/renderer/vertex_banks.h"

namespace {

constexpr int kSurfaces = 5000;
constexpr uint32_t kVertices = 1000;
constexpr uint32_t kIndices = 300;
const SStreamElement kLayout[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_POSITION, 0},
                                  {3, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_NORMAL, 0},
                                  {5, 0, D3DDECLTYPE_FLOAT2, 0x202, SS_TEXCOORD, 0},
                                  SStreamElement::End()};
constexpr uint32_t kStride = 32;

void BM_BankedSurfaces(benchmark::State& state) {
  if (!recording_renderer::Start()) return state.SkipWithError("no renderer");
  std::vector<CSurface*> surfaces(kSurfaces);
  for (auto _ : state) {
    for (CSurface*& s : surfaces) {
      s = g_SurfacePool.Take();
      g_VBManager.AllocVertices(s, kLayout, kVertices, r_CS_BANKED);
      s->indices.mode = SM_DEVICE_BUFFER | SM_DIRECT_LOCK | SM_BANKED;
      g_IBManager.AllocIndices(&s->indices, kIndices, 0);
    }
    for (CSurface* s : surfaces) g_pD3DRenderer->DestroySurface(s);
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
