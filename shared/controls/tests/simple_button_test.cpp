// The push button that reports clicks through a virtual operation, and the
// tool bar class the plug-ins derive from.
#include "shared/controls/simple_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"
#include "shared/controls/toolbar_reg.h"

namespace {

class CountingButton : public CSimpleButton {
 public:
  int clicks = 0;
  std::vector<UINT> states;  // the pushed look seen at each click
  void OnClick() override {
    ++clicks;
    states.push_back(GetState() & BST_PUSHED);
  }
};

class SimpleButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(button.Create("...", WS_CHILD | WS_VISIBLE, CRect(10, 10, 40, 30), &parent, 2220));
  }
  void TearDown() override {
    button.DestroyWindow();
    parent.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
  }
  CWnd parent;
  CountingButton button;
  ui::Driver driver;
};

TEST_F(SimpleButtonTest, PressCapturesAndPushesReleaseInsideClicks) {
  driver.MouseDown(&button, 5, 5);
  EXPECT_EQ(CWnd::GetCapture(), &button);
  EXPECT_EQ(button.GetState() & BST_PUSHED, static_cast<UINT>(BST_PUSHED));
  driver.MouseUp(&button, 5, 5);
  EXPECT_EQ(button.clicks, 1);
  EXPECT_EQ(button.GetState() & BST_PUSHED, 0u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  driver.MouseDown(&button, 5, 5);
  driver.MouseUp(&button, 35, 5);  // outside the 30 x 20 client area
  EXPECT_EQ(button.clicks, 1);
  EXPECT_EQ(button.GetState() & BST_PUSHED, 0u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SimpleButtonTest, DoubleClickMessageClicks) {
  button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(button.clicks, 1);
  EXPECT_EQ(CWnd::GetCapture(), &button);  // the release ends it
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(button.clicks, 2);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(button.GetState() & BST_PUSHED, 0u);
}

// A button whose click destroys it: nothing touches it afterwards.
class SelfClosingButton : public CSimpleButton {
 public:
  void OnClick() override { DestroyWindow(); }
};

TEST_F(SimpleButtonTest, ClickMayDestroyTheButton) {
  SelfClosingButton closing;
  ASSERT_TRUE(closing.Create("x", WS_CHILD | WS_VISIBLE, CRect(50, 10, 80, 30), &parent, 7));
  driver.Click(&closing, 5, 5);
  EXPECT_EQ(closing.GetSafeHwnd(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The plug-ins derive their tool bars from CToolBarReg.
class PluginToolBar : public CToolBarReg {};

TEST(ToolBarRegTest, DerivedToolBarIsAToolBar) {
  headless::ResetWin32();
  CWnd frame;
  ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  PluginToolBar bar;
  ASSERT_TRUE(bar.Create(&frame));
  EXPECT_TRUE(bar.IsKindOf(RUNTIME_CLASS(CToolBar)));
  EXPECT_EQ(bar.GetCount(), 0);
  EXPECT_FALSE(bar.LoadToolBar(9999));  // no such resource
  bar.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
