// A flicker-free paint of a 2,000 x 30 ruler with 2,000 tics: the copy of
// the cached bitmap beside the full redraw, in the same run.
#include <benchmark/benchmark.h>

#include "plugins/zozur/controls/tests/plain_grid.h"

namespace {

class BufferedRuler : public controls_test::PlainGrid {
 public:
  void InternalRedrawFG(CDC* dc, CRect rect) override { DrawGrid(dc, &rect, 4); }
  LRESULT OnBufferedPaint(WPARAM, LPARAM) {
    CadvWnd::OnPaint();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BufferedRuler, controls_test::PlainGrid)
ON_MESSAGE(WM_PAINT, OnBufferedPaint)
END_MESSAGE_MAP()

void PaintRuler(benchmark::State& state, bool redraw) {
  BufferedRuler ruler;
  ruler.Create(nullptr, "ruler", WS_POPUP | WS_VISIBLE, CRect(0, 0, 2002, 32), nullptr, 0);
  ruler.SetRange(0, 2000);
  ruler.SetVisibleRange(0, 2000);
  ruler.SetTicStep(1.0f);
  ruler.SetBigTicEvery(5);
  ruler.SetBaselineMode(2);
  ruler.SetFlickerFree(TRUE);
  ruler.SendMessage(WM_PAINT);
  for (auto _ : state) {
    if (redraw) ruler.SetContentsChanged(TRUE);
    ruler.SendMessage(WM_PAINT);
  }
  ruler.DestroyWindow();
}

void BM_RulerPaint_Cached(benchmark::State& state) { PaintRuler(state, false); }
void BM_RulerPaint_Redrawn(benchmark::State& state) { PaintRuler(state, true); }

BENCHMARK(BM_RulerPaint_Cached);
BENCHMARK(BM_RulerPaint_Redrawn);

}  // namespace
