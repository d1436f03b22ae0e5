// Radio buttons: a click on an automatic one checks it and clears the
// other automatic radio buttons of its group (WS_GROUP starts a group).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/controls.h"
#include "platform/win32/list_box.h"
#include "platform/win32/reset.h"
#include "platform/win32/toolbar.h"
#include "platform/win32/windows.h"

namespace {

std::vector<int> g_clicked;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) g_clicked.push_back(LOWORD(wParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

class RadioButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::RegisterControlClasses();
    g_clicked.clear();
    WNDCLASSA parentClass = {};
    parentClass.lpfnWndProc = &ParentProc;
    parentClass.lpszClassName = "RadioParent";
    ASSERT_NE(RegisterClassA(&parentClass), 0);
    parent = CreateWindowExA(0, "RadioParent", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
  }
  HWND Child(DWORD style, int id) {
    return CreateWindowExA(0, "Button", "r", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  static void Click(HWND button, int x = 5) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
  }
  // The check state of each button, "1" checked, "0" not.
  static std::string Checks(const std::vector<HWND>& buttons) {
    std::string out;
    for (HWND button : buttons) out += SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
    return out;
  }
  HWND parent = nullptr;
};

TEST_F(RadioButtonTest, AClickChecksTheButtonAndClearsItsGroupOnly) {
  // Group one: 1, 2, a check box 3 and 4; group two: 5, 6, with a plain
  // radio button 7 that clicks do not touch.
  const std::vector<HWND> buttons = {Child(WS_GROUP | BS_AUTORADIOBUTTON, 1), Child(BS_AUTORADIOBUTTON, 2),
                                     Child(BS_AUTOCHECKBOX, 3),           Child(BS_AUTORADIOBUTTON, 4),
                                     Child(WS_GROUP | BS_AUTORADIOBUTTON, 5), Child(BS_AUTORADIOBUTTON, 6),
                                     Child(BS_RADIOBUTTON, 7)};
  SendMessageA(buttons[2], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(buttons[5], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(buttons[6], BM_SETCHECK, BST_CHECKED, 0);
  struct Step {
    int button;
    int x;
    const char* checks;
  } steps[] = {
      {0, 5, "1010011"},    // group one's first
      {3, 5, "0011011"},    // the last of group one clears the first
      {1, 500, "0011011"},  // released outside: nothing
      {4, 5, "0011101"},    // group two: 6 cleared, the plain 7 kept
      {4, 5, "0011101"},    // again: stays checked
      {6, 5, "0011101"},    // a plain radio button does not check itself
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    Click(buttons[static_cast<size_t>(step.button)], step.x);
    EXPECT_EQ(Checks(buttons), step.checks);
  }
  EXPECT_EQ(g_clicked, (std::vector<int>{1, 4, 5, 5, 7}));
  // A call checks one button and leaves the others.
  SendMessageA(buttons[5], BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(Checks(buttons), "0011111");
}

TEST_F(RadioButtonTest, RadioButtonsDrawAsRadioFrames) {
  HWND radio = Child(WS_GROUP | BS_AUTORADIOBUTTON, 1);
  SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
  headless::BeginDcCapture();
  SendMessageA(radio, WM_PAINT, 0, 0);
  const std::vector<std::string> lines = headless::EndDcCapture();
  const std::string frame = "DrawFrameControl(0,0,100,20," + std::to_string(DFC_BUTTON) + "," +
                            std::to_string(DFCS_BUTTONRADIO | DFCS_CHECKED) + ")";
  EXPECT_NE(std::find(lines.begin(), lines.end(), frame), lines.end()) << testing::PrintToString(lines);
}

}  // namespace

namespace {

// Controls keep their state in side tables by window handle; a window made
// after a reset that dropped windows without destroying them starts empty,
// even when it gets a handle an old one had.
TEST(ControlStateAfterResetTest, NewWindowsStartEmpty) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    headless::ResetWin32();
    headless::RegisterControlClasses();
    headless::RegisterToolBarClass();
    HWND list = CreateWindowExA(0, "ListBox", "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND bar = CreateWindowExA(0, "ToolbarWindow32", "", WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(list && bar);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 0);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("left behind"));
    TBBUTTON button = {};
    button.idCommand = 7;
    button.fsState = TBSTATE_ENABLED;
    SendMessageA(bar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
  }
  headless::ResetWin32();
}

}  // namespace
