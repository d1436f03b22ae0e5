// A user's resize through WM_GETMINMAXINFO and WM_SIZING, which the window
// may limit, and WM_CLOSE, which a window may keep from destroying it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/module_state.h"
#include "platform/mfc/toolbar.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/input.h"
#include "platform/win32/reset.h"

namespace {

// Keeps at least 500 x 100 by moving the dragged edge back; hides on close.
class LimitedWindow : public CWnd {
 public:
  void OnSizing(UINT edge, LPRECT rect) {
    edges.push_back(edge);
    if (rect->right - rect->left < 500) {
      if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
        rect->left = rect->right - 500;
      else
        rect->right = rect->left + 500;
    }
    if (rect->bottom - rect->top < 100) {
      if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
        rect->top = rect->bottom - 100;
      else
        rect->bottom = rect->top + 100;
    }
  }
  void OnClose() {
    ++closes;
    ShowWindow(SW_HIDE);
  }
  std::vector<UINT> edges;
  int closes = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LimitedWindow, CWnd)
ON_WM_SIZING()
ON_WM_CLOSE()
END_MESSAGE_MAP()

// Tracking sizes 300 x 200 to 800 x 600.
class TrackedWindow : public CWnd {
 public:
  void OnGetMinMaxInfo(MINMAXINFO* info) {
    defaults = *info;
    info->ptMinTrackSize = {300, 200};
    info->ptMaxTrackSize = {800, 600};
  }
  MINMAXINFO defaults = {};
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TrackedWindow, CWnd)
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

class SizingCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetModuleState();
  }
  void TearDown() override {
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    headless::ResetModuleState();
  }
};

TEST_F(SizingCloseTest, AResizeStopsTheDraggedEdgeAtTheTrackingSizes) {
  TrackedWindow tracked;
  CWnd plain;
  const DWORD style = WS_VISIBLE | WS_POPUP | WS_THICKFRAME;
  ASSERT_TRUE(tracked.Create(nullptr, "tracked", style, CRect(100, 100, 500, 400), nullptr, 0));
  ASSERT_TRUE(plain.Create(nullptr, "plain", style, CRect(100, 100, 500, 400), nullptr, 0));
  struct Case {
    const char* what;
    CWnd* window;
    UINT edge;
    RECT proposed;
    RECT expected;
  } cases[] = {
      {"left edge below the minimum width", &tracked, WMSZ_LEFT, {450, 100, 500, 400}, {200, 100, 500, 400}},
      {"top-left corner below both", &tracked, WMSZ_TOPLEFT, {450, 350, 500, 400}, {200, 200, 500, 400}},
      {"bottom-right corner past both", &tracked, WMSZ_BOTTOMRIGHT, {200, 200, 1200, 1000}, {200, 200, 1000, 800}},
      {"inside the limits", &tracked, WMSZ_RIGHT, {200, 200, 700, 500}, {200, 200, 700, 500}},
      {"the default minimum", &plain, WMSZ_BOTTOMRIGHT, {100, 100, 110, 110}, {100, 100, 236, 139}},
      {"the default maximum", &plain, WMSZ_RIGHT, {0, 100, 2000, 139}, {0, 100, 1032, 139}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT taken = headless::UserResize(c.window->GetSafeHwnd(), c.edge, c.proposed);
    RECT now;
    ::GetWindowRect(c.window->GetSafeHwnd(), &now);
    for (const RECT& r : {taken, now}) {
      EXPECT_EQ(r.left, c.expected.left);
      EXPECT_EQ(r.top, c.expected.top);
      EXPECT_EQ(r.right, c.expected.right);
      EXPECT_EQ(r.bottom, c.expected.bottom);
    }
  }
  // The window is offered the system's defaults.
  EXPECT_EQ(tracked.defaults.ptMinTrackSize.x, ::GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(tracked.defaults.ptMaxTrackSize.y, ::GetSystemMetrics(SM_CYMAXTRACK));
  EXPECT_EQ(tracked.defaults.ptMaxSize.x, 1024 + 2 * ::GetSystemMetrics(SM_CXSIZEFRAME));
  tracked.DestroyWindow();
  plain.DestroyWindow();
}

TEST_F(SizingCloseTest, ResizesAreLimitedAndCloseIsTheWindowsToHandle) {
  LimitedWindow window;
  ASSERT_TRUE(window.Create(nullptr, "limited", WS_VISIBLE | WS_POPUP, CRect(100, 100, 700, 400), nullptr, 0));
  struct Case {
    const char* what;
    UINT edge;
    RECT proposed;
    RECT expected;
  } cases[] = {
      {"left edge to a width of 300", WMSZ_LEFT, {400, 100, 700, 400}, {200, 100, 700, 400}},
      {"bottom edge to a height of 50", WMSZ_BOTTOM, {200, 100, 700, 150}, {200, 100, 700, 200}},
      {"wide enough", WMSZ_RIGHT, {200, 100, 900, 300}, {200, 100, 900, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT taken = headless::UserResize(window.GetSafeHwnd(), c.edge, c.proposed);
    RECT now;
    ::GetWindowRect(window.GetSafeHwnd(), &now);
    for (const RECT& r : {taken, now}) {
      EXPECT_EQ(r.left, c.expected.left);
      EXPECT_EQ(r.top, c.expected.top);
      EXPECT_EQ(r.right, c.expected.right);
      EXPECT_EQ(r.bottom, c.expected.bottom);
    }
  }
  EXPECT_EQ(window.edges, (std::vector<UINT>{WMSZ_LEFT, WMSZ_BOTTOM, WMSZ_RIGHT}));
  window.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(window.closes, 1);
  EXPECT_TRUE(::IsWindow(window.GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowVisible(window.GetSafeHwnd()));
  window.DestroyWindow();
  // Without a handler, closing destroys.
  CWnd plain;
  ASSERT_TRUE(plain.Create(nullptr, "plain", WS_VISIBLE | WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  HWND handle = plain.GetSafeHwnd();
  plain.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(handle));
}

}  // namespace

namespace {

TEST_F(SizingCloseTest, BarsTakeTheTopAndTheRestTakesTheFreeArea) {
  CWnd frame;
  ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE | WS_POPUP, CRect(0, 0, 500, 300), nullptr, 0));
  CToolBar top, bottom, hidden;
  ASSERT_TRUE(top.Create(&frame));
  ASSERT_TRUE(bottom.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_TOOLBAR + 1));
  ASSERT_TRUE(hidden.Create(&frame, WS_CHILD | CBRS_TOP, AFX_IDW_TOOLBAR + 2));
  EXPECT_EQ(top.GetBarStyle(), static_cast<DWORD>(CBRS_TOP));
  top.SetBarStyle(top.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
  CWnd rest;
  ASSERT_TRUE(rest.Create(nullptr, "rest", WS_VISIBLE | WS_CHILD, CRect(0, 0, 10, 10), &frame, 1234));
  RECT free = {};
  frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 1234, CWnd::reposQuery, &free);
  EXPECT_EQ(free.top, 26);
  EXPECT_EQ(free.bottom, 300 - 26);
  CRect restRect;
  rest.GetClientRect(&restRect);
  EXPECT_EQ(restRect.Width(), 10);  // a query moves nothing
  frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 1234);
  struct Case {
    CWnd* window;
    RECT expected;  // in the frame's client coordinates
  } cases[] = {{&top, {0, 0, 500, 26}}, {&bottom, {0, 274, 500, 300}}, {&rest, {0, 26, 500, 274}}};
  for (const Case& c : cases) {
    RECT r;
    ::GetWindowRect(c.window->GetSafeHwnd(), &r);
    POINT corner = {r.left, r.top};
    ::ScreenToClient(frame.GetSafeHwnd(), &corner);
    EXPECT_EQ(corner.x, c.expected.left);
    EXPECT_EQ(corner.y, c.expected.top);
    EXPECT_EQ(r.right - r.left, c.expected.right - c.expected.left);
    EXPECT_EQ(r.bottom - r.top, c.expected.bottom - c.expected.top);
  }
  rest.DestroyWindow();
  hidden.DestroyWindow();
  bottom.DestroyWindow();
  top.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
