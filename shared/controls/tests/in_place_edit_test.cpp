// The shared in-place edit: character filter, paste, Escape and Enter, and
// the end-of-edit notification to the list.
#include "shared/controls/in_place_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/dc.h"
#include "platform/mfc/driver.h"
#include "testkit/testkit.h"
#include "platform/win32/reset.h"
#include "platform/win32/window_tree.h"

namespace {

struct EndEdit {
  WPARAM wParam;
  UINT_PTR idFrom;
  HWND from;
  UINT code;
  int item, subItem;
  std::string text;
  int length;
};

// A list stand-in that records the end-of-edit notifications it gets.
class ListStandIn : public CWnd {
 public:
  std::vector<EndEdit> edits;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_NOTIFY) {
      const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
      edits.push_back({wParam, info->hdr.idFrom, info->hdr.hwndFrom, info->hdr.code, info->item.iItem,
                       info->item.iSubItem, info->item.pszText, info->item.cchTextMax});
      *result = TRUE;
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

class InPlaceEditTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    headless::ResetWin32();
    headless::ClearBeeps();
    headless::ClearCaretScrolls();
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(nullptr, "list", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 55));
    font.CreatePointFont(80, "MS Sans Serif");
    list.SetFont(&font);
  }
  void TearDown() override {
    CInPlaceEdit::DeleteInstance();
    list.DestroyWindow();
    frame.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    DataDirTest::TearDown();
  }
  CInPlaceEdit* Show(const std::string& valid, const std::string& text, int item = 3, int subItem = 1) {
    CInPlaceEdit* edit = CInPlaceEdit::GetInstance();
    EXPECT_TRUE(edit->ShowEditCtrl(WS_CHILD | ES_LEFT, CRect(10, 20, 110, 36), &list, 77, item, subItem, valid,
                                   text));
    return edit;
  }
  CWnd frame;
  ListStandIn list;
  CFont font;
  ui::Driver driver;
};

TEST_F(InPlaceEditTest, ShownWithTheListFontAllTextSelectedAndTheFocus) {
  CInPlaceEdit* edit = Show("", "12.5");
  EXPECT_EQ(edit, CInPlaceEdit::GetInstance());
  EXPECT_EQ(edit->GetFont(), &font);
  EXPECT_TRUE(edit->IsWindowVisible());
  EXPECT_EQ(edit->GetWindowText(), "12.5");
  int start = -1, end = -1;
  edit->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  EXPECT_EQ(headless::CaretScrolls(), (std::vector<HWND>{edit->m_hWnd}));
  EXPECT_EQ(CWnd::GetFocus(), edit);
}

TEST_F(InPlaceEditTest, TypingAndPastingThroughTheFilter) {
  struct Row {
    const char* valid;
    const char* typed;  // typed over the selected initial text "x"
    const char* pasted;
    const char* text;
    size_t beeps;
  };
  const Row rows[] = {
      {"0123456789.", "a", "", "x", 1},        // refused with a beep
      {"0123456789.", "5", "", "5", 0},
      {"0123456789.", "\x03\x16\x18", "", "x", 0},  // Ctrl-C, Ctrl-V, Ctrl-X pass (no text of their own)
      {"0123456789.", "5\b", "", "", 0},        // backspace passes
      {"0123456789.", "", "12.5", "12.5", 0},   // every character valid: pasted
      {"0123456789.", "", "12a", "x", 0},       // one invalid: nothing pasted
      {"", "a", "", "a", 0},                    // no set: anything typed
      {"", "", "x", "x", 0},                    // but nothing pasted
  };
  for (const Row& row : rows) {
    headless::ClearBeeps();
    CInPlaceEdit* edit = Show(row.valid, "x");
    if (*row.typed) driver.Type(row.typed);
    if (*row.pasted) {
      edit->SetSel(0, -1);
      driver.Paste(row.pasted);
    }
    EXPECT_EQ(edit->GetWindowText(), row.text) << row.valid << " / " << row.typed << " / " << row.pasted;
    ASSERT_EQ(headless::Beeps().size(), row.beeps) << row.typed;
    if (row.beeps) {
      EXPECT_EQ(headless::Beeps()[0], static_cast<UINT>(MB_ICONEXCLAMATION));
    }
  }
}

TEST_F(InPlaceEditTest, EnterReportsTheEditedTextAndCloses) {
  CInPlaceEdit* edit = Show("0123456789.", "3.5", 4, 2);
  const HWND window = edit->m_hWnd;
  driver.Type("7");
  driver.KeyDown(VK_RETURN);
  ASSERT_EQ(list.edits.size(), 1u);
  const EndEdit& e = list.edits[0];
  EXPECT_EQ(e.code, LVN_ENDLABELEDITA);
  EXPECT_EQ(e.wParam, 55u);   // the list's id
  EXPECT_EQ(e.idFrom, 77u);   // the box's own id
  EXPECT_EQ(e.from, window);
  EXPECT_EQ(e.item, 4);
  EXPECT_EQ(e.subItem, 2);
  EXPECT_EQ(e.text, "7");
  EXPECT_EQ(e.length, 1);
  EXPECT_EQ(CWnd::GetFocus(), &list);
  EXPECT_FALSE(IsWindow(window));  // closed by the posted WM_CLOSE
  EXPECT_EQ(edit->m_hWnd, nullptr);
  EXPECT_NE(testkit::DebugOutput().find("CInPlaceEdit::OnKillFocus"), std::string::npos);
}

TEST_F(InPlaceEditTest, EscapeReportsTheInitialText) {
  Show("", "old");
  driver.Type("new");
  driver.KeyDown(VK_ESCAPE);
  ASSERT_EQ(list.edits.size(), 1u);
  EXPECT_EQ(list.edits[0].text, "old");
  EXPECT_EQ(list.edits[0].length, 3);
  // Shown again, the box is no longer cancelled.
  Show("", "old");
  driver.Type("new");
  driver.SetFocus(&list);
  driver.Pump();
  ASSERT_EQ(list.edits.size(), 2u);
  EXPECT_EQ(list.edits[1].text, "new");
}

TEST_F(InPlaceEditTest, OneWindowServesEveryCell) {
  CInPlaceEdit* edit = Show("", "first", 1, 1);
  const size_t windows = headless::WindowCount();
  // The list takes the focus (the box reports and queues its close), then
  // opens the box over the next cell before the close is taken.
  driver.SetFocus(&list);
  EXPECT_EQ(list.edits.size(), 1u);
  Show("", "second", 2, 1);
  driver.Pump();
  EXPECT_EQ(headless::WindowCount(), windows);
  ASSERT_TRUE(IsWindow(edit->m_hWnd));  // the stale close left it open
  EXPECT_EQ(edit->GetWindowText(), "second");
  EXPECT_EQ(CWnd::GetFocus(), edit);
  driver.SetFocus(&list);
  driver.Pump();
  ASSERT_EQ(list.edits.size(), 2u);
  EXPECT_EQ(list.edits[1].item, 2);
  EXPECT_EQ(list.edits[1].text, "second");
  EXPECT_EQ(edit->m_hWnd, nullptr);
}

TEST_F(InPlaceEditTest, ListDestroyedWhileEditing) {
  // The focus leaves first, while the list is still whole: it hears of the
  // edit once; the queued close finds nothing left to do.
  Show("", "x");
  list.DestroyWindow();
  driver.Pump();
  EXPECT_EQ(list.edits.size(), 1u);
  EXPECT_EQ(CInPlaceEdit::GetInstance()->m_hWnd, nullptr);
  // Shown again over a new list, it makes a new window.
  ASSERT_TRUE(list.Create(nullptr, "list", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 55));
  CInPlaceEdit* edit = Show("", "y");
  EXPECT_TRUE(IsWindow(edit->m_hWnd));
  EXPECT_EQ(edit->GetWindowText(), "y");
}

}  // namespace
