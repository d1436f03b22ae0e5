// Rest transforms, actors, moves, deletions and virtual objects.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/tests/actors_fixture.h"
#include "plugins/zozur/tests/fakes.h"

namespace {

using editorhost::SceneObject;
using testing_zozur::ActorsTest;
using testing_zozur::FakeScenario;

class ActorsMovesTest : public ActorsTest {
 protected:
  int Broadcasts(const std::string& args) {
    int n = 0;
    for (const std::string& call : Calls({"IEditorApp::BroadcastEvent"})) n += call.find(args) != std::string::npos;
    return n;
  }
};

TEST_F(ActorsMovesTest, MovesSnapBackRecordKeysOrChangeTheRest) {
  struct Case {
    const char* name;
    bool film;
    bool actor;
    bool animate;
    float placedX;  // where the object stands after the move
    float restX;    // its rest transform after the move
    bool snappedBack;
    bool keyed;
    bool actorAfter;
  } cases[] = {
      {"actor, animate off", true, true, false, 0, 0, true, false, true},
      {"actor, animate on", true, true, true, 5, 0, false, true, true},
      {"non-actor, animate off", true, false, false, 5, 5, false, false, false},
      {"non-actor, animate on", true, false, true, 5, 0, false, true, true},
      {"no film", false, false, false, 5, 5, false, false, false},
  };
  for (const Case& c : cases) {
    plugin().OnNew();
    FakeScenario scenario;
    plugin().SetScenarioLink(&scenario);
    IEngineFilm* film = c.film ? NewFilm(10.0f) : nullptr;
    SceneObject* box = Create("Model", "Box");
    CPooledList list;
    Fill(&list, {box});
    if (c.actor) plugin().AddActors(&list);
    plugin().SetAnimateObject(c.animate);
    scenario.calls.clear();
    host->ClearRecords();
    box->transform[12] = 5;
    host->UserMove({box});
    EXPECT_NEAR(box->transform[12], c.placedX, 1e-5) << c.name;
    ASSERT_FALSE(plugin().RestTransforms().empty());
    EXPECT_NEAR(plugin().RestTransforms().back().matrix.m[3][0], c.restX, 1e-5) << c.name;
    EXPECT_EQ(Broadcasts("14") > 0, c.snappedBack) << c.name;
    const bool keyed = !scenario.calls.empty() && scenario.calls.back() == "SetObjectTransformKey(Box,0,5)";
    EXPECT_EQ(keyed, c.keyed) << c.name;
    if (film) {
      CFilmTrack* track = film->FindActorTrack(box);
      EXPECT_EQ(track != nullptr, c.actorAfter) << c.name;
      // A new actor's keys stand at time 0 on its rest transform.
      if (track) {
        EXPECT_EQ(KeyKinds(track), (std::vector<int>{FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE}));
        EXPECT_NEAR(track->keys[0]->value.x, 0.0f, 1e-5) << c.name;
      }
    }
    plugin().SetScenarioLink(nullptr);
  }
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ActorsMovesTest, GroupsAndObjectsWithoutARestTransform) {
  NewFilm(10.0f);
  SceneObject* group = scene().AddSceneObject("G", "Group", editorhost::KIND_GROUP);
  plugin().StoreRestTransform(group);
  SceneObject* stray = scene().AddSceneObject("S", "Model", editorhost::KIND_MODEL);
  group->transform[13] = 7;
  stray->transform[14] = 3;
  const std::string console = Console([&] { host->UserMove({group, stray}); });
  EXPECT_NEAR(plugin().RestTransforms()[plugin().RestTransforms().size() - 2].matrix.m[3][1], 7.0f, 1e-5);
  EXPECT_EQ(plugin().RestTransforms().back().object, stray);
  EXPECT_NEAR(plugin().RestTransforms().back().matrix.m[3][2], 3.0f, 1e-5);
  EXPECT_NE(console.find("no rest transform for object S"), std::string::npos) << console;
  // A missing rest transform asked for is reported and the identity used.
  headless::QueueMessageBoxAnswer(IDOK);
  Matrix4 out;
  plugin().GetRestTransform(&out, group->GetFirstChild() ? group->GetFirstChild() : static_cast<IEngineObject*>(level));
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "Plugin Zozur critical internal error - no matrix stored for object: Level\n Don't save this level with "
            "previous name!!!!");
  EXPECT_EQ(out.m[0][0], 1.0f);
  EXPECT_EQ(out.m[3][0], 0.0f);
}

TEST_F(ActorsMovesTest, GroupedObjectsAreNoActors) {
  IEngineFilm* film = NewFilm(10.0f);
  SceneObject* group = scene().AddSceneObject("G", "Group", editorhost::KIND_GROUP);
  SceneObject* member = scene().AddSceneObject("M", "Model", editorhost::KIND_MODEL, group);
  SceneObject* box = Create("Model", "Box");
  SceneObject* helper = Create("HelperEditorObject", "H");
  plugin().StoreRestTransform(member);
  host->UserSelect({member, box, helper});
  headless::QueueMessageBoxAnswer(IDOK);
  plugin().AddSelectedObjectsAsActors();
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Some objects are in groups and they cannot be used in movies");
  EXPECT_EQ(film->FindActorTrack(member), nullptr);
  EXPECT_EQ(film->FindActorTrack(helper), nullptr);
  CFilmTrack* track = film->FindActorTrack(box);
  ASSERT_NE(track, nullptr);
  uint8_t flag = 9;
  ASSERT_NE(plugin().GetZozurParams(box), nullptr);
  EXPECT_NE(plugin().GetZozurParams(box)->Find(film->name, &flag, "Box"), nullptr);
  EXPECT_EQ(flag, 0);
  // Adding again adds nothing.
  const size_t tracks = film->tracks.size();
  plugin().AddSelectedObjectsAsActors();
  EXPECT_EQ(film->tracks.size(), tracks);
}

TEST_F(ActorsMovesTest, AttachingFollowsTheParentChain) {
  IEngineFilm* film = NewFilm(10.0f);
  SceneObject* a = Create("Model", "A");
  SceneObject* b = Create("Model", "B");
  SceneObject* c = Create("Model", "C");
  SceneObject* helper = Create("HelperEditorObject", "H");
  CPooledList list;
  Fill(&list, {a, b, c});
  plugin().AddActors(&list);
  film->FindActorTrack(a)->parent.object = b;  // a hangs on b
  film->FindActorTrack(b)->parent.object = c;  // b hangs on c
  struct Case {
    IEngineObject* picked;
    IEngineObject* actor;
    bool can;
  } cases[] = {{a, c, false}, {a, a, false}, {c, a, true}, {helper, a, true}, {nullptr, a, false}, {b, nullptr, false}};
  for (const Case& c2 : cases)
    EXPECT_EQ(plugin().CanAttach(film, c2.picked, c2.actor), c2.can)
        << (c2.picked ? c2.picked->GetName() : "null") << " <- " << (c2.actor ? c2.actor->GetName() : "null");
  // A chain that closes on itself ends.
  film->FindActorTrack(c)->parent.object = a;
  EXPECT_FALSE(plugin().CanAttach(film, a, helper));
}

TEST_F(ActorsMovesTest, DeletionIsRefusedWhileFilmsUseTheObject) {
  IEngineFilm* f1 = NewFilm(10.0f);
  IEngineFilm* f3 = NewFilm(10.0f);
  f1->SetName("F1");
  f3->SetName("F3");
  SceneObject* box = Create("Model", "Box");
  CPooledList list;
  Fill(&list, {box});
  plugin().AddActors(&list);  // in F3, the current film
  CFilmTrack* camera = f1->CreateCameraTrack();
  camera->cameraName = "Cam1";
  ASSERT_TRUE(f1->AddTrack(camera));
  CFilmKey* key = films().factory.CreateKey(FILMKEY_CAMERA_POSITION);
  key->linkObject = box;
  ASSERT_TRUE(camera->AddKey(key));
  const std::string id = std::to_string(box->id);
  std::list<DeleteObjectReason> reasons;
  EXPECT_FALSE(plugin().CanDeleteObjects(&list, &reasons));
  std::vector<std::string> texts;
  for (const DeleteObjectReason& reason : reasons) {
    texts.push_back(reason.message);
    EXPECT_EQ(reason.object, box);
    EXPECT_EQ(reason.reserved, 0);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"camera Cam1 from film F1 is linked to Box(" + id + ")",
                                               "Box(" + id + ") is actor in film F3"}));
  CPooledList empty;
  reasons.clear();
  EXPECT_TRUE(plugin().CanDeleteObjects(&empty, &reasons));
  EXPECT_TRUE(plugin().CanDeleteObjects(nullptr, &reasons));
  EXPECT_TRUE(reasons.empty());
  scene().hasLevel = false;
  EXPECT_FALSE(plugin().CanDeleteObjects(&empty, &reasons));
  scene().hasLevel = true;
}

TEST_F(ActorsMovesTest, DeletedObjectsLeaveTracksHelpersAndRestEntries) {
  IEngineFilm* film = NewFilm(10.0f);
  IEngineFilm* other = NewFilm(10.0f);
  plugin().SetCurrentFilm(film);
  SceneObject* light = Light(false);
  const size_t helpers = plugin().LightHelpers().Helpers().size();
  SceneObject* parent = Create("Model", "P");
  SceneObject* kept = scene().AddSceneObject("c1", "Model", editorhost::KIND_MODEL, parent);
  SceneObject* fresh = scene().AddSceneObject("c2", "Model", editorhost::KIND_MODEL, parent);
  plugin().StoreRestTransform(kept);
  kept->transform[12] = 9;
  CPooledList list;
  Fill(&list, {light});
  host->DeleteObjects(&list);
  EXPECT_EQ(TrackOf(film, FILMTRACK_GL_LIGHT, 1), nullptr);
  EXPECT_NE(TrackOf(other, FILMTRACK_GL_LIGHT, 0), nullptr);  // the sun track stays
  EXPECT_EQ(plugin().LightHelpers().Helpers().size(), helpers - 1);
  Fill(&list, {parent});
  host->DeleteObjects(&list);
  EXPECT_TRUE(host->failures.empty());
  int keptEntries = 0, freshEntries = 0, parentEntries = 0;
  for (const Zozur::RestTransform& entry : plugin().RestTransforms()) {
    if (entry.object == kept) {
      ++keptEntries;
      EXPECT_NEAR(entry.matrix.m[3][0], 9.0f, 1e-5);
    }
    freshEntries += entry.object == fresh;
    parentEntries += entry.object == static_cast<IEngineObject*>(parent);
  }
  EXPECT_EQ(keptEntries, 1);
  EXPECT_EQ(freshEntries, 1);
  EXPECT_EQ(parentEntries, 0);
}

TEST_F(ActorsMovesTest, VirtualObjectsAndBack) {
  IEngineFilm* film = NewFilm(10.0f);
  SceneObject* box = Create("Model", "Box");
  Create("Model", "Box");  // the name is taken
  CPooledList list;
  Fill(&list, {box});
  plugin().AddActors(&list);
  // Answered No: nothing.
  headless::QueueMessageBoxAnswer(IDNO);
  plugin().ConvertToVirtualObjects(&list);
  EXPECT_EQ(box->className, "Model");
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Transform selected objects to virtual objects ?");
  headless::QueueMessageBoxAnswer(IDYES);
  plugin().ConvertToVirtualObjects(&list);
  EXPECT_EQ(box->className, "VirtualObjEditorObject");
  EXPECT_NE(box->name, "Box");
  EXPECT_FALSE(box->hostByte);
  EXPECT_TRUE(film->FindActorTrack(box)->isVirtual);
  ASSERT_EQ(plugin().VirtualObjects().size(), 1u);
  EXPECT_EQ(plugin().VirtualObjects()[0].formerClass, "Model");
  // Event 20 hands over the virtual objects, then the light helpers.
  CPooledList collected;
  SObjectCollectionEvent collection{&collected};
  plugin().OnEvent(PLUGIN_EVENT_20, &collection);
  ASSERT_EQ(collected.GetCount(), 2);
  EXPECT_EQ(collected.GetHead()->value, static_cast<IEngineObject*>(box));
  // Back to normal; one without its entry stays virtual.
  SceneObject* orphan = scene().AddSceneObject("V", "VirtualObjEditorObject", editorhost::KIND_MODEL);
  Fill(&list, {box, orphan});
  const std::string console = Console([&] { plugin().ConvertToNormalObjects(&list); });
  EXPECT_EQ(box->className, "Model");
  EXPECT_TRUE(box->hostByte);
  EXPECT_TRUE(box->selected);
  EXPECT_FALSE(orphan->selected);
  EXPECT_FALSE(film->FindActorTrack(box)->isVirtual);
  EXPECT_TRUE(plugin().VirtualObjects().empty());
  EXPECT_EQ(orphan->className, "VirtualObjEditorObject");
  EXPECT_NE(console.find("no former class for object V"), std::string::npos) << console;
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ActorsMovesTest, CopiedLightsGetTracksAndChangedObjectsNewRests) {
  IEngineFilm* film = NewFilm(10.0f);
  SceneObject* original = Create("ZozurDynLightEditorObject", "L");
  SceneObject* copy = scene().AddSceneObject("L2", "ZozurDynLightEditorObject", editorhost::KIND_MODEL);
  copy->copySource = original;  // the editor's copy of a light
  CPooledList list;
  Fill(&list, {copy});
  plugin().OnObjectsAdded(&list);
  EXPECT_NE(TrackOf(film, FILMTRACK_DYN_LIGHT), nullptr);
  EXPECT_EQ(TrackOf(film, FILMTRACK_DYN_LIGHT)->lightObject, copy);
  EXPECT_EQ(plugin().GetTrackForObject(film, original), nullptr);  // made by "Control", not copied
  // Event 10: without a film the objects' places become their rest; with
  // one, every object goes back to its rest first and the film applies again.
  SceneObject* box = Create("Model", "Box");
  Fill(&list, {box});
  plugin().AddActors(&list);
  plugin().SetCurrentFilm(nullptr);
  box->transform[12] = 6;
  plugin().OnEvent(PLUGIN_EVENT_10, &list);
  Matrix4 rest;
  plugin().GetRestTransform(&rest, box);
  EXPECT_NEAR(rest.m[3][0], 6.0f, 1e-5);
  plugin().SetCurrentFilm(film);
  box->transform[12] = 9;
  plugin().OnEvent(PLUGIN_EVENT_10, &list);
  plugin().GetRestTransform(&rest, box);
  EXPECT_NEAR(rest.m[3][0], 6.0f, 1e-5);
  EXPECT_NEAR(box->transform[12], 0.0f, 1e-5);  // where the film's keys hold it
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ActorsMovesTest, SavingPutsActorsAtRestAndTheFilmBack) {
  IEngineFilm* film = NewFilm(10.0f);
  SceneObject* box = Create("Model", "Box");
  CPooledList list;
  Fill(&list, {box});
  plugin().AddActors(&list);
  CFilmTrack* track = film->FindActorTrack(box);
  CFilmKey* key = films().factory.CreateKey(FILMKEY_POSITION);
  key->SetTime(2.0f);
  key->SetValue(Vector3{8, 0, 0});
  ASSERT_TRUE(track->AddKey(key));
  plugin().SetCurrentTime(2.0f, false);
  ASSERT_NEAR(box->transform[12], 8.0f, 1e-5);
  float savedX = -1;
  plugin().OnEvent(PLUGIN_EVENT_BEFORE_SAVE, nullptr);
  savedX = box->transform[12];
  EXPECT_EQ(plugin().GetCurrentFilm(), nullptr);
  plugin().OnEvent(PLUGIN_EVENT_AFTER_SAVE, nullptr);
  EXPECT_NEAR(savedX, 0.0f, 1e-5);
  EXPECT_EQ(plugin().GetCurrentFilm(), film);
  EXPECT_NEAR(box->transform[12], 8.0f, 1e-5);
}

TEST_F(ActorsMovesTest, ASaveWithAFilmAppliedAfterALoadKeepsEveryRest) {
  IEngineFilm* film = NewFilm(20.0f);
  SceneObject* actor = Create("Model", "V", 3, 0, 0);
  CPooledList list;
  Fill(&list, {actor});
  headless::QueueMessageBoxAnswer(IDYES);
  plugin().ConvertToVirtualObjects(&list);
  plugin().AddActors(&list);
  AddKey(film->FindActorTrack(actor), FILMKEY_POSITION, 10.0f, 10.0f)->SetValue(Vector3{13, 0, 0});
  SceneObject* light = Light(true, 1, 2, 3);
  const std::string lightName = light->name;
  AddKey(TrackOf(film, FILMTRACK_DYN_LIGHT), FILMKEY_POSITION, 5.0f, 5.0f)->SetValue(Vector3{21, 2, 3});
  // Where every object stands, by name.
  auto places = [&] {
    std::map<std::string, std::vector<float>> out;
    for (const auto& object : scene().Objects())
      if (editorhost::KindIsA(object->kind, editorhost::KIND_OBJECT))
        out[object->name] = std::vector<float>(object->transform, object->transform + 16);
    return out;
  };
  auto x = [&](const std::string& name) { return places()[name][12]; };
  const auto filmAt10 = [&] {
    plugin().SelectFilm(0);
    plugin().SetCurrentTime(10.0f, false);
    EXPECT_FLOAT_EQ(x("V"), 13.0f);
    EXPECT_FLOAT_EQ(x(lightName), 21.0f);
  };
  ASSERT_TRUE(host->SaveLevel("rest.lvl"));
  ASSERT_TRUE(host->LoadLevel("rest.lvl"));
  const auto rests = places();
  EXPECT_FLOAT_EQ(x("V"), 3.0f);
  EXPECT_EQ(places()[lightName], (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
  // Loaded objects are children of the level object, which places nothing:
  // choosing no film puts them back at rest.
  filmAt10();
  plugin().SetCurrentFilm(nullptr);
  EXPECT_EQ(places(), rests);
  // Saved with the film applied (at 10 s), twice around a load.
  filmAt10();
  ASSERT_TRUE(host->SaveLevel("rest.lvl"));
  EXPECT_FLOAT_EQ(x("V"), 13.0f) << "the film is applied again after the save";
  ASSERT_TRUE(host->LoadLevel("rest.lvl"));
  EXPECT_EQ(places(), rests);
  filmAt10();
  ASSERT_TRUE(host->SaveLevel("rest.lvl"));
  ASSERT_TRUE(host->LoadLevel("rest.lvl"));
  EXPECT_EQ(places(), rests);
  for (const Zozur::RestTransform& entry : plugin().RestTransforms()) {
    const std::vector<float> rest(&entry.matrix.m[0][0], &entry.matrix.m[0][0] + 16);
    EXPECT_EQ(rest, rests.at(entry.object->GetName())) << entry.object->GetName();
  }
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
