// Both actions as job steps of the test editor's runner, with progress.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/editorhost/png_writer.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/tests/lighting_fixture.h"
#include "shared/file/file.h"
#include "shared/ImageLib/raw_image.h"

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

// A grey PNG of one value.
void WriteGreyPng(const std::string& path, int side, uint8_t value) {
  CRawImage image;
  ASSERT_TRUE(image.Create(IMG_L8, side, side, 1, false, false));
  std::fill(image.levels[0][0], image.levels[0][0] + side * side, value);
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(editorhost::EncodePng(image, nullptr, &png, &error)) << error;
  testkit::WriteFile(path, std::string(png.begin(), png.end()));
}

TEST_F(LightingTest, RunnerRunsBothActionsAsJobStepsWithProgress) {
  Rerovide::CEAJRerovideCalcPlantLighting lighting;
  const uint8_t yes = 1;
  const int four = 4;
  lighting.FindMember("Calculate")->GetValue().SetFromData(&yes);
  lighting.FindMember("Samples")->GetValue().SetFromData(&four);
  WriteJob(lighting, "lighting.job");
  Rerovide::CEAJRerovideAutoTool automatic;
  const float zero = 0;
  const char* name = "RerovideToolRemove";
  automatic.FindMember("Tool work time [s]")->GetValue().SetFromData(&zero);
  automatic.FindMember("Tool name")->GetValue().SetFromData(&name);
  const char* bitmap = "data/brushes/white.png";
  automatic.Settings().push_back(new CMember("brush bitmap", MEMBER_STRING, &bitmap, "brush", 0));
  WriteJob(automatic, "auto.job");
  mkdir("data", 0755);
  mkdir("data/brushes", 0755);
  WriteGreyPng("data/brushes/white.png", 2, 255);
  // Three trees; the one at 500 stands in the shadow of the one at 505.
  testkit::WriteFile("script.txt", R"(terrain 1000 100 1000 10 10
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
  EXPECT_EQ(testkit::RunProgram({EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN}, "out.txt", "err.txt"), 0)
      << testkit::ReadFile("err.txt");
  const std::string out = testkit::ReadFile("out.txt"), err = testkit::ReadFile("err.txt");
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

// A session as a user runs it: types exported and imported through the
// panel, a mask chosen there and one in the automatic tool's job, plant
// lighting; it ends with status 0 (every mask image given back).
TEST_F(LightingTest, RunnerSessionWithThePanelMasksAndJobsEndsClean) {
  Rerovide::CEAJRerovideCalcPlantLighting lighting;
  const uint8_t yes = 1;
  lighting.FindMember("Calculate")->GetValue().SetFromData(&yes);
  WriteJob(lighting, "lighting.job");
  Rerovide::CEAJRerovideAutoTool automatic;
  const float zero = 0;
  const char* name = "RerovideToolAdd";
  automatic.FindMember("Tool work time [s]")->GetValue().SetFromData(&zero);
  automatic.FindMember("Tool name")->GetValue().SetFromData(&name);
  const char* bitmap = "round.png";
  automatic.Settings().push_back(new CMember("brush bitmap", MEMBER_STRING, &bitmap, "brush", 0));
  const char* mask = "mask.png";
  automatic.Settings().push_back(new CMember("brush mask bitmap", MEMBER_STRING, &mask, "brush", 0));
  const char* type = "tree[0]";
  const uint8_t index = 0;
  automatic.Settings().push_back(new CMember(type, MEMBER_BYTE, &index, "brush", 0));
  WriteJob(automatic, "auto.job");
  mkdir("data", 0755);
  mkdir("data/brushes", 0755);
  mkdir("level", 0755);
  mkdir("chosen", 0755);
  WriteGreyPng("data/brushes/white.png", 2, 255);
  WriteGreyPng("round.png", 4, 255);
  WriteGreyPng("mask.png", 2, 255);
  testkit::WriteFile("script.txt", "data " + Path("level") + R"(
terrain 1000 100 1000 10 10
trees 10 10
start
command Rerovide 1
treetype oak.3da -1 0 -1 1 10 1
event 22
answer file )" + Path("chosen/types.fscr") + R"(
click panel 2223
new
answer file )" + Path("chosen/types.fscr") + R"(
click panel 2244
dump treetypes
click panel 2224
answer file )" + Path("mask.png") + R"(
click panel 2262
tree 0 500 0 500
sun 1 1 0
raylet on 1
job "Calculate plants lighting" lighting.job
job "Rerovide automatic tool" auto.job
dump trees
)");
  EXPECT_EQ(testkit::RunProgram({EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN}, "out.txt", "err.txt"), 0)
      << testkit::ReadFile("err.txt");
  const std::string out = testkit::ReadFile("out.txt"), err = testkit::ReadFile("err.txt");
  EXPECT_NE(testkit::ReadFile(Path("chosen/types.fscr")).find("rerovide_object_tree()"), std::string::npos);
  EXPECT_EQ(err.find("Failed to"), std::string::npos) << err;
  // The new level's engine type comes from the import, named as exported.
  EXPECT_NE(out.find("treetype 0 \"oak.3da\" \"<noname>\""), std::string::npos) << out;
  EXPECT_NE(out.find("action Calculate plants lighting -> 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("action Rerovide automatic tool -> 1\n"), std::string::npos) << out;
  EXPECT_EQ(err.find("never released"), std::string::npos) << err;
}

}  // namespace
}  // namespace testing_rerovide
