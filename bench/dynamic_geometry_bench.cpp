// Vertex blending, dynamic vertex writes and the software expansion.
//   BM_Blend*: the SSE kernels against the scalar loops, positions with
//   normals and positions only, 10,000 and 100,000 vertices (vertices/s).
//   BM_DynamicWrites/BM_PlainCopy: vertices written into the dynamic
//   buffer with the writer's own cursor against a plain copy of the same bytes
//   into a buffer of the same size, strides 16 and 36, on the recording
//   device with no call records.
//   BM_ExpandSoftwareSurface: 126-index skinned surfaces expanded through
//   the dynamic buffer (vertices/s).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/renderer/blend_kernels.h"
#include "engine/renderer/dynamic_geometry.h"
#include "engine/renderer/tests/recording_renderer.h"

namespace {

struct BlendData {
  explicit BlendData(unsigned count) : records(size_t(count) * r_BLEND_RECORD_SIZE), src(3 * count), dst(3 * count + 4) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (Matrix4& m : palette)
      for (auto& row : m.m)
        for (float& f : row) f = value(random);
    for (unsigned v = 0; v < count; ++v) {
      uint8_t* r = &records[size_t(v) * r_BLEND_RECORD_SIZE];
      r[0] = uint8_t(random() % 32);
      r[1] = uint8_t(random() % 32);
      const uint16_t w[2] = {20000, 12768};
      std::memcpy(r + 4, w, 4);
    }
    for (float& f : src) f = value(random);
  }
  Matrix4 palette[32];
  std::vector<uint8_t> records;
  std::vector<float> src;
  std::vector<float> dst;
};

template <bool kNormals, bool kSse>
void BM_Blend(benchmark::State& state) {
  const unsigned count = unsigned(state.range(0));
  BlendData positions(count), normals(count);
  for (auto _ : state) {
    if (kNormals && kSse)
      BlendPositionsNormalsSSE(positions.palette, positions.records.data(), positions.src.data(),
                               positions.dst.data(), normals.src.data(), normals.dst.data(), count, 32);
    else if (kNormals)
      BlendPositionsNormals(positions.palette, positions.records.data(), positions.src.data(), positions.dst.data(),
                            normals.src.data(), normals.dst.data(), count, 32);
    else if (kSse)
      BlendPositionsSSE(positions.palette, positions.records.data(), positions.src.data(), positions.dst.data(),
                        count, 32);
    else
      BlendPositions(positions.palette, positions.records.data(), positions.src.data(), positions.dst.data(),
                     count, 32);
    benchmark::DoNotOptimize(positions.dst.data());
    benchmark::DoNotOptimize(normals.dst.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_TEMPLATE(BM_Blend, true, false)->Name("BM_BlendPositionsNormals")->Arg(10000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Blend, true, true)->Name("BM_BlendPositionsNormalsSSE")->Arg(10000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Blend, false, false)->Name("BM_BlendPositions")->Arg(10000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Blend, false, true)->Name("BM_BlendPositionsSSE")->Arg(10000)->Arg(100000);

// Debug lines (position, colour) and lit textured vertices (position,
// normal, colour, texcoord).
int LayoutOfStride(int stride) { return stride == 16 ? r_DYN_LAYOUT_PC : r_DYN_LAYOUT_PNCT; }
constexpr uint32_t kVertices = 3 * 1024;

void BM_DynamicWrites(benchmark::State& state) {
  if (!recording_renderer::Start()) return state.SkipWithError("no renderer");
  CD3DRenderer* r = g_pD3DRenderer;
  CSurface* layout = r->GetDynamicLayout(LayoutOfStride(int(state.range(0))));
  r->BeginFrame();
  const float position[3] = {1, 2, 3};
  const uint32_t color = 0xFF00FF00u;
  for (auto _ : state) {
    if (!r->BeginDynamic(layout, r->m_pLineMaterial, r_DYN_TRIANGLELIST, 1024))
      return state.SkipWithError("BeginDynamic failed");
    SDynamicStaging& s = g_DynamicStaging;
    const int at = s.offsets.position[1], colorAt = s.offsets.color[0][0];
    uint8_t* vertex = s.cursor;
    for (uint32_t v = 0; v < kVertices; ++v) {
      std::memcpy(vertex + at, position, 12);
      std::memcpy(vertex + colorAt, &color, 4);
      vertex = r->NextDynamicVertex(vertex);
    }
    // Unlocks without drawing: only the writes are measured.
    s.cursor = s.lockBase;
    r->DrawDynamic();
  }
  r->EndFrame();
  state.SetItemsProcessed(state.iterations() * kVertices);
  state.SetBytesProcessed(state.iterations() * kVertices * state.range(0));
}
BENCHMARK(BM_DynamicWrites)->Arg(16)->Arg(36);

// The lock and unlock of a batch alone, on the recording device.
void BM_DynamicBatchLock(benchmark::State& state) {
  if (!recording_renderer::Start()) return state.SkipWithError("no renderer");
  CD3DRenderer* r = g_pD3DRenderer;
  CSurface* layout = r->GetDynamicLayout(LayoutOfStride(int(state.range(0))));
  r->BeginFrame();
  for (auto _ : state) {
    if (!r->BeginDynamic(layout, r->m_pLineMaterial, r_DYN_TRIANGLELIST, 1024))
      return state.SkipWithError("BeginDynamic failed");
    r->DrawDynamic();
  }
  r->EndFrame();
}
BENCHMARK(BM_DynamicBatchLock)->Arg(16)->Arg(36);

void BM_PlainCopy(benchmark::State& state) {
  const size_t bytes = size_t(kVertices) * size_t(state.range(0));
  std::vector<uint8_t> from(bytes, 7), to(r_DYNAMIC_VB_SIZE);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_PlainCopy)->Arg(16)->Arg(36);

void BM_ExpandSoftwareSurface(benchmark::State& state) {
  if (!recording_renderer::Start()) return state.SkipWithError("no renderer");
  recording_renderer::WriteText("skin.mat",
                                "Shader() { Stream(\"normal\", 0) Stream(\"texcoord\", 0) Pass() { } }\r\n");
  CD3DRenderer* r = g_pD3DRenderer;
  constexpr int kSurfaces = 64;
  constexpr uint32_t kIndices = 126, kSkinVertices = 64;
  std::vector<SMBundle> bundles(kSurfaces);
  Matrix4 palette[4];
  for (Matrix4& m : palette) m.SetTranslation(1, 2, 3);
  for (SMBundle& b : bundles) {
    if (!r->CreateSurface("skin.mat", kSkinVertices, kIndices, 0, 0, r_CS_SOFTWARE_EXPAND, -1, 0, &b, nullptr))
      return state.SkipWithError("CreateSurface failed");
    for (uint32_t i = 0; i < kIndices; ++i) b.surface->indices.sm_data[i] = uint16_t(i % kSkinVertices);
    b.surface->indices.draw_list_count = kIndices;
  }
  r->m_pBonePalette = palette;
  r->m_iBoneCount = 16;  // registers: four matrices
  r->SetCurrentMaterial(bundles[0].material);
  r->BeginFrame();
  for (auto _ : state)
    for (SMBundle& b : bundles) r->ExpandSoftwareSurface(b.surface);
  r->EndFrame();
  r->m_pBonePalette = nullptr;
  r->SetCurrentMaterial(nullptr);
  for (SMBundle& b : bundles) {
    r->DestroySurface(b.surface);
    r->ReleaseMaterial(b.material);
  }
  state.SetItemsProcessed(state.iterations() * kSurfaces * kIndices);
}
BENCHMARK(BM_ExpandSoftwareSurface);

}  // namespace
