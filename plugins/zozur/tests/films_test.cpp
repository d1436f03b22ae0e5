// Films: adding, choosing and deleting them, the level's life cycle and the
// host events, and the per-object film parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "testkit/testkit.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "plugins/zozur/tests/fakes.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "shared/log/log.h"

namespace {

using testing_zozur::FakeActors;
using testing_zozur::FakeKeyAttributes;
using testing_zozur::FakeScenario;
using testing_zozur::ZozurTest;
using editorhost::SceneObject;
using Zozur::CPluginZozurParams;

class FilmsTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    plugin().SetScenarioLink(&scenario);
    plugin().SetActorsLink(&actors);
  }
  FakeScenario scenario;
  FakeActors actors;
};

TEST_F(FilmsTest, AddFilmNamesItAndGivesItALevelTrack) {
  host->ClearRecords();
  const int index = plugin().AddFilm();
  ASSERT_EQ(index, 0);
  IEngineFilm* film = films().GetFilm(0);
  EXPECT_EQ(film->name, "Movie1");
  EXPECT_EQ(film->length, 10.0f);
  ASSERT_EQ(film->tracks.size(), 1u);
  EXPECT_EQ(film->tracks[0]->trackClass, FILMTRACK_LEVEL);
  EXPECT_EQ(actors.calls, std::vector<std::string>{"AddSunTrack(Movie1)"});
  EXPECT_EQ(plugin().AddFilm(), 1);
  EXPECT_EQ(films().GetFilm(1)->name, "Movie2");
  // Without a film table nothing is made.
  scene().hasFilmTable = false;
  EXPECT_EQ(plugin().AddFilm(), -1);
  scene().hasFilmTable = true;
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmsTest, SetCurrentFilmStepsInOrder) {
  plugin().AddFilm();
  plugin().AddFilm();
  IEngineFilm* first = films().GetFilm(0);
  IEngineFilm* second = films().GetFilm(1);
  plugin().SetCurrentFilm(first);
  plugin().SetCurrentTime(3.0f, false);
  actors.calls.clear();
  scenario.calls.clear();
  host->ClearRecords();
  second->validated = 1;
  plugin().SetCurrentFilm(second);
  EXPECT_EQ(actors.calls, (std::vector<std::string>{"RestoreAllRestTransforms", "SetHelpersHidden(Movie1,1)",
                                                    "SetHelpersHidden(Movie2,0)"}));
  EXPECT_EQ(scenario.calls, std::vector<std::string>{"SetFilm(0)"});
  EXPECT_EQ(Calls({"IEngineFilm::Stop", "IEngineFilm::Deactivate", "IEngineFilm::Activate", "IEngineFilm::SetTime",
                   "IEditorApp::UpdateAll"}),
            (std::vector<std::string>{"IEngineFilm::Stop(0)", "IEngineFilm::Deactivate(0)", "IEngineFilm::Activate(1)",
                                      "IEngineFilm::SetTime(0,-1)", "IEditorApp::UpdateAll()",
                                      "IEngineFilm::SetTime(0,-1)", "IEditorApp::UpdateAll()",
                                      "IEditorApp::UpdateAll()"}));
  EXPECT_EQ(films().currentFilm, second);
  EXPECT_EQ(plugin().GetFilmTime(), 0.0f);
  // The same film keeps its time; an unvalidated film only evaluates its tracks.
  plugin().SetCurrentTime(2.0f, false);
  plugin().SetCurrentFilm(second);
  EXPECT_EQ(plugin().GetFilmTime(), 2.0f);
  host->ClearRecords();
  plugin().SetCurrentFilm(first);
  EXPECT_EQ(Calls({"IEngineFilm::SetTime"}).size(), 1u);
  plugin().SelectFilm(1);
  EXPECT_EQ(plugin().GetCurrentFilm(), second);
  plugin().SelectFilm(7);
  EXPECT_EQ(plugin().GetCurrentFilm(), nullptr);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmsTest, DeleteFilmDropsTheCurrentFilmAndItsParameters) {
  plugin().AddFilm();
  IEngineFilm* film = films().GetFilm(0);
  plugin().SetCurrentFilm(film);
  plugin().LevelParams().Set("Movie1", nullptr, 0, 1, "Level");
  plugin().DeleteFilm(nullptr);
  plugin().DeleteFilm(film);
  EXPECT_EQ(plugin().GetCurrentFilm(), nullptr);
  EXPECT_EQ(films().GetFilm(0), nullptr);
  EXPECT_TRUE(plugin().LevelParams().Entries().empty());
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmsTest, NewLevelResetsEverything) {
  plugin().AddFilm();
  plugin().SetCurrentFilm(films().GetFilm(0));
  plugin().SetAnimateObject(true);
  plugin().SetFrameRate(25);
  plugin().LevelParams().Set("Movie1", nullptr, 0, 1, "Level");
  plugin().AddZozurParamsRecord(CPluginZozurParams());
  actors.calls.clear();
  scenario.calls.clear();
  testkit::ClearDebugOutput();
  Log_Open(true);
  testing::internal::CaptureStdout();
  plugin().OnNew();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("[Zozur::IPluginImpl::OnNew]"), std::string::npos);
  EXPECT_EQ(plugin().GetCurrentFilm(), nullptr);
  EXPECT_EQ(plugin().GetFrameRate(), 30);
  EXPECT_FALSE(plugin().GetAnimateObject());
  EXPECT_TRUE(plugin().LevelParams().Entries().empty());
  EXPECT_TRUE(plugin().CameraRecords().empty());
  EXPECT_EQ(actors.calls, std::vector<std::string>{"Reset"});
  EXPECT_EQ(scenario.calls, (std::vector<std::string>{"ResetUndo", "SetFilm(0)", "ReloadDefaultKeyParams",
                                                      "CheckAnimate(0)"}));
  EXPECT_EQ(scenario.shownTimes.back(), 0.0f);
}

TEST_F(FilmsTest, SaveStopsTheFilmAndPutsItBack) {
  for (int i = 0; i < 3; ++i) plugin().AddFilm();
  IEngineFilm* film = films().GetFilm(2);
  plugin().SetCurrentFilm(film);
  plugin().SetCurrentTime(4.0f, false);
  // Save while playing: the play's first step raises the two save events.
  headless::SetClockMode(headless::ClockMode::Auto);
  headless::SetClockStepPerRead(500 * 1000000LL);
  bool saved = false;
  std::vector<std::string> duringSave;
  scenario.onShowTime = [&](float) {
    if (saved || !plugin().IsPlaying()) return;
    saved = true;
    actors.calls.clear();
    plugin().OnEvent(PLUGIN_EVENT_BEFORE_SAVE, nullptr);
    duringSave = actors.calls;
    EXPECT_FALSE(plugin().IsPlaying());
    EXPECT_EQ(plugin().GetCurrentFilm(), nullptr);
    host->ClearRecords();
    plugin().OnEvent(PLUGIN_EVENT_AFTER_SAVE, nullptr);  // plays again to the end
  };
  plugin().PlayMovie(0);
  scenario.onShowTime = nullptr;
  headless::SetClockStepPerRead(0);
  EXPECT_TRUE(saved);
  EXPECT_EQ(duringSave, (std::vector<std::string>{"RestoreAllRestTransforms", "SetHelpersHidden(Movie3,1)",
                                                  "RestoreAllRestTransforms"}));
  EXPECT_EQ(plugin().GetCurrentFilm(), film);
  // After the save: film 2 current again, at 4.5, then played on to its end.
  const auto sets = Calls({"IEngineFilm::Activate", "IEngineFilm::SetTime"});
  ASSERT_GE(sets.size(), 6u);
  EXPECT_EQ(sets[0], "IEngineFilm::Activate(2)");
  EXPECT_EQ(sets[3], "IEngineFilm::SetTime(4.5,-1)");
  EXPECT_EQ(sets[4], "IEngineFilm::SetTime(5,4.5)");
  EXPECT_EQ(plugin().GetFilmTime(), 10.0f);
  EXPECT_FALSE(plugin().IsPlaying());
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmsTest, EventsReachTheirParts) {
  plugin().AddFilm();
  plugin().SetCurrentFilm(films().GetFilm(0));
  actors.calls.clear();
  scenario.calls.clear();
  plugin().OnEvent(PLUGIN_EVENT_SELECTION_CHANGED, nullptr);
  scenario.changeActorPending = true;
  plugin().OnEvent(PLUGIN_EVENT_SELECTION_CHANGED, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_8, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_7, nullptr);
  EXPECT_EQ(scenario.calls, (std::vector<std::string>{"Repaint", "ChangeActor", "SetFilm(1)"}));
  int collection = 0;
  plugin().OnEvent(PLUGIN_EVENT_15, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_20, &collection);
  plugin().OnEvent(PLUGIN_EVENT_20, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_10, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_OBJECTS_MOVED, nullptr);  // no affected objects
  plugin().OnRequest(Zozur::PLUGIN_REQUEST_ZOZUR_10, 0, nullptr, nullptr);
  EXPECT_EQ(actors.calls, (std::vector<std::string>{"ClearLightHelpers", "HandObjectsTo", "ObjectsChanged"}));
  // Objects the host adds, moves and deletes.
  actors.calls.clear();
  SceneObject* object = scene().AddSceneObject("a", "MeshObject", editorhost::KIND_MODEL);
  host->UserSelect({object});
  host->Call(host->FindPlugin("Zozur"), "test", [&] {
    CreateObjectRequest request = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "HelperEditorObject", "", ""};
    IEngineObject* made = nullptr;
    host->SendPluginRequest("Control", 2, word(), &request, &made);
  });
  EXPECT_EQ(actors.calls, std::vector<std::string>{"ObjectsAdded"});
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmsTest, CommandsAndTheToolBar) {
  FakeKeyAttributes attributes;
  plugin().SetKeyAttributesLink(&attributes);
  CToolBar& bar = plugin().ToolBar();
  auto checked = [&](int local) { return bar.SendMessage(TB_ISBUTTONCHECKED, word() + local, 0) != 0; };
  plugin().OnCommand(3, 50);  // no film: stays off
  EXPECT_FALSE(plugin().GetAnimateObject());
  plugin().AddFilm();
  plugin().SetCurrentFilm(films().GetFilm(0));
  scenario.calls.clear();
  plugin().OnCommand(3, 50);
  EXPECT_TRUE(plugin().GetAnimateObject());
  EXPECT_TRUE(checked(50));
  EXPECT_EQ(scenario.calls, std::vector<std::string>{"CheckAnimate(1)"});
  plugin().OnCommand(3, 50);
  EXPECT_FALSE(checked(50));
  // Panel: shown (button 1 checked, event 1), then released by event 1.
  host->ClearRecords();
  plugin().OnCommand(3, 1);
  EXPECT_TRUE(checked(1));
  EXPECT_EQ(Calls({"IEditorApp::BroadcastEvent"}), std::vector<std::string>{"IEditorApp::BroadcastEvent(1,0x4300)"});
  plugin().OnEvent(PLUGIN_EVENT_PANEL_SHOWN, nullptr);
  EXPECT_FALSE(checked(1));
  // "Create camera frame" follows the selected track.
  CFilmTrack* track = films().GetFilm(0)->tracks[0];
  plugin().SelectTrack(track);
  EXPECT_NE(bar.SendMessage(TB_ISBUTTONENABLED, word() + 51, 0), 0);
  plugin().SelectTrack(nullptr);
  EXPECT_EQ(bar.SendMessage(TB_ISBUTTONENABLED, word() + 51, 0), 0);
  // Conversions, attach and detach through the active view.
  actors.calls.clear();
  plugin().OnCommand(3, 52);
  plugin().OnCommand(3, 53);
  EXPECT_EQ(actors.calls, (std::vector<std::string>{"ConvertToVirtual", "ConvertToNormal"}));
  host->activeView = 2;
  plugin().OnCommand(3, 60);
  EXPECT_TRUE(plugin().IsViewAttached(2));
  plugin().OnCommand(3, 61);
  EXPECT_FALSE(plugin().IsViewAttached(2));
  // The view's context menu: the link item and "Attach to".
  SceneObject* picked = scene().AddSceneObject("Box", "MeshObject2", editorhost::KIND_MODEL);
  SceneObject* actor = scene().AddSceneObject("Actor", "MeshObject2", editorhost::KIND_MODEL);
  scenario.attachDialogVisible = true;
  scenario.attachDialogObject = actor;
  attributes.linkText = "Link to Box";
  CMenu menu;
  menu.CreatePopupMenu();
  EXPECT_TRUE(plugin().OnContextMenu(&menu, 0, nullptr, picked->id));
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), "Attach to Box(" + std::to_string(picked->id) + ")");
  EXPECT_EQ(menu.GetMenuItemID(0), word() + 63);
  EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "Link to Box");
  EXPECT_EQ(menu.GetMenuItemID(1), word() + 62);
  plugin().OnCommand(3, 62);
  plugin().OnCommand(3, 63);
  EXPECT_EQ(attributes.calls, std::vector<std::string>{"LinkObject(Box)"});
  EXPECT_EQ(scenario.calls.back(), "SetParentObject(Box)");
  // Refusals: a helper, a gizmo, an actor that cannot take it.
  const struct {
    const char* className;
    bool canAttach;
  } refusals[] = {{"MeshObject", true}, {"GizmoEditorObject", true}, {"MeshObject2", false}};
  attributes.linkText.clear();
  for (const auto& r : refusals) {
    picked->className = r.className;
    actors.canAttach = r.canAttach;
    CMenu other;
    other.CreatePopupMenu();
    EXPECT_FALSE(plugin().OnContextMenu(&other, 0, nullptr, picked->id)) << r.className;
    EXPECT_EQ(other.GetMenuItemCount(), 0);
  }
  plugin().SetKeyAttributesLink(nullptr);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmsTest, ObjectsOfTracks) {
  IEngineFilm* film = NewFilm(10);
  SceneObject* actor = scene().AddSceneObject("Actor", "MeshObject2", editorhost::KIND_MODEL);
  SceneObject* helper = scene().AddSceneObject("Helper", "HelperEditorObject", editorhost::KIND_OBJECT);
  CFilmTrack* object = film->CreateActorTrack();
  object->SetActor(actor, false);
  CFilmTrack* camera = film->CreateCameraTrack();
  CFilmTrack* light = film->CreateGLLightTrack();
  for (CFilmTrack* track : {object, camera, light}) ASSERT_TRUE(film->AddTrack(track));
  actors.lightHelper = helper;
  const struct {
    CFilmTrack* track;
    IEngineObject* expected;
  } cases[] = {{nullptr, nullptr}, {LevelTrackOf(film), nullptr}, {camera, nullptr}, {object, actor}, {light, helper}};
  for (const auto& c : cases) EXPECT_EQ(plugin().FindObjectByTrack(c.track), c.expected);
  actors.lightHelper = nullptr;
  Log_Open(true);
  testing::internal::CaptureStdout();
  EXPECT_EQ(plugin().FindObjectByTrack(light), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[IPluginImpl::FindObjectByTrack()] fatal error - invalid track\n");
}

TEST_F(FilmsTest, ParamsFindAndSetTable) {
  CPluginZozurParams params;
  uint8_t data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<uint8_t>(i % 2);
  params.Set("Movie1", data, 1, 3, "Box");
  uint8_t flag = 0;
  ASSERT_NE(params.Find("Movie1", &flag, "Box"), nullptr);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(params.Find("Movie1", &flag, "Other"), nullptr);
  // Mask 2 on the existing entry: the flag only.
  params.Set("Movie1", nullptr, 0, 2, "Box");
  const uint8_t* found = params.Find("Movie1", &flag, "Box");
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(found[1], 1);
  EXPECT_EQ(found[0], 0);
  // Mask 2 on a missing entry: appended, every kind shown.
  params.Set("Movie2", nullptr, 1, 2, "Box");
  ASSERT_EQ(params.Entries().size(), 2u);
  for (uint8_t shown : params.Entries()[1].data) EXPECT_EQ(shown, 1);
  EXPECT_EQ(params.Entries()[1].flag, 1);
  // Mask 1 with null data: 20 ones.
  params.Set("Movie1", nullptr, 0, 1, "Box");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(params.Find("Movie1", nullptr, "Box")[i], 1);
  params.Clear();
  EXPECT_TRUE(params.Entries().empty());
}

TEST_F(FilmsTest, DeleteMovieParamsRemovesOnlyThatFilmsFirstEntries) {
  plugin().AddFilm();
  plugin().AddFilm();
  IEngineFilm* film = films().GetFilm(0);
  SceneObject* actorA = scene().AddSceneObject("A", "MeshObject2", editorhost::KIND_MODEL);
  SceneObject* actorB = scene().AddSceneObject("B", "MeshObject2", editorhost::KIND_MODEL);
  SceneObject* bare = scene().AddSceneObject("Bare", "MeshObject2", editorhost::KIND_MODEL);
  for (SceneObject* object : {actorA, actorB, bare}) {
    CFilmTrack* track = film->CreateActorTrack();
    track->SetActor(object, false);
    ASSERT_TRUE(film->AddTrack(track));
  }
  CFilmTrack* orphan = film->CreateActorTrack();
  ASSERT_TRUE(film->AddTrack(orphan));
  for (SceneObject* object : {actorA, actorB}) {
    CPluginZozurParams* params = plugin().CreateZozurParams(object);
    params->Set("Movie1", nullptr, 0, 1, object->name);
    params->Set("Movie2", nullptr, 0, 1, object->name);
  }
  plugin().LevelParams().Set("Movie1", nullptr, 0, 1, "Level");
  plugin().LevelParams().Set("Movie2", nullptr, 0, 1, "Level");
  for (const char* camera : {"Cam1", "Cam2"}) {
    CPluginZozurParams record;
    record.Set("Movie1", nullptr, 0, 1, camera);
    record.Set("Movie2", nullptr, 0, 1, camera);
    plugin().AddZozurParamsRecord(record);
  }
  // A record whose first entry is held already adds nothing.
  CPluginZozurParams duplicate;
  duplicate.Set("Movie1", nullptr, 0, 1, "Cam2");
  plugin().AddZozurParamsRecord(duplicate);
  ASSERT_EQ(plugin().CameraRecords().size(), 2u);
  EXPECT_EQ(plugin().FindZozurParamsRecord("Movie2", "Cam2"), &plugin().CameraRecords().back());
  EXPECT_EQ(plugin().FindZozurParamsRecord("Movie2", "Cam3"), nullptr);

  testkit::ClearDebugOutput();
  plugin().DeleteMovieParams(film);
  const std::string log = testkit::DebugOutput();
  EXPECT_NE(log.find("[IPluginImpl::DeleteMovieParams] Object not found for film Movie1\r\n"), std::string::npos);
  EXPECT_NE(log.find("[IPluginImpl::DeleteMovieParams] Params not found for object Bare\r\n"), std::string::npos);
  auto films = [](const CPluginZozurParams& params) {
    std::string names;
    for (const auto& entry : params.Entries()) names += entry.filmName + ";";
    return names;
  };
  EXPECT_EQ(films(plugin().LevelParams()), "Movie2;");
  for (const CPluginZozurParams& record : plugin().CameraRecords()) EXPECT_EQ(films(record), "Movie2;");
  EXPECT_EQ(films(*plugin().GetZozurParams(actorA)), "Movie2;");
  EXPECT_EQ(films(*plugin().GetZozurParams(actorB)), "Movie2;");
  testkit::ClearDebugOutput();
  plugin().DeleteMovieParams(nullptr);
  EXPECT_EQ(testkit::DebugOutput(), "[IPluginImpl::DeleteMovieParams] Film doesn't exist\r\n");
  // A second record replaces the first; deleting the object's data clears the slot.
  CPluginZozurParams* again = plugin().CreateZozurParams(actorA);
  EXPECT_EQ(plugin().GetZozurParams(actorA), again);
  EXPECT_TRUE(again->Entries().empty());
  plugin().DeleteObjectParams(actorA);
  EXPECT_EQ(plugin().GetZozurParams(actorA), nullptr);
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
