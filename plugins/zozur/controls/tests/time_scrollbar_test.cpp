// The time scroll bar: its layout, painting, and the requests its clicks
// and thumb drags send to the window holding it.
#include "plugins/zozur/controls/time_scrollbar.h"

#include "plugins/zozur/controls/tests/controls_fixture.h"
#include "plugins/zozur/controls/tests/owner_double.h"

namespace controls_test {
namespace {

// Formats a rectangle as "left,top,right,bottom" to match the expected strings.
std::string Text(const CRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The owner answers the bar's requests and records them. The bar is a 100 × 16 child of the owner.
class TimeScrollbarTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(owner.Create(nullptr, "timeline", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 300), nullptr, 0));
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 16), &owner, 1));
  }
  // A bar of `width` x 16 (or 16 x `width` when vertical) over the range 0-10.
  void Lay(int width, float page, float position = 0.0f, int orientation = 0, float rangeEnd = 10.0f) {
    // The window is resized before RecalcLayout so the layout uses the new size. The page and
    // orientation are plain fields, so nothing recomputes until RecalcLayout is called. The range
    // is given end first. The thumb figures below match a range of 0..rangeEnd.
    bar.MoveWindow(0, 0, orientation ? 16 : width, orientation ? width : 16);
    bar.SetRange(rangeEnd, 0);
    bar.SetPos(position);
    bar.m_page = page;
    bar.m_orientation = orientation;
    bar.RecalcLayout();
  }
  OwnerWindow owner;
  CTimeScrollbar bar;
};

TEST_F(TimeScrollbarTest, ArrowsAndThumbFollowTheSizeRangeAndPage) {
  EXPECT_EQ(bar.GetRangeBegin(), -1.0f);
  EXPECT_EQ(bar.GetPos(), -1.0f);
  EXPECT_EQ(bar.m_page, 0.0f);
  struct Case {
    const char* name;
    int width;
    float page, position;
    int orientation;
    float rangeEnd;
    const char *first, *second, *thumb;
  } cases[] = {
      {"42: no track", 42, 5, 0, 0, 10, "1,1,21,15", "21,1,41,15", "0,0,0,0"},
      {"43: track 1", 43, 5, 0, 0, 10, "1,1,21,15", "22,1,42,15", "0,0,0,0"},
      {"30: short arrows", 30, 5, 0, 0, 10, "1,1,15,15", "15,1,29,15", "0,0,0,0"},
      {"track 20", 62, 5, 0, 0, 10, "1,1,21,15", "41,1,61,15", "0,0,0,0"},
      {"track 21", 63, 5, 0, 0, 10, "1,1,21,15", "42,1,62,15", "21,1,31,15"},
      {"page 0", 100, 0, 0, 0, 10, "1,1,21,15", "79,1,99,15", "0,0,0,0"},
      {"page = range", 100, 10, 0, 0, 10, "1,1,21,15", "79,1,99,15", "21,1,79,15"},
      {"empty range", 100, 3, 0, 0, 0, "1,1,21,15", "79,1,99,15", "21,1,79,15"},
      {"position 2", 100, 5, 2, 0, 10, "1,1,21,15", "79,1,99,15", "32,1,61,15"},
      {"vertical", 100, 5, 0, 1, 10, "1,1,15,21", "1,79,15,99", "1,21,15,50"},
      {"horizontal", 100, 5, 0, 0, 10, "1,1,21,15", "79,1,99,15", "21,1,50,15"},
  };
  for (const Case& c : cases) {
    Lay(c.width, c.page, c.position, c.orientation, c.rangeEnd);
    EXPECT_EQ(Text(bar.FirstArrowRect()), c.first) << c.name;
    EXPECT_EQ(Text(bar.SecondArrowRect()), c.second) << c.name;
    EXPECT_EQ(Text(bar.ThumbRect()), c.thumb) << c.name;
  }
  // SetPos clamps the position into the range, so −3 is kept as 0 and 12 as 10.
  bar.SetRange(0, 10);
  struct Position {
    float given, kept;
  } positions[] = {{-3, 0}, {4, 4}, {12, 10}};
  for (const Position& p : positions) {
    bar.SetPos(p.given);
    EXPECT_EQ(bar.GetPos(), p.kept) << p.given;
  }
  bar.SetRange(20, 30);  // the position is not clamped again
  EXPECT_EQ(bar.GetPos(), 10.0f);
  EXPECT_EQ(bar.GetRangeBegin(), 20.0f);
}

TEST_F(TimeScrollbarTest, ClicksBecomeRequestsAndDragsSendUnclampedPositions) {
  // Clicks on the arrows ask for one line, and a press on the thumb starts a drag with capture and
  // sends no request. Only the strip 22..30 asks for a page back. Clicks at 21, at 31 and beyond
  // the thumb are expected to page forward.
  Lay(100, 5, 2);  // thumb 32..61, the strip before it 22..30
  struct Case {
    int x;
    std::vector<std::string> calls;
    bool dragging;
  } cases[] = {
      {5, {"LineBack(bar)"}, false},    {95, {"LineForward(bar)"}, false}, {32, {}, true},
      {31, {"PageForward(bar)"}, false}, {21, {"PageForward(bar)"}, false}, {25, {"PageBack(bar)"}, false},
      {70, {"PageForward(bar)"}, false},
  };
  for (const Case& c : cases) {
    owner.calls.clear();
    driver.MouseDown(&bar, c.x, 8);
    EXPECT_EQ(owner.calls, c.calls) << c.x;
    EXPECT_EQ(bar.IsDragging(), c.dragging) << c.x;
    EXPECT_EQ(CWnd::GetCapture(), c.dragging ? &bar : nullptr) << c.x;
    driver.MouseUp(&bar, c.x, 8);
    EXPECT_FALSE(bar.IsDragging());
  }

  // R = 10 over a track of 100 pixels: 10 pixels are 1 second.
  Lay(142, 5, 2);
  owner.calls.clear();
  // The grab is at the thumb's left edge, 41 = 21 + 2 × 10, so a move of 10 pixels reports 3 s.
  // The drag positions are sent without clamping, even past the range end of 10.
  driver.MouseDown(&bar, bar.ThumbRect().left, 8);
  driver.MouseMove(&bar, bar.ThumbRect().left + 10, 8, MK_LBUTTON);
  driver.MouseMove(&bar, bar.ThumbRect().left + 130, 8, MK_LBUTTON);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"ThumbDrag(bar,3)", "ThumbDrag(bar,14)"}));
  EXPECT_EQ(bar.GetPos(), 2.0f);  // the bar never moves itself
  // Shrunk under the drag: no track, nothing sent.
  owner.calls.clear();
  // Narrowing the bar to 30 pixels leaves no track, so moves during the drag send nothing.
  bar.MoveWindow(0, 0, 30, 16);
  driver.MouseMove(&bar, 0, 8, MK_LBUTTON);
  EXPECT_TRUE(owner.calls.empty());
  driver.MouseUp(&bar, 0, 8);

  // A vertical bar pages along y.
  Lay(100, 5, 2, 1);
  owner.calls.clear();
  driver.MouseDown(&bar, 8, 25);
  driver.MouseDown(&bar, 8, 31);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"PageBack(bar)", "PageForward(bar)"}));
}

// One bar has no parent, and the other's parent is a plain window that is not a timeline. Clicks
// on the first arrow, the track and the second arrow must send nothing from either bar, and must
// not fail.
TEST_F(TimeScrollbarTest, ABarWithoutAHoldingTimelineSendsNothing) {
  CWnd plain;
  ASSERT_TRUE(plain.Create(nullptr, "plain", WS_POPUP, CRect(0, 0, 200, 50), nullptr, 0));
  CTimeScrollbar lone, child;
  ASSERT_TRUE(lone.Create(nullptr, "", WS_POPUP, CRect(0, 0, 100, 16), nullptr, 0));
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 100, 16), &plain, 1));
  for (CTimeScrollbar* b : {&lone, &child}) {
    b->SetRange(0, 10);
    b->m_page = 5;
    b->RecalcLayout();
    for (int x : {5, 25, 95}) driver.Click(b, x, 8);
  }
  EXPECT_TRUE(owner.calls.empty());
}

// The bar is filled with E2E2E2. Each arrow is a C8C8C8 button with an 808080 triangle pointing
// outward, and the thumb is filled with C0C0C0. At a width of 30 the track has no room, so no
// thumb is drawn and its brush is not expected.
TEST_F(TimeScrollbarTest, ThePaintDrawsTheBarButtonsTrianglesAndThumb) {
  struct Case {
    int orientation, width;
    std::vector<std::string> shapes;
  } cases[] = {
      {0, 30, {"Rectangle(0,0,30,16)", "Rectangle(1,1,15,15)", "Polygon(5,8,11,11,11,5,5,8)",
               "Rectangle(15,1,29,15)", "Polygon(25,8,19,5,19,11,25,8)"}},
      {1, 30, {"Rectangle(0,0,16,30)", "Rectangle(1,1,15,15)", "Polygon(8,5,5,11,11,11,8,5)",
               "Rectangle(1,15,15,29)", "Polygon(8,25,11,19,5,19,8,25)"}},
      {0, 100, {"Rectangle(0,0,100,16)", "Rectangle(1,1,21,15)", "Polygon(7,8,15,11,15,5,7,8)",
                "Rectangle(79,1,99,15)", "Polygon(93,8,85,5,85,11,93,8)", "Rectangle(21,1,50,15)"}},
  };
  for (const Case& c : cases) {
    Lay(c.width, 5, 0, c.orientation);
    const std::vector<std::string> lines = driver.Paint(&bar);
    EXPECT_EQ(Only(lines, {"Rectangle", "Polygon"}), c.shapes) << c.width;
    std::vector<std::string> brushes;
    for (const std::string& line : lines)
      if (line.compare(0, 19, "SelectObject(brush ") == 0) brushes.push_back(line.substr(20, 6));
    std::vector<std::string> expected = {"E2E2E2", "C8C8C8", "808080", "C8C8C8", "808080"};
    if (c.width == 100) expected.push_back("C0C0C0");
    EXPECT_EQ(brushes, expected) << c.width;
  }
}

}  // namespace
}  // namespace controls_test
