// Strokes and the terrain undo under a memory limit, through the plug-in's
// mouse slots: a stroke whose buffers cannot be had is refused and told,
// an undo record that cannot be kept gives up the oldest records, and no
// exception leaves the plug-in. A program of its own (memory_limit.h).
#include <new>
#include <string>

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

// Each case: strokes recorded before, then a stroke under a limit that
// leaves `spare` of one stroke's record; the records after it and the lines.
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
  } cases[] = {
      {"the oldest record goes", 3, 0.5, 3,
       "[CLandrikUndoManager::Add] out of memory: the oldest stroke can no longer be undone\r\n"},
      {"no record is left for it", 1, 1.5, 0,
       "[CTerrainModification::StoreUndoInformation] out of memory: the undo history is cleared\r\n"
       "[CLandrikUndoManager::Add] out of memory: the stroke cannot be undone\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plugin().Undo().Clear();
    for (int i = 0; i < c.before; ++i) Stroke();
    ASSERT_EQ(Undo().Entries().size(), size_t(c.before));
    const float applied = Centre();
    testkit::ClearDebugOutput();
    testkit::LimitNewMemory(peak - static_cast<int64_t>(c.spare * static_cast<double>(record)));
    Stroke();
    testkit::LimitNewMemory(-1);
    EXPECT_EQ(testkit::DebugOutput(), c.lines);
    EXPECT_GT(Centre(), applied);  // the stroke stays
    EXPECT_TRUE(headless::MessageBoxes().empty());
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
