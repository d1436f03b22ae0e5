// Plant lighting: sample counting, trees in the shadow of an object, the
// object flags and update state around the run, cancel, empty and broken
// levels, grass under a sun straight overhead.
#include <algorithm>
#include <cmath>

#include "testkit/quit_message.h"
#include "platform/win32/msgbox.h"
#include "plugins/rerovide/lighting/plant_lighting.h"
#include "plugins/rerovide/tests/lighting_fixture.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"

namespace testing_rerovide {
namespace {

using Rerovide::DebugLine;
using Rerovide::SunRays;

// MakeSunRays turns the sun direction into two offsets; a y of 2 still gives 2500 and 100000, so
// the direction's length does not carry into them. A zero, NaN or infinite direction is refused.
TEST(PlantLightingSamples, HitsBecomeLightingBytesAndTheFirstHitIsDrawn) {
  SunRays rays;
  const float sun[3] = {0, 2, 0};
  ASSERT_TRUE(Rerovide::MakeSunRays(sun, &rays));
  EXPECT_EQ(rays.nearOffset.y, 2500);
  EXPECT_EQ(rays.farOffset.y, 100000);
  const float bad[][3] = {{0, 0, 0}, {NAN, 1, 0}, {0, INFINITY, 0}};
  for (const auto& b : bad) EXPECT_FALSE(Rerovide::MakeSunRays(b, &rays));
  // The rays are built again so the cases below do not depend on what the refused calls left in
  // rays.
  ASSERT_TRUE(Rerovide::MakeSunRays(sun, &rays));

  // Segment k of each sample (0 P->A, 1 A->P, 2 A->B, 3 B->A) blocked or not.
  struct Case {
    const char* what;
    int samples;
    std::vector<std::vector<bool>> blocked;  // per sample, per segment
    int expectedHits;
    int expectedCalls;
  };
  // Each sample tests its segments in order and stops at the first blocked one, which counts as
  // one hit. So "one of four" costs 1 call for the blocked sample and 4 for each of the other
  // three, 13 in all; "all" costs 4 and "none" 16.
  const Case cases[] = {
      {"one of four", 4, {{true}, {false, false, false, false}, {false, false, false, false}, {false, false, false, false}}, 1, 13},
      {"all", 4, {{true}, {true}, {true}, {true}}, 4, 4},
      {"none", 4, {{false, false, false, false}, {false, false, false, false}, {false, false, false, false}, {false, false, false, false}}, 0, 16},
      {"only A->B", 1, {{false, false, true}}, 1, 3},
  };
  for (const Case& c : cases) {
    int sample = 0, segment = 0, calls = 0;
    std::vector<std::pair<Vector3, Vector3>> seen;
    // The segment test reads the blocked flag for the current sample and segment; sample is the
    // loop variable below, captured by reference.
    const Rerovide::SegmentTest test = [&](const Vector3& from, const Vector3& to) {
      ++calls;
      seen.emplace_back(from, to);
      const bool hit = c.blocked[sample][segment++];
      return hit;
    };
    std::vector<DebugLine> lines;
    int hits = 0;
    for (sample = 0; sample < c.samples; ++sample) {
      segment = 0;
      const Vector3 point{0, static_cast<float>(sample), 0};
      hits += Rerovide::SampleShadowed(point, rays, test, &lines);
    }
    EXPECT_EQ(hits, c.expectedHits) << c.what;
    EXPECT_EQ(calls, c.expectedCalls) << c.what;
    EXPECT_EQ(lines.size(), static_cast<size_t>(c.expectedHits)) << c.what;
    // A point at y 0 gives A at y 2500 and B at 102500, so A lies at the near offset from the
    // point and B at the far offset from A; the drawn line is the blocked segment A to B.
    if (std::string(c.what) == "only A->B") {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].from.y, 2500);  // A
      EXPECT_EQ(lines[0].to.y, 102500);  // B
      EXPECT_EQ(seen[0].first.y, 0);     // P->A first, then A->P
      EXPECT_EQ(seen[1].second.y, 0);
    }
  }
  struct Byte {
    int64_t hits, samples;
    int tree, grass;
  };
  // Tree bytes are 255 times the unblocked fraction, rounded down: 1 hit in 4 gives 191.25, so
  // 191, and 3 in 4 gives 63. The grass values here equal 256 times that fraction capped at 255
  // (192, 64, 256 becoming 255). No samples counts as fully lit, and counts near 2^41 give 127 and
  // 128 without overflow.
  const Byte bytes[] = {{1, 4, 191, 192}, {4, 4, 0, 0}, {0, 4, 255, 255}, {1, 4, 191, 192},
                        {3, 4, 63, 64},   {0, 0, 255, 255}, {1LL << 40, 1LL << 41, 127, 128}};
  for (const Byte& b : bytes) {
    EXPECT_EQ(Rerovide::TreeLightingByte(b.hits, b.samples), b.tree) << b.hits << "/" << b.samples;
    EXPECT_EQ(Rerovide::GrassLightingByte(b.hits, b.samples), b.grass) << b.hits << "/" << b.samples;
  }
}

// A grass quad facing a sun along x has its width along z: points sit at z 19 and 21 around the
// centre's 20 and at y 0.5 and 1.5. With the sun straight overhead the quad lies along x instead,
// and every point must stay finite.
TEST(PlantLightingSamples, GrassQuadFacesTheSunAndLiesAlongXWithTheSunOverhead) {
  const Rerovide::GrassQuad side({10, 0, 20}, {1, 0, 0}, 4, 2, 2);  // sun along x: width along z
  const Vector3 p00 = side.Point(0, 0), p11 = side.Point(1, 1);
  EXPECT_FLOAT_EQ(p00.x, 10);
  EXPECT_FLOAT_EQ(p00.z, 19);
  EXPECT_FLOAT_EQ(p00.y, 0.5f);
  EXPECT_FLOAT_EQ(p11.z, 21);
  EXPECT_FLOAT_EQ(p11.y, 1.5f);
  const Rerovide::GrassQuad top({10, 0, 20}, {0, 1, 0}, 4, 2, 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const Vector3 p = top.Point(i, j);
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      EXPECT_FLOAT_EQ(p.x, 11 + 2 * i);
      EXPECT_FLOAT_EQ(p.z, 20);
    }
}

TEST_F(LightingTest, TreeUnderAWallIsShadowedByObjectsThatCastShadows) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  const float wallBox[6] = {510, 0, 490, 520, 16, 510};
  struct Case {
    const char* what;
    bool standIn;
    int castShadows;
    unsigned flagsBefore;
    int lighting;
    size_t lines;
  };
  const Case cases[] = {
      {"casts shadows", true, 1, 0, 63, 3},
      {"casts none", true, 0, 8, 255, 0},
      {"nobody answers", false, 1, 8, 255, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty level, so trees and walls from the previous case are gone.
    EmptyLevel();
    EngineTreeInstance* tree = AddTree(oak, 500, 500);
    ASSERT_NE(tree, nullptr);
    editorhost::SceneObject* wall = AddWall(wallBox, c.flagsBefore);
    host->rayletStandIn = c.standIn;
    host->rayletCastShadows = c.castShadows;
    SetLightingMembers(true, 4, false, 0);
    EXPECT_EQ(RunJob(kLightingAction), 1) << c.what;
    EXPECT_EQ(tree->lighting, c.lighting) << c.what;
    EXPECT_EQ(tree->flags & 8, 0) << c.what;
    EXPECT_EQ(plugin().DebugLines().size(), c.lines) << c.what;
    EXPECT_EQ(wall->flags, c.flagsBefore) << c.what;
    EXPECT_FALSE(host->rayTestsPrepared) << c.what;
  }
}

// Checks the order of host calls around the run: ray tests are prepared before the first ray and
// finished after the last, the update switch is read before it is set, and the update state is
// applied once before the first ray and once after the last, before the finish.
TEST_F(LightingTest, RayTestsAndUpdateStateEncloseTheRunAndTransparentHitsDoNotCount) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  EngineTreeInstance* tree = AddTree(oak, 500, 500);
  const float wallBox[6] = {510, 0, 490, 520, 16, 510};
  editorhost::SceneObject* marked = AddWall(wallBox, 8);       // already marked: left alone
  editorhost::SceneObject* unmarked = AddWall(wallBox, 0x10);  // marked for the run only
  host->rayletCastShadows = 1;
  scene().hitTransparent = true;
  SetLightingMembers(true, 4, false, 0, true);
  host->ClearRecords();
  EXPECT_EQ(RunJob(kLightingAction), 1);
  EXPECT_EQ(tree->lighting, 255);  // every hit transparent
  EXPECT_EQ(marked->flags, 8u);
  EXPECT_EQ(unmarked->flags, 0x10u);
  const std::vector<std::string> ops = host->Ops();
  // first returns ops.size() when the op is absent, which the ASSERT below rules out for rays;
  // last turns a reverse position into an index from the front.
  auto first = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) - ops.begin(); };
  auto last = [&](const std::string& op) { return ops.rend() - std::find(ops.rbegin(), ops.rend(), op) - 1; };
  const auto prepare = first("IEditorApp::PrepareRayTests"), finish = last("IEditorApp::FinishRayTests");
  const auto firstRay = first("IEditorApp::RayIntersects"), lastRay = last("IEditorApp::RayIntersects");
  ASSERT_LT(firstRay, static_cast<long>(ops.size()));
  EXPECT_LT(prepare, firstRay);
  EXPECT_GT(finish, lastRay);
  EXPECT_LT(first("IEngineCore::GetUpdatesEnabled"), first("IEngineCore::SetUpdatesEnabled"));
  EXPECT_LT(first("IEngineCore::ApplyUpdateState"), firstRay);
  EXPECT_GT(last("IEngineCore::ApplyUpdateState"), lastRay);
  EXPECT_LT(last("IEngineCore::ApplyUpdateState"), finish);
  EXPECT_TRUE(scene().updatesEnabled);
  EXPECT_TRUE(scene().appliedUpdatesEnabled);
  // Two applies, one on each side of the rays, and updates end enabled.
  EXPECT_EQ(scene().updateStateApplies, 2);
  // Only the unmarked object's bit was changed for the run, and put back.
  std::vector<std::string> setFlags;
  for (const editorhost::HostCall& call : host->calls)
    if (call.op == "IEngineObject::SetFlags") setFlags.push_back(call.args);
  const std::string id = std::to_string(unmarked->id);
  // The expected args show bit 0x8 set on the unmarked wall for the run and cleared after; the
  // wall already carrying 8 gets no SetFlags call.
  EXPECT_EQ(setFlags, (std::vector<std::string>{id + ",0x8,1", id + ",0x8,0"}));
}

TEST_F(LightingTest, CancelDuringTheTreesKeepsWhatWasLitAndSkipsTheGrass) {
  StopDuringTheTrees(false);
  // Cancel leaves no quit code behind, which TakeQuit reports as -1.
  EXPECT_EQ(testkit::TakeQuit(), -1);
}

// A quit stops the run as "Cancel" does and still reaches the editor's loop.
TEST_F(LightingTest, AQuitDuringTheTreesStopsTheRunAndStaysForTheEditor) {
  StopDuringTheTrees(true);
  // The quit code 5 posted during the run is still pending afterwards, so the editor's loop can
  // read it.
  EXPECT_EQ(testkit::TakeQuit(), 5);
}

}  // namespace

// Ten trees in a row at x 50 to 950, all at lighting 7, one grass patch, and a wall that casts no
// shadows, so every tree the run reaches is lit to 255. A progress watcher stops the run part way;
// five trees must be lit, the rest keep 7, the grass keeps its bytes and the wall its flags.
void LightingTest::StopDuringTheTrees(bool quit) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  IRerovideObject* meadow = GrassType("meadow", "grass.mtl");
  std::vector<EngineTreeInstance*> lit;
  for (int i = 0; i < 10; ++i) {
    EngineTreeInstance* tree = AddTree(oak, 50 + 100 * i, 50);
    ASSERT_NE(tree, nullptr);
    tree->lighting = 7;
    lit.push_back(tree);
  }
  const Vector3 at{300, 0, 300};
  grass().AddPatch(meadow->GetEngineIndex(), &at, 0);
  ASSERT_EQ(GrassCount(), 1);
  // Grass bytes are gathered over every cell before the run, to compare with the same walk
  // afterwards.
  std::vector<int> before;
  for (int c = 0; c < grass().side * grass().side; ++c)
    for (const EngineGrassPatch& p : grass().Patches(c, meadow->GetEngineIndex())) before.push_back(p.lighting);
  const float wallBox[6] = {0, 0, 900, 10, 10, 910};
  editorhost::SceneObject* wall = AddWall(wallBox, 8);
  host->rayletCastShadows = 0;
  // The fifth tree is next once the bar shows 4: a click on "Cancel" (or a
  // quit) then.
  headless::SetProgressWatcher([&](int id, int, int high, int position, bool range) {
    // Only the lighting bar's position update to 4 with a high of 11 triggers; range setups and
    // other bars pass through.
    if (id != Rerovide::IDC_PROGRESS_LIGHTING || range || high != 11 || position != 4) return;
    if (quit)
      PostQuitMessage(5);
    else
      PostMessageA(dialogWindow, WM_COMMAND, Rerovide::IDC_BUTTON_RUN_CANCEL, 0);
  });
  SetLightingMembers(true, 2, true, 2);
  // A stopped run returns 2, where finished runs in these tests return 1.
  EXPECT_EQ(RunJob(kLightingAction), 2);
  int litCount = 0;
  for (EngineTreeInstance* tree : lit) litCount += tree->lighting == 255;
  EXPECT_EQ(litCount, 5);
  for (int i = 5; i < 10; ++i) EXPECT_EQ(lit[i]->lighting, 7);
  std::vector<int> after;
  for (int c = 0; c < grass().side * grass().side; ++c)
    for (const EngineGrassPatch& p : grass().Patches(c, meadow->GetEngineIndex())) after.push_back(p.lighting);
  EXPECT_EQ(after, before);
  EXPECT_EQ(wall->flags, 8u);
  // Ray tests are finished even when the run is stopped.
  EXPECT_FALSE(host->rayTestsPrepared);
}

namespace {

// Each case breaks the level or the job's members in one way; none casts a ray and every tree
// keeps lighting 7. A missing grass manager, environment or usable sun ends with 0; an empty level
// and samples stored as text end with 1.
TEST_F(LightingTest, EmptyOrBrokenLevelsEndAtOnce) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int result;
    bool rays;
  };
  const Case cases[] = {
      {"empty level", [] {}, 1, false},
      {"no grass manager", [this] { scene().hasGrassManager = false; }, 0, false},
      {"no environment", [this] { scene().levelEnvironment.reset(); }, 0, false},
      {"zero sun", [this] { scene().levelEnvironment->sunDirection[1] = 0; scene().levelEnvironment->sunDirection[0] = 0; }, 0, false},
      {"samples of the wrong type", [this] {
         // Swaps the Samples member for a string member holding "8" in the Trees group, so the
         // tree sample count is not a number, then sets the member named "Calculate " to 0.
         auto& members = Action(kLightingAction)->GetMembers();
         for (auto it = members.begin(); it != members.end(); ++it)
           if ((*it)->GetName() == "Samples") {
             const char* text = "8";
             auto* replacement = new CMember("Samples", MEMBER_STRING, &text, "Trees", 0);
             // The old member is deleted and its slot in the list takes the replacement.
             delete *it;
             *it = replacement;
             break;
           }
         SetActionMember<uint8_t>(kLightingAction, "Calculate ", 0);
       }, 1, false},
  };
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  for (const Case& c : cases) {
    EmptyLevel();
    // The grass manager and environment are reset each case because earlier cases removed them;
    // the sun (1, 1, 0) is usable.
    scene().hasGrassManager = true;
    scene().levelEnvironment = SLevelEnvironment{{1, 1, 0}, {1, 1, 1}};
    // The empty level gets no tree; every other case has one tree at lighting 7, to show the run
    // did not light it.
    if (std::string(c.what) != "empty level") {
      EngineTreeInstance* tree = AddTree(oak, 500, 500);
      ASSERT_NE(tree, nullptr);
      tree->lighting = 7;
    }
    SetLightingMembers(true, 4, true, 2);
    c.arrange();
    // The log is opened and stdout captured so the checks below read what the run printed; the log
    // is reset once the capture is taken.
    Log_Open(true);
    testing::internal::CaptureStdout();
    host->ClearRecords();
    EXPECT_EQ(RunJob(kLightingAction), c.result) << c.what;
    const std::vector<std::string> ops = host->Ops();
    // No case reaches the ray tests.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "IEditorApp::RayIntersects") > 0, c.rays) << c.what;
    for (EngineTreeInstance* tree : Trees()) {
      EXPECT_EQ(tree->lighting, 7) << c.what;
    }
    const std::string console = testing::internal::GetCapturedStdout();
    Log_ResetForTest();
    if (std::string(c.what) == "zero sun") {
      EXPECT_NE(console.find("[CCalculateLightingDlg::CalculateLighting] invalid sun direction\n"),
                std::string::npos);
    }
    // A job's kind without samples is skipped, and the log says so.
    EXPECT_EQ(console.find("[CCalculateLightingDlg::CalculateLighting] trees skipped: no samples") != std::string::npos,
              std::string(c.what) == "samples of the wrong type")
        << c.what << console;
  }
}

// With the sun straight overhead the one grass patch must come out fully lit, 255, with no NaN
// reaching its byte, and the grass manager's decodeStep must be above 0.
TEST_F(LightingTest, GrassUnderASunOverheadIsLitWithoutNaN) {
  scene().levelEnvironment = SLevelEnvironment{{0, 1, 0}, {1, 1, 1}};
  IRerovideObject* meadow = GrassType("meadow", "grass.mtl");
  grass().SetTypeSize(meadow->GetEngineIndex(), 2, 2, 1, 1);
  const Vector3 at{300, 0, 300};
  grass().AddPatch(meadow->GetEngineIndex(), &at, 0);
  SetLightingMembers(false, 0, true, 2);
  EXPECT_EQ(RunJob(kLightingAction), 1);
  int patches = 0;
  for (int c = 0; c < grass().side * grass().side; ++c)
    for (const EngineGrassPatch& p : grass().Patches(c, meadow->GetEngineIndex())) {
      EXPECT_EQ(p.lighting, 255);
      ++patches;
    }
  EXPECT_EQ(patches, 1);
  EXPECT_GT(grass().decodeStep, 0);
}

}  // namespace
}  // namespace testing_rerovide

namespace testing_rerovide {
namespace {

// Runs the lighting action with autoStart 0 so its dialog opens and waits. Inside it, no timer
// starts the run, unticking trees disables their fields but not Start now, and a ticked kind with
// fewer than 1 sample is refused with an exclamation box while the dialog stays open. Counts 4 and
// 1 then start the run, which lights the tree fully.
TEST_F(LightingTest, FromThePanelTheDialogWaitsAndKeepsItsControlsInStep) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  EngineTreeInstance* tree = AddTree(oak, 500, 500);
  tree->lighting = 7;
  bool checked = false;
  driver.OnNextModal([&](CDialog& dialog) {
    auto enabled = [&](int id) { return IsWindowEnabled(dialog.GetDlgItem(id)->GetSafeHwnd()) != FALSE; };
    driver.Advance(1000);  // no timer without auto-start
    EXPECT_TRUE(enabled(Rerovide::IDC_EDIT_TREE_SAMPLES));
    EXPECT_TRUE(enabled(Rerovide::IDC_CHECK_GRASS_ALPHA));
    // Clicking the trees box twice returns it to ticked, so the refusal rows below run with trees
    // and grass both ticked.
    driver.Click(dialog.GetDlgItem(Rerovide::IDC_CHECK_TREES_LIGHTING), 2, 2);
    EXPECT_FALSE(enabled(Rerovide::IDC_EDIT_TREE_SAMPLES));
    EXPECT_FALSE(enabled(Rerovide::IDC_CHECK_TREES_ALPHA));
    EXPECT_TRUE(enabled(Rerovide::IDC_BUTTON_START_NOW));
    driver.Click(dialog.GetDlgItem(Rerovide::IDC_CHECK_TREES_LIGHTING), 2, 2);
    // A ticked kind with fewer than 1 sample: "Start now" says so and starts nothing.
    const struct {
      const char* trees;
      const char* grass;
      const char* says;
    } refusals[] = {
        {"0", "0", "Samples per tree and per grass must be above 0."},
        {"4", "0", "Samples per grass must be above 0."},
        {"-3", "1", "Samples per tree must be above 0."},
    };
    for (const auto& r : refusals) {
      headless::ClearMessageBoxes();
      dialog.GetDlgItem(Rerovide::IDC_EDIT_TREE_SAMPLES)->SetWindowText(r.trees);
      dialog.GetDlgItem(Rerovide::IDC_EDIT_GRASS_SAMPLES)->SetWindowText(r.grass);
      driver.Click(dialog.GetDlgItem(Rerovide::IDC_BUTTON_START_NOW), 2, 2);
      EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd()));
      // Exactly one box per refusal; with both counts at 0 a single message names both.
      ASSERT_EQ(headless::MessageBoxes().size(), 1u) << r.says;
      EXPECT_EQ(headless::MessageBoxes()[0].text, r.says);
      EXPECT_EQ(headless::MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
      EXPECT_EQ(tree->lighting, 7);
    }
    headless::ClearMessageBoxes();
    dialog.GetDlgItem(Rerovide::IDC_EDIT_TREE_SAMPLES)->SetWindowText("4");
    dialog.GetDlgItem(Rerovide::IDC_EDIT_GRASS_SAMPLES)->SetWindowText("1");
    // With valid counts Start now runs the job, and the dialog ends, so RunEditorAction returns
    // with result 1.
    driver.Click(dialog.GetDlgItem(Rerovide::IDC_BUTTON_START_NOW), 2, 2);
    checked = true;
  });
  uint8_t autoStart = 0;
  // The single byte 0 is the same parameter block the panel's lighting button sends.
  host->RunEditorAction(kLightingAction, nullptr, &autoStart);
  EXPECT_TRUE(checked);
  EXPECT_EQ(host->lastActionResult, 1);
  EXPECT_EQ(tree->lighting, 255);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

}  // namespace
}  // namespace testing_rerovide
