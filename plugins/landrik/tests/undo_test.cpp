// The terrain undo: changes split into 32-cell blocks, undo and redo
// through the terrain's block writes.
#include "plugins/landrik/tests/plugin_fixture.h"
#include "plugins/landrik/undo/landrik_undo_manager.h"

namespace testing_landrik {
namespace {

// The block that receives a change, and the change's coordinates inside that block.
struct Block {
  int bx, bz, x, z;
  bool operator==(const Block& o) const { return bx == o.bx && bz == o.bz && x == o.x && z == o.z; }
};

// A vertex on a multiple of 32 also goes to the lower block at local 32. (64, 96) lands in (2,3)
// at (0,0), in (1,3) at x 32, in (2,2) at z 32 and in (1,2) at (32,32). At 0 there is no lower
// block, and 31 is inside one block.
TEST(LandrikUndo, BorderVerticesJoinTheLowerBlocks) {
  struct Case {
    int x, z;
    std::vector<Block> blocks;
  } cases[] = {
      {64, 96, {{2, 3, 0, 0}, {1, 3, 32, 0}, {2, 2, 0, 32}, {1, 2, 32, 32}}},
      {0, 0, {{0, 0, 0, 0}}},
      {32, 5, {{1, 0, 0, 5}, {0, 0, 32, 5}}},
      {31, 31, {{0, 0, 31, 31}}},
  };
  for (const Case& c : cases) {
    CLandrikUndoManager undo;
    // One change at (x, z) with heights 1 and 2, added as a single entry.
    undo.Add({SHeightChange{c.x, c.z, 1, 2}});
    ASSERT_EQ(undo.Entries().size(), 1u);
    std::vector<Block> blocks;
    for (const auto& block : undo.Entries()[0].blocks)
      for (const SHeightChange& change : block.changes)
        blocks.push_back({block.blockX, block.blockZ, change.x, change.z});
    EXPECT_EQ(blocks, c.blocks) << c.x << "," << c.z;
  }
}

class UndoStrokeTest : public LandrikPluginTest {
 protected:
  void Stroke(int x, int z) {
    IEditorModeManager* modes = host->GetModeManager();
    const POINT p{x, z};
    modes->OnMouseDown(0, 1, &p);
    modes->OnMouseMove(0, 1, &p, &p, &p);
    modes->OnMouseUp(0, 1, &p);
  }
  std::vector<float> Heights() { return scene().terrain()->heights; }
};

TEST_F(UndoStrokeTest, UndoAndRedoRestoreEveryHeight) {
  scene().CreateTerrain(64, 64, 64, 1000, 64, 100);
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  brush->SetExtent(24);
  plugin().EnableTerraforming(true);
  std::vector<std::vector<float>> states{Heights()};
  for (auto at : {std::pair<int, int>{20, 20}, {40, 33}, {63, 60}}) {  // the last over the far edge
    Stroke(at.first, at.second);
    states.push_back(Heights());
    // Each stroke must change some height, otherwise undo would prove nothing.
    EXPECT_NE(states.back(), states[states.size() - 2]);
  }
  ASSERT_EQ(plugin().Undo().Entries().size(), 3u);
  editorhost::Terrain* terrain = scene().terrain();
  // Undoes from the last stroke to the first, checking each earlier state.
  for (int i = 3; i > 0; --i) {
    plugin().Undo().MakeUndo(terrain);
    EXPECT_EQ(Heights(), states[i - 1]) << i;
  }
  for (int i = 1; i <= 3; ++i) {
    plugin().Undo().MakeRedo(terrain);
    EXPECT_EQ(Heights(), states[i]) << i;
  }
  plugin().Undo().MakeUndo(terrain);
  Stroke(10, 50);  // drops the undone stroke
  const std::vector<float> after = Heights();
  // The new stroke dropped the undone entry, so redo has nothing to apply. That leaves two old
  // entries plus the new one.
  plugin().Undo().MakeRedo(terrain);
  EXPECT_EQ(Heights(), after);
  EXPECT_EQ(plugin().Undo().Entries().size(), 3u);
  // A level-loaded event empties the history, so the following undo changes nothing.
  plugin().OnEvent(PLUGIN_EVENT_LEVEL_LOADED, nullptr);
  plugin().Undo().MakeUndo(terrain);
  EXPECT_EQ(Heights(), after);
  EXPECT_EQ(terrain->blockEntriesSkipped, 0);
  testkit::ClearDebugOutput();
  // A null terrain is only reported on the debug output.
  plugin().Undo().MakeUndo(nullptr);
  EXPECT_EQ(testkit::DebugOutput(), "[CLandrikUndoManager::MakeUndo] no terrain interface\r\n");
}

}  // namespace
}  // namespace testing_landrik
