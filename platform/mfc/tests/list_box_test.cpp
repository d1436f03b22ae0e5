// The list box: entries with pointers, selection by click and by call,
// LBN_SELCHANGE, and the redraw switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/module_state.h"
#include "platform/win32/reset.h"

namespace {

enum { IDD_LIST = 300, IDC_PLAIN = 3001, IDC_NOTIFY = 3002 };

const AFX_DIALOG_CONTROL kControls[] = {
    {"ListBox", IDC_PLAIN, "", {0, 0, 100, 100}, WS_VISIBLE},
    {"ListBox", IDC_NOTIFY, "", {0, 100, 100, 200}, WS_VISIBLE | LBS_NOTIFY},
};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_LIST, "", {0, 0, 200, 200}, WS_CHILD, kControls, AfxCountOf(kControls)}};
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), nullptr, 0, nullptr, 0};

class Panel : public CDialog {
 public:
  void OnSelChange() { changes.push_back(notify.GetCurSel()); }
  CListBox plain, notify;
  std::vector<int> changes;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Panel, CDialog)
ON_LBN_SELCHANGE(IDC_NOTIFY, OnSelChange)
END_MESSAGE_MAP()

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetModuleState();
    headless::SetAppModule(reinterpret_cast<HINSTANCE>(0x1000), &kResources);
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    ASSERT_TRUE(panel.Create(IDD_LIST, &frame));
    ASSERT_TRUE(panel.plain.SubclassDlgItem(IDC_PLAIN, &panel));
    ASSERT_TRUE(panel.notify.SubclassDlgItem(IDC_NOTIFY, &panel));
  }
  void TearDown() override {
    panel.DestroyWindow();
    frame.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
  }
  CWnd frame;
  Panel panel;
  ui::Driver driver;
};

TEST_F(ListBoxTest, EntriesKeepTextAndPointer) {
  CListBox& list = panel.plain;
  int a = 1, b = 2;
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  EXPECT_EQ(list.AddString("first"), 0);
  EXPECT_EQ(list.AddString("second"), 1);
  EXPECT_EQ(list.SetItemDataPtr(0, &a), TRUE);
  EXPECT_EQ(list.SetItemDataPtr(1, &b), TRUE);
  EXPECT_EQ(list.SetItemDataPtr(2, &b), LB_ERR);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetText(1), "second");
  EXPECT_EQ(list.GetText(2), "");
  EXPECT_EQ(list.GetItemDataPtr(0), &a);
  EXPECT_EQ(list.GetItemDataPtr(1), &b);
  EXPECT_EQ(list.GetItemDataPtr(5), reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR)));
  EXPECT_EQ(list.SetCurSel(1), 1);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(list.SetCurSel(7), LB_ERR);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  list.SetCurSel(0);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
}

TEST_F(ListBoxTest, ClickSelectsAndNotifiesOnlyWithTheStyle) {
  for (CListBox* list : {&panel.plain, &panel.notify}) {
    list->AddString("a");
    list->AddString("b");
  }
  driver.Click(&panel.plain, 5, headless::kListBoxItemHeight + 2);
  EXPECT_EQ(panel.plain.GetCurSel(), 1);
  driver.Click(&panel.notify, 5, headless::kListBoxItemHeight + 2);
  driver.Click(&panel.notify, 5, headless::kListBoxItemHeight + 3);  // same entry: no change
  driver.Click(&panel.notify, 5, 90);                                // below the entries
  driver.Click(&panel.notify, 5, 1);
  EXPECT_EQ(panel.changes, (std::vector<int>{1, 0}));
  panel.notify.SetCurSel(1);  // a call sends nothing
  EXPECT_EQ(panel.changes.size(), 2u);
}

TEST_F(ListBoxTest, RedrawSwitch) {
  EXPECT_TRUE(headless::ListBoxRedraws(panel.plain.m_hWnd));
  panel.plain.SetRedraw(FALSE);
  EXPECT_FALSE(headless::ListBoxRedraws(panel.plain.m_hWnd));
  EXPECT_TRUE(headless::ListBoxRedraws(panel.notify.m_hWnd));
  panel.plain.SetRedraw(TRUE);
  EXPECT_TRUE(headless::ListBoxRedraws(panel.plain.m_hWnd));
}

}  // namespace
