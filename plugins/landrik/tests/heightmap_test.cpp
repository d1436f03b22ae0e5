// Height-map operations: resolution steps and changes, the backup, the
// writability warning, fitting under an object, saving and the STL action.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/crt/disk_write.h"
#include "editorhost/host_files.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/wnd.h"
#include "testkit/child_run.h"
#include "plugins/landrik/heightmap/height_map_data.h"
#include "plugins/landrik/heightmap/stl_action.h"
#include "plugins/landrik/tests/plugin_fixture.h"
#include "plugins/landrik/ui/landrik_view.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"
#include "shared/math/matrix4.h"

namespace testing_landrik {
namespace {

// Doubling turns a side of n vertices into 2(n-1)+1 and fills new vertices with averages: side 2
// becomes 3; row 0 is 0, 5, 10; the middle row is (0+20)/2=10, (0+10+20+30)/4=15, (10+30)/2=20;
// row 2 is 20, 25, 30.
TEST(LandrikHeightMap, DoublingAndHalvingSteps) {
  SHeightMapData two(2);
  two.heights = {0, 10, 20, 30};
  std::unique_ptr<SHeightMapData> doubled;
  IncreaseResolution(&two, &doubled);
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(doubled->side, 3u);
  EXPECT_EQ(doubled->heights, (std::vector<float>{0, 5, 10, 10, 15, 20, 20, 25, 30}));

  // A 65-vertex ramp whose height is the column number halves to 2(32)+1=33 vertices a side. The
  // expected corner value near 0.98 rather than 0 shows that halving blends neighbouring vertices
  // rather than taking every second one.
  SHeightMapData ramp(65);
  for (unsigned r = 0; r < 65; ++r)
    for (unsigned c = 0; c < 65; ++c) ramp.heights[r * 65 + c] = static_cast<float>(c);
  std::unique_ptr<SHeightMapData> halved;
  DecreaseResolution(&ramp, &halved);
  ASSERT_NE(halved, nullptr);
  EXPECT_EQ(halved->side, 33u);
  EXPECT_NEAR(halved->At(0, 0), 0.98485f, 1e-4);
  EXPECT_NEAR(halved->At(16, 7), 32.5f, 1e-4);
  // On a flat map every output vertex must equal the input level, so the blend's weights must add
  // up to one everywhere, the last row and column included; the 0 level also requires that nothing
  // is added to an all-zero map.
  for (float level : {100.0f, 0.0f}) {
    SHeightMapData flat(65);
    std::fill(flat.heights.begin(), flat.heights.end(), level);
    DecreaseResolution(&flat, &halved);
    ASSERT_NE(halved, nullptr);
    for (float h : halved->heights) ASSERT_EQ(h, level);  // no hole at the far edge
  }
  // Halving 33 would give 17, which is refused: the reason goes to the log and the output pointer
  // stays null.
  SHeightMapData small(33);
  std::unique_ptr<SHeightMapData> none;
  // Logging is switched on only while stdout is captured, so the message can be compared exactly
  // and other tests' output is not affected.
  Log_Open(true);
  testing::internal::CaptureStdout();
  DecreaseResolution(&small, &none);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[IPluginImpl::DecreaseResolution] cannot set resolution to 17 - terrain does not support such "
            "resolution.\n");
  Log_Open(false);
  EXPECT_EQ(none, nullptr);
}

// Builds terrains at a chosen vertex count and drives the plug-in's resolution change, returning
// what it logs.
class HeightMapTest : public LandrikPluginTest {
 protected:
  // A square terrain of n vertices a side whose heights are column numbers,
  // named "map.height" by "Environment".
  void MakeTerrain(unsigned n) {
    // CreateTerrain takes cell counts, so n vertices a side need n-1 cells; for example, 65
    // vertices means 64 cells.
    editorhost::Terrain* terrain = scene().CreateTerrain(n - 1, n - 1, 64, 100000, 64, 0);
    for (unsigned z = 0; z < n; ++z)
      for (unsigned x = 0; x < n; ++x) terrain->At(x, z) = static_cast<float>(x);
    // Without this name the change stops early with "plugin Environment is necessary", as the end
    // of the next test shows.
    host->environmentName = "map.height";
  }
  // The change's log output is returned as text; an empty string means nothing was logged.
  std::string ChangeTo(int target) {
    Log_Open(true);
    testing::internal::CaptureStdout();
    plugin().ChangeHeightMapResolution(target);
    const std::string console = testing::internal::GetCapturedStdout();
    Log_Open(false);
    return console;
  }
  // A relative path is resolved against the working directory, which is how the bare "map.height"
  // checks below are made.
  bool Exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
  }
};

// Each case starts from a new terrain of side `from`. Only steps that double or halve are allowed,
// so 101 (100 cells) can reach 201 or 51 but never 129, and that case is refused.
TEST_F(HeightMapTest, ResolutionChangesStepToTheTarget) {
  struct Case {
    unsigned from;
    int to;
    bool written;
    const char* console;
    const char* told;  // the message box, null for none
  } cases[] = {
      {65, 4097, true, "", nullptr},  // six doublings
      {4097, 33, true, "", nullptr},  // seven halvings
      {33, 17, false,
       "[IPluginImpl::DecreaseResolution] cannot set resolution to 17 - terrain does not support such "
       "resolution.\n",
       "The height map cannot be changed to 17x17: the terrain does not support it."},
      {65, 65, false, "", nullptr},
      {101, 129, false, "[IPluginImpl::ChangeHeightMapResolution] cannot reach resolution 129\n",
       "The height map cannot be changed to 129x129: it cannot be reached from the resolution in force."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    MakeTerrain(c.from);
    // The call log is cleared so that the counts below see only this case.
    host->calls.clear();
    headless::ClearMessageBoxes();
    // A refused change both logs its reason and shows a message box; an unchanged size (65 to 65)
    // does neither.
    EXPECT_EQ(ChangeTo(c.to), c.console);
    ASSERT_EQ(headless::MessageBoxes().size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(headless::MessageBoxes()[0].text, c.told);
    }
    EXPECT_EQ(Exists("map.height"), c.written);
    EXPECT_EQ(Count("Environment::OnRequest"), c.written ? 1u : 0u);  // code 17
    if (c.written) {
      // nx is a cell count, so one is added to compare it with the target's vertex count.
      EXPECT_EQ(scene().terrain()->nx + 1, static_cast<unsigned>(c.to));
      EXPECT_EQ(Count("IEditorApp::TerrainReplaced"), 1u);
      editorhost::HeightMap map;
      std::string error;
      ASSERT_TRUE(editorhost::ReadHeightMapFile("map.height", &map, &error)) << error;
      EXPECT_EQ(map.width, static_cast<unsigned>(c.to));
      // The written map and its backup are removed so that the next case does not find them and
      // get a backup chain it did not expect.
      std::remove("map.height");
      std::remove("map.height.bak");
    }
    // Heights are read once for every attempted change, including refused ones, and not at all
    // when the target equals the current size.
    EXPECT_EQ(Count("IEngineTerrain::ReadHeights"), c.from == static_cast<unsigned>(c.to) ? 0u : 1u);
  }
  // "Environment" missing, and a file the user keeps.
  MakeTerrain(65);
  // With no "Environment" name, the change is refused before anything is read.
  host->environmentName.reset();
  headless::ClearMessageBoxes();
  EXPECT_EQ(ChangeTo(129), "[IPluginImpl::ChangeHeightMapResolution] plugin Environment is necessary\n");
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "The height map cannot be changed to 129x129: the plug-in Environment is necessary.");
  host->environmentName = "map.height";
  // When the file needs the user's consent and the question is answered "no", the change stops
  // before the heights are read, and no map is written.
  host->filesNeedingConsent.insert("map.height");
  headless::ClearMessageBoxes();
  headless::QueueMessageBoxAnswer(IDNO);
  host->calls.clear();
  ChangeTo(129);
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);  // the question only
  EXPECT_EQ(Count("IEngineTerrain::ReadHeights"), 0u);
  EXPECT_FALSE(Exists("map.height"));
}

// A full disk: the old map stays under its name, the terrain keeps its
// size and the user is told; a written map keeps the old file's mode.
TEST_F(HeightMapTest, FailedWriteKeepsTheOldMapAndItsMode) {
  MakeTerrain(33);
  // A first change from 33 to 65 creates the map file that the rest of this test replaces.
  ChangeTo(65);
  const std::string old = testkit::ReadFile(Path("map.height"));
  // A mode other than the default, checked again once a later write succeeds.
  ASSERT_EQ(chmod(Path("map.height").c_str(), 0640), 0);
  headless::ClearMessageBoxes();
  headless::FailWritesAfter(static_cast<int64_t>(old.size()) + 100);  // the backup fits, the new map not
  EXPECT_FALSE(plugin().ChangeHeightMapResolution(129));
  headless::FailWritesAfter(-1);
  // Both the map and its backup hold the old content, so the failed write never replaced the map
  // under its name.
  EXPECT_EQ(testkit::ReadFile(Path("map.height")), old);
  EXPECT_EQ(testkit::ReadFile(Path("map.height.bak")), old);
  // The terrain keeps its 65 vertices, since a failed save leaves it unchanged.
  EXPECT_EQ(scene().terrain()->nx + 1, 65u);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Failed to save height map map.height.\nThe old map is kept.");

  // With the write limit lifted, the same change succeeds and the new file keeps the 0640 mode set
  // above.
  EXPECT_TRUE(plugin().ChangeHeightMapResolution(129));
  EXPECT_EQ(scene().terrain()->nx + 1, 129u);
  struct stat st;
  ASSERT_EQ(stat(Path("map.height").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The backup cannot be written (a full disk): nothing is written, the map,
// the earlier backup, the terrain and the undo history stay, and the user
// is told.
TEST_F(HeightMapTest, BackupThatCannotBeMadeStopsTheChange) {
  MakeTerrain(33);
  ChangeTo(65);
  // A known earlier backup shows whether the failed change moved it to "map.height.1.bak"; it must
  // not.
  testkit::WriteFile(Path("map.height.bak"), "earlier backup");
  const std::string old = testkit::ReadFile(Path("map.height"));
  // One stroke puts an entry in the undo history, so the test can check that a failed change keeps
  // that entry.
  UseBrush("RelativeHeightFunction");
  plugin().EnableTerraforming(true);
  plugin().OnMouseDown(0, MK_LBUTTON, CPoint(32, 32), 0, 0);
  plugin().OnMouseMove(0, MK_LBUTTON, CPoint(32, 32), CPoint(32, 32), CPoint(0, 0));
  plugin().OnMouseUp(0, MK_LBUTTON, CPoint(32, 32), 0, 0);
  ASSERT_EQ(plugin().Undo().Entries().size(), 1u);
  const std::vector<float> heights = scene().terrain()->heights;
  headless::ClearMessageBoxes();
  host->calls.clear();
  // 100 bytes are too few for the backup, so the change fails at its first write.
  headless::FailWritesAfter(100);
  EXPECT_FALSE(plugin().ChangeHeightMapResolution(33));
  headless::FailWritesAfter(-1);
  EXPECT_EQ(testkit::ReadFile(Path("map.height")), old);
  EXPECT_EQ(testkit::ReadFile(Path("map.height.bak")), "earlier backup");
  EXPECT_FALSE(Exists("map.height.1.bak"));
  EXPECT_EQ(scene().terrain()->heights, heights);
  // Neither WriteHeightMap nor TerrainReplaced is called, so the engine terrain is left untouched.
  EXPECT_EQ(Count("IEngineTerrain::WriteHeightMap"), 0u);
  EXPECT_EQ(Count("IEditorApp::TerrainReplaced"), 0u);
  EXPECT_EQ(plugin().Undo().Entries().size(), 1u);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "The height map cannot be changed to 33x33: its backup map.height.bak cannot be written.");
  // With room on the disk the change is made; the backup keeps the old
  // map's permission bits, as the new map does.
  ASSERT_EQ(chmod(Path("map.height").c_str(), 0600), 0);
  EXPECT_TRUE(plugin().ChangeHeightMapResolution(33));
  EXPECT_EQ(testkit::ReadFile(Path("map.height.bak")), old);
  // Once a change succeeds, the earlier backup moves to the first free numbered name and the old
  // map takes "map.height.bak".
  EXPECT_EQ(testkit::ReadFile(Path("map.height.1.bak")), "earlier backup");
  // A successful change empties the undo history that the failed one kept.
  EXPECT_TRUE(plugin().Undo().Entries().empty());
  for (const char* file : {"map.height", "map.height.bak"}) {
    struct stat st;
    ASSERT_EQ(stat(Path(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}

// "Save as..." on a full disk tells the user and leaves the file it was to replace.
TEST_F(HeightMapTest, SaveAsOnAFullDiskIsTold) {
  // A terrain with no "Environment" name, saved only through the panel's "Save as..." button.
  scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
  testkit::WriteFile(Path("saved.height"), "old map");
  // This command opens the panel, whose button is then clicked.
  plugin().OnCommand(3, CMD_TERRAIN_PANEL);
  ASSERT_NE(plugin().Panel(), nullptr);
  headless::ClearMessageBoxes();
  // The scripted dialog answers with this path and confirms.
  headless::QueueFileDialogScript({{}, Path("saved.height"), true});
  // A 10-byte limit makes the save fail almost at once.
  headless::FailWritesAfter(10);
  ui::Driver driver;
  driver.Click(plugin().Panel()->GetDlgItem(IDC_SAVE_HEIGHT_MAP_AS), 2, 2);
  headless::FailWritesAfter(-1);
  EXPECT_EQ(testkit::ReadFile(Path("saved.height")), "old map");
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "Failed to save height map " + Path("saved.height") + ".\nThe file is unchanged.");
  // With room the same button writes it.
  headless::QueueFileDialogScript({{}, Path("saved.height"), true});
  driver.Click(plugin().Panel()->GetDlgItem(IDC_SAVE_HEIGHT_MAP_AS), 2, 2);
  EXPECT_NE(testkit::ReadFile(Path("saved.height")), "old map");
  // The successful save adds no message box, so the count stays at the one from the failed save.
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

// Changes in a row: the map before each change becomes "map.height.bak",
// whose earlier content moves to the first free "map.height.<n>.bak".
TEST_F(HeightMapTest, EveryReplacedMapIsKept) {
  MakeTerrain(65);
  // The file gets text that is easy to recognise, and the first change moves that text into the
  // backup as it stands.
  testkit::WriteFile(Path("map.height"), "the first map");
  ChangeTo(129);
  EXPECT_EQ(testkit::ReadFile(Path("map.height.bak")), "the first map");
  const std::string second = testkit::ReadFile(Path("map.height"));
  // The second change pushes "the first map" out of "map.height.bak" into "map.height.1.bak".
  ChangeTo(65);
  EXPECT_EQ(testkit::ReadFile(Path("map.height.bak")), second);
  EXPECT_EQ(testkit::ReadFile(Path("map.height.1.bak")), "the first map");
  const std::string third = testkit::ReadFile(Path("map.height"));
  // The user's own file takes "map.height.2.bak", so the next free name is ".3.bak" and this file
  // must not be overwritten.
  testkit::WriteFile(Path("map.height.2.bak"), "the user's own");
  // The debug output is cleared so the comparison below sees only the third change's report.
  testkit::ClearDebugOutput();
  ChangeTo(129);
  EXPECT_EQ(testkit::ReadFile(Path("map.height.bak")), third);
  EXPECT_EQ(testkit::ReadFile(Path("map.height.1.bak")), "the first map");
  EXPECT_EQ(testkit::ReadFile(Path("map.height.2.bak")), "the user's own");
  EXPECT_EQ(testkit::ReadFile(Path("map.height.3.bak")), second);
  EXPECT_EQ(scene().terrain()->nx + 1, 129u);
  EXPECT_EQ(testkit::DebugOutput(),
            "[IPluginImpl::ChangeHeightMapResolution] map.height.bak kept as map.height.3.bak\r\n");
}

// The panel's resolution choice in the runner, the data folder apart from
// the program folder: the old map is found, backed up and replaced there.
TEST_F(HeightMapTest, RunnerChangesTheResolutionInTheDataFolder) {
  ASSERT_EQ(mkdir(Path("program").c_str(), 0755), 0);
  const std::vector<float> flat(33 * 33, 0.0f);
  // A flat 33 x 33 map is encoded, so its bytes can be compared later with the backup.
  const std::vector<uint8_t> old = editorhost::EncodeHeightMap(flat.data(), 33, 33);
  testkit::WriteFile(Path("data/map.height"), std::string(old.begin(), old.end()));
  // The script puts the data folder next to the program folder. The panel choice with index 1
  // leads to 65 x 65 here, as the width check below shows.
  testkit::WriteFile(Path("program/run.script"),
                     "data ../data\n"
                     "terrain 64 1000 64 32 32 0\n"
                     "environment map.height\n"
                     "start\n"
                     "command Landrik 1\n"
                     "choose panel 2138 1\n");
  // The child runs from the program folder, so any file written relative to the working directory
  // would land there, not in the data folder.
  const testkit::ChildRun run = testkit::RunChild(Path("program"), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  EXPECT_EQ(testkit::ReadFile(Path("data/map.height.bak")), std::string(old.begin(), old.end()));
  editorhost::HeightMap map;
  std::string error;
  ASSERT_TRUE(editorhost::ReadHeightMapFile(Path("data/map.height"), &map, &error)) << error;
  EXPECT_EQ(map.width, 65u);
  // No map is written next to the program.
  EXPECT_FALSE(Exists(Path("program/map.height").c_str()));
}

// In the runner: a map sculpted and saved at 129 x 129, then changed up and
// down again with the first change's backup already there; the saved map,
// the first one and the one in between are each got back.
TEST_F(HeightMapTest, RunnerKeepsEveryMapOfChangesInARow) {
  // Trace of the run: going to 129 backs up the first map. The sculpted map is saved over
  // map.height and as sculpted.height. Going to 257 makes the sculpted map the backup and moves
  // the first map to ".1.bak". That result is saved as up.height. Going back to 129 makes
  // up.height's content the backup and moves the sculpted map to ".2.bak".
  ASSERT_EQ(mkdir(Path("program").c_str(), 0755), 0);
  const std::vector<float> flat(33 * 33, 0.0f);
  const std::vector<uint8_t> first = editorhost::EncodeHeightMap(flat.data(), 33, 33);
  testkit::WriteFile(Path("data/map.height"), std::string(first.begin(), first.end()));
  testkit::WriteFile(Path("program/run.script"),
                     "data ../data\n"
                     "terrain 64 1000 64 32 32 0\n"
                     "environment map.height\n"
                     "start\n"
                     "command Landrik 1\n"
                     "choose panel 2138 2\n"  // 129
                     "click panel 2132\n"
                     "mouse down 0 32 32\nmouse move 0 32 32\nmouse up 0 32 32\n"
                     "answer file ../data/map.height\n"
                     "command Landrik 2\n"
                     "answer file ../data/sculpted.height\n"
                     "command Landrik 2\n"
                     "choose panel 2138 3\n"  // 257
                     "answer file ../data/up.height\n"
                     "command Landrik 2\n"
                     "choose panel 2138 2\n");  // 129
  const testkit::ChildRun run =
      testkit::RunChild(Path("program"), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::string sculpted = testkit::ReadFile(Path("data/sculpted.height"));
  editorhost::HeightMap map;
  std::string error;
  ASSERT_TRUE(editorhost::ReadHeightMapFile(Path("data/sculpted.height"), &map, &error)) << error;
  EXPECT_EQ(map.width, 129u);
  // A height above zero shows the stroke changed the flat map before it was saved.
  EXPECT_GT(*std::max_element(map.heights.begin(), map.heights.end()), 0.0f);
  EXPECT_EQ(testkit::ReadFile(Path("data/map.height.1.bak")), std::string(first.begin(), first.end()));
  EXPECT_EQ(testkit::ReadFile(Path("data/map.height.2.bak")), sculpted);
  EXPECT_EQ(testkit::ReadFile(Path("data/map.height.bak")), testkit::ReadFile(Path("data/up.height")));
  ASSERT_TRUE(editorhost::ReadHeightMapFile(Path("data/map.height"), &map, &error)) << error;
  EXPECT_EQ(map.width, 129u);
  // The child's stderr must not hold any refusal message.
  EXPECT_EQ(run.err.find("cannot be changed"), std::string::npos) << run.Report();
}

TEST_F(HeightMapTest, ReadOnlyMapIsReported) {
  MakeTerrain(33);
  host->dataPath = dir();
  testkit::WriteFile(Path("map.height"), "x");
  // Read-only permission makes the map unwritable when terraforming is switched on.
  ASSERT_EQ(chmod(Path("map.height").c_str(), 0444), 0);
  host->SetMainTitle("level1.map - Vozura");
  UseBrush("BlurFunction");
  const size_t boxes = headless::MessageBoxes().size();
  plugin().EnableTerraforming(true);
  // Enabling terraforming with the unwritable map adds exactly one warning.
  ASSERT_EQ(headless::MessageBoxes().size(), boxes + 1);
  EXPECT_EQ(headless::MessageBoxes().back().text,
            "Height map file " + Path("map.height") + " could not be opened for writing.\nChanges won't be saved.");
  // Write permission is given back to the file.
  chmod(Path("map.height").c_str(), 0644);
}

// The terrain has 8 cells of 8 units a side. The model's box spans -12 to 12 around x=z=32, so it
// covers x and z from 20 to 44, that is, vertices 3 to 5. Its lower face is at 155-5=150, and the
// vertices under it are set to 145.
TEST_F(HeightMapTest, TerrainFitsUnderAModel) {
  scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
  // With nothing selected, nothing is fitted and no debug lines are made.
  plugin().FitTerrainUnderObject();  // nothing selected
  EXPECT_TRUE(plugin().DebugLines().empty());
  editorhost::SceneObject* plain = scene().AddSceneObject("plain", "Thing", editorhost::KIND_OBJECT);
  // An object that is not a model is ignored in the same way.
  host->SelectObject(plain, 0, 0);
  plugin().FitTerrainUnderObject();
  EXPECT_TRUE(plugin().DebugLines().empty());
  editorhost::SceneObject* model = scene().AddSceneObject("model", "Model", editorhost::KIND_MODEL);
  const float box[6] = {-12, -5, -12, 12, 5, 12};
  std::copy(box, box + 6, model->box);
  Matrix4 at;
  const Vector3 position{32, 155, 32};
  at.SetTranslation(&position);
  model->SetMatrix(at, 0);
  host->ClearSelection();
  host->SelectObject(model, 0, 0);
  plugin().FitTerrainUnderObject();
  for (int z = 0; z <= 8; ++z)
    for (int x = 0; x <= 8; ++x) {
      const bool under = x >= 3 && x <= 5 && z >= 3 && z <= 5;
      EXPECT_EQ(scene().terrain()->At(x, z), under ? 145 : 100) << x << "," << z;
    }
  // There is one debug line for each of the 3 x 3 changed vertices; each is 1000 tall, the
  // terrain's height scale, and has colour component 1 set.
  ASSERT_EQ(plugin().DebugLines().size(), 9u);
  for (const SDebugLine& line : plugin().DebugLines()) {
    EXPECT_EQ(line.colour[1], 1);
    EXPECT_EQ(line.to.y - line.from.y, 1000);
  }
  // The frame run by the host draws all nine lines.
  const editorhost::FrameRecord frame = host->RunFrame();
  EXPECT_EQ(frame.lines.size(), 9u);
}

TEST_F(HeightMapTest, StlActionAsksAndHandsThePathOver) {
  IEditorAction* action = host->FindAction("Export terrain to STL format");
  ASSERT_NE(action, nullptr);
  // Flag 2 is set and flag 4 is not.
  EXPECT_EQ(action->TestFlags(2), 2);
  EXPECT_EQ(action->TestFlags(4), 0);
  std::unique_ptr<IEditorAction> clone(action->Clone());
  // A clone reports ID -1.
  EXPECT_EQ(clone->GetID(), -1);
  headless::ClearFileDialogs();
  // Without a terrain, Process returns 0 before any file dialog opens.
  EXPECT_EQ(action->Process(nullptr, nullptr), 0);  // no terrain: no dialog
  EXPECT_TRUE(headless::FileDialogs().empty());
  scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
  // A cancelled dialog also makes Process return 0 without exporting.
  headless::QueueFileDialogScript({{}, "", false});
  EXPECT_EQ(action->Process(nullptr, nullptr), 0);
  CTaviskFileDialog probe(FALSE);
  // A confirmed path returns 1 and leads to exactly one export, whose call arguments contain the
  // chosen file name.
  headless::QueueFileDialogScript({{}, probe.GetProgramDir() + "/t.stl", true});
  EXPECT_EQ(action->Process(nullptr, nullptr), 1);
  EXPECT_EQ(scene().terrain()->stlExports, 1);
  bool found = false;
  for (const auto& call : host->calls)
    if (call.op == "IEngineTerrain::ExportSTL") found = call.args.find("t.stl") != std::string::npos;
  EXPECT_TRUE(found);
  const auto& dialog = headless::FileDialogs().back();
  // The dialog was opened with both bits 2 and 4 set.
  EXPECT_EQ(dialog.flags & 6, 6u);
}

TEST_F(HeightMapTest, SaveHeightMapAsksForAName) {
  scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
  headless::QueueFileDialogScript({{}, Path("saved.height"), true});
  // The command asks for a name through the dialog and writes the map to the answered path.
  plugin().OnCommand(3, CMD_SAVE_HEIGHT_MAP);
  EXPECT_TRUE(Exists(Path("saved.height").c_str()));
  // A cancelled dialog with an empty name makes SaveHeightMap return false.
  headless::QueueFileDialogScript({{}, "", false});
  EXPECT_FALSE(plugin().SaveHeightMap(""));
}

}  // namespace
}  // namespace testing_landrik
