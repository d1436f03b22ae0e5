// Tool tips: hit tests on mouse moves, text requests, the tooltip window's
// delay times.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/driver.h"
#include "platform/mfc/tooltip_ctrl.h"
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

// Answers text requests with "asked <id>" (the control id for a window tool).
class ToolOwner : public CWnd {
 public:
  int requests = 0;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* request = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    if (message != WM_NOTIFY || request->hdr.code != TTN_NEEDTEXTA)
      return CWnd::OnWndMsg(message, wParam, lParam, result);
    ++requests;
    const UINT_PTR id = request->uFlags & TTF_IDISHWND
                            ? static_cast<UINT_PTR>(CWnd::FromHandle(reinterpret_cast<HWND>(request->hdr.idFrom))->GetDlgCtrlID())
                            : request->hdr.idFrom;
    std::snprintf(request->szText, sizeof request->szText, "asked %d", static_cast<int>(id));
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

TEST_F(ToolTipTest, ATooltipControlShowsTheToolUnderARelayedMove) {
  ToolOwner owner;
  CWnd child;
  CToolTipCtrl tips;
  ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(200, 0, 300, 50), &owner, 42));
  ASSERT_TRUE(tips.Create(&owner));
  const CRect left(0, 0, 100, 50), right(100, 0, 200, 50);
  ASSERT_TRUE(tips.AddTool(&owner, "first", &left, 1));
  ASSERT_TRUE(tips.AddTool(&owner, LPSTR_TEXTCALLBACK, &right, 2));
  ASSERT_TRUE(tips.AddTool(&child));
  auto relay = [&](CWnd& window, UINT message, int x, int y) {
    MSG msg = {window.GetSafeHwnd(), message, 0, static_cast<LPARAM>(MAKELPARAM(x, y)), 0, {x, y}};
    tips.RelayEvent(&msg);
    return ::IsWindowVisible(tips.GetSafeHwnd()) ? tips.GetWindowText() : std::string();
  };
  const struct {
    const char* name;
    CWnd* window;
    UINT message;
    int x, y;
    std::string shown;
  } steps[] = {
      {"a tool with its own text", &owner, WM_MOUSEMOVE, 10, 10, "first"},
      {"a callback tool", &owner, WM_MOUSEMOVE, 150, 10, "asked 2"},
      {"a press hides the tip", &owner, WM_LBUTTONDOWN, 150, 10, ""},
      {"outside every tool", &owner, WM_MOUSEMOVE, 10, 80, ""},
      {"a window tool, asked of its parent", &child, WM_MOUSEMOVE, 5, 5, "asked 42"},
  };
  for (const auto& step : steps) EXPECT_EQ(relay(*step.window, step.message, step.x, step.y), step.shown) << step.name;
  EXPECT_EQ(owner.requests, 2);

  const CRect moved(0, 60, 100, 100);
  tips.SetToolRect(&owner, 1, &moved);
  EXPECT_EQ(relay(owner, WM_MOUSEMOVE, 10, 10), "");
  EXPECT_EQ(relay(owner, WM_MOUSEMOVE, 10, 80), "first");
  ASSERT_TRUE(tips.AddTool(&owner, "again", &moved, 1));
  EXPECT_EQ(relay(owner, WM_MOUSEMOVE, 10, 80), "again") << "the same id is replaced";

  // A tool that asks the tooltip to take its messages itself is told it must relay them.
  TOOLINFOA subclassed = {};
  subclassed.uFlags = TTF_SUBCLASS;
  subclassed.hwnd = owner.GetSafeHwnd();
  subclassed.uId = 3;
  testing::internal::CaptureStderr();
  tips.SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&subclassed));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("TTF_SUBCLASS"), std::string::npos);
  tips.DestroyWindow();
  child.DestroyWindow();
  owner.DestroyWindow();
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

// A reset leaves no tip behind: no window to paint, and the tooltip's
// delays and counts are gone with its window.
TEST_F(ToolTipTest, AResetLeavesNoTipShown) {
  window.EnableToolTips();
  const HWND tip = headless::ToolTipWindow();
  ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 60000);
  ASSERT_EQ(driver.Hover(&window, 10, 10), "left tool");
  ASSERT_TRUE(::IsWindowVisible(tip));
  window.DestroyWindow();  // its handle may come back after the reset

  headless::ResetWin32();
  EXPECT_FALSE(::IsWindow(tip));
  MSG message;
  EXPECT_FALSE(::PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(headless::ToolTipDelaySets(tip), 0);
  EXPECT_FALSE(::IsWindowVisible(headless::ToolTipWindow()));
}

}  // namespace
