// Job steps of the automatic tool with odd settings and masks that do not
// load, the panel's mask choice, and the panel's tool after the jobs.
#include <sys/stat.h>

#include <cstdio>
#include <list>
#include <string>

#include "platform/mfc/dialog.h"
#include "platform/mfc/file_dialog.h"
#include "testkit/grey_png.h"
#include "platform/win32/clock.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/tests/panel_fixture.h"
#include "plugins/rerovide/tests/png_damage.h"
#include "plugins/rerovide/tools/rerovide_brush.h"

namespace testing_rerovide {
namespace {

constexpr const char* kAutoAction = "Rerovide automatic tool";

CMember* PathSetting(const char* name, const char* path) {
  return new CMember(name, MEMBER_STRING, &path, "Properties", 0);
}

CMember* TypeSetting(IRerovideObject* type) {
  char name[32];
  std::snprintf(name, sizeof name, "tree[%d]", type->GetEngineIndex());
  const uint8_t index = type->GetEngineIndex();
  return new CMember(name, MEMBER_BYTE, &index, "common", 0);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The area tool planting "oak", the panel shown, the automatic tool's
// white brush in place.
class JobStepTest : public RerovidePanelTest {
 protected:
  void SetUp() override {
    RerovidePanelTest::SetUp();
    headless::SetWatchdog(0, 0);
    mkdir("data", 0755);
    mkdir("data/brushes", 0755);
    testkit::WriteGreyPng("data/brushes/white.png", 2, 2, 255);
    oak = TreeType("oak", "oak.3da");
    tool = AreaTool();
    tool->AddType(oak);
  }
  void TearDown() override {
    headless::ClearModalScripts();
    headless::SetClockMode(headless::ClockMode::Real);
    RerovidePanelTest::TearDown();
  }
  // Runs "Rerovide automatic tool" as a job step on the tool named, work
  // time 0, with these settings (the action owns them after); gives its
  // answer and what the log received meanwhile.
  int RunJob(const char* toolName, const std::list<CMember*>& settings, std::string* log) {
    auto* action = static_cast<Rerovide::CEAJRerovideAutoTool*>(host->FindAction(kAutoAction));
    const float zero = 0;
    action->FindMember("Tool work time [s]")->GetValue().SetFromData(&zero);
    action->FindMember("Tool name")->GetValue().SetFromData(&toolName);
    Members_Delete(action->Settings());
    action->Settings() = settings;
    driver.OnNextModal([this](CDialog&) {
      driver.Advance(500);  // the dialog's start timer
      headless::SetClockMode(headless::ClockMode::Auto);
      headless::SetClockStepPerRead(1000000);
    });
    *log = Console([&] { host->RunEditorAction(kAutoAction, nullptr, nullptr); });
    headless::ClearModalScripts();
    headless::SetClockMode(headless::ClockMode::Real);
    return host->lastActionResult;
  }
  void RemoveAllTrees() {
    for (EngineTreeInstance* tree : Trees()) trees().RemoveTree(tree);
  }
  std::string BitmapName(CRerovideTool* t) {
    return t->GetBrush()->GetBitmap() ? t->GetBrush()->GetBitmap()->GetFileName() : "(none)";
  }

  IRerovideObject* oak = nullptr;
  CRerovideTool* tool = nullptr;
};

// A mask that is missing, damaged or cut: the job step naming it answers 0
// with its log lines and plants nothing; chosen in the panel it is named in
// a message and no mask is shown in force. The same mask whole plants only
// where it is white (its first pixel: x and z below 500).
TEST_F(JobStepTest, AMaskThatDoesNotLoadStopsTheJobAndThePanelSaysSo) {
  const std::string good = testkit::GreyPng(2, 2, {255, 0, 0, 0});
  const struct {
    const char* what;
    std::string bytes;  // empty: no file
  } cases[] = {
      {"whole", good},
      {"missing", ""},
      {"not zlib", NotZlibPng(good)},
      {"cut in the image data", CutInImageDataPng(good)},
  };
  plugin().SetCurrentTool(tool);
  view->UpdateControls();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool loads = c.bytes == good;
    std::remove("mask.png");
    if (!c.bytes.empty()) testkit::WriteFile("mask.png", c.bytes);
    RemoveAllTrees();

    std::string log;
    EXPECT_EQ(RunJob("RerovideToolAdd", {PathSetting("brush mask bitmap", "mask.png"), TypeSetting(oak)}, &log),
              loads ? 1 : 0);
    EXPECT_EQ(Has(log, "[CRerovideBrush::LoadMaskBitmap] cannot load mask bitmap mask.png"), !loads) << log;
    EXPECT_EQ(Has(log, "[CEAJRerovideAutoTool::Process] RerovideToolAdd not run: mask bitmap mask.png did not load"),
              !loads)
        << log;
    EXPECT_EQ(Trees().empty(), !loads);
    for (EngineTreeInstance* tree : Trees()) {
      EXPECT_LE(tree->transform.m[3][0], 500.0f);
      EXPECT_LE(tree->transform.m[3][2], 500.0f);
    }
    EXPECT_EQ(tool->GetBrush()->IsMaskEnabled(), loads);
    EXPECT_STREQ(tool->GetBrush()->GetMaskName(), loads ? "mask.png" : "");

    headless::ClearMessageBoxes();
    headless::QueueFileDialogScript({{}, Path("mask.png"), true});
    Press(Rerovide::IDC_BUTTON_MASK);
    const std::vector<std::string> messages = MessageTexts();
    if (loads) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].rfind("Cannot load mask bitmap: ", 0), 0u) << messages[0];
      EXPECT_EQ(messages[0].substr(messages[0].size() - 8), "mask.png") << messages[0];
    }
    EXPECT_EQ(Checked(Rerovide::IDC_CHECK_MASK), loads);
    EXPECT_EQ(Text(Rerovide::IDC_EDIT_MASK), loads ? "mask.png" : "");
    EXPECT_EQ(tool->GetBrush()->IsMaskEnabled(), loads);
    EXPECT_EQ(tool->GetBrush()->MaskImage() != nullptr, loads);
  }
}

// Job steps that leave the brush bitmap out, name one that does not load,
// name no tool or find the tool without a bitmap: the first runs with the
// tool's own bitmap, the others say in the log why they did not run. The
// panel's tool keeps its bitmap and plants on the next stroke, and the
// bitmap button lets the user choose a bitmap for a tool that has none.
TEST_F(JobStepTest, JobStepsKeepThePanelsToolUsable) {
  const struct {
    const char* what;
    const char* tool;
    const char* bitmap;  // null: no "brush bitmap" setting
    int answer;
    const char* says;
  } steps[] = {
      {"no bitmap setting", "RerovideToolAdd", nullptr, 1, ""},
      {"empty bitmap setting", "RerovideToolAdd", "", 1, ""},
      {"bitmap missing", "RerovideToolAdd", "missing.png", 0,
       "[CEAJRerovideAutoTool::Process] RerovideToolAdd not run: brush bitmap missing.png did not load"},
      {"no such tool", "NoSuchTool", nullptr, 0, "[CEAJRerovideAutoTool::Process] no tool named \"NoSuchTool\""},
      {"tool without a bitmap", "RerovideToolAddSingle", nullptr, 0,
       "[CAutoToolDlg::RunAutomaticTool] nothing done: no brush bitmap"},
  };
  ASSERT_EQ(Tool(1)->GetBrush()->GetBitmap(), nullptr);  // no "round.png" here
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    RemoveAllTrees();
    std::list<CMember*> settings{TypeSetting(oak)};
    if (s.bitmap) settings.push_back(PathSetting("brush bitmap", s.bitmap));
    std::string log;
    EXPECT_EQ(RunJob(s.tool, settings, &log), s.answer);
    EXPECT_EQ(Trees().empty(), s.answer == 0);
    if (*s.says) {
      EXPECT_TRUE(Has(log, s.says)) << log;
    }
    EXPECT_EQ(BitmapName(tool), "white.tga");
    EXPECT_GT(tool->GetBrush()->DrawTotal(), 0);
  }

  // The panel's "Add" with a stroke plants with the tool's bitmap.
  RemoveAllTrees();
  Press(Rerovide::IDC_CHECK_ADD);
  ASSERT_EQ(plugin().GetCurrentTool(), tool);
  plugin().OnMouseDown(0, MK_LBUTTON, CPoint(400, 400), 0, 0);
  plugin().OnMouseUp(0, 0, CPoint(400, 400), 0, 0);
  EXPECT_FALSE(Trees().empty());

  // A tool without a bitmap: the button opens its dialog with no name.
  plugin().SetCurrentTool(Tool(1));
  view->UpdateControls();
  const size_t dialogs = headless::FileDialogs().size();
  headless::QueueFileDialogScript({{}, Path("white.tga"), true});
  driver.Click(&view->BitmapButton(), 4, 4);
  ASSERT_EQ(headless::FileDialogs().size(), dialogs + 1);
  EXPECT_EQ(headless::FileDialogs().back().fileName, "");
  EXPECT_NE(BitmapName(Tool(1)).find("white.tga"), std::string::npos);
}

}  // namespace
}  // namespace testing_rerovide
