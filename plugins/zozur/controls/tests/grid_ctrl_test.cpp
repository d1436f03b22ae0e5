// The time grid: its range setters and the axis, tics and labels it draws.
#include "plugins/zozur/controls/grid_ctrl.h"

#include <cmath>
#include <limits>

#include "plugins/zozur/controls/tests/controls_fixture.h"
#include "plugins/zozur/controls/tests/plain_grid.h"

namespace controls_test {
namespace {

using Grid = PlainGrid;

// Each grid test also gets its own PlainGrid, which ignores the mouse. Its range and tic values
// stay at their defaults until a test sets them.
class GridCtrlTest : public ControlsTest {
 protected:
  // What DrawGrid records on a fresh memory context.
  std::vector<std::string> Draw(const CRect& rect, int labels) {
    CDC dc;
    // A memory context needs no window, so DrawGrid can run on a grid that was never created. The
    // headless GDI records every call made on the context as one text line, and DcLines returns
    // those lines in order.
    dc.CreateCompatibleDC(nullptr);
    grid.DrawGrid(&dc, &rect, labels);
    return headless::DcLines(dc.m_hDC);
  }
  Grid grid;
};

// A new grid starts at -1 for its range, visible span, tic step and big-tic count, and at baseline
// mode 1. The setters then swap reversed ends and keep the visible span inside the range.
TEST_F(GridCtrlTest, SettersKeepTheRangeOrderedAndTheVisibleSpanInside) {
  EXPECT_EQ(grid.GetRangeBegin(), -1.0f);
  EXPECT_EQ(grid.GetVisibleEnd(), -1.0f);
  EXPECT_EQ(grid.GetTicStep(), -1.0f);
  EXPECT_EQ(grid.GetBigTicEvery(), -1);
  EXPECT_EQ(grid.GetBaselineMode(), 1);
  grid.SetRange(0, 20);
  grid.SetVisibleRange(20, 0);
  EXPECT_EQ(grid.GetVisibleBegin(), 0.0f);
  EXPECT_EQ(grid.GetVisibleEnd(), 20.0f);
  // Given as 10, 2, the range becomes 2..10, and the visible span 0..20 is pulled in to match it.
  grid.SetRange(10, 2);
  EXPECT_EQ(grid.GetRangeBegin(), 2.0f);
  EXPECT_EQ(grid.GetRangeEnd(), 10.0f);
  EXPECT_EQ(grid.GetVisibleBegin(), 2.0f);
  EXPECT_EQ(grid.GetVisibleEnd(), 10.0f);
  grid.SetVisibleRange(-5, 1);  // both below the range
  // Both ends are clamped to the range begin, which leaves the empty span 2..2.
  EXPECT_EQ(grid.GetVisibleBegin(), 2.0f);
  EXPECT_EQ(grid.GetVisibleEnd(), 2.0f);

  struct Step {
    float given, kept;
  } steps[] = {{0.0f, 1.0f}, {-2.0f, 1.0f}, {0.25f, 0.25f}};
  for (const Step& s : steps) {
    grid.SetTicStep(s.given);
    EXPECT_EQ(grid.GetTicStep(), s.kept) << s.given;
  }
  struct Every {
    int given, kept;
  } everies[] = {{0, 1}, {-3, 1}, {5, 5}};
  for (const Every& e : everies) {
    grid.SetBigTicEvery(e.given);
    EXPECT_EQ(grid.GetBigTicEvery(), e.kept) << e.given;
  }
}

TEST_F(GridCtrlTest, TicsAndLabelsStandWhereTheBaselineModeSays) {
  grid.SetRange(0, 40);
  grid.SetVisibleRange(0, 40);
  grid.SetTicStep(1.0f);
  grid.SetBigTicEvery(5);
  // (0, 0, 402, 32) shrinks to (1, 1, 401, 31): h = 30, 10 pixels a second.
  struct Case {
    int mode;
    int axis, smallFrom, smallTo, bigFrom, bigTo;
  } cases[] = {{2, 30, 22, 30, 15, 30}, {0, 2, 2, 7, 2, 15}, {1, 15, 11, 18, 7, 22}};
  for (const Case& c : cases) {
    grid.SetBaselineMode(c.mode);
    std::vector<std::string> expected = {"SelectObject(pen 0,0,#000000)", "MoveTo(2," + std::to_string(c.axis) + ")",
                                         "LineTo(400," + std::to_string(c.axis) + ")", "SetBkMode(TRANSPARENT)"};
    for (int i = 0; i <= 40; ++i) {
      // Tic i is at x 1 + 10 × i, so tic 40 lands at 401. Every fifth tic is big. With labels set
      // to 4, text is expected only at 0, 20 and 40 s. Each label's x is the tic x less 4 per
      // character, so "20.00" goes at 201 − 20 = 181, and it stands 10 pixels above the big tic's
      // top.
      const std::string x = std::to_string(1 + 10 * i);
      const bool big = i % 5 == 0;
      expected.push_back("MoveTo(" + x + "," + std::to_string(big ? c.bigFrom : c.smallFrom) + ")");
      expected.push_back("LineTo(" + x + "," + std::to_string(big ? c.bigTo : c.smallTo) + ")");
      if (i % 20 != 0) continue;
      const std::string label = i == 0 ? "0.00" : i == 20 ? "20.00" : "40.00";
      expected.push_back("GetTextExtentPoint32(\"" + label + "\")");
      expected.push_back("TextOut(" + std::to_string(1 + 10 * i - 4 * static_cast<int>(label.size())) + "," +
                         std::to_string(c.bigFrom - 10) + ",\"" + label + "\")");
    }
    expected.push_back("SetBkMode(OPAQUE)");
    expected.push_back("SelectObject(stock black pen)");
    EXPECT_EQ(Draw(CRect(0, 0, 402, 32), 4), expected) << "mode " << c.mode;
  }
  // With labels set to 0, the tics are still drawn but no text is written.
  EXPECT_TRUE(Only(Draw(CRect(0, 0, 402, 32), 0), {"TextOut"}).empty());  // no labels

  // The tic at index i stands for time i x step whatever the range begin.
  grid.SetRange(0.5f, 40);
  grid.SetVisibleRange(0.5f, 40);
  // With no text lines, entries 0 to 3 are the pen, the axis pair and SetBkMode, so entry 4 is the
  // first tic's MoveTo. Its y of 7 is a big tic's top in mode 1, because index 0 is a multiple of
  // 5.
  const std::vector<std::string> lines = Draw(CRect(0, 0, 402, 32), 0);
  // Index 0 stands for time 0, left of the visible begin: (0 - 0.5) x 400 / 39.5 + 1 (mode 1).
  EXPECT_EQ(lines[4], "MoveTo(-4,7)");
}

// Each case below would give no usable tic spacing: an empty visible span, a step so small that
// the tics could not be counted, or NaN everywhere. In every case only the mode-1 axis at y 15 is
// drawn, framed by the same pen and background-mode calls.
TEST_F(GridCtrlTest, BrokenOrEndlessSpansDrawTheAxisAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float begin, end, visibleBegin, visibleEnd, step;
  } cases[] = {
      {"empty span", 0, 10, 5, 5, 1.0f},
      {"tiny step", 0, 1000, 0, 1000, 1e-30f},
      {"NaN range", nan, nan, nan, nan, 1.0f},
  };
  const std::vector<std::string> axisOnly = {"SelectObject(pen 0,0,#000000)", "MoveTo(2,15)", "LineTo(400,15)",
                                             "SetBkMode(TRANSPARENT)", "SetBkMode(OPAQUE)",
                                             "SelectObject(stock black pen)"};
  for (const Case& c : cases) {
    // A fresh grid for each case stops the values of one case from leaking into the next.
    Grid broken;
    broken.SetRange(c.begin, c.end);
    broken.SetVisibleRange(c.visibleBegin, c.visibleEnd);
    broken.SetTicStep(c.step);
    broken.SetBigTicEvery(5);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const CRect rect(0, 0, 402, 32);
    broken.DrawGrid(&dc, &rect, 4);
    EXPECT_EQ(headless::DcLines(dc.m_hDC), axisOnly) << c.name;
  }
  // A dense but real grid is drawn whole: 1001 tics over 500 pixels.
  grid.SetRange(0, 1000);
  grid.SetVisibleRange(0, 1000);
  grid.SetTicStep(1.0f);
  grid.SetBigTicEvery(10);
  // The inner width is 502 − 2 = 500 pixels. The 1 is the axis MoveTo, and the other 1001 are the
  // tics from 0 to 1000 s.
  EXPECT_EQ(Only(Draw(CRect(0, 0, 502, 32), 0), {"MoveTo"}).size(), 1u + 1001u);
  // A null context or rectangle makes DrawGrid return without drawing anything.
  grid.DrawGrid(nullptr, nullptr, 4);  // nothing
}

// A WM_ERASEBKGND result of 0 means the grid leaves the background alone. Its paint then gives 42
// MoveTo lines: one for the axis and 41 for the tics at 0..40 s. It writes no labels and uses no
// FillRect.
TEST_F(GridCtrlTest, ItsPaintDrawsTheGridWithoutLabelsAndItNeverErases) {
  ASSERT_TRUE(grid.Create(nullptr, "grid", WS_POPUP | WS_VISIBLE, CRect(0, 0, 402, 32), nullptr, 0));
  grid.SetRange(0, 40);
  grid.SetVisibleRange(0, 40);
  grid.SetTicStep(1.0f);
  grid.SetBigTicEvery(5);
  EXPECT_EQ(grid.SendMessage(WM_ERASEBKGND, 0, 0), 0);
  grid.Invalidate(TRUE);
  const std::vector<std::string> lines = driver.Paint(&grid);
  EXPECT_EQ(Only(lines, {"MoveTo"}).size(), 42u);
  EXPECT_TRUE(Only(lines, {"TextOut", "FillRect"}).empty());
}

}  // namespace
}  // namespace controls_test
