// Object lightmap runs through "Generate lightmaps for objects": the four
// passes and their lights, files and reloads, the honest count, cancel and
// exceptions with the scene put back, and how the action chooses objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/light_container.h"
#include "plugins/raylet/lightmap_gen.h"
#include "platform/win32/display_hooks.h"
#include "testkit/quit_message.h"
#include "platform/win32/process.h"
#include "plugins/raylet/resources.h"
#include "plugins/raylet/tests/object_run_fixture.h"
#include "shared/props/member.h"

namespace testing_raylet {
namespace {

using Raylet::CPluginLParams;
using Raylet::ObjectGenerator;

// What a run must leave as it found it.
struct SceneState {
  // Holds whether scene updates are enabled.
  bool updates;
  // Pairs each object's name with its flags, in scene order. Comparing the vectors therefore
  // checks the order as well as the values.
  std::vector<std::pair<std::string, unsigned>> flags;
  // Pairs each object's name with whether it is in the grid, in the same scene order.
  std::vector<std::pair<std::string, bool>> inGrid;
  size_t objects;
  // The host's long-operation depth, which must return to its value before the run.
  int longOperations;
  // Only the count of editor lights is kept, so a run that reorders lights still compares equal.
  int editorLights;
  bool operator==(const SceneState& o) const {
    return updates == o.updates && flags == o.flags && inGrid == o.inGrid && objects == o.objects &&
           longOperations == o.longOperations && editorLights == o.editorLights;
  }
};

class ObjectRun : public ObjectRunTest {
 protected:
  void TearDown() override {
    // The hook lives on the object that ObjectGenerator() returns, and display hooks are global.
    // Both are reset so that they cannot reach the next test.
    ObjectGenerator().lightsHook = nullptr;
    headless::SetDisplayHooks({});
    ObjectRunTest::TearDown();
  }
  // Runs two objects, stopped by "Cancel" or a quit once the first is done.
  void StopAfterTheFirstObject(bool quit);
  SceneState Snapshot() {
    SceneState state{scene().updatesEnabled, {}, {}, scene().Objects().size(), host->longOperationDepth,
                     plugin().EditorLights().GetCount()};
    for (const auto& object : scene().Objects()) {
      state.flags.emplace_back(object->name, object->flags);
      state.inGrid.emplace_back(object->name, object->inGrid);
    }
    return state;
  }
  // The state a run must give back besides the snapshot: no temporary sun,
  // normal priority, no callback context.
  void ExpectNothingLeftOfTheRun() {
    EXPECT_EQ(plugin().temporarySun, nullptr);
    // rfind with position 0 matches only a prefix, so no object's name may start with
    // "LightEditorObject".
    for (const auto& object : scene().Objects()) EXPECT_NE(object->name.rfind("LightEditorObject", 0), 0u);
    EXPECT_EQ(plugin().ModelLights().GetCount(), 0);
    // The last priority change must restore normal priority. The ASSERT guards back() against an
    // empty list.
    ASSERT_FALSE(headless::PriorityCalls().empty());
    EXPECT_EQ(headless::PriorityCalls().back().value, NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(ObjectGenerator().Context().level, nullptr);
    EXPECT_EQ(ObjectGenerator().Context().progress, nullptr);
    EXPECT_TRUE(scene().updatesEnabled);
    EXPECT_EQ(host->longOperationDepth, 0);
  }
  SceneObject* Quad(const char* name, float x) {
    // The quads sit at y 5, and tests place them 200 apart along x.
    float offset[3] = {x, 5, 0};
    return AddModelObject(name, "Quad.3da", offset);
  }
  // Records, per generated object, its name and the generator light types.
  void RecordLights() {
    // The hook sees each object with its generator lights just before generation and stores the
    // light type codes.
    ObjectGenerator().lightsHook = [this](IEngineObject* object, std::vector<SLGenLight>* lights) {
      std::vector<int> types;
      for (const SLGenLight& light : *lights) types.push_back(light.type);
      generated.emplace_back(object->GetName(), types);
    };
  }
  std::vector<std::string> GeneratedNames() const {
    std::vector<std::string> names;
    for (const auto& entry : generated) names.push_back(entry.first);
    return names;
  }
  // A model object whose model file is named but not there: tried, never finished.
  SceneObject* Unbuilt(const char* name, SceneObject* parent = nullptr) {
    SceneObject* object = Add(name, "Model", editorhost::KIND_MODEL, parent);
    // No file of this name is written, so the object's lights are collected but no lightmap is
    // finished.
    object->model.path = "Unbuilt.3da";
    return object;
  }
  // A helper in the grid and a non-caster with bit 0x8, neither generated.
  void AddBystanders() {
    // A non-model object that the run takes out of the grid while it bakes.
    Add("helper", "MeshObject", editorhost::KIND_OBJECT);
    SceneObject* glass = Add("glass", "Model", editorhost::KIND_MODEL);
    // Bit 0x8 with castShadows 0 makes a non-caster. The run clears the bit while it bakes.
    glass->flags = 0x8;
    CPluginLParams::Create(glass)->castShadows = 0;
  }

  std::vector<std::pair<std::string, std::vector<int>>> generated;
};

TEST_F(ObjectRun, PassesHandEachObjectItsLights) {
  // With controlLoaded false, no temporary sun is added, so only these three lights are in play.
  host->controlLoaded = false;  // no temporary sun
  CLightEdObject* sun = AddLight(nullptr, Raylet::LIGHT_SUN);
  CLightEdObject* omni = AddLight(nullptr, Raylet::LIGHT_OMNI);
  SceneObject* house = Add("house", "Model", editorhost::KIND_MODEL);
  // The spot hangs under this grouped object, so only runs that use all editor lights get it.
  house->flags |= 0x10;  // grouped: its lights are no free lights
  CLightEdObject* spot = AddLight(house, Raylet::LIGHT_SPOT);
  ASSERT_TRUE(sun && omni && spot);
  const struct {
    const char* name;
    uint8_t allLights, sun;
    std::vector<int> types;  // 0 omni, 1 spot, 2 directional
  } rows[] = {
      {"D", 0, 1, {0, 2}}, {"C", 0, 0, {0}}, {"B", 1, 1, {0, 1, 2}}, {"A", 1, 0, {0, 1}},
  };
  std::vector<SceneObject*> objects;
  for (const auto& row : rows) {
    objects.push_back(Unbuilt(row.name));
    CPluginLParams* params = CPluginLParams::Create(objects.back());
    params->useAllEditorLights = row.allLights;
    params->useSun = row.sun;
  }
  RecordLights();
  // Runs inside the dialog before the run begins, while Cancel is still disabled.
  const auto beforeTheRun = [](CDialog& dialog) {
    // The timer has posted the first press; the run starts once the dialog's loop takes it.
    EXPECT_EQ(dialog.GetWindowText(), "Generating lightmaps");
    CWnd* cancel = dialog.GetDlgItem(Raylet::IDC_BUTTON_RUN_CANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(cancel->m_hWnd));
    for (int id : {Raylet::IDC_STATIC_OBJECT, Raylet::IDC_PROGRESS_ALL, Raylet::IDC_PROGRESS_OBJECT})
      EXPECT_NE(dialog.GetDlgItem(id), nullptr) << id;
  };
  // The run result is 1 even though no object finished. The message then reports 0 of 4, because
  // every model file is missing.
  EXPECT_EQ(RunAction(objects, 1, beforeTheRun), 1);
  // Pass order A, B, C, D whatever the list order.
  ASSERT_EQ(GeneratedNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
  for (const auto& row : rows) {
    auto found = std::find_if(generated.begin(), generated.end(), [&](const auto& g) { return g.first == row.name; });
    EXPECT_EQ(found->second, row.types) << row.name;
  }
  // The sun light is back, at the end of the editor lights.
  const auto& lights = plugin().EditorLights().Lights();
  // The sun is taken out for the passes without it and appended again, so it ends up after omni
  // and spot.
  EXPECT_EQ(std::vector<CLightEdObject*>(lights.begin(), lights.end()),
            (std::vector<CLightEdObject*>{omni, spot, sun}));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Lightmaps generated successfully for 0 of total 4 objects"}));
  ExpectNothingLeftOfTheRun();
}

TEST_F(ObjectRun, TwoObjectsGetTheirFilesAndTheSceneComesBack) {
  AddBystanders();
  SceneObject* a = Quad("a", 0);
  SceneObject* b = Quad("b", 200);
  const SceneState before = Snapshot();
  RecordLights();
  bool helperOut = false, glassThrough = false;
  // The recording hook is copied into the capture before it is replaced, so the new hook can still
  // call it.
  ObjectGenerator().lightsHook = [&, record = ObjectGenerator().lightsHook](IEngineObject* object,
                                                                            std::vector<SLGenLight>* lights) {
    record(object, lights);
    for (const auto& o : scene().Objects()) {
      if (o->name == "helper") helperOut = !o->inGrid;
      // Both flags are read during a bake: the helper must be out of the grid, and the glass must
      // have bit 0x8 cleared.
      if (o->name == "glass") glassThrough = !(o->flags & 0x8);
    }
    // The object being baked carries bits 0x1 and 0x8 while its lights are handed over.
    EXPECT_EQ(static_cast<SceneObject*>(object)->flags & 0x9, 0x9u);
  };
  EXPECT_EQ(RunAction({a, b}), 1);
  EXPECT_TRUE(helperOut);
  EXPECT_TRUE(glassThrough);
  // Both lit by the temporary sun alone.
  EXPECT_EQ(generated, (std::vector<std::pair<std::string, std::vector<int>>>{{"a", {2}}, {"b", {2}}}));
  for (SceneObject* object : {a, b}) {
    SCOPED_TRACE(object->name);
    const lgen_test::LmapFile file = lgen_test::ReadLmapFile(LmapPath("Quad", object->id));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.id, static_cast<uint32_t>(object->id));
    ASSERT_EQ(file.blocks.size(), 1u);
    EXPECT_EQ(file.blocks[0].name, "Quad_0");
    ASSERT_FALSE(file.blocks[0].patches.empty());
    const auto& texels = file.blocks[0].patches[0].texels;
    ASSERT_GE(texels.size(), 3u);
    // The first texel holds the overhead sun's colour (0.5, 0.25, 0.125) times 255 with the
    // fraction dropped, stored in reverse order: 31, 63, 127.
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 3), (std::vector<uint8_t>{31, 63, 127}));
    // Each object is reloaded once, with "./" as the level directory.
    EXPECT_EQ(object->lightmapReloads, (std::vector<std::pair<int, std::string>>{{object->id, "./"}}));
  }
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Lightmaps generated successfully for 2 of total 2 objects"}));
  // Flags, grid membership, object count, depth and light count all match the state before the
  // run.
  EXPECT_EQ(Snapshot(), before);
  ExpectNothingLeftOfTheRun();
  const std::string log = Log();
  EXPECT_NE(log.find("[CGenerateObjectsDlg::Generate] leaving dialog\r\n"), std::string::npos);
  EXPECT_NE(log.find("[CEAJGenerateLightmapsForObjects::Process] end\r\n"), std::string::npos);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ObjectRun, TheMessageCountsOnlyFinishedFiles) {
  SceneObject* a = Quad("a", 0);
  SceneObject* b = Quad("b", 200);
  // The model file does not exist, so b neither finishes nor gets a file, yet it is still reloaded
  // once.
  b->model.path = "Missing.3da";
  // The model re-exported with renamed nodes: its entity names no node, no
  // block is written and the good file of an earlier bake stays.
  SceneObject* c = Quad("c", 400);
  // The entity no longer names a node in Quad.3da, so generation for c fails.
  c->model.entities[0].name = "Renamed_0";
  ASSERT_EQ(mkdir("LMaps", 0755), 0);
  testkit::WriteFile(LmapPath("Quad", c->id), "an earlier lightmap");
  EXPECT_EQ(RunAction({a, b, c}), 1);
  // Only a finished, so the count is 1 even though three objects were tried.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Lightmaps generated successfully for 1 of total 3 objects"}));
  EXPECT_FALSE(testkit::PathExists(LmapPath("Missing", b->id)));
  EXPECT_EQ(b->lightmapReloads.size(), 1u);
  EXPECT_EQ(testkit::ReadFile(LmapPath("Quad", c->id)), "an earlier lightmap");
  // The failed write leaves no temporary file next to the kept one.
  EXPECT_FALSE(testkit::PathExists(LmapPath("Quad", c->id) + ".tmp"));
  const std::string log = Log();
  EXPECT_NE(log.find("CLGen::Generate(..): cannot find entity 'Renamed_0'. generation failed."), std::string::npos);
  EXPECT_NE(log.find("CLGen::Generate(..): no lightmap block written for object " + std::to_string(c->id) +
                     "; its lightmap file is kept"),
            std::string::npos)
      << log;
}

// Presses "Cancel" (or quits the editor with code 9) once the first object
// is reloaded: the press arrives at the second object's second patch.
SceneObject* g_firstObject = nullptr;
// The idle hook is a plain function, so its state lives in these globals, which
// StopAfterTheFirstObject sets before the run.
HWND g_dialog = nullptr;
bool g_pressed = false;
bool g_quit = false;
void PressCancelAfterFirstObject() {
  // The hook acts once, and only after the first object has been reloaded.
  if (g_pressed || !g_firstObject || g_firstObject->lightmapReloads.empty()) return;
  g_pressed = true;
  // Posts either a quit with code 9 or a Cancel command to the dialog, as the test chooses.
  if (g_quit)
    PostQuitMessage(9);
  else
    PostMessageA(g_dialog, WM_COMMAND, Raylet::IDC_BUTTON_RUN_CANCEL, 0);
}

TEST_F(ObjectRun, CancelKeepsFinishedFilesAndTheCurrentObjectsOldFile) {
  StopAfterTheFirstObject(false);
  // -1 means no quit message was posted.
  EXPECT_EQ(testkit::TakeQuit(), -1);
}

// A quit stops the run as "Cancel" does and still reaches the editor's loop.
TEST_F(ObjectRun, AQuitStopsTheRunAsCancelAndStaysForTheEditor) {
  StopAfterTheFirstObject(true);
  // The quit code survives the run, so the editor's loop still receives it.
  EXPECT_EQ(testkit::TakeQuit(), 9);
}

void ObjectRun::StopAfterTheFirstObject(bool quit) {
  AddBystanders();
  SceneObject* a = Quad("a", 0);
  float offset[3] = {200, 5, 0};
  SceneObject* b = AddModelObject("b", "Cube.3da", offset);
  ASSERT_EQ(mkdir("LMaps", 0755), 0);
  // Both objects start with an old file. Only a's file is replaced before the stop.
  for (const std::string& path : {LmapPath("Quad", a->id), LmapPath("Cube", b->id)}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("old", file);
    std::fclose(file);
  }
  const SceneState before = Snapshot();
  g_firstObject = a;
  g_pressed = false;
  g_quit = quit;
  headless::DisplayHooks hooks;
  // The idle hook runs from the dialog's message loop during the run.
  hooks.idle = PressCancelAfterFirstObject;
  headless::SetDisplayHooks(hooks);
  // A result of 2 marks a cancelled run. The script only records the dialog handle for the hook.
  EXPECT_EQ(RunAction({a, b}, 1, [&](CDialog& dialog) { g_dialog = dialog.m_hWnd; }), 2);
  // The press came after the run started, so set the dialog before it.
  EXPECT_TRUE(g_pressed);
  EXPECT_TRUE(lgen_test::ReadLmapFile(LmapPath("Quad", a->id)).ok);
  // The object being baked when the run stopped keeps its old file.
  EXPECT_EQ(testkit::ReadFile(LmapPath("Cube", b->id)), "old");
  EXPECT_FALSE(testkit::PathExists(LmapPath("Cube", b->id) + ".tmp"));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Lightmaps generated successfully for 1 of total 2 objects\n"
                                                       "Generation was cancelled."}));
  EXPECT_EQ(Snapshot(), before);
  ExpectNothingLeftOfTheRun();
}

TEST_F(ObjectRun, AnExceptionEndsTheRunAsCancelledWithTheScenePutBack) {
  AddBystanders();
  CLightEdObject* sun = AddLight(nullptr, Raylet::LIGHT_SUN);
  CLightEdObject* omni = AddLight(nullptr, Raylet::LIGHT_OMNI);
  SceneObject* a = Quad("a", 0);
  SceneObject* b = Quad("b", 200);
  // useSun 0 puts both objects in the pass that runs without the sun, so the sun is taken out of
  // the editor lights.
  for (SceneObject* object : {a, b}) CPluginLParams::Create(object)->useSun = 0;  // pass A: the sun is out
  const SceneState before = Snapshot();
  ObjectGenerator().lightsHook = [](IEngineObject*, std::vector<SLGenLight>* lights) {
    SLGenLight bad;
    // Type 9 matches no generator light type.
    bad.type = 9;  // CalcLighting throws on it
    lights->push_back(bad);
  };
  // The exception ends the run with result 2, the same as a cancel.
  EXPECT_EQ(RunAction({a, b}), 2);
  EXPECT_NE(Log().find("CLGen::CalcLighting(..): Unknown light type!"), std::string::npos);
  // No message box is shown after an exception.
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_TRUE(b->lightmapReloads.empty());  // the run stopped at the first object
  EXPECT_FALSE(testkit::PathExists(LmapPath("Quad", a->id)));
  const auto& lights = plugin().EditorLights().Lights();
  // The sun is restored at the end of the list, after the omni.
  EXPECT_EQ(std::vector<CLightEdObject*>(lights.begin(), lights.end()), (std::vector<CLightEdObject*>{omni, sun}));
  EXPECT_EQ(Snapshot(), before);
  ExpectNothingLeftOfTheRun();
  EXPECT_TRUE(host->failures.empty());
}

// --- Choosing the objects ---------------------------------------------------------------

class ObjectChoice : public ObjectRun {
 protected:
  void SetUp() override {
    ObjectRun::SetUp();
    // Every ObjectChoice test records the generated names through the lights hook.
    RecordLights();
    action = host->FindAction("Generate lightmaps for objects");
    ASSERT_NE(action, nullptr);
  }
  // Sets one of the action's members from text, as the editor's property grid would.
  void SetMember(const char* name, const char* text) {
    auto* list = static_cast<CEditorActionJobList*>(action);
    CMember* member = list->FindMember(name);
    ASSERT_NE(member, nullptr);
    member->GetValue().SetFromText(text);
  }
  IEditorAction* action = nullptr;
};

TEST_F(ObjectChoice, ObjectIdsAreReadWithAtoi) {
  for (int id : {7, 12, 0, 3}) Unbuilt(("id" + std::to_string(id)).c_str())->id = id;
  // "x" reads as 0 and "-1" matches no object, so the objects with ids 12, 0 and 7 run in the
  // listed order. Id 3 is not listed.
  SetMember("Objects ID", "12;x;-1;7");
  // An empty object list with the message byte 0 makes the action choose objects from its members.
  EXPECT_EQ(RunAction({}, 0), 1);
  EXPECT_EQ(GeneratedNames(), (std::vector<std::string>{"id12", "id0", "id7"}));
}

TEST_F(ObjectChoice, AllObjectsLeaveOutUseLightmapsZeroAndHelpers) {
  Unbuilt("lit");
  CPluginLParams::Create(Unbuilt("unlit"))->useLightmaps = 0;
  Add("helper", "MeshObject", editorhost::KIND_OBJECT);
  // Lights and objects without a model file have nothing to bake.
  AddLight(nullptr, Raylet::LIGHT_OMNI);
  AddLight(Unbuilt("lamp post"), Raylet::LIGHT_SPOT);
  Add("bare", "Model", editorhost::KIND_MODEL);
  // With this member true, every model object with a model path is chosen unless useLightmaps is
  // 0. "unlit", "helper", the omni light and "bare" drop out, while "lamp post" stays even though
  // it carries a light.
  SetMember("Generate for all objects", "true");
  // The description gains the suffix " - all" when this member is set.
  EXPECT_EQ(action->GetDescription(), "Generate lightmaps for objects - all");
  EXPECT_EQ(RunAction({}, 0), 1);
  EXPECT_EQ(GeneratedNames(), (std::vector<std::string>{"lit", "lamp post"}));
}

TEST_F(ObjectChoice, GroupsContributeTheirMembers) {
  SceneObject* group = Add("group", "Group", editorhost::KIND_GROUP);
  Unbuilt("m1", group);
  Unbuilt("m2", group);
  SceneObject* closed = Add("closed", "Group", editorhost::KIND_GROUP);
  closed->groupByte = true;
  Unbuilt("m3", closed);
  SceneObject* alone = Unbuilt("alone");
  // The open group gives its members. The closed group, with groupByte set, gives nothing. The
  // repeated group is used only once.
  EXPECT_EQ(RunAction({group, closed, alone, group}, 0), 1);
  EXPECT_EQ(GeneratedNames(), (std::vector<std::string>{"m1", "m2", "alone"}));
}

TEST_F(ObjectChoice, NothingChosenRunsNothing) {
  const struct {
    const char* what;
    const char* ids;
    bool helperOnly;
  } rows[] = {{"no ids", "", false}, {"unknown ids", "99;-1", false}, {"only a helper", "", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    host->ClearRecords();
    SetMember("Objects ID", row.ids);
    std::vector<SceneObject*> list;
    if (row.helperOnly) list.push_back(Add("helper", "MeshObject", editorhost::KIND_OBJECT));
    // A result of 0 means neither a long operation nor an update toggle was started.
    EXPECT_EQ(RunAction(list, 1), 0);
    const auto ops = host->Ops();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEditorApp::BeginLongOperation"), 0);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEngineCore::SetUpdatesEnabled"), 0);
  }
  EXPECT_TRUE(generated.empty());
}

}  // namespace
}  // namespace testing_raylet

namespace testing_raylet {
namespace {

// --- One object's generator -------------------------------------------------------------

using Raylet::CLightMapGen;

class ObjectGeneratorTest : public ObjectRun {
 protected:
  // Calls the generator directly, outside the dialog, with no ambient light and the continue flag
  // kept true.
  bool Generate(IEngineObject* object, Raylet::CLightContainer* lights) {
    const float ambient[3] = {0, 0, 0};
    bool go = true;
    return ObjectGenerator().GenerateLightMap(object, 1, 0, 1.0f, ambient, lights, nullptr, &go);
  }
};

TEST_F(ObjectGeneratorTest, RefusalsAreLogged) {
  SceneObject* model = Quad("model", 0);
  SceneObject* excluded = Quad("excluded", 0);
  // The excluded object is refused before anything is logged.
  excluded->excluded = true;
  SceneObject* plain = Add("plain", "Thing", editorhost::KIND_OBJECT);
  Raylet::CLightContainer lights(true);
  const struct {
    const char* what;
    IEngineObject* object;
    Raylet::CLightContainer* lights;
    const char* logLine;  // null: nothing logged
  } rows[] = {
      {"no object", nullptr, &lights, nullptr},
      {"excluded", excluded, &lights, nullptr},
      {"no container", model, nullptr, nullptr},
      {"not a model object", plain,  &lights,
       "CLightMapGen::GenerateLightMap(..): unknonw class pModelObject: not inherited from CModelObject!"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const size_t logBefore = Log().size();
    // Every refusal returns false. Only the wrong class writes a log line.
    EXPECT_FALSE(Generate(row.object, row.lights));
    const std::string added = Log().substr(logBefore);
    if (row.logLine)
      EXPECT_EQ(added, std::string(row.logLine) + "\r\n");
    else
      EXPECT_EQ(added, "");
  }
  EXPECT_TRUE(model->lightmapReloads.empty());
  EXPECT_TRUE(excluded->lightmapReloads.empty());
  // The model that was refused without a container is accepted once a container is given, and it
  // is reloaded.
  EXPECT_TRUE(Generate(model, &lights));  // the same object, accepted
  EXPECT_EQ(model->lightmapReloads.size(), 1u);
  // Without a level, even the accepted model is refused and is not reloaded again.
  scene().hasLevel = false;
  const size_t logBefore = Log().size();
  EXPECT_FALSE(Generate(model, &lights));
  EXPECT_EQ(Log().substr(logBefore), "CLightMapGen::GenerateLightMap(..): level == NULL.\r\n");
  EXPECT_EQ(model->lightmapReloads.size(), 1u);
}


TEST_F(ObjectGeneratorTest, LightsBecomeGeneratorLights) {
  SceneObject* object = Add("box", "Model", editorhost::KIND_MODEL);
  const float box[6] = {0, 0, 0, 10, 10, 10};
  std::memcpy(object->box, box, sizeof box);
  struct Row {
    const char* what;
    int type;
    float position[3];
    float direction[3];
    int attenuation;
    int enabled;
    bool kept;
    int generatorType;
    float range;
  };
  // With range 15, the omni at x 20 reaches the box spanning 0 to 10 and the one at x 30 does not.
  // Unattenuated lights are kept at any distance with range 0. Disabled lights are dropped. The
  // sun becomes type 2 with range 0. The unknown type 5 is kept as type 1 and is logged.
  const Row rows[] = {
      {"omni reaching the box", Raylet::LIGHT_OMNI, {20, 5, 5}, {0, 0, 1}, 1, 1, true, 0, 15},
      {"omni out of reach", Raylet::LIGHT_OMNI, {30, 5, 5}, {0, 0, 1}, 1, 1, false, 0, 0},
      {"out of reach, unattenuated", Raylet::LIGHT_OMNI, {300, 5, 5}, {0, 0, 1}, 0, 1, true, 0, 0},
      {"disabled", Raylet::LIGHT_OMNI, {5, 5, 5}, {0, 0, 1}, 1, 0, false, 0, 0},
      {"spot", Raylet::LIGHT_SPOT, {5, 20, 5}, {0, -1, 0}, 1, 1, true, 1, 15},
      {"sun far away, attenuation ignored", Raylet::LIGHT_SUN, {900, 900, 900}, {0, -1, 0}, 1, 1, true, 2, 0},
      {"unknown type", 5, {5, 5, 5}, {0, 0, 1}, 0, 1, true, 1, 0},
  };
  Raylet::CLightContainer lights(true);
  for (const Row& row : rows) {
    // The light is created as an omni and then given type 5, which no light kind has.
    CLightEdObject* light = AddLight(nullptr, row.type == 5 ? Raylet::LIGHT_OMNI : row.type);
    light->type = row.type;
    light->range = 15;
    light->attenuationOn = row.attenuation;
    light->enabled = row.enabled;
    light->hotSpot = 30;
    light->fallOff = 60;
    // Only the spot is negative, so the check below shows that the flag is copied over.
    light->isNegative = row.type == Raylet::LIGHT_SPOT;
    const float rgba[4] = {0.25f, 0.5f, 0.75f, 0.1f};
    std::memcpy(light->colour, rgba, sizeof rgba);
    auto* scene = static_cast<SceneObject*>(light->object);
    for (int i = 0; i < 3; ++i) {
      scene->transform[12 + i] = row.position[i];
      // Elements 8 to 10 of the transform give the direction and elements 12 to 14 the position.
      scene->transform[8 + i] = row.direction[i];
    }
    lights.Add(light);
  }
  const size_t logBefore = Log().size();
  const std::vector<SLGenLight> out = CLightMapGen::CollectLights(object, lights);
  // The unknown type logs this exact text.
  EXPECT_EQ(Log().substr(logBefore), "CLightMapGen::ProcessLights(..): unknown light type!");
  size_t next = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.kept) continue;
    ASSERT_LT(next, out.size());
    const SLGenLight& g = out[next++];
    EXPECT_EQ(g.type, row.generatorType);
    EXPECT_EQ(g.attenuationRange, row.range);
    EXPECT_EQ(g.attenuationStart, 0);
    EXPECT_TRUE(g.colour.IsNear({0.25f, 0.5f, 0.75f}, 0));
    // Angles are converted from degrees to radians: 30 * 0.017453292 ≈ 0.5236.
    EXPECT_FLOAT_EQ(g.hotSpot, 30 * 0.017453292f);
    EXPECT_FLOAT_EQ(g.fallOff, 60 * 0.017453292f);
    EXPECT_EQ(g.negative, row.type == Raylet::LIGHT_SPOT ? 1 : 0);
    EXPECT_TRUE(g.direction.IsNear({row.direction[0], row.direction[1], row.direction[2]}, 0));
    // A sun is always placed at (0, 1e6, 0), whatever its transform says.
    const Vector3 position = row.type == Raylet::LIGHT_SUN ? Vector3{0, 1e6f, 0}
                                                           : Vector3{row.position[0], row.position[1], row.position[2]};
    EXPECT_TRUE(g.position.IsNear(position, 0));
  }
  // Every kept row was matched, in order, and no extra lights were produced.
  EXPECT_EQ(next, out.size());
}

// A light hung under a turned object far from the plane lights the plane
// from where the editor shows it, not from its place relative to the object
// (which lies right over the plane).
TEST_F(ObjectRun, AnAttachedLightLightsFromWhereItStands) {
  host->controlLoaded = false;  // no temporary sun
  SceneObject* plane = Quad("plane", 0);
  SceneObject* post = Add("post", "Model", editorhost::KIND_MODEL);
  // Turned a quarter about y (x -> -z, z -> x), at (1000, 0, 1000).
  const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1000, 0, 1000, 1};
  std::memcpy(post->transform, turned, sizeof turned);
  CLightEdObject* light = AddLight(post, Raylet::LIGHT_OMNI);
  ASSERT_NE(light, nullptr);
  light->attenuationOn = 0;
  auto* lamp = static_cast<SceneObject*>(light->object);
  // In world space, local (49, 30, 24) becomes (24, 30, -49) after the turn, and adding the post's
  // place gives (1024, 30, 951). Local x points to world (0, 0, -1).
  const float local[16] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 49, 30, 24, 1};  // pointing along x, over the plane
  std::memcpy(lamp->transform, local, sizeof local);
  std::vector<SLGenLight> seen;
  ObjectGenerator().lightsHook = [&seen](IEngineObject*, std::vector<SLGenLight>* lights) { seen = *lights; };
  EXPECT_EQ(RunAction({plane}, 0), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].position.IsNear({1024, 30, 951}, 1e-3f))
      << seen[0].position.x << " " << seen[0].position.y << " " << seen[0].position.z;
  EXPECT_TRUE(seen[0].direction.IsNear({0, 0, -1}, 1e-6f));
  // From 1345 units away at a grazing angle the plane stays nearly dark.
  const lgen_test::LmapFile file = lgen_test::ReadLmapFile(LmapPath("Quad", plane->id));
  ASSERT_TRUE(file.ok);
  for (const auto& patch : file.blocks.at(0).patches)
    for (uint8_t texel : patch.texels) EXPECT_LE(texel, 8);
}

TEST_F(ObjectRun, ShadowsFallUnlessPreviewing) {
  SceneObject* a = Quad("a", 0);
  SceneObject* roof = Add("roof", "Model", editorhost::KIND_MODEL);
  float up[3] = {0, 50, 0};
  // Borrows the triangles of a quad built at y 50. The object "unused" stays in the scene without
  // any flags.
  roof->triangles = AddModelObject("unused", "Quad.3da", up)->triangles;
  // Bit 0x8 alone makes the roof a caster above quad a.
  roof->flags = 0x8;
  for (int preview : {0, 1}) {
    SCOPED_TRACE(preview);
    plugin().preview = preview;
    EXPECT_EQ(RunAction({a}, 0), 1);
    const lgen_test::LmapFile file = lgen_test::ReadLmapFile(LmapPath("Quad", a->id));
    ASSERT_TRUE(file.ok);
    const auto& texels = file.blocks.at(0).patches.at(0).texels;
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 3),
              preview ? (std::vector<uint8_t>{31, 63, 127}) : (std::vector<uint8_t>{0, 0, 0}));
  }
  // Preview is reset so that later tests bake with shadows.
  plugin().preview = 0;
}
}  // namespace
}  // namespace testing_raylet

namespace testing_raylet {
namespace {

// The plug-in module itself, loaded by the test editor: its dialog comes
// from its own resources and its files are written.
class LoadedModuleRun : public testkit::DataDirTest {};

TEST_F(LoadedModuleRun, TwoObjectsGetTheirFiles) {
  // The data folder is added as a file source, so the loaded module can find Quad.3da there.
  ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
  WriteModel("Quad.3da", lgen_test::QuadNode());
  headless::ClearMessageBoxes();
  EditorHost host;
  host.SetNextIndex(3);
  ASSERT_EQ(host.Load(RAYLET_PLUGIN), editorhost::LoadResult::Ok);
  host.StartAll();
  host.scene().levelEnvironment = SLevelEnvironment{{0, 1, 0}, {0.5f, 0.25f, 0.125f}};
  float offsets[2][3] = {{0, 5, 0}, {200, 5, 0}};
  CPooledList list;
  std::vector<SceneObject*> objects;
  for (auto& offset : offsets) {
    objects.push_back(AddModelObject(host.scene(), "quad", "Quad.3da", offset));
    list.AddTail(static_cast<IEngineObject*>(objects.back()));
  }
  ui::Driver driver;
  // Advancing the clock by 500 fires the dialog's timer, which starts the run.
  driver.OnNextModal([&](CDialog&) { driver.Advance(500); });
  unsigned char showMessage = 1;
  host.RunEditorAction("Generate lightmaps for objects", &list, &showMessage);
  EXPECT_EQ(host.lastActionResult, 1);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Lightmaps generated successfully for 2 of total 2 objects");
  for (SceneObject* object : objects) {
    EXPECT_TRUE(lgen_test::ReadLmapFile("LMaps/Quad_" + std::to_string(object->id) + ".lmap").ok);
    EXPECT_EQ(object->lightmapReloads.size(), 1u);
  }
  EXPECT_TRUE(host.failures.empty());
  // Plug-in data is dropped from each object before shutdown, while the module is still loaded.
  for (const auto& object : host.scene().Objects()) host.DropPluginData(object.get());
  host.ShutdownAll();
  host.UnloadAll();
}

}  // namespace
}  // namespace testing_raylet
