// Both actions as job steps of the test editor's runner, with progress.
#include <sys/stat.h>

#include <filesystem>

#include "platform/editorhost/png_writer.h"
#include "platform/testkit/child_run.h"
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
  CRawImage image;
  ASSERT_TRUE(image.Create(IMG_L8, 2, 2, 1, false, false));
  std::fill(image.levels[0][0], image.levels[0][0] + 4, 255);
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(editorhost::EncodePng(image, nullptr, &png, &error)) << error;
  testkit::WriteFile("runner/data/brushes/white.png", std::string(png.begin(), png.end()));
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

}  // namespace
}  // namespace testing_rerovide
