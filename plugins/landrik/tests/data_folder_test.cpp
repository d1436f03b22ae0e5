// The terrain plug-in in the editor runner with the level's data folder
// apart from the program folder: the brush bitmap and mask the user chose,
// presets of another data folder, the default brush, strokes at the far
// edge undone and redone.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/child_run.h"
#include "plugins/landrik/tests/panel_fixture.h"
#include "shared/props/member.h"

namespace testing_landrik {
namespace {

// The heights a runner's "write-heights" left, row after row.
std::vector<float> Heights(const std::string& path) {
  std::vector<float> out;
  std::istringstream text(testkit::ReadFile(path));
  for (float h; text >> h;) out.push_back(h);
  return out;
}

// Presets of a library shared by two data folders: "Star"'s bitmap is only
// in the second's.
const char kStarPreset[] =
    "brush()\n{\n  brush_name( \"Star\" )\n  bitmap()\n  {\n    path( \"brushes\\\\star.png\" )\n  }\n"
    "  function( \"RelativeHeightFunction\" )\n  extent( 3200.0 )\n  mask( \"masks\\\\star.png\" )\n}\n\n";
const char kRoundPreset[] =
    "brush()\n{\n  brush_name( \"Round\" )\n  bitmap()\n  {\n    path( \".\\\\data\\\\brushes\\\\round.png\" )\n"
    "  }\n  function( \"BlurFunction\" )\n  extent( 3200.0 )\n}\n\n";

class RunnerDataFolderTest : public LandrikPluginTest {
 protected:
  // Runs `script` with the module in "program"; its result.
  testkit::ChildRun Run(const std::string& script) {
    std::filesystem::create_directories(Path("program"));
    testkit::WriteFile(Path("program/run.script"), script);
    return testkit::RunChild(Path("program"), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
  }
  // A white default brush in the data folder `folder` (relative to the test's).
  void DefaultBrushIn(const std::string& folder) {
    std::filesystem::create_directories(Path(folder + "/data/brushes"));
    WriteGreyPng(Path(folder + "/data/brushes/round.png"), 4, 4, std::vector<uint8_t>(16, 255));
  }
  // A runner's press, move and release at the view point "X Z".
  static std::string StrokeAt(const std::string& point) {
    return "mouse down 0 " + point + "\nmouse move 0 " + point + "\nmouse up 0 " + point + "\n";
  }
  static size_t Below(const std::vector<float>& heights, float level) {
    size_t n = 0;
    for (float h : heights) n += h <= level;
    return n;
  }
};

// The panel's bitmap button (2106): the file chosen under a data folder two
// levels from the program folder is the brush's shape, named under the data
// folder in the saved presets.
TEST_F(RunnerDataFolderTest, BitmapButtonLoadsTheChosenFile) {
  DefaultBrushIn("levels/one");
  std::filesystem::create_directories(Path("levels/one/brushes"));
  // White in the left half, black in the right.
  WriteGreyPng(Path("levels/one/brushes/half.png"), 4, 4,
               {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0});
  const testkit::ChildRun run = Run(
      "data ../levels/one\n"
      "terrain 64 1000 64 8 8 100\n"
      "start\n"
      "command Landrik 1\n"
      "click panel 2132\n"
      "text panel 2128 64\n"
      "answer file ../../brushes/half.png\n"
      "click panel 2106\n"
      + StrokeAt("32 32") +
      "write-heights heights.txt\n"
      "answer input half\n"
      "click panel 2119\n"
      "click panel 2120\n");
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::vector<float> heights = Heights(Path("program/heights.txt"));
  ASSERT_EQ(heights.size(), 81u) << run.Report();
  EXPECT_GT(Below(heights, 100), 9u);  // the black half stays
  EXPECT_LT(Below(heights, 100), 81u);
  const std::string presets = testkit::ReadFile(Path("program/PredefinedBrushes.ini"));
  EXPECT_NE(presets.find("path( \"brushes/half.png\" )"), std::string::npos) << presets;
}

// Presets of a library shared by two levels' data folders: a preset whose
// bitmap only the second folder holds survives a save in a session with the
// first, and is there to choose in a session with the second.
TEST_F(RunnerDataFolderTest, PresetWithoutItsBitmapSurvivesASave) {
  DefaultBrushIn("first");
  DefaultBrushIn("second");
  std::filesystem::create_directories(Path("second/brushes"));
  WriteGreyPng(Path("second/brushes/star.png"), 4, 4, std::vector<uint8_t>(16, 255));
  std::filesystem::create_directories(Path("program"));
  testkit::WriteFile(Path("program/PredefinedBrushes.ini"),
                     std::string(kBrushFileDeclarations) + MEMBER_INI_FILE_HEADER + kStarPreset + kRoundPreset);
  const testkit::ChildRun first = Run(
      "data ../first\n"
      "start\n"
      "command Landrik 1\n"
      "click panel 2120\n");
  EXPECT_EQ(first.status, 0) << first.Report();
  EXPECT_NE(first.log.find("brush Star is kept in the file"), std::string::npos) << first.Report();
  const std::string saved = testkit::ReadFile(Path("program/PredefinedBrushes.ini"));
  EXPECT_NE(saved.find("\"Star\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("path( \"brushes\\\\star.png\" )"), std::string::npos) << saved;
  EXPECT_NE(saved.find("mask( \"masks\\\\star.png\" )"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"Round\""), std::string::npos) << saved;

  const testkit::ChildRun second = Run(
      "data ../second\n"
      "terrain 64 1000 64 8 8 100\n"
      "start\n"
      "command Landrik 1\n"
      "choose panel 2113 1\n"
      + StrokeAt("32 32") +
      "write-heights heights.txt\n"
      "click panel 2120\n");
  EXPECT_EQ(second.status, 0) << second.Report();
  EXPECT_EQ(Below(Heights(Path("program/heights.txt")), 100), 0u) << second.Report();
  EXPECT_EQ(second.log.find("is kept in the file"), std::string::npos) << second.Report();
  EXPECT_NE(testkit::ReadFile(Path("program/PredefinedBrushes.ini")).find("\"Star\""), std::string::npos);
}

// A new preset named as a kept one ("Star", not offered in this data
// folder) is named afresh and the user told: the file keeps one of each.
TEST_F(RunnerDataFolderTest, NewPresetNeverTakesAKeptName) {
  DefaultBrushIn("first");
  std::filesystem::create_directories(Path("program"));
  testkit::WriteFile(Path("program/PredefinedBrushes.ini"),
                     std::string(kBrushFileDeclarations) + MEMBER_INI_FILE_HEADER + kStarPreset + kRoundPreset);
  const testkit::ChildRun run = Run(
      "data ../first\n"
      "terrain 64 1000 64 8 8 100\n"
      "start\n"
      "command Landrik 1\n"
      "click panel 2132\n"
      "answer input Star\n"
      "click panel 2119\n"
      "answer input Round\n"
      "click panel 2119\n"
      "click panel 2120\n");
  EXPECT_EQ(run.status, 0) << run.Report();
  EXPECT_NE(run.err.find("The brush file keeps a brush named \"Star\" whose bitmap is not in this data folder.\n"
                         "The new brush is named \"Star000\"."),
            std::string::npos)
      << run.Report();
  const std::string saved = testkit::ReadFile(Path("program/PredefinedBrushes.ini"));
  auto count = [&saved](const std::string& name) {
    const std::string line = "brush_name( \"" + name + "\")";
    size_t n = 0;
    for (size_t at = saved.find(line); at != std::string::npos; at = saved.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Star"), 1u) << saved;
  EXPECT_EQ(count("Star000"), 1u) << saved;
  EXPECT_EQ(count("Round"), 2u) << saved;  // an offered preset's name may be taken again
  EXPECT_EQ(run.err.find("Round\" whose"), std::string::npos) << run.Report();
}

// A level's data folder without the default brush: the editor's own is
// used; with neither, the user is told once and strokes change nothing.
TEST_F(RunnerDataFolderTest, DefaultBrushFromTheEditorsData) {
  std::filesystem::create_directories(Path("level"));
  std::filesystem::create_directories(Path("empty"));
  const std::string stroke =
      "start\n"
      "command Landrik 1\n"
      "click panel 2132\n"
      + StrokeAt("32 32") +
      "write-heights heights.txt\n";
  const char kTold[] = "The default brush .\\data\\brushes\\round.png cannot be loaded";
  struct Case {
    const char* lines;
    bool changes;
  } cases[] = {
      {"data ../level\nterrain 64 1000 64 8 8 100\n", true},
      {"data ../level\neditor-data ../empty\nterrain 64 1000 64 8 8 100\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const testkit::ChildRun run = Run(c.lines + stroke);
    EXPECT_EQ(run.status, 0) << run.Report();
    const std::vector<float> heights = Heights(Path("program/heights.txt"));
    ASSERT_EQ(heights.size(), 81u) << run.Report();
    EXPECT_EQ(Below(heights, 100) < 81u, c.changes) << run.Report();
    const size_t told = run.err.find(kTold);
    EXPECT_EQ(told != std::string::npos, !c.changes) << run.Report();
    if (told != std::string::npos) {
      EXPECT_EQ(run.err.find(kTold, told + 1), std::string::npos) << run.Report();
    }
  }
}

// Strokes over the far edge of a 33 x 33 map, where the edge vertices lie on
// the last block's border: undo and redo touch only blocks that exist.
TEST_F(RunnerDataFolderTest, FarEdgeStrokeUndoneAndRedone) {
  DefaultBrushIn("data");
  const testkit::ChildRun run = Run(
      "data ../data\n"
      "terrain 64 1000 64 32 32 100\n"
      "start\n"
      "command Landrik 1\n"
      "click panel 2132\n"
      "text panel 2128 16\n"
      + StrokeAt("63 63") +
      "write-heights stroke.txt\n"
      "click panel 2117\n"
      "write-heights undone.txt\n"
      "click panel 2118\n"
      "write-heights redone.txt\n");
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::vector<float> stroke = Heights(Path("program/stroke.txt"));
  ASSERT_EQ(stroke.size(), 33u * 33u) << run.Report();
  EXPECT_GT(stroke.back(), 100.0f);  // the far corner
  EXPECT_EQ(Below(Heights(Path("program/undone.txt")), 100), 33u * 33u);
  EXPECT_EQ(Heights(Path("program/redone.txt")), stroke);
  EXPECT_EQ(run.err.find("no block"), std::string::npos) << run.Report();
}

// The panel's mask (2193) with the data folder apart: the chosen file is
// the mask; one that does not load is logged and turns the mask off.
TEST_F(LandrikPanelTest, MaskChosenApartFromTheProgramFolder) {
  host->dataPath = "levels/one/";
  MakeTerrain(64);
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  view->UpdateBrushControls();
  std::filesystem::create_directories(Path("levels/one/masks"));
  WriteGreyPng(Path("levels/one/masks/half.png"), 8, 8, std::vector<uint8_t>(64, 200));
  testkit::WriteFile(Path("levels/one/masks/bad.png"), "\x89PNG\r\n\x1a\n not a picture");
  struct Case {
    const char* file;
    bool loaded;
  } cases[] = {{"half.png", true}, {"bad.png", false}, {"half.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testkit::ClearDebugOutput();
    headless::QueueFileDialogScript({{}, Path(std::string("levels/one/masks/") + c.file), true});
    Press(IDC_MASK_BROWSE);
    const bool checked = Control(IDC_MASK)->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
    EXPECT_EQ(checked, c.loaded);
    EXPECT_EQ(brush->IsMaskEnabled(), c.loaded);
    EXPECT_EQ(static_cast<CLandrikBrush*>(brush)->GetMaskImage() != nullptr, c.loaded);
    EXPECT_EQ(Text(IDC_MASK_NAME), c.loaded ? c.file : "");
    if (c.loaded) {
      EXPECT_STREQ(brush->GetMaskPath(), (std::string("levels/one/masks/") + c.file).c_str());
    } else {
      EXPECT_NE(testkit::DebugOutput().find("[CLandrikBrush::LoadMask] cannot load mask levels/one/masks/bad.png"),
                std::string::npos)
          << testkit::DebugOutput();
    }
  }
}

}  // namespace
}  // namespace testing_landrik
