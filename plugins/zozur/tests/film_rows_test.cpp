// The timeline's rows built from a film: track order, sub-rows per track
// class, camera lanes, rows per mesh element, stored shown and expanded
// flags, rebuilds, finders and the camera renaming.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "plugins/zozur/tests/fakes.h"
#include "plugins/zozur/tests/film_rows_fixture.h"
#include "plugins/zozur/timeline/row_params.h"
#include "plugins/zozur/timeline/track_key.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;
using Zozur::CTrackKey;
using Zozur::CZozurMainCtrl;
using Texts = std::vector<std::string>;

const Texts kLevelKinds = {"Sound keys",       "Java method keys", "Flags keys",    "FX sequence keys", "FX particle keys",
                           "FX trace keys",    "FX rain keys",     "FX blind keys", "FX flare keys"};

// The name of the helper object of the film's first light track that has one.
std::string HelperName(IEngineFilm* film) {
  for (CFilmTrack* track : film->tracks)
    if (track->trackClass == FILMTRACK_DYN_LIGHT)
      if (IEngineObject* helper = Zozur::TrackSceneObject(track)) return helper->GetName();
  return "?";
}

Texts Join(Texts a, const Texts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FilmRowsTest, HeadRowsFollowTheTrackOrder) {
  CFilmTrack* z = Actor("z");
  CFilmTrack* b = Camera("b");
  CFilmTrack* a = Camera("a");
  Light(true);
  const std::string light = HelperName(film);
  // Two lights whose helper is gone, in film order second then first.
  CFilmTrack* second = film->CreateDynLightTrack();
  CFilmTrack* first = film->CreateDynLightTrack();
  ASSERT_TRUE(film->AddTrack(second));
  ASSERT_TRUE(film->AddTrack(first));
  struct Case {
    const char* nameB;
    const char* nameA;
    Texts heads;
  } cases[] = {{"b", "a", {"Level", "Sun", "a", "b", "z", light, "", ""}},
               {"B", "a", {"Level", "Sun", "B", "a", "z", light, "", ""}},  // bytes, not folded
               {"\xC3\xA9", "z", {"Level", "Sun", "z", "\xC3\xA9", "z", light, "", ""}}};
  for (const Case& c : cases) {
    b->cameraName = c.nameB;
    a->cameraName = c.nameA;
    ctrl->SetFilm(film, true);
    EXPECT_EQ(HeadNames(), c.heads) << c.nameB;
    std::vector<CTrackCtrl*> heads;
    for (CTrackCtrl* row : ctrl->AllRows())
      if (row->GetKind() == FILMKEY_NONE) heads.push_back(row);
    ASSERT_EQ(heads.size(), 8u);
    EXPECT_EQ(heads[4]->GetFilmTrack(), z);
    EXPECT_EQ(heads[6]->GetFilmTrack(), second) << "equal tracks keep the film's order";
    EXPECT_EQ(heads[7]->GetFilmTrack(), first);
  }
  // The order itself, pointers to track pointers.
  const struct {
    CFilmTrack* a;
    CFilmTrack* b;
    int sign;
  } orders[] = {{levelTrack, z, -1}, {z, levelTrack, 1}, {first, second, 0}, {second, first, 0},
                {a, b, -1},          {z, first, -1},    {first, z, 1},      {levelTrack, levelTrack, 0}};
  for (const auto& o : orders) {
    const int result = CZozurMainCtrl::CompareFilmTracks(&o.a, &o.b);
    EXPECT_EQ((result > 0) - (result < 0), o.sign);
  }
}

TEST_F(FilmRowsTest, TheLevelTrackGetsOneRowPerCameraLane) {
  struct Case {
    std::vector<int> lanes;
    Texts cameraRows;
  } cases[] = {{{0, 2}, {"Camera keys(0)", "Camera keys(1)", "Camera keys(2)"}},
               {{}, {"Camera keys(0)"}},
               {{2, 0}, {"Camera keys(0)", "Camera keys(1)", "Camera keys(2)"}}};
  for (const Case& c : cases) {
    levelTrack->DropKeys(FILMKEY_CAMERA);
    std::vector<CFilmKey*> keys;
    for (size_t i = 0; i < c.lanes.size(); ++i) keys.push_back(CameraKey(c.lanes[i], 2.0f * i));
    ctrl->SetFilm(film, true);
    CTrackCtrl* head = Head(levelTrack);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Names(head->GetChildren()), Join(c.cameraRows, kLevelKinds));
    EXPECT_EQ(RowsOf(levelTrack), Join(Join({"Level"}, c.cameraRows), kLevelKinds));
    for (CFilmKey* key : keys) {
      CTrackCtrl* lane = ctrl->FindRowOfKey(key);
      ASSERT_NE(lane, nullptr);
      EXPECT_EQ(lane->GetName(), "Camera keys(" + std::to_string(key->lane) + ")");
      EXPECT_EQ(lane->GetKeys().size(), 1u);
      EXPECT_EQ(lane->GetKeys()[0]->GetEngineKey(), key);
    }
  }
  // A lane number from a damaged level: the lanes stop at 256 and its key
  // stays in the track without a row.
  levelTrack->DropKeys(FILMKEY_CAMERA);
  CFilmKey* far = CameraKey(2147483647, 1.0f);
  const size_t live = films().factory.liveKeys.size();
  ctrl->SetFilm(film, true);
  EXPECT_EQ(Head(levelTrack)->GetChildren().size(), 256u + kLevelKinds.size());
  EXPECT_EQ(ctrl->FindRowOfKey(far), nullptr);
  EXPECT_EQ(films().factory.liveKeys.size(), live);
  EXPECT_EQ(far->track, levelTrack);
}

TEST_F(FilmRowsTest, EachTrackClassGetsItsSubRows) {
  CFilmTrack* actor = Actor("o");
  SceneObject* glLight = Light(false);
  SceneObject* dynLight = Light(true);
  CFilmTrack* camera = Camera("cam");
  ctrl->SetFilm(film, true);
  CFilmTrack* glTrack = nullptr;
  CFilmTrack* dynTrack = nullptr;
  for (CFilmTrack* track : film->tracks) {
    if (Zozur::TrackSceneObject(track) == glLight) glTrack = track;
    if (Zozur::TrackSceneObject(track) == dynLight) dynTrack = track;
  }
  ASSERT_TRUE(glTrack && dynTrack);
  struct Case {
    const CFilmTrack* track;
    Texts rows;
  } cases[] = {
      {actor,
       {"Position keys", "Rotation keys", "Scale keys", "Animation keys", "Speech keys", "Sound keys",
        "Java method keys", "FX sequence keys", "FX particle keys", "FX trace keys", "FX flare keys", "Flags keys"}},
      {glTrack, {"Position keys", "Color keys", "Flags keys"}},
      {dynTrack, {"Position keys", "Rotation keys", "Scale keys", "Color keys", "Flags keys"}},
      {camera, {"Camera position keys", "Target position keys", "FOV keys", "Roll keys"}},
  };
  for (const Case& c : cases) {
    CTrackCtrl* head = Head(c.track);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Names(head->GetChildren()), c.rows) << head->GetName();
    EXPECT_EQ(RowsOf(c.track), Join({head->GetName()}, c.rows));
    for (CTrackCtrl* child : head->GetChildren()) {
      EXPECT_EQ(child->GetParentRow(), head);
      EXPECT_EQ(child->GetCameraIndex(), -1);
      EXPECT_FALSE(child->AddChildRow(nullptr, false));
    }
  }
}

TEST_F(FilmRowsTest, ElementRowsStandBeforeTheirAncestorsRows) {
  // Arm is Hand's parent element (type 1); both key orders give one layout.
  const char* orders[][2] = {{"Hand", "Arm"}, {"Arm", "Hand"}};
  for (const auto& order : orders) {
    SceneObject* object = nullptr;
    CFilmTrack* track = Actor(order[0], &object);
    const EngineMeshElement* arm = object->AddMeshElement("Arm", 1, nullptr);
    object->AddMeshElement("Hand", 0, arm);
    CFilmKey* first = AnimationKey(track, order[0], 1.0f);
    CFilmKey* second = AnimationKey(track, order[1], 3.0f);
    CFilmKey* plain = AnimationKey(track, "", 5.0f);
    ctrl->SetFilm(film, true);
    const Texts expected = {order[0],         "Position keys", "Rotation keys",    "Scale keys",
                            "Hand",           "Arm",           "Animation keys",   "Speech keys",
                            "Sound keys",     "Java method keys", "FX sequence keys", "FX particle keys",
                            "FX trace keys",  "FX flare keys", "Flags keys"};
    EXPECT_EQ(RowsOf(track), expected) << order[0];
    // Among the head row's children each element row goes before the plain
    // row as it comes; only the timeline shows the ancestors' order.
    Texts children = Names(Head(track)->GetChildren());
    EXPECT_EQ(Texts(children.begin() + 3, children.begin() + 6), (Texts{order[0], order[1], "Animation keys"}));
    for (CFilmKey* key : {first, second, plain}) {
      CTrackCtrl* row = ctrl->FindRowOfKey(key);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->GetName(), key->meshElement.empty() ? "Animation keys" : key->meshElement);
      ASSERT_EQ(row->GetKeys().size(), 1u);
      EXPECT_EQ(row->GetKeys()[0]->GetEngineKey(), key);
    }
  }
}

TEST_F(FilmRowsTest, AMissingElementIsReportedOnceAndReplacedByTheChoice) {
  expectBoxes = true;
  SceneObject* object = nullptr;
  CFilmTrack* track = Actor("walker", &object);
  object->meshPath = "walker.3da";
  object->AddMeshElement("Leg", 1, nullptr);
  CFilmKey* feet[] = {AnimationKey(track, "Foot", 1.0f), AnimationKey(track, "Foot", 4.0f)};
  host->chooseAnswers.push_back(std::string("Leg"));
  ctrl->SetFilm(film, true);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Warning, cannot find mesh element \"Foot\" in \"walker.3da\" mesh");
  EXPECT_EQ(headless::MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_EQ(Calls({"IEditorApp::ChooseMeshElement"}).size(), 1u);
  for (CFilmKey* key : feet) EXPECT_EQ(key->meshElement, "Leg");
  CTrackCtrl* leg = ctrl->FindRowOfKey(feet[0]);
  ASSERT_NE(leg, nullptr);
  EXPECT_EQ(leg->GetName(), "Leg");
  EXPECT_EQ(leg->GetKeys().size(), 2u);

  // A name from a level file longer than the text's 1024 bytes is cut.
  headless::ClearMessageBoxes();
  const std::string longName(3000, 'x');
  CFilmKey* odd = AnimationKey(track, longName.c_str(), 7.0f);
  host->chooseAnswers.push_back(std::nullopt);  // no choice: the empty name
  ctrl->SetFilm(film, true);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text.size(), 1023u);
  EXPECT_EQ(odd->meshElement, "");
  EXPECT_EQ(ctrl->FindRowOfKey(odd)->GetName(), "Animation keys");
}

TEST_F(FilmRowsTest, MissingFilmParametersAreMadeAndTheExpandedFlagRead) {
  CFilmTrack* camera = Camera("cam");
  SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("o", &object);
  AddKey(actor, FILMKEY_SOUND, 1.0f, 2.0f);
  ASSERT_EQ(plugin().FindZozurParamsRecord(film->name, "cam"), nullptr);
  ASSERT_EQ(plugin().LevelParams().Find(film->name, nullptr, "Level"), nullptr);
  // The object's entry says expanded.
  plugin().CreateZozurParams(object)->Set(film->name, nullptr, 1, 3, "o");
  ctrl->SetFilm(film, true);

  struct Case {
    const char* what;
    Zozur::CPluginZozurParams* params;
    const char* owner;
    uint8_t expanded;
    CFilmTrack* track;
  } cases[] = {{"camera record made", plugin().FindZozurParamsRecord(film->name, "cam"), "cam", 1, camera},
               {"level entry added", &plugin().LevelParams(), "Level", 0, levelTrack},
               {"object entry kept", plugin().GetZozurParams(object), "o", 1, actor}};
  for (const Case& c : cases) {
    ASSERT_NE(c.params, nullptr) << c.what;
    uint8_t flag = 9;
    const uint8_t* data = c.params->Find(film->name, &flag, c.owner);
    ASSERT_NE(data, nullptr) << c.what;
    EXPECT_EQ(flag, c.expanded) << c.what;
    EXPECT_EQ(std::count(data, data + 20, 1), 20) << c.what;
    EXPECT_EQ(Head(c.track)->IsExpanded(), c.expanded != 0) << c.what;
  }
  // Expanded: the sub-rows holding keys show; collapsed: none does.
  CTrackCtrl* sounds = Head(actor)->FindChildRow(FILMKEY_SOUND, -2);
  EXPECT_TRUE(sounds->IsShown());
  EXPECT_FALSE(Head(actor)->FindChildRow(FILMKEY_POSITION, -2)->IsShown());
  for (CTrackCtrl* child : Head(levelTrack)->GetChildren()) EXPECT_FALSE(child->IsShown()) << child->GetName();
  EXPECT_EQ(plugin().CameraRecords().size(), 1u);
}

TEST_F(FilmRowsTest, ARebuildKeepsTheFirstRowOrTheNearestShownAboveIt) {
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) Camera(name);
  SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("o", &object);
  plugin().CreateZozurParams(object)->Set(film->name, nullptr, 1, 3, "o");
  CFilmKey* sound = AddKey(actor, FILMKEY_SOUND, 1.0f, 2.0f);
  AddKey(actor, FILMKEY_SPEECH, 1.0f, 2.0f);
  for (int i = 0; i < 8; ++i) Actor(("p" + std::to_string(i)).c_str());
  ctrl->SetFilm(film, true);

  Zozur::FilmRowInfo kept = {Head(actor)->GetFilmTrack(), FILMKEY_SOUND, -1};
  ctrl->RebuildVisibleRows(true, &kept);
  ASSERT_EQ(ctrl->FirstShownRow()->GetName(), "Sound keys");
  ctrl->SetFilm(film, true);
  EXPECT_EQ(ctrl->FirstShownRow()->GetName(), "Sound keys");
  EXPECT_EQ(ctrl->FirstShownRow()->GetFilmTrack(), actor);

  // The sound row is hidden after the next rebuild: the speech row above it.
  ASSERT_TRUE(actor->RemoveKey(sound, true));
  ctrl->SetFilm(film, true);
  EXPECT_EQ(ctrl->FirstShownRow()->GetName(), "Speech keys");
}

TEST_F(FilmRowsTest, RowsAreFoundByObjectKeyAndEngineKey) {
  SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("o", &object);
  Light(true);
  IEngineObject* helper = nullptr;
  for (CFilmTrack* track : film->tracks)
    if (track->trackClass == FILMTRACK_DYN_LIGHT) helper = Zozur::TrackSceneObject(track);
  ASSERT_NE(helper, nullptr);
  CFilmTrack* camera = Camera("cam");
  CFilmKey* lane2 = CameraKey(2, 1.0f);
  CFilmKey* position = AddKey(actor, FILMKEY_POSITION, 2.0f, 2.0f);
  CFilmKey* fov = AddKey(camera, FILMKEY_FOV, 2.0f, 2.0f);
  ctrl->SetFilm(film, true);

  SceneObject* stranger = scene().AddSceneObject("stranger", "MeshObject", editorhost::KIND_MODEL);
  struct ByObject {
    IEngineObject* object;
    const char* head;
  } byObject[] = {{object, "o"}, {helper, helper->GetName()}, {stranger, "none"}, {nullptr, "none"},
                  {level, "none"}};
  for (const ByObject& b : byObject) {
    CTrackCtrl* row = ctrl->FindRowByObject(b.object);
    EXPECT_EQ(row ? row->GetName() : std::string("none"), b.head);
    if (row) {
      EXPECT_EQ(row->GetKind(), FILMKEY_NONE);
    }
  }

  struct ByKey {
    CFilmKey* key;
    const char* row;
  } byKey[] = {{lane2, "Camera keys(2)"}, {position, "Position keys"}, {fov, "FOV keys"}, {nullptr, nullptr}};
  for (const ByKey& b : byKey) {
    CTrackCtrl* row = ctrl->FindRowOfKey(b.key);
    if (!b.row) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr) << b.row;
    EXPECT_EQ(row->GetName(), b.row);
    ASSERT_EQ(row->GetKeys().size(), 1u);
    EXPECT_EQ(ctrl->FindRowWithKey(row->GetKeys()[0], false), row);
  }
  // A key of a track without rows, and a lane without a row.
  CFilmTrack* hidden = film->CreateCameraTrack();
  CFilmKey* loose = films().factory.CreateKey(FILMKEY_FOV);
  ASSERT_TRUE(hidden->AddKey(loose));
  EXPECT_EQ(ctrl->FindRowOfKey(loose), nullptr);
  lane2->lane = 7;
  EXPECT_EQ(ctrl->FindRowOfKey(lane2), nullptr);
  lane2->lane = 2;
  EXPECT_EQ(ctrl->FindRowWithKey(nullptr, false), nullptr);
  delete hidden;
}

TEST_F(FilmRowsTest, RenamingACameraTouchesExactMatchesOnly) {
  FakeKeyAttributes dialog;
  plugin().SetKeyAttributesLink(&dialog);
  CFilmKey* keys[] = {CameraKey(0, 1.0f, "Cam"), CameraKey(0, 3.0f, "cam"), CameraKey(1, 5.0f, "Cam2")};
  struct Case {
    bool film;
    const char* from;
    const char* to;
    bool result;
    const char* names[3];
  } cases[] = {{false, "Cam", "X", false, {"Cam", "cam", "Cam2"}},
               {true, "nobody", "X", true, {"Cam", "cam", "Cam2"}},
               {true, "Cam", "Main", true, {"Main", "cam", "Cam2"}}};
  for (const Case& c : cases) {
    plugin().SetCurrentFilm(c.film ? film : nullptr);
    dialog.calls.clear();
    EXPECT_EQ(ctrl->RenameCameraInKeys(c.from, c.to), c.result) << c.from;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(keys[i]->cameraName, c.names[i]) << c.from;
    EXPECT_EQ(dialog.calls, c.result ? Texts{"SetKey(null, refresh)"} : Texts{}) << c.from;
  }
  plugin().SetKeyAttributesLink(nullptr);
}

TEST_F(FilmRowsTest, KindRowsAndCameraLanesOnAHeadRow) {
  CTrackCtrl* head = ctrl->AddRow(false);
  head->SetFilmTrack(levelTrack);
  const size_t rows = ctrl->AllRows().size();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(head->AddKindRow(FILMKEY_CAMERA));
  EXPECT_TRUE(head->AddKindRow(FILMKEY_SOUND));
  EXPECT_FALSE(head->AddKindRow(FILMKEY_SOUND)) << "one row per kind";
  EXPECT_EQ(Names(head->GetChildren()), (Texts{"Camera keys(0)", "Camera keys(1)", "Camera keys(2)", "Sound keys"}));
  EXPECT_EQ(ctrl->AllRows().size(), rows + 4) << "a refused kind leaves no row";
  CTrackCtrl orphan;
  EXPECT_FALSE(orphan.AddKindRow(FILMKEY_SOUND)) << "no parent window";

  // Keys on each lane, put through the head row.
  std::vector<CTrackCtrl*> lanes(head->GetChildren().begin(), head->GetChildren().begin() + 3);
  std::vector<CTrackKey*> keys;
  for (int lane = 0; lane < 3; ++lane) {
    CTrackKey* key = ctrl->CreateKeyVisual(FILMKEY_CAMERA);
    key->SetTime(lane * 2.0f, false);
    key->GetEngineKey()->lane = lane;
    ASSERT_TRUE(head->AddKey(key, false, false, true));
    keys.push_back(key);
  }
  // Removing lane 1 moves lane 2 down with its keys.
  head->RemoveChildRow(lanes[1]);
  EXPECT_EQ(Names(head->GetChildren()), (Texts{"Camera keys(0)", "Camera keys(1)", "Sound keys"}));
  EXPECT_EQ(lanes[2]->GetCameraIndex(), 1);
  EXPECT_EQ(keys[2]->GetEngineKey()->lane, 1);
  EXPECT_EQ(keys[0]->GetEngineKey()->lane, 0);
  head->RemoveChildRow(nullptr);
  head->RemoveChildRow(lanes[1]);  // no longer a child: nothing
  EXPECT_EQ(lanes[2]->GetCameraIndex(), 1);

  // A first lane: the others move up first, as the command does.
  for (CTrackCtrl* lane : {lanes[0], lanes[2]}) lane->SetCameraIndex(lane->GetCameraIndex() + 1);
  CTrackCtrl* added = ctrl->AddRow(false);
  added->SetKind(FILMKEY_CAMERA);
  ASSERT_TRUE(head->AddChildRow(added, true));
  EXPECT_EQ(added->GetCameraIndex(), 0);
  EXPECT_EQ(head->GetChildren()[0], added);
  EXPECT_EQ(keys[0]->GetEngineKey()->lane, 1);
  EXPECT_EQ(keys[2]->GetEngineKey()->lane, 2);
  EXPECT_EQ(head->FindChildRow(FILMKEY_CAMERA, 2), lanes[2]);
}

TEST_F(FilmRowsTest, TheExpandButtonOpensTheRowsHoldingKeysAndStoresTheFlag) {
  SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("o", &object);
  AddKey(actor, FILMKEY_ROTATION, 1.0f, 1.0f);
  AddKey(actor, FILMKEY_SOUND, 1.0f, 2.0f);
  ctrl->SetFilm(film, true);
  CTrackCtrl* head = Head(actor);
  ASSERT_FALSE(head->IsExpanded());
  // Collapsed: every sub-row hidden, whatever the kind flags say.
  unsigned char all[20];
  std::fill(all, all + 20, 1);
  head->ApplyKindFlags(all, true);
  for (CTrackCtrl* child : head->GetChildren()) EXPECT_FALSE(child->IsShown()) << child->GetName();

  ctrl->SetFilm(film, true);
  head = Head(actor);
  driver.Paint(head);
  ASSERT_TRUE(head->ExpandButton().IsWindowVisible());
  const size_t shownBefore = ctrl->ShownRows().size();
  driver.Click(&head->ExpandButton(), 5, 5);
  EXPECT_TRUE(head->IsExpanded());
  EXPECT_EQ(head->ExpandButton().GetWindowText(), "-");
  Texts shown;
  for (CTrackCtrl* child : head->GetChildren())
    if (child->IsShown()) shown.push_back(child->GetName());
  EXPECT_EQ(shown, (Texts{"Rotation keys", "Sound keys"}));
  EXPECT_EQ(ctrl->ShownRows().size(), shownBefore + 2);
  EXPECT_EQ(CWnd::GetFocus(), ctrl.get());
  uint8_t flag = 0;
  ASSERT_NE(plugin().GetZozurParams(object)->Find(film->name, &flag, "o"), nullptr);
  EXPECT_EQ(flag, 1);

  driver.Click(&head->ExpandButton(), 5, 5);
  EXPECT_FALSE(head->IsExpanded());
  EXPECT_EQ(ctrl->ShownRows().size(), shownBefore);
  plugin().GetZozurParams(object)->Find(film->name, &flag, "o");
  EXPECT_EQ(flag, 0);
}

TEST_F(FilmRowsTest, HidingASubRowStoresTheKindFlagsOfItsOwner) {
  SceneObject* object = nullptr;
  CFilmTrack* actor = Actor("o", &object);
  AddKey(actor, FILMKEY_POSITION, 1.0f, 1.0f);
  AddKey(actor, FILMKEY_ROTATION, 1.0f, 1.0f);
  plugin().CreateZozurParams(object)->Set(film->name, nullptr, 1, 3, "o");
  ctrl->SetFilm(film, true);
  CTrackCtrl* head = Head(actor);
  CTrackCtrl* rotation = head->FindChildRow(FILMKEY_ROTATION, -2);
  ASSERT_TRUE(rotation->IsShown());
  rotation->SetShown(false);
  EXPECT_FALSE(rotation->IsShown());
  uint8_t flag = 0;
  const uint8_t* data = plugin().GetZozurParams(object)->Find(film->name, &flag, "o");
  ASSERT_NE(data, nullptr);
  std::vector<uint8_t> expected(20, 0);
  expected[FILMKEY_POSITION] = 1;
  EXPECT_EQ(std::vector<uint8_t>(data, data + 20), expected);
  EXPECT_EQ(flag, 1) << "the expanded flag is left alone";

  // Shown again, also a kind whose flag was never set.
  CTrackCtrl* scale = head->FindChildRow(FILMKEY_SCALE, -2);
  for (CTrackCtrl* row : {rotation, scale}) {
    row->SetShown(true);
    EXPECT_TRUE(row->IsShown()) << row->GetName();
  }
  data = plugin().GetZozurParams(object)->Find(film->name, &flag, "o");
  EXPECT_EQ(data[FILMKEY_ROTATION], 1);
  EXPECT_EQ(data[FILMKEY_SCALE], 1);

  // A head row without object stores nothing, not even in the level's entry.
  CFilmTrack* lost = film->CreateActorTrack();
  ASSERT_TRUE(film->AddTrack(lost));
  ctrl->SetFilm(film, true);
  uint8_t before[20];
  std::copy_n(plugin().LevelParams().Find(film->name, nullptr, "Level"), 20, before);
  Head(lost)->FindChildRow(FILMKEY_FLAGS, -2)->SetShown(true);
  const uint8_t* after = plugin().LevelParams().Find(film->name, nullptr, "Level");
  EXPECT_TRUE(std::equal(before, before + 20, after));
}

TEST_F(FilmRowsTest, ARebuildLocksTheAttributesWindowAndRestoresTheTime) {
  FakeKeyAttributes dialog;
  plugin().SetKeyAttributesLink(&dialog);
  CFilmTrack* actor = Actor("o");
  AddKey(actor, FILMKEY_SOUND, 1.0f, 2.0f);
  plugin().SetCurrentTime(3.0f, false);
  ctrl->Ruler()->AddMark(4.0f);
  struct Case {
    bool keep;
    Texts calls;
  } cases[] = {{false, {"Lock", "Unlock"}}, {true, {"Unlock"}}};
  for (const Case& c : cases) {
    dialog.calls.clear();
    ctrl->SetFilm(film, c.keep);
    EXPECT_EQ(dialog.calls, c.calls);
    EXPECT_FLOAT_EQ(plugin().GetFilmTime(), 3.0f);
    EXPECT_EQ(ctrl->GetKeySelection()->GetCount(), 0);
    EXPECT_TRUE(ctrl->GetUndoMgr()->Actions().empty());
  }
  EXPECT_TRUE(ctrl->Ruler()->Marks().empty());

  // No film: no rows, an empty bar, and the window left alone.
  dialog.calls.clear();
  ctrl->SetFilm(nullptr, false);
  EXPECT_TRUE(ctrl->AllRows().empty());
  EXPECT_TRUE(ctrl->ShownRows().empty());
  EXPECT_FLOAT_EQ(ctrl->VerticalBar()->GetRangeEnd(), 0.0f);
  EXPECT_TRUE(dialog.calls.empty());
  plugin().SetKeyAttributesLink(nullptr);
}

TEST_F(FilmRowsTest, ASetFilmDuringARebuildRunsOnceAfterIt) {
  IEngineFilm* other = NewFilm(10, false);
  CFilmTrack* otherActor = other->CreateActorTrack();
  otherActor->object = scene().AddSceneObject("x", "MeshObject", editorhost::KIND_MODEL);
  ASSERT_TRUE(other->AddTrack(otherActor));
  FakeScenario scenario;
  int nested = 0;
  scenario.onShowTime = [&](float) {
    if (nested++ > 0) return;
    ctrl->SetFilm(nullptr, true);
    ctrl->SetFilm(other, true);  // the last request wins; one more build
  };
  plugin().SetScenarioLink(&scenario);
  ctrl->SetFilm(film, true);
  plugin().SetScenarioLink(nullptr);
  EXPECT_EQ(nested, 2) << "the outer build and the deferred one each restore the time";
  EXPECT_NE(Head(otherActor), nullptr);
  EXPECT_EQ(Head(levelTrack), nullptr);
}

}  // namespace
}  // namespace testing_zozur
