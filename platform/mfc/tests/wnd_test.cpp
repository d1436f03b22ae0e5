// Windows, message maps, reflection, focus, owner drawing and a window that
// destroys itself in its own handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"

namespace {

#define WM_TEST_SEND (WM_USER + 1)
#define WM_TEST_POST (WM_USER + 2)

std::vector<std::string> g_log;

class Panel : public CWnd {
 public:
  LRESULT OnSend(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam * 10 + lParam); }
  LRESULT OnPosted(WPARAM wParam, LPARAM) {
    g_log.push_back("posted " + std::to_string(wParam));
    return 0;
  }
  void OnLButtonDown(UINT, CPoint point) {
    g_log.push_back("down " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnSetFocus(CWnd*) { g_log.push_back("panel setfocus"); }
  void OnKillFocus(CWnd*) { g_log.push_back("panel killfocus"); }
  void OnFirst() { g_log.push_back("parent clicked 1"); }
  void OnSecond() { g_log.push_back("parent clicked 2"); }
  void OnEditKillFocus() { g_log.push_back("edit 7 killfocus"); }
  void OnDoubleClick(NMHDR* header, LRESULT*) {
    g_log.push_back("parent double click " + std::to_string(header->idFrom));
  }
  void OnDoomed() {
    g_log.push_back("destroying 4");
    if (CWnd* doomed = GetDlgItem(4)) doomed->DestroyWindow();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Panel, CWnd)
ON_MESSAGE(WM_TEST_SEND, OnSend)
ON_MESSAGE(WM_TEST_POST, OnPosted)
ON_WM_LBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_BN_CLICKED(1, OnFirst)
ON_BN_CLICKED(2, OnSecond)
ON_BN_CLICKED(4, OnDoomed)
ON_EN_KILLFOCUS(7, OnEditKillFocus)
ON_NOTIFY(NM_DBLCLK, 9, OnDoubleClick)
END_MESSAGE_MAP()

class NotifyingChild : public CWnd {
 public:
  void OnClickReflected(NMHDR*, LRESULT* result) {
    g_log.push_back("child reflected click");
    *result = 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NotifyingChild, CWnd)
ON_NOTIFY_REFLECT(NM_CLICK, OnClickReflected)
END_MESSAGE_MAP()

// A list stand-in: reads the list-view records of the reflected notifications.
class ListChild : public CWnd {
 public:
  void OnItemChanged(NMHDR* header, LRESULT*) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    g_log.push_back("changed " + std::to_string(change->iItem) +
                    ((change->uNewState & LVIS_SELECTED) ? " selected" : " clear"));
  }
  void OnEndLabelEdit(NMHDR* header, LRESULT* result) {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
    g_log.push_back("edited " + std::to_string(info->item.iItem) + "," + std::to_string(info->item.iSubItem) +
                    " " + std::string(info->item.pszText, info->item.cchTextMax));
    *result = TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListChild, CWnd)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
END_MESSAGE_MAP()

class KeyPanel : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message == WM_KEYDOWN && message->wParam == VK_F1) {
      g_log.push_back("pretranslate F1");
      return TRUE;
    }
    return FALSE;
  }
  void OnChar(UINT character, UINT, UINT) {
    g_log.push_back(std::string("char ") + static_cast<char>(character));
  }
  void OnTimer(UINT_PTR id) { g_log.push_back("timer " + std::to_string(id)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeyPanel, CWnd)
ON_WM_CHAR()
ON_WM_TIMER()
END_MESSAGE_MAP()

// Handles its own click; the parent never hears of it.
class SelfClickButton : public CButton {
 public:
  void OnClicked() { g_log.push_back("reflected clicked"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfClickButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

// Sees its double clicks twice: as the mouse message and as the control's
// reflected notification.
class DoubleClickButton : public CButton {
 public:
  void OnLButtonDblClk(UINT flags, CPoint point) {
    g_log.push_back("dblclk " + std::to_string(point.x));
    CButton::OnLButtonDblClk(flags, point);
  }
  void OnClicked() { g_log.push_back("reflected clicked"); }
  void OnDoubleClicked() { g_log.push_back("reflected double"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DoubleClickButton, CButton)
ON_WM_LBUTTONDBLCLK()
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
ON_CONTROL_REFLECT(BN_DOUBLECLICKED, OnDoubleClicked)
END_MESSAGE_MAP()

class SwatchButton : public CButton {
 public:
  bool selected = false;
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override {
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    dc->FillSolidRect(&drawItem->rcItem, RGB(255, 0, 0));
    dc->SetTextColor(RGB(0, 0, 255));
    dc->DrawText("red", &drawItem->rcItem, 0);
    selected = (drawItem->itemState & ODS_SELECTED) != 0;
  }
};

// Deletes itself after its last message.
class HeapButton : public CButton {
 protected:
  void PostNcDestroy() override {
    g_log.push_back("deleted");
    delete this;
  }
};

class WndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    g_log.clear();
    ASSERT_TRUE(panel.Create(nullptr, "panel", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override {
    panel.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    EXPECT_EQ(headless::GdiObjectCount(), 0);
  }
  Panel panel;
  ui::Driver driver;
};

TEST_F(WndTest, SendAndPostGoThroughTheMessageMap) {
  EXPECT_EQ(panel.SendMessage(WM_TEST_SEND, 4, 2), 42);
  driver.Click(&panel, 7, 9);
  for (WPARAM i = 1; i <= 3; ++i) panel.PostMessage(WM_TEST_POST, i, 0);
  EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), "posted 1") == g_log.end());
  EXPECT_EQ(driver.Pump(), 3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"down 7,9", "posted 1", "posted 2", "posted 3"}));
}

TEST_F(WndTest, ClicksReachTheParentOrAreReflected) {
  CButton first;
  SelfClickButton second;
  ASSERT_TRUE(first.Create("one", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &panel, 1));
  ASSERT_TRUE(second.Create("two", WS_CHILD | WS_VISIBLE, CRect(0, 30, 50, 50), &panel, 2));
  EXPECT_EQ(panel.GetDlgItem(1), &first);
  driver.Click(&first, 5, 5);
  driver.Click(&second, 5, 5);
  driver.Click(&first, 80, 5);  // released outside: no click
  EXPECT_EQ(g_log, (std::vector<std::string>{"parent clicked 1", "reflected clicked"}));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WndTest, DoubleClickMapEntryAndReflectedNotification) {
  DoubleClickButton button;
  ASSERT_TRUE(button.Create("d", WS_CHILD | BS_PUSHBUTTON | BS_NOTIFY, CRect(0, 0, 50, 20), &panel, 3));
  driver.DoubleClick(&button, 4, 4);
  EXPECT_EQ(g_log, (std::vector<std::string>{"reflected clicked", "dblclk 4", "reflected double"}));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WndTest, CheckBoxesAndStates) {
  CButton check, three;
  ASSERT_TRUE(check.Create("c", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 50, 20), &panel, 5));
  ASSERT_TRUE(three.Create("t", WS_CHILD | BS_AUTO3STATE, CRect(0, 30, 50, 50), &panel, 6));
  driver.Click(&check, 1, 1);
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  driver.Click(&check, 1, 1);
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  three.SetCheck(BST_INDETERMINATE);
  EXPECT_EQ(three.GetCheck(), BST_INDETERMINATE);
  driver.Click(&three, 1, 1);
  EXPECT_EQ(three.GetCheck(), BST_UNCHECKED);
  check.SetState(TRUE);
  EXPECT_EQ(check.GetState() & BST_PUSHED, static_cast<UINT>(BST_PUSHED));
}

TEST_F(WndTest, FocusChangeSendsKillBeforeSetAndTheEditTellsItsParent) {
  CEdit edit;
  CButton other;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &panel, 7));
  ASSERT_TRUE(other.Create("o", WS_CHILD, CRect(0, 30, 10, 40), &panel, 8));
  driver.SetFocus(&panel);
  driver.SetFocus(&edit);
  driver.Type("ab");
  driver.Paste("cd");
  EXPECT_EQ(edit.GetWindowText(), "abcd");
  driver.SetFocus(&other);
  EXPECT_EQ(g_log, (std::vector<std::string>{"panel setfocus", "panel killfocus", "edit 7 killfocus"}));
  EXPECT_EQ(CWnd::GetFocus(), &other);
}

TEST_F(WndTest, NotificationsAreReflectedOrRoutedByCodeAndId) {
  NotifyingChild child;
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 10, 10), &panel, 9));
  NMHDR header = {child.m_hWnd, 9, NM_CLICK};
  EXPECT_EQ(panel.SendMessage(WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&header)), 5);
  header.code = NM_DBLCLK;
  EXPECT_EQ(panel.SendMessage(WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child reflected click", "parent double click 9"}));
}

TEST_F(WndTest, ListViewRecordsReachTheListThroughReflection) {
  ListChild list;
  ASSERT_TRUE(list.Create(nullptr, "list", WS_CHILD, CRect(0, 0, 10, 10), &panel, 11));
  NMLISTVIEW change = {};
  change.hdr = {list.m_hWnd, 11, LVN_ITEMCHANGED};
  change.iItem = 3;
  change.uNewState = LVIS_SELECTED | LVIS_FOCUSED;
  change.uChanged = LVIF_STATE;
  panel.SendMessage(WM_NOTIFY, 11, reinterpret_cast<LPARAM>(&change));
  char text[] = "wall";
  NMLVDISPINFO info = {};
  info.hdr = {list.m_hWnd, 11, LVN_ENDLABELEDITA};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = 2;
  info.item.iSubItem = 1;
  info.item.pszText = text;
  info.item.cchTextMax = 4;
  EXPECT_EQ(panel.SendMessage(WM_NOTIFY, 11, reinterpret_cast<LPARAM>(&info)), TRUE);
  // The wide code is another notification: nobody handles it.
  info.hdr.code = LVN_ENDLABELEDITW;
  EXPECT_EQ(panel.SendMessage(WM_NOTIFY, 11, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"changed 3 selected", "edited 2,1 wall"}));
}

TEST_F(WndTest, WindowsGiveBackTheirFontOrATemporaryForAForeignOne) {
  CButton button;
  ASSERT_TRUE(button.Create("b", WS_CHILD, CRect(0, 0, 10, 10), &panel, 12));
  EXPECT_EQ(button.GetFont(), nullptr);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(90, "Tahoma"));
  button.SetFont(&font, FALSE);
  EXPECT_EQ(button.GetFont(), &font);
  EXPECT_EQ(panel.GetFont(), nullptr);
  HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
  panel.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(stock), FALSE);
  CFont* temporary = panel.GetFont();
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->GetSafeHandle(), stock);
  button.SetFont(nullptr, FALSE);
  EXPECT_EQ(button.GetFont(), nullptr);
}

TEST_F(WndTest, KeysPassThroughPreTranslateAndTimersFollowTheClock) {
  KeyPanel keys;
  ASSERT_TRUE(keys.Create(nullptr, "keys", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &panel, 10));
  driver.SetFocus(&keys);
  driver.KeyDown(VK_F1);
  driver.KeyDown('A');
  EXPECT_EQ(g_log, (std::vector<std::string>{"pretranslate F1", "char a"}));
  g_log.clear();
  headless::SetClockMode(headless::ClockMode::Manual);
  keys.SetTimer(3, 500);
  driver.Advance(499);
  EXPECT_TRUE(g_log.empty());
  driver.Advance(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"timer 3"}));
}

TEST_F(WndTest, OwnerDrawnButtonDrawsThroughDrawItem) {
  SwatchButton swatch;
  ASSERT_TRUE(swatch.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 40, 30), &panel, 8));
  EXPECT_EQ(driver.Paint(&swatch),
            (std::vector<std::string>{"FillSolidRect(0,0,30,20,#0000FF)", "SetBkColor(#0000FF)",
                                      "SetTextColor(#FF0000)", "DrawText(\"red\",0,0,30,20,0)"}));
  EXPECT_FALSE(swatch.selected);
  swatch.SetState(TRUE);
  driver.Paint(&swatch);
  EXPECT_TRUE(swatch.selected);
  EXPECT_EQ(headless::DcCount(), 0);
}

TEST_F(WndTest, WindowDestroyedInsideItsOwnClick) {
  auto* doomed = new HeapButton;
  ASSERT_TRUE(doomed->Create("x", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &panel, 4));
  driver.Click(doomed, 2, 2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"destroying 4", "deleted"}));
  EXPECT_EQ(panel.GetDlgItem(4), nullptr);
}

}  // namespace
