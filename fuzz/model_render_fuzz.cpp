// Fuzz target: a 3DA file loaded as a model through the model manager, with
// the renderer started once on the software device over a copy of the
// sample data (its scripts, materials and textures), then drawn in two
// frames from the viewer's start camera: at the start of the animation and
// half-way (Render, FlushRenderList, Present).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/renderer/camera.h"
#include "engine/renderer/renderer_d3d.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/d3d9soft/soft.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/window.h"
#include "shared/log/engine_exception.h"

namespace {

// A small window keeps each software frame cheap.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

bool StartRenderer() {
  const std::string& folder = FuzzScratchFolder("model_render_fuzz");
  std::error_code error;
  std::filesystem::copy(TAVISK_DATA_DIR, folder, std::filesystem::copy_options::recursive, error);
  if (error) return false;
  headless::SetClockMode(headless::ClockMode::Auto);
  headless::SetClockStepPerRead(1000000);
  d3d9record::Config config = d3d9soft::SoftConfig();
  config.keepRecords = false;
  d3d9soft::Reset(config);  // no PNG, no window
  headless::RegisterModule("d3d9.dll", {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&d3d9record::Direct3DCreate9)}});
  if (!r_Initialize(false)) return false;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ModelRenderFuzz";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "ModelRenderFuzz", "model", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                                nullptr, nullptr, nullptr);
  const bool initialized = g_pD3DRenderer->Initialize(window, kWidth, kHeight, 32, 0, 0);
  // Shut down at exit as the viewer does, so that nothing is left for the
  // leak check; registered last, so it runs before the platform's state goes.
  std::atexit([] {
    if (g_pRenderer) g_pRenderer->Shutdown();
    r_Shutdown();
  });
  return initialized;
}

void DrawFrame(CFile3DA* model, float time) {
  static CCamera camera;
  Matrix4 view = IdentityMatrix;
  view.m[3][1] = 100.0f;
  view.m[3][2] = 250.0f;
  const float t = 0.7f;  // tan of half of 70 degrees
  camera.SetPerspective(-t, t, -t * kHeight / kWidth, t * kHeight / kWidth, 1.0f, 5000.0f);
  camera.SetFromMatrix(&view, false);
  g_pRenderer->BeginFrame();
  g_pRenderer->m_pCamera = &camera;
  g_pRenderer->m_uMatrixDirty |= r_CAMERA_CHANGED;
  model->Render(time, nullptr, nullptr, 0);
  g_pRenderer->FlushRenderList(true);
  g_pRenderer->EndFrame();
  g_pRenderer->Present(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartRenderer();
  if (!started) return 0;
  const std::string path = FuzzScratchFolder("model_render_fuzz") + "/input.3da";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  CFile3DA* model = nullptr;
  try {
    model = g_File3DAMgr.LoadFile("input.3da", 0, -1, 0, 0);
    if (model) {
      DrawFrame(model, 0.0f);
      DrawFrame(model, 0.5f * static_cast<float>(model->AnimationLength()));
    }
  } catch (const CEngineException&) {
  }
  if (model) g_File3DAMgr.ReleaseFile(model);
  return 0;
}
