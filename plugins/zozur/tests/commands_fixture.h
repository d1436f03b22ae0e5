// The timeline with a current film of 10 s over an axis of 0..20 s, an
// actor "Crate" with its object track under a head row, sub-rows made on
// demand, a recording scenario link, and the menu commands run on the row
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
    ctrl->SetTimeAxis(0, 20);
    ctrl->SetVisibleSpan(0, 10, false);
    actor = scene().AddSceneObject("Crate", "Model", editorhost::KIND_MODEL);
    track = film->CreateActorTrack();
    track->SetActor(actor, false);
    ASSERT_TRUE(film->AddTrack(track));
    head = ctrl->AddRow(false);
    head->SetFilmTrack(track);
    head->SetName("Crate");
    scenario.calls.clear();
  }
  void TearDown() override {
    scenario.ctrl = nullptr;
    plugin().SetKeyAttributesLink(nullptr);
    MainCtrlTest::TearDown();
  }

  // The sub-row of the kind under the head row, made when missing.
  Zozur::CTrackCtrl* Sub(int kind, Zozur::CTrackCtrl* parent = nullptr) {
    if (!parent) parent = head;
    if (Zozur::CTrackCtrl* sub = parent->FindChildRow(kind, -2)) return sub;
    Zozur::CTrackCtrl* sub = ctrl->AddRow(false);
    sub->SetKind(kind);
    EXPECT_TRUE(parent->AddChildRow(sub, false));
    return sub;
  }
  // A key of the row's kind at `time` (timed keys `duration` long).
  Zozur::CTrackKey* Put(Zozur::CTrackCtrl* row, float time, float duration = 2.0f) {
    Zozur::CTrackKey* key = ctrl->CreateKeyVisual(row->GetKind());
    if (auto* timed = dynamic_cast<Zozur::CTimedTrackKey*>(key)) timed->SetDuration(duration, false);
    key->SetTime(time, false);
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
