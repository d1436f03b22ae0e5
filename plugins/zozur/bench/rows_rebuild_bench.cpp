// The shown-row list of a timeline with 2,000 rows, a third of them hidden,
// rebuilt keeping the first row, beside a plain walk of the same list that
// only counts the shown rows.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/win32/msgbox.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace {

struct Timeline {
  Timeline() {
    frame.Create(nullptr, "scenario", WS_POPUP | WS_VISIBLE, CRect(0, 0, 770, 200), nullptr, 0);
    ctrl = std::make_unique<Zozur::CZozurMainCtrl>();  // no editor: the default records
    headless::ClearMessageBoxes();
    ctrl->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 770, 200), &frame, 1);
    for (int i = 0; i < 2000; ++i)
      if (Zozur::CTrackCtrl* row = ctrl->AddRow(false)) row->SetShown(i % 3 != 0);
  }
  ~Timeline() {
    ctrl.reset();
    frame.DestroyWindow();
  }
  CWnd frame;
  std::unique_ptr<Zozur::CZozurMainCtrl> ctrl;
};

void BM_RebuildVisibleRows(benchmark::State& state) {
  Timeline timeline;
  Zozur::FilmRowInfo keep;
  timeline.ctrl->GetFirstRowInfo(&keep);
  for (auto _ : state) {
    timeline.ctrl->RebuildVisibleRows(false, &keep);
    benchmark::DoNotOptimize(timeline.ctrl->FirstShownRow());
  }
}

void BM_CountShownRows(benchmark::State& state) {
  Timeline timeline;
  for (auto _ : state) {
    int shown = 0;
    for (Zozur::CTrackCtrl* row : timeline.ctrl->AllRows()) shown += row->IsShown() ? 1 : 0;
    benchmark::DoNotOptimize(shown);
  }
}

BENCHMARK(BM_RebuildVisibleRows);
BENCHMARK(BM_CountShownRows);

}  // namespace
