// The rows of a film of 200 tracks built from scratch: with 20,000 keys
// beside the same tracks without keys.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "platform/win32/msgbox.h"
#include "plugins/zozur/bench/bench_timeline.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "shared/plugin/plugin_module.h"

namespace {

constexpr int kCameras = 8;
constexpr int kActors = 191;  // with the cameras and the level track: 200 tracks
constexpr int kKeysPerTrack = 100;

struct SetFilmFixture {
  explicit SetFilmFixture(bool withKeys) {
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    editorhost::FilmTable& films = editor.host->scene().films();
    film = films.GetFilm(plugin.AddFilm());
    film->length = 1000.0f;
    factory = &films.factory;
    for (int i = 0; i < kCameras; ++i) {
      CFilmTrack* camera = film->CreateCameraTrack();
      camera->cameraName = "Cam" + std::to_string(i);
      film->AddTrack(camera);
    }
    for (int i = 0; i < kActors; ++i) {
      editorhost::SceneObject* object =
          editor.host->scene().AddSceneObject("actor" + std::to_string(i), "MeshObject", editorhost::KIND_MODEL);
      CFilmTrack* track = film->CreateActorTrack();
      track->SetActor(object, false);
      film->AddTrack(track);
    }
    if (withKeys)
      for (CFilmTrack* track : film->tracks) Fill(track);
    plugin.SetCurrentFilm(film);
    frame.Create(nullptr, "scenario", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 600), nullptr, 0);
    ctrl = std::make_unique<Zozur::CZozurMainCtrl>();
    ctrl->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 600), &frame, 1);
    headless::ClearMessageBoxes();
  }
  ~SetFilmFixture() {
    ctrl.reset();
    frame.DestroyWindow();
  }
  // 100 keys of the kinds the track's class holds, 5 s apart.
  void Fill(CFilmTrack* track) {
    static const int kLevel[] = {FILMKEY_CAMERA, FILMKEY_SOUND, FILMKEY_FLAGS, FILMKEY_FX_RAIN};
    static const int kObject[] = {FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE, FILMKEY_ANIMATION,
                                  FILMKEY_SOUND};
    static const int kLight[] = {FILMKEY_POSITION, FILMKEY_FLAGS};
    static const int kCamera[] = {FILMKEY_CAMERA_POSITION, FILMKEY_TARGET_POSITION, FILMKEY_ROLL, FILMKEY_FOV};
    const int* kinds = kObject;
    int count = 5;
    if (track->trackClass == FILMTRACK_LEVEL) kinds = kLevel, count = 4;
    if (track->trackClass == FILMTRACK_GL_LIGHT) kinds = kLight, count = 2;
    if (track->trackClass == FILMTRACK_CAMERA) kinds = kCamera, count = 4;
    for (int k = 0; k < kKeysPerTrack; ++k) {
      CFilmKey* key = factory->CreateKey(kinds[k % count]);
      key->SetTime(static_cast<float>(k / count) * 5.0f);
      key->SetEndTime(static_cast<float>(k / count) * 5.0f + 2.0f);
      if (key->kind == FILMKEY_CAMERA) key->lane = k % 3;
      track->AddKey(key);
    }
  }
  BenchEditor editor;
  IEngineFilm* film = nullptr;
  CFilmKeyFactory* factory = nullptr;
  CWnd frame;
  std::unique_ptr<Zozur::CZozurMainCtrl> ctrl;
};

void SetFilm(benchmark::State& state, bool withKeys) {
  SetFilmFixture fixture(withKeys);
  size_t keys = 0;
  for (CFilmTrack* track : fixture.film->tracks) keys += track->keys.size();
  for (auto _ : state) {
    fixture.ctrl->SetFilm(fixture.film, true);
    benchmark::DoNotOptimize(fixture.ctrl->AllRows().size());
  }
  state.counters["tracks"] = static_cast<double>(fixture.film->tracks.size());
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["rows"] = static_cast<double>(fixture.ctrl->AllRows().size());
}

void BM_SetFilm_Keys(benchmark::State& state) { SetFilm(state, true); }
void BM_SetFilm_Empty(benchmark::State& state) { SetFilm(state, false); }

BENCHMARK(BM_SetFilm_Keys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFilm_Empty)->Unit(benchmark::kMillisecond);

}  // namespace
