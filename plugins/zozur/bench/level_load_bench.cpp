// Loading a level whose film plug-in data holds 200 films' settings, 50
// camera records and 500 actors with film parameters, beside loading the
// same level saved without the plug-in's chunks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace {

// Builds a level with the plug-in's data, saves it once with the plug-in loaded and once after
// unloading it, then loads the plug-in again so both benchmarks run with it present.
struct LevelFixture {
  LevelFixture() {
    // The function-local static attaches the module's resources once per process and detaches them
    // at exit, so every fixture shares one attachment.
    static const struct Module {
      Module() { Plugin_AttachModule(&Zozur::kResources); }
      ~Module() { Plugin_DetachModule(); }
    } module;
    host = std::make_unique<editorhost::EditorHost>();
    host->recording = false;
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    Plugin_InitializeMe(plugin, host.get(), 3, &host->scene());
    editorhost::LoadedPlugin* loaded = host->AddInProcess(&plugin, "Zozur", 3);
    host->NewLevel();
    for (int i = 0; i < Zozur::ZOZUR_FILM_COUNT; ++i) plugin.AddFilm();
    for (int i = 0; i < 50; ++i) {
      Zozur::CPluginZozurParams record;
      // Each of the 50 records sets Movie1 to Movie4 with the camera name "Camera<i>".
      for (int f = 0; f < 4; ++f) record.Set("Movie" + std::to_string(f + 1), nullptr, 1, -1, "Camera" + std::to_string(i));
      plugin.AddZozurParamsRecord(record);
    }
    for (int i = 0; i < 500; ++i) {
      const std::string name = "actor" + std::to_string(i);
      editorhost::SceneObject* object = host->scene().AddSceneObject(name, "Model", editorhost::KIND_MODEL);
      Zozur::CPluginZozurParams* params = plugin.CreateZozurParams(object);
      // (i + f) % 200 + 1 spreads each actor over four movies: actor 199 with f = 3 gives 202 %
      // 200 + 1 = 3, so "Movie3".
      for (int f = 0; f < 4; ++f) params->Set("Movie" + std::to_string((i + f) % 200 + 1), nullptr, 0, -1, name);
    }
    // The process id in the name keeps parallel runs from sharing files.
    withChunks = "/tmp/zozur_level_bench_" + std::to_string(getpid()) + ".lvl";
    without = withChunks + ".plain";
    // This order matters: the first save writes the plug-in's chunks, and the save after Unload
    // writes the level without them.
    host->SaveLevel(withChunks.c_str());
    host->Unload(loaded);
    host->SaveLevel(without.c_str());
    // Unloading dropped the plug-in from the host, so it is initialised and added again before the
    // load loops.
    Plugin_InitializeMe(plugin, host.get(), 3, &host->scene());
    host->AddInProcess(&plugin, "Zozur", 3);
  }
  ~LevelFixture() {
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    // The plug-in is reset and its host pointers dropped here, before the host member is destroyed
    // after this body; then both level files are removed.
    plugin.OnNew();
    plugin.DropHostPointers();
    std::remove(withChunks.c_str());
    std::remove(without.c_str());
  }
  std::unique_ptr<editorhost::EditorHost> host;
  std::string withChunks, without;
};

void LoadLoop(benchmark::State& state, bool chunks) {
  LevelFixture fixture;
  const std::string& path = chunks ? fixture.withChunks : fixture.without;
  // Every iteration loads the same file into the same host; DoNotOptimize keeps LoadLevel's result
  // from being discarded.
  for (auto _ : state) benchmark::DoNotOptimize(fixture.host->LoadLevel(path.c_str()));
}

void BM_LevelLoadWithFilmChunks(benchmark::State& state) { LoadLoop(state, true); }
void BM_LevelLoadWithoutFilmChunks(benchmark::State& state) { LoadLoop(state, false); }

BENCHMARK(BM_LevelLoadWithFilmChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelLoadWithoutFilmChunks)->Unit(benchmark::kMillisecond);

}  // namespace
