// The page of each key kind: which rows it lists, which it hides by their
// conditions, and what it writes back into the engine key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/win32/msgbox.h"
#include "plugins/zozur/dialogs/key_attr_pages.h"
#include "plugins/zozur/dialogs/tests/key_attributes_fixture.h"

namespace testing_zozur {
namespace {

using Names = std::vector<std::string>;

class KeyPagesTest : public KeyAttributesTest {};

TEST_F(KeyPagesTest, TransformRowsFollowTheirMethodRows) {
  const Names values = {"Pos X", "Pos Y", "Pos Z"};
  struct Case {
    int inMethod;
    int outMethod;
    Names listed;
  } cases[] = {
      {0, 0, {"Pos X", "Pos Y", "Pos Z", "In type", "Out type"}},
      {4, 1, {"Pos X", "Pos Y", "Pos Z", "In type", "In X", "In Y", "In Z", "Out type"}},
      {2, 4, {"Pos X", "Pos Y", "Pos Z", "In type", "Out type", "Out X", "Out Y", "Out Z"}},
      {7, -3, {"Pos X", "Pos Y", "Pos Z", "In type", "Out type"}},
  };
  for (const Case& c : cases) {
    CFilmKey* key = Open(Put(actorTrack, FILMKEY_POSITION, 1.0f + c.inMethod));
    key->inMethod = c.inMethod;
    key->outMethod = c.outMethod;
    dialog->SetKey(nullptr, true);
    EXPECT_EQ(Listed(), c.listed) << c.inMethod << "/" << c.outMethod;
  }
  // A method outside the six shows no text and is written back as User.
  EXPECT_EQ(Text("In type", "IN CONTROL POINT"), "");
  EXPECT_EQ(Row("In type", "IN CONTROL POINT")->GetValue().GetInt(), -1);
  CFilmKey* key = dialog->GetKey();
  dialog->ApplyPage();
  EXPECT_EQ(key->inMethod, 4);
  EXPECT_EQ(key->outMethod, 4);

  // Choosing User shows the control point after the next visibility update.
  CFilmKey* smooth = Open(Put(actorTrack, FILMKEY_POSITION, 9.5f));
  ASSERT_EQ(smooth->inMethod, 0);
  Row("In type", "IN CONTROL POINT")->SetEnumIndex(4);
  dialog->UpdateRowVisibility();
  EXPECT_EQ(Listed(), (Names{"Pos X", "Pos Y", "Pos Z", "In type", "In X", "In Y", "In Z", "Out type"}));
  EXPECT_EQ(Text("In type", "IN CONTROL POINT"), "User");
}

TEST_F(KeyPagesTest, ControlPointsAreWrittenOnlyForUser) {
  struct Case {
    int kind;
    const char* heading;
    const char* first;
    const char* chosenIn;  // "User" or "Linear"
    bool stored;
  } cases[] = {
      {FILMKEY_POSITION, "POSITION", "Pos X", "User", true},
      {FILMKEY_POSITION, "POSITION", "Pos X", "Linear", false},
      {FILMKEY_ROTATION, "ROTATION ANGLES", "Rotation X", "User", true},
      {FILMKEY_SCALE, "SCALE", "X", "Linear", false},
  };
  float time = 1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + c.chosenIn);
    CFilmKey* key = Open(Put(actorTrack, c.kind, time += 1.0f));
    key->inPoint = Vector3{9, 9, 9};
    key->outPoint = Vector3{8, 8, 8};
    dialog->SetKey(nullptr, true);
    Set(c.first, c.heading, "2.5");
    Row("In type", "IN CONTROL POINT")->SetEnumIndex(std::string(c.chosenIn) == "User" ? 4 : 1);
    Set("In X", "IN CONTROL POINT", "1");
    Set("In Y", "IN CONTROL POINT", "2");
    Set("In Z", "IN CONTROL POINT", "3");
    Set("Out X", "OUT CONTROL POINT", "-1");
    dialog->ApplyPage();
    EXPECT_FLOAT_EQ(key->value.x, 2.5f);
    EXPECT_EQ(key->inMethod, c.stored ? 4 : 1);
    EXPECT_FLOAT_EQ(key->inPoint.x, c.stored ? 1.0f : 9.0f);
    EXPECT_FLOAT_EQ(key->inPoint.z, c.stored ? 3.0f : 9.0f);
    EXPECT_EQ(key->outMethod, 0);
    EXPECT_FLOAT_EQ(key->outPoint.x, 8.0f) << "Out is Smooth: its point stays";
  }
}

TEST_F(KeyPagesTest, EffectPagesListTheirRowsByKindAndTrack) {
  const Names base = {"FX name", "Mesh element name"};
  const Names points = {"Position X", "Position Y", "Position Z", "Normal X", "Normal Y", "Normal Z"};
  const Names forward = {"Forward X", "Forward Y", "Forward Z"};
  auto join = [](std::initializer_list<Names> parts) {
    Names all;
    for (const Names& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    const char* name;
    int kind;
    bool onLevel;
    int objectId;
    Names listed;
  } cases[] = {
      {"sequence on an object track", FILMKEY_FX_SEQUENCE, false, -1, join({base, points, {"Delete"}})},
      {"particle on the level, no object", FILMKEY_FX_PARTICLE, true, -1,
       join({{"FX name", "Object ID"}, points, forward, {"Delete"}})},
      {"particle on the level, object 17", FILMKEY_FX_PARTICLE, true, 17,
       join({base, {"Object ID"}, points, forward, {"Delete"}})},
      {"trace on the level, object 0", FILMKEY_FX_TRACE, true, 0, join({base, {"Object ID"}, points, {"Delete"}})},
      {"flare on an object track", FILMKEY_FX_FLARE, false, -1, join({base, points})},
      {"rain", FILMKEY_FX_RAIN, true, -1, {"FX name"}},
      {"blind", FILMKEY_FX_BLIND, true, -1, {"FX name", "Delete"}},
  };
  float time = 0.0f;
  for (const Case& c : cases) {
    CFilmKey* key = Open(Put(c.onLevel ? level : actorTrack, c.kind, time += 1.0f));
    key->linkObjectId = c.objectId;
    dialog->SetKey(nullptr, true);
    EXPECT_EQ(Listed(), c.listed) << c.name;
  }
  // A new level effect links nothing: its element row is hidden.
  Open(Put(level, FILMKEY_FX_SEQUENCE, 8.5f));
  EXPECT_EQ(Text("Object ID", "LINK"), "-1");
  EXPECT_TRUE(Row("Mesh element name", "LINK")->GetStateFlags() & MEMBER_HIDDEN);
}

TEST_F(KeyPagesTest, EffectsStoreDirectionsOfUnitLength) {
  struct Case {
    const char* normal;
    Vector3 stored;
  } cases[] = {
      {"0 , 3 , 4", {0.0f, 0.6f, 0.8f}},
      {"0 , 0 , 0", {0.0f, 0.0f, 0.0f}},
      {"-2 , 0 , 0", {-1.0f, 0.0f, 0.0f}},
  };
  float time = 0.0f;
  for (const Case& c : cases) {
    CFilmKey* key = Open(Put(level, FILMKEY_FX_PARTICLE, time += 1.0f));
    CMemberValue parsed;
    parsed.SetType(MEMBER_VECTOR);
    parsed.SetFromText(c.normal);
    float n[3];
    parsed.GetVector(n);
    const char* names[] = {"Normal X", "Normal Y", "Normal Z"};
    for (int i = 0; i < 3; ++i) Set(names[i], "NORMAL", std::to_string(n[i]).c_str());
    Set("Forward X", "FORWARD", "0");
    Set("Forward Y", "FORWARD", "0");
    Set("Forward Z", "FORWARD", "0");
    Set("FX name", "BASE DATA", "smoke");
    Set("Object ID", "LINK", "17");
    Set("Mesh element name", "LINK", "hand");
    Set("Position Y", "POSITION", "2");
    Set("Delete", "FLAGS", "true");
    dialog->ApplyPage();
    EXPECT_FLOAT_EQ(key->normal.x, c.stored.x) << c.normal;
    EXPECT_FLOAT_EQ(key->normal.y, c.stored.y) << c.normal;
    EXPECT_FLOAT_EQ(key->normal.z, c.stored.z) << c.normal;
    EXPECT_FALSE(std::isnan(key->forward.x) || std::isnan(key->forward.y) || std::isnan(key->forward.z));
    EXPECT_EQ(key->effectName, "smoke");
    EXPECT_EQ(key->linkObjectId, 17);
    EXPECT_EQ(key->linkMeshElement, "hand");
    EXPECT_FLOAT_EQ(key->position.y, 2.0f);
    EXPECT_EQ(key->deleteFlag, 1);
  }
  // On an object track the link id is not the page's.
  CFilmKey* onActor = Open(Put(actorTrack, FILMKEY_FX_SEQUENCE, 9.0f));
  onActor->linkObjectId = 5;
  dialog->ApplyPage();
  EXPECT_EQ(onActor->linkObjectId, 5);
}

TEST_F(KeyPagesTest, ACameraNameUnknownToTheFilmIsSetOnlyWhenConfirmed) {
  CFilmTrack* camera = film->CreateCameraTrack();
  camera->cameraName = "Cam1";
  ASSERT_TRUE(film->AddTrack(camera));
  const char question[] =
      "There is no camera with such a name. Movie will be invalid.\n Do you still want to set that name?";
  struct Case {
    const char* name;
    int answer;  // 0: no question
    const char* stored;
  } cases[] = {
      {"", 0, ""},
      {"Cam1", 0, "Cam1"},
      {"Nobody", IDNO, "old"},
      {"Nobody", IDYES, "Nobody"},
  };
  float time = 0.0f;
  for (const Case& c : cases) {
    headless::ClearMessageBoxes();
    CFilmKey* key = Open(Put(level, FILMKEY_CAMERA, time += 2.0f));
    key->cameraName = "old";
    Set("Camera", "CAMERA", c.name);
    Set("Delay time", "CAMERA", "1.5");
    if (c.answer) headless::QueueMessageBoxAnswer(c.answer);
    dialog->ApplyPage();
    EXPECT_EQ(key->cameraName, c.stored) << c.name;
    EXPECT_FLOAT_EQ(key->delayTime, 1.5f);
    ASSERT_EQ(headless::MessageBoxes().size(), c.answer ? 1u : 0u) << c.name;
    if (c.answer) {
      EXPECT_EQ(headless::MessageBoxes()[0].text, question);
    }
    dialog->Reset();  // the next key shown does not write this page again
  }
  // Without a current film the name is stored without a question.
  CFilmKey* key = Open(Put(level, FILMKEY_CAMERA, 9.0f));
  plugin().SetCurrentFilm(nullptr);
  Set("Camera", "CAMERA", "Nobody");
  dialog->ApplyPage();
  EXPECT_EQ(key->cameraName, "Nobody");
  headless::ClearMessageBoxes();
}

TEST_F(KeyPagesTest, AnAnimationTheActorDoesNotKnowWritesNothing) {
  actor->animations = {"walk", "run"};
  struct Case {
    const char* sequence;
    bool written;
  } cases[] = {{"fly", false}, {"run", true}};
  float time = 0.0f;
  for (const Case& c : cases) {
    CFilmKey* key = Open(Put(actorTrack, FILMKEY_ANIMATION, time += 3.0f));
    key->animationName = "walk";
    key->meshElement = "old";
    key->frequency = 1.0f;
    key->repeats = 1;
    key->startFrame = 0.0f;
    dialog->SetKey(nullptr, true);
    Set("Animation sequence", "ANIMATION DATA", c.sequence);
    Set("Mesh element", "ANIMATION DATA", "Hand");
    Set("Frequency", "ANIMATION DATA", "2");
    Set("Repeats", "ANIMATION DATA", "3");
    Set("Start frame", "ANIMATION DATA", "12");
    dialog->ApplyPage();
    EXPECT_EQ(key->animationName, c.written ? c.sequence : "walk");
    EXPECT_EQ(key->meshElement, c.written ? "Hand" : "old");
    EXPECT_FLOAT_EQ(key->frequency, c.written ? 2.0f : 1.0f);
    EXPECT_EQ(key->repeats, c.written ? 3 : 1);
    EXPECT_FLOAT_EQ(key->startFrame, c.written ? 12.0f : 0.0f);
  }
  // The start frame shows truncated toward zero.
  CFilmKey* key = Open(Put(actorTrack, FILMKEY_ANIMATION, 0.0f));
  key->startFrame = -7.9f;
  dialog->SetKey(nullptr, true);
  EXPECT_EQ(Text("Start frame", "ANIMATION DATA"), "-7");
}

TEST_F(KeyPagesTest, SoundRowsDependOnTheTrack) {
  CFilmTrack* light = film->CreateGLLightTrack();
  ASSERT_TRUE(film->AddTrack(light));
  struct Case {
    CFilmTrack* track;
    Names listed;
  } cases[] = {
      {actorTrack, {"Wav file path", "Looped", "Follow object"}},
      {level, {"Wav file path", "Looped", "Position X", "Position Y", "Position Z"}},
  };
  for (const Case& c : cases) {
    CFilmKey* key = Open(Put(c.track, FILMKEY_SOUND, 3.0f));
    EXPECT_EQ(Listed(), c.listed);
    Set("Wav file path", "SOUND DATA", "s/boom.wav");
    Set("Looped", "SOUND DATA", "true");
    if (c.track == actorTrack) Set("Follow object", "ADDITIONAL DATA", "true");
    if (c.track == level) Set("Position Z", "ADDITIONAL DATA", "4");
    dialog->ApplyPage();
    EXPECT_EQ(key->soundFile, "s/boom.wav");
    EXPECT_EQ(key->looped, 1);
    EXPECT_EQ(key->followObject, c.track == actorTrack ? 1 : 0);
    EXPECT_FLOAT_EQ(key->position.z, c.track == level ? 4.0f : 0.0f);
  }
  // A track of another class (the engine allows no sound there) shows
  // neither: the page is built from the key alone.
  CFilmKey* key = films().factory.CreateKey(FILMKEY_SOUND);
  key->track = light;
  Zozur::CFilmKeyAttributesDlg& d = *dialog;
  d.Reset();
  Zozur::BuildKeyPage(d, *key);
  d.UpdateRowVisibility();
  EXPECT_EQ(Listed(), (Names{"Wav file path", "Looped"}));
  d.Reset();
  key->track = nullptr;
  films().factory.DeleteKey(key);
}

TEST_F(KeyPagesTest, FovSpeechJavaAndColourPages) {
  CFilmTrack* camera = film->CreateCameraTrack();
  ASSERT_TRUE(film->AddTrack(camera));
  // FOV above 360 is written as 360; its in value only for User.
  CFilmKey* fov = Open(Put(camera, FILMKEY_FOV, 1.0f));
  EXPECT_EQ(Listed(), (Names{"FOV", "In type", "Out type"}));
  Set("FOV", "FOV", "400");
  Row("In type", "IN CONTROL POINT")->SetEnumIndex(4);
  Set("In value", "IN CONTROL POINT", "7");
  Set("Out value", "OUT CONTROL POINT", "8");
  dialog->ApplyPage();
  EXPECT_FLOAT_EQ(fov->fvalue, 360.0f);
  EXPECT_EQ(fov->inMethod, 4);
  EXPECT_FLOAT_EQ(fov->fin, 7.0f);
  EXPECT_FLOAT_EQ(fov->fout, 0.0f);

  CFilmKey* roll = Open(Put(camera, FILMKEY_ROLL, 2.0f));
  Set("Roll", "ROLL", "400");
  dialog->ApplyPage();
  EXPECT_FLOAT_EQ(roll->fvalue, 400.0f) << "only the FOV is limited";

  // A speech with no file and the text "&&" shows and stores an empty text.
  CFilmKey* speech = Open(Put(actorTrack, FILMKEY_SPEECH, 1.0f));
  speech->soundFile = "";
  speech->text = "&&";
  dialog->SetKey(nullptr, true);
  EXPECT_EQ(Text("Text", "SPEECH"), "");
  dialog->ApplyPage();
  EXPECT_EQ(speech->text, "");
  Set("Speech", "SPEECH", "v/hello.wav");
  Set("Text", "SPEECH", "&&");
  dialog->ApplyPage();
  EXPECT_EQ(speech->soundFile, "v/hello.wav");
  EXPECT_EQ(speech->text, "&&") << "kept once a file is set";

  CFilmKey* java = Open(Put(level, FILMKEY_JAVA_METHOD, 1.0f));
  EXPECT_EQ(Listed(), (Names{"Name", "Call after stop movie"}));
  Set("Name", "JAVA METHOD", "onCut");
  Set("Call after stop movie", "JAVA METHOD", "TRUE");
  dialog->ApplyPage();
  EXPECT_EQ(java->methodName, "onCut");
  EXPECT_EQ(java->callAfterStop, 1);

  CFilmTrack* light = film->CreateGLLightTrack();
  ASSERT_TRUE(film->AddTrack(light));
  CFilmKey* colour = Open(Put(light, FILMKEY_COLOR, 1.0f));
  EXPECT_EQ(Listed(), (Names{"Color"}));
  Set("Color", "COLOR", "0.5 , 0.25 , 1");
  dialog->ApplyPage();
  EXPECT_FLOAT_EQ(colour->colour.x, 0.5f);
  EXPECT_FLOAT_EQ(colour->colour.y, 0.25f);
  EXPECT_FLOAT_EQ(colour->colour.z, 1.0f);
}

TEST_F(KeyPagesTest, FlagsHaveARowPerNamedBitUpTo32) {
  struct Case {
    std::vector<std::string> names;
    size_t rows;
  } cases[] = {{{"A", "B", "C"}, 3}, {std::vector<std::string>(40, "F"), 32}, {{}, 0}};
  float time = 0.0f;
  for (const Case& c : cases) {
    films().factory.flagNames = c.names;
    Open(Put(level, FILMKEY_FLAGS, time += 1.0f));
    EXPECT_EQ(Listed().size(), c.rows);
  }
  // With 40 flags all set, the 32 rows write the 32 bits back unchanged.
  films().factory.flagNames = std::vector<std::string>(40, "F");
  CFilmKey* many = Open(Put(level, FILMKEY_FLAGS, 5.0f));
  many->flagsWord = 0xFFFFFFFFu;
  dialog->SetKey(nullptr, true);
  dialog->ApplyPage();
  EXPECT_EQ(many->flagsWord, 0xFFFFFFFFu);

  // A, B, C with B's row gone: A is written, B and C keep their bits.
  films().factory.flagNames = {"A", "B", "C"};
  CFilmKey* key = Open(Put(level, FILMKEY_FLAGS, 6.0f));
  key->flagsWord = 0b110;
  dialog->SetKey(nullptr, true);
  EXPECT_EQ(Text("A", "FLAGS"), "false");
  EXPECT_EQ(Text("B", "FLAGS"), "true");
  Set("A", "FLAGS", "true");
  Set("C", "FLAGS", "false");
  Row("B", "FLAGS")->SetName("B gone");
  dialog->ApplyPage();
  EXPECT_EQ(key->flagsWord, 0b111u);
}

TEST_F(KeyPagesTest, CameraPointsTellTheirTrackAndLinkOnlyPlainObjects) {
  CFilmTrack* camera = film->CreateCameraTrack();
  ASSERT_TRUE(film->AddTrack(camera));
  editorhost::SceneObject* helper = scene().AddSceneObject("Mark", "HelperEditorObject", editorhost::KIND_OBJECT);
  IEngineObject* levelObject = nullptr;
  for (editorhost::SceneObject* root : scene().Children(nullptr))
    if (root->GetKindWord() == editorhost::KIND_LEVEL) levelObject = root;
  ASSERT_NE(levelObject, nullptr);
  struct Case {
    int id;
    IEngineObject* linked;
  } cases[] = {{helper->GetId(), helper},
               {actor->GetId(), actor},
               {levelObject->GetId(), nullptr},
               {99999, nullptr},
               {-1, nullptr}};
  float time = 0.0f;
  for (const Case& c : cases) {
    CFilmKey* key = Open(Put(camera, FILMKEY_CAMERA_POSITION, time += 1.0f));
    EXPECT_EQ(Listed(), (Names{"X", "Y", "Z", "In type", "Out type", "Object ID", "Mesh element name"}));
    EXPECT_EQ(Text("Object ID", "LINK"), "-1");
    Set("Y", "POSITION", "5");
    Row("Out type", "OUT CONTROL POINT")->SetEnumIndex(4);
    Set("Out Z", "OUT CONTROL POINT", "6");
    Set("Object ID", "LINK", std::to_string(c.id).c_str());
    Set("Mesh element name", "LINK", "head");
    host->ClearRecords();
    dialog->ApplyPage();
    EXPECT_FLOAT_EQ(key->position.y, 5.0f);
    EXPECT_FLOAT_EQ(key->outPoint.z, 6.0f);
    EXPECT_EQ(key->linkObject, c.linked) << c.id;
    EXPECT_EQ(key->linkMeshElement, "head");
    // Position and out point stored directly, then the two setters.
    EXPECT_EQ(Calls({"CFilmTrack::OnSubtrackChanged"}).size(), 4u);
  }
  // The linked object's id shows on the next page.
  dialog->SetKey(nullptr, true);
  EXPECT_EQ(Text("Object ID", "LINK"), "-1");
  Zozur::CTrackKey* linked = Put(camera, FILMKEY_TARGET_POSITION, 1.0f);
  linked->GetEngineKey()->linkObject = helper;
  Open(linked);
  EXPECT_EQ(Text("Object ID", "LINK"), std::to_string(helper->GetId()));
}

TEST_F(KeyPagesTest, KindsWithoutAPageListNothing) {
  EXPECT_EQ(Zozur::FxTypeOfKind(FILMKEY_FX_SEQUENCE), 1);
  const int fxTypes[FILMKEY_KIND_COUNT] = {0, 0, 1, 2, 3, 5, 6, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int kind = 0; kind < FILMKEY_KIND_COUNT; ++kind) EXPECT_EQ(Zozur::FxTypeOfKind(kind), fxTypes[kind]) << kind;
  EXPECT_EQ(Zozur::FxTypeOfKind(21), 0);

  for (int kind : {20, 21}) {
    Zozur::CTrackKey* visual = Put(actorTrack, FILMKEY_POSITION, static_cast<float>(kind - 14));
    CFilmKey* key = visual->GetEngineKey();
    Open(visual);
    EXPECT_FALSE(Listed().empty());
    key->kind = kind;
    dialog->SetKey(nullptr, true);
    EXPECT_TRUE(Listed().empty()) << kind;
    dialog->ApplyPage();
    key->kind = FILMKEY_POSITION;
  }
}

}  // namespace
}  // namespace testing_zozur
