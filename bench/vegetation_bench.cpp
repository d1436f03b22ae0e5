// The test editor's vegetation managers against plain containers of the same
// records: AddTree x 100 000 against a vector append, QueryPatches over
// 1 000 000 patches against a linear scan.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/editorhost/editor_host.h"
#include "platform/editorhost/vegetation.h"

namespace {

const int kTrees = 100000;
const int kPatches = 1000000;

float Coordinate(uint32_t i, uint32_t salt) { return 1.0f + static_cast<float>((i * 2654435761u + salt) % 99800u) / 100.0f; }

void BM_AddTree(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    editorhost::EditorHost host;
    host.scene().CreateTerrain(64, 64, 1000, 100, 1000, 0);
    IEngineTreeManager* trees = host.scene().GetTreeManager();
    const int type = trees->FindTreeType("oak.3da", true);
    state.ResumeTiming();
    for (int i = 0; i < kTrees; ++i) {
      Matrix4 m;
      m.SetTranslation(Coordinate(i, 1), 0, Coordinate(i, 7));
      benchmark::DoNotOptimize(trees->AddTree(type, &m, 0));
    }
    state.PauseTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTrees);
}
BENCHMARK(BM_AddTree)->Unit(benchmark::kMillisecond);

void BM_VectorAppendOfTreeRecords(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<EngineTreeInstance> records;
    for (int i = 0; i < kTrees; ++i) {
      EngineTreeInstance instance;
      instance.transform.SetTranslation(Coordinate(i, 1), 0, Coordinate(i, 7));
      instance.flags = 0;
      instance.type = 0;
      instance.lighting = 255;
      records.push_back(instance);
    }
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * kTrees);
}
BENCHMARK(BM_VectorAppendOfTreeRecords)->Unit(benchmark::kMillisecond);

struct PatchWorld {
  PatchWorld() {
    host.scene().CreateTerrain(64, 64, 1000, 100, 1000, 0);
    grass = host.scene().GetGrassManager();
    grass->AddGrassType();
    for (int i = 0; i < kPatches; ++i) {
      const Vector3 p = {Coordinate(i, 3), 0, Coordinate(i, 11)};
      grass->AddPatch(0, &p, i & 255);
      plain.push_back(p);
    }
    host.ClearRecords();
  }
  editorhost::EditorHost host;
  IEngineGrassManager* grass = nullptr;
  std::vector<Vector3> plain;
};

PatchWorld& World() {
  static PatchWorld* world = new PatchWorld();
  return *world;
}

void BM_QueryPatches(benchmark::State& state) {
  PatchWorld& world = World();
  std::vector<GrassPatchRef> found;
  for (auto _ : state) {
    found.clear();
    world.grass->QueryPatches(&found, {500, 0, 500}, {500, 100, 500});
    benchmark::DoNotOptimize(found.data());
  }
  world.host.ClearRecords();
  state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_QueryPatches)->Unit(benchmark::kMillisecond);

void BM_LinearScanOfPatchPositions(benchmark::State& state) {
  PatchWorld& world = World();
  std::vector<const Vector3*> found;
  for (auto _ : state) {
    found.clear();
    for (const Vector3& p : world.plain)
      if (p.x >= 0 && p.x <= 1000 && p.z >= 0 && p.z <= 1000) found.push_back(&p);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_LinearScanOfPatchPositions)->Unit(benchmark::kMillisecond);

}  // namespace
