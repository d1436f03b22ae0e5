// The viewer's test fixture: a fresh platform on the recording or the
// software device with the sample data in the test's folder, the viewer
// frame made and created as the program makes it, or the whole program run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/cpu.h"
#include "engine/viewer/viewer_frame.h"
#include "platform/d3d9soft/soft.h"
#include "platform/win32/reset.h"
#include "testkit/d3d9_record.h"
#include "testkit/d3d9_soft.h"
#include "testkit/testkit.h"

namespace viewer_testing {

class ViewerAppTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    Arrange();
  }
  void TearDown() override {
    Close();
    DataDirTest::TearDown();
  }

  // A fresh platform on the recording device (or the software device, its
  // frames kept in memory only), the sample data in the working folder and
  // the viewer's globals at their start values. The processor is measured
  // again, as at a program start: its clock reads move the virtual clock, so
  // the first frame's animation time depends on them.
  void Arrange(const d3d9record::Config& config = d3d9record::DefaultConfig(), bool soft = false) {
    headless::ResetWin32();
    ResetCPUDetection();
    headless::SetClockMode(headless::ClockMode::Auto);
    headless::SetClockStepPerRead(1000000);
    if (soft) {
      testkit::UseSoftD3D9(config);
    } else {
      testkit::UseRecordingD3D9(config);
    }
    ASSERT_TRUE(testkit::CopySampleData(dir()));
    g_iViewerFovIndex = 6;
    g_fViewerMoveStep = 5.0f;
  }

  // The frame made and created as the program does, without the loop.
  ViewerFrame_c* Start(const char* commandLine) {
    CreateMainFrame();
    auto* frame = static_cast<ViewerFrame_c*>(g_pMainFrame);
    commandLine_ = commandLine;
    frame->m_szCommandLine = commandLine_.c_str();
    EXPECT_TRUE(frame->Create(GetModuleHandleA(nullptr)));
    return frame;
  }
  // Destroys the window (OnDestroy) and the frame.
  void Close() {
    if (!g_pMainFrame) return;
    if (g_pMainFrame->m_hWnd) DestroyWindow(g_pMainFrame->m_hWnd);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    delete g_pMainFrame;
    g_pMainFrame = nullptr;
  }

  // The whole program with `commandLine`, ended by Esc on the first timer
  // tick.
  int Run(const char* commandLine) {
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { headless::InjectChar(27); });
    EXPECT_NE(timer, 0u);
    commandLine_ = commandLine;
    const int status = RunMainFrame(CreateMainFrame, GetModuleHandleA(nullptr), &commandLine_[0]);
    KillTimer(nullptr, timer);
    return status;
  }

  std::string commandLine_;
};

}  // namespace viewer_testing
