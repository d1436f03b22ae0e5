#include "platform/win32/tests/recording_window.h"

namespace {

constexpr int64_t kMs = 1000000;

class TimerClockTest : public RecordingWindow {
 protected:
  void SetUp() override {
    RecordingWindow::SetUp();
    headless::SetClockMode(headless::ClockMode::Manual);
    headless::SetClock(1000 * kMs);
  }
};

TEST_F(TimerClockTest, CountersFollowTheManualClock) {
  LARGE_INTEGER frequency, count;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  EXPECT_EQ(count.QuadPart, 1000 * kMs);
  EXPECT_EQ(timeGetTime(), 1000u);
  Sleep(250);  // no real wait on a manual clock
  EXPECT_EQ(GetTickCount(), 1250u);
  headless::SetPerformanceFrequency(1000);
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  EXPECT_EQ(count.QuadPart, 1250);
  // The millisecond counters wrap at 2^32.
  headless::SetClock((int64_t(1) << 32) * kMs + 5 * kMs);
  EXPECT_EQ(timeGetTime(), 5u);
}

TEST_F(TimerClockTest, ModeChangesKeepTheReadingContinuous) {
  headless::SetClockMode(headless::ClockMode::Real);
  const int64_t real = headless::ClockNanoseconds();
  EXPECT_GE(real, 1000 * kMs);
  EXPECT_LT(real, 1000 * kMs + 5000 * kMs);
  headless::AdvanceClock(60000 * kMs);
  EXPECT_GE(headless::ClockNanoseconds(), 61000 * kMs);
  headless::SetClockMode(headless::ClockMode::Manual);
  const int64_t frozen = headless::ClockNanoseconds();
  EXPECT_GE(frozen, 61000 * kMs);
  EXPECT_EQ(headless::ClockNanoseconds(), frozen);
}

TEST_F(TimerClockTest, DueTimerGivesOneMessageAndTheNextPeriodStartsWhenTaken) {
  HWND w = Create(WS_POPUP);
  EXPECT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
  MSG msg;
  headless::AdvanceClock(99 * kMs);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  headless::AdvanceClock(350 * kMs);  // three periods late: still one message
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  headless::AdvanceClock(100 * kMs);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // not removed by the first look
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
  headless::AdvanceClock(1000 * kMs);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(TimerClockTest, SettingATimerAgainReplacesIt) {
  HWND w = Create(WS_POPUP);
  SetTimer(w, 1, 100, nullptr);
  headless::AdvanceClock(80 * kMs);
  SetTimer(w, 1, 100, nullptr);
  EXPECT_EQ(headless::ActiveTimers(), 1u);
  headless::AdvanceClock(80 * kMs);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(SetTimer(nullptr, 0, 0, nullptr) != SetTimer(nullptr, 0, 0, nullptr), true);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x999), 1, 10, nullptr), 0u);
}

TEST_F(TimerClockTest, TimerProcedureIsCalledByDispatchAndForgedOnesAreNot) {
  static std::vector<UINT_PTR> fired;
  fired.clear();
  const TIMERPROC procedure = [](HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); };
  const UINT_PTR id = SetTimer(nullptr, 0, 10, procedure);
  headless::AdvanceClock(10 * kMs);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  DispatchMessageA(&msg);
  EXPECT_EQ(fired, std::vector<UINT_PTR>{id});
  KillTimer(nullptr, id);
  DispatchMessageA(&msg);  // its timer is gone
  MSG forged{Create(WS_POPUP), WM_TIMER, 1, reinterpret_cast<LPARAM>(procedure), 0, {0, 0}};
  DispatchMessageA(&forged);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerClockTest, AutoClockJumpsToTheNextTimerAndStepsBusyLoops) {
  headless::SetClockMode(headless::ClockMode::Auto);
  HWND w = Create(WS_POPUP);
  SetTimer(w, 1, 500, nullptr);
  SetTimer(w, 2, 200, nullptr);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_EQ(headless::ClockNanoseconds(), 1200 * kMs);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);  // 1400 comes before 1500
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(headless::ClockNanoseconds(), 1500 * kMs);

  // A loop waiting for the clock ends when every read moves it.
  headless::SetClockStepPerRead(kMs);
  const DWORD start = timeGetTime();
  int reads = 0;
  while (timeGetTime() - start < 50) ++reads;
  EXPECT_EQ(reads, 49);
}

TEST_F(TimerClockTest, LocalTimeMovesWithTheClock) {
  auto minutes = [] {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return (t.wDay * 24 + t.wHour) * 60 + t.wMinute;
  };
  const int before = minutes();
  EXPECT_EQ(minutes(), before);  // a manual clock stands still
  headless::AdvanceClock(int64_t(3) * 60 * 1000 * kMs);
  const int after = minutes();
  EXPECT_TRUE(after - before == 3 || after < before) << before << " " << after;  // or a new month began
}

TEST_F(TimerClockTest, RealSleepWaits) {
  headless::SetClockMode(headless::ClockMode::Real);
  const int64_t before = headless::ClockNanoseconds();
  Sleep(20);
  EXPECT_GE(headless::ClockNanoseconds() - before, 20 * kMs);
}

}  // namespace
