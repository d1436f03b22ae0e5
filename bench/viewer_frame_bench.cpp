// The viewer's frame in-process on a copy of the sample data.
//   BM_ViewerFrame/0: OnPain for the sample model (models/tank.3da) on the
//   null device registered as "d3d9.dll" (frames/s): the engine's own cost
//   per frame (sort, commit, dynamic lines).
//   BM_ViewerFrame/1: the same for a generated model of 200 meshes.
//   BM_ViewerStateCache: one steady frame of the sample model on the
//   recording device; counters: device calls per frame, calls per draw and
//   redundant sets (a render, sampler or stage state, texture, stream,
//   indices or declaration set to the value already current).
//   BM_ViewerFrameSoft: OnPain for the animated sample (models/arm.3da) on
//   the software device at 800 x 600, PNG output off, one thread; counters:
//   frames/s, a clear and Present alone on the same device (ms), and the
//   frame's time in those (goal: at most 10).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/dx_wrapper.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/viewer/viewer_frame.h"
#include "platform/d3d9record/record.h"
#include "platform/d3d9soft/soft.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/reset.h"

namespace {

namespace fs = std::filesystem;

IDirect3D9* WINAPI NullDirect3DCreate9(UINT) { return new CDirect3D9Wrapper(); }

// A fresh folder with the sample data and the generated model, made current.
bool PrepareFolder() {
  char folder[] = "/tmp/viewer_frame_benchXXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return false;
  fs::copy(TAVISK_DATA_DIR, folder, fs::copy_options::recursive);
  Test3DAWriter writer;
  writer.AddMaterial("default.mat");
  for (int i = 0; i < 200; ++i) {
    Test3DAWriter::Node node;
    node.name = "Mesh" + std::to_string(i) + "_0";
    Test3DAWriter::SubMesh mesh;
    mesh.vertexCount = 3;
    const float x = float(i % 20) * 10.0f, z = float(i / 20) * 10.0f;
    mesh.positions = {x, 0, z, x + 5, 0, z, x, 5, z};
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh.list = {0, 1, 2};
    node.subMeshes.push_back(mesh);
    node.boxB[0] = node.boxB[1] = node.boxB[2] = 1.0f;
    writer.AddNode(node);
  }
  Test3DAWriter::WriteFile(writer.Build(), "models/many.3da");
  return true;
}

bool Prepared() {
  static const bool prepared = PrepareFolder();
  return prepared;
}

// The viewer made and created on `model` with `create` as "d3d9.dll" on a
// fresh platform; null when it did not start.
ViewerFrame_c* StartViewer(const char* model, IDirect3D9*(WINAPI* create)(UINT)) {
  headless::ResetWin32();
  headless::SetClockMode(headless::ClockMode::Auto);
  headless::SetClockStepPerRead(1000000);
  headless::RegisterModule("d3d9.dll", {{"Direct3DCreate9", reinterpret_cast<FARPROC>(create)}});
  static std::string commandLine;
  commandLine = model;
  CreateMainFrame();
  auto* frame = static_cast<ViewerFrame_c*>(g_pMainFrame);
  frame->m_szCommandLine = commandLine.c_str();
  if (!frame->Create(GetModuleHandleA(nullptr)) || frame->m_uErrorFlag) {
    std::fprintf(stderr, "viewer: %u %s\n", frame->m_uErrorFlag, frame->m_szError);
    return nullptr;
  }
  return frame;
}

void StopViewer() {
  if (!g_pMainFrame) return;
  DestroyWindow(g_pMainFrame->m_hWnd);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  delete g_pMainFrame;
  g_pMainFrame = nullptr;
}

void BM_ViewerFrame(benchmark::State& state) {
  if (!Prepared()) {
    state.SkipWithError("no folder");
    return;
  }
  ViewerFrame_c* frame = StartViewer(state.range(0) ? "models/many.3da" : "models/tank.3da", &NullDirect3DCreate9);
  if (!frame) {
    state.SkipWithError("viewer did not start");
    StopViewer();
    return;
  }
  for (auto _ : state) frame->OnPain();
  if (frame->m_bDeviceLost || frame->m_uErrorFlag) state.SkipWithError("the device was lost");
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  StopViewer();
}
BENCHMARK(BM_ViewerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The key of a state set (what it sets) and its value, from the call text.
bool SplitStateSet(const d3d9record::Call& call, std::string* key, std::string* value) {
  static const std::map<std::string, int> keyed = {
      {"SetRenderState", 1}, {"SetSamplerState", 2}, {"SetTextureStageState", 2}, {"SetTexture", 1},
      {"SetStreamSource", 1}, {"SetIndices", 0},      {"SetVertexDeclaration", 0}};
  const auto at = keyed.find(call.method);
  if (at == keyed.end()) return false;
  size_t split = 0;
  for (int i = 0; i < at->second; ++i) {
    split = call.args.find(", ", split);
    if (split == std::string::npos) return false;
    split += 2;
  }
  *key = call.method + ":" + call.args.substr(0, split);
  *value = call.args.substr(split);
  return true;
}

void BM_ViewerStateCache(benchmark::State& state) {
  if (!Prepared()) {
    state.SkipWithError("no folder");
    return;
  }
  d3d9record::Reset(d3d9record::DefaultConfig());
  ViewerFrame_c* frame = StartViewer("models/tank.3da", &d3d9record::Direct3DCreate9);
  if (!frame) {
    state.SkipWithError("viewer did not start");
    StopViewer();
    return;
  }
  double calls = 0, draws = 0, redundant = 0;
  for (auto _ : state) {
    frame->OnPain();  // settles the caches
    std::map<std::string, std::string> current;
    const auto& all = d3d9record::Calls();
    for (const d3d9record::Call& call : all) {
      std::string key, value;
      if (SplitStateSet(call, &key, &value)) current[key] = value;
    }
    const size_t from = all.size();
    frame->OnPain();
    calls = draws = redundant = 0;
    for (size_t i = from; i < d3d9record::Calls().size(); ++i) {
      const d3d9record::Call& call = d3d9record::Calls()[i];
      ++calls;
      if (call.method.rfind("Draw", 0) == 0) ++draws;
      std::string key, value;
      if (!SplitStateSet(call, &key, &value)) continue;
      auto at = current.find(key);
      if (at != current.end() && at->second == value) ++redundant;
      current[key] = value;
    }
  }
  state.counters["calls/frame"] = calls;
  state.counters["calls/draw"] = draws ? calls / draws : 0;
  state.counters["draws/frame"] = draws;
  state.counters["redundant/frame"] = redundant;
  StopViewer();
}
BENCHMARK(BM_ViewerStateCache)->Iterations(3)->Unit(benchmark::kMillisecond);

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ViewerFrameSoft(benchmark::State& state) {
  if (!Prepared()) {
    state.SkipWithError("no folder");
    return;
  }
  d3d9record::Config config = d3d9soft::SoftConfig();
  config.keepRecords = false;
  d3d9soft::Reset(config);  // no PNG, no window
  ViewerFrame_c* frame = StartViewer("models/arm.3da", &d3d9record::Direct3DCreate9);
  if (!frame || !g_pD3DDevice) {
    state.SkipWithError("viewer did not start");
    StopViewer();
    return;
  }
  // The viewer's own clear (colour and depth) and a Present, nothing drawn.
  constexpr int kClears = 20;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kClears; ++i) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF333A33, 1.0f, 0);
    g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const double clear = SecondsSince(start) / kClears;
  start = std::chrono::steady_clock::now();
  for (auto _ : state) frame->OnPain();
  const double perFrame = SecondsSince(start) / static_cast<double>(state.iterations());
  if (frame->m_bDeviceLost || frame->m_uErrorFlag) state.SkipWithError("the device was lost");
  if (d3d9soft::UnsupportedCount()) state.SkipWithError("the frame met unsupported states");
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["clear+present ms"] = clear * 1e3;
  state.counters["x clear+present"] = perFrame / clear;
  StopViewer();
  d3d9record::Reset(d3d9record::DefaultConfig());
}
BENCHMARK(BM_ViewerFrameSoft)->Unit(benchmark::kMillisecond);

}  // namespace
