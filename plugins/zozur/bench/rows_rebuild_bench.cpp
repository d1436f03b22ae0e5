// The shown-row list of a timeline with 2,000 rows, a third of them hidden,
// rebuilt keeping the first row, beside a plain walk of the same list that
// only counts the shown rows.
#include <benchmark/benchmark.h>

#include "plugins/zozur/bench/bench_timeline.h"

namespace {

void BM_RebuildVisibleRows(benchmark::State& state) {
  BenchTimeline timeline(770, 200, 2000, true);
  Zozur::FilmRowInfo keep;
  timeline.ctrl->GetFirstRowInfo(&keep);
  for (auto _ : state) {
    timeline.ctrl->RebuildVisibleRows(false, &keep);
    benchmark::DoNotOptimize(timeline.ctrl->FirstShownRow());
  }
}

void BM_CountShownRows(benchmark::State& state) {
  BenchTimeline timeline(770, 200, 2000, true);
  for (auto _ : state) {
    int shown = 0;
    for (Zozur::CTrackCtrl* row : timeline.ctrl->AllRows()) shown += row->IsShown() ? 1 : 0;
    benchmark::DoNotOptimize(shown);
  }
}

BENCHMARK(BM_RebuildVisibleRows);
BENCHMARK(BM_CountShownRows);

}  // namespace
