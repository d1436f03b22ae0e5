// Lightmap loading: one block of 20,000 patches of mixed sizes read, tested
// for uniformity, sorted and packed into banks, beside reading the same
// file's bytes into a buffer. Uploads: four whole banks converted to 16 bits
// on the recording device, beside a copy of their texels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/model/image3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/tests/recording_renderer.h"

namespace {

constexpr int kPatches = 20000;

View3DA FloatView(std::vector<float> values, uint32_t elementSize) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(values.size() * 4);
  std::memcpy(bytes->data(), values.data(), bytes->size());
  return View3DA::Whole(bytes, elementSize);
}

// A fresh folder under $TMPDIR (or /tmp), removed with its files at exit.
const std::string& ScratchFolder() {
  static const struct Scratch {
    std::string path;
    Scratch() {
      const char* base = std::getenv("TMPDIR");
      std::string pattern = std::string(base && *base ? base : "/tmp") + "/lightmap_bench_XXXXXX";
      if (!mkdtemp(&pattern[0])) {
        std::fprintf(stderr, "cannot make a scratch folder from %s\n", pattern.c_str());
        std::exit(1);
      }
      path = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } scratch;
  return scratch.path;
}

// A file of one block in the scratch folder; its path.
std::string WriteTemporary(const char* name, const S3DANode& node, const std::vector<SLightmapFilePatch>& patches) {
  const std::string path = ScratchFolder() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  CLightmapMgr::WriteLightmapHeader(file, 1);
  CLightmapMgr::WriteLightmapFile(file, node, patches);
  std::fclose(file);
  return path;
}

// The file, written once: 8 sub-meshes of 300 triangles; patches of inner
// sizes 2 to 30 (every tenth uniform), in runs of 8 per sub-mesh.
const std::string& LightmapFile() {
  static const std::string path = [] {
    S3DANode node;
    node.name = "Bench_0";
    constexpr uint32_t kVertices = 900;
    for (uint32_t s = 0; s < 8; ++s) {
      S3DASubMesh mesh;
      mesh.vertexCount = kVertices;
      const int arrays[] = {ARRAY3DA_POSITIONS, ARRAY3DA_NORMALS, ARRAY3DA_UV0,
                            ARRAY3DA_UV1,       ARRAY3DA_UV2,     ARRAY3DA_UV3};
      for (const int array : arrays)
        mesh.arrays[array] =
            FloatView(std::vector<float>(kVertices * Array3DAElementSize(array) / 4, 0.5f), Array3DAElementSize(array));
      std::vector<uint16_t> indices(kVertices);
      for (uint32_t i = 0; i < kVertices; ++i) indices[i] = static_cast<uint16_t>(i);
      auto bytes = std::make_shared<std::vector<uint8_t>>(indices.size() * 2);
      std::memcpy(bytes->data(), indices.data(), bytes->size());
      mesh.listIndices = View3DA::Whole(bytes, 2);
      node.subMeshes.push_back(mesh);
    }
    std::vector<SLightmapFilePatch> patches(kPatches);
    uint32_t seed = 12345;
    for (int p = 0; p < kPatches; ++p) {
      seed = seed * 1103515245 + 12345;
      SLightmapFilePatch& patch = patches[p];
      patch.width = 2 + (seed >> 16) % 29;
      patch.height = 2 + (seed >> 8) % 29;
      patch.subMesh = static_cast<uint32_t>(p / 8 % 8);
      patch.faces = {{static_cast<uint16_t>(p % 300), 0}, {static_cast<uint16_t>((p + 1) % 300), 0}};
      patch.texels.resize(size_t{patch.width + 2} * (patch.height + 2) * 3);
      for (size_t i = 0; i < patch.texels.size(); ++i)
        patch.texels[i] = p % 10 == 0 ? 77 : static_cast<uint8_t>(i * 7 + p);
    }
    return WriteTemporary("lightmap_bench.lmap", node, patches);
  }();
  return path;
}

void BM_LoadEntity(benchmark::State& state) {
  const std::string& path = LightmapFile();
  for (auto _ : state) {
    CLightmapMgr mgr;
    mgr.Init(false);
    FILE* file = std::fopen(path.c_str(), "rb");
    mgr.LoadHeader(file);
    std::unique_ptr<S3DANode> node = mgr.LoadEntity(file, "models/bench.3da", "Bench_0");
    benchmark::DoNotOptimize(node.get());
    std::fclose(file);
    state.PauseTiming();
    if (!node || mgr.Patches().size() != kPatches) state.SkipWithError("load failed");
    mgr.Shutdown();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPatches);
}
BENCHMARK(BM_LoadEntity)->Unit(benchmark::kMillisecond);

void BM_FreadFile(benchmark::State& state) {
  const std::string& path = LightmapFile();
  std::vector<uint8_t> buffer;
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    buffer.resize(static_cast<size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_FreadFile)->Unit(benchmark::kMillisecond);

constexpr int kBanks = 4;
constexpr size_t kBankBytes = size_t{1024} * 1024 * 3;

// Four 1024 x 1024 patches of four sub-meshes: one bank each.
const std::string& BankFile() {
  static const std::string path = [] {
    S3DANode node;
    node.name = "Bench_0";
    S3DASubMesh mesh;
    for (int s = 0; s < kBanks; ++s) node.subMeshes.push_back(mesh);
    std::vector<SLightmapFilePatch> patches(kBanks);
    for (int p = 0; p < kBanks; ++p) {
      patches[p].width = patches[p].height = 1022;
      patches[p].subMesh = static_cast<uint32_t>(p);
      patches[p].texels.resize(kBankBytes);
      for (size_t i = 0; i < kBankBytes; ++i) patches[p].texels[i] = static_cast<uint8_t>(i * 13 + p);
    }
    return WriteTemporary("lightmap_banks.lmap", node, patches);
  }();
  return path;
}

void BM_FlushBanks(benchmark::State& state) {
  if (!recording_renderer::Start()) {
    state.SkipWithError("no renderer");
    return;
  }
  const std::string& path = BankFile();
  for (auto _ : state) {
    state.PauseTiming();
    CLightmapMgr mgr;
    mgr.Init(false);
    FILE* file = std::fopen(path.c_str(), "rb");
    mgr.LoadHeader(file);
    const bool loaded = mgr.LoadEntity(file, "models/bench.3da", "Bench_0") != nullptr;
    std::fclose(file);
    if (!loaded || mgr.Banks().size() != kBanks) state.SkipWithError("load failed");
    state.ResumeTiming();
    mgr.FlushBanks();
    state.PauseTiming();
    mgr.Shutdown();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBanks * kBankBytes));
}
BENCHMARK(BM_FlushBanks)->Unit(benchmark::kMillisecond);

void BM_CopyBankTexels(benchmark::State& state) {
  std::vector<uint8_t> source(kBanks * kBankBytes, 7);
  std::vector<uint8_t> target(kBanks * kBankBytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_CopyBankTexels)->Unit(benchmark::kMillisecond);

}  // namespace
