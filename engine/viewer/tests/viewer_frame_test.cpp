#include "engine/viewer/viewer_frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "engine/base/cpu.h"
#include "engine/base/var_mgr.h"
#include "engine/renderer/renderer_d3d.h"
#include "testkit/d3d9_record.h"
#include "testkit/testkit.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/reset.h"

namespace {

class ViewerFrameTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    Arrange();
  }

  // A fresh platform with the recording device and both scripts.
  void Arrange() {
    headless::ResetWin32();
    headless::SetClockMode(headless::ClockMode::Auto);
    headless::SetClockStepPerRead(1000000);  // the processor measurement waits on the clock
    testkit::UseRecordingD3D9();
    // The sample data: the default model stands in for the empty command
    // line.
    ASSERT_TRUE(testkit::CopySampleData(dir()));
  }

  // Runs the program until Esc, typed on the first timer tick.
  int RunUntilEsc() {
    static int idle = 0;
    idle = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      ++idle;
      headless::InjectKey(VK_ESCAPE, true);
      headless::InjectKey(VK_ESCAPE, false);
    });
    EXPECT_NE(timer, 0u);
    static char commandLine[] = "";
    const int status = RunMainFrame(CreateMainFrame, GetModuleHandleA(nullptr), commandLine);
    KillTimer(nullptr, timer);
    return status;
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

// Esc typed after a few idle steps closes the program cleanly; the renderer
// started on the device and ended with it.
TEST_F(ViewerFrameTest, EscClosesTheWindowAndTheRunEndsWithZero) {
  ResetCPUDetection();  // so that this run measures and logs it
  EXPECT_EQ(RunUntilEsc(), 0);
  EXPECT_EQ(g_pMainFrame, nullptr);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_TRUE(GetCPUInfo().done);
  const std::string log = testkit::ReadFile(Path("crash.log"));
  EXPECT_NE(log.find("[CPU] vendor: "), std::string::npos);
  EXPECT_NE(log.find("D3DRenderer: display mode chosen:"), std::string::npos);
  EXPECT_EQ(d3d9record::CallsOf("CreateDevice").size(), 1u);
  EXPECT_EQ(g_pRenderer, nullptr);
  EXPECT_EQ(g_pVarMgr, nullptr);
  EXPECT_TRUE(testkit::D3D9Clean());
  EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 0);
}

// Every tweak of r_device.scr commented out: no tweaks, and the viewer runs.
TEST_F(ViewerFrameTest, ADeviceScriptWithoutEntriesStarts) {
  Arrange();
  testkit::WriteFile(Path("r_device.scr"), "!Vendor(i)\n!Tweak(s)\n// Vendor(4318)\n// {\n//   Tweak(\"IGNORE_TEXFILTER_VALIDATE\")\n// }\n");
  EXPECT_EQ(RunUntilEsc(), 0);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_EQ(d3d9record::CallsOf("CreateDevice").size(), 1u);
  EXPECT_NE(testkit::ReadFile(Path("crash.log")).find("TweakFlags: 0\r\n"), std::string::npos);
}

TEST_F(ViewerFrameTest, StartUpFailuresShowTheirTextAtExit) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* box;
    size_t devices;
  } cases[] = {
      {"no r_device.scr", [this] { std::remove(Path("r_device.scr").c_str()); },
       "CD3DRenderer::SetupDeviceInformation(..): No device config file: r_device.scr", 0},
      {"no r_init.scr", [this] { std::remove(Path("r_init.scr").c_str()); },
       "CD3DRenderer::Initialize(..): No config: r_init.scr", 1},
      {"r_init.scr commented out", [this] { testkit::WriteFile(Path("r_init.scr"), "// DefaultModel(\"models/cube.3da\")\n"); },
       "CD3DRenderer::Initialize(..): r_init.scr has no entries: no DefaultModel", 1},
      {"no d3d9.dll", [] { headless::UnregisterModule("d3d9.dll"); },
       "MainFrame_c::WindowProc::OnCreate: Unknown error!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange();
    c.arrange();
    EXPECT_EQ(RunUntilEsc(), 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, c.box);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Error...");
    EXPECT_EQ(d3d9record::CallsOf("CreateDevice").size(), c.devices);
    EXPECT_EQ(g_pRenderer, nullptr);
    EXPECT_TRUE(testkit::D3D9Clean());
    EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 0);
  }
}

}  // namespace
