// Lightmap generator speed, each figure beside a reference measured in the
// same run: lighting against a bare normalise and two dot products, welding
// against std::stable_sort with a consistent comparison, a whole object
// against its lighting calls alone, and patch building.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "plugins/raylet/lgen.h"

namespace {

// 25 separate plates of 20 x 10 cells (400 triangles each, 10 000 in all),
// 3200 x 3200 units with a gentle wave, side by side 4000 units apart: 25
// patches of 256 x 256 texels at density 8.
constexpr int kPlates = 5, kColumns = 20, kRows = 10;
constexpr float kWidth = 3200.0f, kSpacing = 4000.0f;

float Height(float x, float z) { return 150.0f * std::sin(x * 0.002f) * std::cos(z * 0.0015f); }

SLGenMesh Plates() {
  SLGenMesh mesh;
  for (int plate = 0; plate < kPlates * kPlates; ++plate) {
    const float ox = (plate % kPlates) * kSpacing, oz = (plate / kPlates) * kSpacing;
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    for (int r = 0; r <= kRows; ++r)
      for (int c = 0; c <= kColumns; ++c) {
        const float x = ox + c * kWidth / kColumns, z = oz + r * kWidth / kRows;
        mesh.positions.push_back({x, Height(x, z), z});
        Vector3 n{Height(x - 1, z) - Height(x + 1, z), 2.0f, Height(x, z - 1) - Height(x, z + 1)};
        n.Normalize();
        mesh.normals.push_back(n);
        mesh.texCoords[0].push_back({c / float(kColumns), r / float(kRows)});
      }
    const uint32_t row = kColumns + 1;
    for (uint32_t r = 0; r < kRows; ++r)
      for (uint32_t c = 0; c < kColumns; ++c) {
        const uint32_t a = first + r * row + c;
        mesh.indices.insert(mesh.indices.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
      }
  }
  mesh.vertexCount = static_cast<uint32_t>(mesh.positions.size());
  return mesh;
}

std::vector<SLGenLight> FourLights() {
  std::vector<SLGenLight> lights(4);
  lights[0].type = 0;
  lights[0].position = {5000, 3000, 8000};
  lights[0].attenuationRange = 15000;
  lights[1].type = 1;
  lights[1].position = {10000, 8000, 10000};
  lights[1].direction = {0, -1, 0};
  lights[1].hotSpot = 1.0f;
  lights[1].fallOff = 2.0f;
  lights[2].type = 2;
  lights[2].direction = {0.3f, -1, 0.1f};
  lights[2].position = {-0.3e6f, 1e6f, -0.1e6f};
  lights[3].type = 0;
  lights[3].position = {15000, 2000, 4000};
  return lights;
}

std::vector<SLGenSample> Samples() {
  std::vector<SLGenSample> samples(4096);
  for (size_t i = 0; i < samples.size(); ++i) {
    SLGenSample& s = samples[i];
    s.used = 1;
    s.position = {float(i % 64) * 300.0f, std::sin(i * 0.1f) * 150.0f, float(i / 64) * 300.0f};
    s.normal = {std::sin(i * 0.37f) * 0.3f, 1.0f, std::cos(i * 0.23f) * 0.3f};
    s.normal.Normalize();
  }
  return samples;
}

// A light as AddLight leaves it.
SLGenLight Added(const SLGenLight& light) {
  CLGen gen;
  gen.AddLight(light);
  return gen.Lights()[0];
}

void BM_CalcLighting(benchmark::State& state, int type) {
  const std::vector<SLGenSample> samples = Samples();
  SLGenLight light = Added(FourLights()[type]);
  Vector3 sum{0, 0, 0};
  for (auto _ : state) {
    for (const SLGenSample& s : samples) {
      Vector3 q;
      CLGen::CalcLighting(&q, s, light);
      sum.x += q.x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * samples.size());
}
BENCHMARK_CAPTURE(BM_CalcLighting, omni, 0);
BENCHMARK_CAPTURE(BM_CalcLighting, spot, 1);
BENCHMARK_CAPTURE(BM_CalcLighting, directional, 2);

// One normalise with a square root and two dot products per sample.
void BM_LightingReference(benchmark::State& state) {
  const std::vector<SLGenSample> samples = Samples();
  const Vector3 lightPosition{5000, 3000, 8000}, axis{0, -1, 0};
  float sum = 0;
  for (auto _ : state) {
    for (const SLGenSample& s : samples) {
      Vector3 d{lightPosition.x - s.position.x, lightPosition.y - s.position.y, lightPosition.z - s.position.z};
      const float inv = 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x * inv, d.y * inv, d.z * inv};
      sum += (d.x * s.normal.x + d.y * s.normal.y + d.z * s.normal.z) *
             (d.x * axis.x + d.y * axis.y + d.z * axis.z);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * samples.size());
}
BENCHMARK(BM_LightingReference);

void BM_Weld(benchmark::State& state) {
  SLGenMesh exploded = Plates();
  exploded.Explode();
  for (auto _ : state) {
    state.PauseTiming();
    SLGenMesh mesh;
    mesh.CopyFrom(exploded);
    state.ResumeTiming();
    mesh.Weld(false, false);
    benchmark::DoNotOptimize(mesh.vertexCount);
  }
  state.SetItemsProcessed(state.iterations() * exploded.vertexCount);
}
BENCHMARK(BM_Weld)->Unit(benchmark::kMillisecond);

// std::stable_sort of the same vertex numbers with the full comparison. The
// plates' corners are equal or far apart, so the comparison is consistent.
void BM_WeldReference(benchmark::State& state) {
  SLGenMesh exploded = Plates();
  exploded.Explode();
  std::vector<uint32_t> order(exploded.vertexCount);
  for (auto _ : state) {
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      bool equal;
      return exploded.CompareVertices(a, b, false, false, &equal) < 0;
    });
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * exploded.vertexCount);
}
BENCHMARK(BM_WeldReference)->Unit(benchmark::kMillisecond);

void BM_BuildPatches(benchmark::State& state) {
  const SLGenMesh plates = Plates();
  CLGen gen;
  gen.SetTexelDensity(8.0f);
  size_t count = 0;
  for (auto _ : state) {
    std::vector<SLGenPatch> patches;
    gen.BuildNodePatches(plates, 0, &patches);
    count = patches.size();
    benchmark::DoNotOptimize(patches.data());
  }
  state.SetItemsProcessed(state.iterations() * plates.TriangleCount());
  state.counters["patches"] = static_cast<double>(count);
}
BENCHMARK(BM_BuildPatches)->Unit(benchmark::kMillisecond);

// The plates as a version-521 base model in a scratch folder with its LMaps.
struct Scene {
  std::string dir;
  std::string base;
  size_t texels = 0;
  size_t used = 0;  // samples on a face: the ones lit
  Scene() {
    char pattern[] = "/tmp/raylet_bench_XXXXXX";
    dir = std::string(mkdtemp(pattern)) + "/";
    mkdir((dir + "LMaps").c_str(), 0700);
    const SLGenMesh plates = Plates();
    Test3DAWriter writer(521);
    writer.AddMaterial("plain.mtl");
    Test3DAWriter::Node node;
    node.name = "Plates_0";
    Test3DAWriter::SubMesh sub;
    sub.vertexCount = plates.vertexCount;
    for (uint32_t v = 0; v < plates.vertexCount; ++v) {
      sub.positions.insert(sub.positions.end(), {plates.positions[v].x, plates.positions[v].y, plates.positions[v].z});
      sub.normals.insert(sub.normals.end(), {plates.normals[v].x, plates.normals[v].y, plates.normals[v].z});
      sub.uv[0].insert(sub.uv[0].end(), {plates.texCoords[0][v].u, plates.texCoords[0][v].v});
    }
    sub.list.assign(plates.indices.begin(), plates.indices.end());
    node.subMeshes.push_back(sub);
    writer.AddNode(node);
    base = dir + "plates.3da";
    Test3DAWriter::WriteFile(writer.Build(), base);
    CLGen gen;
    gen.SetTexelDensity(8.0f);
    std::vector<SLGenPatch> patches;
    gen.BuildNodePatches(plates, 0, &patches);
    for (const SLGenPatch& p : patches) {
      texels += p.samples.size();
      for (const SLGenSample& sample : p.samples) used += sample.used != 0;
    }
  }
  // The folder goes with the run.
  ~Scene() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float* Identity(void*, int) { return kIdentity; }

void BM_Generate_NoShadows(benchmark::State& state) {
  const Scene& scene = TheScene();
  CLightmapMgr manager;
  manager.SetEnabled(true);
  manager.SetLevelDir(scene.dir.c_str());
  const SLGenModel model{scene.base, {{"Plates_0", 1, 1}}};
  for (auto _ : state) {
    CLGen gen;
    for (const SLGenLight& light : FourLights()) gen.AddLight(light);
    gen.SetTexelDensity(8.0f);
    gen.SetLightmapManager(&manager);
    gen.SetXformCallback(Identity, nullptr);
    if (gen.Generate(1, model) != LGEN_DONE) state.SkipWithError("generation failed");
  }
  state.SetItemsProcessed(state.iterations() * scene.texels);
  state.counters["texels"] = static_cast<double>(scene.texels);
}
BENCHMARK(BM_Generate_NoShadows)->Unit(benchmark::kMillisecond);

// As many CalcLighting calls as the run above makes (used samples x 4
// lights); items are the run's texels, so the rates compare.
void BM_Generate_LightingOnly(benchmark::State& state) {
  const Scene& scene = TheScene();
  const std::vector<SLGenSample> samples = Samples();
  std::vector<SLGenLight> lights;
  for (const SLGenLight& light : FourLights()) lights.push_back(Added(light));
  float sum = 0;
  for (auto _ : state) {
    for (size_t t = 0; t < scene.used; ++t)
      for (const SLGenLight& light : lights) {
        Vector3 q;
        CLGen::CalcLighting(&q, samples[t % samples.size()], light);
        sum += q.x;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * scene.texels);
}
BENCHMARK(BM_Generate_LightingOnly)->Unit(benchmark::kMillisecond);

}  // namespace
