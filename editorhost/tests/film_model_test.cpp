// The film model: film table, films, tracks, keys, the key factory and key
// tracks, evaluated at film times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "editorhost/testplugins/test_requests.h"
#include "testkit/testkit.h"
#include "shared/file/file.h"
#include "shared/plugin/pooled_list.h"

using editorhost::EditorHost;
using editorhost::SceneObject;

namespace {

// Each test starts with its own host, the level's film table and key factory, and one new film
// from that table. Tests then count host.failures from zero.
class FilmModelTest : public testkit::DataDirTest {
 protected:
  // The film made here takes slot 0 of the table. FilmTableSlotsNamesAndDeletion relies on this
  // when it expects NewFilm to hand out 1 and upward.
  void SetUp() override {
    DataDirTest::SetUp();
    table = host.scene().GetLevel()->GetFilmTable();
    factory = table->GetKeyFactory();
    film = table->GetFilm(table->NewFilm());
  }
  // The test fails if the film refuses the track, yet the track is still returned, so a test can
  // create and add a track in one expression.
  CFilmTrack* AddTrack(CFilmTrack* track) {
    EXPECT_TRUE(film->AddTrack(track));
    return track;
  }
  // Start and end times are set before AddKey, so the track places the key by its real start time.
  // The end time defaults to 0, and the key is expected to be accepted.
  CFilmKey* Key(CFilmTrack* track, int kind, float time, float end = 0.0f) {
    CFilmKey* key = factory->CreateKey(kind);
    key->SetTime(time);
    key->SetEndTime(end);
    EXPECT_TRUE(track->AddKey(key));
    return key;
  }
  // The table, factory and film pointers below point into this host's scene and are set by SetUp.
  EditorHost host;
  IEngineFilmTable* table = nullptr;
  CFilmKeyFactory* factory = nullptr;
  IEngineFilm* film = nullptr;
};

// The list grows on demand: At(index) resizes the vector to index + 1 when index is past the end.
// For example, writing point 40 into an empty list makes Count() return 41.
struct Points : IPointList {
  std::vector<Vector3> points;
  Vector3* At(int index) override {
    if (index >= static_cast<int>(points.size())) points.resize(static_cast<size_t>(index) + 1);
    return &points[static_cast<size_t>(index)];
  }
  int Count() override { return static_cast<int>(points.size()); }
};

TEST_F(FilmModelTest, FilmTableSlotsNamesAndDeletion) {
  // Slot 0 already holds the fixture's film, so slots 1 to FILM_TABLE_SIZE - 1 come out in order.
  // After that the full table answers -1.
  for (int i = 1; i < FILM_TABLE_SIZE; ++i) ASSERT_EQ(table->NewFilm(), i);
  EXPECT_EQ(table->NewFilm(), -1);
  EXPECT_EQ(table->GetFilm(200), nullptr);
  EXPECT_EQ(table->GetFilm(-1), nullptr);
  EXPECT_EQ(film->length, 0.0f);
  EXPECT_TRUE(film->tracks.empty());

  // With Movie1 and Movie2 taken, the next proposed name is Movie3.
  table->GetFilm(0)->SetName("Movie1");
  table->GetFilm(1)->SetName("Movie2");
  EXPECT_EQ(table->NewFilmName(), "Movie3");
  table->currentFilm = table->GetFilm(0);
  // Deleting the current film clears currentFilm and frees the name Movie1 again.
  table->DeleteFilm(0);
  EXPECT_EQ(table->currentFilm, nullptr);
  EXPECT_EQ(table->NewFilmName(), "Movie1");
  EXPECT_EQ(table->NewFilm(), 0);  // the lowest free slot
  // An index past the table is not deleted. It is recorded as exactly one host failure.
  table->DeleteFilm(250);
  EXPECT_EQ(host.failures.size(), 1u);
}

// A track takes only the key kinds its class may hold, and a key can be in only one track at a
// time.
TEST_F(FilmModelTest, AddKeyFollowsTheTrackClass) {
  CFilmTrack* camera = AddTrack(film->CreateCameraTrack());
  CFilmTrack* actor = AddTrack(film->CreateActorTrack());
  CFilmTrack* light = AddTrack(film->CreateGLLightTrack());
  CFilmKey* position = factory->CreateKey(FILMKEY_CAMERA_POSITION);
  EXPECT_TRUE(camera->AddKey(position));
  EXPECT_EQ(position->track, camera);
  CFilmKey* other = factory->CreateKey(FILMKEY_CAMERA_POSITION);
  EXPECT_FALSE(actor->AddKey(other));
  EXPECT_FALSE(actor->AddKey(position));  // already in a track
  EXPECT_TRUE(light->AddKey(factory->CreateKey(FILMKEY_POSITION)));
  // The two refused adds to the actor track make up the two failures.
  EXPECT_EQ(host.failures.size(), 2u);
  // Key tracks exist for the kinds a class may hold.
  EXPECT_NE(camera->keyTracks[FILMKEY_FOV], nullptr);
  // The camera class has no key track for the plain position kind.
  EXPECT_EQ(camera->keyTracks[FILMKEY_POSITION], nullptr);
  EXPECT_NE(light->keyTracks[FILMKEY_COLOR], nullptr);
  EXPECT_TRUE(camera->IsKindOf(FILMTRACK_CAMERA));
  EXPECT_FALSE(camera->IsKindOf(FILMTRACK_LEVEL));
  // A second level track is refused.
  AddTrack(film->CreateLevelTrack());
  // The film already holds a level track, so this one is refused.
  CFilmTrack* second = film->CreateLevelTrack();
  EXPECT_FALSE(film->AddTrack(second));
  delete second;  // still the caller's
  EXPECT_EQ(host.failures.size(), 3u);
  // This key was never added to a track, so the test deletes it through the factory.
  factory->DeleteKey(other);
}

TEST_F(FilmModelTest, KeysAreOrderedByStartStably) {
  CFilmTrack* level = AddTrack(film->CreateLevelTrack());
  // Keys sort by start time, and keys with equal starts keep the order they were added in. Here
  // a(2), b(1), c(2) sort as b, a, c.
  CFilmKey* a = Key(level, FILMKEY_SOUND, 2.0f);
  CFilmKey* b = Key(level, FILMKEY_SOUND, 1.0f);
  CFilmKey* c = Key(level, FILMKEY_SOUND, 2.0f);
  EXPECT_EQ(level->keys, (std::vector<CFilmKey*>{b, a, c}));
  b->SetTime(2.0f);  // goes after the keys starting at 2
  EXPECT_EQ(level->keys, (std::vector<CFilmKey*>{a, c, b}));
  EXPECT_TRUE(level->RemoveKey(c, false));  // the caller keeps it
  EXPECT_EQ(c->track, nullptr);
  EXPECT_TRUE(factory->IsLiveKey(c));
  // The key is no longer in the track, so removing it again fails.
  EXPECT_FALSE(level->RemoveKey(c, true));
  // DropKeys removes every sound key and frees them, so a is no longer live. c was taken out
  // earlier and is still the test's to delete.
  level->DropKeys(FILMKEY_SOUND);
  EXPECT_TRUE(level->keys.empty());
  EXPECT_FALSE(factory->IsLiveKey(a));
  EXPECT_TRUE(factory->DeleteKey(c));
}

TEST_F(FilmModelTest, SettersCheckTheKind) {
  CFilmTrack* camera = AddTrack(film->CreateCameraTrack());
  CFilmKey* cameraKey = factory->CreateKey(FILMKEY_CAMERA);
  EXPECT_TRUE(cameraKey->SetValue("Cam1"));
  EXPECT_EQ(cameraKey->cameraName, "Cam1");
  // A camera key refuses a vector value, and the refusal is one failure.
  EXPECT_FALSE(cameraKey->SetValue(Vector3{1, 2, 3}));
  EXPECT_EQ(host.failures.size(), 1u);

  SceneObject* object = host.scene().AddSceneObject("o", "Model", editorhost::KIND_MODEL);
  CFilmKey* particle = factory->CreateKey(FILMKEY_FX_PARTICLE);
  // For a particle key, the in point takes an object, the out point an object id, and the string
  // value the mesh element to link to.
  EXPECT_TRUE(particle->SetInPoint(static_cast<IEngineObject*>(object)));
  EXPECT_EQ(particle->attachedObject, object);
  EXPECT_TRUE(particle->SetOutPoint(42));
  EXPECT_EQ(particle->linkObjectId, 42);
  EXPECT_TRUE(particle->SetValue("bone"));
  EXPECT_EQ(particle->linkMeshElement, "bone");

  CFilmKey* point = Key(camera, FILMKEY_CAMERA_POSITION, 0.0f);
  host.ClearRecords();
  // Linking an object to a camera-position key notifies its track. The last recorded call is
  // OnSubtrackChanged with the argument "16".
  EXPECT_TRUE(point->SetLinkObject(object));
  EXPECT_EQ(point->linkObject, object);
  ASSERT_FALSE(host.calls.empty());
  EXPECT_EQ(host.calls.back().op, "CFilmTrack::OnSubtrackChanged");
  EXPECT_EQ(host.calls.back().args, "16");

  // A table of wrong kinds: each is refused and recorded.
  CFilmKey* fov = factory->CreateKey(FILMKEY_FOV);
  CFilmKey* anim = factory->CreateKey(FILMKEY_ANIMATION);
  // Clearing the failures here lets the five refusals below be counted on their own.
  host.failures.clear();
  EXPECT_FALSE(fov->SetValue("x"));
  EXPECT_FALSE(anim->SetValue(1.0f));
  EXPECT_FALSE(anim->SetInMethod(1));
  EXPECT_FALSE(cameraKey->SetLinkMeshElement("e"));
  EXPECT_FALSE(fov->SetOutPoint(3));
  EXPECT_EQ(host.failures.size(), 5u);
  // Each setter used here matches its key's kind, so all of them succeed.
  EXPECT_TRUE(fov->SetValue(75.0f) && fov->SetInPoint(1.0f) && fov->SetOutMethod(4));
  EXPECT_TRUE(anim->SetInPoint("walk"));
  EXPECT_EQ(fov->flags & 1, 1);   // no duration
  EXPECT_EQ(anim->flags & 1, 0);  // with duration
  // A camera key starts with priority 1000, the value SetTimeChoosesTheCameraAndRecordsEvents
  // compares against.
  EXPECT_EQ(cameraKey->priority, 1000);
  EXPECT_FLOAT_EQ(anim->GetNaturalDuration(), 4.0f);
  EXPECT_FLOAT_EQ(cameraKey->GetNaturalDuration(), -1.0f);
  // The description gives the start in frames: 1.5 s at 30 frames per second is frame 45.
  anim->SetTime(1.5f);
  EXPECT_EQ(anim->GetDescription(30.0f), "Animation at frame 45");

  CFilmKey* flags = factory->CreateKey(FILMKEY_FLAGS);
  // The flags kind has four names by default. An index past them gives an empty string, and kinds
  // other than flags report no flags.
  EXPECT_EQ(flags->GetFlagCount(), 4);
  EXPECT_STREQ(flags->GetFlagName(0), "Enabled");
  EXPECT_STREQ(flags->GetFlagName(9), "");
  EXPECT_EQ(fov->GetFlagCount(), 0);
  // None of these keys is in a track, so each one is freed by hand.
  for (CFilmKey* key : {cameraKey, particle, fov, anim, flags}) factory->DeleteKey(key);
}

TEST_F(FilmModelTest, FlagNamesComeFromTheFactoryAndLinkedEffectsStartUnlinked) {
  CFilmKey* flags = factory->CreateKey(FILMKEY_FLAGS);
  const struct Case {
    std::vector<std::string> names;
    int count;
    int asked;
    const char* name;
  } cases[] = {
      {{"A", "B", "C"}, 3, 2, "C"},
      {{"A", "B", "C"}, 3, 3, ""},
      {{}, 0, 0, ""},
      {std::vector<std::string>(40, "F"), 40, 39, "F"},
      {{"A"}, 1, -1, ""},
  };
  // The count always equals the number of names. An index at or past the count, or a negative one,
  // gives "". The 40-name case shows 40 names are all kept.
  for (const Case& c : cases) {
    factory->flagNames = c.names;
    EXPECT_EQ(flags->GetFlagCount(), c.count) << c.names.size();
    EXPECT_STREQ(flags->GetFlagName(c.asked), c.name) << c.asked;
  }
  CFilmKey* position = factory->CreateKey(FILMKEY_POSITION);
  EXPECT_EQ(position->GetFlagCount(), 0) << "only kind 15 has flags";

  // Effects the level may link to an object start with none (-1); other
  // kinds keep 0.
  for (int kind = 0; kind < FILMKEY_KIND_COUNT; ++kind) {
    // Kinds 2, 3, 4 and 7 start with linkObjectId -1, and every other kind starts with 0.
    CFilmKey* key = factory->CreateKey(kind);
    const bool linked = kind == 2 || kind == 3 || kind == 4 || kind == 7;
    EXPECT_EQ(key->linkObjectId, linked ? -1 : 0) << kind;
    factory->DeleteKey(key);
  }
  factory->DeleteKey(flags);
  factory->DeleteKey(position);
}

TEST_F(FilmModelTest, CopyFromAndIsEqual) {
  CFilmKey* a = factory->CreateKey(FILMKEY_ROTATION);
  a->SetValue(Vector3{1, 2, 3});
  a->SetInMethod(4);
  a->SetTime(2.0f);
  CFilmKey* b = factory->CreateKey(FILMKEY_ROTATION);
  // IsEqual(a, false) ignores times but compares value and in method, so the fresh key differs
  // from a.
  EXPECT_FALSE(b->IsEqual(a, false));
  // CopyFrom(a, false) copies value and method but keeps b's own times. That is why the timed
  // comparison below still fails.
  EXPECT_TRUE(b->CopyFrom(a, false));
  EXPECT_TRUE(b->IsEqual(a, false));
  EXPECT_FALSE(b->IsEqual(a, true));  // the times were kept
  EXPECT_TRUE(b->CopyFrom(a, true));
  EXPECT_TRUE(b->IsEqual(a, true));
  CFilmKey* other = factory->CreateKey(FILMKEY_SCALE);
  // Copying between different kinds is refused, which is the only failure in this test.
  EXPECT_FALSE(other->CopyFrom(a, true));
  EXPECT_EQ(host.failures.size(), 1u);
  for (CFilmKey* key : {a, b, other}) factory->DeleteKey(key);
}

TEST_F(FilmModelTest, TheMayOverlapBitIsCopiedComparedAndSaved) {
  CFilmKey* plain = factory->CreateKey(FILMKEY_SOUND);
  CFilmKey* overlapping = factory->CreateKey(FILMKEY_SOUND);
  EXPECT_EQ(plain->flags, 0);
  EXPECT_TRUE(plain->IsEqual(overlapping, true));
  // The may-overlap bit is part of what IsEqual compares.
  overlapping->flags |= FILMKEY_FLAG_MAY_OVERLAP;
  EXPECT_FALSE(plain->IsEqual(overlapping, true));
  CFilmKey* copy = factory->CreateKey(FILMKEY_SOUND);
  ASSERT_TRUE(copy->CopyFrom(overlapping, true));
  EXPECT_EQ(copy->flags, FILMKEY_FLAG_MAY_OVERLAP);
  // A new roll key starts marked as having no duration.
  EXPECT_EQ(factory->CreateKey(FILMKEY_ROLL)->flags, FILMKEY_FLAG_NO_DURATION);
  for (CFilmKey* key : {plain, copy}) factory->DeleteKey(key);

  // The second half saves a level and loads it back to check that the bit survives the level file.
  // It uses the new level's own film table.
  host.NewLevel();
  IEngineFilmTable* levelTable = host.scene().GetFilmTable();
  IEngineFilm* saved = levelTable->GetFilm(levelTable->NewFilm());
  CFilmTrack* level = saved->CreateLevelTrack();
  ASSERT_TRUE(saved->AddTrack(level));
  CFilmKey* key = levelTable->GetKeyFactory()->CreateKey(FILMKEY_SOUND);
  key->flags |= FILMKEY_FLAG_MAY_OVERLAP;
  ASSERT_TRUE(level->AddKey(key));
  ASSERT_TRUE(host.SaveLevel("level.bin"));
  ASSERT_TRUE(host.LoadLevel("level.bin"));
  // The message reads failures[0] only when the assertion fails, and then the list is not empty.
  ASSERT_TRUE(host.failures.empty()) << host.failures[0];
  IEngineFilm* loaded = host.scene().films().FilmAt(0);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->tracks.size(), 1u);
  ASSERT_EQ(loaded->tracks[0]->keys.size(), 1u);
  EXPECT_EQ(loaded->tracks[0]->keys[0]->flags, FILMKEY_FLAG_MAY_OVERLAP);
}

TEST_F(FilmModelTest, ObjectTrackEvaluatesTransformKeysLinearly) {
  SceneObject* object = host.scene().AddSceneObject("actor", "Model", editorhost::KIND_MODEL);
  CFilmTrack* actor = AddTrack(film->CreateActorTrack());
  actor->SetActor(object, false);
  // Two position keys run x from 0 at t = 0 to 10 at t = 10. Evaluating at 5 gives x = 5. Times
  // before the first key (-3) hold x at 0, and times after the last key (12) hold it at 10.
  Key(actor, FILMKEY_POSITION, 0.0f)->SetValue(Vector3{0, 0, 0});
  Key(actor, FILMKEY_POSITION, 10.0f)->SetValue(Vector3{10, 0, 0});
  // The single rotation key holds 90 degrees about y at every time, and scale stays 1.
  Key(actor, FILMKEY_ROTATION, 0.0f)->SetValue(Vector3{0, 90, 0});
  struct Case {
    float t;
    float x;
  };
  for (const Case& c : {Case{5, 5}, Case{-3, 0}, Case{12, 10}}) {
    SCOPED_TRACE(c.t);
    actor->Evaluate(c.t, -1, 0);
    Vector3 t, r, s;
    object->GetTransform().Decompose(&t, &r, &s);
    EXPECT_TRUE(t.IsNear({c.x, 0, 0}, 1e-4f));
    EXPECT_TRUE(r.IsNear({0, 90, 0}, 1e-3f));
    EXPECT_TRUE(s.IsNear({1, 1, 1}, 1e-4f));
  }
  EXPECT_TRUE(actor->GetRotationAt(3).IsNear({0, 90, 0}, 1e-4f));

  // Attached to a parent: keys live in the parent's space.
  SceneObject* parent = host.scene().AddSceneObject("parent", "Model", editorhost::KIND_MODEL);
  parent->transform[13] = 100.0f;  // y + 100
  // Once the object is attached to the parent at element "hand", the key values are read in the
  // parent's space.
  actor->AttachToParent(parent, false, "hand");
  actor->Evaluate(5, -1, 0);
  // At t = 5 the object's translation shows x = 5 from the key and y = 100 from the parent.
  EXPECT_NEAR(object->transform[12], 5.0f, 1e-4f);
  EXPECT_NEAR(object->transform[13], 100.0f, 1e-4f);
  Matrix4 world = object->GetTransform();
  // AdjustMatrix takes the parent's offset back out of the world matrix, so y returns to 0.
  actor->AdjustMatrix(world);
  EXPECT_NEAR(world.m[3][1], 0.0f, 1e-4f);
}

TEST_F(FilmModelTest, SetTimeChoosesTheCameraAndRecordsEvents) {
  CFilmTrack* level = AddTrack(film->CreateLevelTrack());
  // Both camera keys cover t = 3. The lower priority wins, so b (C2, priority 5) beats a (C1,
  // priority 10).
  CFilmKey* a = Key(level, FILMKEY_CAMERA, 0.0f, 5.0f);
  a->priority = 10;
  a->SetValue("C1");
  CFilmKey* b = Key(level, FILMKEY_CAMERA, 2.0f, 8.0f);
  b->priority = 5;
  b->SetValue("C2");
  CFilmKey* sound = Key(level, FILMKEY_SOUND, 4.0f, 6.0f);
  Key(level, FILMKEY_FLAGS, 4.5f);  // no duration: never an event
  CFilmTrack* c1 = AddTrack(film->CreateCameraTrack());
  c1->cameraName = "C1";
  CFilmTrack* c2 = AddTrack(film->CreateCameraTrack());
  c2->cameraName = "C2";
  c2->nearPlane = 2.0f;
  Key(c2, FILMKEY_CAMERA_POSITION, 0.0f)->SetValue(Vector3{0, 0, -10});
  Key(c2, FILMKEY_TARGET_POSITION, 0.0f)->SetValue(Vector3{0, 0, 0});
  Key(c2, FILMKEY_FOV, 0.0f)->SetValue(45.0f);

  // A previous time of -1 evaluates without collecting events.
  film->SetTime(3.0f, -1.0f);
  const FilmCamera* camera = film->GetActiveCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->name, "C2");
  EXPECT_FLOAT_EQ(camera->fovDeg, 45.0f);
  EXPECT_FLOAT_EQ(camera->nearPlane, 2.0f);
  EXPECT_NEAR(camera->world.m[3][2], -10.0f, 1e-4f);
  // Looks along +z: down -row 2, so row 2 points back at -z.
  EXPECT_NEAR(camera->world.m[2][2], -1.0f, 1e-4f);
  EXPECT_NEAR(camera->world.m[0][0], -1.0f, 1e-4f);  // right-handed: screen right is -x
  EXPECT_TRUE(film->events.empty());                // prev -1: no events

  // Moving from 3 to 5 passes the sound key's start at 4, so the sound key is the only event.
  film->SetTime(5.0f, 3.0f);
  ASSERT_NE(film->GetActiveCamera(), nullptr);
  EXPECT_EQ(film->GetActiveCamera()->name, "C2");
  EXPECT_EQ(film->events, std::vector<CFilmKey*>{sound});

  b->priority = 10;  // a tie: the earlier key stays
  // With the priorities tied at 10, the earlier key a and its camera C1 are chosen.
  film->SetTime(3.0f, 2.5f);
  EXPECT_EQ(film->GetActiveCamera()->name, "C1");
  a->priority = b->priority = 2000;  // not below the bound
  film->SetTime(3.0f, -1.0f);
  EXPECT_EQ(film->GetActiveCamera(), nullptr);
}

TEST_F(FilmModelTest, CameraKeysAtATimeAndThePath) {
  CFilmTrack* camera = AddTrack(film->CreateCameraTrack());
  CFilmKey* one = Key(camera, FILMKEY_CAMERA_POSITION, 1.0f);
  one->SetValue(Vector3{0, 0, 0});
  Key(camera, FILMKEY_CAMERA_POSITION, 2.0f)->SetValue(Vector3{10, 0, 0});
  CFilmKey* target = Key(camera, FILMKEY_TARGET_POSITION, 1.0f);
  // Key lookup allows a small tolerance: 1.00005 and 0.99995 both match the keys at 1. At 1.5
  // there is no key.
  EXPECT_EQ(camera->GetCameraKeyAt(1.00005f), one);
  EXPECT_EQ(camera->GetCameraKeyAt(1.5f), nullptr);
  EXPECT_EQ(camera->GetTargetKeyAt(0.99995f), target);
  // Halfway between the keys at 1 and 2 the position is halfway from 0 to 10, which is 5.
  EXPECT_TRUE(film->GetCameraPosition(camera, 1.5f).IsNear({5, 0, 0}, 1e-4f));

  camera->SubTrack(FILMKEY_CAMERA_POSITION)->length = 10.0f;
  camera->SubTrack(FILMKEY_TARGET_POSITION)->length = 4.0f;
  // Asking for a sub-track the camera class lacks gives null and one failure.
  EXPECT_EQ(camera->SubTrack(FILMKEY_POSITION), nullptr);
  EXPECT_EQ(host.failures.size(), 1u);
  film->SetTime(1.0f, -1.0f);
  Points cameraPoints, targetPoints;
  // A count of 40 steps fills 41 points per list, covering both ends. The last point is at t = 10,
  // the sub-track's length, where x is held at 10 after the last key.
  CameraPathRecord record = {camera, 40, &cameraPoints, &targetPoints};
  host.ClearRecords();
  camera->FillPath(&record, 1);
  EXPECT_EQ(cameraPoints.Count(), 41);
  EXPECT_EQ(targetPoints.Count(), 41);
  EXPECT_TRUE(cameraPoints.points[40].IsNear({10, 0, 0}, 1e-4f));  // t = 10
  // Filling the path moves the film and then sets it back to film time 1, which the last recorded
  // SetTime shows.
  EXPECT_TRUE(camera->position.IsNear({0, 0, 0}, 1e-4f));          // back at film time 1
  ASSERT_FALSE(host.calls.empty());
  EXPECT_EQ(host.calls.back().op, "IEngineFilm::SetTime");

  // Looping sub-track: 12 s on a 10 s loop reads as 2 s.
  camera->SubTrack(FILMKEY_CAMERA_POSITION)->loopMode = FILM_LOOP;
  // On a 10 s loop, 12 s reads as 2 s, where x is 10. 11.5 s reads as 1.5 s, where x is 5.
  camera->Evaluate(12.0f, -1, 0);
  EXPECT_TRUE(camera->position.IsNear({10, 0, 0}, 1e-4f));
  camera->Evaluate(11.5f, -1, 0);
  EXPECT_TRUE(camera->position.IsNear({5, 0, 0}, 1e-4f));
}

TEST_F(FilmModelTest, DeleteKeyRefusesStaleAndForeignPointers) {
  CFilmTrack* level = AddTrack(film->CreateLevelTrack());
  CFilmKey* key = Key(level, FILMKEY_SOUND, 1.0f);
  // Deleting a key that is still in a track takes it out first, but counts as one failure.
  EXPECT_TRUE(factory->DeleteKey(key));  // removed from its track first
  EXPECT_TRUE(level->keys.empty());
  EXPECT_EQ(host.failures.size(), 1u);
  // The key is already freed, so it is refused as stale and adds a second failure.
  EXPECT_FALSE(factory->DeleteKey(key));
  EXPECT_EQ(host.failures.size(), 2u);
  CFilmKeyFactory other;
  CFilmKey* foreign = other.CreateKey(FILMKEY_SOUND);
  // A key from another factory is refused by both DeleteKey and AddKey, which brings the count to
  // four. It stays live in its own factory.
  EXPECT_FALSE(factory->DeleteKey(foreign));
  EXPECT_FALSE(level->AddKey(foreign));
  EXPECT_EQ(host.failures.size(), 4u);
  EXPECT_TRUE(other.IsLiveKey(foreign));
  // Kinds outside the factory's range give null.
  EXPECT_EQ(factory->CreateKey(20), nullptr);
  EXPECT_EQ(factory->CreateKey(-1), nullptr);
}

TEST_F(FilmModelTest, DeletedFilmsAndObjectsLeaveNoDanglingReferences) {
  SceneObject* actorObject = host.scene().AddSceneObject("actor", "Model", editorhost::KIND_MODEL);
  SceneObject* linked = host.scene().AddSceneObject("linked", "Model", editorhost::KIND_MODEL);
  CFilmTrack* actor = AddTrack(film->CreateActorTrack());
  actor->SetActor(actorObject, true);
  actor->AttachToParent(linked, false, "");
  CFilmTrack* camera = AddTrack(film->CreateCameraTrack());
  CFilmKey* point = Key(camera, FILMKEY_CAMERA_POSITION, 0.0f);
  point->SetLinkObject(linked);

  CPooledList list;
  list.AddTail(static_cast<IEngineObject*>(actorObject));
  // ConvertToNormal on a list holding the actor's object clears the track's virtual flag.
  table->ConvertToNormal(&list, 0);
  EXPECT_FALSE(actor->isVirtual);
  table->OnObjectsDeleted(&list);
  EXPECT_EQ(actor->object, nullptr);
  // Removing the linked object from the scene clears both the key's link and the actor's parent.
  // The Evaluate call below then runs with those links gone.
  host.scene().RemoveObject(linked);  // the host tells the table itself
  EXPECT_EQ(point->linkObject, nullptr);
  EXPECT_EQ(actor->parent.object, nullptr);
  camera->Evaluate(1.0f, -1, 0);

  // A key an undo action holds is out of its track: the film does not free it.
  CFilmKey* held = Key(camera, FILMKEY_FOV, 1.0f);
  camera->RemoveKey(held, false);
  // Deleting the film frees the keys still in its tracks, such as point, and every track. The held
  // key stays live until the test deletes it.
  table->DeleteFilm(film->index);
  EXPECT_TRUE(factory->IsLiveKey(held));
  EXPECT_FALSE(factory->IsLiveKey(point));
  EXPECT_TRUE(factory->liveTracks.empty());
  EXPECT_TRUE(factory->DeleteKey(held));
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(FilmModelTest, APluginMakesKeysOnTheHostsObjects) {
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), editorhost::LoadResult::Ok);
  host.StartAll();
  editorhost::LoadedPlugin* plugin = host.Plugins().at(0);
  CFilmKey* key = nullptr;
  host.Call(plugin, "OnRequest", [&] { plugin->plugin->OnRequest(TEST_REQUEST_FILM_KEY, 0, film, &key); });
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(factory->IsLiveKey(key));
  CFilmTrack* camera = film->FindCamera("PluginCam");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->keys, std::vector<CFilmKey*>{key});
  // The plug-in's camera key gives exactly (1, 2, 3) at t = 5, with a tolerance of 0.
  EXPECT_TRUE(film->GetCameraPosition(camera, 5.0f).IsNear({1, 2, 3}, 0));
  EXPECT_EQ(film->ProposeCameraName(), "Camera1");
  host.ShutdownAll();
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(FilmModelTest, KeyTrackFilesRoundTripAndRefuseBadInput) {
  CFilmTrack* actor = AddTrack(film->CreateActorTrack());
  for (int i = 0; i < 5; ++i) {
    CFilmKey* key = Key(actor, FILMKEY_POSITION, static_cast<float>(i));
    key->SetValue(Vector3{static_cast<float>(i), 2, 3});
    // The in methods run from 0 to 4, since i % 6 never reaches 5 for these five keys.
    key->SetInMethod(i % 6);
    key->SetInPoint(Vector3{0.5f, 0, static_cast<float>(i)});
  }
  {
    fs::file out;
    out.Open("position.track", 1);
    actor->keyTracks[FILMKEY_POSITION]->Save(&out, 0);
  }
  std::vector<CFilmKey*> before = actor->keys;

  CFilmTrack* copy = AddTrack(film->CreateActorTrack());
  fs::file in;
  in.Open("position.track", 0);
  // Load refuses a call whose expected kind differs from the track's own kind. It also refuses a
  // file holding another kind than the one asked for.
  EXPECT_FALSE(copy->keyTracks[FILMKEY_ROTATION]->Load(&in, 0, FILMKEY_POSITION));  // other kind
  EXPECT_FALSE(copy->keyTracks[FILMKEY_ROTATION]->Load(&in, 0, FILMKEY_ROTATION));  // the file holds 10
  ASSERT_TRUE(copy->keyTracks[FILMKEY_POSITION]->Load(&in, 0, FILMKEY_POSITION));
  // AddKeysTo moves the loaded keys into the track. They must then match the saved keys, times
  // included.
  copy->keyTracks[FILMKEY_POSITION]->AddKeysTo(copy);
  ASSERT_EQ(copy->keys.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(copy->keys[i]->IsEqual(before[i], true)) << i;
  in.Close();

  // Cut after three keys: refused, the track keeps what it had.
  std::string bytes = testkit::ReadFile("position.track");
  // The cut keeps 12 + 3 × 52 = 168 bytes, a 12-byte header and three 52-byte keys, so the fourth
  // key is incomplete.
  testkit::WriteFile("cut.track", bytes.substr(0, 12 + 3 * 52));
  fs::file cut;
  cut.Open("cut.track", 0);
  EXPECT_FALSE(copy->keyTracks[FILMKEY_POSITION]->Load(&cut, 0, FILMKEY_POSITION));
  // The refused load leaves nothing in loaded, and the track still holds its five keys.
  EXPECT_TRUE(copy->keyTracks[FILMKEY_POSITION]->loaded.empty());
  EXPECT_EQ(copy->keys.size(), 5u);
  // A count far beyond the file.
  bytes[8] = '\xFF';
  bytes[9] = '\xFF';
  testkit::WriteFile("huge.track", bytes);
  fs::file huge;
  huge.Open("huge.track", 0);
  EXPECT_FALSE(copy->keyTracks[FILMKEY_POSITION]->Load(&huge, 0, FILMKEY_POSITION));
  // Ten keys are live: five in each actor track. The refused loads left no keys behind.
  EXPECT_EQ(factory->liveKeys.size(), 10u);
}

}  // namespace
