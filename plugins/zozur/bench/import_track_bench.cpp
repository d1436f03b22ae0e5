// Importing a ".track" file of 10,000 or 1,000,000 position keys into an
// actor's track (drop, load, add, the rows built again), the keys' times
// rising as an export writes them or falling, beside writing the same keys
// with the key track's own save alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "platform/filesystem/filesystem.h"
#include "platform/host/film.h"
#include "platform/win32/msgbox.h"
#include "plugins/zozur/bench/bench_timeline.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_files.h"
#include "shared/file/file.h"

namespace {

constexpr size_t kHeaderBytes = 16, kKeyBytes = 52;  // kind, "MKTR", kind, count; one key

// The film's actor track with `keys` position keys, its rows, and the keys
// exported to a ".track" file in a scratch folder (with falling times when
// asked: the same records, last first).
struct ImportFixture {
  ImportFixture(int keys, bool falling) {
    std::string pattern = "/tmp/zozur_import_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    FS_add_source(folder.c_str(), 1, 1, 1);
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    editorhost::FilmTable& films = editor.host->scene().films();
    film = films.GetFilm(plugin.AddFilm());
    film->length = 0.05f * static_cast<float>(keys);
    editorhost::SceneObject* object = editor.host->scene().AddSceneObject("actor", "Model", editorhost::KIND_MODEL);
    track = film->CreateActorTrack();
    track->SetActor(object, false);
    film->AddTrack(track);
    for (int k = 0; k < keys; ++k) {
      CFilmKey* key = films.factory.CreateKey(FILMKEY_POSITION);
      key->SetTime(0.05f * static_cast<float>(k));
      key->SetEndTime(key->time);
      key->value = {static_cast<float>(k), 1.0f, 2.0f};
      track->AddKey(key);
    }
    plugin.SetCurrentFilm(film);
    frame.Create(nullptr, "scenario", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 600), nullptr, 0);
    ctrl = std::make_unique<Zozur::CZozurMainCtrl>();
    ctrl->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 600), &frame, 1);
    headless::ClearMessageBoxes();
    ctrl->SetFilm(film, true);
    path = folder + "/positions.track";
    std::string error;
    if (Zozur::ExportTrackFile(path, track, FILMKEY_POSITION, &error) != Zozur::TrackFileResult::kDone) std::abort();
    if (falling) Reverse();
  }
  ~ImportFixture() {
    ctrl.reset();
    frame.DestroyWindow();
    std::filesystem::remove_all(folder);
  }
  void Reverse() {
    std::vector<uint8_t> bytes, reversed;
    if (!fs::read(path.c_str(), &bytes)) std::abort();
    reversed.assign(bytes.begin(), bytes.begin() + kHeaderBytes);
    for (size_t at = bytes.size(); at >= kHeaderBytes + kKeyBytes; at -= kKeyBytes)
      reversed.insert(reversed.end(), bytes.begin() + static_cast<long>(at - kKeyBytes),
                      bytes.begin() + static_cast<long>(at));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(reversed.data(), 1, reversed.size(), out) != reversed.size()) std::abort();
    std::fclose(out);
  }
  BenchEditor editor;
  std::string folder;
  std::string path;
  IEngineFilm* film = nullptr;
  CFilmTrack* track = nullptr;
  CWnd frame;
  std::unique_ptr<Zozur::CZozurMainCtrl> ctrl;
};

// A line of /proc/self/status ("VmRSS", "VmHWM") in megabytes.
double StatusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::strlen(field), field) == 0 && line[std::strlen(field)] == ':')
      return std::atof(line.c_str() + std::strlen(field) + 1) / 1024.0;
  return 0.0;
}

// Starts a new peak of resident memory (VmHWM).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Import(benchmark::State& state, bool falling) {
  ImportFixture fixture(static_cast<int>(state.range(0)), falling);
  const double fixture_MB = StatusMegabytes("VmRSS");
  ResetPeak();
  std::string error;
  for (auto _ : state) {
    if (Zozur::ImportTrackFile(fixture.path, fixture.track, FILMKEY_POSITION, &error) !=
        Zozur::TrackFileResult::kDone)
      state.SkipWithError("import failed");
    fixture.ctrl->SetFilm(fixture.film, true);
  }
  state.counters["keys"] = static_cast<double>(fixture.track->keys.size());
  // Resident memory with the fixture's keys and rows, and the peak while importing.
  state.counters["fixture_MB"] = fixture_MB;
  state.counters["peak_MB"] = StatusMegabytes("VmHWM");
}

void BM_ImportTrack(benchmark::State& state) { Import(state, false); }
void BM_ImportTrackFalling(benchmark::State& state) { Import(state, true); }

void BM_SaveKeyTrack(benchmark::State& state) {
  ImportFixture fixture(static_cast<int>(state.range(0)), false);
  const std::string path = fixture.folder + "/saved.track";
  for (auto _ : state) {
    fs::file file;
    file.Open(path.c_str(), 1);
    fixture.track->keyTracks[FILMKEY_POSITION]->Save(&file, 0);
    file.Close();
  }
  state.counters["keys"] = static_cast<double>(fixture.track->keys.size());
}

BENCHMARK(BM_ImportTrack)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTrackFalling)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveKeyTrack)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
