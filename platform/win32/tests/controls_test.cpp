// The standard controls, the tool bar, menus and the window tree, driven
// through their messages.
#include "platform/win32/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/progress.h"
#include "platform/win32/reset.h"
#include "platform/win32/toolbar.h"
#include "platform/win32/window_tree.h"
#include "platform/win32/windows.h"

namespace {

std::vector<std::string> g_notes;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND)
    g_notes.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
  return DefWindowProcA(window, message, wParam, lParam);
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::RegisterControlClasses();
    headless::RegisterToolBarClass();
    headless::ClearBeeps();
    g_notes.clear();
    WNDCLASSA parentClass = {};
    parentClass.lpfnWndProc = &ParentProc;
    parentClass.lpszClassName = "TestParent";
    ASSERT_NE(RegisterClassA(&parentClass), 0);
    parent =
        CreateWindowExA(0, "TestParent", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
  }
  HWND Child(const char* className, DWORD style, int id, const char* text = "") {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  std::string Text(HWND window) {
    char buffer[256];
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
  }
  HWND parent = nullptr;
};

TEST_F(ControlsTest, EachWindowKeepsTheFontItIsGiven) {
  HWND button = Child("Button", BS_PUSHBUTTON, 1, "b");
  HWND edit = Child("Edit", 0, 2);
  auto fontOf = [](HWND window) { return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)); };
  EXPECT_EQ(fontOf(button), nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetWindowTextA(button, "other");
  EXPECT_EQ(fontOf(button), font);
  EXPECT_EQ(fontOf(edit), nullptr);
  EXPECT_EQ(fontOf(parent), nullptr);
  SendMessageA(button, WM_SETFONT, 0, TRUE);
  EXPECT_EQ(fontOf(button), nullptr);
}

TEST_F(ControlsTest, EditTypesAtTheCaretWithinItsLimit) {
  HWND edit = Child("Edit", 0, 11, "abc");
  SendMessageA(edit, EM_SETSEL, 1, 2);  // select "b"
  SendMessageA(edit, WM_CHAR, 'X', 1);
  EXPECT_EQ(Text(edit), "aXc");
  SendMessageA(edit, WM_CHAR, '\b', 1);
  EXPECT_EQ(Text(edit), "ac");
  SendMessageA(edit, EM_LIMITTEXT, 3, 0);
  SendMessageA(edit, WM_CHAR, 'Y', 1);
  SendMessageA(edit, WM_CHAR, 'Z', 1);  // over the limit: refused with a beep
  EXPECT_EQ(Text(edit), "aYc");
  EXPECT_EQ(headless::Beeps().size(), 1u);
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  headless::SetClipboardText("12");
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), "12");
  EXPECT_EQ(g_notes, (std::vector<std::string>{"11:768", "11:768", "11:768", "11:1281", "11:768"}));
}

TEST_F(ControlsTest, NumberEditRefusesLettersAndFocusNotifiesTheParent) {
  HWND number = Child("Edit", ES_NUMBER, 12);
  HWND other = Child("Edit", 0, 13);
  SendMessageA(number, WM_CHAR, '7', 1);
  SendMessageA(number, WM_CHAR, 'q', 1);
  EXPECT_EQ(Text(number), "7");
  g_notes.clear();
  SetFocus(number);
  SetFocus(other);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"12:256", "12:512", "13:256"}));
}

TEST_F(ControlsTest, ButtonsClickCheckAndCycle) {
  HWND push = Child("Button", BS_PUSHBUTTON, 1);
  HWND check = Child("Button", BS_AUTOCHECKBOX, 2);
  HWND three = Child("Button", BS_AUTO3STATE, 3);
  auto click = [](HWND button, int x) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
  };
  click(push, 5);
  click(push, 500);  // released outside
  click(check, 5);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  click(three, 5);
  EXPECT_EQ(SendMessageA(three, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(check, BM_SETCHECK, BST_INDETERMINATE, 0);  // two-state: unchecked
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(push, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0), BST_PUSHED);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"1:0", "2:0", "3:0"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlsTest, DoubleClicksNotifyOnlyOwnerDrawnAndNotifyingButtons) {
  HWND plain = Child("Button", BS_PUSHBUTTON, 1);
  HWND notify = Child("Button", BS_PUSHBUTTON | BS_NOTIFY, 2);
  HWND owner = Child("Button", BS_OWNERDRAW, 3);
  auto doubleClick = [](HWND button) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), button);
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  };
  for (HWND button : {plain, notify, owner}) doubleClick(button);
  // A plain button takes the second press as a click; the others report the
  // double click on the press and nothing on its release. A click after
  // that is a click again.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"1:0", "1:0", "2:0", "2:5", "3:0", "3:5"}));
  g_notes.clear();
  SendMessageA(notify, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(notify, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(g_notes, (std::vector<std::string>{"2:0"}));
}

TEST_F(ControlsTest, ScrollCaretIsRecorded) {
  HWND edit = Child("Edit", 0, 4, "text");
  headless::ClearCaretScrolls();
  EXPECT_EQ(SendMessageA(edit, EM_SCROLLCARET, 0, 0), TRUE);
  EXPECT_EQ(headless::CaretScrolls(), (std::vector<HWND>{edit}));
}

TEST_F(ControlsTest, ToolBarStatesAndClicks) {
  HWND bar = Child(TOOLBARCLASSNAMEA, 0, 50);
  const TBBUTTON buttons[] = {{0, 100, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
                              {0, 0, 0, TBSTYLE_SEP, 0, 0},
                              {1, 101, TBSTATE_ENABLED, TBSTYLE_CHECK, 0, 0}};
  SendMessageA(bar, TB_ADDBUTTONSA, 3, reinterpret_cast<LPARAM>(buttons));
  EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(bar, TB_COMMANDTOINDEX, 101, 0), 2);
  EXPECT_TRUE(SendMessageA(bar, TB_PRESSBUTTON, 100, MAKELONG(TRUE, 0)));
  EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONPRESSED, 100, 0));
  SendMessageA(bar, TB_PRESSBUTTON, 100, MAKELONG(FALSE, 0));
  EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONPRESSED, 100, 0));
  EXPECT_FALSE(SendMessageA(bar, TB_CHECKBUTTON, 999, TRUE));
  // Buttons are 23 wide, the separator 8: the check button spans 31-53.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
  EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONCHECKED, 101, 0));
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(26, 5));  // the separator
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(26, 5));
  SendMessageA(bar, TB_ENABLEBUTTON, 100, FALSE);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(g_notes, (std::vector<std::string>{"101:0"}));
}

TEST_F(ControlsTest, MenusListInsertAndDestroy) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 10, "First");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(sub, MF_STRING, 20, "Inner");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  InsertMenuA(menu, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 9, "Zeroth");
  InsertMenuA(menu, 20, MF_BYCOMMAND, 19, "Before inner");
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), 9u);
  EXPECT_EQ(GetMenuItemID(menu, 2), 0u);
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));
  EXPECT_EQ(GetSubMenu(menu, 3), sub);
  EXPECT_EQ(GetMenuItemCount(sub), 2);
  char text[4];
  EXPECT_EQ(GetMenuStringA(menu, 19, text, sizeof text, MF_BYCOMMAND), 3);
  EXPECT_STREQ(text, "Bef");
  EXPECT_EQ(GetMenuState(menu, 9, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 20, MF_GRAYED), 0u);
  EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(menu, 77, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(headless::MenuCount(), 2);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(headless::MenuCount(), 0);
  EXPECT_FALSE(IsMenu(sub));
}

TEST_F(ControlsTest, ModifyMenuReplacesAnItemByCommandOrPosition) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 20, "Inner");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 10, "First");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  char text[32];
  // By command, also inside a sub-menu: new id, text and flags.
  EXPECT_TRUE(ModifyMenuA(menu, 20, MF_BYCOMMAND | MF_STRING, 21, "Renamed"));
  EXPECT_EQ(GetMenuItemID(sub, 0), 21u);
  EXPECT_EQ(GetMenuStringA(sub, 0, text, sizeof text, MF_BYPOSITION), 7);
  EXPECT_STREQ(text, "Renamed");
  EXPECT_TRUE(ModifyMenuA(menu, 0, MF_BYPOSITION | MF_STRING, 11, "Plain"));
  EXPECT_EQ(GetMenuState(menu, 11, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_FALSE(ModifyMenuA(menu, 99, MF_BYCOMMAND, 1, "x"));
  EXPECT_FALSE(ModifyMenuA(menu, 5, MF_BYPOSITION, 1, "x"));
  EXPECT_FALSE(ModifyMenuA(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "self"));
  // A sub-menu replaced by a command goes with it.
  EXPECT_TRUE(ModifyMenuA(menu, 1, MF_BYPOSITION | MF_STRING, 12, "Flat"));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(headless::MenuCount(), 1);
  DestroyMenu(menu);
}

TEST_F(ControlsTest, DeleteMenuRemovesAnItemAndDestroysItsSubMenu) {
  struct Case {
    UINT position;
    UINT flags;
    BOOL result;
    const char* left;  // ids of the outer menu, "P" for the sub-menu
    int menus;
  } cases[] = {
      {20, MF_BYCOMMAND, TRUE, "10 0 P", 2},   // inside the sub-menu
      {10, MF_BYCOMMAND, TRUE, "0 P", 2},
      {77, MF_BYCOMMAND, FALSE, "10 0 P", 2},
      {0, MF_BYCOMMAND, FALSE, "10 0 P", 2},    // a separator has no command
      {2, MF_BYPOSITION, TRUE, "10 0", 1},      // the sub-menu goes with it
      {1, MF_BYPOSITION, TRUE, "10 P", 2},
      {3, MF_BYPOSITION, FALSE, "10 0 P", 2},
  };
  for (const Case& c : cases) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 20, "Inner");
    AppendMenuA(sub, MF_STRING, 21, "Other");
    AppendMenuA(menu, MF_STRING, 10, "First");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
    EXPECT_EQ(DeleteMenu(menu, c.position, c.flags), c.result) << c.position;
    std::string left;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (!left.empty()) left += ' ';
      left += GetSubMenu(menu, i) ? std::string("P") : std::to_string(GetMenuItemID(menu, i));
    }
    EXPECT_EQ(left, c.left) << c.position;
    EXPECT_EQ(headless::MenuCount(), c.menus) << c.position;
    if (c.position == 20) {
      EXPECT_EQ(GetMenuItemCount(sub), 1);
    }
    DestroyMenu(menu);
    EXPECT_EQ(headless::MenuCount(), 0);
  }
  EXPECT_FALSE(DeleteMenu(nullptr, 0, MF_BYPOSITION));
}

TEST_F(ControlsTest, WindowTreeInCreationOrder) {
  HWND a = Child("Static", 0, 1);
  HWND b = Child("Static", 0, 2);
  HWND c = Child("Static", 0, 2);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetDlgItem(parent, 2), b);  // the first with the id
  DestroyWindow(b);
  EXPECT_EQ(GetDlgItem(parent, 2), c);
  EXPECT_EQ(headless::ChildWindows(parent), (std::vector<HWND>{a, c}));
  HWND other = CreateWindowExA(0, "TestParent", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SetParent(a, other), parent);
  EXPECT_EQ(GetParent(a), other);
  EXPECT_EQ(headless::ChildWindows(parent), (std::vector<HWND>{c}));
  EXPECT_EQ(headless::ChildWindows(other), (std::vector<HWND>{a}));
}

}  // namespace

TEST_F(ControlsTest, ProgressWatcherSeesRangeAndPositionChangesWithTheBarsId) {
  HWND bar = Child("msctls_progress32", 0, 2240);
  ASSERT_NE(bar, nullptr);
  std::vector<std::string> seen;
  headless::SetProgressWatcher([&](int id, int low, int high, int position, bool range) {
    seen.push_back(std::to_string(id) + (range ? " range " : " pos ") + std::to_string(low) + ".." +
                   std::to_string(high) + " @" + std::to_string(position));
  });
  SendMessageA(bar, PBM_SETRANGE32, 0, 3);
  SendMessageA(bar, PBM_SETPOS, 2, 0);
  SendMessageA(bar, PBM_SETPOS, 2, 0);  // unchanged: not told
  SendMessageA(bar, PBM_SETPOS, 9, 0);  // clamped to 3
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 1));  // the position follows into the range
  EXPECT_EQ(seen, (std::vector<std::string>{"2240 range 0..3 @0", "2240 pos 0..3 @2", "2240 pos 0..3 @3",
                                            "2240 range 0..1 @1"}));
  SetUp();  // ResetWin32 drops the watcher
  seen.clear();
  HWND again = Child("msctls_progress32", 0, 7);
  SendMessageA(again, PBM_SETPOS, 5, 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(SendMessageA(again, PBM_GETPOS, 0, 0), 5);
}
