// Data-value controls: the mixed state of the edit box and the check box
// cycles.
#include "shared/controls/dv_controls.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"

namespace {

class DVControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 30), &frame, 1726));
    ASSERT_TRUE(check.Create("use", WS_CHILD | WS_VISIBLE | BS_3STATE | BS_NOTIFY, CRect(10, 40, 90, 60), &frame,
                             1731));
  }
  void TearDown() override {
    edit.DestroyWindow();
    check.DestroyWindow();
    frame.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
  }
  // The reflected notification as the button sends it to its parent.
  void Notify(UINT code) {
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(1731, code), reinterpret_cast<LPARAM>(check.m_hWnd));
  }
  // The state after each of three notifications, checked against the button.
  std::vector<int> Cycle(UINT code) {
    std::vector<int> states;
    for (int i = 0; i < 3; ++i) {
      Notify(code);
      states.push_back(check.GetCheck());
      EXPECT_EQ(static_cast<int>(check.SendMessage(BM_GETCHECK)), check.GetCheck());
    }
    return states;
  }
  CWnd frame;
  CDVEdit edit;
  CDVCheckBox check;
  ui::Driver driver;
};

TEST_F(DVControlsTest, EditIsMixedOnlyWhenAllowedAndEmpty) {
  EXPECT_FALSE(edit.IsIndeterminate());  // no flag, empty
  edit.SetWindowText("1.00");
  EXPECT_FALSE(edit.SetIndeterminate(TRUE));  // returns the old flag
  EXPECT_EQ(edit.GetWindowText(), "");         // and empties the text
  EXPECT_TRUE(edit.IsIndeterminate());
  edit.SetWindowText("1.00");
  EXPECT_FALSE(edit.IsIndeterminate());
  EXPECT_TRUE(edit.SetIndeterminate(FALSE));
  EXPECT_FALSE(edit.IsIndeterminate());
}

TEST_F(DVControlsTest, EditNumbers) {
  edit.SetWindowText("2.5");
  EXPECT_FLOAT_EQ(edit.SetFloatValue(1.234f), 2.5f);
  EXPECT_EQ(edit.GetWindowText(), "1.23");
  EXPECT_FLOAT_EQ(edit.GetFloatValue(), 1.23f);
  EXPECT_EQ(edit.SetIntValue(-7), 1);  // atoi of "1.23"
  EXPECT_EQ(edit.GetWindowText(), "-7");
  EXPECT_EQ(edit.GetIntValue(), -7);
  edit.SetWindowText("abc");
  EXPECT_EQ(edit.GetIntValue(), 0);
  EXPECT_FLOAT_EQ(edit.GetFloatValue(), 0.0f);
}

TEST_F(DVControlsTest, CheckBoxCycles) {
  EXPECT_EQ(Cycle(BN_CLICKED), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(Cycle(BN_DOUBLECLICKED), (std::vector<int>{1, 1, 1}));  // +2 mod 2: unchanged
  EXPECT_FALSE(check.IsIndeterminate());

  check.SetCheck(0);
  check.SetIndeterminate(TRUE);
  EXPECT_EQ(check.GetCheck(), 2);
  EXPECT_TRUE(check.IsIndeterminate());
  EXPECT_EQ(check.SetCheck(0), 2);  // returns the previous state
  EXPECT_EQ(Cycle(BN_CLICKED), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(Cycle(BN_DOUBLECLICKED), (std::vector<int>{2, 1, 0}));

  // A stray flag value of 2 counts as set.
  check.SetIndeterminate(2);
  check.SetCheck(0);
  EXPECT_EQ(Cycle(BN_CLICKED), (std::vector<int>{1, 2, 0}));

  EXPECT_TRUE(check.SetIndeterminate(FALSE));
  EXPECT_EQ(check.GetCheck(), 0);
}

TEST_F(DVControlsTest, DriverDoubleClickIsOneClickThenOneDoubleClick) {
  check.SetIndeterminate(TRUE);
  check.SetCheck(0);
  driver.Click(&check, 5, 5);
  EXPECT_EQ(check.GetCheck(), 1);
  // Click (1 -> 2), then the double click (2 -> 1); its release adds nothing.
  driver.DoubleClick(&check, 5, 5);
  EXPECT_EQ(check.GetCheck(), 1);
  EXPECT_EQ(check.SendMessage(BM_GETCHECK), 1);
}

TEST_F(DVControlsTest, CheckBoxFromATemplateControl) {
  // A dialog's control, attached afterwards.
  CreateWindowExA(0, "Button", "cast", WS_CHILD | WS_VISIBLE | BS_3STATE | BS_NOTIFY, 10, 70, 80, 20, frame.m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<intptr_t>(1721)), nullptr, nullptr);
  CDVCheckBox cast;
  ASSERT_TRUE(cast.SubclassDlgItem(1721, &frame));
  cast.SetIndeterminate(TRUE);
  EXPECT_EQ(cast.SendMessage(BM_GETCHECK), BST_INDETERMINATE);
  driver.Click(&cast, 5, 5);
  EXPECT_EQ(cast.GetCheck(), 0);
  EXPECT_EQ(cast.SendMessage(BM_GETCHECK), BST_UNCHECKED);
  cast.DestroyWindow();
}

}  // namespace
