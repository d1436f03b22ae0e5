// Strokes and the terrain undo under a memory limit, through the plug-in's
// mouse slots: a stroke whose buffers cannot be had is refused and told,
// steps that cannot be had are told once at the release, an undo record
// that cannot be kept gives up the oldest records, then the stroke's undo
// (told), and no exception leaves the plug-in. A program of its own
// (memory_limit.h).
#include <new>
#include <string>
#include <vector>

#include "testkit/memory_limit.h"
#include "plugins/landrik/tests/plugin_fixture.h"
#include "plugins/landrik/undo/landrik_undo_manager.h"

namespace testing_landrik {
namespace {

class MemoryLimitTest : public LandrikPluginTest {
 protected:
  void SetUp() override {
    LandrikPluginTest::SetUp();
    // 128 x 128 cells over 128 units: the default brush covers it all.
    terrain = scene().CreateTerrain(128, 128, 128, 100000, 128, 100);
    UseBrush("RelativeHeightFunction");
    plugin().EnableTerraforming(true);
    headless::ClearMessageBoxes();
    // What the host and the log keep during a stroke is held beforehand.
    host->calls.clear();
    host->calls.reserve(100000);
  }
  void TearDown() override {
    testkit::LimitNewMemory(-1);
    LandrikPluginTest::TearDown();
  }
  void Stroke() {
    plugin().OnMouseDown(0, MK_LBUTTON, CPoint(64, 64), 0, 0);
    plugin().OnMouseMove(0, MK_LBUTTON, CPoint(64, 64), CPoint(64, 64), CPoint(0, 0));
    plugin().OnMouseUp(0, MK_LBUTTON, CPoint(64, 64), 0, 0);
  }
  const CLandrikUndoManager& Undo() { return plugin().Undo(); }
  float Centre() { return terrain->At(64, 64); }

  editorhost::Terrain* terrain = nullptr;
};

TEST_F(MemoryLimitTest, StrokeWithoutItsBuffersIsRefusedAndTold) {
  testkit::ClearDebugOutput();
  testkit::LimitNewMemory(100000);  // two buffers of 129 x 129 floats need 133 KB
  Stroke();
  testkit::LimitNewMemory(-1);
  EXPECT_EQ(Centre(), 100.0f);
  EXPECT_TRUE(Undo().Entries().empty());
  EXPECT_NE(testkit::DebugOutput().find("[CTerrainModification::Start] failed to initialize buffers\r\n"),
            std::string::npos)
      << testkit::DebugOutput();
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "Not enough memory for a stroke on this terrain.\nThe terrain is unchanged.");
  EXPECT_TRUE(host->failures.empty()) << host->failures.front();
  // With the memory back the next stroke is made and recorded.
  Stroke();
  EXPECT_GT(Centre(), 100.0f);
  EXPECT_EQ(Undo().Entries().size(), 1u);
}

// A limit that holds the stroke's buffers but not a step's vertices of a
// brush 64 wide (4225 vertices, 100 KB): each such step is skipped, and the
// release tells the user once what was not made. The function keeps its
// vertex list, so the narrow steps at the corner come second.
TEST_F(MemoryLimitTest, StepsThatCannotBeHadAreToldOnce) {
  ILandrikBrush* brush = plugin().CurrentBrush();
  ASSERT_NE(brush, nullptr);
  brush->SetExtent(64);
  const char kSkipped[] = "[CTerrainModification::OnMouseMove] out of memory: the step is skipped\r\n";
  struct Case {
    const char* name;
    std::vector<CPoint> points;  // the press, the moves
    size_t skipped;
    bool changed;
    const char* told;
  } cases[] = {
      {"no step is made", {{64, 64}, {64, 64}, {70, 64}, {76, 64}}, 3, false,
       "Not enough memory for the stroke: the terrain is unchanged."},
      {"the corner is made, the middle not", {{0, 0}, {0, 0}, {2, 0}, {64, 64}}, 1, true,
       "Not enough memory for the whole stroke: some of its steps were not made."},
  };
  const int64_t buffers = 2 * 129 * 129 * int64_t{sizeof(float)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> before = terrain->heights;
    headless::ClearMessageBoxes();
    testkit::ClearDebugOutput();
    testkit::LimitNewMemory(buffers + 64 * 1024);
    plugin().OnMouseDown(0, MK_LBUTTON, c.points[0], 0, 0);
    for (size_t i = 1; i < c.points.size(); ++i)
      plugin().OnMouseMove(0, MK_LBUTTON, c.points[i], c.points[i], CPoint(0, 0));
    testkit::LimitNewMemory(-1);
    plugin().OnMouseUp(0, MK_LBUTTON, c.points.back(), 0, 0);
    const std::string lines = testkit::DebugOutput();
    size_t skipped = 0;
    for (size_t at = lines.find(kSkipped); at != std::string::npos; at = lines.find(kSkipped, at + 1)) ++skipped;
    EXPECT_EQ(skipped, c.skipped) << lines;
    EXPECT_EQ(terrain->heights != before, c.changed);
    EXPECT_EQ(Undo().Entries().size(), c.changed ? 1u : 0u);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, c.told);
    EXPECT_TRUE(host->failures.empty()) << host->failures.front();
    plugin().Undo().Clear();
  }
  // With the memory back a stroke is made in full, and nothing is told.
  headless::ClearMessageBoxes();
  const float centre = Centre();
  Stroke();
  EXPECT_GT(Centre(), centre);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Each case: strokes recorded before, then a stroke under a limit that
// leaves `spare` of one stroke's record; the records after it, the lines
// and what the user is told.
TEST_F(MemoryLimitTest, UndoRecordThatCannotBeKeptGivesUpTheOldest) {
  // A stroke unlimited, after a first one that sets up what strokes reuse:
  // the most it holds at once, and what its record keeps.
  Stroke();
  const int64_t before = testkit::NewMemoryHeld();
  testkit::ResetNewMemoryPeak();
  Stroke();
  const int64_t peak = testkit::NewMemoryPeak() - before;
  const int64_t record = testkit::NewMemoryHeld() - before;
  ASSERT_GT(record, 129 * 129 * 16);
  plugin().Undo().Clear();
  struct Case {
    const char* name;
    int before;
    double spare;  // of the record, below the stroke's peak
    size_t after;
    const char* lines;
    const char* told;  // null: nothing
  } cases[] = {
      {"the oldest record goes", 3, 0.5, 3,
       "[CLandrikUndoManager::Add] out of memory: the oldest stroke can no longer be undone\r\n", nullptr},
      {"no record is left for it", 1, 1.5, 0,
       "[CTerrainModification::StoreUndoInformation] out of memory: the undo history is cleared\r\n"
       "[CLandrikUndoManager::Add] out of memory: the stroke cannot be undone\r\n",
       "Not enough memory to record the stroke: it cannot be undone."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugin().Undo().Clear();
    for (int i = 0; i < c.before; ++i) Stroke();
    ASSERT_EQ(Undo().Entries().size(), size_t(c.before));
    const float applied = Centre();
    testkit::ClearDebugOutput();
    headless::ClearMessageBoxes();
    testkit::LimitNewMemory(peak - static_cast<int64_t>(c.spare * static_cast<double>(record)));
    Stroke();
    testkit::LimitNewMemory(-1);
    EXPECT_EQ(testkit::DebugOutput(), c.lines);
    EXPECT_GT(Centre(), applied);  // the stroke stays
    ASSERT_EQ(headless::MessageBoxes().size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(headless::MessageBoxes()[0].text, c.told);
    }
    ASSERT_EQ(Undo().Entries().size(), c.after);
    EXPECT_EQ(Undo().Position(), static_cast<int>(c.after));
    // Every record left undoes its own stroke (each raised the terrain by
    // the same step), back to the heights after those given up.
    IEngineTerrain* engine = plugin().GetTerrain();
    const float top = Centre(), step = top - applied;
    for (size_t i = 0; i <= c.after; ++i) plugin().Undo().MakeUndo(engine);  // one more: nothing
    EXPECT_FLOAT_EQ(Centre(), top - step * static_cast<float>(c.after));
    EXPECT_TRUE(host->failures.empty()) << host->failures.front();
  }
}

}  // namespace
}  // namespace testing_landrik
