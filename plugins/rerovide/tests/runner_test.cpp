// Both actions as job steps of the test editor's runner, with progress.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "testkit/child_run.h"
#include "testkit/grey_png.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/tests/lighting_fixture.h"
#include "plugins/rerovide/tests/png_damage.h"
#include "shared/file/file.h"

namespace testing_rerovide {
namespace {

// The action's spec inside a job block.
void WriteJob(const IEditorAction& action, const std::string& path) {
  {
    fs::file file;
    file.Open("spec.txt", 1);
    action.WriteSpec(file);
  }
  testkit::WriteFile(path, "Job()\n{\n" + testkit::ReadFile("spec.txt") + "}\n");
}

TEST_F(LightingTest, RunnerRunsBothActionsAsJobStepsWithProgress) {
  Rerovide::CEAJRerovideCalcPlantLighting lighting;
  const uint8_t yes = 1;
  const int four = 4;
  lighting.FindMember("Calculate")->GetValue().SetFromData(&yes);
  lighting.FindMember("Samples")->GetValue().SetFromData(&four);
  std::filesystem::create_directories("runner/data/brushes");
  WriteJob(lighting, "runner/lighting.job");
  Rerovide::CEAJRerovideAutoTool automatic;
  const float zero = 0;
  const char* name = "RerovideToolRemove";
  automatic.FindMember("Tool work time [s]")->GetValue().SetFromData(&zero);
  automatic.FindMember("Tool name")->GetValue().SetFromData(&name);
  const char* bitmap = "data/brushes/white.png";
  automatic.Settings().push_back(new CMember("brush bitmap", MEMBER_STRING, &bitmap, "brush", 0));
  WriteJob(automatic, "runner/auto.job");
  testkit::WriteGreyPng("runner/data/brushes/white.png", 2, 2, 255);
  // Three trees; the one at 500 stands in the shadow of the one at 505.
  testkit::WriteFile("runner/script.txt", R"(terrain 1000 100 1000 10 10
trees 10 10
start
treetype oak.3da -1 0 -1 1 10 1
tree 0 500 0 500
tree 0 505 0 500
tree 0 100 0 900
sun 1 1 0
raylet on 1
job "Calculate plants lighting" lighting.job
dump trees
raylet off
job "Rerovide automatic tool" auto.job
dump trees
)");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::string& out = run.out;
  const std::string& err = run.err;
  EXPECT_NE(out.find("action Calculate plants lighting -> 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("tree 0 500.000 0.000 500.000 "), std::string::npos) << out;
  EXPECT_EQ(out.find("tree 0 500.000 0.000 500.000 255\n"), std::string::npos) << out;  // shadowed
  EXPECT_NE(out.find("tree 0 100.000 0.000 900.000 255\n"), std::string::npos) << out;
  EXPECT_NE(err.find("progress 2240 1/3\n"), std::string::npos) << err << out;
  EXPECT_NE(err.find("progress 2240 2/3\n"), std::string::npos) << err;
  EXPECT_NE(out.find("action Rerovide automatic tool -> 1\n"), std::string::npos) << out;
  EXPECT_NE(err.find("progress 2266 1/100\n"), std::string::npos) << err;
  EXPECT_NE(err.find("progress 2266 100/100\n"), std::string::npos) << err;
}

// A saved level with types and trees, loaded again: the plug-in builds its
// types from it, so the panel's Export gives the types it gave before the
// save, and the trees come back once.
TEST_F(LightingTest, LoadedLevelGivesThePanelItsTypes) {
  std::filesystem::create_directories("runner/chosen");
  testkit::WriteFile("runner/script.txt", R"(terrain 1000 100 1000 10 10
trees 10 10
start
command Rerovide 1
treetype oak.3da -1 0 -1 1 10 1
treetype ash.3da
treetype elm.3da
tree 0 500 0 500
tree 1 300 0 300
tree 2 700 0 200
save-level first.map
load-level first.map
answer file chosen/before.fscr
click panel 2223
save-level second.map
new
load-level second.map
answer file chosen/after.fscr
click panel 2223
dump trees
)");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::string before = testkit::ReadFile("runner/chosen/before.fscr");
  const std::string after = testkit::ReadFile("runner/chosen/after.fscr");
  int types = 0;
  for (size_t at = before.find("rerovide_object_tree()"); at != std::string::npos;
       at = before.find("rerovide_object_tree()", at + 1))
    types += at > 0 && before[at - 1] != '!';  // not the declaration
  EXPECT_EQ(types, 3) << before;
  EXPECT_EQ(after, before);
  for (const char* mesh : {"oak.3da", "ash.3da", "elm.3da"}) EXPECT_NE(after.find(mesh), std::string::npos) << mesh;
  EXPECT_NE(run.out.find("tree 0 500.000 0.000 500.000 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("tree 1 300.000 0.000 300.000 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("tree 2 700.000 0.000 200.000 "), std::string::npos) << run.out;
}

// A session as a user runs it, in the runner's own folder with the shipped
// editor data: types exported and imported through the panel (the data
// folder apart), a mask chosen there, the automatic tool and the lighting
// from their panel buttons, the automatic tool with a mask as a job. It
// ends with status 0: every mask image went back to the editor.
TEST_F(LightingTest, RunnerSessionWithThePanelMasksAndJobsEndsClean) {
  std::filesystem::create_directories("runner/level");
  std::filesystem::create_directories("runner/chosen");
  Rerovide::CEAJRerovideAutoTool automatic;
  const float zero = 0;
  const char* name = "RerovideToolAdd";
  automatic.FindMember("Tool work time [s]")->GetValue().SetFromData(&zero);
  automatic.FindMember("Tool name")->GetValue().SetFromData(&name);
  const char* bitmap = "round.png";
  automatic.Settings().push_back(new CMember("brush bitmap", MEMBER_STRING, &bitmap, "brush", 0));
  const char* mask = "mask.png";
  automatic.Settings().push_back(new CMember("brush mask bitmap", MEMBER_STRING, &mask, "brush", 0));
  const uint8_t oak = 0;
  automatic.Settings().push_back(new CMember("tree[0]", MEMBER_BYTE, &oak, "brush", 0));
  WriteJob(automatic, "runner/auto.job");
  testkit::WriteGreyPng("runner/mask.png", 2, 2, 255);
  testkit::WriteFile("runner/script.txt", R"(data level
terrain 1000 100 1000 10 10
trees 10 10
start
command Rerovide 1
treetype oak.3da -1 0 -1 1 10 1
save-level level.map
load-level level.map
answer file chosen/types.fscr
click panel 2223
new
answer file chosen/types.fscr
click panel 2244
dump treetypes
click panel 2224
answer file mask.png
click panel 2262
modal text 2267 0
modal click 2237
click panel 2268
tree 0 500 0 500
tree 0 505 0 500
sun 1 1 0
raylet on 1
modal text 2235 4
modal text 2236 2
modal click 2237
click panel 2231
job "Rerovide automatic tool" auto.job
)");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::string& out = run.out;
  const std::string& err = run.err;
  EXPECT_NE(testkit::ReadFile("runner/chosen/types.fscr").find("rerovide_object_tree()"), std::string::npos);
  EXPECT_FALSE(testkit::PathExists("runner/level/chosen"));
  EXPECT_EQ(err.find("Failed to"), std::string::npos) << err;
  // The new level's engine type comes from the import, named as exported.
  EXPECT_NE(out.find("treetype 0 \"oak.3da\" \"<noname>\""), std::string::npos) << out;
  EXPECT_NE(err.find("progress 2266 100/100\n"), std::string::npos) << err;  // the panel's automatic tool
  EXPECT_NE(err.find("progress 2240 1/2\n"), std::string::npos) << err;  // the panel's lighting
  EXPECT_EQ(err.find("left open"), std::string::npos) << err;
  EXPECT_NE(out.find("action Rerovide automatic tool -> 1\n"), std::string::npos) << out;
  EXPECT_EQ(err.find("never released"), std::string::npos) << err;
}

// Job steps with odd settings in the runner, on a type imported through the
// panel: one without a brush bitmap
// plants with the tool's own, one whose mask is cut inside its image data
// answers 0 with its log lines and plants nothing; then the panel's "Add"
// plants on a stroke.
TEST_F(LightingTest, RunnerJobsWithOddSettingsLeaveThePanelsToolPlanting) {
  std::filesystem::create_directories("runner");
  Rerovide::CEAJRerovideAutoTool automatic;
  const float zero = 0;
  const char* name = "RerovideToolAdd";
  automatic.FindMember("Tool work time [s]")->GetValue().SetFromData(&zero);
  automatic.FindMember("Tool name")->GetValue().SetFromData(&name);
  const uint8_t oak = 0;
  automatic.Settings().push_back(new CMember("tree[0]", MEMBER_BYTE, &oak, "common", 0));
  WriteJob(automatic, "runner/types_only.job");
  const char* mask = "cut.png";
  automatic.Settings().push_back(new CMember("brush mask bitmap", MEMBER_STRING, &mask, "Properties", 0));
  WriteJob(automatic, "runner/cut_mask.job");
  testkit::WriteFile("runner/cut.png", CutInImageDataPng(testkit::GreyPng(2, 2, 255)));
  TreeType("oak", "oak.3da");
  ASSERT_TRUE(plugin().SaveObjectsScript(Path("runner/types.fscr").c_str()));
  testkit::WriteFile("runner/script.txt", R"(terrain 1000 100 1000 10 10
trees 10 10
start
command Rerovide 1
answer file types.fscr
click panel 2244
job "Rerovide automatic tool" types_only.job
dump trees
pick 0 1 1
job "Rerovide automatic tool" cut_mask.job
dump trees
pick 0 2 2
click panel 2224
mouse down 0 400 600
mouse up 0 400 600
dump trees
)");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::string& out = run.out;
  EXPECT_NE(out.find("action Rerovide automatic tool -> 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("action Rerovide automatic tool -> 0\n"), std::string::npos) << out;
  EXPECT_NE(run.log.find("[CRerovideBrush::LoadMaskBitmap] cannot load mask bitmap cut.png"), std::string::npos)
      << run.Report();
  EXPECT_NE(run.log.find("[CEAJRerovideAutoTool::Process] RerovideToolAdd not run: mask bitmap cut.png did not load"),
            std::string::npos)
      << run.Report();
  // The trees each dump listed, the picks marking where one ends.
  std::vector<int> dumped(1, 0);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("tree ", 0) == 0) ++dumped.back();
    if (line.rfind("pick 0 ", 0) == 0) dumped.push_back(0);
  }
  ASSERT_EQ(dumped.size(), 3u) << out;
  EXPECT_GT(dumped[0], 0) << out;
  EXPECT_EQ(dumped[1], dumped[0]) << out;
  EXPECT_GT(dumped[2], dumped[1]) << out;
}

// A user's session in the runner: types imported through the panel and
// exported, planted by a job step, the level saved and loaded again with
// only the editor's own events, then exported once more: the same types as
// before the save, and the trees back.
TEST_F(LightingTest, RunnerSessionKeepsTheTypesThroughASaveAndALoad) {
  std::filesystem::create_directories("runner");
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  SetMember(oak, "priority", 2);
  SetMember(oak, "rand factor", 3);
  IRerovideObject* pine = TreeType("pine", "pine.3da");
  SetMember(pine, "scale max", 1.5f);
  GrassType("meadow", "meadow.mat");
  ASSERT_TRUE(plugin().SaveObjectsScript(Path("runner/types.fscr").c_str()));
  Rerovide::CEAJRerovideAutoTool automatic;
  const float zero = 0;
  const char* name = "RerovideToolAdd";
  automatic.FindMember("Tool work time [s]")->GetValue().SetFromData(&zero);
  automatic.FindMember("Tool name")->GetValue().SetFromData(&name);
  for (uint8_t index : {0, 1}) {
    const std::string setting = "tree[" + std::to_string(index) + "]";
    automatic.Settings().push_back(new CMember(setting.c_str(), MEMBER_BYTE, &index, "common", 0));
  }
  WriteJob(automatic, "runner/plant.job");
  testkit::WriteFile("runner/script.txt", R"(terrain 1000 100 1000 10 10
trees 10 10
grass 10
start
command Rerovide 1
answer file types.fscr
click panel 2244
answer file before.fscr
click panel 2223
job "Rerovide automatic tool" plant.job
save-level saved.lvl
load-level saved.lvl
answer file after.fscr
click panel 2223
dump trees
)");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  EXPECT_NE(run.out.find("action Rerovide automatic tool -> 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\ntree 0 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\ntree 1 "), std::string::npos) << run.out;
  const std::string before = testkit::ReadFile("runner/before.fscr");
  for (const char* part : {"\"oak\"", "\"pine\"", "\"meadow\"", "oak.3da", "pine.3da"})
    EXPECT_NE(before.find(part), std::string::npos) << part << "\n" << before;
  EXPECT_EQ(testkit::ReadFile("runner/after.fscr"), before);
}

// A script cut short inside a type's block, chosen in the panel in the
// runner: refused with its path, the type imported before stays as it was,
// and the log names the line where the file stopped.
TEST_F(LightingTest, RunnerRefusesAScriptCutInsideABlock) {
  std::filesystem::create_directories("runner");
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  SetMember(oak, "priority", 1);
  ASSERT_TRUE(plugin().SaveObjectsScript(Path("runner/oak.fscr").c_str()));
  SetMember(oak, "priority", 7);
  SetMember(TreeType("pine", "pine.3da"), "priority", 600);
  ASSERT_TRUE(plugin().SaveObjectsScript(Path("runner/both.fscr").c_str()));
  const std::string both = testkit::ReadFile("runner/both.fscr");
  const std::string cut = both.substr(0, both.find("int_member_value( 600 )"));
  testkit::WriteFile("runner/cut.fscr", cut);
  testkit::WriteFile("runner/script.txt", R"(terrain 1000 100 1000 10 10
trees 10 10
start
command Rerovide 1
answer file oak.fscr
click panel 2244
dump treetypes
answer file cut.fscr
click panel 2244
dump treetypes
)");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  EXPECT_NE(run.err.find(": Failed to import tools from file: cut.fscr\n"), std::string::npos) << run.Report();
  EXPECT_EQ(run.err.find("oak.fscr"), std::string::npos) << run.Report();
  std::vector<std::string> dumped;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("treetype ", 0) == 0) dumped.push_back(line);
  ASSERT_EQ(dumped.size(), 2u) << run.out;
  EXPECT_EQ(dumped[0].rfind("treetype 0 \"oak.3da\" \"oak\" 1 ", 0), 0u) << run.out;
  EXPECT_EQ(dumped[1], dumped[0]);
  const std::string stopped = "closing curly bracket expected: in file 'cut.fscr' in line " +
                              std::to_string(std::count(cut.begin(), cut.end(), '\n') + 1);
  EXPECT_NE(run.log.find(stopped), std::string::npos) << stopped << "\n" << run.Report();
}

}  // namespace
}  // namespace testing_rerovide
