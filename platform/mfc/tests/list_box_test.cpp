// The list box: entries with pointers, selection by click and by call,
// LBN_SELCHANGE, the redraw switch, sorted lists and extended selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/module_state.h"
#include "platform/win32/reset.h"

namespace {

enum { IDD_LIST = 300, IDC_PLAIN = 3001, IDC_NOTIFY = 3002, IDC_SORTED = 3003, IDC_EXTENDED = 3004 };

const AFX_DIALOG_CONTROL kControls[] = {
    {"ListBox", IDC_PLAIN, "", {0, 0, 100, 100}, WS_VISIBLE},
    {"ListBox", IDC_NOTIFY, "", {0, 100, 100, 200}, WS_VISIBLE | LBS_NOTIFY},
    {"ListBox", IDC_SORTED, "", {100, 0, 200, 100}, WS_VISIBLE | LBS_SORT},
    {"ListBox", IDC_EXTENDED, "", {100, 100, 200, 200}, WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL},
};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_LIST, "", {0, 0, 200, 200}, WS_CHILD, kControls, AfxCountOf(kControls)}};
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), nullptr, 0, nullptr, 0};

class Panel : public CDialog {
 public:
  void OnSelChange() { changes.push_back(notify.GetCurSel()); }
  void OnExtendedChange() { ++extendedChanges; }
  CListBox plain, notify, sorted, extended;
  std::vector<int> changes;
  int extendedChanges = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Panel, CDialog)
ON_LBN_SELCHANGE(IDC_NOTIFY, OnSelChange)
ON_LBN_SELCHANGE(IDC_EXTENDED, OnExtendedChange)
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
    ASSERT_TRUE(panel.sorted.SubclassDlgItem(IDC_SORTED, &panel));
    ASSERT_TRUE(panel.extended.SubclassDlgItem(IDC_EXTENDED, &panel));
  }
  static std::vector<std::string> Texts(const CListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetText(i));
    return out;
  }
  static std::vector<int> SelItems(const CListBox& list) {
    std::vector<int> out(static_cast<size_t>(list.GetCount()) + 1, -1);
    out.resize(static_cast<size_t>(list.GetSelItems(static_cast<int>(out.size()), out.data())));
    return out;
  }
  // A click on entry `index` with the keys held.
  void ClickEntry(CListBox& list, int index, UINT keys = 0) {
    const int y = index * headless::kListBoxItemHeight + 3;
    driver.MouseDown(&list, 5, y, MK_LBUTTON | keys);
    driver.MouseUp(&list, 5, y, keys);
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

TEST_F(ListBoxTest, SortedListsInsertInFoldedAsciiOrderAndAnswerTheIndex) {
  CListBox& list = panel.sorted;
  int pointer = 0;
  EXPECT_EQ(list.AddString("beta"), 0);
  EXPECT_EQ(list.AddString("Alpha"), 0);
  list.SetItemDataPtr(1, &pointer);  // "beta"
  list.SetCurSel(1);
  EXPECT_EQ(list.AddString("alpha"), 1) << "after the equal entry";
  EXPECT_EQ(list.AddString("_under"), 0) << "letters fold to lower case, after '_'";
  EXPECT_EQ(list.AddString("Zeta"), 4);
  EXPECT_EQ(list.AddString("1"), 0);
  EXPECT_EQ(list.AddString(""), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"", "1", "_under", "Alpha", "alpha", "beta", "Zeta"}));
  EXPECT_EQ(list.GetCurSel(), 5) << "the selection moves with its entry";
  EXPECT_EQ(list.GetItemDataPtr(5), &pointer);
  // An unsorted list keeps the order of adding.
  panel.plain.AddString("b");
  EXPECT_EQ(panel.plain.AddString("a"), 1);
}

TEST_F(ListBoxTest, ExtendedSelectionByClickCtrlAndShift) {
  CListBox& list = panel.extended;
  for (const char* text : {"e", "d", "c", "b", "a"}) list.AddString(text);  // sorted: a..e
  struct Step {
    const char* name;
    int entry;
    UINT keys;
    std::vector<int> selected;
    int changes;  // LBN_SELCHANGE so far
  };
  const Step steps[] = {
      {"a click selects the entry alone", 1, 0, {1}, 1},
      {"Ctrl adds an entry", 3, MK_CONTROL, {1, 3}, 2},
      {"Ctrl again takes it away", 3, MK_CONTROL, {1}, 3},
      {"Shift selects from the last clicked entry", 4, MK_SHIFT, {3, 4}, 4},
      {"Shift backwards from the same anchor", 0, MK_SHIFT, {0, 1, 2, 3}, 5},
      {"a click on the only selected entry changes nothing", 2, 0, {2}, 6},
      {"the same click again", 2, 0, {2}, 6},
      {"below the entries", 9, 0, {2}, 6},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ClickEntry(list, step.entry, step.keys);
    EXPECT_EQ(SelItems(list), step.selected);
    EXPECT_EQ(list.GetSelCount(), static_cast<int>(step.selected.size()));
    EXPECT_EQ(panel.extendedChanges, step.changes);
  }
  EXPECT_EQ(list.GetCurSel(), 2) << "the entry last clicked";
}

TEST_F(ListBoxTest, SelectionCallsOnEachKindOfList) {
  CListBox& list = panel.extended;
  for (const char* text : {"a", "b", "c"}) list.AddString(text);
  EXPECT_EQ(list.SetSel(-1, TRUE), 0);
  EXPECT_EQ(SelItems(list), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.SetSel(1, FALSE), 0);
  EXPECT_GT(list.GetSel(0), 0);
  EXPECT_EQ(list.GetSel(1), 0);
  EXPECT_EQ(list.GetSel(3), LB_ERR);
  EXPECT_EQ(list.SetSel(3), LB_ERR);
  int two[2] = {-1, -1};
  EXPECT_EQ(list.GetSelItems(1, two), 1) << "no more than asked";
  EXPECT_EQ(two[1], -1);
  EXPECT_EQ(list.GetSelItems(-1, two), LB_ERR);
  EXPECT_EQ(list.SetCurSel(1), LB_ERR) << "single selection only";
  EXPECT_EQ(panel.extendedChanges, 0) << "calls send nothing";
  list.AddString("0");
  EXPECT_EQ(SelItems(list), (std::vector<int>{1, 3})) << "selections move with their entries";
  list.ResetContent();
  EXPECT_EQ(list.GetSelCount(), 0);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);

  CListBox& single = panel.plain;
  single.AddString("x");
  single.SetCurSel(0);
  EXPECT_EQ(single.SetSel(0), LB_ERR);
  EXPECT_EQ(single.GetSelCount(), LB_ERR);
  EXPECT_EQ(single.GetSelItems(1, two), LB_ERR);
  EXPECT_GT(single.GetSel(0), 0);
}

}  // namespace
