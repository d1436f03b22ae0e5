// One pass of the play loop (the queue emptied, the clock read, the film
// applied at the new time, two attached views following its camera) over a
// film of 100 actor tracks beside the same pass over one track.
#include <benchmark/benchmark.h>

#include <memory>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "platform/win32/clock.h"
#include "platform/win32/messages.h"
#include "plugins/zozur/bench/bench_timeline.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace {

struct PlayFixture {
  explicit PlayFixture(int actors) {
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    editorhost::FilmTable& films = editor.host->scene().films();
    IEngineFilm* film = films.GetFilm(plugin.AddFilm());
    film->length = 1000.0f;
    CFilmKeyFactory& factory = films.factory;
    for (int i = 0; i < actors; ++i) {
      editorhost::SceneObject* object = editor.host->scene().AddSceneObject("actor", "MeshObject2", editorhost::KIND_MODEL);
      CFilmTrack* track = film->CreateActorTrack();
      track->SetActor(object, false);
      for (int k = 0; k < 4; ++k) {
        CFilmKey* key = factory.CreateKey(FILMKEY_POSITION);
        key->SetTime(static_cast<float>(k * 10));
        key->SetValue(Vector3{static_cast<float>(k), 0, static_cast<float>(i)});
        track->AddKey(key);
      }
      film->AddTrack(track);
    }
    // The level track's camera key and its camera, seen by views 0 and 1.
    CFilmTrack* level = film->tracks[0];
    CFilmKey* key = factory.CreateKey(FILMKEY_CAMERA);
    key->SetTime(0);
    key->SetEndTime(1000);
    key->cameraName = "Cam1";
    level->AddKey(key);
    CFilmTrack* camera = film->CreateCameraTrack();
    camera->cameraName = "Cam1";
    film->AddTrack(camera);
    plugin.SetCurrentFilm(film);
    plugin.AttachMovie(0);
    plugin.AttachMovie(1);
  }
  BenchEditor editor;
};

void BM_PlayPass(benchmark::State& state) {
  PlayFixture fixture(static_cast<int>(state.range(0)));
  Zozur::IPluginImpl& plugin = Zozur::Plugin();
  headless::SetClockMode(headless::ClockMode::Manual);
  headless::SetWatchdog(0, 0);  // the loop turns as often as the benchmark asks
  float time = 0.0f;
  for (auto _ : state) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    headless::AdvanceClock(1000000);
    benchmark::DoNotOptimize(timeGetTime());
    time = time < 900.0f ? time + 0.001f : 0.0f;
    plugin.SetCurrentTime(time, false);
  }
  headless::SetClockMode(headless::ClockMode::Real);
}
BENCHMARK(BM_PlayPass)->Arg(1)->Arg(100);

}  // namespace
