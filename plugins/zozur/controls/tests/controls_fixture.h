// Every controls test starts from a fresh window system, GDI and plug-in
// double, and leaves no window, context or GDI object behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"
#include "plugins/zozur/controls/tests/film_clock_double.h"

namespace controls_test {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetGdi();
    Zozur::SetFilmClock(&clock);
  }
  void TearDown() override {
    for (CWnd* window : headless::AttachedWindows()) window->DestroyWindow();
    EXPECT_EQ(headless::DcCount(), 0);
    Zozur::SetFilmClock(nullptr);
  }

  // The lines of `lines` whose call is one of `ops`.
  static std::vector<std::string> Only(const std::vector<std::string>& lines, std::vector<std::string> ops) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
      for (const std::string& op : ops)
        if (line.compare(0, op.size() + 1, op + "(") == 0) kept.push_back(line);
    return kept;
  }

  ui::Driver driver;
  FilmClockDouble clock;
};

}  // namespace controls_test
