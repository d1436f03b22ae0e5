// Film time and playback: the play loop on the virtual clock, frames,
// camera names, attached views and camera frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "plugins/zozur/tests/fakes.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "shared/math/matrix4.h"

namespace {

using testing_zozur::FakeScenario;
using testing_zozur::ZozurTest;
using editorhost::SceneObject;

enum { WM_TEST_STOP = WM_APP + 1, WM_TEST_PLAY, WM_TEST_NO_FILM };

// A window whose commands reach the plug-in, counting the keys it sees.
struct TestWindow {
  static int keyDowns;
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_KEYDOWN:
        ++keyDowns;
        return 0;
      case WM_TEST_STOP:
        Zozur::Plugin().StopMovie();
        return 0;
      case WM_TEST_PLAY:
        Zozur::Plugin().PlayMovie(0);
        return 0;
      case WM_TEST_NO_FILM:
        Zozur::Plugin().SetCurrentFilm(nullptr);
        return 0;
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }
  TestWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = "ZozurPlayTestWindow";
    RegisterClassA(&windowClass);
    keyDowns = 0;
    handle = CreateWindowExA(0, "ZozurPlayTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~TestWindow() { DestroyWindow(handle); }
  HWND handle;
};
int TestWindow::keyDowns = 0;

class PlaybackTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    plugin().SetScenarioLink(&scenario);
  }
  // Auto clock from `startMs`, 500 ms a read.
  void StartClock(int64_t startMs) {
    headless::SetClockMode(headless::ClockMode::Auto);
    headless::SetClock(startMs * 1000000);
    headless::SetClockStepPerRead(500 * 1000000LL);
  }
  FakeScenario scenario;
};

TEST_F(PlaybackTest, SnapToFrameTable) {
  const struct {
    int fps;
    float time;
    float snapped;
  } cases[] = {{30, 1.01f, 1.0f},  {30, 1.06f, 1.0666667f}, {30, 1.0f, 1.0f},  {30, -0.01f, 0.0f},
               {0, 2.9f, 2.0f},    {25, 0.02f, 0.0f},       {25, 0.021f, 0.04f}};
  for (const auto& c : cases) {
    plugin().SetFrameRate(c.fps);
    EXPECT_NEAR(plugin().SnapToFrame(c.time), c.snapped, 1e-5f) << c.fps << " fps, " << c.time;
  }
}

TEST_F(PlaybackTest, PlaysFromTheFilmTimeToItsEnd) {
  NewFilm(10);
  plugin().SetCurrentTime(2.5f, false);
  StartClock(1000);
  host->ClearRecords();
  scenario.shownTimes.clear();
  plugin().PlayMovie(0);
  std::vector<float> expected;
  for (float t = 3.0f; t <= 10.0f; t += 0.5f) expected.push_back(t);
  std::vector<float> applied;
  for (const auto& set : SetTimes()) applied.push_back(set.first);
  EXPECT_EQ(applied, expected);
  EXPECT_EQ(scenario.shownTimes, expected);
  // Each step passes the time before it: events between the two fire.
  EXPECT_EQ(SetTimes()[0].second, 2.5f);
  EXPECT_EQ(SetTimes()[1].second, 3.0f);
  EXPECT_EQ(Count("IEngineFilm::Stop"), 1);
  EXPECT_FALSE(plugin().IsPlaying());
  EXPECT_EQ(plugin().GetFilmTime(), 10.0f);
  EXPECT_EQ(plugin().GetCurrentFilm()->validated, 1);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(PlaybackTest, ClockWrapDoesNotStopThePlay) {
  for (int64_t start : {int64_t{0x7FFFFF00}, int64_t{0xFFFFFE00}}) {
    NewFilm(10);
    plugin().SetCurrentTime(0, false);
    StartClock(start);
    host->ClearRecords();
    plugin().PlayMovie(0);
    const auto times = SetTimes();
    ASSERT_EQ(times.size(), 20u) << std::hex << start;
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i].first, times[i - 1].first);
    EXPECT_EQ(plugin().GetFilmTime(), 10.0f);
    headless::SetClockStepPerRead(0);
  }
}

TEST_F(PlaybackTest, InterruptionsStopThePlay) {
  TestWindow window;
  enum Stop { SPACE, STOP_COMMAND, QUIT, NO_FILM };
  for (Stop stop : {SPACE, STOP_COMMAND, QUIT, NO_FILM}) {
    IEngineFilm* film = NewFilm(10);
    plugin().SetCurrentTime(0, false);
    StartClock(1000);
    int shown = 0;
    scenario.onShowTime = [&](float) {
      if (++shown != 3) return;
      switch (stop) {
        case SPACE:
          PostMessageA(window.handle, WM_KEYDOWN, VK_SPACE, 0);
          break;
        case STOP_COMMAND:
          PostMessageA(window.handle, WM_TEST_STOP, 0, 0);
          PostMessageA(window.handle, WM_KEYDOWN, 'A', 0);  // the batch goes on
          break;
        case QUIT:
          PostQuitMessage(7);
          break;
        case NO_FILM:
          PostMessageA(window.handle, WM_TEST_NO_FILM, 0, 0);
          break;
      }
    };
    host->ClearRecords();
    TestWindow::keyDowns = 0;
    plugin().PlayMovie(0);
    scenario.onShowTime = nullptr;
    headless::SetClockStepPerRead(0);
    EXPECT_FALSE(plugin().IsPlaying()) << stop;
    EXPECT_EQ(SetTimes().size(), 3u) << stop;
    EXPECT_EQ(TestWindow::keyDowns, stop == STOP_COMMAND ? 1 : 0) << stop;
    if (stop != NO_FILM) {
      EXPECT_EQ(plugin().GetFilmTime(), 1.5f) << stop;
    }
    MSG message;
    if (stop == QUIT) {
      ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
      EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
      EXPECT_EQ(message.wParam, 7u);
    }
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << stop;
    plugin().DeleteFilm(film);
  }
  // Without a film the play returns at once.
  host->ClearRecords();
  plugin().PlayMovie(0);
  EXPECT_FALSE(plugin().IsPlaying());
  EXPECT_TRUE(SetTimes().empty());
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(PlaybackTest, NestedPlayEndsTheOuterOne) {
  TestWindow window;
  NewFilm(10);
  plugin().SetCurrentTime(0, false);
  StartClock(1000);
  int shown = 0;
  scenario.onShowTime = [&](float) {
    if (++shown == 2) PostMessageA(window.handle, WM_TEST_PLAY, 0, 0);
  };
  host->ClearRecords();
  plugin().PlayMovie(0);
  scenario.onShowTime = nullptr;
  // The inner play ran to the end; nothing was applied after it.
  EXPECT_FALSE(plugin().IsPlaying());
  EXPECT_EQ(plugin().GetFilmTime(), 10.0f);
  EXPECT_EQ(SetTimes().back().first, 10.0f);
  EXPECT_EQ(Count("IEngineFilm::Stop"), 2);  // the outer stopped by the inner, the inner at the end
}

TEST_F(PlaybackTest, FilmTimePassesThePreviousTimeOnlyWhilePlayingForward) {
  IEngineFilm* film = NewFilm(10);
  // A camera chosen by the level track, seen in the attached view 1.
  CFilmKey* key = AddKey(LevelTrackOf(film), FILMKEY_CAMERA, 0, 10);
  key->cameraName = "Cam1";
  CFilmTrack* camera = film->CreateCameraTrack();
  camera->cameraName = "Cam1";
  camera->fovDeg = 60.0f;
  camera->nearPlane = 2.0f;
  camera->farPlane = 500.0f;
  ASSERT_TRUE(film->AddTrack(camera));
  plugin().AttachMovie(1);
  host->ClearRecords();
  plugin().SetFilmTime(4.0f, 3.0f);  // not playing
  StartClock(1000);
  scenario.onShowTime = [&](float) {
    if (!scenario.onShowTime) return;
    plugin().SetFilmTime(6.0f, 5.0f);  // forward
    plugin().SetFilmTime(5.0f, 6.0f);  // backward
    plugin().StopMovie();
  };
  plugin().PlayMovie(0);
  scenario.onShowTime = nullptr;
  const auto times = SetTimes();
  ASSERT_EQ(times.size(), 4u);
  EXPECT_EQ(times[0], std::make_pair(4.0f, -1.0f));
  EXPECT_EQ(times[1], std::make_pair(6.0f, 5.0f));
  EXPECT_EQ(times[2], std::make_pair(5.0f, -1.0f));
  EXPECT_EQ(Calls({"IEditorApp::BroadcastEvent"}).size(), 4u);
  const auto cameraCalls = Calls({"IEngineCamera::SetState", "IEngineCamera::SetProjection"});
  ASSERT_EQ(cameraCalls.size(), 8u);
  EXPECT_EQ(cameraCalls[0], "IEngineCamera::SetState(1,Cam1)");
  EXPECT_EQ(cameraCalls[1], "IEngineCamera::SetProjection(1,1.0472,2,500,0)");
  EXPECT_FALSE(scene().Camera(1)->top);
  EXPECT_NEAR(scene().Camera(1)->fovDegrees, 60.0f, 1e-4f);
  EXPECT_TRUE(scene().Camera(0)->top);  // not attached
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(PlaybackTest, CameraNameAtATime) {
  IEngineFilm* film = NewFilm(10);
  CFilmTrack* level = LevelTrackOf(film);
  const struct {
    const char* name;
    float start, end;
    int priority;
  } keys[] = {{"A", 0, 5, 10}, {"B", 2, 8, 5}, {"C", 2, 8, 5}, {"D", 0, 9, 2000}};
  for (const auto& k : keys) {
    CFilmKey* key = AddKey(level, FILMKEY_CAMERA, k.start, k.end);
    key->cameraName = k.name;
    key->priority = k.priority;
  }
  const struct {
    float time;
    const char* name;
  } cases[] = {{1, "A"}, {3, "B"}, {5, "B"}, {8.5f, ""}};
  for (const auto& c : cases) {
    std::string name = "x";
    CFilmKey* key = nullptr;
    plugin().GetCameraNameAt(&name, c.time, &key);
    EXPECT_EQ(name, c.name) << c.time;
    EXPECT_EQ(key ? key->cameraName : std::string(), c.name) << c.time;
  }
  plugin().SetCurrentFilm(nullptr);
  std::string name = "x";
  CFilmKey* key = level->keys[0];
  plugin().GetCameraNameAt(&name, 1, &key);
  EXPECT_EQ(name, "");
  EXPECT_EQ(key, nullptr);
}

TEST_F(PlaybackTest, AttachAndDetachFollowTheViewLocks) {
  int view = 0;
  bool attached = false;
  auto ask = [&](int v) {
    attached = !attached;
    view = v;
    plugin().OnRequest(Zozur::PLUGIN_REQUEST_ZOZUR_9, 0, &view, &attached);
    return attached;
  };
  plugin().AttachMovie(0);
  EXPECT_EQ(plugin().AttachedViews(), std::vector<int>{0});
  EXPECT_TRUE(ask(0));
  plugin().AttachMovie(0);  // unlocked and locked again, listed once
  EXPECT_EQ(plugin().AttachedViews(), std::vector<int>{0});
  EXPECT_EQ(scene().Camera(0)->lockOwner, word());
  host->LockView(2, 0x4100);  // another plug-in holds view 2
  plugin().AttachMovie(2);
  EXPECT_EQ(plugin().AttachedViews(), std::vector<int>{0});
  EXPECT_FALSE(ask(2));
  host->ClearRecords();
  plugin().DetachMovie(3);  // not attached
  EXPECT_TRUE(host->calls.empty());
  view = 0;
  plugin().OnRequest(Zozur::PLUGIN_REQUEST_ZOZUR_8, 0, &view, nullptr);
  EXPECT_TRUE(plugin().AttachedViews().empty());
  EXPECT_EQ(scene().Camera(0)->lockOwner, 0u);
  EXPECT_FALSE(ask(0));
  attached = true;
  plugin().OnRequest(Zozur::PLUGIN_REQUEST_ZOZUR_9, 0, nullptr, &attached);
  EXPECT_FALSE(attached);
  EXPECT_EQ(scenario.calls, (std::vector<std::string>{"RefreshViewState", "RefreshViewState", "RefreshViewState"}));
  // Reset forgets the list but keeps the lock.
  plugin().AttachMovie(1);
  plugin().Reset();
  EXPECT_TRUE(plugin().AttachedViews().empty());
  EXPECT_EQ(scene().Camera(1)->lockOwner, word());
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(PlaybackTest, CameraFrameFromTheViewCamera) {
  IEngineFilm* film = NewFilm(10);
  CFilmTrack* track = film->CreateCameraTrack();
  track->cameraName = "Cam1";
  ASSERT_TRUE(film->AddTrack(track));
  SceneObject* linked = scene().AddSceneObject("Bip", "MeshObject", editorhost::KIND_MODEL);
  // Earlier keys at 1.0 linked to an object and an element.
  for (int kind : {FILMKEY_CAMERA_POSITION, FILMKEY_TARGET_POSITION}) {
    CFilmKey* key = AddKey(track, kind, 1.0f, 1.0f);
    key->SetValue(Vector3{0, 0, kind == FILMKEY_CAMERA_POSITION ? 0.0f : 5.0f});
    key->SetLinkObject(linked);
    key->SetLinkMeshElement("Bip01");
  }
  // View 1 looks from (1, 2, 3) along -z.
  const float from[3] = {1, 2, 3}, to[3] = {1, 2, -7};
  editorhost::LookAt(*scene().Camera(1), from, to);
  plugin().CreateCameraFrame(track, 4.0f, 1);
  ASSERT_EQ(track->keys.size(), 4u);
  CFilmKey* position = track->GetCameraKeyAt(4.0f);
  CFilmKey* target = track->GetTargetKeyAt(4.0f);
  ASSERT_NE(position, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(position->position.IsNear(Vector3{1, 2, 3}, 1e-5f))
      << position->position.x << " " << position->position.y << " " << position->position.z;
  // The distance of the earlier position and target (5) along the view
  // (-row 2 of the camera's world, (0, 0, -1)): in front of the view.
  EXPECT_TRUE(target->position.IsNear(Vector3{1, 2, -2}, 1e-4f))
      << target->position.x << " " << target->position.y << " " << target->position.z;
  for (CFilmKey* key : {position, target}) {
    EXPECT_EQ(key->linkObject, linked);
    EXPECT_EQ(key->linkMeshElement, "Bip01");
    EXPECT_EQ(key->inMethod, 0);
    EXPECT_EQ(key->outMethod, 0);
  }
  // Again at the same time: the values change, no key is added.
  const float from2[3] = {4, 5, 6}, to2[3] = {4, 5, 16};
  editorhost::LookAt(*scene().Camera(1), from2, to2);
  plugin().CreateCameraFrame(track, 4.0f, 1);
  EXPECT_EQ(track->keys.size(), 4u);
  EXPECT_TRUE(position->position.IsNear(Vector3{4, 5, 6}, 1e-4f));
  // Outside the film, without a view or a track: nothing.
  const size_t liveKeys = films().factory.liveKeys.size();
  plugin().CreateCameraFrame(track, 10.5f, 1);
  plugin().CreateCameraFrame(track, -0.5f, 1);
  plugin().CreateCameraFrame(track, 5.0f, -1);
  plugin().CreateCameraFrame(nullptr, 5.0f, 1);
  EXPECT_EQ(films().factory.liveKeys.size(), liveKeys);
  EXPECT_EQ(scenario.calls.back(), "SetFilm(1)");
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(PlaybackTest, CameraFrameWithTargetOnThePositionUsesThreeUnits) {
  IEngineFilm* film = NewFilm(10);
  CFilmTrack* track = film->CreateCameraTrack();
  track->cameraName = "Cam1";
  ASSERT_TRUE(film->AddTrack(track));
  for (int kind : {FILMKEY_CAMERA_POSITION, FILMKEY_TARGET_POSITION})
    AddKey(track, kind, 1.0f, 1.0f)->SetValue(Vector3{5, 5, 5});
  const float from[3] = {0, 0, 0}, to[3] = {10, 0, 0};
  editorhost::LookAt(*scene().Camera(2), from, to);
  plugin().CreateCameraFrame(track, 2.0f, 2);
  CFilmKey* position = track->GetCameraKeyAt(2.0f);
  CFilmKey* target = track->GetTargetKeyAt(2.0f);
  ASSERT_NE(position, nullptr);
  ASSERT_NE(target, nullptr);
  Matrix4 world;
  world.SetInverseAffine(&scene().GetViewMatrix(2));
  // The camera looks down -row 2, so row 2 is (-1, 0, 0); the target lies
  // three units in front, towards (10, 0, 0).
  EXPECT_NEAR(world.m[2][0], -1.0f, 1e-5f);
  EXPECT_TRUE(target->position.IsNear(Vector3{3, 0, 0}, 1e-4f))
      << target->position.x << " " << target->position.y << " " << target->position.z;
  EXPECT_EQ(position->linkObject, nullptr);
  EXPECT_EQ(position->linkMeshElement, "");
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
