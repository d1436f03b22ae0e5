// A tool bar's button tips, asked of the bar's parent by command id; the
// flat style; wheel turns that climb from a child to the window handling
// them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/driver.h"
#include "platform/mfc/toolbar.h"
#include "platform/win32/input.h"
#include "platform/win32/reset.h"

namespace {

// Answers every tip request with "tip <id>" and records the requests; takes
// wheel turns.
class Owner : public CWnd {
 public:
  struct Request {
    UINT_PTR id;
    UINT flags;
  };
  std::vector<Request> requests;
  std::vector<short> turns;

  BOOL OnMouseWheel(UINT, short delta, CPoint) {
    turns.push_back(delta);
    return TRUE;
  }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message != WM_NOTIFY || header->code != TTN_NEEDTEXTA) return CWnd::OnWndMsg(message, wParam, lParam, result);
    auto* request = reinterpret_cast<NMTTDISPINFOA*>(header);
    requests.push_back({header->idFrom, request->uFlags});
    std::snprintf(request->szText, sizeof request->szText, "tip %u", static_cast<unsigned>(header->idFrom));
    *result = 0;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

class ToolBarTipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE | WS_POPUP, CRect(0, 0, 400, 200), nullptr, 0));
    ASSERT_TRUE(bar.Create(&owner));
    // Buttons 23 px wide: 101 at 0, a separator at 23 (8 px), 102 at 31.
    const int ids[] = {101, 0, 102};
    for (int id : ids) {
      TBBUTTON button = {};
      button.idCommand = id;
      button.fsState = TBSTATE_ENABLED;
      button.fsStyle = id ? TBSTYLE_BUTTON : TBSTYLE_SEP;
      bar.SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
    }
    bar.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    bar.DestroyWindow();
    owner.DestroyWindow();
  }
  Owner owner;
  CToolBar bar;
  ui::Driver driver;
};

TEST_F(ToolBarTipsTest, ButtonTipsAreAskedOfTheParentByCommandId) {
  EXPECT_EQ(driver.Hover(&bar, 5, 5), "");  // tool tips off
  bar.EnableToolTips();
  const struct {
    int x, y;
    const char* tip;
  } cases[] = {{5, 5, "tip 101"}, {25, 5, ""}, {40, 10, "tip 102"}, {80, 5, ""}, {5, 30, ""}};
  for (const auto& c : cases) EXPECT_EQ(driver.Hover(&bar, c.x, c.y), c.tip) << c.x << "," << c.y;
  ASSERT_EQ(owner.requests.size(), 2u);
  EXPECT_EQ(owner.requests[0].id, 101u);
  EXPECT_EQ(owner.requests[1].id, 102u);
  // By id, not by window handle.
  EXPECT_EQ(owner.requests[0].flags & TTF_IDISHWND, 0u);

  RECT item;
  EXPECT_TRUE(bar.SendMessage(TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.left, 31);
  EXPECT_EQ(item.right, 54);
  EXPECT_FALSE(bar.SendMessage(TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(ToolBarTipsTest, FlatStyleIsKeptInTheWindowStyle) {
  EXPECT_FALSE(bar.GetStyle() & TBSTYLE_FLAT);
  EXPECT_TRUE(bar.ModifyStyle(0, TBSTYLE_FLAT));
  EXPECT_TRUE(bar.GetStyle() & TBSTYLE_FLAT);
  EXPECT_TRUE(bar.GetStyle() & WS_CHILD);
  EXPECT_FALSE(bar.ModifyStyle(0, TBSTYLE_FLAT));  // unchanged
  EXPECT_TRUE(bar.ModifyStyle(TBSTYLE_FLAT, 0));
  EXPECT_FALSE(bar.GetStyle() & TBSTYLE_FLAT);
}

TEST_F(ToolBarTipsTest, WheelTurnsClimbFromTheFocusToAWindowTakingThem) {
  // A plain child of a plain child of the owner has the focus.
  CWnd middle, inner;
  ASSERT_TRUE(middle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 30, 200, 150), &owner, 1));
  ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &middle, 2));
  inner.SetFocus();
  ASSERT_TRUE(headless::InjectMouseAt(inner.GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, WHEEL_DELTA));
  ASSERT_TRUE(headless::InjectMouseAt(inner.GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, -WHEEL_DELTA));
  driver.Pump();
  EXPECT_EQ(owner.turns, (std::vector<short>{WHEEL_DELTA, -WHEEL_DELTA}));

  // A top-level window passes nothing on.
  CWnd alone;
  ASSERT_TRUE(alone.Create(nullptr, "", WS_VISIBLE | WS_POPUP, CRect(500, 0, 600, 100), &owner, 0));
  alone.SetFocus();
  ASSERT_TRUE(headless::InjectMouseAt(alone.GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, WHEEL_DELTA));
  driver.Pump();
  EXPECT_EQ(owner.turns.size(), 2u);
}

}  // namespace
