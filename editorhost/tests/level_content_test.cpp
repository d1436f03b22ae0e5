// Trees, grass and films saved with the level and loaded back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "editorhost/testplugins/test_requests.h"
#include "editorhost/vegetation.h"
#include "testkit/testkit.h"
#include "shared/file/file.h"

using editorhost::EditorHost;
using editorhost::SceneObject;

namespace {

class LevelContentTest : public testkit::DataDirTest {};

std::string NameOf(IEngineObject* object) { return object ? object->GetName() : "(null)"; }

struct KeyCopy {
  int film;
  size_t track;
  CFilmKey* key;  // a copy outside every track
};

TEST_F(LevelContentTest, EverythingComesBackAfterAReload) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), editorhost::LoadResult::Ok);
  host.StartAll();
  auto& scene = host.scene();
  scene.CreateTerrain(4, 4, 400, 50, 400, 0);
  host.NewLevel();
  SceneObject* actorObject = scene.AddSceneObject("hero", "Model", editorhost::KIND_MODEL);
  SceneObject* lamp = scene.AddSceneObject("lamp", "Model", editorhost::KIND_MODEL);
  SceneObject* doomed = scene.AddSceneObject("doomed", "Model", editorhost::KIND_MODEL);

  // Vegetation: 2 tree types with 10 trees each, 2 grass types with 25
  // patches each.
  IEngineTreeManager* trees = scene.GetTreeManager();
  for (const char* mesh : {"a/oak.3da", "pine.3da"}) {
    const int type = trees->FindTreeType(mesh, true);
    trees->types[type].typeName = _strdup(mesh);
    trees->types[type].priority = 3 + type;
    for (int i = 0; i < 10; ++i) {
      Matrix4 m;
      m.SetTranslation(15.0f + 37.0f * i, 2.0f, 20.0f + 150.0f * type);
      EngineTreeInstance* instance = trees->AddTree(type, &m, 1);
      ASSERT_NE(instance, nullptr);
      instance->lighting = static_cast<uint8_t>(100 + i);
    }
  }
  trees->lodFactor = 0.75f;
  IEngineGrassManager* grass = scene.GetGrassManager();
  for (int type = 0; type < 2; ++type) {
    grass->AddGrassType();
    grass->SetTypeMaterial(type, type ? "flowers" : "grass");
    grass->SetTypeSize(type, 1, 2, 0.5f, 1.5f);
    grass->types[type].typeName = type ? _strdup("Flowers") : nullptr;
    for (int i = 0; i < 25; ++i) {
      const Vector3 p = {5.0f + 15.0f * i, 0, 7.0f + 11.0f * i + type};
      grass->AddPatch(type, &p, i * 10);
    }
  }
  grass->decodeStep = 0.25f;

  // Two films.
  IEngineFilmTable* table = scene.GetLevel()->GetFilmTable();
  CFilmKeyFactory* factory = table->GetKeyFactory();
  for (int n = 0; n < 2; ++n) {
    IEngineFilm* film = table->GetFilm(table->NewFilm());
    film->SetName(table->NewFilmName().c_str());
    film->length = 10.0f + n;
    film->validated = static_cast<uint8_t>(n);
    auto add = [&](CFilmTrack* track, int kind, float time) {
      CFilmKey* key = factory->CreateKey(kind);
      key->SetTime(time);
      key->SetEndTime(time + 2);
      EXPECT_TRUE(track->AddKey(key));
      return key;
    };
    CFilmTrack* level = film->CreateLevelTrack();
    film->AddTrack(level);
    CFilmKey* cameraKey = add(level, FILMKEY_CAMERA, 0);
    cameraKey->SetValue("Cam");
    cameraKey->lane = 2;
    cameraKey->delayTime = 0.5f;
    CFilmTrack* actor = film->CreateActorTrack();
    film->AddTrack(actor);
    actor->SetActor(actorObject, n == 1);
    actor->AttachToParent(lamp, false, "hand");
    CFilmKey* anim = add(actor, FILMKEY_ANIMATION, 1);
    anim->SetValue("body");
    anim->SetInPoint("walk");
    anim->repeats = 3;
    add(actor, FILMKEY_POSITION, 2)->SetValue(Vector3{1, 2, 3});
    CFilmTrack* sun = film->CreateGLLightTrack();
    film->AddTrack(sun);
    sun->sun = true;
    sun->lightObject = lamp;
    add(sun, FILMKEY_POSITION, 0)->SetOutPoint(Vector3{4, 5, 6});
    CFilmTrack* camera = film->CreateCameraTrack();
    film->AddTrack(camera);
    camera->cameraName = "Cam";
    camera->farPlane = 500.0f;
    camera->subTracks[1] = {FILM_LOOP_PINGPONG, 7.5f};
    CFilmKey* point = add(camera, FILMKEY_CAMERA_POSITION, 3);
    point->SetValue(Vector3{7, 8, 9});
    point->SetLinkObject(doomed);
    point->SetLinkMeshElement("head");
    add(camera, FILMKEY_ROLL, 4)->SetValue(12.5f);
  }
  table->SetFrameRate(25.0f);
  // The object a camera key links to goes before the save.
  scene.RemoveObject(doomed);

  std::vector<KeyCopy> copies;
  for (int f = 0; f < 2; ++f) {
    IEngineFilm* film = table->GetFilm(f);
    for (size_t t = 0; t < film->tracks.size(); ++t)
      for (CFilmKey* key : film->tracks[t]->keys) {
        CFilmKey* copy = factory->CreateKey(key->kind);
        copy->CopyFrom(key, true);
        copies.push_back({f, t, copy});
      }
  }
  ASSERT_EQ(copies.size(), 12u);
  ASSERT_TRUE(host.SaveLevel("level.bin"));
  ASSERT_TRUE(host.failures.empty()) << host.failures[0];

  host.ClearRecords();
  ASSERT_TRUE(host.LoadLevel("level.bin"));
  ASSERT_TRUE(host.failures.empty()) << host.failures[0];
  EXPECT_EQ(scene.films().factory.liveKeys.size(), 24u);  // the copies are still live

  // Trees.
  EXPECT_EQ(trees->typesInUse, 2);
  EXPECT_STREQ(trees->types[0].meshName, "a/oak.3da");
  EXPECT_STREQ(trees->types[1].typeName, "pine.3da");
  EXPECT_EQ(trees->types[1].priority, 4);
  EXPECT_FLOAT_EQ(trees->types[1].model->box.max.y, 10.0f);
  EXPECT_FLOAT_EQ(trees->lodFactor, 0.75f);
  EXPECT_EQ(trees->CountInstances(0), 10);
  EXPECT_EQ(trees->CountInstances(1), 10);
  const std::vector<EngineTreeInstance*> instances = scene.trees().Instances();
  ASSERT_EQ(instances.size(), 20u);
  EXPECT_FLOAT_EQ(instances[0]->transform.m[3][0], 15.0f);
  EXPECT_EQ(instances[0]->lighting, 100);
  // Grass.
  EXPECT_EQ(grass->typeCount, 2);
  EXPECT_STREQ(grass->types[1].material, "flowers");
  EXPECT_STREQ(grass->types[1].typeName, "Flowers");
  EXPECT_EQ(grass->types[0].typeName, nullptr);
  EXPECT_FLOAT_EQ(grass->types[0].sizeByScale[255].h, 3.0f);
  EXPECT_FLOAT_EQ(grass->decodeStep, 0.25f);
  EXPECT_EQ(grass->CountPatches(0), 25);
  EXPECT_EQ(grass->CountPatches(255), 50);
  std::vector<GrassPatchRef> found;
  grass->QueryPatches(&found, {5, 0, 7}, {0.01f, 1, 0.01f});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].patch->scale, 0);

  // Films.
  EXPECT_FLOAT_EQ(table->frameRate, 25.0f);
  for (int f = 0; f < 2; ++f) {
    IEngineFilm* film = table->GetFilm(f);
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->name, "Movie" + std::to_string(f + 1));
    EXPECT_FLOAT_EQ(film->length, 10.0f + f);
    EXPECT_EQ(film->validated, f);
    ASSERT_EQ(film->tracks.size(), 4u);
    CFilmTrack* actor = film->tracks[1];
    EXPECT_EQ(NameOf(actor->object), "hero");
    EXPECT_EQ(actor->isVirtual, f == 1);
    EXPECT_EQ(NameOf(actor->parent.object), "lamp");
    EXPECT_EQ(actor->parent.elementName, "hand");
    EXPECT_TRUE(film->tracks[2]->sun);
    EXPECT_EQ(NameOf(film->tracks[2]->lightObject), "lamp");
    CFilmTrack* camera = film->FindCamera("Cam");
    ASSERT_EQ(camera, film->tracks[3]);
    EXPECT_FLOAT_EQ(camera->farPlane, 500.0f);
    EXPECT_EQ(camera->subTracks[1].loopMode, FILM_LOOP_PINGPONG);
    EXPECT_FLOAT_EQ(camera->subTracks[1].length, 7.5f);
    EXPECT_EQ(camera->keys[0]->linkObject, nullptr);
    EXPECT_EQ(camera->keys[0]->linkMeshElement, "head");
    film->SetTime(3.0f, -1.0f);  // evaluates with the link gone
    EXPECT_TRUE(camera->position.IsNear({7, 8, 9}, 0));
  }
  for (const KeyCopy& copy : copies) {
    CFilmTrack* track = table->GetFilm(copy.film)->tracks[copy.track];
    bool matched = false;
    for (CFilmKey* key : track->keys) matched = matched || key->IsEqual(copy.key, true);
    EXPECT_TRUE(matched) << "film " << copy.film << " track " << copy.track << " kind " << copy.key->kind;
    EXPECT_EQ(copy.key->track, nullptr);
    factory->DeleteKey(copy.key);
  }
  // The plug-in's chunks of the film table came back to it.
  TestPluginReport report = {};
  editorhost::LoadedPlugin* plugin = host.Plugins().at(0);
  host.Call(plugin, "OnRequest", [&] { plugin->plugin->OnRequest(TEST_REQUEST_REPORT, 0, nullptr, &report); });
  EXPECT_EQ(report.loadChunkCalls, 2 * 3 + 2);  // level, hero, lamp, then the film table
  host.ShutdownAll();
  EXPECT_TRUE(host.failures.empty());
}

// A level with a tree, a patch and a film of a level track with three keys
// and a camera track with two; returns the tree type.
int MakeSmallLevel(EditorHost& host) {
  host.scene().CreateTerrain(4, 4, 400, 50, 400, 0);
  host.NewLevel();
  IEngineFilmTable* table = host.scene().GetFilmTable();
  IEngineFilm* film = table->GetFilm(table->NewFilm());
  CFilmTrack* level = film->CreateLevelTrack();
  film->AddTrack(level);
  for (int i = 0; i < 3; ++i) level->AddKey(table->GetKeyFactory()->CreateKey(FILMKEY_SOUND));
  CFilmTrack* camera = film->CreateCameraTrack();
  film->AddTrack(camera);
  for (int kind : {FILMKEY_CAMERA_POSITION, FILMKEY_FOV}) camera->AddKey(table->GetKeyFactory()->CreateKey(kind));
  const int type = host.scene().GetTreeManager()->FindTreeType("oak.3da", true);
  Matrix4 m;
  m.SetTranslation(50, 0, 50);
  host.scene().GetTreeManager()->AddTree(type, &m, 0);
  host.scene().GetGrassManager()->AddGrassType();
  const Vector3 p = {30, 0, 30};
  host.scene().GetGrassManager()->AddPatch(0, &p, 5);
  return type;
}

TEST_F(LevelContentTest, DISABLED_WriteFuzzSeeds) {
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  EditorHost host;
  MakeSmallLevel(host);
  ASSERT_TRUE(host.SaveLevel((std::string(root) + "/fuzz/corpus/editor_level/small_level.bin").c_str()));
  CFilmTrack* camera = host.scene().films().FilmAt(0)->tracks[1];
  fs::file out;
  out.Open((std::string(root) + "/fuzz/corpus/key_track/camera_position.bin").c_str(), 1);
  const uint8_t selector = 4 + 5 * FILMKEY_CAMERA_POSITION;  // camera track, kind 16
  out.Write(&selector, 1);
  camera->keyTracks[FILMKEY_CAMERA_POSITION]->Save(&out, 0);
}

// An object's loaded 3DA model (path and entities) and its flag word come
// back after a reload; a cut file keeps the object with its whole model or
// not at all.
TEST_F(LevelContentTest, ObjectsKeepTheirLoadedModel) {
  EditorHost host;
  host.NewLevel();
  SceneObject* rock = host.scene().AddSceneObject("rock", "Model", editorhost::KIND_MODEL);
  rock->model.path = "models/rock.3da";
  for (int i = 0; i < 2; ++i) {
    SLoadedEntity entity;
    entity.name = i ? "Rock_1" : "Rock_0";
    entity.nodeType = 1 + i;
    entity.bundleCount = 3 - i;
    entity.world[12] = 5.0f + i;
    rock->model.entities.push_back(entity);
  }
  rock->flags = 0x1008;  // casts and receives shadows
  ASSERT_TRUE(host.SaveLevel("level.bin"));
  ASSERT_TRUE(host.LoadLevel("level.bin"));
  auto find = [&]() -> SceneObject* {
    for (const auto& object : host.scene().Objects())
      if (object->name == "rock") return object.get();
    return nullptr;
  };
  SceneObject* loaded = find();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetModelPath(), std::string("models/rock.3da"));
  ASSERT_EQ(loaded->model.entities.size(), 2u);
  EXPECT_EQ(loaded->model.entities[1].name, "Rock_1");
  EXPECT_EQ(loaded->model.entities[1].nodeType, 2);
  EXPECT_EQ(loaded->model.entities[1].bundleCount, 2);
  EXPECT_EQ(loaded->model.entities[1].world[12], 6.0f);
  EXPECT_EQ(loaded->flags, 0x1008u);
  EXPECT_TRUE(loaded->triangles.empty());  // no model file: nothing to trace
  // A model file that does not decode: the object loads, without triangles,
  // and the load says so.
  std::filesystem::create_directories("models");
  testkit::WriteFile("models/rock.3da", "not a model");
  EXPECT_TRUE(host.LoadLevel("level.bin"));
  ASSERT_NE(find(), nullptr);
  EXPECT_TRUE(find()->triangles.empty());
  EXPECT_EQ(host.failures,
            std::vector<std::string>{"LoadLevel: object 2 \"rock\": model models/rock.3da: not a 3DA model this program reads"});
  host.failures.clear();

  const std::string bytes = testkit::ReadFile("level.bin");
  for (size_t cut = 0; cut < bytes.size(); cut += 5) {
    testkit::WriteFile("cut.bin", bytes.substr(0, cut));
    host.LoadLevel("cut.bin");
    if (SceneObject* object = find()) {
      ASSERT_EQ(object->model.entities.size(), 2u) << cut;
    }
  }
}

TEST_F(LevelContentTest, DamagedContentFailsTheLoadWithoutHalfFilms) {
  EditorHost host;
  const int type = MakeSmallLevel(host);
  IEngineFilmTable* table = host.scene().GetFilmTable();
  ASSERT_TRUE(host.SaveLevel("level.bin"));
  const std::string bytes = testkit::ReadFile("level.bin");

  // Every cut of the file loads or fails cleanly; a film is whole or absent.
  for (size_t cut = 0; cut < bytes.size(); cut += 11) {
    testkit::WriteFile("cut.bin", bytes.substr(0, cut));
    host.failures.clear();
    host.LoadLevel("cut.bin");
    IEngineFilm* loaded = table->GetFilm(0);
    if (loaded) {
      ASSERT_EQ(loaded->tracks.size(), 2u) << cut;
      EXPECT_EQ(loaded->tracks[0]->keys.size(), 3u) << cut;
    }
  }
  // The terrain stays the scene's: trees on a smaller one that lie outside
  // its grid are dropped with a failure.
  host.scene().CreateTerrain(2, 2, 40, 10, 40, 0);
  host.failures.clear();
  EXPECT_TRUE(host.LoadLevel("level.bin"));
  EXPECT_EQ(host.scene().GetTreeManager()->CountInstances(type), 0);
  ASSERT_EQ(host.failures.size(), 1u);
  EXPECT_NE(host.failures[0].find("tree instance"), std::string::npos);
  EXPECT_EQ(host.scene().terrain()->nx, 2u);
}

// An object record that cannot be read is told, naming the record, and the
// rest of the level loads: a film level with actors, each byte of their
// records damaged in turn, either loads every object or says what it left
// out.
TEST_F(LevelContentTest, AnUnreadableObjectRecordIsToldAndTheRestLoads) {
  EditorHost host;
  MakeSmallLevel(host);
  IEngineFilmTable* table = host.scene().GetFilmTable();
  for (const char* name : {"hero", "lamp", "rock"}) {
    SceneObject* object = host.scene().AddSceneObject(name, "Model", editorhost::KIND_MODEL);
    CFilmTrack* track = table->GetFilm(0)->CreateActorTrack();
    table->GetFilm(0)->AddTrack(track);
    track->SetActor(object, false);
    track->AddKey(table->GetKeyFactory()->CreateKey(FILMKEY_POSITION));
  }
  ASSERT_TRUE(host.SaveLevel("level.bin"));
  const size_t objects = host.scene().Objects().size();
  const std::string bytes = testkit::ReadFile("level.bin");

  // The lamp's record: its host record's chunk id, and the id of the object
  // chunk around it (objects are saved in creation order: the level, then
  // hero, lamp and rock).
  const size_t name = bytes.find(std::string("\x04\x00lamp", 6));
  ASSERT_NE(name, std::string::npos);
  const size_t record = name - 104 - 6;  // the host record's header
  const size_t chunk = record - 6;       // the object's
  ASSERT_EQ(bytes.substr(chunk, 2), std::string("\x00\x01", 2));
  ASSERT_EQ(bytes.substr(record, 2), std::string("\x01\x01", 2));
  const std::string at = " at byte " + std::to_string(chunk) + " cannot be read: ";
  const struct {
    size_t offset;
    char value;
    std::string told;
  } damages[] = {
      {record, 0x41, "LoadLevel: record 3" + at + "its first chunk, id 0x0141, is no object record"},
      {chunk, 0x40, "LoadLevel: record 3" + at + "its chunk id 0x0140 is no record's"},
      {chunk, 0x10, "LoadLevel: record 3" + at + "the film table it names holds no films"},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.told);
    std::string damaged = bytes;
    damaged[damage.offset] = damage.value;
    testkit::WriteFile("damaged.bin", damaged);
    host.failures.clear();
    EXPECT_FALSE(host.LoadLevel("damaged.bin"));
    EXPECT_EQ(host.failures, std::vector<std::string>{damage.told});
    // The rest as ever: the other objects, the film and its other actors.
    ASSERT_EQ(host.scene().Objects().size(), objects - 1);
    IEngineFilm* film = table->GetFilm(0);
    ASSERT_NE(film, nullptr);
    int actors = 0;
    for (CFilmTrack* track : film->tracks) actors += track->object != nullptr;
    EXPECT_EQ(actors, 2);
  }

  // Any one byte of the actors' records (the chunks after the level's, up
  // to the film table's header) damaged: every object back, or a failure.
  size_t first = 0, records = 0;
  while (records + 6 <= bytes.size() && bytes.substr(records, 2) != std::string("\x10\x01", 2)) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + records + 2, 4);
    records += 6 + size;
    if (!first) first = records;
  }
  ASSERT_LT(records, bytes.size());
  int told = 0;
  for (size_t i = first; i < records + 6; ++i)
    for (int mask : {0x01, 0x10, 0x80}) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(damaged[i] ^ mask);
      testkit::WriteFile("damaged.bin", damaged);
      host.failures.clear();
      host.LoadLevel("damaged.bin");
      if (!host.failures.empty()) {
        ++told;
        continue;
      }
      ASSERT_EQ(host.scene().Objects().size(), objects) << "byte " << i << " ^ " << mask;
    }
  EXPECT_GT(told, 0);
}

}  // namespace
