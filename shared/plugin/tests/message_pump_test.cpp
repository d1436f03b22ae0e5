#include "shared/plugin/message_pump.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/windows.h"

namespace {

const UINT kWork = WM_APP + 1;
const UINT kQuitNow = WM_APP + 2;  // the window posts WM_QUIT with code 7
const UINT kMore = WM_APP + 3;     // the window posts kWork

std::vector<UINT> g_seen;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP) g_seen.push_back(message);
  if (message == kQuitNow) PostQuitMessage(7);
  if (message == kMore) PostMessageA(window, kWork, 0, 0);
  return DefWindowProcA(window, message, wParam, lParam);
}

class MessagePumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const ATOM registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Procedure;
      wc.lpszClassName = "MessagePumpTest";
      return RegisterClassA(&wc);
    }();
    ASSERT_NE(registered, 0);
    window = CreateWindowExA(0, "MessagePumpTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_seen.clear();
  }
  void TearDown() override {
    DestroyWindow(window);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The host's own loop: dispatches until WM_QUIT and answers its code, -1
  // when the queue ran dry first.
  static int HostLoop() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      DispatchMessageA(&message);
    }
    return -1;
  }
  HWND window = nullptr;
};

TEST_F(MessagePumpTest, AQuitDuringThePumpEndsTheJobAndReachesTheHostLoop) {
  struct Case {
    const char* what;
    std::vector<UINT> posted;  // to the window; 0 posts WM_QUIT with code 7
    std::vector<UINT> dispatched;
  };
  const Case cases[] = {
      {"posted before", {kWork, 0, kMore}, {kWork, kMore, kWork}},
      {"posted by a window during the pump", {kQuitNow, kWork}, {kQuitNow, kWork}},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    for (UINT m : c.posted)
      if (m)
        PostMessageA(window, m, 0, 0);
      else
        PostQuitMessage(7);
    // A job steps until the pump says stop; every message before the quit
    // (a queued one comes first) is dispatched on the way.
    int steps = 0;
    while (steps < 3 && PumpMessages() != EPumpEnd::kQuit) ++steps;
    EXPECT_EQ(steps, 0) << c.what;
    EXPECT_EQ(g_seen, c.dispatched) << c.what;
    EXPECT_EQ(HostLoop(), 7) << c.what;
    EXPECT_EQ(HostLoop(), -1) << c.what;  // one quit, not two
  }
}

TEST_F(MessagePumpTest, HooksTakeAMessageOrEndAfterADispatch) {
  struct Case {
    const char* what;
    SPumpHooks hooks;
    EPumpEnd end;
    std::vector<UINT> dispatched;
    size_t left;  // messages still queued
  };
  int dispatches = 0;
  const Case cases[] = {
      {"none", {}, EPumpEnd::kDrained, {kWork, kMore, kWork, kWork}, 0},
      {"take the second", {[](const MSG& m) { return m.message == kMore; }, nullptr}, EPumpEnd::kStopped,
       {kWork}, 1},
      {"done after two", {nullptr, [&dispatches] { return ++dispatches == 2; }}, EPumpEnd::kStopped,
       {kWork, kMore}, 2},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    dispatches = 0;
    for (UINT m : {kWork, kMore, kWork}) PostMessageA(window, m, 0, 0);
    EXPECT_EQ(PumpMessages(c.hooks), c.end) << c.what;
    EXPECT_EQ(g_seen, c.dispatched) << c.what;
    EXPECT_EQ(headless::PendingMessages(), c.left) << c.what;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

}  // namespace
