#include "platform/win32/tests/recording_window.h"

namespace {

using MessagesTest = RecordingWindow;

TEST_F(MessagesTest, PostedMessagesComeOutInOrderAndAnEmptyQueueNeverWaits) {
  HWND w = Create(WS_POPUP);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  for (UINT i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(w, WM_USER + i, i, 0));
  ASSERT_TRUE(PostMessageA(nullptr, WM_APP, 0, 0));  // a thread message
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  for (UINT i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.message, WM_USER + i);
  }
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  EXPECT_EQ(DispatchMessageA(&msg), 0);  // thread messages are not dispatched
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, FiltersSelectByWindowAndRange) {
  HWND a = Create(WS_POPUP);
  HWND child = Create(WS_CHILD, a);
  HWND b = Create(WS_POPUP);
  PostMessageA(b, WM_USER, 0, 0);
  PostMessageA(child, WM_USER + 1, 0, 0);
  PostMessageA(a, WM_USER + 2, 0, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, a, 0, 0, PM_REMOVE));  // a and its children
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
  EXPECT_EQ(headless::PendingMessages(), 1u);
}

TEST_F(MessagesTest, QuitComesAfterWhatIsAlreadyPosted) {
  HWND w = Create(WS_POPUP);
  PostMessageA(w, WM_USER, 0, 0);
  PostQuitMessage(7);
  PostMessageA(w, WM_USER + 1, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, PaintThenTimerOnlyOnceTheQueueIsEmpty) {
  headless::SetClockMode(headless::ClockMode::Manual);
  HWND w = Create(WS_POPUP | WS_VISIBLE);  // created visible: needs paint
  SetTimer(w, 3, 10, nullptr);
  headless::AdvanceClock(20 * 1000000);
  PostMessageA(w, WM_USER, 0, 0);
  MSG msg;
  std::vector<UINT> order;
  for (int i = 0; i < 3 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    order.push_back(msg.message);
    DispatchMessageA(&msg);  // the default procedure validates the window
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, PaintRepeatsUntilTheWindowIsValidated) {
  HWND w = Create(WS_POPUP | WS_VISIBLE);
  hook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT*) { return message == WM_PAINT; };
  MSG msg;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);
  }
  ValidateRect(w, nullptr);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // hidden windows get no paint
  log().clear();
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  EXPECT_EQ(Of(WM_PAINT).size(), 1u);
}

TEST_F(MessagesTest, SendCallsTheProcedureAtOnceAndDefaultCloseDestroys) {
  HWND w = Create(WS_POPUP);
  hook() = [](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_USER) return false;
    *result = static_cast<LRESULT>(wParam * 2);
    return true;
  };
  EXPECT_EQ(SendMessageA(w, WM_USER, 21, 0), 42);
  EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(Of(WM_DESTROY).size(), 1u);
  EXPECT_EQ(SendMessageA(w, WM_USER, 21, 0), 0);
}

TEST_F(MessagesTest, MessagesOfADestroyedWindowAreDropped) {
  HWND w = Create(WS_POPUP);
  PostMessageA(w, WM_CLOSE, 0, 0);
  PostMessageA(w, WM_CLOSE, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  MSG stale = msg;
  DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the second close went with it
  log().clear();
  EXPECT_EQ(DispatchMessageA(&stale), 0);
  EXPECT_TRUE(log().empty());
  EXPECT_FALSE(PostMessageA(w, WM_CLOSE, 0, 0));
}

TEST_F(MessagesTest, TranslateQueuesTheCharacterOfAKeyNext) {
  HWND w = Create(WS_POPUP);
  SetFocus(w);
  struct Case {
    int key;
    bool shift;
    int character;  // -1: none
  } cases[] = {{'W', false, 'w'},      {'W', true, 'W'},          {'2', true, '@'},
               {VK_ESCAPE, false, 27}, {VK_OEM_COMMA, true, '<'}, {VK_OEM_PLUS, false, '='},
               {VK_OEM_4, false, '['}, {VK_F1, false, -1},        {VK_LEFT, false, -1}};
  for (const Case& c : cases) {
    headless::SetKeyDown(VK_LSHIFT, c.shift);
    headless::InjectKey(c.key, true);
    headless::InjectKey(c.key, false);
    log().clear();
    ASSERT_EQ(Pump(10), -1);
    std::vector<UINT> got = Messages(w);
    if (c.character < 0) {
      EXPECT_EQ(got, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP})) << c.key;
    } else {
      ASSERT_EQ(got, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP})) << c.key;
      EXPECT_EQ(Of(WM_CHAR)[0].wParam, static_cast<WPARAM>(c.character)) << c.key;
    }
  }
}

// Keys typed before the loop runs: each character follows the modifiers of
// its own moment, not the state after the last key.
TEST_F(MessagesTest, TranslateUsesTheModifiersOfTheKeysTakenSoFar) {
  HWND w = Create(WS_POPUP);
  SetFocus(w);
  headless::InjectKey(VK_SHIFT, true);
  headless::InjectKey('F', true);
  headless::InjectKey('F', false);
  headless::InjectKey(VK_SHIFT, false);
  headless::InjectKey('F', true);
  headless::InjectKey('F', false);
  headless::InjectKey(VK_CONTROL, true);
  headless::InjectKey('C', true);
  headless::InjectKey('C', false);
  headless::InjectKey(VK_CONTROL, false);
  log().clear();
  ASSERT_EQ(Pump(30), -1);
  std::vector<WPARAM> typed;
  for (const Delivered& d : Of(WM_CHAR)) typed.push_back(d.wParam);
  EXPECT_EQ(typed, (std::vector<WPARAM>{'F', 'f', 3}));
}

TEST_F(MessagesTest, AutoCloseEndsAnIdleLoopThroughClose) {
  HWND w = Create(WS_POPUP);
  hook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_DESTROY) PostQuitMessage(3);
    return false;
  };
  headless::SetAutoClose(5);
  MSG msg;
  int idle = 0;
  for (int turn = 0; turn < 100; ++turn) {
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ++idle;
      continue;
    }
    if (msg.message == WM_QUIT) break;
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(idle, 5);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(MessagesTest, WatchdogTurnsAnEndlessLoopIntoAFailure) {
  // Idle, and busy with a message that posts the next one.
  EXPECT_DEATH(
      {
        headless::SetWatchdog(1000, 0);
        MSG msg;
        for (;;) PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
      },
      "watchdog: too many turns of a message loop");
  EXPECT_DEATH(
      {
        headless::SetWatchdog(1000, 0);
        HWND w = Create(WS_POPUP);
        hook() = [](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
          if (message == WM_USER) PostMessageA(window, WM_USER, 0, 0);
          return false;
        };
        PostMessageA(w, WM_USER, 0, 0);
        MSG msg;
        for (;;)
          if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      },
      "watchdog: too many turns of a message loop");
}

TEST_F(MessagesTest, WatchdogHookSeesAStuckManualClock) {
  static int trips;  // the hook takes no captures
  trips = 0;
  headless::SetWatchdog(0, 50);
  headless::SetWatchdogHook([](const char*) { ++trips; });
  headless::SetClockMode(headless::ClockMode::Manual);
  for (int i = 0; i < 120; ++i) timeGetTime();
  EXPECT_EQ(trips, 2);
  for (int i = 0; i < 40; ++i) {
    timeGetTime();
    Sleep(1);  // a moving clock is no reason to trip
  }
  EXPECT_EQ(trips, 2);
}

}  // namespace
