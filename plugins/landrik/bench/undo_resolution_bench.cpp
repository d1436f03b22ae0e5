// The terrain undo of one large stroke and the resolution steps, each beside
// plain copies of the same amount of data in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "plugins/landrik/bench/null_terrain.h"
#include "plugins/landrik/heightmap/height_map_data.h"
#include "plugins/landrik/undo/landrik_undo_manager.h"

namespace {

using namespace Landrik;

// The changes of a 257 x 257 stroke in the middle of a 1025² terrain.
std::vector<SHeightChange> StrokeChanges() {
  std::vector<SHeightChange> changes;
  for (int z = 384; z <= 640; ++z)
    for (int x = 384; x <= 640; ++x) changes.push_back(SHeightChange{x, z, 100.0f, 125.0f});
  return changes;
}

void BM_UndoAddAndUndo(benchmark::State& state) {
  const std::vector<SHeightChange> changes = StrokeChanges();
  landrik_bench::NullTerrain terrain(1024, 100);
  CLandrikUndoManager undo;
  for (auto _ : state) {
    undo.Add(changes);
    undo.MakeUndo(&terrain);
    benchmark::DoNotOptimize(undo.Position());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(changes.size()));
}
BENCHMARK(BM_UndoAddAndUndo);

void BM_UndoCopyRecords(benchmark::State& state) {
  const std::vector<SHeightChange> changes = StrokeChanges();
  for (auto _ : state) {
    std::vector<SHeightChange> copy(changes);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(changes.size()));
}
BENCHMARK(BM_UndoCopyRecords);

SHeightMapData Ramp(unsigned side) {
  SHeightMapData map(side);
  for (unsigned r = 0; r < side; ++r)
    for (unsigned c = 0; c < side; ++c) map.heights[size_t{r} * side + c] = static_cast<float>(c + r);
  return map;
}

void BM_IncreaseResolution(benchmark::State& state) {
  const SHeightMapData source = Ramp(2049);
  for (auto _ : state) {
    std::unique_ptr<SHeightMapData> result;
    IncreaseResolution(&source, &result);
    benchmark::DoNotOptimize(result->heights.data());
  }
}
BENCHMARK(BM_IncreaseResolution)->Unit(benchmark::kMillisecond);

void BM_DecreaseResolution(benchmark::State& state) {
  const SHeightMapData source = Ramp(4097);
  for (auto _ : state) {
    std::unique_ptr<SHeightMapData> result;
    DecreaseResolution(&source, &result);
    benchmark::DoNotOptimize(result->heights.data());
  }
}
BENCHMARK(BM_DecreaseResolution)->Unit(benchmark::kMillisecond);

// A copy of the output's size into a fresh array, for each step.
void BM_CopyOutput(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(0));
  std::vector<float> source(count, 1.0f);
  for (auto _ : state) {
    std::vector<float> out(count);
    std::memcpy(out.data(), source.data(), count * sizeof(float));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CopyOutput)->Arg(4097)->Arg(2049)->Unit(benchmark::kMillisecond);

}  // namespace
