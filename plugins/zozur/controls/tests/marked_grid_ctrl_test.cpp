// The time ruler: markers, hit tests, the mouse against the window holding
// it, and its painting.
#include "plugins/zozur/controls/marked_grid_ctrl.h"

#include <cmath>
#include <limits>

#include "plugins/zozur/controls/info_windows.h"
#include "plugins/zozur/controls/tests/controls_fixture.h"
#include "plugins/zozur/controls/tests/owner_double.h"

namespace controls_test {
namespace {

// Each ruler test starts from the same setup. The owner's client area begins at screen point (10,
// 20), and the ruler is a 200 × 30 child at its origin. The range and visible span are 0..20 s,
// with big tics every 5 s and baseline mode 2.
class MarkedGridCtrlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(owner.Create(nullptr, "timeline", WS_POPUP | WS_VISIBLE, CRect(10, 20, 410, 220), nullptr, 0));
    // 200 pixels over 20 seconds: 0.1 s a pixel.
    ASSERT_TRUE(ruler.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &owner, 1));
    ruler.SetRange(0, 20);
    ruler.SetVisibleRange(0, 20);
    ruler.SetTicStep(1.0f);
    ruler.SetBigTicEvery(5);
    ruler.SetBaselineMode(2);
  }
  controls_test::OwnerWindow owner;
  CMarkedGridCtrl ruler;
};

TEST_F(MarkedGridCtrlTest, MarkersStayInsideTheRangeAndTheNearestIsHit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // AddMark returns null for a time below the range and for NaN. The range end of 20 is still
  // accepted.
  EXPECT_EQ(ruler.AddMark(-1), nullptr);
  EXPECT_EQ(ruler.AddMark(nan), nullptr);
  CMark* atEnd = ruler.AddMark(20);
  ASSERT_NE(atEnd, nullptr);
  EXPECT_FALSE(atEnd->pointsUp);  // mode 2
  CMark* four = ruler.AddMark(4);
  CMark* six = ruler.AddMark(6);
  struct Case {
    // x maps to x ÷ 10 seconds. A marker is hit when it lies within 10 pixels (1 s). At x 50 the
    // markers at 4 and 6 are both exactly 1 s away, and the one added first is returned.
    int x;
    CMark* hit;
  } cases[] = {
      {50, four},      // 5 s: 1 s from both, the first added wins
      {31, four},      // 0.9 s away, within 10 pixels
      {28, nullptr},   // 1.2 s away
      {65, six},       //
      {199, atEnd},    //
  };
  for (const Case& c : cases) {
    const CPoint point(c.x, 5);
    EXPECT_EQ(ruler.HitTestMark(&point), c.hit) << c.x;
  }
  EXPECT_EQ(ruler.HitTestMark(nullptr), nullptr);
  const CPoint point(40, 5);
  EXPECT_FLOAT_EQ(ruler.PixelToTime(&point), 4.0f);

  // Switching to mode 0 turns every existing marker to point up, and new markers follow. The time
  // marker still points down.
  ruler.SetBaselineMode(0);
  EXPECT_TRUE(four->pointsUp);
  EXPECT_FALSE(ruler.TimeMark()->pointsUp);  // the time marker keeps pointing down
  EXPECT_TRUE(ruler.AddMark(1)->pointsUp);

  // Narrowing the range to 0..5 deletes the markers at 6 and 20. The remaining ones, 4 and then 1,
  // keep the order they were added in.
  ruler.SetRange(0, 5);  // 20 and 6 go
  ASSERT_EQ(ruler.Marks().size(), 2u);
  EXPECT_EQ(ruler.Marks()[0].get(), four);
  ruler.DeleteAllMarks();
  EXPECT_TRUE(ruler.Marks().empty());
  ASSERT_NE(ruler.TimeMark(), nullptr);

  // A control that was never created has a width of 0. Every pixel then maps to the visible begin
  // (2 s), and no marker can be hit, not even the one at 2.
  CMarkedGridCtrl narrow;  // no window: no width
  narrow.SetRange(0, 10);
  narrow.SetVisibleRange(2, 10);
  narrow.AddMark(2);
  EXPECT_EQ(narrow.PixelToTime(&point), 2.0f);
  EXPECT_EQ(narrow.HitTestMark(&point), nullptr);
}

// A plain left press captures the mouse and sets the current time at once: x 100 gives 10 s.
// Dragging to x 120 sets both the mouse time and the current time to 12, and the time marker
// follows. The release frees the capture.
TEST_F(MarkedGridCtrlTest, TheMouseMovesTheTimeAndTheMarkersThroughTheTimeline) {
  CZozurInfoWnd info;
  ASSERT_TRUE(info.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 40, 100, 80), &owner, 2));
  owner.info = &info;

  driver.MouseDown(&ruler, 100, 5, MK_LBUTTON);
  EXPECT_EQ(CWnd::GetCapture(), &ruler);
  driver.MouseMove(&ruler, 120, 5, MK_LBUTTON);
  EXPECT_FLOAT_EQ(owner.mouseTime, 12.0f);
  driver.MouseUp(&ruler, 120, 5);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"SetCurrentTime(10,true)", "SetCurrentTime(12,true)"}));
  EXPECT_FLOAT_EQ(ruler.TimeMark()->time, 12.0f);

  owner.calls.clear();
  // Shift-clicking empty space adds a marker at 5 s, and the timeline is asked to RecalcRows(true,
  // false).
  driver.MouseDown(&ruler, 50, 5, MK_LBUTTON | MK_SHIFT);  // empty space: a new marker
  driver.MouseUp(&ruler, 50, 5, MK_SHIFT);
  ASSERT_EQ(ruler.Marks().size(), 1u);
  EXPECT_FLOAT_EQ(ruler.Marks()[0]->time, 5.0f);

  // Grab it, drag it left of the visible begin and let it go: it is deleted.
  driver.MouseDown(&ruler, 50, 5, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(ruler.DraggedMark(), ruler.Marks()[0].get());
  driver.MouseMove(&ruler, 60, 5, MK_LBUTTON | MK_SHIFT);
  driver.MouseMove(&ruler, -10, 5, MK_LBUTTON | MK_SHIFT);
  EXPECT_FLOAT_EQ(owner.mouseTime, -1.0f);
  driver.MouseUp(&ruler, -10, 5, MK_SHIFT);
  EXPECT_TRUE(ruler.Marks().empty());
  EXPECT_EQ(ruler.DraggedMark(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  // The context menu gets screen coordinates: the client point (30, 4) plus the owner's origin
  // (10, 20) gives (40, 24).
  ruler.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 4));
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"RecalcRows(true,false)", "OnMarkGrabbed()",
                                                   "OnMarkMoved(5,6)", "OnMarkMoved(6,-1)",
                                                   "OnMarkReleased(false)", "ShowContextMenu(40,24,null,null)"}));
  EXPECT_FLOAT_EQ(ruler.TimeMark()->time, 12.0f);  // Shift leaves the time alone
}

TEST_F(MarkedGridCtrlTest, ADraggedMarkerDeletedMeanwhileIsForgotten) {
  struct Case {
    const char* name;
    std::function<void()> during;  // between the grab and the release
  } cases[] = {
      {"new range", [this] { ruler.SetRange(0, 5); }},
      {"all deleted", [this] { ruler.DeleteAllMarks(); }},
  };
  // Each case restores the range 0..20 first, because the "new range" case leaves it at 0..5. The
  // case then grabs a marker at 7 s and deletes it mid-drag through the setter shown.
  for (const Case& c : cases) {
    ruler.SetRange(0, 20);
    ruler.SetVisibleRange(0, 20);
    ASSERT_NE(ruler.AddMark(7), nullptr);
    driver.MouseDown(&ruler, 70, 5, MK_LBUTTON | MK_SHIFT);
    ASSERT_NE(ruler.DraggedMark(), nullptr) << c.name;
    c.during();
    EXPECT_EQ(ruler.DraggedMark(), nullptr) << c.name;
    EXPECT_TRUE(ruler.Marks().empty()) << c.name;
    // The move and the release that follow must not touch a marker that no longer exists.
    driver.MouseMove(&ruler, 300, 5, MK_LBUTTON | MK_SHIFT);
    driver.MouseUp(&ruler, 300, 5, MK_SHIFT);
  }
  // Deleted by the timeline while it hears of the release.
  ruler.SetRange(0, 20);
  ruler.SetVisibleRange(0, 20);
  ASSERT_NE(ruler.AddMark(3), nullptr);
  // The hook runs inside OnMarkReleased, so the markers are deleted while the ruler is still
  // handling the release.
  owner.onRelease = [this] { ruler.DeleteAllMarks(); };
  driver.MouseDown(&ruler, 30, 5, MK_LBUTTON | MK_SHIFT);
  driver.MouseUp(&ruler, 300, 5, MK_SHIFT);
  EXPECT_TRUE(ruler.Marks().empty());
  EXPECT_EQ(ruler.DraggedMark(), nullptr);
}

// In mode 1 the marker band runs from y 1 to 30 / 2 − 1 = 14. Each marker is 10 wide, with its
// head from y 7 to its tip at 14 and a 4-wide shaft up to y 1. For example, the marker at 5 s has
// its head from 45 to 55 and its tip at 50. The markers are drawn in the order they were added,
// and the time marker at 10 s comes last.
TEST_F(MarkedGridCtrlTest, ThePaintDrawsTheGridTheMarkersAndTheCurrentTime) {
  ruler.SetBaselineMode(1);
  ruler.AddMark(5);
  CMark* dragged = ruler.AddMark(15);
  driver.MouseDown(&ruler, 150, 5, MK_LBUTTON | MK_SHIFT);
  ASSERT_EQ(ruler.DraggedMark(), dragged);
  ruler.AddMark(20);
  owner.currentTime = 10.0f;
  const std::vector<std::string> lines = driver.Paint(&ruler);
  // Band of mode 1: 1 to 30 / 2 - 1; markers 10 wide, centred on their time.
  EXPECT_EQ(Only(lines, {"Rectangle", "Polygon"}),
            (std::vector<std::string>{"Rectangle(0,0,200,30)", "Polygon(45,7,50,14,55,7,52,7,52,1,48,1,48,7,45,7)",
                                      "Polygon(145,7,150,14,155,7,152,7,152,1,148,1,148,7,145,7)",
                                      "Polygon(195,7,200,14,205,7,202,7,202,1,198,1,198,7,195,7)",
                                      "Polygon(95,7,100,14,105,7,102,7,102,1,98,1,98,7,95,7)"}));
  EXPECT_EQ(Only(lines, {"SelectObject"}).size() % 2, 0u);  // every selection put back
  std::vector<std::string> fills;
  for (const std::string& line : Only(lines, {"SelectObject"}))
    if (line.compare(0, 19, "SelectObject(brush ") == 0) fills.push_back(line);
  // The fills come in drawing order: the background, then red for a plain marker, green for the
  // dragged one, red for the marker at 20, and blue for the time marker.
  EXPECT_EQ(fills, (std::vector<std::string>{"SelectObject(brush #FAFAFA)", "SelectObject(brush #FF0000)",
                                             "SelectObject(brush #00FF00)", "SelectObject(brush #FF0000)",
                                             "SelectObject(brush #0000FF)"}));
  EXPECT_EQ(Only(lines, {"TextOut"}).size(), 2u);  // labels at 0 and 20

  // Pointing up (mode 0), and a current time outside the span draws no time marker.
  driver.MouseUp(&ruler, 150, 5, MK_SHIFT);
  ruler.DeleteAllMarks();
  ruler.SetBaselineMode(0);
  ruler.AddMark(5);
  owner.currentTime = 25.0f;
  EXPECT_EQ(Only(driver.Paint(&ruler), {"Polygon"}),
            (std::vector<std::string>{"Polygon(55,14,50,1,45,14,48,14,48,28,52,28,52,15,55,14)"}));
}

}  // namespace
}  // namespace controls_test
