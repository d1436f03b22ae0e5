// The tab control: inserting tabs, the current tab, and clicks that the
// parent may refuse.
#include "platform/mfc/tab_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/module_state.h"
#include "platform/win32/reset.h"

namespace {

enum { IDC_TABS = 1743 };

class TabParent : public CWnd {
 public:
  void OnChanging(NMHDR* header, LRESULT* result) {
    seen.push_back("changing " + std::to_string(static_cast<int>(header->idFrom)));
    *result = refuse ? 1 : 0;
  }
  void OnChange(NMHDR*, LRESULT* result) {
    seen.push_back("change " + std::to_string(tabs ? tabs->GetCurSel() : -2));
    *result = 0;
  }
  std::vector<std::string> seen;
  bool refuse = false;
  CTabCtrl* tabs = nullptr;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TabParent, CWnd)
ON_NOTIFY(TCN_SELCHANGING, IDC_TABS, OnChanging)
ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, OnChange)
END_MESSAGE_MAP()

class TabCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetModuleState();
  }
  void TearDown() override {
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    headless::ResetModuleState();
  }
  static void Click(CTabCtrl& tabs, int x, int y) {
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
};

TEST_F(TabCtrlTest, TabsInsertSelectAndNotify) {
  TabParent parent;
  ASSERT_TRUE(parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE | WS_CHILD, CRect(0, 0, 300, 200), &parent, IDC_TABS));
  parent.tabs = &tabs;
  EXPECT_EQ(tabs.GetItemCount(), 0);
  EXPECT_EQ(tabs.GetCurSel(), -1);
  EXPECT_EQ(tabs.InsertItem(0, "Movies"), 0);
  EXPECT_EQ(tabs.GetCurSel(), 0);  // the first tab becomes the current one
  EXPECT_EQ(tabs.InsertItem(5, "Keys"), 1);  // past the end: appended
  EXPECT_EQ(tabs.InsertItem(0, "Lights"), 0);  // before the current tab: it moves on
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_EQ(tabs.GetItemCount(), 3);
  EXPECT_EQ(headless::TabItemText(tabs.GetSafeHwnd(), 1), "Movies");
  const RECT movies = headless::TabItemRect(tabs.GetSafeHwnd(), 1);
  EXPECT_EQ(movies.left, 6 * 8 + 12);  // after "Lights"
  EXPECT_EQ(movies.right - movies.left, 6 * 8 + 12);
  EXPECT_EQ(movies.bottom, headless::kTabHeight);

  struct Case {
    const char* what;
    int setTo;        // TCM_SETCURSEL, or -1 for a click at x
    int x;
    bool refuse;
    int answer;       // TCM_SETCURSEL's answer
    int current;
    std::vector<std::string> seen;
  } cases[] = {
      {"set: no notification", 2, 0, false, 1, 2, {}},
      {"set out of range", 3, 0, false, -1, 2, {}},
      {"click on the current tab", -1, movies.right + 5, false, 0, 2, {}},
      {"click refused", -1, movies.left + 1, true, 0, 2, {"changing 1743"}},
      {"click", -1, movies.left + 1, false, 0, 1, {"changing 1743", "change 1"}},
      {"click beside the tabs", -1, 290, false, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    parent.seen.clear();
    parent.refuse = c.refuse;
    if (c.setTo >= 0)
      EXPECT_EQ(tabs.SetCurSel(c.setTo), c.answer);
    else
      Click(tabs, c.x, 5);
    EXPECT_EQ(tabs.GetCurSel(), c.current);
    EXPECT_EQ(parent.seen, c.seen);
  }
  tabs.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
