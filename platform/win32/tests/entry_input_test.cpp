#include <cstdlib>
#include <fstream>

#include "platform/win32/tests/recording_window.h"

namespace {

using EntryInputTest = RecordingWindow;

TEST_F(EntryInputTest, CommandLineQuotesByTheWindowsRules) {
  struct Case {
    std::vector<const char*> args;
    const char* line;
  } cases[] = {
      {{"prog"}, ""},
      {{"prog", "a.3da"}, "a.3da"},
      {{"prog", "a", "b"}, "a b"},
      {{"prog", "my model.3da"}, "\"my model.3da\""},
      {{"prog", ""}, "\"\""},
      {{"prog", "say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"prog", "C:\\dir with space\\"}, "\"C:\\dir with space\\\\\""},
      {{"prog", "C:\\no_space\\"}, "C:\\no_space\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(headless::JoinCommandLine(static_cast<int>(c.args.size()), c.args.data()), c.line);
}

std::string g_seen;
int WINAPI FakeWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  g_seen = commandLine;
  EXPECT_EQ(instance, GetModuleHandleA(nullptr));
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(show, SW_SHOWDEFAULT);
  char value[64] = "";
  LONG size = sizeof value;
  RegQueryValueA(HKEY_CURRENT_USER, "movanto_2", value, &size);
  g_seen += std::string("|") + value;
  return -1;
}

TEST_F(EntryInputTest, RunProgramPassesTheCommandLineAndSwitches) {
  const std::string registry = testing::TempDir() + "entry_registry.txt";
  std::ofstream(registry) << "[HKCU\\movanto_2]\n@=/data\n";
  setenv("PLATFORM_REGISTRY", registry.c_str(), 1);
  const char* argv[] = {"Movanto", "x y.3da"};
  EXPECT_EQ(headless::RunProgram(2, argv, FakeWinMain), 255);
  EXPECT_EQ(g_seen, "\"x y.3da\"|/data");

  g_seen.clear();
  setenv("PLATFORM_AUTOCLOSE_FRAMES", "ten", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(headless::RunProgram(2, argv, FakeWinMain), 255);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLATFORM_AUTOCLOSE_FRAMES"), std::string::npos);
  EXPECT_EQ(g_seen, "");
  setenv("PLATFORM_AUTOCLOSE_FRAMES", "3", 1);
  setenv("PLATFORM_REGISTRY", "/nonexistent/registry.txt", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(headless::RunProgram(2, argv, FakeWinMain), 255);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
  EXPECT_EQ(g_seen, "");
  unsetenv("PLATFORM_REGISTRY");
  unsetenv("PLATFORM_AUTOCLOSE_FRAMES");
}

TEST_F(EntryInputTest, KeyStateFollowsTestsAndInjectedKeys) {
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
  headless::SetKeyDown(VK_RCONTROL, true);
  EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
  headless::SetKeyDown(VK_RCONTROL, false);
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
  headless::InjectKey(VK_CAPITAL, true);
  headless::InjectKey(VK_CAPITAL, false);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);  // toggled, up
  headless::InjectKey(VK_SPACE, true);
  EXPECT_LT(GetKeyState(VK_SPACE), 0);
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
  EXPECT_EQ(GetAsyncKeyState(256), 0);
}

TEST_F(EntryInputTest, MouseGoesToTheWindowUnderThePointerOrTheCapture) {
  HWND a = Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
  HWND b = Create(WS_POPUP | WS_VISIBLE, nullptr, 200, 0, 100, 100);
  ASSERT_TRUE(headless::InjectMouse(WM_LBUTTONDOWN, 210, 20));
  EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
  EXPECT_EQ(SetCapture(b), nullptr);
  ASSERT_TRUE(headless::InjectMouseAt(a, WM_MOUSEMOVE, 5, 6));  // captured: goes to b
  ASSERT_TRUE(headless::InjectMouse(WM_LBUTTONUP, 215, 30));
  EXPECT_FALSE(headless::InjectMouse(WM_MOUSEWHEEL, 0, 0, WHEEL_DELTA));  // no focus window
  SetFocus(a);
  ASSERT_TRUE(headless::InjectMouse(WM_MOUSEWHEEL, 3, 4, -WHEEL_DELTA));
  ReleaseCapture();
  log().clear();
  Pump(10);
  std::vector<Delivered> got;
  for (const Delivered& d : log())
    if (d.message != WM_PAINT) got.push_back(d);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].window, b);
  EXPECT_EQ(got[0].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(got[1].window, b);
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(GET_X_LPARAM(got[1].lParam), -195);
  EXPECT_EQ(got[2].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(got[2].wParam, 0u);
  EXPECT_EQ(got[3].window, a);
  EXPECT_EQ(got[3].message, static_cast<UINT>(WM_MOUSEWHEEL));
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[3].wParam), -WHEEL_DELTA);
  EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
}

TEST_F(EntryInputTest, CaptureChangesAreAnnouncedAndMovingThePointerEchoes) {
  HWND a = Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
  HWND b = Create(WS_POPUP | WS_VISIBLE, nullptr, 200, 0, 100, 100);
  SetCapture(a);
  log().clear();
  EXPECT_EQ(SetCapture(b), a);
  ASSERT_EQ(Of(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(Of(WM_CAPTURECHANGED)[0].window, a);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Of(WM_CAPTURECHANGED).size(), 2u);
  SetCapture(b);
  DestroyWindow(b);
  EXPECT_EQ(GetCapture(), nullptr);

  log().clear();
  SetCursorPos(50, 40);
  SetCursorPos(50, 40);  // no move, no echo
  Pump(5);
  ASSERT_EQ(Of(WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(Of(WM_MOUSEMOVE)[0].window, a);
  EXPECT_EQ(Of(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(50, 40));
}

}  // namespace

TEST_F(EntryInputTest, InjectedInputForADisabledWindowOrItsChildrenIsDropped) {
  auto Downs = [](HWND window) {
    size_t n = 0;
    for (const Delivered& d : Of(WM_LBUTTONDOWN)) n += d.window == window;
    return n;
  };
  HWND frame = Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 200, 200);
  HWND child = Create(WS_CHILD | WS_VISIBLE, frame, 10, 10, 50, 50);
  HWND grandchild = Create(WS_CHILD | WS_VISIBLE, child, 0, 0, 20, 20);
  HWND owned = Create(WS_POPUP | WS_VISIBLE, frame, 300, 0, 100, 100);  // owned, not a child
  EnableWindow(frame, FALSE);
  struct Case {
    HWND target;
    bool delivered;
  };
  const Case cases[] = {{frame, false}, {child, false}, {grandchild, false}, {owned, true}};
  for (const Case& c : cases) {
    log().clear();
    SetCapture(c.target);  // the mouse goes to the capture
    ASSERT_TRUE(headless::InjectMouseAt(c.target, WM_LBUTTONDOWN, 1, 1));
    ASSERT_TRUE(headless::InjectMouseAt(c.target, WM_LBUTTONUP, 1, 1));
    SetFocus(c.target);
    headless::InjectChar('x');
    ReleaseCapture();
    Pump(10);
    EXPECT_EQ(Downs(c.target), c.delivered ? 1u : 0u);
    size_t chars = 0;
    for (const Delivered& d : log()) chars += d.message == WM_CHAR;
    EXPECT_EQ(chars, c.delivered ? 1u : 0u);
  }
  // Posted messages still arrive, and input once the window is enabled again.
  log().clear();
  PostMessageA(child, WM_LBUTTONDOWN, 0, 0);
  Pump(10);
  EXPECT_EQ(Downs(child), 1u);
  EnableWindow(frame, TRUE);
  log().clear();
  SetCapture(child);
  ASSERT_TRUE(headless::InjectMouseAt(child, WM_LBUTTONDOWN, 1, 1));
  ReleaseCapture();
  Pump(10);
  EXPECT_EQ(Downs(child), 1u);
}
