// Transform keys: a move, turn or resize of an actor recorded as position,
// rotation and scale keys of its head row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plugins/zozur/tests/fakes.h"
#include "plugins/zozur/tests/film_rows_fixture.h"
#include "plugins/zozur/tests/keyed_rows_fixture.h"
#include "plugins/zozur/timeline/undo.h"
#include "shared/math/matrix4.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

Matrix4 Transform(Vector3 position, Vector3 angles = {0, 0, 0}, Vector3 scale = {1, 1, 1}) {
  Matrix4 m;
  m.Compose(position, angles, scale);
  return m;
}

std::string Text(const Vector3& v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
  return text;
}

class TransformKeysTest : public KeyedRowsTest {
 protected:
  void SetUp() override {
    KeyedRowsTest::SetUp();
    position = Sub(head, FILMKEY_POSITION);
    rotation = Sub(head, FILMKEY_ROTATION);
    scale = Sub(head, FILMKEY_SCALE);
    plugin().SetKeyAttributesLink(&attributes);
  }
  size_t Undoable() const { return ctrl->GetUndoMgr()->Actions().size(); }
  // A key of the row at `time` whose value, in point and out point are set.
  CTrackKey* Keyed(CTrackCtrl* row, float time, Vector3 value, Vector3 in, Vector3 out) {
    CTrackKey* key = Put(row, time);
    key->GetEngineKey()->value = value;
    key->GetEngineKey()->inPoint = in;
    key->GetEngineKey()->outPoint = out;
    return key;
  }

  CTrackCtrl* position = nullptr;
  CTrackCtrl* rotation = nullptr;
  CTrackCtrl* scale = nullptr;
  FakeKeyAttributes attributes;
};

TEST_F(TransformKeysTest, AMoveMakesAPositionKeyOnlyIntoOtherWholeUnits) {
  struct Case {
    const char* name;
    Vector3 from, to;
    const char* key;  // "" none
  } cases[] = {
      {"within one unit", {0.2f, 0, 0}, {0.8f, 0, 0}, ""},
      {"into the next unit", {0.8f, 0, 0}, {1.2f, 0, 0}, "(1.2, 0, 0)"},
      {"across 0: both truncate to 0", {-0.5f, 0, 0}, {0.5f, 0, 0}, ""},
      {"down into the next unit", {0, 4.1f, 0}, {0, 3.9f, 0}, "(0, 3.9, 0)"},
  };
  for (const Case& c : cases) {
    position->DeleteAllKeys(false);
    const size_t before = Undoable();
    head->SetTransformKeys(2.0f, Transform(c.to), Transform(c.from));
    if (!*c.key) {
      EXPECT_TRUE(position->GetKeys().empty()) << c.name;
      EXPECT_EQ(Undoable(), before) << c.name;
      continue;
    }
    ASSERT_EQ(position->GetKeys().size(), 1u) << c.name;
    const CFilmKey* key = position->GetKeys()[0]->GetEngineKey();
    EXPECT_FLOAT_EQ(key->time, 2.0f) << c.name;
    EXPECT_EQ(Text(key->value), c.key) << c.name;
    EXPECT_EQ(Text(key->inPoint), c.key) << c.name;
    EXPECT_EQ(Text(key->outPoint), c.key) << c.name;
    EXPECT_EQ(Undoable(), before + 1) << c.name;
    EXPECT_TRUE(std::find(actor->keys.begin(), actor->keys.end(), key) != actor->keys.end()) << c.name;
  }
  EXPECT_TRUE(rotation->GetKeys().empty());
  EXPECT_TRUE(scale->GetKeys().empty());
}

TEST_F(TransformKeysTest, AKeyAtTheTimeTakesTheNewValueAndMovesItsInAndOutPointsWithoutUndo) {
  CTrackKey* key = Keyed(position, 2.0f, {1, 1, 1}, {0, 0, 0}, {2, 2, 2});
  const int invalidations = position->Invalidations();
  const size_t before = Undoable();
  // Within the key finder's reach of 0.00001 s.
  head->SetTransformKeys(2.000005f, Transform({1.2f, 1, 1}), Transform({1, 1, 1}));
  EXPECT_EQ(position->GetKeys(), std::vector<CTrackKey*>{key});
  EXPECT_EQ(Text(key->GetEngineKey()->value), "(1.2, 1, 1)");
  EXPECT_EQ(Text(key->GetEngineKey()->inPoint), "(0.2, 0, 0)");
  EXPECT_EQ(Text(key->GetEngineKey()->outPoint), "(2.2, 2, 2)");
  EXPECT_EQ(Undoable(), before);
  EXPECT_EQ(position->Invalidations(), invalidations) << "only rows with a new key are redrawn";
  EXPECT_EQ(attributes.calls, std::vector<std::string>{"SetKey(null, refresh)"});
}

TEST_F(TransformKeysTest, TurnsAndResizesPastTheToleranceMakeKeys) {
  struct Case {
    const char* name;
    Vector3 angles, scaling;
    bool rotationKey, scaleKey;
  } cases[] = {
      {"turned by 0.001 degrees", {10, 20, 30.001f}, {1, 1, 1}, true, false},
      {"turned by 0.000001 degrees", {10, 20, 30.000001f}, {1, 1, 1}, false, false},
      {"resized by 0.00002", {10, 20, 30}, {1, 1.00002f, 1}, false, true},
      {"resized by 0.000001", {10, 20, 30}, {1.000001f, 1, 1}, false, false},
  };
  for (const Case& c : cases) {
    for (CTrackCtrl* row : {position, rotation, scale}) row->DeleteAllKeys(false);
    head->SetTransformKeys(1.0f, Transform({5, 5, 5}, c.angles, c.scaling), Transform({5, 5, 5}, {10, 20, 30}));
    EXPECT_TRUE(position->GetKeys().empty()) << c.name;
    EXPECT_EQ(rotation->GetKeys().size(), c.rotationKey ? 1u : 0u) << c.name;
    EXPECT_EQ(scale->GetKeys().size(), c.scaleKey ? 1u : 0u) << c.name;
    if (c.rotationKey && rotation->GetKeys().size() == 1) {
      const Vector3& value = rotation->GetKeys()[0]->GetEngineKey()->value;
      EXPECT_TRUE(value.IsNear(c.angles, 0.0005f)) << c.name << ": " << Text(value);
    }
  }
}

TEST_F(TransformKeysTest, ThreeChannelsChangedMakeThreeRecordedKeysAndLeaveTheScaleKeySelected) {
  CTrackKey* earlier = Put(position, 5.0f);
  ASSERT_EQ(CTrackCtrl::CurrentKey(), earlier);
  const size_t before = Undoable();
  const int invalidations[3] = {position->Invalidations(), rotation->Invalidations(), scale->Invalidations()};
  head->SetTransformKeys(3.0f, Transform({2, 0, 0}, {0, 45, 0}, {2, 2, 2}), Transform({0, 0, 0}));

  ASSERT_EQ(Undoable(), before + 3);
  const int kinds[3] = {FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE};
  const CTrackCtrl* rows[3] = {position, rotation, scale};
  for (int i = 0; i < 3; ++i) {
    auto* action = dynamic_cast<Zozur::CFUAAddKey*>(ctrl->GetUndoMgr()->Actions()[before + i]);
    ASSERT_NE(action, nullptr) << i;
    EXPECT_EQ(action->GetKey()->GetEngineKey()->kind, kinds[i]);
    EXPECT_EQ(action->GetTrackCtrl(), rows[i]);
    EXPECT_EQ(rows[i]->Invalidations(), invalidations[i] + 1) << i;
  }
  CTrackKey* scaleKey = scale->FindKeyAt(3.0f);
  ASSERT_NE(scaleKey, nullptr);
  EXPECT_EQ(Text(scaleKey->GetEngineKey()->value), "(2, 2, 2)");
  EXPECT_EQ(ctrl->GetKeySelection()->Keys(), std::vector<CTrackKey*>{scaleKey});
  EXPECT_EQ(CTrackCtrl::CurrentKey(), scaleKey);
  // Undo takes out only what was created, the last first.
  EXPECT_TRUE(ctrl->Undo());
  EXPECT_EQ(scale->FindKeyAt(3.0f), nullptr);
  EXPECT_NE(rotation->FindKeyAt(3.0f), nullptr);
}

TEST_F(TransformKeysTest, TheAnglesAreDecomposedNearTheRotationKeysAroundTheTime) {
  // A turn to 10 degrees about y, taken as 10 plus the whole turns of the
  // hint.
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> keys;  // time, y angle
    float y;
  } cases[] = {
      {"keys only after: near 0", {{4.0f, 360.0f}}, 10.0f},
      {"keys before and after: near the track's rotation", {{1.0f, 360.0f}, {3.0f, 380.0f}}, 370.0f},
      {"keys only before: near the last", {{0.5f, 1080.0f}, {1.0f, 720.0f}}, 730.0f},
      {"a key at the time: near it", {{2.0f, -360.0f}}, -350.0f},
  };
  for (const Case& c : cases) {
    rotation->DeleteAllKeys(false);
    for (const auto& k : c.keys) Keyed(rotation, k.first, {0, k.second, 0}, {0, k.second, 0}, {0, k.second, 0});
    head->SetTransformKeys(2.0f, Transform({0, 0, 0}, {0, 10, 0}), Transform({0, 0, 0}, {0, 9, 0}));
    CTrackKey* key = rotation->FindKeyAt(2.0f);
    ASSERT_NE(key, nullptr) << c.name;
    EXPECT_NEAR(key->GetEngineKey()->value.y, c.y, 0.01f) << c.name << ": " << Text(key->GetEngineKey()->value);
  }
}

TEST_F(TransformKeysTest, ObjectTracksWorkInTheirParentsSpaceAndLightTracksAsTheyAre) {
  // An actor attached to a parent at x = 10 moves from 10.8 to 11.2 in the
  // world: 0.8 to 1.2 in its parent's space.
  SceneObject* parent = scene().AddSceneObject("Bip", "MeshObject", editorhost::KIND_MODEL);
  parent->SetTransform(Transform({10, 0, 0}));
  actor->parent.object = parent;
  head->SetTransformKeys(1.0f, Transform({11.2f, 0, 0}), Transform({10.8f, 0, 0}));
  ASSERT_EQ(position->GetKeys().size(), 1u);
  EXPECT_EQ(Text(position->GetKeys()[0]->GetEngineKey()->value), "(1.2, 0, 0)");
  actor->parent.object = nullptr;

  // A GL light track has a position row only.
  CFilmTrack* light = film->CreateGLLightTrack();
  ASSERT_TRUE(film->AddTrack(light));
  CTrackCtrl* lightHead = Head(light);
  CTrackCtrl* lightPosition = Sub(lightHead, FILMKEY_POSITION);
  CTrackCtrl* colour = Sub(lightHead, FILMKEY_COLOR);
  light->parent.object = parent;  // not taken into account for lights
  const size_t before = Undoable();
  lightHead->SetTransformKeys(1.0f, Transform({11.2f, 0, 0}, {0, 30, 0}, {2, 2, 2}), Transform({10.8f, 0, 0}));
  ASSERT_EQ(lightPosition->GetKeys().size(), 1u);
  EXPECT_EQ(Text(lightPosition->GetKeys()[0]->GetEngineKey()->value), "(11.2, 0, 0)");
  EXPECT_TRUE(colour->GetKeys().empty());
  EXPECT_EQ(Undoable(), before + 1);
  light->parent.object = nullptr;
}

TEST_F(TransformKeysTest, NothingHappensForABadTimeOrARowWithoutTheTimeline) {
  const Matrix4 moved = Transform({3, 3, 3}, {0, 90, 0}, {2, 2, 2}), held = Transform({0, 0, 0});
  for (float time : {-1.0f, -0.0001f, std::numeric_limits<float>::quiet_NaN()})
    head->SetTransformKeys(time, moved, held);
  CTrackCtrl loose(ctrl.get(), actor, 0.0f, 10.0f);  // no window
  loose.SetTransformKeys(1.0f, moved, held);
  for (CTrackCtrl* row : {position, rotation, scale}) EXPECT_TRUE(row->GetKeys().empty());
  EXPECT_TRUE(actor->keys.empty());
  EXPECT_TRUE(attributes.calls.empty());
}

using ObjectTransformTest = FilmRowsTest;

TEST_F(ObjectTransformTest, AnObjectsMoveBecomesKeysOfItsRowBuiltFromTheFilm) {
  SceneObject* object = nullptr;
  CFilmTrack* track = Actor("o", &object);
  SceneObject* lamp = Light(false);
  CFilmTrack* lampTrack = nullptr;
  for (CFilmTrack* t : film->tracks)
    if (t->trackClass == FILMTRACK_GL_LIGHT && !t->sun) lampTrack = t;
  ASSERT_NE(lampTrack, nullptr);
  SceneObject* stranger = scene().AddSceneObject("stranger", "MeshObject", editorhost::KIND_MODEL);
  ctrl->SetFilm(film, false);
  CTrackCtrl* head = Head(track);
  ASSERT_NE(head, nullptr);
  const Matrix4 moved = Transform({1.2f, 0, 0}, {0, 30, 0}), held = Transform({0.8f, 0, 0});
  std::vector<int> lampKinds = KeyKinds(lampTrack);  // the light's first keys, at 0

  struct Case {
    const char* name;
    IEngineObject* object;
    float time;
  } nothing[] = {{"negative time", object, -1.0f}, {"no row", stranger, 1.0f}, {"no object", nullptr, 1.0f}};
  for (const Case& c : nothing) ctrl->SetObjectTransformKey(c.object, c.time, moved, held);
  EXPECT_TRUE(track->keys.empty());
  EXPECT_EQ(KeyKinds(lampTrack), lampKinds);

  const int invalidations = head->Invalidations();
  ctrl->SetObjectTransformKey(object, 1.0f, moved, held);
  EXPECT_EQ(KeyKinds(track), (std::vector<int>{FILMKEY_POSITION, FILMKEY_ROTATION}));
  EXPECT_EQ(ctrl->FindRowOfKey(track->keys[0])->GetName(), "Position keys");
  EXPECT_EQ(head->Invalidations(), invalidations + 1);
  // A light's helper object finds the light's row: position only.
  ctrl->SetObjectTransformKey(lamp, 1.0f, moved, held);
  lampKinds.push_back(FILMKEY_POSITION);
  EXPECT_EQ(KeyKinds(lampTrack), lampKinds);
}

}  // namespace
}  // namespace testing_zozur
