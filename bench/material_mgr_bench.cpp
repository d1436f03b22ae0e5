// LoadMaterial of a name already loaded, with 10 and with 1,000 materials
// listed: the look-up should not grow with the list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/var_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "platform/filesystem/filesystem.h"

namespace {

// Times LoadMaterial for a name that is already loaded, with the list holding either 10 or 1,000
// materials, so the two figures can be compared.
void BM_LoadListedMaterial(benchmark::State& state) {
  const int listed = static_cast<int>(state.range(0));
  // Each list size gets its own folder, so the run with 10 files and the run with 1,000 files
  // never share files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("material_mgr_bench_" + std::to_string(listed));
  std::filesystem::create_directories(dir);
  for (int i = 0; i < listed; ++i)
    std::ofstream(dir / ("m" + std::to_string(i) + ".mat")) << "Shader() { Cull(\"cw\") Pass() { } }\r\n";
  FS_init();
  // The folder becomes the file system's source, which is how LoadMaterial finds the files by bare
  // name.
  FS_add_source(dir.string().c_str(), 0, 0, 0);
  CVarMgr::Create();
  {
    CMaterialMgr mgr;
    mgr.Init();
    for (int i = 0; i < listed; ++i) mgr.LoadMaterial(("m" + std::to_string(i) + ".mat").c_str(), -1, false);
    // The timed look-up only means something if every file made it into the list, so a short list
    // skips the run.
    if (static_cast<int>(mgr.Materials().size()) != listed) state.SkipWithError("a material did not load");
    // Picks a name from the middle of the list: listed 10 gives m5.mat, and listed 1000 gives
    // m500.mat.
    const std::string name = "m" + std::to_string(listed / 2) + ".mat";
    for (auto _ : state) {
      SMaterial* material = mgr.LoadMaterial(name.c_str(), -1, false);
      benchmark::DoNotOptimize(material);
      // Each load inside the loop is matched by one release in the same iteration.
      mgr.ReleaseMaterial(material);
    }
    // Iterates over a copy of the list, so the loop does not depend on whether ReleaseMaterial
    // changes the manager's own list.
    for (SMaterial* material : std::vector<SMaterial*>(mgr.Materials())) mgr.ReleaseMaterial(material);
    mgr.Shutdown();
  }
  CVarMgr::Destroy();
  FS_init();
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadListedMaterial)->Arg(10)->Arg(1000);

}  // namespace
