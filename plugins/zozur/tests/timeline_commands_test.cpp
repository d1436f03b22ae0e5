// The timeline's commands on the row and key a menu was opened on: adding
// keys, placing and resizing them by number, key methods, copy and paste,
// camera lanes, film lights, the actor of a track and the simple commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/tests/commands_fixture.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"

namespace testing_zozur {
namespace {

using Zozur::CTimedTrackKey;
using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class TimelineCommandsTest : public CommandsTest {
 protected:
  void MoveActor(float x, float y, float z) {
    actor->transform[12] = x;
    actor->transform[13] = y;
    actor->transform[14] = z;
  }
  static std::string Vec(const Vector3& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g,%g", v.x, v.y, v.z);
    return text;
  }
  CTrackCtrl* LevelRow() { return HeadOf(LevelTrackOf(film)); }
  // The next camera lane of the level row.
  CTrackCtrl* Lane(CTrackCtrl* levelRow) {
    CTrackCtrl* lane = ctrl->AddRow(false);
    lane->SetKind(FILMKEY_CAMERA);
    EXPECT_TRUE(levelRow->AddChildRow(lane, false));
    return lane;
  }
  // The engine key of the row's key added last, or null.
  CTrackKey* Newest(CTrackCtrl* row) {
    CTrackKey* newest = CTrackCtrl::CurrentKey();
    for (CTrackKey* key : row->GetKeys())
      if (key == newest) return key;
    return nullptr;
  }
};

TEST_F(TimelineCommandsTest, AddKeyPutsANewKeyWhereTheFilmHasTheObjectAtTheMouseTime) {
  plugin().SetKeyAttributesLink(&attributes);
  MoveActor(5, 6, 7);
  CTrackCtrl* positions = Sub(FILMKEY_POSITION);
  // No position keys yet: the object stands where it is.
  ctrl->SetMouseTime(-2.0f);
  Run(Zozur::ID_TL_ADD_KEY, positions);
  CTrackKey* first = Newest(positions);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTime(), 0.0f);
  const CFilmKey* engine = first->GetEngineKey();
  EXPECT_EQ(engine->track, track);
  EXPECT_EQ(Vec(engine->value) + " " + Vec(engine->inPoint) + " " + Vec(engine->outPoint), "5,6,7 5,6,7 5,6,7");
  EXPECT_EQ(attributes.calls, (std::vector<std::string>{"SetKey(null)"}));
  EXPECT_EQ(ctrl->GetKeySelection()->GetFirst(), first) << "the added key is selected alone";

  // Keys of the film move the object: beyond the film's length it stands
  // where the film ends.
  first->GetEngineKey()->value = {0, 0, 0};
  CTrackKey* last = Put(positions, 10.0f);
  last->GetEngineKey()->value = {10, 0, 0};
  struct Case {
    int kind;
    float mouse;
    const char* value;  // null: not added
  } cases[] = {
      {FILMKEY_POSITION, 15.0f, "10,0,0"},
      {FILMKEY_POSITION, 5.0f, "5,0,0"},
      {FILMKEY_POSITION, 25.0f, nullptr},  // beyond the axis
      {FILMKEY_POSITION, 10.0f, nullptr},  // on a key
      {FILMKEY_SCALE, 3.0f, "1,1,1"},
      {FILMKEY_ROTATION, 3.0f, "0,0,0"},
  };
  for (const Case& c : cases) {
    CTrackCtrl* row = Sub(c.kind);
    const size_t keys = row->GetKeys().size(), live = LiveKeys();
    ctrl->SetMouseTime(c.mouse);
    Run(Zozur::ID_TL_ADD_KEY, row);
    if (!c.value) {
      EXPECT_EQ(row->GetKeys().size(), keys) << c.mouse;
      EXPECT_EQ(LiveKeys(), live) << "a refused key is not kept";
      continue;
    }
    ASSERT_EQ(row->GetKeys().size(), keys + 1) << c.kind << " at " << c.mouse;
    CTrackKey* added = Newest(row);
    EXPECT_EQ(added->GetTime(), c.mouse);
    EXPECT_EQ(Vec(added->GetEngineKey()->value), c.value) << c.kind << " at " << c.mouse;
  }
  // The object is where the film puts it at the last evaluated time.
  EXPECT_FLOAT_EQ(actor->transform[12], 3.0f);

  // A camera lane gives its lane; a row of a kind the factory does not
  // make, or no row, adds nothing.
  CTrackCtrl* levelHead = LevelRow();
  CTrackCtrl* lanes[2] = {Sub(FILMKEY_CAMERA, levelHead, 0), Lane(levelHead)};
  Run(Zozur::ID_TL_ADD_KEY, lanes[1]);
  ASSERT_NE(Newest(lanes[1]), nullptr);
  EXPECT_EQ(Newest(lanes[1])->GetEngineKey()->lane, 1);
  const size_t live = LiveKeys();
  Run(Zozur::ID_TL_ADD_KEY, levelHead);
  Run(Zozur::ID_TL_ADD_KEY, nullptr);
  EXPECT_EQ(LiveKeys(), live);
}

TEST_F(TimelineCommandsTest, PositionAndDurationAreAskedForAndKeptOffOtherKeys) {
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  auto* key = static_cast<CTimedTrackKey*>(Put(sounds, 2.0f, 2.0f));
  Put(sounds, 8.0f, 1.0f);
  struct Case {
    UINT command;
    std::optional<float> answer;
    const char* span;
  } cases[] = {
      {Zozur::ID_TL_SET_POSITION, 5.0f, "5..7"},  {Zozur::ID_TL_SET_POSITION, 8.5f, "5..7"},
      {Zozur::ID_TL_SET_POSITION, kNaN, "5..7"},  {Zozur::ID_TL_SET_POSITION, std::nullopt, "5..7"},
      {Zozur::ID_TL_SET_POSITION, 2.0f, "2..4"},  {Zozur::ID_TL_SET_DURATION, 3.0f, "2..5"},
      {Zozur::ID_TL_SET_DURATION, 9.0f, "2..8"},  // shortened to the next key
      {Zozur::ID_TL_SET_DURATION, kNaN, "2..8"},  {Zozur::ID_TL_SET_DURATION, 0.0005f, "2..8"},
  };
  for (const Case& c : cases) {
    host->numberAnswers.push_back(c.answer);
    Run(c.command, sounds, key);
    char span[32];
    std::snprintf(span, sizeof span, "%g..%g", key->GetTime(), key->GetTime() + key->GetDuration());
    EXPECT_EQ(std::string(span), c.span) << c.command << " " << (c.answer ? *c.answer : -1.0f);
    EXPECT_FLOAT_EQ(key->GetEngineKey()->endTime, key->GetTime() + key->GetDuration());
  }
  EXPECT_EQ(Calls({"IEditorApp::InputNumber"}).front(), "IEditorApp::InputNumber(Key position,Position :)");
  EXPECT_EQ(Calls({"IEditorApp::InputNumber"}).back(), "IEditorApp::InputNumber(Key duration,Duration :)");
  // Set duration has nothing to do on an instant.
  const size_t asked = Calls({"IEditorApp::InputNumber"}).size();
  CTrackKey* instant = Put(Sub(FILMKEY_POSITION), 1.0f);
  Run(Zozur::ID_TL_SET_DURATION, Sub(FILMKEY_POSITION), instant);
  EXPECT_EQ(Calls({"IEditorApp::InputNumber"}).size(), asked);
}

TEST_F(TimelineCommandsTest, CalcKeyDurationTakesTheNaturalDurationWhereItFits) {
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  auto* key = static_cast<CTimedTrackKey*>(Put(sounds, 2.0f, 2.0f));
  CTrackKey* next = Put(sounds, 6.0f, 1.0f);
  CTrackKey* over = nullptr;  // a key allowed to lie over the key's start
  struct Case {
    float natural;
    float nextStart;
    bool covered;
    float duration;
  } cases[] = {
      {0.0f, 6.0f, false, 2.0f},   // ignored
      {-1.0f, 6.0f, false, 2.0f},  // none known
      {3.0f, 6.0f, false, 3.0f},   // fits
      {3.0f, 4.0f, false, 2.0f},   // reaches into the next key: shortened to the gap
      {3.0f, 8.0f, true, 2.0f},    // cannot stand at its time: the old duration back
  };
  for (const Case& c : cases) {
    key->SetDuration(2.0f, false);
    next->SetTime(c.nextStart, false);
    if (c.covered && !over) {
      over = Put(sounds, 1.0f, 4.0f);
      over->GetEngineKey()->flags |= FILMKEY_FLAG_MAY_OVERLAP;
    }
    key->GetEngineKey()->naturalDuration = c.natural;
    Run(Zozur::ID_TL_CALC_DURATION, sounds, key);
    EXPECT_FLOAT_EQ(key->GetDuration(), c.duration) << c.natural << " next " << c.nextStart;
    EXPECT_FLOAT_EQ(key->GetEngineKey()->endTime, 2.0f + c.duration);
  }
}

TEST_F(TimelineCommandsTest, MethodCommandsSetTheSideOfKeysWithMethodsOnly) {
  plugin().SetKeyAttributesLink(&attributes);
  CTrackCtrl* positions = Sub(FILMKEY_POSITION);
  CTrackKey* key = Put(positions, 1.0f);
  key->name = "p";
  struct Case {
    UINT command;
    int in, out;
  } cases[] = {
      {Zozur::ID_TL_OUT_INVERSE, 0, 5}, {Zozur::ID_TL_IN_SMOOTH + 2, 2, 5}, {Zozur::ID_TL_IN_INVERSE, 5, 5},
      {Zozur::ID_TL_OUT_SMOOTH + 1, 5, 1}, {Zozur::ID_TL_IN_SMOOTH, 0, 1},
  };
  for (const Case& c : cases) {
    Run(c.command, positions, key);
    EXPECT_EQ(key->GetEngineKey()->inMethod, c.in) << c.command;
    EXPECT_EQ(key->GetEngineKey()->outMethod, c.out) << c.command;
  }
  EXPECT_TRUE(attributes.calls.empty()) << "the window shows another key";
  attributes.SetKey(key, false);
  attributes.calls.clear();
  const size_t updates = Calls({"IEditorApp::UpdateAll"}).size();
  Run(Zozur::ID_TL_OUT_SMOOTH, positions, key);
  EXPECT_EQ(attributes.calls, (std::vector<std::string>{"SetKey(p, refresh)"}));
  EXPECT_EQ(Calls({"IEditorApp::UpdateAll"}).size(), updates + 1);

  CTrackKey* flags = Put(Sub(FILMKEY_FLAGS), 1.0f);
  EXPECT_EQ(LogOf([&] { Run(Zozur::ID_TL_OUT_INVERSE, Sub(FILMKEY_FLAGS), flags); }),
            "[CZozurMainCtrl::OnMenuChangeBezierMethod] not Bezier key\r\n");
  EXPECT_EQ(flags->GetEngineKey()->outMethod, 0);
}

TEST_F(TimelineCommandsTest, CopiedAttributesArePastedOntoKeysAndIntoNewKeys) {
  plugin().SetKeyAttributesLink(&attributes);
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  CTrackKey* source = Put(sounds, 1.0f, 2.0f);
  CTrackKey* target = Put(sounds, 8.0f, 1.0f);
  source->GetEngineKey()->soundFile = "door.wav";
  source->name = "source";
  target->name = "target";
  Run(Zozur::ID_TL_PASTE_KEY, sounds);  // nothing copied
  EXPECT_EQ(sounds->GetKeys().size(), 2u);
  Run(Zozur::ID_TL_COPY_ATTRIBUTES, sounds, source);
  EXPECT_EQ(ctrl->Duplicator().GetSourceKey(), source);
  Run(Zozur::ID_TL_PASTE_ATTRIBUTES, sounds, target);
  EXPECT_EQ(target->GetEngineKey()->soundFile, "door.wav");
  EXPECT_FLOAT_EQ(target->GetTime(), 8.0f) << "the time stays";
  EXPECT_EQ(attributes.calls, (std::vector<std::string>{"SetKey(target)"}));

  // "Paste key": a new key at the mouse time with the copied attributes, or
  // nothing where a key of the kind already is.
  struct Case {
    float mouse;
    bool pasted;
  } cases[] = {{4.5f, true}, {1.5f, false}, {-3.0f, true}, {-1.0f, false}};
  for (const Case& c : cases) {
    const size_t live = LiveKeys(), keys = sounds->GetKeys().size();
    ctrl->SetMouseTime(c.mouse);
    Run(Zozur::ID_TL_PASTE_KEY, sounds);
    EXPECT_EQ(sounds->GetKeys().size(), keys + (c.pasted ? 1 : 0)) << c.mouse;
    if (!c.pasted) {
      EXPECT_EQ(LiveKeys(), live) << c.mouse;
      continue;
    }
    CTrackKey* pasted = Newest(sounds);
    ASSERT_NE(pasted, nullptr);
    EXPECT_FLOAT_EQ(pasted->GetTime(), std::max(0.0f, c.mouse));
    EXPECT_EQ(pasted->GetEngineKey()->soundFile, "door.wav");
  }
  // A copied key of another kind pastes nothing on this row.
  const size_t live = LiveKeys();
  Run(Zozur::ID_TL_PASTE_KEY, Sub(FILMKEY_SPEECH));
  EXPECT_EQ(LiveKeys(), live);
}

TEST_F(TimelineCommandsTest, ChangeActorWaitsForTheNextSelectionAndChecksIt) {
  auto* definition = new CClassDefinition;
  definition->SetName("VirtualObjEditorObject");
  definition->AddBaseClass("HelperEditorObject");
  host->classRegistry().Register(definition);
  CFilmKey* walk = Put(Sub(FILMKEY_ANIMATION), 1.0f)->GetEngineKey();
  walk->animationName = "walk";
  SceneObject* crateTwo = scene().AddSceneObject("CrateTwo", "Model", editorhost::KIND_MODEL);
  SceneObject* walker = scene().AddSceneObject("Walker", "Model", editorhost::KIND_MODEL);
  walker->animations.push_back("walk");
  SceneObject* helper = scene().AddSceneObject("Helper", "HelperEditorObject", editorhost::KIND_MODEL);
  SceneObject* ghost = scene().AddSceneObject("Ghost", "VirtualObjEditorObject", editorhost::KIND_MODEL);
  ghost->animations.push_back("walk");

  // Only object tracks change their actor.
  Run(Zozur::ID_TL_CHANGE_ACTOR, ctrl->AddRow(false));
  EXPECT_FALSE(ctrl->IsChangeActorPending());
  CTrackCtrl* levelHead = LevelRow();
  Run(Zozur::ID_TL_CHANGE_ACTOR, levelHead);
  EXPECT_FALSE(ctrl->IsChangeActorPending());
  EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "Cannot perform action for track this type!")));

  struct Case {
    std::vector<SceneObject*> selection;
    const char* message;  // null: changed
  } cases[] = {
      {{crateTwo, walker}, "Cannot perform action for such selection!"},
      {{helper}, "Cannot change actor to that object!"},
      {{crateTwo}, "Cannot find animation sequence walk for animation key!"},
      {{ghost}, nullptr},
      {{walker}, nullptr},
  };
  for (const Case& c : cases) {
    Run(Zozur::ID_TL_CHANGE_ACTOR, head);
    ASSERT_TRUE(ctrl->IsChangeActorPending());
    scenario.calls.clear();
    host->UserSelect(c.selection);
    EXPECT_FALSE(ctrl->IsChangeActorPending()) << "cleared in every case";
    if (c.message) {
      EXPECT_EQ(Boxes(), (std::vector<std::string>{c.message}));
      continue;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(track->object, c.selection[0]);
    EXPECT_EQ(track->isVirtual, c.selection[0] == ghost);
    EXPECT_EQ(scenario.calls, (std::vector<std::string>{"ChangeActor"}));
    head = HeadOf(track);  // the rows are built again
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetName(), c.selection[0]->name);
  }
  // Mesh elements of animation and effect keys must exist in the new actor.
  walk->meshElement = "Hand";
  Run(Zozur::ID_TL_CHANGE_ACTOR, head);
  host->UserSelect({ghost});
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Cannot find mesh element for animation key!"}));
  ghost->AddMeshElement("Hand", 0, nullptr);
  CTrackKey* flare = Put(Sub(FILMKEY_FX_FLARE), 2.0f);
  flare->GetEngineKey()->linkMeshElement = "Eye";
  Run(Zozur::ID_TL_CHANGE_ACTOR, head);
  host->UserSelect({ghost});
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Cannot find mesh element for FX key!"}));
  EXPECT_EQ(track->object, walker);
}

TEST_F(TimelineCommandsTest, AddCameraTrackPutsANewFirstLaneUnderTheLevelRow) {
  CTrackCtrl* levelHead = LevelRow();
  CTrackCtrl* lanes[2] = {Sub(FILMKEY_CAMERA, levelHead, 0), Lane(levelHead)};
  CTrackKey* cut = Put(lanes[1], 1.0f);
  Run(Zozur::ID_TL_ADD_CAMERA_TRACK, levelHead);
  std::vector<std::string> names;
  for (CTrackCtrl* child : levelHead->GetChildren())
    if (child->GetKind() == FILMKEY_CAMERA) names.push_back(child->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Camera keys(0)", "Camera keys(1)", "Camera keys(2)"}));
  CTrackCtrl* added = levelHead->GetChildren()[0];
  EXPECT_EQ(added->GetCameraIndex(), 0);
  EXPECT_EQ(added->GetFilmTrack(), LevelTrackOf(film));
  EXPECT_EQ(cut->GetEngineKey()->lane, 2);
  const auto& rows = ctrl->AllRows();
  auto at = std::find(rows.begin(), rows.end(), levelHead);
  ASSERT_NE(at + 1, rows.end());
  EXPECT_EQ(*(at + 1), added) << "right after the level row";

  // Not on a lane, nor on another track's row.
  const size_t count = ctrl->AllRows().size();
  Run(Zozur::ID_TL_ADD_CAMERA_TRACK, lanes[0]);
  Run(Zozur::ID_TL_ADD_CAMERA_TRACK, head);
  EXPECT_EQ(ctrl->AllRows().size(), count);
  CTrackCtrl* cameraHead = HeadOf(NewTrack(FILMTRACK_CAMERA));
  const size_t rebuilt = ctrl->AllRows().size();
  Run(Zozur::ID_TL_ADD_CAMERA_TRACK, cameraHead);
  EXPECT_EQ(ctrl->AllRows().size(), rebuilt);
}

TEST_F(TimelineCommandsTest, RemoveTrackTakesRowsTheirTrackOrTheirLaneAway) {
  // An actor goes back to rest; its rows and track go; nothing keeps them.
  plugin().SetKeyAttributesLink(&attributes);
  MoveActor(1, 2, 3);
  plugin().StoreRestTransform(actor);
  MoveActor(9, 9, 9);
  CTrackKey* shown = ctrl->CreateKeyVisual(FILMKEY_POSITION);
  shown->name = "shown";
  ASSERT_TRUE(Sub(FILMKEY_POSITION)->AddKey(shown, false, false, false));  // recorded
  attributes.SetKey(shown, false);
  attributes.calls.clear();
  ctrl->Duplicator().SetSource(shown, Sub(FILMKEY_POSITION), false);
  Open(Sub(FILMKEY_POSITION));
  const size_t rows = ctrl->AllRows().size();
  Run(Zozur::ID_TL_REMOVE_ACTOR, head);
  EXPECT_FLOAT_EQ(actor->transform[12], 1.0f);
  EXPECT_EQ(std::count(film->tracks.begin(), film->tracks.end(), track), 0);
  EXPECT_EQ(ctrl->AllRows().size(), rows - 1 - 12) << "the head row and its 12 sub-rows";
  EXPECT_EQ(attributes.calls, (std::vector<std::string>{"Reset"}));
  EXPECT_EQ(ctrl->Duplicator().GetSourceKey(), nullptr);
  EXPECT_EQ(ctrl->GetSelectedRow(), nullptr);
  ASSERT_NE(ctrl->FirstShownRow(), nullptr);
  EXPECT_FALSE(ctrl->Undo()) << "the add names a row that is gone";
  track = nullptr;

  // A camera lane takes its keys along; the later lanes move up.
  CFilmTrack* level = LevelTrackOf(film);
  CFilmKey* keys[3];
  for (int lane = 0; lane < 3; ++lane) {
    keys[lane] = AddKey(level, FILMKEY_CAMERA, 1.0f + lane, 2.0f + lane);
    keys[lane]->lane = lane;
  }
  ctrl->SetFilm(film, false);
  CTrackCtrl* levelHead = LevelRow();
  const size_t live = LiveKeys();
  Run(Zozur::ID_TL_REMOVE_TRACK, Sub(FILMKEY_CAMERA, levelHead, 1));
  EXPECT_EQ(LiveKeys(), live - 1);
  EXPECT_EQ(std::count(level->keys.begin(), level->keys.end(), keys[2]), 1);
  EXPECT_EQ(keys[2]->lane, 1);
  ASSERT_NE(Sub(FILMKEY_CAMERA, levelHead, 1), nullptr);
  EXPECT_EQ(Sub(FILMKEY_CAMERA, levelHead, 1)->GetName(), "Camera keys(1)");
  EXPECT_EQ(levelHead->FindChildRow(FILMKEY_CAMERA, 2), nullptr);
  EXPECT_EQ(std::count(film->tracks.begin(), film->tracks.end(), level), 1);

  // A camera track leaves the path display; a light track only asks for its
  // helper to go (no helper here: nothing happens).
  CFilmTrack* camera = film->CreateCameraTrack();
  ASSERT_TRUE(film->AddTrack(camera));
  CFilmTrack* light = NewTrack(FILMTRACK_GL_LIGHT);
  plugin().SelectTrack(camera);
  ASSERT_EQ(plugin().TrackVisualizator().GetRenderTrack(), camera);
  Run(Zozur::ID_TL_REMOVE_ACTOR, HeadOf(camera));
  EXPECT_EQ(plugin().GetSelectedTrack(), nullptr);
  EXPECT_EQ(plugin().TrackVisualizator().GetRenderTrack(), nullptr);
  EXPECT_EQ(HeadOf(camera), nullptr);
  Run(Zozur::ID_TL_REMOVE_ACTOR, HeadOf(light));
  EXPECT_NE(HeadOf(light), nullptr);
  EXPECT_EQ(std::count(film->tracks.begin(), film->tracks.end(), light), 1);
}

TEST_F(TimelineCommandsTest, AddLightAsksControlForALightAheadOfTheViewCamera) {
  for (const char* name : {"GLLightEditorObject", "ZozurDynLightEditorObject"}) {
    auto* definition = new CClassDefinition;
    definition->SetName(name);
    host->classRegistry().Register(definition);
    SObjectTemplate entry = {};
    std::snprintf(entry.className, sizeof entry.className, "%s", name);
    std::memset(entry.path, 'p', sizeof entry.path);  // no terminating zero
    host->objectTemplates().push_back(entry);
  }
  plugin().Shutdown();
  plugin().Initialize();
  const float from[3] = {10, 20, 30}, at[3] = {10, 20, 130};
  editorhost::LookAt(*scene().Camera(0), from, at);
  host->ClearRecords();
  Run(Zozur::ID_TL_ADD_DYN_LIGHT, nullptr);
  CFilmTrack* light = nullptr;
  for (CFilmTrack* t : film->tracks)
    if (t->trackClass == FILMTRACK_DYN_LIGHT) light = t;
  ASSERT_NE(light, nullptr);
  auto* made = scene().Owned(light->lightObject);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->className, "ZozurDynLightEditorObject");
  EXPECT_EQ(made->meshPath, std::string(256, 'p')) << "the template's field, bounded";
  // 100 units along the view direction, the negated third row of the view
  // camera's world.
  Matrix4 world;
  world.SetInverseAffine(&scene().GetViewMatrix(0));
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(made->transform[12 + i], world.m[3][i] - 100.0f * world.m[2][i], 1e-3f) << i;
  EXPECT_NEAR(made->transform[14], 130.0f, 1e-3f) << "in front of the view, at the target";
  // Without "Control" nothing is asked.
  host->controlLoaded = false;
  const size_t tracks = film->tracks.size();
  Run(Zozur::ID_TL_ADD_GL_LIGHT, nullptr);
  EXPECT_EQ(film->tracks.size(), tracks);
}

TEST_F(TimelineCommandsTest, SimpleCommandsNeedTheirRowKeyOrFilm) {
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  CTrackKey* key = Put(sounds, 1.0f);
  ctrl->RebuildVisibleRows(false, nullptr);
  Run(Zozur::ID_TL_REMOVE_KEY, sounds);  // no key
  EXPECT_EQ(sounds->GetKeys().size(), 1u);
  Run(Zozur::ID_TL_REMOVE_KEY, sounds, key);
  EXPECT_TRUE(sounds->GetKeys().empty());
  EXPECT_TRUE(ctrl->Undo()) << "the removal is recorded";
  EXPECT_EQ(sounds->GetKeys().size(), 1u);

  Run(Zozur::ID_TL_HIDE_TRACK, sounds);
  EXPECT_FALSE(sounds->IsShown());
  EXPECT_EQ(std::count(ctrl->ShownRows().begin(), ctrl->ShownRows().end(), sounds), 0);

  Run(Zozur::ID_TL_VALIDATE, nullptr);
  EXPECT_EQ(film->validated, 1);
  plugin().SetCurrentFilm(nullptr);
  const size_t calls = host->calls.size();
  for (UINT command : {Zozur::ID_TL_PLAY, Zozur::ID_TL_STOP, Zozur::ID_TL_REMOVE_ACTORS})
    Run(command, nullptr);
  EXPECT_FALSE(plugin().IsPlaying());
  EXPECT_EQ(host->calls.size(), calls);
}

}  // namespace
}  // namespace testing_zozur
