// The renderer started once on the recording device, for benchmarks and fuzz
// targets (no GoogleTest): a scratch folder mounted (the current folder stays
// as it is) with the two configuration scripts, a headless window, and no
// call records kept.
#pragma once

#include <cstdio>
#include <string>

#include "engine/renderer/renderer_d3d.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/d3d9record/record.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/window.h"

namespace recording_renderer {

// The path of the scratch folder's file `name`.
inline std::string Path(const std::string& name) { return FuzzScratchFolder("recording_renderer") + "/" + name; }

// Writes `text` as the scratch folder's file `name`; false when it cannot.
inline bool WriteText(const std::string& name, const std::string& text) {
  FILE* f = std::fopen(Path(name).c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

// Writes the two configuration scripts and the line and point materials into
// the mounted scratch folder; the clock moves by itself, as the processor
// measurement waits on it.
inline bool PrepareFolder() {
  if (!WriteText("r_device.scr", "!Vendor(i)\n!Device(i)\n!Tweak(s)\nVendor(0)\n{\n  Device(0)\n  {\n  }\n}\n"))
    return false;
  WriteText("r_init.scr",
            "!BBoxModel(s)\n!BSphereModel(s)\n!ODEBoxModel(s)\n!ODESphereModel(s)\n!ODECylinderModel(s)\n"
            "!ODEConeModel(s)\n!DefaultModel(s)\n!DefaultMaterial(s)\n!MonitorTextures(s)\n"
            "MonitorTextures(\"textures\")\n");
  WriteText("line.mat", "Shader() { Stream(\"color\", 0) Pass() { } }\r\n");
  WriteText("point.mat", "Shader() { Stream(\"color\", 0) Pass() { } }\r\n");
  headless::SetClockMode(headless::ClockMode::Auto);
  headless::SetClockStepPerRead(1000000);
  return true;
}

// r_Initialize(nullDevice) and Initialize for 800 x 600 on a headless window.
inline bool StartRenderer(bool nullDevice) {
  if (!r_Initialize(nullDevice)) return false;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RecordingRenderer";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "RecordingRenderer", "renderer", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
  return g_pD3DRenderer->Initialize(window, 800, 600, 32, 0, 0);
}

// True when the renderer runs on the recording device; later calls answer
// the first one.
inline bool Start() {
  static const bool started = [] {
    if (!PrepareFolder()) return false;
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.keepRecords = false;
    d3d9record::Reset(config);
    headless::RegisterModule("d3d9.dll",
                             {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&d3d9record::Direct3DCreate9)}});
    return StartRenderer(false);
  }();
  return started;
}

}  // namespace recording_renderer
