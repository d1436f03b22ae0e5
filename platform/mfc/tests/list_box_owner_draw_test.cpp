// The list box's inserted entries, owner-drawn entries of a fixed height
// (WM_MEASUREITEM once, WM_DRAWITEM to the control's DrawItem, clicks
// mapped by the measured height) and double clicks (LBN_DBLCLK).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/module_state.h"
#include "platform/win32/reset.h"

namespace {

enum { IDD_OWNER = 310, IDC_DRAWN = 3101, IDC_PLAIN = 3102 };

const AFX_DIALOG_CONTROL kControls[] = {
    {"ListBox", IDC_DRAWN, "", {0, 0, 120, 70}, WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS},
    {"ListBox", IDC_PLAIN, "", {0, 100, 120, 200}, WS_VISIBLE | LBS_NOTIFY},
};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_OWNER, "", {0, 0, 200, 200}, WS_CHILD, kControls, AfxCountOf(kControls)}};
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), nullptr, 0, nullptr, 0};

std::vector<std::string> g_log;
UINT g_measuredHeight = 20;

class DrawnList : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    const RECT& r = item->rcItem;
    g_log.push_back("draw " + GetText(static_cast<int>(item->itemID)) + " " + std::to_string(r.left) + "," +
                    std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom) +
                    ((item->itemState & ODS_SELECTED) ? " selected" : "") + " data " +
                    std::to_string(item->itemData) + (item->CtlType == ODT_LISTBOX ? "" : " wrong type"));
  }
};

class OwnerDrawnPanel : public CDialog {
 public:
  LRESULT OnMeasureItem(WPARAM id, LPARAM lParam) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    g_log.push_back("measure " + std::to_string(id) + " type " + std::to_string(measure->CtlType) + " from " +
                    std::to_string(measure->itemHeight));
    measure->itemHeight = g_measuredHeight;
    return TRUE;
  }
  void OnSelChange() { g_log.push_back("selchange " + std::to_string(drawn.GetCurSel())); }
  void OnDrawnDouble() { g_log.push_back("dblclk " + std::to_string(drawn.GetCurSel())); }
  void OnPlainDouble() { g_log.push_back("plain dblclk " + std::to_string(plain.GetCurSel())); }
  DrawnList drawn;
  CListBox plain;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerDrawnPanel, CDialog)
ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
ON_LBN_SELCHANGE(IDC_DRAWN, OnSelChange)
ON_LBN_DBLCLK(IDC_DRAWN, OnDrawnDouble)
ON_LBN_DBLCLK(IDC_PLAIN, OnPlainDouble)
END_MESSAGE_MAP()

class OwnerDrawnListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetModuleState();
    headless::SetAppModule(reinterpret_cast<HINSTANCE>(0x1000), &kResources);
    g_log.clear();
    g_measuredHeight = 20;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    ASSERT_TRUE(panel.Create(IDD_OWNER, &frame));
    ASSERT_TRUE(panel.drawn.SubclassDlgItem(IDC_DRAWN, &panel));
    ASSERT_TRUE(panel.plain.SubclassDlgItem(IDC_PLAIN, &panel));
  }
  void TearDown() override {
    panel.DestroyWindow();
    frame.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
  }
  static std::string Texts(const CListBox& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) out += (i ? "," : "") + list.GetText(i);
    return out;
  }
  CWnd frame;
  OwnerDrawnPanel panel;
  ui::Driver driver;
};

TEST_F(OwnerDrawnListTest, InsertedEntriesStandWhereTheyAreInserted) {
  CListBox& list = panel.plain;
  list.AddString("b");
  list.AddString("d");
  list.SetCurSel(1);
  struct Case {
    int index;
    const char* text;
    int answer;
    const char* texts;
    int selection;
  } cases[] = {
      {0, "a", 0, "a,b,d", 2},          // before the selection: it follows its entry
      {2, "c", 2, "a,b,c,d", 3},        //
      {-1, "e", 4, "a,b,c,d,e", 3},     // -1 appends
      {5, "f", 5, "a,b,c,d,e,f", 3},    // right after the last
      {9, "x", LB_ERR, "a,b,c,d,e,f", 3},  // past the end
      {-2, "x", LB_ERR, "a,b,c,d,e,f", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(list.InsertString(c.index, c.text), c.answer);
    EXPECT_EQ(Texts(list), c.texts);
    EXPECT_EQ(list.GetCurSel(), c.selection);
  }
  EXPECT_EQ(list.GetText(list.GetCurSel()), "d");
}

TEST_F(OwnerDrawnListTest, TheParentsMeasureSetsTheHeightOfDrawingAndClicks) {
  // Asked once, at creation, with the default height.
  EXPECT_EQ(g_log, (std::vector<std::string>{"measure " + std::to_string(IDC_DRAWN) + " type " +
                                             std::to_string(ODT_LISTBOX) + " from " +
                                             std::to_string(headless::kListBoxItemHeight)}));
  g_log.clear();
  DrawnList& list = panel.drawn;
  for (const char* text : {"zero", "one", "two", "three", "four"}) list.AddString(text);
  list.SetItemDataPtr(1, reinterpret_cast<void*>(7));
  RECT rect = {};
  EXPECT_EQ(list.GetItemRect(2, &rect), 0);
  EXPECT_EQ(CRect(rect), CRect(0, 40, 120, 60));
  EXPECT_EQ(list.GetItemRect(5, &rect), LB_ERR);
  // Clicks by 20-pixel entries.
  driver.Click(&list, 5, 25);
  driver.Click(&list, 5, 59);
  driver.Click(&list, 5, 200);  // below the entries: nothing
  EXPECT_EQ(list.GetCurSel(), 2);
  // Each entry that shows (the list is 70 high) is drawn by the control.
  driver.Paint(&list);
  EXPECT_EQ(g_log, (std::vector<std::string>{"selchange 1", "selchange 2", "draw zero 0,0,120,20 data 0",
                                             "draw one 0,20,120,40 data 7",
                                             "draw two 0,40,120,60 selected data 0",
                                             "draw three 0,60,120,80 data 0"}));
}

TEST_F(OwnerDrawnListTest, TheEntryHeightCanBeSetForEveryEntry) {
  DrawnList& list = panel.drawn;
  for (const char* text : {"zero", "one", "two"}) list.AddString(text);
  struct Case {
    UINT height;
    int answer;
    int kept;
  } cases[] = {{25, 0, 25}, {0, LB_ERR, 25}, {256, LB_ERR, 25}, {255, 0, 255}, {12, 0, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.SetItemHeight(0, c.height), c.answer) << c.height;
    EXPECT_EQ(list.GetItemHeight(0), c.kept) << c.height;
  }
  RECT rect = {};
  list.GetItemRect(2, &rect);
  EXPECT_EQ(CRect(rect), CRect(0, 24, 120, 36));
  driver.Click(&list, 5, 25);  // a click follows the new height
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(panel.plain.SetItemHeight(0, 18), 0);
  EXPECT_EQ(panel.plain.GetItemHeight(0), 18);
}

TEST_F(OwnerDrawnListTest, ADoubleClickOnAnEntryIsReported) {
  for (CListBox* list : {static_cast<CListBox*>(&panel.drawn), &panel.plain}) {
    list->AddString("a");
    list->AddString("b");
  }
  g_log.clear();
  driver.DoubleClick(&panel.drawn, 5, 30);
  driver.DoubleClick(&panel.drawn, 5, 65);  // below the entries: nothing
  driver.DoubleClick(&panel.plain, 5, 2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"selchange 1", "dblclk 1", "plain dblclk 0"}));
  // The second press alone selects too.
  g_log.clear();
  panel.drawn.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 2));
  EXPECT_EQ(g_log, (std::vector<std::string>{"selchange 0", "dblclk 0"}));
}

TEST_F(OwnerDrawnListTest, AnOwnerDrawnListWithoutStringsIsRefused) {
  EXPECT_EQ(CreateWindowExA(0, "ListBox", "", WS_CHILD | LBS_OWNERDRAWFIXED, 0, 0, 50, 50, panel.m_hWnd, nullptr,
                            nullptr, nullptr),
            nullptr);
}

}  // namespace
