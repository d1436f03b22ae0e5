// The rows of a film on the timeline: the actors' fixture (film classes,
// light templates, a level sun) with a timeline in a 770 x 200 window and
// a current film of 20 s holding its level and sun tracks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/tests/actors_fixture.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace testing_zozur {

class FilmRowsTest : public ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    headless::ClearMessageBoxes();
    MakeTimeline(&frame, &ctrl);
    film = NewFilm(20);
    ASSERT_NE(film, nullptr);
    levelTrack = LevelTrackOf(film);
  }
  void TearDown() override {
    ctrl.reset();
    frame.reset();
    if (!expectBoxes)
      for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) ADD_FAILURE() << box.text;
    ActorsTest::TearDown();
  }

  CFilmTrack* Camera(const char* name) {
    CFilmTrack* track = film->CreateCameraTrack();
    track->cameraName = name;
    EXPECT_TRUE(film->AddTrack(track));
    return track;
  }
  // An actor track of a new scene object named `name`.
  CFilmTrack* Actor(const char* name, SceneObject** object = nullptr) {
    SceneObject* made = scene().AddSceneObject(name, "MeshObject", editorhost::KIND_MODEL);
    CFilmTrack* track = film->CreateActorTrack();
    track->object = made;
    EXPECT_TRUE(film->AddTrack(track));
    if (object) *object = made;
    return track;
  }
  CFilmKey* CameraKey(int lane, float start, const char* camera = "cam") {
    CFilmKey* key = AddKey(levelTrack, FILMKEY_CAMERA, start, start + 1.0f);
    key->lane = lane;
    key->cameraName = camera;
    return key;
  }
  CFilmKey* AnimationKey(CFilmTrack* track, const char* element, float start) {
    CFilmKey* key = AddKey(track, FILMKEY_ANIMATION, start, start + 1.0f);
    key->meshElement = element;
    return key;
  }

  Zozur::CTrackCtrl* Head(const CFilmTrack* track) const {
    for (Zozur::CTrackCtrl* row : ctrl->AllRows())
      if (row->GetFilmTrack() == track && row->GetKind() == FILMKEY_NONE) return row;
    return nullptr;
  }
  std::vector<std::string> HeadNames() const {
    std::vector<std::string> names;
    for (Zozur::CTrackCtrl* row : ctrl->AllRows())
      if (row->GetKind() == FILMKEY_NONE) names.push_back(row->GetName());
    return names;
  }
  static std::vector<std::string> Names(const std::vector<Zozur::CTrackCtrl*>& rows) {
    std::vector<std::string> names;
    for (const Zozur::CTrackCtrl* row : rows) names.push_back(row->GetName());
    return names;
  }
  // The rows of one head row in the timeline's order, the head row first.
  std::vector<std::string> RowsOf(const CFilmTrack* track) const {
    std::vector<Zozur::CTrackCtrl*> rows;
    for (Zozur::CTrackCtrl* row : ctrl->AllRows())
      if (row->GetFilmTrack() == track) rows.push_back(row);
    return Names(rows);
  }

  std::unique_ptr<CWnd> frame;
  std::unique_ptr<Zozur::CZozurMainCtrl> ctrl;
  IEngineFilm* film = nullptr;
  CFilmTrack* levelTrack = nullptr;
  bool expectBoxes = false;
  ui::Driver driver;
};

}  // namespace testing_zozur
