// Tree editing: trees picked in the tree-edit mode become editor objects
// through "Control" and turn back into trees, also across a level save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editorhost/terrain.h"
#include "platform/win32/input.h"
#include "platform/win32/msgbox.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"

namespace {

using namespace testing_rerovide;
using editorhost::SceneObject;

Matrix4 Placement(float x, float z, int rotation, float scale) {
  Matrix4 m;
  const Vector3 p{x, 0, z};
  m.SetTranslation(&p);
  m.RotateY(static_cast<float>(rotation));
  m.Scale3x3(scale);
  return m;
}

class TreeEditTest : public RerovideTest {
 protected:
  void SetUp() override {
    RerovideTest::SetUp();
    oak = TreeType("oak", "trees\\oak.3da");
    scene().Camera(0)->units = 2;  // pixel (x, y) lies at world (2x, 2y)
    plugin().EnterTreeEditMode();
    ASSERT_EQ(host->modes().GetActiveModeId(), plugin().TreeEditModeId());
  }
  EngineTreeInstance* Plant(const Matrix4& transform) {
    Rerovide::TreeInstanceDesc desc{oak->GetEngineIndex(), transform, 1};
    return plugin().Grid().AddTree(&desc);
  }
  void Click(int x, int y, unsigned flags = MK_LBUTTON) {
    plugin().OnMouseDown(0, flags, CPoint(x, y), 0, 0);
    plugin().OnMouseUp(0, flags, CPoint(x, y), 0, 0);
  }
  std::vector<SceneObject*> EditObjects() {
    std::vector<SceneObject*> found;
    for (const auto& object : scene().Objects())
      if (object->className == "EditTreeEditorObject") found.push_back(object.get());
    return found;
  }
  // An unselected object of the class at (x, z).
  SceneObject* Object(const char* name, const char* className, const char* mesh, float x, float z) {
    SceneObject* object = scene().AddSceneObject(name, className, editorhost::KIND_MODEL);
    object->meshPath = mesh;
    object->transform[12] = x;
    object->transform[14] = z;
    return object;
  }
  std::vector<std::string> ObjectNames() {
    std::vector<std::string> names;
    for (const auto& object : scene().Objects()) names.push_back(object->name);
    return names;
  }
  // What the log said while `action` ran, and the messages it showed.
  template <class Action>
  std::string Said(Action action) {
    headless::ClearMessageBoxes();
    Log_Open(true);
    testing::internal::CaptureStdout();
    action();
    const std::string text = testing::internal::GetCapturedStdout();
    Log_ResetForTest();
    return text;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : headless::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  IRerovideObject* oak = nullptr;
};

const char kKeptMessage[] =
    "tree(s) lie outside the terrain's tree grid: they stay editor objects until moved onto the terrain.";

TEST_F(TreeEditTest, ATreeGoesIntoEditAndComesBack) {
  const Matrix4 placed = Placement(300, 300, 138, 1.3f);
  ASSERT_NE(Plant(placed), nullptr);
  std::vector<int> controlCodes;
  host->controlReaction = [&](int code, void*, void*) { controlCodes.push_back(code); };
  host->ClearRecords();
  Click(150, 150);
  EXPECT_EQ(controlCodes, std::vector<int>{20});  // the click goes to "Control" first
  EXPECT_TRUE(Trees().empty());
  std::vector<SceneObject*> editing = EditObjects();
  ASSERT_EQ(editing.size(), 1u);
  EXPECT_EQ(editing[0]->meshPath, "oak.3da");
  EXPECT_EQ(scene().Selection(), editing);
  const Matrix4& world = editing[0]->GetWorldMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR((&world.m[0][0])[i], (&placed.m[0][0])[i], 1e-4f) << i;

  // A click on the sky clears the selection and turns the object back.
  host->ClearRecords();
  Click(790, 10);
  EXPECT_TRUE(scene().Selection().empty());
  EXPECT_TRUE(EditObjects().empty());
  const std::vector<EngineTreeInstance*> back = Trees();
  ASSERT_EQ(back.size(), 1u);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back[0]->transform.m[r][c], placed.m[r][c], 1e-4f) << r << "," << c;
  EXPECT_EQ(host->updates > 0, true);
}

TEST_F(TreeEditTest, CtrlClickKeepsTheFirstTreeInEdit) {
  ASSERT_NE(Plant(Placement(300, 300, 0, 1)), nullptr);
  ASSERT_NE(Plant(Placement(500, 500, 0, 1)), nullptr);
  Click(150, 150);
  ASSERT_EQ(EditObjects().size(), 1u);
  Click(250, 250, MK_LBUTTON | MK_CONTROL);
  const std::vector<SceneObject*> editing = EditObjects();
  ASSERT_EQ(editing.size(), 2u);
  EXPECT_EQ(scene().Selection().size(), 2u);
  EXPECT_TRUE(Trees().empty());
  // Ctrl on an edit object lets it go; a plain click on one changes nothing.
  Click(150, 150);
  EXPECT_EQ(EditObjects().size(), 2u);
  Click(150, 150, MK_LBUTTON | MK_CONTROL);
  ASSERT_EQ(EditObjects().size(), 1u);
  EXPECT_EQ(Trees().size(), 1u);
}

TEST_F(TreeEditTest, ASaveKeepsEditedTrees) {
  // The vegetation is saved with the level object of a new level.
  host->NewLevel();
  oak = TreeType("oak", "trees\\oak.3da");
  plugin().EnterTreeEditMode();
  ASSERT_NE(Plant(Placement(300, 300, 40, 1.2f)), nullptr);
  Click(150, 150);
  ASSERT_EQ(EditObjects().size(), 1u);
  SceneObject* editing = EditObjects()[0];
  Matrix4 moved = Placement(320, 310, 40, 1.2f);
  std::memcpy(editing->transform, &moved, sizeof editing->transform);
  ASSERT_TRUE(host->SaveLevel("edited.lvl"));
  EXPECT_TRUE(Trees().empty());
  EXPECT_EQ(EditObjects().size(), 1u);
  EXPECT_TRUE(plugin().EditedTrees().empty());

  EditorHost other;
  other.scene().treeCellsX = other.scene().treeCellsZ = 10;
  other.scene().CreateTerrain(10, 10, 1000, 100, 1000, 0);
  ASSERT_TRUE(other.LoadLevel("edited.lvl"));
  const std::vector<EngineTreeInstance*> saved = other.scene().trees().Instances();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NEAR(saved[0]->transform.m[3][0], 320, 1e-4f);
  EXPECT_NEAR(saved[0]->transform.m[3][2], 310, 1e-4f);
  // The edit object was saved as the tree only: no object of its own.
  for (const auto& object : other.scene().Objects()) EXPECT_NE(object->className, "EditTreeEditorObject");

  // Loaded again with the plug-in: the tree once, no stray object.
  ASSERT_TRUE(host->LoadLevel("edited.lvl"));
  EXPECT_TRUE(EditObjects().empty());
  ASSERT_EQ(Trees().size(), 1u);
  EXPECT_NEAR(Trees()[0]->transform.m[3][0], 320, 1e-4f);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(TreeEditTest, EditObjectsWithoutAKnownMeshOrAValidMatrix) {
  SceneObject* unknown = scene().AddSceneObject("u", "EditTreeEditorObject", editorhost::KIND_MODEL);
  unknown->meshPath = "elm.3da";
  SceneObject* flat = scene().AddSceneObject("f", "EditTreeEditorObject", editorhost::KIND_MODEL);
  flat->meshPath = "oak.3da";
  std::memset(flat->transform, 0, sizeof flat->transform);
  Log_Open(true);
  testing::internal::CaptureStdout();
  plugin().ConvertEditedTreesBack();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid matrix for tree\n");
  Log_ResetForTest();
  ASSERT_EQ(EditObjects().size(), 1u);
  EXPECT_EQ(EditObjects()[0], unknown);
  EXPECT_TRUE(Trees().empty());
}

// An edited tree dragged past the terrain's edge and let go stays an edit
// object (a log line names it, one message for the action); the one still
// on the terrain becomes a tree.
TEST_F(TreeEditTest, AnEditedTreeOffTheGridStaysAnEditObject) {
  Object("off", "EditTreeEditorObject", "oak.3da", 1200, 300);
  Object("edge", "EditTreeEditorObject", "oak.3da", 1000, 300);  // the grid holds strictly inside
  Object("on", "EditTreeEditorObject", "oak.3da", 300, 300);
  const std::string said = Said([&] { plugin().ConvertEditedTreesBack(); });
  EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"off", "edge"}));
  ASSERT_EQ(Trees().size(), 1u);
  EXPECT_EQ(Trees()[0]->transform.m[3][0], 300);
  EXPECT_NE(said.find("[Rerovide::IPluginImpl::ConvertEditedTreesBack] no tree for off at (1200.00, 0.00, 300.00): "
                      "it stays an editor object"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("no tree for edge at (1000.00"), std::string::npos) << said;
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string("2 ") + kKeptMessage});

  // Moved back onto the terrain, the next deselection turns both into trees.
  for (SceneObject* object : EditObjects()) object->transform[12] = 700;
  EXPECT_EQ(Said([&] { plugin().ConvertEditedTreesBack(); }), "");
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(EditObjects().empty());
  EXPECT_EQ(Trees().size(), 3u);
}

// "MeshObjectToTree" objects of a loaded level outside the terrain stay
// objects; those inside become trees and go.
TEST_F(TreeEditTest, MeshObjectsOffTheGridStayObjects) {
  Object("inside", "MeshObjectToTree", "trees/elm.3da", 500, 500);
  Object("west", "MeshObjectToTree", "trees/elm.3da", -50, 500);
  Object("north", "MeshObjectToTree", "trees/ash.3da", 500, 4000);
  const std::string said = Said([&] { plugin().OnEvent(PLUGIN_EVENT_22, nullptr); });
  EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"west", "north"}));
  ASSERT_EQ(Trees().size(), 1u);
  EXPECT_STREQ(trees().types[Trees()[0]->type].meshName, "elm.3da");
  EXPECT_NE(said.find("[Rerovide::IPluginImpl::ConvertMeshObjectsToTrees] no tree for west at (-50.00, 0.00, 500.00)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("no tree for north at (500.00, 0.00, 4000.00)"), std::string::npos) << said;
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string("2 ") + kKeptMessage});
}

}  // namespace
