// A full repaint of a 1000 x 600 timeline with 25 shown rows holding 2,000
// keys in view, beside the same rows without keys, the drawing journal off.
#include <benchmark/benchmark.h>

#include "platform/gdi/gdi.h"
#include "platform/host/film.h"
#include "plugins/zozur/bench/bench_timeline.h"
#include "plugins/zozur/timeline/track_key.h"

namespace {

void PaintTimeline(benchmark::State& state, bool keys) {
  BenchTimeline timeline(1000, 600, 25, false);
  Zozur::CZozurMainCtrl& ctrl = *timeline.ctrl;
  ctrl.RebuildVisibleRows(true, nullptr);
  CFilmKeyFactory factory;
  if (keys)
    for (size_t r = 0; r < ctrl.AllRows().size(); ++r)
      for (int i = 0; i < 80; ++i) {
        // Instants and keys with duration, spread over the visible 10 s.
        Zozur::CTrackKey* key = Zozur::MakeKeyVisual(&factory, i % 2 ? FILMKEY_POSITION : FILMKEY_SOUND);
        key->SetTime(0.125f * static_cast<float>(i), false);
        ctrl.AllRows()[r]->AddKey(key, false, true, true);
      }
  headless::SetDcJournal(false);
  for (auto _ : state) {
    ctrl.SendMessage(WM_PAINT);
    for (Zozur::CTrackCtrl* row : ctrl.ShownRows()) row->SendMessage(WM_PAINT);
  }
  headless::SetDcJournal(true);
  for (Zozur::CTrackCtrl* row : ctrl.AllRows()) row->DeleteAllKeys(false);
}

void BM_TimelinePaint_Keys(benchmark::State& state) { PaintTimeline(state, true); }
void BM_TimelinePaint_Empty(benchmark::State& state) { PaintTimeline(state, false); }

BENCHMARK(BM_TimelinePaint_Keys);
BENCHMARK(BM_TimelinePaint_Empty);

}  // namespace
