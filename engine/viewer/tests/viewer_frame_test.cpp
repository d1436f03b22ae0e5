#include "engine/viewer/viewer_frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/cpu.h"
#include "platform/testkit/testkit.h"
#include "platform/win32/reset.h"

namespace {

class ViewerFrameTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    headless::ResetWin32();
  }
  void TearDown() override {
    delete g_pMainFrame;
    g_pMainFrame = nullptr;
    DataDirTest::TearDown();
  }
};

TEST_F(ViewerFrameTest, FactoryMakesTheTitledFrameOf800By600) {
  CreateMainFrame();
  ASSERT_NE(g_pMainFrame, nullptr);
  EXPECT_NE(dynamic_cast<ViewerFrame_c*>(g_pMainFrame), nullptr);
  EXPECT_STREQ(g_pMainFrame->m_szTitle, "Movanto 2.0 dx9");
  EXPECT_EQ(g_pMainFrame->m_iWidth, 800);
  EXPECT_EQ(g_pMainFrame->m_iHeight, 600);
  EXPECT_EQ(g_pMainFrame->m_uErrorFlag, 0u);
}

// Esc typed after a few idle steps closes the program cleanly.
TEST_F(ViewerFrameTest, EscClosesTheWindowAndTheRunEndsWithZero) {
  headless::SetClockMode(headless::ClockMode::Auto);
  headless::SetClockStepPerRead(1000000);  // the processor measurement waits on the clock
  static int idle = 0;
  idle = 0;
  // Type Esc once the window has focus: on the first timer tick.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    ++idle;
    headless::InjectKey(VK_ESCAPE, true);
    headless::InjectKey(VK_ESCAPE, false);
  });
  ASSERT_NE(timer, 0u);
  static char commandLine[] = "";
  EXPECT_EQ(RunMainFrame(CreateMainFrame, GetModuleHandleA(nullptr), commandLine), 0);
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(g_pMainFrame, nullptr);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_TRUE(GetCPUInfo().done);
  EXPECT_NE(testkit::ReadFile(Path("crash.log")).find("[CPU] vendor: "), std::string::npos);
}

}  // namespace
