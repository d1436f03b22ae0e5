// The stroke: buffers, clamped writes into the terrain, the changed cells
// handed to the undo manager, the painter fade and the refusals.
#include <cmath>

#include "plugins/landrik/tests/landrik_fixture.h"

namespace testing_landrik {
namespace {

// Nine equal heights, one 3 by 3 block of vertices.
const std::vector<float> k9(float v) { return std::vector<float>(9, v); }

TEST_F(LandrikTest, RelativeHeightStepWritesOnceAndRecordsRowOrder) {
  MakeTerrain();
  MakeBrush(new CRelativeHeightFunction());
  // A delta of 50 at power 0.5 gives +25, so the vertices 3 to 5 go from 100 to 125.
  SetAttribute("Delta height", 50.0f);
  brush->SetPower(0.5f);
  ASSERT_TRUE(Press(32, 32));
  Move(32, 32);
  EXPECT_EQ(Block(3, 5, 3, 5), k9(125));
  EXPECT_EQ(SetHeightsCalls(), 1u);
  // The changed box spans x 24 to 40 (vertex 3 to 5 at 8 units each) and starts at the new height
  // 125.
  const MinMaxBox box = scene().terrain()->changedBoxes[0];
  EXPECT_EQ(box.min.x, 24);
  EXPECT_EQ(box.max.z, 40);
  EXPECT_EQ(box.min.y, 125);
  // Each further step proposes 125 again, which the buffer already holds, so there is no second
  // write.
  for (int i = 0; i < 4; ++i) Move(32, 32);
  EXPECT_EQ(Block(3, 5, 3, 5), k9(125));
  EXPECT_EQ(SetHeightsCalls(), 1u);  // the same proposal changes nothing
  EXPECT_EQ(Block(2, 6, 2, 2), std::vector<float>(5, 100));
  Release(32, 32);
  // The release hands one entry of nine changes to the undo manager, in row order with x varying
  // fastest: i % 3 gives x and i / 3 gives z.
  ASSERT_EQ(undo.entries.size(), 1u);
  const std::vector<SHeightChange>& changes = undo.entries[0];
  ASSERT_EQ(changes.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(changes[i].x, 3 + static_cast<int>(i % 3));
    EXPECT_EQ(changes[i].z, 3 + static_cast<int>(i / 3));
    EXPECT_EQ(changes[i].source, 100);
    EXPECT_EQ(changes[i].destination, 125);
  }
  EXPECT_FALSE(stroke->IsInProgress());
}

TEST_F(LandrikTest, WrittenHeightsAreClampedToTheTerrain) {
  struct Case {
    float height, expected;
  } cases[] = {{2000, 1000}, {-50, 0}, {300, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    MakeTerrain();
    MakeBrush(new CSetHeightFunction());
    SetAttribute("Height", c.height);
    ASSERT_TRUE(Press(32, 32));
    Move(32, 32);
    EXPECT_EQ(Block(3, 5, 3, 5), k9(c.expected));
    // Vertex 6,4 lies outside the brush.
    EXPECT_EQ(scene().terrain()->At(6, 4), 100);
    Release(32, 32);
  }
}

// Fade 32: the second step lies 16 from the first, so it works at half weight.
TEST_F(LandrikTest, FadeWeakensStepsAlongTheStroke) {
  MakeTerrain();
  MakeBrush(new CSetHeightFunction());
  SetAttribute("Height", 300.0f);
  brush->SetFadeFactor(32);
  ASSERT_TRUE(Press(32, 32));
  Move(32, 32);
  EXPECT_EQ(Block(3, 5, 3, 5), k9(300));
  // Centred on column 6, the half-weight step takes columns 6 and 7 from 100 to 200, while column
  // 5 keeps the 300 of the first step.
  Move(48, 32);
  for (int z = 3; z <= 5; ++z) {
    EXPECT_EQ(Block(3, 7, z, z), (std::vector<float>{300, 300, 300, 200, 200})) << z;
  }
  EXPECT_EQ(Block(3, 7, 2, 2), std::vector<float>(5, 100));
}

TEST_F(LandrikTest, HolesAreNeverChangedAndFadeEndsTheStroke) {
  MakeTerrain();
  MakeBrush(new CRelativeHeightFunction());
  SetAttribute("Delta height", 100.0f);
  // Vertex 1,1 is the terrain's hole (-1); the other eight vertices of the block change, and the
  // hole stays.
  ASSERT_TRUE(Press(8, 8));
  Move(8, 8);
  Release(8, 8);
  EXPECT_EQ(scene().terrain()->At(1, 1), -1);
  EXPECT_EQ(scene().terrain()->At(0, 0), 200);
  ASSERT_EQ(undo.entries.size(), 1u);
  EXPECT_EQ(undo.entries[0].size(), 8u);

  MakeTerrain();
  // With the width 8, each step touches only the vertex under the cursor.
  MakeBrush(new CRelativeHeightFunction(), 8);
  SetAttribute("Delta height", 100.0f);
  brush->SetFadeFactor(16);
  undo.Clear();
  ASSERT_TRUE(Press(8, 32));
  Move(8, 32);
  // Fade 16: column 1 gets full weight (+100), column 2 at distance 8 gets half (+50), and column
  // 3 at distance 16 has no weight left, so the stroke ends without changing it and records only
  // two changes.
  Move(16, 32);
  Move(24, 32);
  Release(24, 32);
  EXPECT_EQ(Block(1, 3, 4, 4), (std::vector<float>{200, 150, 100}));
  ASSERT_EQ(undo.entries.size(), 1u);
  EXPECT_EQ(undo.entries[0].size(), 2u);
}

// A press off the terrain starts the fade at the first move that lands on it,
// not at a point of an earlier stroke.
TEST_F(LandrikTest, FadeStartsAtTheFirstPickOfTheStroke) {
  MakeTerrain();
  MakeBrush(new CRelativeHeightFunction(), 8);
  SetAttribute("Delta height", 100.0f);
  brush->SetFadeFactor(16);
  // This earlier stroke leaves its point at 56,56; a fade measured from there would leave vertex
  // 1,4 alone.
  ASSERT_TRUE(Press(56, 56));
  Move(56, 56);
  Release(56, 56);
  // The pick at 8,32 is the stroke's first on the terrain, so it works at full weight: 100 + 100 =
  // 200.
  ASSERT_TRUE(Press(500, 500));  // off the terrain
  Move(8, 32);
  Release(8, 32);
  EXPECT_EQ(scene().terrain()->At(1, 4), 200);
}

TEST_F(LandrikTest, StartRefusalsLeaveTheRunningStrokeAlone) {
  MakeTerrain();
  MakeBrush(new CRelativeHeightFunction());
  // A second stroke object shows that refused starts neither log anything else nor leave it in
  // progress.
  CTerrainModification other;
  const POINT p{32, 32};
  struct Case {
    IEngineTerrain* terrain;
    ILandrikBrush* brush;
    const char* text;
  } cases[] = {
      {nullptr, brush.get(), "[CTerrainModification::Start] terrain set to NULL\r\n"},
      {scene().terrain(), nullptr, "[CTerrainModification::Start] brush set to NULL\r\n"},
  };
  for (const Case& c : cases) {
    testkit::ClearDebugOutput();
    EXPECT_FALSE(other.Start(0, &p, 0, c.terrain, c.brush));
    EXPECT_EQ(testkit::DebugOutput(), c.text);
    EXPECT_FALSE(other.IsInProgress());
  }
  ASSERT_TRUE(Press(32, 32));
  testkit::ClearDebugOutput();
  // A start on a stroke already in progress is refused, and the running stroke keeps its brush.
  EXPECT_FALSE(stroke->Start(0, &p, 0, scene().terrain(), brush.get()));
  EXPECT_EQ(testkit::DebugOutput(), "[CTerrainModification::Start] already in progress\r\n");
  EXPECT_TRUE(stroke->IsInProgress());
  EXPECT_EQ(stroke->GetBrush(), brush.get());

  // Degenerate terrains: no cells along an axis, no size.
  struct Terrain {
    unsigned nx, nz;
    float sizeX;
  } terrains[] = {{0, 8, 64}, {8, 0, 64}, {8, 8, 0}, {8, 8, NAN}};
  for (const Terrain& t : terrains) {
    editorhost::Terrain* terrain = MakeTerrain();
    terrain->nx = t.nx;
    terrain->nz = t.nz;
    terrain->size[0] = t.sizeX;
    testkit::ClearDebugOutput();
    EXPECT_FALSE(other.Start(0, &p, 0, terrain, brush.get()));
    EXPECT_EQ(testkit::DebugOutput(), "[CTerrainModification::Start] failed to initialize buffers\r\n");
    EXPECT_FALSE(other.IsInProgress());
  }

  testkit::ClearDebugOutput();
  // End without a start only logs.
  other.End(0, &p, 0, &undo);
  EXPECT_EQ(testkit::DebugOutput(), "[CTerrainModification::End] modification not in progress\r\n");
}

TEST_F(LandrikTest, StrokeWithoutChangeAddsNoUndoEntry) {
  MakeTerrain();
  MakeBrush(new CRelativeHeightFunction());
  // A press and release with no move runs no step, so there is no write and no undo entry.
  ASSERT_TRUE(Press(32, 32));
  Release(32, 32);
  EXPECT_TRUE(undo.entries.empty());
  EXPECT_EQ(SetHeightsCalls(), 0u);
  EXPECT_EQ(Block(0, 8, 0, 8)[0], 100);
}

TEST_F(LandrikTest, HeightAccessChecksIndices) {
  MakeTerrain();
  MakeBrush(new CRelativeHeightFunction());
  ASSERT_TRUE(Press(32, 32));
  // 8 cells give 9 vertices per row, so the indices 0 to 8 are valid; 9 and -1 return -1 and log.
  EXPECT_EQ(stroke->GetBufferSizeX(), 9);
  EXPECT_EQ(stroke->GetSrcHeight(1, 1), -1);  // the hole
  EXPECT_EQ(stroke->GetSrcHeight(8, 8), 100);
  testkit::ClearDebugOutput();
  EXPECT_EQ(stroke->GetSrcHeight(9, 0), -1);
  EXPECT_EQ(stroke->GetDstHeight(0, -1), -1);
  // The buffer write caps 5000 at the terrain's 1000 but keeps -7 below 0.
  stroke->SetDstHeight(2, 2, 5000);
  EXPECT_EQ(stroke->GetDstHeight(2, 2), 1000);
  stroke->SetDstHeight(2, 2, -7);
  EXPECT_EQ(stroke->GetDstHeight(2, 2), -7);
  EXPECT_EQ(stroke->GetSrcHeight(2, 2), 100);
  // Buffer writes stay in the buffer until a step writes into the terrain.
  EXPECT_EQ(scene().terrain()->At(2, 2), 100);  // the engine is not touched
  EXPECT_EQ(testkit::DebugOutput(),
            "[CTerrainModification::GetSrcHeight] invalid indices\r\n"
            "[CTerrainModification::GetDstHeight] invalid indices\r\n");
  MinMaxBox extents;
  stroke->GetTerrainExtents(&extents);
  EXPECT_EQ(extents.max.x, 64);
  EXPECT_EQ(extents.max.y, 1000);
}

TEST_F(LandrikTest, VertexListsFollowTheBox) {
  editorhost::Terrain* terrain = MakeTerrain();
  CVertDataSet set;
  struct Case {
    MinMaxBox box;
    int first, count;
  } cases[] = {
      {{{24, 0, 24}, {40, 0, 40}}, 3 + 3 * 9, 9},
      {{{0.5f, 0, 0}, {7.9f, 0, 64}}, -1, 0},  // no column between
      {{{40, 0, 0}, {24, 0, 64}}, -1, 0},      // minimum above maximum
      {{{-100, 0, -100}, {1e30f, 0, 16}}, 0, 27},
      {{{NAN, 0, 0}, {64, 0, 64}}, -1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set.Initialize(terrain, &c.box));
    ASSERT_EQ(static_cast<int>(set.candidates.size()), c.count);
    if (c.count) {
      EXPECT_EQ(set.candidates[0].ix + 9 * set.candidates[0].iz, c.first);
    }
  }
  MinMaxBox all{{0, 0, 0}, {64, 0, 64}};
  ASSERT_TRUE(set.Initialize(terrain, &all));
  const float* buffer = terrain->heights.data();
  // Of the 81 vertices, 80 become valid; the hole at ix 1 stays a candidate.
  set.SetData(&buffer, 9, 9);
  EXPECT_EQ(set.valid.size(), 80u);
  ASSERT_EQ(set.candidates.size(), 1u);  // the hole stays a candidate
  EXPECT_EQ(set.candidates[0].ix, 1);
  const MinMaxBox extents = CVertDataSet::GetExtentsFromVerts(&set.valid);
  EXPECT_EQ(extents.max.x, 64);
  EXPECT_EQ(extents.min.y, 100);
  const std::vector<SVertData> none;
  // An empty vertex list gives a maximum of -1.
  EXPECT_EQ(CVertDataSet::GetExtentsFromVerts(&none).max.z, -1);
  EXPECT_FALSE(set.Initialize(nullptr, &all));
}

}  // namespace
}  // namespace testing_landrik
