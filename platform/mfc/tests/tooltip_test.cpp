// Tool tips: hit tests on mouse moves, text requests, the tooltip window's
// delay times.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/driver.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/reset.h"

namespace {

// Left half: tool 7, text by callback; right half: tool 8 with its own
// text; below y 50 no tool.
class Tips : public CWnd {
 public:
  std::string answer = "left tool";
  int requests = 0;

  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override {
    if (point.y >= 50) return -1;
    if (point.x < 100) {
      info->uId = 7;
      info->lpszText = LPSTR_TEXTCALLBACK;
      return 7;
    }
    info->uId = 8;
    info->lpszText = static_cast<char*>(std::malloc(11));
    std::memcpy(info->lpszText, "right tool", 11);
    return 8;
  }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message != WM_NOTIFY || header->idFrom != 7) return CWnd::OnWndMsg(message, wParam, lParam, result);
    ++requests;
    if (header->code == TTN_NEEDTEXTA) {
      std::strcpy(reinterpret_cast<NMTTDISPINFOA*>(header)->szText, answer.c_str());
    } else if (header->code == TTN_NEEDTEXTW) {
      auto* request = reinterpret_cast<NMTTDISPINFOW*>(header);
      static std::wstring wide;
      wide.assign(answer.begin(), answer.end());
      request->lpszText = &wide[0];
    }
    *result = 0;
    return TRUE;
  }
};

// One tool named by its child window's handle (TTF_IDISHWND); the request
// is answered with the child's control id.
class ChildTips : public CWnd {
 public:
  CWnd child;
  UINT requestFlags = 0;

  INT_PTR OnToolHitTest(CPoint, TOOLINFO* info) const override {
    info->uFlags = TTF_IDISHWND;
    info->uId = reinterpret_cast<UINT_PTR>(child.GetSafeHwnd());
    info->lpszText = LPSTR_TEXTCALLBACK;
    return 1;
  }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* request = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    if (message != WM_NOTIFY || request->hdr.code != TTN_NEEDTEXTA)
      return CWnd::OnWndMsg(message, wParam, lParam, result);
    requestFlags = request->uFlags;
    if (request->uFlags & TTF_IDISHWND)
      std::snprintf(request->szText, sizeof request->szText, "control %d",
                    CWnd::FromHandle(reinterpret_cast<HWND>(request->hdr.idFrom))->GetDlgCtrlID());
    *result = 0;
    return TRUE;
  }
};

class ToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    ASSERT_TRUE(window.Create(nullptr, "tips", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  }
  void TearDown() override { window.DestroyWindow(); }
  Tips window;
  ui::Driver driver;
};

TEST_F(ToolTipTest, MouseMovesShowTheToolUnderThePoint) {
  EXPECT_EQ(driver.Hover(&window, 10, 10), "");  // tool tips are off
  EXPECT_EQ(window.requests, 0);
  EXPECT_FALSE(window.EnableToolTips());

  const struct {
    int x, y;
    bool wide;
    std::string text;
  } table[] = {{10, 10, false, "left tool"}, {10, 10, true, "left tool"}, {150, 10, false, "right tool"},
               {10, 60, false, ""}};
  for (const auto& c : table)
    EXPECT_EQ(driver.Hover(&window, c.x, c.y, c.wide), c.text) << c.x << "," << c.y << " wide " << c.wide;
  EXPECT_EQ(window.requests, 2);
  EXPECT_FALSE(::IsWindowVisible(headless::ToolTipWindow()));

  // An empty answer shows nothing.
  window.answer.clear();
  EXPECT_EQ(driver.Hover(&window, 10, 10), "");
  EXPECT_TRUE(window.EnableToolTips(FALSE));
  window.answer = "left tool";
  EXPECT_EQ(driver.Hover(&window, 10, 10), "");
}

TEST_F(ToolTipTest, TheToolsFlagsReachItsTextRequest) {
  ChildTips tips;
  ASSERT_TRUE(tips.Create(nullptr, "tips", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  ASSERT_TRUE(tips.child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &tips, 42));
  tips.EnableToolTips();
  EXPECT_EQ(driver.Hover(&tips, 50, 50), "control 42");
  EXPECT_EQ(tips.requestFlags, static_cast<UINT>(TTF_IDISHWND));
  tips.DestroyWindow();
}

TEST_F(ToolTipTest, DelayTimesAreKeptAndCounted) {
  const HWND tip = headless::ToolTipWindow();
  ASSERT_TRUE(::IsWindow(tip));
  EXPECT_EQ(headless::ToolTipWindow(), tip);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
  ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 60000);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 60000);
  // The automatic time sets the three others from the initial one.
  ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 1000);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 1000);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 10000);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 200);
  EXPECT_EQ(headless::ToolTipDelaySets(tip), 2);

  // After a reset the same handle may name another window: a new tooltip.
  headless::ResetWin32();
  CWnd plain;
  ASSERT_TRUE(plain.Create(nullptr, "plain", 0, CRect(0, 0, 10, 10), nullptr, 0));
  const HWND again = headless::ToolTipWindow();
  EXPECT_NE(again, plain.m_hWnd);
  EXPECT_TRUE(headless::IsToolTipWindow(again));
  EXPECT_EQ(::SendMessageA(again, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
}

}  // namespace
