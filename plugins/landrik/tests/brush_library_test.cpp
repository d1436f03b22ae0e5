// The working brushes and the presets file.
#include "plugins/landrik/brush/brush_container.h"
#include "plugins/landrik/tests/plugin_fixture.h"
#include "shared/file/file.h"

namespace testing_landrik {
namespace {

// The keyword declarations followed by the member header. Every presets file starts with these
// bytes, which the last test checks.
std::string Header() { return std::string(kBrushFileDeclarations) + MEMBER_INI_FILE_HEADER; }

// Format with two %s: the function name, then extra lines placed just before the block's closing
// brace.
const char kBlock[] =
    "brush()\n{\n  bitmap()\n  {\n    path( \"data\\\\brushes\\\\round.png\" )\n  }\n"
    "  function( \"%s\" )\n  extent( 64.0 )\n%s}\n\n";

std::string Block(const char* function, const char* extra = "") {
  // snprintf truncates anything longer than 511 characters, which is far more than the blocks used
  // here.
  char text[512];
  std::snprintf(text, sizeof text, kBlock, function, extra);
  return text;
}

// The container holds one working brush for each function, in this fixed order. Each brush is
// named after its function and uses the round brush bitmap.
TEST_F(LandrikPluginTest, WorkingBrushesOnePerFunction) {
  const char* names[] = {"PointHeightFunction", "RelativeHeightFunction", "BlurFunction",
                         "SetHeightFunction",   "RampFunction",           "PosterizeFunction"};
  ASSERT_EQ(plugin().Brushes().Working().size(), 6u);
  auto it = plugin().Brushes().Working().begin();
  for (const char* name : names) {
    EXPECT_STREQ((*it)->GetName(), name);
    EXPECT_STREQ((*it)->GetFunctionName(), name);
    EXPECT_STREQ((*it)->GetBitmapPath(), ".\\data\\brushes\\round.png");
    EXPECT_NE((*it)->GetBitmapImage(), nullptr);
    ++it;
  }
  CBrushContainer& brushes = plugin().Brushes();
  ILandrikBrush* blur = brushes.FindBrushByFunction("BlurFunction");
  auto* another = new CBlurFunction();
  // Asking for a function that already has a brush returns that brush and does not take ownership
  // of the new function, so the test deletes it.
  EXPECT_EQ(brushes.CreateBrush("BlurFunction", another, "x.png"), blur);
  delete another;  // not taken
  // SetBrush replaces and deletes; the current brush follows.
  plugin().SetCurrentBrush(blur);
  // A clone has the same function as the brush, so SetBrush finds the brush by function and
  // replaces it. The current-brush pointer is moved to the replacement.
  auto* replacement = static_cast<CLandrikBrush*>(blur->Clone());
  ASSERT_TRUE(brushes.SetBrush(replacement));
  EXPECT_EQ(brushes.FindBrushByFunction("BlurFunction"), replacement);
  EXPECT_EQ(plugin().CurrentBrush(), replacement);
  testkit::ClearDebugOutput();
  // A null pointer and a brush that is not in the container are both refused, and each logs its
  // own message.
  EXPECT_FALSE(brushes.SetBrush(nullptr));
  CLandrikBrush orphan;
  EXPECT_FALSE(brushes.SetBrush(&orphan));
  // The expected log is the two messages back to back, exactly as the container writes them.
  EXPECT_EQ(testkit::DebugOutput(),
            "[CBrushContainer::SetBrush] null ptr passed to function[CBrushContainer::SetBrush] cannot find brush \r\n");
}

TEST_F(LandrikPluginTest, PresetsFileReadsNamesAndDropsBadBlocks) {
  // Four blocks: Blur is kept, "Nope" is dropped for its unknown function, Ramp is kept, and the
  // last is dropped because it has no bitmap.
  testkit::WriteFile("presets.ini", Header() + Block("BlurFunction") + Block("Nope") +
                                        Block("RampFunction") + "brush()\n{\n  function( \"BlurFunction\" )\n}\n\n");
  CBrushContainer brushes;
  brushes.ExtractPredefinedBrushesFromFile("presets.ini");
  ASSERT_EQ(brushes.Predefined().size(), 2u);
  // The blocks carry no brush_name, so the kept brushes are numbered by their position among the
  // kept ones: Brush000, then Brush001.
  EXPECT_STREQ(brushes.Predefined().front()->GetName(), "Brush000");
  EXPECT_STREQ(brushes.Predefined().back()->GetName(), "Brush001");
  EXPECT_STREQ(brushes.Predefined().back()->GetFunctionName(), "RampFunction");
  EXPECT_NE(testkit::DebugOutput().find("[CBrushContainer::ExtractPredefinedBrushesFromFile] brush  has no bitmap"),
            std::string::npos);

  testkit::ClearDebugOutput();
  brushes.ExtractPredefinedBrushesFromFile("missing.ini");
  EXPECT_EQ(testkit::DebugOutput(), "[CBrushContainer::ExtractPredefinedBrushesFromFile] file doesn't exist\r\n");
  CBrushContainer empty;
  // A container with no presets writes only the header and one blank line.
  ASSERT_TRUE(empty.SavePredefinedBrushesToFile("empty.ini"));
  EXPECT_EQ(testkit::ReadFile(Path("empty.ini")), Header() + "\n");
}

TEST_F(LandrikPluginTest, NextNamesCountPastTheHighestNumber) {
  ILandrikBrush* brush = UseBrush("BlurFunction");
  brush->SetName("Hill3");
  // Each queued answer replies to one name prompt; an empty text means the name is generated from
  // the brush's name.
  host->inputAnswers.push_back({true, ""});
  ASSERT_TRUE(plugin().AddBrushToPredefined(brush));
  brush->SetName("Hill12");
  host->inputAnswers.push_back({true, "Hill12"});
  // Traced: "Hill3" with no presets yet gives Hill000. The answer "Hill12" is taken as given.
  // "Hill12" then gives Hill013, one past the highest number already used with that stem, padded
  // to three digits.
  ASSERT_TRUE(plugin().AddBrushToPredefined(brush));
  host->inputAnswers.push_back({true, ""});
  ASSERT_TRUE(plugin().AddBrushToPredefined(brush));
  std::vector<std::string> names;
  for (ILandrikBrush* b : plugin().Brushes().Predefined()) names.push_back(b->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Hill000", "Hill12", "Hill013"}));
  // With no queued answer, the prompt counts as cancelled and nothing is added.
  EXPECT_FALSE(plugin().AddBrushToPredefined(brush));  // no answer queued: cancelled
  EXPECT_EQ(plugin().Brushes().Predefined().size(), 3u);

  // Saved, read back and saved again: the same bytes.
  ASSERT_TRUE(plugin().Brushes().SavePredefinedBrushesToFile("one.ini"));
  CBrushContainer again;
  again.ExtractPredefinedBrushesFromFile("one.ini");
  ASSERT_EQ(again.Predefined().size(), 3u);
  ASSERT_TRUE(again.SavePredefinedBrushesToFile("two.ini"));
  // Saving, reading back and saving again must give identical bytes, so the writer and reader
  // agree on every field.
  EXPECT_EQ(testkit::ReadFile(Path("one.ini")), testkit::ReadFile(Path("two.ini")));
  EXPECT_EQ(testkit::ReadFile(Path("one.ini")).substr(0, Header().size()), Header());
}

}  // namespace
}  // namespace testing_landrik
