// RadixSort against std::stable_sort by key on 8-byte records. Each
// iteration restores the unsorted input first (the same copy for both);
// BM_RecordsCopy is that copy alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/base/radix_sort.h"

namespace {

// The values are passed as the second benchmark argument and compared against it.
enum KeyKind { kUniform = 0, kRenderList = 1 };

std::vector<RadixRecord> MakeInput(size_t n, int kind) {
  // The fixed seed makes the radix and stable sorts see the same input for the same n and kind.
  std::mt19937 rng(1234);
  std::vector<RadixRecord> records(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t key;
    if (kind == kUniform) {
      key = static_cast<uint32_t>(rng());
    } else {
      // Render-list keys: bits 22-30 from 8 values, bits 8-21 from 200
      // material ids, low byte 0.
      key = (static_cast<uint32_t>(rng() % 8) * 37u) << 22 | static_cast<uint32_t>(rng() % 200) * 71u << 8;
    }
    // The value is the original index, so records with equal keys can be told apart in the sorted
    // output.
    records[i] = {key, static_cast<uint32_t>(i)};
  }
  return records;
}

void BM_RadixSort(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<RadixRecord> input = MakeInput(n, static_cast<int>(state.range(1)));
  // With the third argument 0, RadixSort gets nullptr in place of a scratch buffer.
  const bool lendScratch = state.range(2) != 0;
  std::vector<RadixRecord> records(n);
  std::vector<RadixRecord> scratch(n);
  for (auto _ : state) {
    // Restores the unsorted input before each sort; BM_RecordsCopy times this copy on its own.
    std::memcpy(records.data(), input.data(), n * sizeof(RadixRecord));
    // The count is passed as unsigned.
    RadixSort(records.data(), lendScratch ? scratch.data() : nullptr, static_cast<unsigned>(n));
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
  state.SetLabel(std::string(state.range(1) == kUniform ? "uniform" : "render-list") +
                 (lendScratch ? " lent scratch" : " own scratch"));
}

void BM_StableSort(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<RadixRecord> input = MakeInput(n, static_cast<int>(state.range(1)));
  std::vector<RadixRecord> records(n);
  for (auto _ : state) {
    std::memcpy(records.data(), input.data(), n * sizeof(RadixRecord));
    // Compares by key only, so records with equal keys keep their input order.
    std::stable_sort(records.begin(), records.end(),
                     [](const RadixRecord& a, const RadixRecord& b) { return a.key < b.key; });
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
  state.SetLabel(state.range(1) == kUniform ? "uniform" : "render-list");
}

// Runs only at the largest size, 1,048,576 records.
void BM_RecordsCopy(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<RadixRecord> input = MakeInput(n, kUniform);
  std::vector<RadixRecord> records(n);
  for (auto _ : state) {
    std::memcpy(records.data(), input.data(), n * sizeof(RadixRecord));
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// 5 sizes times 2 key kinds times scratch lent or not gives 20 runs.
void RadixArgs(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1024, 16384, 65536, 262144, 1048576}) {
    for (int64_t kind : {kUniform, kRenderList}) {
      for (int64_t lend : {1, 0}) b->Args({n, kind, lend});
    }
  }
}

// The same sizes and kinds as RadixArgs, without the scratch choice, giving 10 runs.
void StableArgs(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1024, 16384, 65536, 262144, 1048576}) {
    for (int64_t kind : {kUniform, kRenderList}) b->Args({n, kind});
  }
}

}  // namespace

BENCHMARK(BM_RadixSort)->Apply(RadixArgs);
BENCHMARK(BM_StableSort)->Apply(StableArgs);
// Matches the largest size of the two sorts.
BENCHMARK(BM_RecordsCopy)->Arg(1048576);
