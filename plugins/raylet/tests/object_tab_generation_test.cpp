// The object tab's "Generate now" buttons run the object action to the end:
// lightmap files written for the chosen objects (lights and objects without
// a model file are none), the result message, the views updated.
#include <cstdio>

#include "platform/crt/crt.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/object_lightmap_dlg.h"
#include "plugins/raylet/resources.h"
#include "plugins/raylet/tests/object_run_fixture.h"

namespace testing_raylet {
namespace {

class ObjectTabGenerationTest : public ObjectRunTest {
 protected:
  void Press(int id) {
    CWnd* control = plugin().ObjectTab() ? plugin().ObjectTab()->GetDlgItem(id) : nullptr;
    ASSERT_NE(control, nullptr) << id;
    driver.Click(control, 2, 2);
  }
  // The next progress dialog starts its run from its timer.
  void RunNextDialog() {
    driver.OnNextModal([this](CDialog&) { driver.Advance(500); });
  }
};

TEST_F(ObjectTabGenerationTest, GenerateNowForTheSelectionAndForAllObjects) {
  float at[3][3] = {{0, 0, 0}, {200, 0, 0}, {400, 0, 0}};
  SceneObject* a = AddModelObject("A", "Quad.3da", at[0]);
  SceneObject* b = AddModelObject("B", "Quad.3da", at[1]);
  SceneObject* off = AddModelObject("Off", "Quad.3da", at[2]);
  Raylet::CPluginLParams::Get(off, true)->useLightmaps = 0;
  // Lights and an object without a model file: no bake jobs, not counted.
  AddLight(nullptr, Raylet::LIGHT_OMNI);
  AddLight(a, Raylet::LIGHT_SPOT);
  Add("marker", "Model", editorhost::KIND_MODEL);
  host->UserSelect({a});
  plugin().AddPropertyTabs();
  ASSERT_NE(plugin().ObjectTab(), nullptr);

  int updates = host->updates;
  RunNextDialog();
  Press(Raylet::IDC_BUTTON_GENERATE);
  EXPECT_EQ(host->lastActionResult, 1);
  EXPECT_TRUE(lgen_test::ReadLmapFile(LmapPath("Quad", a->id)).ok);
  EXPECT_FALSE(testkit::PathExists(LmapPath("Quad", b->id)));
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), "Lightmaps generated successfully for 1 of total 1 objects");
  EXPECT_EQ(a->lightmapReloads.size(), 1u);
  EXPECT_EQ(host->updates, updates + 1);

  // Every object whose parameters use lightmaps, after the question.
  headless::ClearMessageBoxes();
  updates = host->updates;
  driver.AnswerMessageBox(IDYES);
  RunNextDialog();
  Press(Raylet::IDC_BUTTON_GENERATE_ALL);
  EXPECT_EQ(host->lastActionResult, 1);
  EXPECT_TRUE(lgen_test::ReadLmapFile(LmapPath("Quad", b->id)).ok);
  EXPECT_FALSE(testkit::PathExists(LmapPath("Quad", off->id)));
  EXPECT_EQ(Log().find("cannot open base file"), std::string::npos) << Log();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Are You sure You want to generate lightmaps for all objects?",
                                                       "Lightmaps generated successfully for 2 of total 2 objects"}));
  EXPECT_EQ(a->lightmapReloads.size(), 2u);
  EXPECT_TRUE(off->lightmapReloads.empty());
  EXPECT_EQ(host->updates, updates + 1);
  EXPECT_EQ(headless::PendingModalScripts(), 0u);
  EXPECT_TRUE(host->failures.empty());
}

// The data folder apart from the program folder: the lighting model is
// saved beside the model under the data folder, and the bake reads the model
// from there too.
TEST_F(ObjectTabGenerationTest, TheDataFolderApartIsTheOneBaseOfTheModel) {
  ASSERT_EQ(_mkdir("data"), 0);
  WriteModel("data/Cube.3da", lgen_test::CubeNode());
  ASSERT_EQ(std::remove("Cube.3da"), 0);  // nothing of it in the program folder
  host->dataPath = Path("data");
  float at[3] = {0, 0, 0};
  SceneObject* box = AddModelObject("box", "Cube.3da", at);
  AddLight(box, Raylet::LIGHT_OMNI);
  host->UserSelect({box});
  plugin().AddPropertyTabs();
  ASSERT_NE(plugin().ObjectTab(), nullptr);
  host->inputAnswers.push_back({true, "lamps"});
  Press(Raylet::IDC_BUTTON_SAVE_MODEL);
  EXPECT_EQ(Raylet::CLightingModel::GetLightingModelName(Path("data/Cube_0.lmf").c_str()), "lamps");

  RunNextDialog();
  Press(Raylet::IDC_BUTTON_GENERATE);
  EXPECT_EQ(host->lastActionResult, 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Lightmaps generated successfully for 1 of total 1 objects"});
  EXPECT_TRUE(lgen_test::ReadLmapFile(LmapPath("Cube", box->id)).ok);
  EXPECT_EQ(Log().find("cannot open base file"), std::string::npos) << Log();
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
}  // namespace testing_raylet
