// The test editor's object, list, level and class services.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/testplugins/test_requests.h"
#include "testkit/testkit.h"
#include "shared/file/file.h"
#include "shared/math/matrix4.h"

using editorhost::EditorHost;
using editorhost::LoadedPlugin;
using editorhost::LoadResult;
using editorhost::SceneObject;

namespace {

class SceneServicesTest : public testkit::DataDirTest {};

std::vector<IEngineObject*> Values(CPooledList* list) {
  std::vector<IEngineObject*> values;
  for (CPooledListCell* cell = list ? list->GetHead() : nullptr; cell; cell = cell->next)
    values.push_back(static_cast<IEngineObject*>(cell->value));
  return values;
}

TestPluginReport Report(EditorHost& host, LoadedPlugin* plugin) {
  TestPluginReport report = {};
  host.Call(plugin, "OnRequest", [&] { plugin->plugin->OnRequest(TEST_REQUEST_REPORT, 0, nullptr, &report); });
  return report;
}

// Checks each object's IsKindOf answer for every value in asked against its row, then has the
// plug-in list a group's members through its own list pool.
TEST_F(SceneServicesTest, KindTableAndGroupMembersInThePluginsOwnPool) {
  EditorHost host;
  auto& scene = host.scene();
  SceneObject* level = scene.AddSceneObject("Level", "Level", editorhost::KIND_LEVEL);
  SceneObject* model = scene.AddSceneObject("m", "Model", editorhost::KIND_MODEL);
  SceneObject* light = scene.AddSceneObject("l", "LightEditorObject", editorhost::KIND_LIGHT);
  SceneObject* group = scene.AddSceneObject("g", "Group", editorhost::KIND_GROUP);
  // The answers in each row below follow the order of these values.
  const int asked[] = {4096, 0x4000, 16385, 0x4003, 16387};
  const struct {
    SceneObject* object;
    bool answers[5];
  } table[] = {
      {level, {true, false, false, false, false}},
      {model, {false, true, true, true, true}},
      {light, {false, true, true, false, false}},
      {group, {false, true, false, true, true}},
  };
  // Four rows of five answers give twenty checks, each naming the object and the value asked.
  for (const auto& row : table)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(row.object->IsKindOf(asked[i]), row.answers[i]) << row.object->name << " asked " << asked[i];

  std::vector<SceneObject*> members;
  // A group of 150 members plus a grandchild under the first member; the plug-in must count the
  // members and not the grandchild.
  for (int i = 0; i < 150; ++i) members.push_back(scene.AddSceneObject("c", "Model", editorhost::KIND_MODEL, group));
  scene.AddSceneObject("grandchild", "Model", editorhost::KIND_MODEL, members[0]);

  // Only one plug-in is loaded, so it is the first entry of Plugins().
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* plugin = host.Plugins()[0];
  TestListReport report = {};
  // The group goes in as the request's object argument and the plug-in fills report with what it
  // found.
  host.Call(plugin, "OnRequest",
            [&] { plugin->plugin->OnRequest(TEST_REQUEST_GROUP_MEMBERS, 0, group, &report); });
  EXPECT_EQ(report.count, 150);  // children only, across two blocks
  EXPECT_EQ(report.cellsFromListPool, 150);
  EXPECT_TRUE(report.listPoolIsModules);
  EXPECT_TRUE(report.poolFreed);
  EXPECT_EQ(report.poolsFreed, 1);
  EXPECT_EQ(PooledList_ModulePool(), nullptr);  // the host's pool was never touched
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(SceneServicesTest, ObjectDataRoundTripAndShortData) {
  EditorHost host;
  auto& scene = host.scene();
  SceneObject* level = scene.AddSceneObject("Level", "Level", editorhost::KIND_LEVEL);
  SceneObject* light = scene.AddSceneObject("lamp", "LightEditorObject", editorhost::KIND_LIGHT);
  // Each element gets i + 0.5, so element 13 reads back as 13.5 below.
  for (int i = 0; i < 16; ++i) light->transform[i] = static_cast<float>(i) + 0.5f;
  const int savedId = light->id;
  {
    // The braces end the writer's life before object.bin is opened for reading.
    fs::file file;
    file.Open("object.bin", 1);
    light->SaveObject(&file);
  }
  // Removing the light frees its id, which the first load below then keeps.
  scene.RemoveObject(light);
  fs::file in;
  in.Open("object.bin", 0);
  const int size = in.GetLength();
  // This total is the size handed to the loads below; passing one byte less makes the first load
  // come up short.
  EXPECT_EQ(size, 4 + 2 + 4 + 2 + 17 + 64);
  // Short data: null, a failure, the file at the end of the given size.
  EXPECT_EQ(level->LoadChildObject(&in, 0x4000, size - 1), nullptr);
  EXPECT_EQ(in.Tell(), size - 1);
  // The short read is recorded as exactly one host failure.
  EXPECT_EQ(host.failures.size(), 1u);
  // Each load reads from the current position, so the file is rewound before every attempt.
  in.Seek(0, 0);
  auto* child = scene.Owned(level->LoadChildObject(&in, 0x4000, size));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->id, savedId);  // free, so kept
  EXPECT_EQ(child->name, "lamp");
  EXPECT_EQ(child->kind, editorhost::KIND_LIGHT);  // by class
  EXPECT_EQ(child->parent, level);
  // A loaded child is not placed in the grid, while objects made by AddSceneObject are.
  EXPECT_FALSE(child->inGrid);
  EXPECT_EQ(child->transform[13], 13.5f);
  // A taken id is not reused.
  in.Seek(0, 0);
  // The same data loaded again meets an id the first copy now holds, so it gets another.
  auto* second = scene.Owned(level->LoadChildObject(&in, 0x4000, size));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->id, savedId);
}

// A loaded object may hold the highest id there is; objects made after it
// still get ids of their own (no counter runs over).
TEST_F(SceneServicesTest, ObjectsMadeAfterTheHighestLoadedIdTakeFreeIds) {
  EditorHost host;
  auto& scene = host.scene();
  SceneObject* level = scene.AddSceneObject("Level", "Level", editorhost::KIND_LEVEL);
  SceneObject* top = scene.AddSceneObject("top", "Model", editorhost::KIND_MODEL);
  // Raising the id by hand makes this object hold an id one below INT_MAX.
  top->id = INT_MAX - 1;
  {
    fs::file file;
    file.Open("top.bin", 1);
    top->SaveObject(&file);
  }
  scene.RemoveObject(top);
  fs::file in;
  in.Open("top.bin", 0);
  auto* loaded = scene.Owned(level->LoadChildObject(&in, 0x4000, in.GetLength()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->id, INT_MAX - 1);
  std::vector<int> ids = {level->id, loaded->id};
  for (int i = 0; i < 3; ++i) ids.push_back(scene.AddSceneObject("m", "Model", editorhost::KIND_MODEL)->id);
  // Level took 1 and top took 2 before its id changed; once top is removed, 2, 3 and 4 are free
  // and go to the new objects, so no counter climbs past INT_MAX - 1.
  EXPECT_EQ(ids, (std::vector<int>{1, INT_MAX - 1, 2, 3, 4}));
}

TEST_F(SceneServicesTest, ListsSelectionAndDeletion) {
  EditorHost host;
  auto& scene = host.scene();
  SceneObject* a = scene.AddSceneObject("a", "Model", editorhost::KIND_MODEL);
  SceneObject* b = scene.AddSceneObject("b", "Group", editorhost::KIND_GROUP);
  SceneObject* c = scene.AddSceneObject("c", "Model", editorhost::KIND_MODEL);
  SceneObject* b1 = scene.AddSceneObject("b1", "Model", editorhost::KIND_MODEL, b);
  SceneObject* b2 = scene.AddSceneObject("b2", "Model", editorhost::KIND_MODEL, b);
  // The hidden object is left out when hidden objects are not asked for.
  c->hidden = true;
  EXPECT_EQ(b->GetFirstChild(), b1);
  EXPECT_EQ(b1->GetNextSibling(), b2);
  EXPECT_EQ(b2->GetNextSibling(), nullptr);
  {
    CPooledList all, visible;
    // A second argument of 1 lists hidden objects too, 0 leaves them out; b's children follow b,
    // ahead of c, though c was added first.
    host.GetAllObjects(&all, 1);
    host.GetAllObjects(&visible, 0);
    EXPECT_EQ(Values(&all), (std::vector<IEngineObject*>{a, b, b1, b2, c}));
    EXPECT_EQ(Values(&visible), (std::vector<IEngineObject*>{a, b, b1, b2}));
  }
  EXPECT_EQ(scene.GetSelection(), nullptr);
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* plugin = host.Plugins()[0];
  {
    CPooledList pick;
    pick.AddTail(static_cast<IEngineObject*>(b1));
    pick.AddTail(static_cast<IEngineObject*>(c));
    // a is marked selected before the list is picked, and it does not stay in the selection, which
    // holds only the picked objects.
    a->selected = true;
    host.SelectObjectList(&pick);
    EXPECT_EQ(Values(scene.GetSelection()), (std::vector<IEngineObject*>{c, b1}));  // scene order
    host.RestoreSelection(nullptr);
    EXPECT_EQ(scene.GetSelection(), nullptr);
    EXPECT_EQ(Report(host, plugin).events, 0);  // no event 2

    // With refuse set to 1 the plug-in turns the deletion down and all five objects stay; it is
    // then set to 0 and the same list is deleted.
    int refuse = 1;
    host.Call(plugin, "OnRequest", [&] { plugin->plugin->OnRequest(TEST_REQUEST_REFUSE_DELETE, 0, &refuse, nullptr); });
    host.DeleteObjects(&pick);
    EXPECT_EQ(scene.Objects().size(), 5u);
    refuse = 0;
    host.Call(plugin, "OnRequest", [&] { plugin->plugin->OnRequest(TEST_REQUEST_REFUSE_DELETE, 0, &refuse, nullptr); });
    host.DeleteObjects(&pick);
  }
  // Deleting b1 and c leaves a, b and b2.
  EXPECT_EQ(scene.Objects().size(), 3u);
  TestPluginReport report = Report(host, plugin);
  EXPECT_EQ(report.eventCodes[7], PLUGIN_EVENT_OBJECTS_DELETED);
  // One call for each of the two deleted objects.
  EXPECT_EQ(report.deleteParamsCalls, 2);
  scene.Clear();
  // Clearing the scene adds three calls for a, b and b2, making five.
  EXPECT_EQ(Report(host, plugin).deleteParamsCalls, 5);
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(SceneServicesTest, LevelServicesClassesAndDefaults) {
  EditorHost host;
  auto& scene = host.scene();
  SceneObject* a = scene.AddSceneObject("a", "Tree", editorhost::KIND_MODEL);
  EXPECT_TRUE(a->inGrid);
  scene.RemoveFromGrid(a);
  EXPECT_FALSE(scene.IsInGrid(a));
  scene.AddToGrid(a);
  EXPECT_TRUE(scene.IsInGrid(a));
  // Only the explicit calls are counted: the object's first placement in the grid adds nothing to
  // gridAdds.
  EXPECT_EQ(scene.gridAdds, 1);
  EXPECT_EQ(scene.gridRemoves, 1);

  // There is no environment until levelEnvironment is set.
  EXPECT_EQ(scene.GetEnvironment(), nullptr);
  scene.levelEnvironment = SLevelEnvironment{{0, -1, 0}, {1, 0.5f, 0.25f}};
  ASSERT_NE(scene.GetEnvironment(), nullptr);
  EXPECT_EQ(scene.GetEnvironment()->sunColour[1], 0.5f);

  // Defaults are found by the object's class name, here "Tree", and there are none until that
  // entry exists.
  EXPECT_EQ(host.GetObjectClassDefaults(a), nullptr);
  host.classDefaults["Tree"] = SObjectClassDefaults{0x800, 0, 2.0f, 0, 3.0f, 4, {0.1f, 0.2f, 0.3f}};
  ASSERT_NE(host.GetObjectClassDefaults(a), nullptr);
  EXPECT_EQ(host.GetObjectClassDefaults(a)->texels, 3.0f);

  CClassRegistry& classes = host.classRegistry();
  EXPECT_TRUE(classes.IsDerivedFrom("MeshObject", "HelperEditorObject"));
  EXPECT_NE(classes.FindClass("LightEditorObject"), nullptr);
  Matrix4 world;
  world.SetIdentity();
  // The helper is made as a MeshObject holding the given mesh path.
  auto* helper = scene.Owned(scene.CreateHelperObject(".\\data\\interface\\LightOmni.3da", world));
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->className, "MeshObject");
  EXPECT_EQ(helper->mesh, ".\\data\\interface\\LightOmni.3da");
  const float red[4] = {1, 0, 0, 0.7f};
  helper->SetColour(red);
  helper->Render();
  EXPECT_EQ(helper->colour[3], 0.7f);
  EXPECT_EQ(helper->renders, 1);

  // The request names the class only; the object placed into made gets its kind from that class.
  CreateObjectRequest request = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "LightEditorObject", "", ""};
  IEngineObject* made = nullptr;
  host.SendPluginRequest("Control", 2, 0x4000, &request, &made);
  ASSERT_NE(scene.Owned(made), nullptr);
  EXPECT_EQ(scene.Owned(made)->kind, editorhost::KIND_LIGHT);

  // A level directory without a trailing '/' makes GetLevelDirectory record one failure.
  scene.levelDirectory = "levels";
  scene.GetLevelDirectory();
  EXPECT_EQ(host.failures.size(), 1u);  // no trailing '/'
}

// The world extents cover the objects' boxes and the terrain; a scene can
// be told to have no level.
TEST_F(SceneServicesTest, WorldExtentsAndNoLevel) {
  EditorHost host;
  auto& scene = host.scene();
  // Both corners start at 9, so reading zeros shows an empty scene overwrites them.
  Vector3 lo{9, 9, 9}, hi{9, 9, 9};
  scene.GetWorldExtents(&lo, &hi);
  EXPECT_EQ(lo.x, 0.0f);
  EXPECT_EQ(hi.z, 0.0f);
  SceneObject* a = scene.AddSceneObject("a", "Model", editorhost::KIND_MODEL);
  // The box lists its lowest x, y, z and then its highest.
  const float box[6] = {-5, 1, 2, 5, 3, 20};
  std::copy(box, box + 6, a->box);
  a->transform[12] = 10;  // moved along x
  scene.GetWorldExtents(&lo, &hi);
  // Moving by 10 along x turns the box's x range of -5..5 into 5..15, while y stays 1..3 and z
  // stays 2..20.
  EXPECT_EQ(std::vector<float>({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}), std::vector<float>({5, 1, 2, 15, 3, 20}));
  scene.CreateTerrain(4, 4, 100, 10, 50, 0);
  scene.GetWorldExtents(&lo, &hi);
  // The terrain spans 0..100, 0..10 and 0..50; the box lies wholly inside it, so the extents
  // become the terrain's alone.
  EXPECT_EQ(std::vector<float>({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}), std::vector<float>({0, 0, 0, 100, 10, 50}));

  // The scene itself answers as the level until hasLevel is cleared.
  EXPECT_EQ(scene.GetLevel(), static_cast<IEngineLevel*>(&scene));
  scene.hasLevel = false;
  EXPECT_EQ(scene.GetLevel(), nullptr);
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(SceneServicesTest, LevelFileLeavesLightsOutAndRaisesTheLoadEvents) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* plugin = host.Plugins()[0];
  // Making a new level raises the level-loaded event on its own.
  SceneObject* level = host.NewLevel();
  EXPECT_EQ(level->kind, editorhost::KIND_LEVEL);
  EXPECT_EQ(Report(host, plugin).eventCodes[7], PLUGIN_EVENT_LEVEL_LOADED);
  auto& scene = host.scene();
  scene.AddSceneObject("m", "Model", editorhost::KIND_MODEL);
  scene.AddSceneObject("l1", "LightEditorObject", editorhost::KIND_LIGHT);
  scene.AddSceneObject("l2", "LightEditorObject2", editorhost::KIND_LIGHT);
  Matrix4 world;
  world.SetIdentity();
  // Two light classes and a helper are added beside the model; none of them comes back from the
  // saved file.
  scene.CreateHelperObject("mesh.3da", world);
  ASSERT_TRUE(host.SaveLevel("level.lvl"));
  ASSERT_TRUE(host.LoadLevel("level.lvl"));
  ASSERT_EQ(scene.Objects().size(), 2u);
  EXPECT_EQ(scene.Objects()[0]->name, "Level");
  EXPECT_EQ(scene.Objects()[1]->name, "m");
  const TestPluginReport report = Report(host, plugin);
  // The events after a load, in the editor's order.
  EXPECT_EQ(std::vector<int>(report.eventCodes + 5, report.eventCodes + 8),
            std::vector<int>({PLUGIN_EVENT_OBJECTS_LOADED, PLUGIN_EVENT_LEVEL_LOADED, PLUGIN_EVENT_22}));
  EXPECT_TRUE(host.failures.empty());
}

}  // namespace
