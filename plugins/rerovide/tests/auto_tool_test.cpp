// The automatic tool: the sweep over 10 x 10 cells against the clock, cancel,
// missing pieces, a job step and the action's spec.
#include <sys/stat.h>

#include <memory>

#include "platform/mfc/module_state.h"
#include "testkit/grey_png.h"
#include "testkit/quit_message.h"
#include "platform/win32/clock.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/tests/lighting_fixture.h"
#include "plugins/rerovide/tools/rerovide_brush.h"
#include "plugins/rerovide/ui/auto_tool_dlg.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"
#include "shared/file/file.h"
#include "shared/parser/parser.h"

namespace testing_rerovide {
namespace {

using Rerovide::SAutoToolParams;

constexpr const char* kAutoAction = "Rerovide automatic tool";

// Counts the button presses a window's procedure is handed.
WNDPROC g_framePrevious = nullptr;
int g_framePresses = 0;
// Counts every left-button press that reaches the frame and passes each message, counted or not,
// on to the procedure it replaced, so the frame keeps behaving as before.
LRESULT CALLBACK FrameSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) ++g_framePresses;
  return CallWindowProcA(g_framePrevious, window, message, wParam, lParam);
}

// An add tool that records where it is applied and moves the manual clock.
class RecordingTool : public Rerovide::CRerovideToolAdd {
 public:
  // Keeps the point and the brush extents as they were at this application, then moves the manual
  // clock by stepMs milliseconds; the clock counts nanoseconds, so the default 4 becomes 4000000.
  bool DoOperation(const Vector3* point) override {
    points.push_back(*point);
    extents.push_back(GetBrush()->GetExtents());
    headless::AdvanceClock(stepMs * 1000000);
    // Lets a test act in the middle of the sweep, after this application is already recorded in
    // points.
    if (onApply) onApply(*point);
    return true;
  }
  std::vector<Vector3> points;
  std::vector<float> extents;
  // With 4 ms per application and a work time of 10 ms, a cell gets three applications (4, 8, then
  // 12 past the time), which is where the sweep test's 300 comes from.
  int64_t stepMs = 4;
  std::function<void(const Vector3&)> onApply;
};

class AutoToolTest : public LightingTest {
 protected:
  void SetUp() override {
    LightingTest::SetUp();
    // The sweep needs data/brushes/white.png; the missing-pieces test deletes it to make the run
    // fail.
    mkdir("data", 0755);
    mkdir("data/brushes", 0755);
    testkit::WriteGreyPng("data/brushes/white.png", 2, 2, 255);
    tool = std::make_unique<RecordingTool>();
    ASSERT_TRUE(tool->GetBrush()->LoadBitmap("white.tga"));
    // 37 differs from the 100 the sweep gives the brush for each cell, so the tests can see that
    // the brush's own extents come back.
    tool->GetBrush()->SetExtents(37);
  }
  void TearDown() override {
    // Later tests must not inherit a manual or automatic clock.
    headless::SetClockMode(headless::ClockMode::Real);
    LightingTest::TearDown();
  }
  // The panel's way in, auto-started: the timer fires after 500 ms.
  int RunWithBlock(float workTime, IRerovideTool* applied) {
    SAutoToolParams block{0x101, workTime, applied};  // only the low byte counts
    // Runs once the dialog goes modal; the window is kept so the cancel test can post to it.
    driver.OnNextModal([this](CDialog& dialog) {
      dialogWindow = dialog.m_hWnd;
      driver.Advance(500);
    });
    host->RunEditorAction(kAutoAction, nullptr, &block);
    // A script the run did not use, for example when the dialog closes early, must not fire in the
    // next run.
    headless::ClearModalScripts();
    // The tests expect 1 for a finished sweep, 2 for cancel or quit, and 0 when a piece is
    // missing.
    return host->lastActionResult;
  }
  std::unique_ptr<RecordingTool> tool;
};

TEST_F(AutoToolTest, SweepVisitsTheCellsRowByRowForTheWorkTime) {
  struct Case {
    const char* what;
    float workTime;
    int64_t clockMs;  // when the sweep starts
    size_t applications;
  };
  const Case cases[] = {
      {"10 ms", 0.01f, 0, 300},
      {"zero", 0, 0, 100},
      {"negative", -0.01f, 0, 300},
      {"tick wrap", 0.01f, 0xFFFFFFF8LL, 300},
  };
  for (const Case& c : cases) {
    tool->points.clear();
    tool->extents.clear();
    headless::SetClockMode(headless::ClockMode::Manual);
    // Starts the clock 500 ms early because the timer waits that long, so the sweep itself starts
    // at clockMs.
    headless::SetClock((c.clockMs - 500) * 1000000);
    EXPECT_EQ(RunWithBlock(c.workTime, tool.get()), 1) << c.what;
    ASSERT_EQ(tool->points.size(), c.applications) << c.what;
    // 300 gives 3 points per cell and 100 gives 1.
    const size_t perCell = c.applications / 100;
    for (size_t i = 0; i < tool->points.size(); ++i) {
      // Cells run row by row across 100-unit squares whose centres start at 50; with 3 per cell, i
      // = 35 is cell 11, so x = 150 and z = 150.
      const size_t cell = i / perCell;
      EXPECT_EQ(tool->points[i].x, 50.0f + 100.0f * static_cast<float>(cell % 10)) << c.what << " " << i;
      EXPECT_EQ(tool->points[i].y, 0.0f);
      EXPECT_EQ(tool->points[i].z, 50.0f + 100.0f * static_cast<float>(cell / 10)) << c.what << " " << i;
      EXPECT_EQ(tool->extents[i], 100.0f);
    }
    // After the sweep the brush has its own extents and bitmap again.
    EXPECT_EQ(tool->GetBrush()->GetExtents(), 37.0f) << c.what;
    ASSERT_NE(tool->GetBrush()->GetBitmap(), nullptr);
    EXPECT_STREQ(tool->GetBrush()->GetBitmap()->GetFileName(), "white.tga") << c.what;
  }
}

// A quit stops the sweep as "Cancel" does and still reaches the editor's
// loop.
TEST_F(AutoToolTest, CancelStopsInTheCellWhereItCameAndRestoresTheBrush) {
  headless::SetClockMode(headless::ClockMode::Manual);
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "cancel");
    tool->points.clear();
    tool->onApply = [this, quit](const Vector3& point) {
      // Fires once, at the first application in cell 37 (column 7, row 3): with 3 per cell, the
      // earlier 37 cells give 111 points, so this one is the 112th.
      if (point.x != 750 || point.z != 350 || tool->points.size() != 3 * 37 + 1) return;
      if (quit)
        PostQuitMessage(6);
      else
        PostMessageA(dialogWindow, WM_COMMAND, Rerovide::IDC_BUTTON_RUN_CANCEL, 0);
    };
    EXPECT_EQ(RunWithBlock(0.01f, tool.get()), 2);
    // No application follows the one that asked to stop.
    ASSERT_EQ(tool->points.size(), 3u * 37 + 1);
    EXPECT_EQ(tool->points.back().x, 750.0f);
    EXPECT_EQ(tool->points.back().z, 350.0f);
    EXPECT_EQ(tool->GetBrush()->GetExtents(), 37.0f);
    EXPECT_STREQ(tool->GetBrush()->GetBitmap()->GetFileName(), "white.tga");
    // TakeQuit gives -1 when no quit was posted.
    EXPECT_EQ(testkit::TakeQuit(), quit ? 6 : -1);
  }
}

TEST_F(AutoToolTest, MissingPiecesLeaveTheResultAtZeroAndCloseTheDialog) {
  headless::SetClockMode(headless::ClockMode::Manual);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool withTool;
  };
  // The arrangements add up: after the first case, white.png stays gone for the later two.
  const Case cases[] = {
      {"no white bitmap", [] { std::remove("data/brushes/white.png"); }, true},
      {"no tool", [] {}, false},
      {"no terrain bitmap", [this] { tool->GetBrush()->LoadBitmap("missing.png"); }, true},
  };
  for (const Case& c : cases) {
    c.arrange();
    // Taken after arrange, so each case is compared with whatever bitmap its arrangement left, or
    // "(none)".
    const std::string before =
        tool->GetBrush()->GetBitmap() ? tool->GetBrush()->GetBitmap()->GetFileName() : "(none)";
    EXPECT_EQ(RunWithBlock(0.01f, c.withTool ? tool.get() : nullptr), 0) << c.what;
    // points is never cleared here, so an empty list shows that no case applied the tool.
    EXPECT_TRUE(tool->points.empty()) << c.what;
    const std::string after =
        tool->GetBrush()->GetBitmap() ? tool->GetBrush()->GetBitmap()->GetFileName() : "(none)";
    EXPECT_EQ(after, before) << c.what;
    EXPECT_EQ(tool->GetBrush()->GetExtents(), 37.0f) << c.what;
  }
}

TEST_F(AutoToolTest, JobStepAppliesTheNamedStandardToolAfterItReadTheSettings) {
  // A work time of 0 gives one application per cell.
  const float xMin = 100, workTime = 0;
  SetActionMember<float>(kAutoAction, "Tool work time [s]", workTime);
  const char* name = "RerovideToolAdd";
  SetActionMember<const char*>(kAutoAction, "Tool name", name);
  auto* action = static_cast<Rerovide::CEAJRerovideAutoTool*>(Action(kAutoAction));
  // The action's settings hold this member, and after the run the tool has x min 100, so the
  // settings reach the tool before the sweep.
  action->Settings().push_back(new CMember("x min", MEMBER_FLOAT, &xMin, "filter", 0));
  // A tool's settings carry its brush; without a bitmap the brush would lose it.
  const char* bitmap = "white.tga";
  action->Settings().push_back(new CMember("brush bitmap", MEMBER_STRING, &bitmap, "brush", 0));
  AreaTool();
  driver.OnNextModal([this](CDialog&) {
    // At 499 ms the timer has not yet fired; the next millisecond starts the sweep.
    driver.Advance(499);
    EXPECT_EQ(host->lastActionResult, 0);
    driver.Advance(1);
    headless::SetClockMode(headless::ClockMode::Auto);  // the sweep's clock moves on its own
    // Each clock read moves the clock by 1 ms, because this run uses the plug-in's own tool, which
    // does not move the clock.
    headless::SetClockStepPerRead(1000000);
  });
  // With no parameter block, the action takes the work time and tool name from its members.
  host->RunEditorAction(kAutoAction, nullptr, nullptr);
  headless::ClearModalScripts();
  EXPECT_EQ(host->lastActionResult, 1);
  EXPECT_EQ(Tool(0)->GetMember("x min")->GetValue().GetFloat(), 100.0f);
  EXPECT_EQ(Tool(0)->GetBrush()->GetExtents(), 100.0f);  // the fixture's, put back
  EXPECT_STREQ(Tool(0)->GetBrush()->GetBitmap()->GetFileName(), "white.tga");
  // A name no tool has: the dialog closes at once.
  const char* unknown = "NoSuchTool";
  SetActionMember<const char*>(kAutoAction, "Tool name", unknown);
  EXPECT_EQ(RunJob(kAutoAction), 0);
}

TEST_F(AutoToolTest, SpecCarriesMembersAndSettingsThroughAJobText) {
  auto* action = static_cast<Rerovide::CEAJRerovideAutoTool*>(Action(kAutoAction));
  // ~0 masks no bit, so the whole flag word is compared.
  EXPECT_EQ(action->TestFlags(~0), 0x24);
  const float xMin = 100, slope = 30;
  const int index = 3;
  action->Settings().push_back(new CMember("x min", MEMBER_FLOAT, &xMin, "filter", 0));
  action->Settings().push_back(new CMember("slope max", MEMBER_FLOAT, &slope, "filter", 0));
  action->Settings().push_back(new CMember("tree[0]", MEMBER_INT, &index, "common", 0));
  {
    // The file object is destroyed at the brace, before the text is read back.
    fs::file file;
    file.Open("spec.txt", 1);
    action->WriteSpec(file);
  }
  const std::string spec = testkit::ReadFile("spec.txt");
  EXPECT_NE(spec.find("\n  ActionSpecData()\n  {\n"), std::string::npos);
  // The spec ends in its own indented block, so it can be wrapped in Job() { } unchanged.
  EXPECT_EQ(spec.substr(spec.size() - 4), "  }\n");
  testkit::WriteFile("job.txt", "Job()\n{\n" + spec + "}\n");
  // Adds a declaration for the Job() wrapper to the job list's declarations so the parser accepts
  // the file.
  const std::string declarations = std::string(kJobListDeclarations) + "!Job()\n";
  std::unique_ptr<CTCPARSE_KEYWORD> job(Parser_GetTreeFromTextFileDef("job.txt", declarations.c_str()));
  ASSERT_NE(job, nullptr);
  Rerovide::CEAJRerovideAutoTool read;
  read.ReadSpec(job.get());
  std::unique_ptr<IEditorAction> clone(read.Clone());
  // Turns members into name=value:type strings, so the lists are compared by content and order
  // rather than by pointer.
  auto texts = [](const std::list<CMember*>& members) {
    std::vector<std::string> out;
    for (const CMember* m : members) {
      std::string value;
      m->GetValue().GetText(value);
      out.push_back(m->GetName() + "=" + value + ":" + std::to_string(m->GetType()));
    }
    return out;
  };
  EXPECT_EQ(texts(read.GetMembers()), texts(action->GetMembers()));
  EXPECT_EQ(texts(read.Settings()), texts(action->Settings()));
  auto* copy = static_cast<Rerovide::CEAJRerovideAutoTool*>(clone.get());
  EXPECT_EQ(texts(copy->GetMembers()), texts(action->GetMembers()));
  EXPECT_EQ(texts(copy->Settings()), texts(action->Settings()));
  // The clone owns its own setting members.
  EXPECT_NE(copy->Settings().front(), read.Settings().front());  // copies, not shared
}

TEST_F(AutoToolTest, InputToTheMainWindowIsDroppedDuringTheSweep) {
  headless::SetClockMode(headless::ClockMode::Manual);
  CWnd* frame = AfxGetMainWnd();
  ASSERT_NE(frame, nullptr);
  g_framePresses = 0;
  // Puts FrameSpy in as the frame's procedure and keeps the previous one, both to chain to and to
  // restore.
  g_framePrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(frame->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameSpy)));
  ASSERT_NE(g_framePrevious, nullptr);
  tool->onApply = [&](const Vector3&) {
    // Presses only once, at the first application.
    if (tool->points.size() != 1) return;
    SetCapture(frame->GetSafeHwnd());  // the press goes to the frame, not to what lies over it
    EXPECT_TRUE(headless::InjectMouseAt(frame->GetSafeHwnd(), WM_LBUTTONDOWN, 5, 5));
    ReleaseCapture();
  };
  EXPECT_EQ(RunWithBlock(0, tool.get()), 1);
  SetWindowLongPtrA(frame->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_framePrevious));
  // The press made during the sweep never reached the frame's procedure.
  EXPECT_EQ(g_framePresses, 0);
  // The frame takes input again once the dialog is gone.
  g_framePrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(frame->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameSpy)));
  SetCapture(frame->GetSafeHwnd());
  ASSERT_TRUE(headless::InjectMouseAt(frame->GetSafeHwnd(), WM_LBUTTONDOWN, 5, 5));
  ReleaseCapture();
  // Delivers the queued press.
  driver.Pump();
  SetWindowLongPtrA(frame->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_framePrevious));
  EXPECT_EQ(g_framePresses, 1);
  EXPECT_EQ(tool->points.size(), 100u);
}

}  // namespace
}  // namespace testing_rerovide
