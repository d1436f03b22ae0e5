// The lightmap plug-in in the test editor: start-up, lights, parameters and
// level chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "testkit/child_run.h"
#include "testkit/testkit.h"
#include "plugins/raylet/chunk_reader.h"
#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/plugin.h"
#include "plugins/raylet/tests/raylet_fixture.h"
#include "shared/file/QuelmarEngine2.h"
#include "shared/math/matrix4.h"
#include "shared/plugin/plugin_module.h"

using editorhost::EditorHost;
using editorhost::SceneObject;
using Raylet::CLightEdObject;
using Raylet::CPluginLParams;

namespace {

using testing_raylet::RayletTest;
using testing_raylet::Bytes;
using testing_raylet::Le;

// Tests the lightmap plug-in through the editor host fixture, which supplies the host, the scene,
// the loaded plug-in and the helpers Add, AddLight, LoadPayload and ReadAll. LightRecord and
// ObjectData build the byte layouts of a light record and of its light object block from Le
// values. The tests either feed these bytes straight into the plug-in's chunk loader with
// LoadPayload or write them to files that CreateObject then reads. They cover start-up order,
// chunk ownership, resets, property tabs, level save and load, damaged or out-of-range file data,
// editor events, range helpers and per-object lighting parameters.
std::string LightRecord(int type, float fall, float hot) {
  return Le(1.0f) + Le(0.5f) + Le(0.25f) + Le(1.0f) + Le(100.0f) + std::string(1, '\1') + Le(1) + Le(1) +
         Le(type) + Le(fall) + Le(hot);
}
// The object block is an id, the 5-character name "light", the 17-character class name and 16
// floats; the i % 5 test puts 1.0 at indices 0, 5, 10 and 15, which gives an identity matrix.
// Float 12 is the translation x that FileValuesNoLightCanHold overwrites.
std::string ObjectData(int id) {
  std::string data = Le(id) + Le<uint16_t>(5) + "light" + Le<uint16_t>(17) + "LightEditorObject";
  for (int i = 0; i < 16; ++i) data += Le(i % 5 == 0 ? 1.0f : 0.0f);
  return data;
}

// The fixture's plug-in is shut down and a fresh host is built, so the recorded calls come only
// from this load and start-up.
TEST_F(RayletTest, StartUpRegistersInOrder) {
  plugin().Shutdown();
  host.reset(new EditorHost);
  for (const char* className : {"LightEditorObjectX", "LightEditorObject", "LightEditorObject"}) {
    SObjectTemplate entry = {};
    std::strcpy(entry.className, className);
    // Each path is numbered by the list size before the push, so the three templates become
    // templates/0.tpl, templates/1.tpl and templates/2.tpl.
    std::snprintf(entry.path, sizeof entry.path, "templates/%zu.tpl", host->objectTemplates().size());
    host->objectTemplates().push_back(entry);
  }
  // The 3 matches the index that AttachHost and AddInProcess use for the in-process plug-in below.
  host->SetNextIndex(3);
  ASSERT_EQ(host->Load(RAYLET_PLUGIN), editorhost::LoadResult::Ok);
  editorhost::LoadedPlugin* loaded = host->Plugins()[0];
  host->StartAll();
  int id = 0;
  // GetID is read through the pointer it returns, not through the id argument.
  EXPECT_EQ(*loaded->plugin->GetID(&id), 0x4300);
  EXPECT_EQ(loaded->type, 8);
  std::vector<std::string> order;
  // Only the registration calls are kept, so any other host traffic during start-up cannot change
  // the order being compared.
  for (const std::string& op : host->Ops())
    if (op == "IEditorApp::RegisterPlugin" || op == "IEditorApp::RegisterPlugin2" ||
        op == "IEditorApp::GetObjectTemplates" || op == "IEngineScene::RegisterDebugChannel" ||
        op == "IEditorApp::RegisterEditorAction")
      order.push_back(op);
  // Two RegisterEditorAction calls are expected, one for each action looked up below.
  EXPECT_EQ(order, (std::vector<std::string>{"IEditorApp::RegisterPlugin", "IEditorApp::RegisterPlugin2",
                                             "IEditorApp::GetObjectTemplates",
                                             "IEngineScene::RegisterDebugChannel",
                                             "IEditorApp::RegisterEditorAction",
                                             "IEditorApp::RegisterEditorAction"}));
  ASSERT_EQ(host->scene().debugChannels.size(), 1u);
  EXPECT_EQ(host->scene().debugChannels[0].name, "Raylet: light ranges");
  EXPECT_TRUE(host->scene().debugChannels[0].enabled);
  ASSERT_NE(host->FindAction("Generate lightmaps for objects"), nullptr);
  EXPECT_EQ(host->FindAction("Generate lightmaps for objects")->GetDescription(), "Generate lightmaps for objects - some");
  ASSERT_NE(host->FindAction("Generate terrain lightmap"), nullptr);
  // The buffer is preset to "x" so the test can tell whether GetCommandText writes at all: command
  // 2 leaves it untouched and command 3 clears it to an empty string.
  char text[PLUGIN_COMMAND_TEXT_SIZE] = "x";
  loaded->plugin->GetCommandText(2, 1, text);
  EXPECT_STREQ(text, "x");
  loaded->plugin->GetCommandText(3, 1, text);
  EXPECT_STREQ(text, "");
  host->ShutdownAll();
  host->ShutdownAll();  // the second shut-down unregisters nothing
  // Both shut-downs must leave no failures recorded by the host.
  EXPECT_TRUE(host->failures.empty());

  // The template: the plug-in in this program, started on the same list.
  plugin().AttachHost(host.get(), 3, &host->scene());
  host->AddInProcess(&plugin(), "Raylet", 3);
  plugin().Initialize();
  ASSERT_NE(plugin().LightTemplate(), nullptr);
  // The light template is the first entry whose class name is exactly "LightEditorObject":
  // templates/1.tpl, not the "X" variant at 0 or the duplicate at 2.
  EXPECT_STREQ(plugin().LightTemplate()->path, "templates/1.tpl");

  // The same plug-in binary is also loaded by the editor host runner in a child process, and it
  // must exit with status 0; Report carries the child's output into the failure message.
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, RAYLET_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
}

// Every id from 5399 to 5414 is checked. 5399, 5403, 5407, 5411, 5412 and 5414 are not owned, and
// 5412 is seen in these tests only as a record header nested inside a 5402 list.
TEST_F(RayletTest, ChunkOwnershipAndClasses) {
  for (int id = 5399; id <= 5414; ++id) {
    const bool own = (id >= 5400 && id <= 5402) || (id >= 5404 && id <= 5406) || (id >= 5408 && id <= 5410) ||
                     id == 5413;
    EXPECT_EQ(plugin().IsOwnChunk(0, static_cast<uint16_t>(id)), own) << id;
  }
  EXPECT_TRUE(plugin().OwnsObjectClass("LightEditorObject"));
  EXPECT_TRUE(plugin().OwnsObjectClass("LightEditorObject2"));
  EXPECT_FALSE(plugin().OwnsObjectClass("LightEditorObject3"));
  // A null class name is simply not owned.
  EXPECT_FALSE(plugin().OwnsObjectClass(nullptr));
}

// Every setting is first moved away from the value OnNew should leave, so each expectation below
// shows a real reset or a kept value.
TEST_F(RayletTest, OnNewResetsTheSettingsButKeepsSunPreviewAndHeights) {
  auto& p = plugin();
  p.terrainRaytraceBoth = 0;
  p.objectRaytraceBoth = 1;
  p.useSun = 0;
  p.preview = 1;
  p.terrainHeight = p.terrainWidth = 64;
  p.terrainFileName = "a.tga";
  p.secondFileName = "b";
  p.useExtents = 1;
  for (int i = 0; i < 6; ++i) p.extents[i] = static_cast<float>(i + 1);
  p.worldAmbient[0] = p.sunColour[0] = 0.5f;
  // A light on a level object gives OnNew a light to remove, checked by the zero count at the end.
  AddLight(Add("Level", "Level", editorhost::KIND_LEVEL), Raylet::LIGHT_OMNI);
  p.OnNew();
  EXPECT_EQ(p.terrainRaytraceBoth, 1);
  EXPECT_EQ(p.objectRaytraceBoth, 0);
  EXPECT_EQ(p.useSun, 0);
  EXPECT_EQ(p.preview, 1);
  EXPECT_EQ(p.terrainHeight, 512);
  EXPECT_EQ(p.terrainWidth, 512);
  EXPECT_EQ(p.terrainFileName, "");
  EXPECT_EQ(p.secondFileName, "");
  EXPECT_EQ(p.useExtents, 0);
  const float extents[6] = {0, 2, 0, 0, 5, 0};
  // OnNew puts the extents back to this fixed default rather than zeros, so only entries 1 and 4
  // are non-zero.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.extents[i], extents[i]) << i;
  EXPECT_EQ(p.worldAmbient[0], 0.1f);
  EXPECT_EQ(p.sunColour[0], 1.0f);
  EXPECT_EQ(p.EditorLights().GetCount(), 0);
}

// Each case is a selection and the tabs it should add. Two lights give only the light tab, the
// level gives the terrain tab, and an empty selection gives the object tab. A model with a helper
// gives no tab, while a model with a group gives the object tab.
TEST_F(RayletTest, TabsBySelection) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  SceneObject* l1 = Add("l1", "LightEditorObject", editorhost::KIND_LIGHT);
  SceneObject* l2 = Add("l2", "LightEditorObject", editorhost::KIND_LIGHT);
  SceneObject* model = Add("m", "Model", editorhost::KIND_MODEL);
  SceneObject* group = Add("g", "Group", editorhost::KIND_GROUP);
  Matrix4 world;
  world.SetIdentity();
  // The helper is created through the scene's helper interface, and Owned maps it to the scene's
  // own object so it can be selected like the others.
  auto* helper = scene().Owned(scene().CreateHelperObject("h.3da", world));
  const struct {
    std::vector<SceneObject*> selected;
    bool light, terrain, object;
  } cases[] = {
      {{l1, l2}, true, false, false},  {{level}, false, true, false}, {{}, false, false, true},
      {{model, helper}, false, false, false}, {{model, group}, false, false, true},
  };
  for (const auto& c : cases) {
    // Selection is cleared before every case so one case's selection cannot leak into the next.
    for (const auto& object : scene().Objects()) object->selected = false;
    for (SceneObject* object : c.selected) object->selected = true;
    plugin().AddPropertyTabs();
    const Raylet::SSelectionTabs& tabs = plugin().LastTabs();
    EXPECT_EQ(tabs.light, c.light) << c.selected.size();
    EXPECT_EQ(tabs.terrain, c.terrain) << c.selected.size();
    EXPECT_EQ(tabs.object, c.object) << c.selected.size();
  }
}

TEST_F(RayletTest, LevelRoundTrip) {
  SceneObject* level = host->NewLevel();
  SceneObject* modelA = Add("a", "Model", editorhost::KIND_MODEL, level);
  SceneObject* modelB = Add("b", "Model", editorhost::KIND_MODEL, level);
  SceneObject* group = Add("g", "Group", editorhost::KIND_GROUP, level);
  Add("plain", "Model", editorhost::KIND_MODEL, level);
  // Index 12 of the transform is the translation x, which gives model a a position to restore on
  // load.
  modelA->transform[12] = 10;
  CLightEdObject* omni = AddLight(modelA, Raylet::LIGHT_OMNI);
  CLightEdObject* spot = AddLight(level, Raylet::LIGHT_SPOT);
  CLightEdObject* sun = AddLight(level, Raylet::LIGHT_SUN);
  ASSERT_TRUE(omni && spot && sun);
  omni->range = 50;
  spot->isNegative = 1;
  spot->hotSpot = 20;
  spot->fallOff = 40;
  scene().Owned(spot->object)->transform[13] = 3;
  const float red[4] = {1, 0, 0, 1};
  sun->SetColor(red);
  plugin().worldAmbient[1] = 0.3f;
  plugin().sunColour[2] = 0.5f;
  plugin().terrainFileName = "terrain.tga";
  plugin().terrainWidth = 256;
  plugin().extents[4] = 9;
  // Get with true is used on objects that have no record yet and its result is written at once.
  // Each of the three records changes a different field, so a mix-up between objects shows on
  // load.
  CPluginLParams::Get(modelA, true)->texels = 2.5f;
  CPluginLParams::Get(modelB, true)->samples = 4;
  CPluginLParams::Get(group, true)->ambient[0] = 0.75f;
  // The id is kept because loading recreates the objects, so the old pointer cannot be compared
  // afterwards; Find locates the new object by this id.
  const int omniParent = modelA->id;
  ASSERT_TRUE(host->SaveLevel("level.lvl"));
  EXPECT_EQ(scene().Owned(omni->object)->parent, modelA);  // re-attached after the save

  // What the file holds: 5413 of a default object, 5402/5404/5405 once, 5408 once.
  const std::string file = ReadAll("level.lvl");
  // The expected bytes start with a six-byte chunk header whose four size bytes give 27. That is
  // the sum of the fields after it: 4 + 1 + 12 + 4 + 4 + 1 + 1.
  const std::string golden = std::string("\x25\x15\x1B\x00\x00\x00", 6) + Le(1) + '\1' + std::string(12, '\0') +
                             Le(1.0f) + Le(1) + '\1' + '\1';
  EXPECT_NE(file.find(golden), std::string::npos);
  // Only presence is checked: each chunk id's two bytes must occur at least once anywhere in the
  // file.
  for (uint16_t id : {5402, 5404, 5405, 5408}) {
    const std::string marker = Le(id);
    size_t count = 0;
    for (size_t at = file.find(marker); at != std::string::npos; at = file.find(marker, at + 1)) ++count;
    EXPECT_GE(count, 1u) << id;
  }

  // OnNew and the zeroed colour channels make sure the values checked after loading can only come
  // from the file.
  plugin().OnNew();
  plugin().worldAmbient[1] = plugin().sunColour[2] = 0;
  ASSERT_TRUE(host->LoadLevel("level.lvl"));
  EXPECT_TRUE(host->failures.empty()) << host->failures.front();
  ASSERT_EQ(plugin().EditorLights().GetCount(), 3);
  // The lights are copied into a vector so they can be checked by position; the expected order is
  // the order of creation, omni, spot, sun.
  std::vector<CLightEdObject*> lights(plugin().EditorLights().Lights().begin(), plugin().EditorLights().Lights().end());
  EXPECT_EQ(lights[0]->type, Raylet::LIGHT_OMNI);
  EXPECT_EQ(lights[0]->range, 50);
  // The omni light must be re-parented to the recreated model a, found by its saved id.
  EXPECT_EQ(scene().Owned(lights[0]->object)->parent, scene().Find(omniParent));
  EXPECT_EQ(lights[1]->type, Raylet::LIGHT_SPOT);
  EXPECT_EQ(lights[1]->isNegative, 1);
  EXPECT_EQ(lights[1]->hotSpot, 20);
  EXPECT_EQ(lights[1]->fallOff, 40);
  EXPECT_EQ(scene().Owned(lights[1]->object)->transform[13], 3);
  EXPECT_NE(lights[1]->helpers[1], nullptr);  // rebuilt by event 6
  EXPECT_EQ(lights[2]->type, Raylet::LIGHT_SUN);
  // The sun was saved red, so its green channel must come back as 0.
  EXPECT_EQ(lights[2]->colour[1], 0);
  size_t lightObjects = 0;
  // Exactly three objects of the light class must exist after the load, one for each light.
  for (const auto& object : scene().Objects()) lightObjects += object->className == "LightEditorObject";
  EXPECT_EQ(lightObjects, 3u);
  EXPECT_EQ(plugin().worldAmbient[1], 0.3f);
  EXPECT_EQ(plugin().sunColour[2], 0.5f);
  EXPECT_EQ(plugin().terrainFileName, "terrain.tga");  // event 6 with null keeps it
  EXPECT_EQ(plugin().terrainWidth, 256);
  EXPECT_EQ(plugin().extents[4], 9);
  // Each parameter record is found again on the object that owned it: texels on a, samples on b
  // and ambient on g.
  EXPECT_EQ(CPluginLParams::Get(scene().Find(omniParent), false)->texels, 2.5f);
  for (const auto& object : scene().Objects()) {
    if (object->name == "b") {
      EXPECT_EQ(CPluginLParams::Get(object.get(), false)->samples, 4);
    }
    if (object->name == "g") {
      EXPECT_EQ(CPluginLParams::Get(object.get(), false)->ambient[0], 0.75f);
    }
  }
}

// The attached ids of the light records in a saved level's light list.
std::vector<int> SavedAttachments(const std::string& file) {
  // The scan looks for the light list chunk 5402 whose body starts with a 5412 record header. It
  // reads the list size from the four bytes after the id and walks the records, each a 6-byte
  // header plus its own size. It reads only the first list found and then stops.
  std::vector<int> ids;
  const std::string list = Le<uint16_t>(5402), record = Le<uint16_t>(5412);
  for (size_t at = file.find(list); at != std::string::npos; at = file.find(list, at + 1)) {
    // A 5402 match that is not followed six bytes later by a 5412 header is skipped, since the
    // same two bytes can occur inside other data.
    if (at + 8 > file.size() || file.compare(at + 6, 2, record) != 0) continue;
    uint32_t size = 0;
    std::memcpy(&size, &file[at + 2], 4);
    // A record is read only while its header plus the 46 bytes up to the end of the id still fit
    // inside both the list and the file.
    for (size_t pos = at + 6; pos + 6 + 46 <= at + 6 + size && pos + 6 + 46 <= file.size();) {
      uint32_t recordSize = 0;
      int id = 0;
      std::memcpy(&recordSize, &file[pos + 2], 4);
      // The attached id sits 42 bytes into the record body. LightRecord takes 41 bytes (five
      // floats, one byte, two ints, the type and two floats), and one flag byte follows it.
      std::memcpy(&id, &file[pos + 6 + 42], 4);
      ids.push_back(id);
      pos += 6 + recordSize;
    }
    break;
  }
  return ids;
}

// The three lights are attached to the level, to the model and to nothing. Only the model
// attachment should be saved as an id; the other two save 0, as the expected {0, modelId, 0}
// shows.
TEST_F(RayletTest, AttachmentsSurviveSaveAndLoad) {
  SceneObject* level = host->NewLevel();
  SceneObject* model = Add("a", "Model", editorhost::KIND_MODEL, level);
  ASSERT_TRUE(AddLight(level, Raylet::LIGHT_OMNI) && AddLight(model, Raylet::LIGHT_SPOT) &&
              AddLight(nullptr, Raylet::LIGHT_SUN));
  const int modelId = model->id;
  ASSERT_TRUE(host->SaveLevel("one.lvl"));
  const std::vector<int> saved = {0, modelId, 0};
  EXPECT_EQ(SavedAttachments(ReadAll("one.lvl")), saved);

  testkit::ClearDebugOutput();
  ASSERT_TRUE(host->LoadLevel("one.lvl"));
  // The load must not log that a light could not be re-attached to the object it names.
  EXPECT_EQ(testkit::DebugOutput().find("supposed to be attached"), std::string::npos) << testkit::DebugOutput();
  ASSERT_EQ(plugin().EditorLights().GetCount(), 3);
  const std::vector<CLightEdObject*> lights(plugin().EditorLights().Lights().begin(),
                                            plugin().EditorLights().Lights().end());
  EXPECT_EQ(scene().Owned(lights[1]->object)->parent, scene().Find(modelId));
  ASSERT_TRUE(host->SaveLevel("two.lvl"));
  // A second save after the load must write the same attachment ids, so a load followed by a save
  // keeps them.
  EXPECT_EQ(SavedAttachments(ReadAll("two.lvl")), saved);
}

// These chunk ids hold older payload layouts, which must still load into the current lights and
// parameters.
TEST_F(RayletTest, OldChunks) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  SceneObject* model = Add("m", "Model", editorhost::KIND_MODEL);
  bool ok = false;
  // A light count of zero loads successfully and creates nothing.
  LoadPayload(level, 5400, Le(0), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(plugin().EditorLights().GetCount(), 0);
  std::string two = Le(2);
  for (int i = 0; i < 2; ++i)
    two += Le(1.0f) + Le(1.0f) + Le(1.0f) + Le(1.0f) + Le(80.0f) + '\0' + Le(1) + Le(1) + ObjectData(40 + i);
  EXPECT_EQ(LoadPayload(level, 5400, two), static_cast<int>(two.size()));
  ASSERT_EQ(plugin().EditorLights().GetCount(), 2);
  for (CLightEdObject* light : plugin().EditorLights().Lights()) {
    EXPECT_EQ(light->type, Raylet::LIGHT_OMNI);
    EXPECT_EQ(light->fallOff, 0);
    EXPECT_EQ(light->range, 80);
    EXPECT_FALSE(scene().Owned(light->object)->hostByte);
  }
  // The two-byte layout must give useLightmaps 1 and castShadows 0.
  LoadPayload(model, 5401, std::string("\x07\x00", 2));
  EXPECT_EQ(CPluginLParams::Get(model, false)->useLightmaps, 1);
  EXPECT_EQ(CPluginLParams::Get(model, false)->castShadows, 0);
  // In this layout texels and samples are not taken from the payload: they must stay at 1.0 and 1,
  // even though a 7 follows in the bytes.
  LoadPayload(model, 5406, Le(0) + '\1' + Le(7));
  CPluginLParams* p = CPluginLParams::Get(model, false);
  EXPECT_EQ(p->useLightmaps, 0);
  EXPECT_EQ(p->ambient[0], 0);
  EXPECT_EQ(p->texels, 1.0f);
  EXPECT_EQ(p->samples, 1);
  EXPECT_EQ(p->useAllEditorLights, 1);
  EXPECT_EQ(p->useSun, 1);
  // Chunk 5407 has the 5406 fields followed by three ambient floats; the third, 0.75, lands in
  // ambient[2].
  LoadPayload(model, 5407, Le(1) + '\1' + Le(7) + Le(0.25f) + Le(0.5f) + Le(0.75f));
  EXPECT_EQ(CPluginLParams::Get(model, false)->ambient[2], 0.75f);
  // All 12 bytes of the three floats are consumed and reported as loaded, yet no parameter record
  // is created on the level.
  EXPECT_EQ(LoadPayload(level, 5408, Le(0.5f) + Le(0.5f) + Le(0.5f), &ok), 12);
  EXPECT_TRUE(ok);
  EXPECT_EQ(CPluginLParams::Get(level, false), nullptr);
  // A 5413 parameter chunk is refused on the level object.
  LoadPayload(level, 5413, Le(1) + '\1', &ok);
  EXPECT_FALSE(ok);  // not a model
}

TEST_F(RayletTest, BrokenChunksStayInsideThePayload) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  SceneObject* model = Add("m", "Model", editorhost::KIND_MODEL);
  // The payload is 10 bytes, 4 + 1 + 4 + 1, so only ambient[0] is present. The returned 10 shows
  // that nothing past the payload was read, and ambient[1] keeps 0.
  const std::string shortParams = Le(0) + '\0' + Le(0.5f) + Le<uint8_t>(1);  // 10 bytes
  EXPECT_EQ(LoadPayload(model, 5413, shortParams), 10);
  EXPECT_EQ(CPluginLParams::Get(model, false)->useLightmaps, 0);
  EXPECT_EQ(CPluginLParams::Get(model, false)->ambient[0], 0.5f);
  EXPECT_EQ(CPluginLParams::Get(model, false)->ambient[1], 0.0f);

  const std::string record = LightRecord(2, 40, 20) + '\0' + Le(0) + ObjectData(77);
  // The second record claims 10000 bytes but only its real bytes follow. Only the first light is
  // created, and the loader still reports the whole list as consumed.
  std::string list = Le<uint16_t>(5412) + Le<uint32_t>(static_cast<uint32_t>(record.size())) + record +
                     Le<uint16_t>(5412) + Le<uint32_t>(10000) + record;
  EXPECT_EQ(LoadPayload(level, 5402, list), static_cast<int>(list.size()));
  EXPECT_EQ(plugin().EditorLights().GetCount(), 1);
  // A record cut to its first 30 bytes, with a header that agrees, creates no light.
  const std::string cut = LightRecord(2, 40, 20).substr(0, 30);
  list = Le<uint16_t>(5412) + Le<uint32_t>(30) + cut;
  EXPECT_EQ(LoadPayload(level, 5402, list), static_cast<int>(list.size()));
  EXPECT_EQ(plugin().EditorLights().GetCount(), 0);

  const std::string longName(1000, 'n');
  // The name claims and holds 1000 bytes. It is stored cut to 259 characters, yet all 1000 are
  // skipped, so the fields after it still load and give height 64.
  std::string terrain = Le<uint16_t>(1000) + longName + Le<uint16_t>(0) + Le(1) + Le(64) + Le(32);
  EXPECT_EQ(LoadPayload(level, 5405, terrain), static_cast<int>(terrain.size()));
  EXPECT_EQ(plugin().terrainFileName, std::string(259, 'n'));
  EXPECT_EQ(plugin().terrainHeight, 64);
  // Here the second name claims 500 bytes but only two follow. The first name is still taken, and
  // no more than the payload is consumed.
  terrain = Le<uint16_t>(4) + "a.tg" + Le<uint16_t>(500) + "xy";
  EXPECT_EQ(LoadPayload(level, 5405, terrain), static_cast<int>(terrain.size()));
  EXPECT_EQ(plugin().terrainFileName, "a.tg");

  {
    // The file holds 20 bytes of a cut light record, then a 5410 chunk whose 41-byte body is a
    // whole light record without an object block.
    fs::file out;
    out.Open("object.bin", 1);
    const std::string data = LightRecord(1, 0, 0).substr(0, 20);
    out.Write(data.data(), 20);
    const std::string inner = Le<uint16_t>(5410) + Le<uint32_t>(41) + LightRecord(1, 0, 0);
    out.Write(inner.data(), static_cast<int>(inner.size()));
  }
  fs::file in;
  in.Open("object.bin", 0);
  // Each call must stop exactly at the size it was given. The position goes to 20, then to 20 + 47
  // = 67, and neither call returns an object or adds a light.
  EXPECT_EQ(plugin().CreateObject(&in, "LightEditorObject", level, 20), nullptr);
  EXPECT_EQ(in.Tell(), 20);
  EXPECT_EQ(plugin().CreateObject(&in, "LightEditorObject2", level, 47), nullptr);
  EXPECT_EQ(in.Tell(), 67);
  EXPECT_EQ(plugin().EditorLights().GetCount(), 0);
}

// The middle record's header lies about its size in four ways: far too long, zero, too short, and
// one byte short.
TEST_F(RayletTest, DamagedLightRecordKeepsTheOthers) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  auto record = [](float hot, int object) { return LightRecord(2, 40, hot) + '\0' + Le(0) + ObjectData(object); };
  auto header = [](uint32_t size) { return Le<uint16_t>(5412) + Le<uint32_t>(size); };
  const std::string first = record(1, 77), middle = record(2, 78), last = record(3, 79);
  const uint32_t right = static_cast<uint32_t>(middle.size());
  for (uint32_t size : {10000u, 0u, 10u, right - 1}) {
    const std::string list = header(static_cast<uint32_t>(first.size())) + first + header(size) + middle +
                             header(static_cast<uint32_t>(last.size())) + last;
    testkit::ClearDebugOutput();
    EXPECT_EQ(LoadPayload(level, 5402, list), static_cast<int>(list.size())) << size;
    std::vector<float> kept;
    for (CLightEdObject* light : plugin().EditorLights().Lights()) kept.push_back(light->hotSpot);
    // Only the middle record is dropped: the lights with hot spots 1 and 3 are kept in order.
    EXPECT_EQ(kept, (std::vector<float>{1, 3})) << size;
    // The byte offset in the message is 6 + first.size(), where the second record's header starts
    // in the list.
    EXPECT_NE(testkit::DebugOutput().find("light record 2 (byte " + std::to_string(6 + first.size()) +
                                          " of the list) is damaged, the lights after it are kept"),
              std::string::npos)
        << size << testkit::DebugOutput();
  }

  // Damaged in its last record: the lights before it stay, the loss is logged.
  const std::string list = header(static_cast<uint32_t>(first.size())) + first + header(10000) + middle;
  testkit::ClearDebugOutput();
  // With the damaged record last, the first light stays and the message says the lights after it
  // are lost.
  EXPECT_EQ(LoadPayload(level, 5402, list), static_cast<int>(list.size()));
  EXPECT_EQ(plugin().EditorLights().GetCount(), 1);
  EXPECT_NE(testkit::DebugOutput().find("light record 2 (byte " + std::to_string(6 + first.size()) +
                                        " of the list) is damaged, the lights after it are lost"),
            std::string::npos)
      << testkit::DebugOutput();
}

TEST_F(RayletTest, FileValuesNoLightCanHold) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  const float inf = INFINITY, nan = NAN;
  // Each call builds one whole 5412 record with chosen colour, range, type, translation x, fall
  // off and hot spot, and the object block makes the fields after the hot spot complete.
  auto record = [](float red, float range, int type, float x, float fallOff = 0, float hotSpot = 0) {
    std::string object = ObjectData(60);
    std::memcpy(&object[object.size() - 16], &x, 4);  // translation x
    const std::string fields = Le(red) + Le(0.5f) + Le(0.25f) + Le(1.0f) + Le(range) + std::string(1, '\0') + Le(1) +
                               Le(1) + Le(type) + Le(fallOff) + Le(hotSpot) + '\0' + Le(0) + object;
    return Le<uint16_t>(5412) + Le<uint32_t>(static_cast<uint32_t>(fields.size())) + fields;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool kept;
    const char* log;
    float range, fallOff, hotSpot;  // of the first light when kept
  } cases[] = {
      {"range NaN", record(1, nan, 1, 0), true, "[CLightEdObject::Load] non-finite range replaced by 300\r\n", 300, 0,
       0},
      {"colour inf", record(inf, 50, 2, 0), true, "[CLightEdObject::Load] non-finite colour replaced by 1\r\n", 50, 0,
       0},
      // Clamped as the light tab clamps them, one line for the record.
      {"out of the tab's bounds", record(1, -50, 2, 0, 500, -30), true,
       "[CLightEdObject::Load] out-of-range values clamped: range -50 -> 0, fall off 500 -> 180, hot spot -30 -> 0\r\n",
       0, 180, 0},
      {"hot spot past the fall off", record(1, 50, 2, 0, 40, 50), true,
       "[CLightEdObject::Load] out-of-range values clamped: range 50 -> 50, fall off 40 -> 40, hot spot 50 -> 40\r\n",
       50, 40, 40},
      {"fall off NaN, hot spot 20", record(1, 50, 2, 0, nan, 20), true,
       "[CLightEdObject::Load] out-of-range values clamped: range 50 -> 50, fall off 0 -> 0, hot spot 20 -> 0\r\n", 50,
       0, 0},
      {"type 7", record(1, 50, 7, 0), false, "[CLightEdObject::Load] unknown light type 7, record refused\r\n", 0, 0,
       0},
      {"type 99", record(1, 50, 99, 0), false, "[CLightEdObject::Load] unknown light type 99, record refused\r\n", 0,
       0, 0},
      {"position NaN", record(1, 50, 1, nan), false,
       "[CLightEdObject::Load] light object with a non-finite transform, record refused\r\n", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::ClearDebugOutput();
    // Each bad record is followed by a valid one, so the test also shows that loading continues
    // past a repaired or refused record.
    const std::string list = c.bytes + record(0.5f, 70, 3, 4);  // a good light after it
    const size_t objects = scene().Objects().size();
    EXPECT_EQ(LoadPayload(level, 5402, list), static_cast<int>(list.size()));
    EXPECT_EQ(scene().Objects().size(), objects + (c.kept ? 2 : 1));  // a refused light's object goes with it
    const std::string log = testkit::DebugOutput();
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    // The expected line must appear exactly once, where the first and last matches are the same.
    EXPECT_EQ(log.find(c.log), log.rfind(c.log)) << log;
    // The good light after it holds values in bounds: nothing about it is logged.
    EXPECT_EQ(log.find("clamped"), log.rfind("clamped")) << log;
    ASSERT_EQ(plugin().EditorLights().GetCount(), c.kept ? 2 : 1);
    if (c.kept) {
      const CLightEdObject* first = plugin().EditorLights().Lights().front();
      EXPECT_EQ(first->range, c.range);
      EXPECT_EQ(first->fallOff, c.fallOff);
      EXPECT_EQ(first->hotSpot, c.hotSpot);
    }
    // Whatever was kept must hold values a light can hold: a known type, a finite non-negative
    // range and colour, 0 ≤ hot spot ≤ fall off ≤ 180, and a finite position.
    for (CLightEdObject* light : plugin().EditorLights().Lights()) {
      EXPECT_GE(light->type, Raylet::LIGHT_OMNI);
      EXPECT_LE(light->type, Raylet::LIGHT_SUN);
      EXPECT_TRUE(std::isfinite(light->range) && std::isfinite(light->colour[0]));
      EXPECT_GE(light->range, 0);
      EXPECT_TRUE(light->fallOff >= 0 && light->fallOff <= 180 && light->hotSpot >= 0 &&
                  light->hotSpot <= light->fallOff);
      EXPECT_TRUE(std::isfinite(scene().Owned(light->object)->transform[12]));
    }
  }
}

TEST_F(RayletTest, EventsKeepTheLightsInStep) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  std::vector<CLightEdObject*> lights;
  for (int i = 0; i < 5; ++i) lights.push_back(AddLight(level, Raylet::LIGHT_OMNI));
  scene().Owned(lights[1]->object)->selected = true;
  scene().Owned(lights[3]->object)->selected = true;
  // The deleted event removes the lights whose objects are selected, so 5 minus the 2 selected
  // leaves 3.
  plugin().OnEvent(PLUGIN_EVENT_OBJECTS_DELETED, nullptr);
  EXPECT_EQ(plugin().EditorLights().GetCount(), 3);

  CLightEdObject* source = lights[0];
  const float green[4] = {0, 1, 0, 1};
  source->SetColor(green);
  source->range = 42;
  source->SetLightType(Raylet::LIGHT_SPOT);
  source->hotSpot = 10;
  source->fallOff = 30;
  SceneObject* copy = Add("copy", "LightEditorObject", editorhost::KIND_LIGHT, level);
  // Setting copySource marks the new object as a copy, and the added event must give its light the
  // source's colour, range, type and cone.
  copy->copySource = scene().Owned(source->object);
  plugin().OnEvent(PLUGIN_EVENT_OBJECTS_ADDED, nullptr);
  CLightEdObject* copied = plugin().EditorLights().FindByObject(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->colour[1], 1);
  EXPECT_EQ(copied->range, 42);
  EXPECT_EQ(copied->type, Raylet::LIGHT_SPOT);
  EXPECT_EQ(copied->hotSpot, 10);
  EXPECT_EQ(copied->fallOff, 30);

  for (const auto& object : scene().Objects()) object->selected = false;
  SceneObject* model = Add("m", "Model", editorhost::KIND_MODEL, level);
  SceneObject* inner = Add("inner", "Model", editorhost::KIND_MODEL, model);
  CLightEdObject* deep = AddLight(inner, Raylet::LIGHT_OMNI);
  // transformDirty is cleared first, so only the move event can set it. The light is two levels
  // below the selected model, so the event must reach nested children.
  deep->transformDirty = 0;
  model->selected = true;
  plugin().OnEvent(PLUGIN_EVENT_OBJECTS_MOVED, nullptr);
  EXPECT_EQ(deep->transformDirty, 1);
}

TEST_F(RayletTest, RangeHelpers) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  CLightEdObject* spot = AddLight(level, Raylet::LIGHT_SPOT);
  auto helper = [&](int i) { return scene().Owned(spot->helpers[i]); };
  auto radius = [&](int i) { return helper(i)->transform[0]; };
  // With zero range both cone helpers get radius 1.
  spot->range = 0;
  spot->fallOff = 60;
  spot->hotSpot = 30;
  spot->UpdateHelperTransforms();
  EXPECT_EQ(radius(0), 1.0f);
  EXPECT_EQ(radius(1), 1.0f);
  spot->range = 10;
  spot->fallOff = 180;
  spot->hotSpot = 180;
  // A 180-degree cone also gives radius 1, while helper 0's transform[10] follows the range as
  // -10.
  spot->UpdateHelperTransforms();
  EXPECT_EQ(radius(0), 1.0f);
  EXPECT_EQ(radius(1), 1.0f);
  EXPECT_EQ(helper(0)->transform[10], -10.0f);
  spot->hotSpot = 90;
  spot->UpdateHelperTransforms();
  // With a 90-degree hot spot the inner radius is 10, which equals 10 × tan(45°).
  EXPECT_NEAR(radius(1), 10.0f, 1e-4);

  SceneObject* inner = helper(1);
  // Switching to omni releases the inner helper, and Owned returns null for an object the scene no
  // longer holds.
  spot->SetLightType(Raylet::LIGHT_OMNI);
  EXPECT_EQ(spot->helpers[1], nullptr);
  EXPECT_EQ(scene().Owned(inner), nullptr);  // released
  EXPECT_EQ(helper(0)->mesh, Raylet::kOmniMesh);
  spot->range = 50;
  spot->renderRange = 1;
  // With renderRange set, Render scales helper 0 to the range on both x and y, gives it alpha 0.7
  // and draws it once.
  plugin().Render();
  EXPECT_EQ(helper(0)->transform[0], 50.0f);
  EXPECT_EQ(helper(0)->transform[5], 50.0f);
  EXPECT_EQ(helper(0)->colour[3], 0.7f);
  EXPECT_EQ(helper(0)->renders, 1);
}

TEST_F(RayletTest, ParametersDefaultsRequestAndPropagation) {
  SceneObject* bare = Add("bare", "Tree", editorhost::KIND_MODEL);
  // An object the plug-in has not touched has no parameter record and no plug-in data.
  EXPECT_EQ(CPluginLParams::Get(bare, false), nullptr);
  EXPECT_TRUE(bare->pluginData.empty());

  host->classDefaults["Tree"] = SObjectClassDefaults{0x900, 0, 9.0f, 0, 3.0f, 7, {0, 0.5f, 0.5f}};
  plugin().InitObjectParams(bare);
  CPluginLParams* params = CPluginLParams::Get(bare, false);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->texels, 3.0f);
  EXPECT_EQ(params->samples, 1);  // 0x400 not set
  // Texels come from the class defaults (3.0), but ambient comes from the world ambient, 0.1, not
  // from the defaults' 0.5.
  EXPECT_EQ(params->ambient[1], 0.1f);  // world ambient

  SceneObject* other = Add("other", "Model", editorhost::KIND_MODEL);
  SObjectLightParams reply;
  // Filling the reply with 0xFF bytes shows that every checked field was written by the request.
  std::memset(&reply, 0xFF, sizeof reply);
  // Request 15 with 0x4000 answers with default parameters and creates a record on the object as
  // it does so.
  plugin().OnRequest(15, 0x4000, other, &reply);
  EXPECT_EQ(reply.castShadows, 1);
  EXPECT_EQ(reply.useLightmaps, 1);
  EXPECT_EQ(reply.texels, 1.0f);
  EXPECT_EQ(reply.samples, 1);
  EXPECT_NE(CPluginLParams::Get(other, false), nullptr);
  plugin().OnRequest(15, 0x4000, nullptr, &reply);  // nothing happens

  SceneObject* portal = Add("p", "Portal", editorhost::KIND_MODEL);
  SceneObject* grouped = Add("in", "Model", editorhost::KIND_MODEL);
  grouped->flags = 0x10;
  plugin().worldAmbient[0] = 0.6f;
  // Propagation gives the new world ambient to existing records, but it creates none on the Portal
  // or on the object with flag 0x10.
  plugin().PropagateWorldAmbient();
  EXPECT_EQ(CPluginLParams::Get(other, false)->ambient[0], 0.6f);
  EXPECT_EQ(CPluginLParams::Get(portal, false), nullptr);
  EXPECT_EQ(CPluginLParams::Get(grouped, false), nullptr);

  CPluginLParams::Create(other);  // replaces and deletes the old record
  // After the old record is replaced, deleting the parameters must leave the object's plug-in data
  // empty.
  plugin().DeleteObjectParams(other);
  EXPECT_TRUE(other->pluginData.empty());
}

}  // namespace

namespace {

TEST_F(RayletTest, LightObjectRecordsAndLostHost) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  SceneObject* model = Add("m", "Model", editorhost::KIND_MODEL, level);
  CLightEdObject* light = AddLight(model, Raylet::LIGHT_SPOT);
  light->range = 77;
  light->fallOff = 40;
  light->hotSpot = 15;
  {
    fs::file out;
    out.Open("light.bin", 1);
    plugin().SaveObject(&out, light->object);
  }
  // Saving keeps the light attached to its model.
  EXPECT_EQ(light->attached, model);
  fs::file in;
  in.Open("light.bin", 0);
  const int gridAdds = scene().gridAdds;
  // The whole file is given as the size, and reading must end exactly at its end.
  auto* made = scene().Owned(plugin().CreateObject(&in, "LightEditorObject2", level, in.GetLength()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(in.Tell(), in.GetLength());
  CLightEdObject* copy = plugin().EditorLights().FindByObject(made);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->range, 77);
  EXPECT_EQ(copy->fallOff, 40);
  EXPECT_EQ(copy->hotSpot, 15);
  // The copy keeps its attachment only as the saved model id; it is not selected and is added to
  // the grid once.
  EXPECT_EQ(copy->attachedId, model->id);
  EXPECT_EQ(copy->selected, 0);
  EXPECT_EQ(scene().gridAdds, gridAdds + 1);

  // Without the host: the helpers stay, with one log line; no unregistering.
  auto* orphan = new CLightEdObject;
  orphan->SetLightType(Raylet::LIGHT_OMNI);
  IEngineObject* helper = orphan->helpers[0];
  ASSERT_NE(helper, nullptr);
  // After the host shut-down event, deleting the light must log that it cannot release its data
  // and leave the helper in the scene.
  plugin().OnEvent(PLUGIN_EVENT_HOST_SHUTDOWN, nullptr);
  testkit::ClearDebugOutput();
  delete orphan;
  EXPECT_NE(testkit::DebugOutput().find("[CLightEdObject::~CLightEdObject()] cannot release data\r\n"),
            std::string::npos);
  EXPECT_NE(scene().Owned(helper), nullptr);
  host->ClearRecords();
  plugin().Shutdown();
  // After the host shut-down event, Shutdown makes no host calls.
  EXPECT_TRUE(host->calls.empty());
  // The host is attached again so the plug-in has a host after this test.
  plugin().AttachHost(host.get(), 3, &host->scene());
}

TEST_F(RayletTest, SunCopiesModelLightsAndAmbients) {
  SceneObject* level = Add("Level", "Level", editorhost::KIND_LEVEL);
  scene().levelEnvironment = SLevelEnvironment{{0, -2, 0}, {1, 0.5f, 0}};
  // The flag is set only around this one AddLight, so only the sun takes its colour and
  // orientation from the level environment. Its colour comes from the second vector, {1, 0.5, 0},
  // and its attenuation is off.
  plugin().creatingSun = 1;
  CLightEdObject* sun = AddLight(level, Raylet::LIGHT_SUN);
  plugin().creatingSun = 0;
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->type, Raylet::LIGHT_SUN);
  EXPECT_EQ(sun->colour[1], 0.5f);
  EXPECT_EQ(sun->attenuationOn, 0);
  EXPECT_EQ(scene().Owned(sun->object)->transform[9], 1.0f);

  // A copied model takes the values but keeps its own light flags.
  SceneObject* original = Add("a", "Model", editorhost::KIND_MODEL, level);
  // The added event gives model a its parameter record, which the next lines change.
  plugin().OnEvent(PLUGIN_EVENT_OBJECTS_ADDED, nullptr);
  CPluginLParams::Get(original, false)->texels = 3;
  CPluginLParams::Get(original, false)->useSun = 0;
  SceneObject* copy = Add("b", "Model", editorhost::KIND_MODEL, level);
  copy->copySource = original;
  plugin().OnEvent(PLUGIN_EVENT_OBJECTS_ADDED, nullptr);
  EXPECT_EQ(CPluginLParams::Get(copy, false)->texels, 3);
  // The copy takes texels 3 from the original but keeps useSun 1, so the light flags are not
  // copied.
  EXPECT_EQ(CPluginLParams::Get(copy, false)->useSun, 1);

  // group > grouped model > {light, part > light}; a free light beside.
  SceneObject* group = Add("g", "Group", editorhost::KIND_GROUP, level);
  SceneObject* grouped = Add("gm", "Model", editorhost::KIND_MODEL, group);
  grouped->flags = 0x10;
  CLightEdObject* near = AddLight(grouped, Raylet::LIGHT_OMNI);
  SceneObject* part = Add("part", "Model", editorhost::KIND_MODEL, grouped);
  CLightEdObject* deep = AddLight(part, Raylet::LIGHT_OMNI);
  Raylet::CLightContainer& model = plugin().ModelLights();
  // Collecting for a mesh nested inside the grouped model gathers every light under that grouped
  // model, near then deep. A model outside any group gathers none.
  plugin().CollectModelLights(Add("mesh", "Model", editorhost::KIND_MODEL, part));
  EXPECT_EQ(std::vector<CLightEdObject*>(model.Lights().begin(), model.Lights().end()),
            (std::vector<CLightEdObject*>{near, deep}));
  plugin().CollectModelLights(Add("root", "Model", editorhost::KIND_MODEL));
  EXPECT_EQ(model.GetCount(), 0);
  Raylet::CLightContainer free(true);
  // Only the sun is free, since the other two lights hang under the group.
  plugin().CollectFreeLights(free);
  EXPECT_EQ(std::vector<CLightEdObject*>(free.Lights().begin(), free.Lights().end()),
            (std::vector<CLightEdObject*>{sun}));

  plugin().worldAmbient[2] = 0.4f;
  // Resetting group ambients sets the world ambient on the part inside the group but leaves model
  // a, outside it, at 0.
  plugin().ResetGroupAmbients();
  EXPECT_EQ(CPluginLParams::Get(part, false)->ambient[2], 0.4f);
  EXPECT_EQ(CPluginLParams::Get(original, false)->ambient[2], 0.0f);

  // Event 16: with the flag, only objects that ask for defaults.
  host->classDefaults["Model"] = SObjectClassDefaults{0x400, 0, 0, 0, 0, 9, {0, 0, 0}};
  copy->wantsDefaults = true;
  CPooledList added;
  added.AddTail(static_cast<IEngineObject*>(original));
  added.AddTail(static_cast<IEngineObject*>(copy));
  // The 1 in the event restricts defaults to objects that ask for them. The copy gets the class
  // samples 9, since 0x400 is set, and the original keeps 1.
  SObjectsAddedEvent event = {&added, 1};
  plugin().OnEvent(PLUGIN_EVENT_16, &event);
  EXPECT_EQ(CPluginLParams::Get(original, false)->samples, 1);
  EXPECT_EQ(CPluginLParams::Get(copy, false)->samples, 9);
}

}  // namespace
