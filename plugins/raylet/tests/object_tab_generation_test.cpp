// The object tab's "Generate now" buttons run the object action to the end:
// lightmap files written for the chosen objects, the result message, the
// views updated.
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
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Are You sure You want to generate lightmaps for all objects?",
                                                       "Lightmaps generated successfully for 2 of total 2 objects"}));
  EXPECT_EQ(a->lightmapReloads.size(), 2u);
  EXPECT_TRUE(off->lightmapReloads.empty());
  EXPECT_EQ(host->updates, updates + 1);
  EXPECT_EQ(headless::PendingModalScripts(), 0u);
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
}  // namespace testing_raylet
