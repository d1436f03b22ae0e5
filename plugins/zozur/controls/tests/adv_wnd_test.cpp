// The double-buffered window base: which passes a paint runs, the background
// colour, the off-screen bitmap's life and subclassing.
#include "plugins/zozur/controls/adv_wnd.h"

#include "plugins/zozur/controls/tests/controls_fixture.h"

namespace controls_test {
namespace {

// Counts foreground passes and CreateChildren calls, writes "FG" as its foreground, and exposes
// the off-screen bitmap's handle.
class Probe : public CadvWnd {
 public:
  void InternalRedrawFG(CDC* dc, CRect rect) override {
    ++foregrounds;
    dc->TextOut(rect.left, rect.top, "FG");
  }
  BOOL CreateChildren() override {
    ++childrenCalls;
    return childrenAnswer;
  }
  HGDIOBJ Bitmap() const { return m_bitmap ? m_bitmap->GetSafeHandle() : nullptr; }
  int foregrounds = 0;
  int childrenCalls = 0;
  BOOL childrenAnswer = TRUE;
};

class AdvWndTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Counted before the window exists, so TearDown can check that nothing leaked.
    gdiObjects = headless::GdiObjectCount();
    ASSERT_TRUE(probe.Create(nullptr, "probe", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 20), nullptr, 0));
    // Mode 2 gives the #123456 fills that the expectations below list.
    probe.SetBackgroundMode(0x123456, 2);
    // Consumed here, so each later Paint lists only the drawing its own case caused.
    driver.Paint(&probe);  // the paint of creation
  }
  void TearDown() override {
    // Turning flicker-free off after destruction frees the bitmap before the leak check.
    probe.DestroyWindow();
    probe.SetFlickerFree(FALSE);
    EXPECT_EQ(headless::GdiObjectCount(), gdiObjects);
    ControlsTest::TearDown();
  }
  Probe probe;
  int gdiObjects = 0;
};

TEST_F(AdvWndTest, APaintRunsThePassesTheModeAndTheFlagsAskFor) {
  const std::string copy = "BitBlt(0,0,100,20,bitmap 100,20,32,0,0,13369376)";
  const std::vector<std::string> background = {"GetClipBox(0,0,100,20)", "FillRect(0,0,100,20,brush #123456)"};
  struct Case {
    const char* name;
    BOOL flickerFree;
    BOOL contentsChanged;
    BOOL erase;
    std::vector<std::string> lines;
  } cases[] = {
      {"cached", TRUE, FALSE, TRUE, {"SelectObject(bitmap 100,20,32)", copy, "SelectObject(1x1x1)"}},
      {"changed",
       TRUE,
       TRUE,
       FALSE,
       {"SelectObject(bitmap 100,20,32)", "SelectObject(stock black pen)", background[0], background[1],
        "TextOut(0,0,\"FG\")", copy, "SelectObject(1x1x1)"}},
      {"erasing", FALSE, FALSE, TRUE, {background[0], background[1], "TextOut(0,0,\"FG\")"}},
      {"not erasing", FALSE, TRUE, FALSE, {"TextOut(0,0,\"FG\")"}},
  };
  // The cases expect the following. A cached flicker-free window copies its bitmap even when
  // erasing is asked for. A changed one draws both passes into the bitmap before the copy. A
  // direct paint runs the background pass only when erasing.
  for (const Case& c : cases) {
    probe.SetFlickerFree(c.flickerFree);
    probe.SetContentsChanged(c.contentsChanged);
    probe.Invalidate(c.erase);
    EXPECT_EQ(driver.Paint(&probe), c.lines) << c.name;
    // Flicker-free paints clear the changed flag; direct paints leave it as it was set.
    EXPECT_EQ(probe.IsContentsChanged(), c.flickerFree ? FALSE : c.contentsChanged) << c.name;
  }
}

TEST_F(AdvWndTest, TheBackgroundFillsTheClipBoxInTheModesColour) {
  struct Case {
    int mode;
    const char* fill;
  } cases[] = {{0, "FillRect(0,0,100,20,brush #000000)"},
               {1, "FillRect(0,0,100,20,brush #FFFFFF)"},
               {2, "FillRect(0,0,100,20,brush #123456)"},
               {3, "FillRect(0,0,100,20,brush #123456)"}};
  // Mode 3 sets both bits and bit 1 wins; mode 1's white is the test environment's window colour.
  for (const Case& c : cases) {
    probe.SetBackgroundMode(0x123456, c.mode);
    EXPECT_EQ(probe.GetBackgroundMode(), c.mode);
    EXPECT_EQ(probe.GetBackgroundColor(), 0x123456u);
    CClientDC dc(&probe);
    probe.InternalRedrawBG(&dc, CRect(5, 6, 7, 8));  // the rectangle argument is not used
    EXPECT_EQ(Only(headless::DcLines(dc.m_hDC), {"FillRect"}), std::vector<std::string>{c.fill}) << c.mode;
  }
}

TEST_F(AdvWndTest, TheOffScreenBitmapFollowsTheModeAndTheSize) {
  EXPECT_FALSE(probe.IsFlickerFree());
  EXPECT_EQ(probe.Bitmap(), nullptr);
  probe.SetFlickerFree(TRUE);
  const HGDIOBJ first = probe.Bitmap();
  ASSERT_NE(first, nullptr);
  probe.SetContentsChanged(FALSE);
  probe.SetFlickerFree(TRUE);  // already on: the same bitmap, nothing to redraw
  EXPECT_EQ(probe.Bitmap(), first);
  EXPECT_FALSE(probe.IsContentsChanged());

  // The resize alone makes a bitmap of the new size and asks for a redraw, so the first of the
  // next two paints draws.
  probe.MoveWindow(0, 0, 300, 40);
  int width = 0, height = 0;
  ASSERT_TRUE(headless::BitmapInfo(static_cast<HBITMAP>(probe.Bitmap()), &width, &height, nullptr));
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 40);
  const int drawn = probe.foregrounds;
  driver.Paint(&probe);
  driver.Paint(&probe);
  EXPECT_EQ(probe.foregrounds, drawn + 1);  // one full redraw, then copies

  // Settings and palette changes make the bitmap again and ask for a redraw.
  for (UINT message : {WM_WININICHANGE, WM_PALETTECHANGED}) {
    const HGDIOBJ before = probe.Bitmap();
    probe.SetContentsChanged(FALSE);
    probe.SendMessage(message, 0, 0);
    EXPECT_NE(probe.Bitmap(), before) << message;
    EXPECT_TRUE(probe.IsContentsChanged()) << message;
  }

  probe.SetFlickerFree(FALSE);
  EXPECT_EQ(probe.Bitmap(), nullptr);
  EXPECT_EQ(headless::GdiObjectCount(), gdiObjects);

  probe.SetFlickerFree(TRUE);
  probe.MoveWindow(0, 0, 0, 0);
  EXPECT_EQ(probe.Bitmap(), nullptr);
  // An empty client area has no bitmap. Repeated paints must copy nothing and leave no GDI object
  // or device context behind.
  for (int i = 0; i < 100; ++i) {
    probe.Invalidate(TRUE);
    EXPECT_TRUE(Only(driver.Paint(&probe), {"BitBlt"}).empty());
  }
  EXPECT_EQ(headless::GdiObjectCount(), gdiObjects);
  EXPECT_EQ(headless::DcCount(), 0);
}

TEST_F(AdvWndTest, SubclassingAnAdvancedWindowOfATemplateCreatesTheChildren) {
  CadvWnd::RegisterClassA();
  CadvWnd::RegisterClassA();  // a second registration fails, unnoticed
  WNDCLASSA info = {};
  ASSERT_TRUE(GetClassInfoA(nullptr, "ADVANCED_WND", &info));
  EXPECT_EQ(info.style, 0x400Bu);
  EXPECT_EQ(info.lpfnWndProc, &CadvWnd::DummyWndProc);
  EXPECT_EQ(info.cbClsExtra, 0);
  EXPECT_EQ(info.cbWndExtra, 0);
  EXPECT_EQ(info.hIcon, nullptr);
  EXPECT_EQ(info.hCursor, nullptr);
  EXPECT_EQ(info.hbrBackground, nullptr);
  EXPECT_EQ(info.lpszMenuName, nullptr);

  CWnd dialog;
  ASSERT_TRUE(dialog.Create(nullptr, "dialog", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
  for (UINT id : {5u, 6u})
    ASSERT_NE(CreateWindowExA(0, "ADVANCED_WND", "", WS_CHILD, 0, 0, 50, 10, dialog.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr),
              nullptr);
  // An id with no window fails without calling CreateChildren. Otherwise the result follows
  // CreateChildren's answer.
  struct Case {
    UINT id;
    BOOL childrenAnswer;
    BOOL result;
    int childrenCalls;
  } cases[] = {{99, TRUE, FALSE, 0}, {5, 0, FALSE, 1}, {6, 1, TRUE, 1}};
  for (const Case& c : cases) {
    Probe control;
    control.childrenAnswer = c.childrenAnswer;
    EXPECT_EQ(control.SubclassDlgItem(c.id, &dialog), c.result) << c.id;
    EXPECT_EQ(control.childrenCalls, c.childrenCalls) << c.id;
    // Detaching leaves the template window free for the next case's Probe.
    control.UnsubclassWindow();
  }
  // The dialog's text "dialog" is six characters, as default handling answers.
  EXPECT_EQ(CadvWnd::DummyWndProc(dialog.m_hWnd, WM_GETTEXTLENGTH, 0, 0), 6);
  dialog.DestroyWindow();
}

TEST_F(AdvWndTest, DynamicCreationMakesADefaultWindow) {
  const CRuntimeClass* runtime = RUNTIME_CLASS(CadvWnd);
  EXPECT_STREQ(runtime->m_lpszClassName, "CadvWnd");
  EXPECT_EQ(runtime->m_pBaseClass, RUNTIME_CLASS(CWnd));
  // Works because of DECLARE_DYNCREATE; the new window has the default settings, with background
  // mode 1.
  CObject* object = runtime->CreateObject();
  auto* window = dynamic_cast<CadvWnd*>(object);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsFlickerFree());
  EXPECT_FALSE(window->IsContentsChanged());
  EXPECT_EQ(window->GetBackgroundMode(), 1);
  EXPECT_TRUE(window->Create(nullptr, "made", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  EXPECT_TRUE(window->IsKindOf(RUNTIME_CLASS(CWnd)));
  // Deleting through CObject* relies on CObject's virtual destructor.
  delete object;
}

}  // namespace
}  // namespace controls_test
