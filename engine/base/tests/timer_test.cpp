/*
 * With a counter frequency of 1000 per second, the manual clock's nanoseconds become counter
 * ticks. PerfTimer_c reports its start in counter seconds and later times relative to that start.
 */
#include "engine/base/timer.h"

#include <gtest/gtest.h>

#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

TEST(PerfTimerTest, FollowsTheCounter) {
  headless::ResetWin32();
  headless::SetClockMode(headless::ClockMode::Manual);
  headless::SetPerformanceFrequency(1000);
  headless::SetClock(1000000000);  // counter 1000
  PerfTimer_c timer;
  ASSERT_TRUE(timer.Start());
  EXPECT_FLOAT_EQ(timer.GetStartTime(), 1.0f);
  EXPECT_FLOAT_EQ(timer.GetTime(), 0.0f);
  headless::SetClock(1500000000);  // 1500
  timer.Update();
  // (1500-1000)/1000 = 0.5 s. The first delta is measured from the start.
  EXPECT_FLOAT_EQ(timer.GetTime(), 0.5f);
  EXPECT_FLOAT_EQ(timer.GetDelta(), 0.5f);
  EXPECT_FLOAT_EQ(timer.GetDelta(), timer.GetTime());
  headless::SetClock(1600000000);  // 1600
  timer.Update();
  EXPECT_FLOAT_EQ(timer.GetTime(), 0.6f);
  EXPECT_FLOAT_EQ(timer.GetPrevTime(), 0.5f);
  EXPECT_NEAR(timer.GetDelta(), 0.1f, 1e-6);
}

}  // namespace
