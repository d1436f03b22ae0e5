#include <cstring>

#include "platform/win32/tests/recording_window.h"

namespace {

using WindowTest = RecordingWindow;

TEST_F(WindowTest, ClassNameRegisteredTwiceFailsWhateverItsCase) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RECORDING";
  EXPECT_EQ(RegisterClassA(&wc), 0);
  wc.lpszClassName = "Other";
  EXPECT_NE(RegisterClassA(&wc), 0);
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(nullptr, "other", &info));
  EXPECT_EQ(info.lpfnWndProc, &DefWindowProcA);
}

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndKeepsTheRecord) {
  HWND w = CreateWindowExA(WS_EX_CLIENTEDGE, "Recording", "Hello", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Messages(w), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(Of(WM_CREATE)[0].lParam);
  (void)create;  // only valid during the call
  EXPECT_EQ(headless::WindowClassName(w), "Recording");
  char text[64];
  EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 5);
  EXPECT_STREQ(text, "Hello");
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
  EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE), WS_EX_CLIENTEDGE);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(IsWindowEnabled(w));
  // WM_SIZE carries the client size: 300 - 2*2, 200 - 2*2 (client edge only).
  EXPECT_EQ(Of(WM_SIZE)[0].lParam, MAKELPARAM(296, 196));
}

TEST_F(WindowTest, CreateAnswerMinusOneFailsTheCreationAndDestroysTheWindow) {
  hook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_CREATE) return false;
    *result = -1;
    return true;
  };
  HWND w = Create();
  EXPECT_EQ(w, nullptr);
  ASSERT_EQ(Of(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindow(Of(WM_DESTROY)[0].window));
}

TEST_F(WindowTest, UnknownClassOrChildWithoutParentGivesNoWindow) {
  EXPECT_EQ(CreateWindowExA(0, "Nope", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(Create(WS_CHILD), nullptr);
  EXPECT_TRUE(log().empty());
}

TEST_F(WindowTest, HandlesAreNeverReused) {
  HWND first = Create();
  ASSERT_TRUE(DestroyWindow(first));
  HWND second = Create();
  EXPECT_NE(first, second);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(DestroyWindow(first));
}

TEST_F(WindowTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND parent = Create();
  HWND child = Create(WS_CHILD | WS_VISIBLE, parent);
  HWND grandchild = Create(WS_CHILD | WS_VISIBLE, child);
  SetTimer(child, 1, 100, nullptr);
  PostMessageA(child, WM_USER, 0, 0);
  log().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Delivered& d : log()) order.emplace_back(d.window, d.message);
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{parent, WM_DESTROY},
                                                       {child, WM_DESTROY},
                                                       {grandchild, WM_DESTROY},
                                                       {grandchild, WM_NCDESTROY},
                                                       {child, WM_NCDESTROY},
                                                       {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
  EXPECT_EQ(headless::ActiveTimers(), 0u);
  EXPECT_EQ(headless::PendingMessages(), 0u);
}

TEST_F(WindowTest, DestroyFromInsideItsOwnDestroyHandlerIsRefused) {
  int refused = 0;
  hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_DESTROY && !DestroyWindow(window)) ++refused;
    return false;
  };
  HWND w = Create();
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(Of(WM_DESTROY).size(), 1u);
}

TEST_F(WindowTest, AParentsDestroyHandlerMayDestroyAChildFirst) {
  HWND parent = Create();
  HWND child = Create(WS_CHILD | WS_VISIBLE, parent);
  HWND grandchild = Create(WS_CHILD | WS_VISIBLE, child);
  HWND sibling = Create(WS_CHILD | WS_VISIBLE, parent);
  int taken = 0, refused = 0;
  hook() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != WM_DESTROY) return false;
    if (window == parent) taken += DestroyWindow(child) ? 1 : 0;
    if (window != parent && DestroyWindow(window)) ++refused;  // past its own WM_DESTROY
    return false;
  };
  log().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(refused, 0);
  std::vector<std::pair<HWND, UINT>> order;
  for (const Delivered& d : log()) order.emplace_back(d.window, d.message);
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{parent, WM_DESTROY},
                                                       {child, WM_DESTROY},
                                                       {grandchild, WM_DESTROY},
                                                       {grandchild, WM_NCDESTROY},
                                                       {child, WM_NCDESTROY},
                                                       {sibling, WM_DESTROY},
                                                       {sibling, WM_NCDESTROY},
                                                       {parent, WM_NCDESTROY}}));
  for (HWND gone : {parent, child, grandchild, sibling}) EXPECT_FALSE(IsWindow(gone));
}

TEST_F(WindowTest, AdjustWindowRectExAddsFramesEdgesAndCaption) {
  struct Case {
    DWORD style, exStyle;
    BOOL menu;
    RECT expected;  // around the client rectangle {0, 0, 100, 100}
  } cases[] = {
      {WS_POPUP, 0, FALSE, {0, 0, 100, 100}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 101, 101}},
      {WS_POPUP | WS_CAPTION, 0, FALSE, {-3, -22, 103, 103}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CLIENTEDGE, FALSE, {-5, -24, 105, 105}},
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {-4, -42, 104, 104}},
      {WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, {-3, -3, 103, 103}},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 100, 100};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
    EXPECT_EQ(r.left, c.expected.left) << c.style;
    EXPECT_EQ(r.top, c.expected.top) << c.style;
    EXPECT_EQ(r.right, c.expected.right) << c.style;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.style;
  }
}

TEST_F(WindowTest, ClientAndScreenCoordinatesAgreeForNestedWindows) {
  HWND top = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, 100, 50, 400, 300);
  HWND child = Create(WS_CHILD | WS_BORDER | WS_VISIBLE, top, 10, 20, 50, 40);
  RECT r;
  ASSERT_TRUE(GetWindowRect(top, &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 350);
  ASSERT_TRUE(GetClientRect(top, &r));
  EXPECT_EQ(r.right, 400 - 6);
  EXPECT_EQ(r.bottom, 300 - 6 - 19);
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 100 + 3 + 10);
  EXPECT_EQ(r.top, 50 + 3 + 19 + 20);
  POINT p{0, 0};
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 114);
  EXPECT_EQ(p.y, 93);
  ASSERT_TRUE(ScreenToClient(top, &p));
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
  EXPECT_EQ(WindowFromPoint(POINT{114, 93}), child);
  EXPECT_EQ(WindowFromPoint(POINT{104, 93}), top);
  EXPECT_EQ(WindowFromPoint(POINT{99, 93}), nullptr);
}

TEST_F(WindowTest, SizeMessageOnlyWhenTheClientSizeChanges) {
  HWND w = Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 80);
  log().clear();
  MoveWindow(w, 5, 5, 100, 80, TRUE);
  EXPECT_TRUE(Of(WM_SIZE).empty());
  EXPECT_EQ(Of(WM_MOVE).size(), 1u);
  SetWindowPos(w, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(Of(WM_SIZE)[0].lParam, MAKELPARAM(120, 90));
  // A frame change alters the client area without a move or resize.
  SetWindowLongA(w, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_CAPTION);
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  ASSERT_EQ(Of(WM_SIZE).size(), 2u);
  EXPECT_EQ(Of(WM_SIZE)[1].lParam, MAKELPARAM(114, 65));
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowTest, FocusChangeSendsKillThenSet) {
  HWND a = Create();
  HWND b = Create();
  EXPECT_EQ(SetFocus(a), nullptr);
  log().clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(log()[0].window, a);
  EXPECT_EQ(log()[0].message, WM_KILLFOCUS);
  EXPECT_EQ(log()[0].wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(log()[1].window, b);
  EXPECT_EQ(log()[1].message, WM_SETFOCUS);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(SetFocus(b), b);
  EXPECT_EQ(log().size(), 2u);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, ShowHideAndEnableReportTheirPreviousState) {
  HWND w = Create(WS_POPUP);
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(EnableWindow(w, FALSE));
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(EnableWindow(w, TRUE));
  EXPECT_EQ(Of(WM_SHOWWINDOW).size(), 2u);
  EXPECT_EQ(Of(WM_ENABLE).size(), 2u);
}

TEST_F(WindowTest, WindowDataAndText) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "Extra";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowExA(0, "Extra", "abc", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  int anchor = 0;
  EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&anchor)), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&anchor));
  EXPECT_EQ(SetWindowLongPtrA(w, 8, 42), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, 8), 42);
  EXPECT_EQ(GetWindowLongPtrA(w, 12), 0);  // past the extra bytes
  EXPECT_EQ(SetWindowLongA(w, 12, 5), 0);
  EXPECT_EQ(GetWindowLongA(w, 12), 5);
  EXPECT_EQ(SetWindowLongA(w, 13, 1), 0);  // would run past the end: refused
  EXPECT_EQ(GetWindowLongA(w, 12), 5);
  // The 32-bit forms would cut pointers on this platform: refused.
  EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 7), 0);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&anchor));
  ASSERT_TRUE(SetWindowTextA(w, "a longer title"));
  char small[5];
  EXPECT_EQ(GetWindowTextA(w, small, sizeof small), 4);
  EXPECT_STREQ(small, "a lo");
  EXPECT_EQ(GetWindowTextLengthA(w), 14);
}

TEST_F(WindowTest, DisplayMetricsIconsAndCursor) {
  DEVMODEA mode{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 1024u);
  EXPECT_EQ(mode.dmPelsHeight, 768u);
  EXPECT_EQ(mode.dmBitsPerPel, 32u);
  headless::SetDisplay(640, 480, 16);
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 640u);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 3);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  headless::SetSystemMetric(SM_CYCAPTION, 23);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_EQ(GetSystemMetrics(-1), 0);

  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  HINSTANCE module = GetModuleHandleA(nullptr);
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(101)), nullptr);
  headless::DeclareIconResource(module, 101);
  EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(101)), nullptr);

  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(headless::CursorShowCount(), 0);
  ASSERT_TRUE(SetCursorPos(5000, -3));
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 639);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(GetDesktopWindow(), GetDesktopWindow());
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

}  // namespace
