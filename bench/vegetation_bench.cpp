// The test editor's vegetation managers against plain containers of the same
// records: AddTree x 100 000 against a vector append, QueryPatches over
// 1 000 000 patches against a linear scan.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/vegetation.h"

namespace {

const int kTrees = 100000;
const int kPatches = 1000000;

// Spread over (1, 999): salt 0 for x, 1 for z (independent sequences).
float Coordinate(uint32_t i, uint32_t salt) {
  const uint32_t mixed = (i + 1) * (salt ? 2246822519u : 2654435761u);
  return 1.0f + static_cast<float>((mixed ^ (mixed >> 15)) % 99800u) / 100.0f;
}

void BM_AddTree(benchmark::State& state) {
  editorhost::EditorHost host;
  for (auto _ : state) {
    state.PauseTiming();
    host.scene().CreateTerrain(64, 64, 1000, 100, 1000, 0);  // an empty grid
    host.ClearRecords();
    IEngineTreeManager* trees = host.scene().GetTreeManager();
    const int type = trees->FindTreeType("oak.3da", true);
    state.ResumeTiming();
    for (int i = 0; i < kTrees; ++i) {
      Matrix4 m;
      m.SetTranslation(Coordinate(i, 0), 0, Coordinate(i, 1));
      benchmark::DoNotOptimize(trees->AddTree(type, &m, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * kTrees);
}
BENCHMARK(BM_AddTree)->Unit(benchmark::kMillisecond);

void BM_VectorAppendOfTreeRecords(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<EngineTreeNode> records;
    for (int i = 0; i < kTrees; ++i) {
      EngineTreeNode node;
      node.next = nullptr;
      node.inst.transform.SetTranslation(Coordinate(i, 0), 0, Coordinate(i, 1));
      node.inst.flags = 0;
      node.inst.type = 0;
      node.inst.lighting = 255;
      records.push_back(node);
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
      const Vector3 p = {Coordinate(i, 0), 0, Coordinate(i, 1)};
      grass->AddPatch(0, &p, i & 255);
    }
    // The same records in one plain array, each with its cell.
    for (int cell = 0; cell < grass->side * grass->side; ++cell)
      for (int i = 0; i < grass->cells[cell].perType[0].count; ++i)
        plain.push_back({cell, grass->cells[cell].perType[0].patches[i]});
    host.ClearRecords();
  }
  editorhost::EditorHost host;
  IEngineGrassManager* grass = nullptr;
  struct Record {
    int cell;
    EngineGrassPatch patch;
  };
  std::vector<Record> plain;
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
  const EngineGrassCell* cells = world.grass->cells;
  const float step = world.grass->cellSize / 65535.0f;
  std::vector<GrassPatchRef> found;
  for (auto _ : state) {
    found.clear();
    for (PatchWorld::Record& r : world.plain) {
      const float x = cells[r.cell].originX + r.patch.x * step, z = cells[r.cell].originZ + r.patch.z * step;
      if (x >= 0 && x <= 1000 && z >= 0 && z <= 1000) found.push_back({&r.patch, {x, 0, z}, 0});
    }
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_LinearScanOfPatchPositions)->Unit(benchmark::kMillisecond);

}  // namespace
