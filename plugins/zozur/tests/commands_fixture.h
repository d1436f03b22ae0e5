// The timeline with a current film of 10 s over an axis of 0..20 s and the
// rows of the film: the level track and an actor "Crate" with its object
// track; a recording scenario link, and the menu commands run on the row
// and key a context menu was opened on.
#pragma once

#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/win32/window.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/tests/fakes.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/track_key.h"

namespace testing_zozur {

// The scenario dialog's timeline is the test's.
class TimelineScenario : public FakeScenario {
 public:
  bool IsChangeActorPending() override { return ctrl && ctrl->IsChangeActorPending(); }
  void ChangeActor() override {
    FakeScenario::ChangeActor();
    if (ctrl) ctrl->ChangeActor();
  }
  Zozur::CZozurMainCtrl* ctrl = nullptr;
};

class CommandsTest : public MainCtrlTest {
 protected:
  void SetUp() override {
    MainCtrlTest::SetUp();
    scenario.ctrl = ctrl.get();
    plugin().SetScenarioLink(&scenario);
    film = NewFilm(10);
    // Every build of the rows takes the film's axis and visible span.
    Zozur::FilmViewSettings view = {};
    view.mask = 3 | 128;
    view.axisEnd = 20;
    view.visibleEnd = 10;
    view.timeCursor = 0;
    plugin().SetFilmViewSettings(film->index, &view);
    actor = scene().AddSceneObject("Crate", "Model", editorhost::KIND_MODEL);
    track = film->CreateActorTrack();
    track->SetActor(actor, false);
    ASSERT_TRUE(film->AddTrack(track));
    Rebuild();
    scenario.calls.clear();
  }
  void TearDown() override {
    scenario.ctrl = nullptr;
    plugin().SetKeyAttributesLink(nullptr);
    // The plug-in object outlives the test: the film's settings go back.
    const int index = film ? film->index : 0;
    plugin().InitFilmViewSettings(index);
    Zozur::FilmViewSettings cursor = {};
    cursor.mask = 128;
    plugin().SetFilmViewSettings(index, &cursor);
    MainCtrlTest::TearDown();
  }

  // The film's rows again (every row pointer changes).
  void Rebuild() {
    ctrl->SetFilm(film, false);
    head = HeadOf(track);
  }
  // A new track of the class in the film, and the rows again.
  CFilmTrack* NewTrack(int trackClass) {
    CFilmTrack* made = trackClass == FILMTRACK_CAMERA      ? film->CreateCameraTrack()
                       : trackClass == FILMTRACK_GL_LIGHT  ? film->CreateGLLightTrack()
                       : trackClass == FILMTRACK_DYN_LIGHT ? film->CreateDynLightTrack()
                                                           : film->CreateActorTrack();
    EXPECT_TRUE(film->AddTrack(made));
    Rebuild();
    return made;
  }
  Zozur::CTrackCtrl* HeadOf(const CFilmTrack* of) const {
    for (Zozur::CTrackCtrl* row : ctrl->AllRows())
      if (row->GetFilmTrack() == of && row->GetKind() == FILMKEY_NONE) return row;
    return nullptr;
  }
  // The sub-row of the kind (camera lane `lane`) under the actor's head row
  // as it stands now, or under `parent`.
  Zozur::CTrackCtrl* Sub(int kind, Zozur::CTrackCtrl* parent = nullptr, int lane = -2) {
    Zozur::CTrackCtrl* sub = (parent ? parent : HeadOf(track))->FindChildRow(kind, lane);
    EXPECT_NE(sub, nullptr) << kind;
    return sub;
  }
  // The sub-row shown, first on the page, its head row open.
  void Open(Zozur::CTrackCtrl* row) {
    row->GetParentRow()->SetExpanded(true, false);
    row->SetShown(true);
    const Zozur::FilmRowInfo first = {row->GetFilmTrack(), row->GetKind(), row->GetCameraIndex()};
    ctrl->RebuildVisibleRows(true, &first);
  }
  // Whether the rows were built again since `Mark`.
  void Mark() { HeadOf(track)->SetName("marked"); }
  bool Rebuilt() { return HeadOf(track) && HeadOf(track)->GetName() != "marked"; }
  // A key of the row's kind at `time` (timed keys `duration` long).
  Zozur::CTrackKey* Put(Zozur::CTrackCtrl* row, float time, float duration = 2.0f) {
    Zozur::CTrackKey* key = ctrl->CreateKeyVisual(row->GetKind());
    if (auto* timed = dynamic_cast<Zozur::CTimedTrackKey*>(key)) timed->SetDuration(duration, false);
    key->SetTime(time, false);
    if (row->GetKind() == FILMKEY_CAMERA) key->GetEngineKey()->lane = row->GetCameraIndex();
    EXPECT_TRUE(row->AddKey(key, false, false, true));
    return key;
  }
  // The command `id` on the row and key of a context menu opened on them.
  void Run(UINT id, Zozur::CTrackCtrl* row, Zozur::CTrackKey* key = nullptr) {
    ctrl->ShowContextMenu(0, 0, row, key);
    ctrl->OnCommandDispatch(id);
  }
  size_t LiveKeys() { return films().factory.liveKeys.size(); }
  // Log lines of `body`, as the debugger output holds them (CR LF).
  template <class Body>
  std::string LogOf(Body body) {
    testkit::ClearDebugOutput();
    body();
    return testkit::DebugOutput();
  }
  // The texts of the message boxes shown since the last call.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) texts.push_back(box.text);
    headless::ClearMessageBoxes();
    return texts;
  }

  TimelineScenario scenario;
  FakeKeyAttributes attributes;  // set as the link by the tests that need it
  IEngineFilm* film = nullptr;
  SceneObject* actor = nullptr;
  CFilmTrack* track = nullptr;
  Zozur::CTrackCtrl* head = nullptr;
};

}  // namespace testing_zozur
