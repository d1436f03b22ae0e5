// Fixture of the renderer tests (header only: every *_test.cpp is a test
// source): a fresh data folder mounted in the file
// system, the two configuration scripts, a headless window, and the renderer
// shut down after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/renderer_d3d.h"
#include "platform/d3d9record/record.h"
#include "testkit/d3d9_record.h"
#include "platform/filesystem/filesystem.h"
#include "testkit/testkit.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/reset.h"
#include "platform/win32/window.h"

namespace renderer_test {


class RendererTest : public testkit::DataDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the data folder.
  void Write(const std::string& name, const std::string& text);
  // A headless top-level window for the device.
  HWND Window();
  // r_Initialize(false) on the recording device with `config`.
  void StartRecording(const d3d9record::Config& config = d3d9record::DefaultConfig());
  // StartRecording and Initialize(window, width, height, bpp, msaa, flags).
  bool StartDevice(int width = 800, int height = 600, int bpp = 32, int msaa = 0, int flags = 0,
                   const d3d9record::Config& config = d3d9record::DefaultConfig());
  // The crash log so far.
  std::string Log() const;
  // Shutdown and r_Shutdown, as the viewer ends.
  void Stop();

  HWND window_ = nullptr;
};

// Gives back what the start-up makes beside the device (the built-in
// dynamic layouts, the line and point surfaces and their materials), for
// tests that count surfaces, declarations and materials from zero.
inline void ReleaseStartUpSurfaces() {
  CD3DRenderer* r = g_pD3DRenderer;
  r->ReleaseDynamicLayouts();
  r->DestroySurface(r->m_pLineSurface);
  r->DestroySurface(r->m_pPointSurface);
  r->ReleaseMaterial(r->m_pLineMaterial);
  r->ReleaseMaterial(r->m_pPointMaterial);
  r->m_pLineSurface = r->m_pPointSurface = nullptr;
  r->m_pLineMaterial = r->m_pPointMaterial = nullptr;
}

// A recording configuration whose display modes are `modes` for every
// adapter format.
d3d9record::Config ConfigWithModes(const std::vector<D3DDISPLAYMODE>& modes);

// How often `needle` occurs in `text`.
int Count(const std::string& text, const std::string& needle);

inline const char kDeviceScript[] =
    "!Vendor(i)\n!Device(i)\n!Tweak(s)\n"
    "Vendor(0)\n{\n  Device(0)\n  {\n  }\n}\n";
inline const char kInitScript[] =
    "!BBoxModel(s)\n!BSphereModel(s)\n!ODEBoxModel(s)\n!ODESphereModel(s)\n!ODECylinderModel(s)\n"
    "!ODEConeModel(s)\n!DefaultModel(s)\n!DefaultMaterial(s)\n!MonitorTextures(s)\n"
    "MonitorTextures(\"textures\")\n";

// The debug line and point materials every start-up loads.
inline const char kLineMaterial[] = "Shader() { Stream(\"color\", 0) Pass() { } }\r\n";
inline const char kPointMaterial[] = "Shader() { Stream(\"color\", 0) Pass() { } }\r\n";

inline void RendererTest::SetUp() {
  DataDirTest::SetUp();
  headless::ResetWin32();
  // No faults or records of an earlier test's device.
  d3d9record::Reset(d3d9record::DefaultConfig());
  // The processor measurement waits on the clock.
  headless::SetClockMode(headless::ClockMode::Auto);
  headless::SetClockStepPerRead(1000000);
  FS_add_source("", 1, 1, 1);
  Write("r_device.scr", kDeviceScript);
  Write("r_init.scr", kInitScript);
  Write("line.mat", kLineMaterial);
  Write("point.mat", kPointMaterial);
}

inline void RendererTest::TearDown() {
  Stop();
  EXPECT_EQ(g_pD3DDevice, nullptr);
  EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 0);
  headless::ResetWin32();
  DataDirTest::TearDown();
}

inline void RendererTest::Write(const std::string& name, const std::string& text) { testkit::WriteFile(Path(name), text); }

inline HWND RendererTest::Window() {
  if (window_) return window_;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RendererTest";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, "RendererTest", "renderer", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                            nullptr, nullptr);
  return window_;
}

inline void RendererTest::StartRecording(const d3d9record::Config& config) {
  testkit::UseRecordingD3D9(config);
  ASSERT_TRUE(r_Initialize(false));
  ASSERT_NE(g_pD3DRenderer, nullptr);
}

inline bool RendererTest::StartDevice(int width, int height, int bpp, int msaa, int flags,
                               const d3d9record::Config& config) {
  StartRecording(config);
  if (!g_pD3DRenderer) return false;
  return g_pD3DRenderer->Initialize(Window(), width, height, bpp, msaa, flags);
}

inline std::string RendererTest::Log() const {
  return testkit::PathExists(Path("crash.log")) ? testkit::ReadFile(Path("crash.log")) : std::string();
}

inline void RendererTest::Stop() {
  if (g_pRenderer) g_pRenderer->Shutdown();
  r_Shutdown();
}

inline d3d9record::Config ConfigWithModes(const std::vector<D3DDISPLAYMODE>& modes) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.modes.clear();
  config.defaultModes = modes;
  return config;
}

inline int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

}  // namespace renderer_test
