// The test editor's tree and grass managers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "editorhost/editor_host.h"
#include "editorhost/vegetation.h"
#include "testkit/testkit.h"

using editorhost::EditorHost;

namespace {

// Builds a transform whose translation is (x, y, z). The tests place trees with it, and AddTree
// picks each tree's grid cell from that translation.
Matrix4 At(float x, float y, float z) {
  Matrix4 m;
  m.SetTranslation(x, y, z);
  return m;
}

// A terrain of 400 x 400 under a tree grid of 4 x 4 cells of 100 and a
// grass grid of 4 x 4 cells of 100, both from (0, 0).
class VegetationTest : public testkit::DataDirTest {
 protected:
  // The cell counts are set before CreateTerrain because the grids are built from them. The first
  // test checks the result: 400 / 4 gives cells of 100.
  void SetUp() override {
    DataDirTest::SetUp();
    host.scene().treeCellsX = host.scene().treeCellsZ = 4;
    host.scene().grassCellsPerSide = 4;
    host.scene().CreateTerrain(4, 4, 400, 50, 400, 0);
    trees = host.scene().GetTreeManager();
    grass = host.scene().GetGrassManager();
  }
  // Walks the cell's singly linked chain from first through next and returns the instance
  // addresses in chain order. The tests compare this order against the order in which instances
  // were added or removed.
  std::vector<EngineTreeInstance*> Chain(int cell) {
    std::vector<EngineTreeInstance*> out;
    for (EngineTreeNode* node = trees->grid.cells[cell].first; node; node = node->next) out.push_back(&node->inst);
    return out;
  }
  EditorHost host;
  IEngineTreeManager* trees = nullptr;
  IEngineGrassManager* grass = nullptr;
};

TEST_F(VegetationTest, ManagersAreReachableAndMayBeSwitchedOff) {
  IEngineLevel* level = host.scene().GetLevel();
  EXPECT_EQ(level->GetTreeManager(), trees);
  EXPECT_EQ(level->GetGrassManager(), grass);
  EXPECT_NE(level->GetFilmTable(), nullptr);
  EXPECT_EQ(trees->grid.countX, 4);
  EXPECT_FLOAT_EQ(trees->grid.cellSizeZ, 100.0f);
  // The inverse cell size is stored ready-made: 1 / 100 = 0.01.
  EXPECT_FLOAT_EQ(trees->grid.invCellSizeX, 0.01f);
  EXPECT_EQ(grass->side, 4);
  // Grass cells are indexed column + row * 4, so cell 5 is column 1, row 1, with its origin at
  // (100, 100).
  EXPECT_FLOAT_EQ(grass->cells[5].originX, 100.0f);
  EXPECT_FLOAT_EQ(grass->cells[5].originZ, 100.0f);
  // These switches hide the managers and the film table from both the level and the scene
  // accessors without destroying them.
  host.scene().hasTreeManager = host.scene().hasGrassManager = host.scene().hasFilmTable = false;
  EXPECT_EQ(level->GetTreeManager(), nullptr);
  EXPECT_EQ(host.scene().GetGrassManager(), nullptr);
  EXPECT_EQ(level->GetFilmTable(), nullptr);
}

// Grid bounds are strict. x = 0 and x = 400 both lie on the terrain's edge and are still refused.
// An unused type is refused quietly, while type 300 is also reported as a failure.
TEST_F(VegetationTest, AddTreeChecksTypeAndStrictGridBounds) {
  const int type = trees->FindTreeType("Data/Trees/oak.3da", true);
  ASSERT_EQ(type, 0);
  struct Case {
    const char* name;
    int type;
    float x;
    bool added;
    bool failure;
  };
  const Case cases[] = {
      {"on the origin line", type, 0, false, false},
      {"on the far edge", type, 400, false, false},
      {"inside", type, 150, true, false},
      {"unused type", 7, 150, false, false},
      {"type 300", 300, 150, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.failures.clear();
    // z = 50 is fixed, so for x = 150 the cell is column 150 * 0.01 = 1, row 0, which is index 1.
    const Matrix4 m = At(c.x, 0, 50);
    EngineTreeInstance* instance = trees->AddTree(c.type, &m, 1);
    EXPECT_EQ(instance != nullptr, c.added);
    EXPECT_EQ(!host.failures.empty(), c.failure);
    // Refused cases have no instance to inspect. An added instance starts with lighting 255 and
    // flags 0 and is the only entry in cell 1.
    if (!instance) continue;
    EXPECT_EQ(instance->lighting, 255);
    EXPECT_EQ(instance->flags, 0);
    EXPECT_EQ(Chain(1), std::vector<EngineTreeInstance*>{instance});  // cell (1, 0)
    EXPECT_EQ(trees->grid.cells[1].count, 1);
  }
}

TEST_F(VegetationTest, RemoveTreeKeepsTheChainAndRefusesUnknownPointers) {
  const int type = trees->FindTreeType("oak.3da", true);
  std::vector<EngineTreeInstance*> added;
  // All three positions fall in cell 1, so they share one chain.
  for (float x : {110.0f, 120.0f, 130.0f}) {
    const Matrix4 m = At(x, 0, 10);
    added.push_back(trees->AddTree(type, &m, 0));
  }
  // New nodes are appended at the tail, so the chain keeps insertion order.
  EXPECT_EQ(Chain(1), added);  // insertion order
  trees->RemoveTree(added[1]);
  EXPECT_EQ(Chain(1), (std::vector<EngineTreeInstance*>{added[0], added[2]}));
  EXPECT_EQ(trees->grid.cells[1].count, 2);
  EXPECT_TRUE(host.failures.empty());

  // An instance the manager never handed out and one already removed are each reported once, and
  // neither changes the chain or the count.
  EngineTreeInstance foreign{};
  trees->RemoveTree(&foreign);
  trees->RemoveTree(added[1]);  // already gone
  EXPECT_EQ(host.failures.size(), 2u);
  EXPECT_EQ(Chain(1), (std::vector<EngineTreeInstance*>{added[0], added[2]}));
  EXPECT_EQ(trees->CountInstances(type), 2);
  // Removing the tail, then adding: the chain stays whole and in order.
  trees->RemoveTree(added[2]);
  const Matrix4 m = At(140, 0, 10);
  EngineTreeInstance* last = trees->AddTree(type, &m, 0);
  EXPECT_EQ(Chain(1), (std::vector<EngineTreeInstance*>{added[0], last}));
}

// Instances are known by their address alone: across node blocks, never by
// an address inside a node, never after the grid is rebuilt, and a node the
// plug-in unlinked itself is forgotten without being handed out again.
TEST_F(VegetationTest, RemoveTreeKnowsLiveInstancesByAddress) {
  // The concrete manager exposes IsLive, which the interface does not.
  editorhost::TreeManager& own = host.scene().trees();
  const int type = trees->FindTreeType("oak.3da", true);
  std::vector<EngineTreeInstance*> added;
  // x runs 1 to 398 and z = 1 + (i * 7) % 398 does too, so every tree lands strictly inside the
  // terrain. The 9000 instances span several node blocks.
  for (int i = 0; i < 9000; ++i) {
    const Matrix4 m = At(1.0f + static_cast<float>(i % 398), 0, 1.0f + static_cast<float>(i * 7 % 398));
    added.push_back(trees->AddTree(type, &m, 0));
    ASSERT_NE(added.back(), nullptr);
  }
  // Returns true only when the removal produced exactly one failure, with the unknown-instance
  // message.
  auto unknown = [&](EngineTreeInstance* instance) {
    host.failures.clear();
    trees->RemoveTree(instance);
    return host.failures == std::vector<std::string>{"IEngineTreeManager::RemoveTree: unknown instance"};
  };
  for (size_t i : {size_t(0), size_t(5000), size_t(8999)}) {
    // Two near misses are tried for each instance: an address 4 bytes inside it, and the start of
    // its enclosing node. Both must be refused, because only the exact instance address counts,
    // and the total must stay 9000.
    EngineTreeInstance* inside = reinterpret_cast<EngineTreeInstance*>(reinterpret_cast<char*>(added[i]) + 4);
    EngineTreeInstance* node = reinterpret_cast<EngineTreeInstance*>(
        reinterpret_cast<char*>(added[i]) - offsetof(EngineTreeNode, inst));
    EXPECT_TRUE(unknown(inside)) << i;
    EXPECT_TRUE(unknown(node)) << i;
  }
  EXPECT_EQ(trees->CountInstances(type), 9000);

  host.failures.clear();
  // A removed instance is no longer live, and removing it again is refused. The next AddTree hands
  // the same node back.
  trees->RemoveTree(added[5000]);
  EXPECT_TRUE(host.failures.empty());
  EXPECT_FALSE(own.IsLive(added[5000]));
  EXPECT_TRUE(unknown(added[5000]));
  const Matrix4 again = At(200, 0, 200);
  EXPECT_EQ(trees->AddTree(type, &again, 0), added[5000]);  // the node is reused
  EXPECT_TRUE(own.IsLive(added[5000]));

  // Unlinked by hand from its cell's chain, then removed: no failure, and
  // the node stays out of use.
  EngineTreeCell& cell = trees->grid.cells[0];
  EngineTreeNode* first = cell.first;
  ASSERT_NE(first, nullptr);
  // The first node is unlinked behind the manager's back, with the count kept consistent.
  // RemoveTree then accepts it silently but does not return the node to the pool for reuse.
  cell.first = first->next;
  --cell.count;
  host.failures.clear();
  trees->RemoveTree(&first->inst);
  EXPECT_TRUE(host.failures.empty());
  EXPECT_FALSE(own.IsLive(&first->inst));
  const Matrix4 next = At(10, 0, 10);
  EXPECT_NE(trees->AddTree(type, &next, 0), &first->inst);

  // Rebuilding the terrain rebuilds the tree grid, so every earlier instance becomes dead. That
  // includes those on both sides of index 4096 and the last one.
  host.scene().CreateTerrain(4, 4, 400, 50, 400, 0);
  for (size_t i : {size_t(0), size_t(4095), size_t(4096), size_t(8999)}) {
    EXPECT_FALSE(own.IsLive(added[i])) << i;
    EXPECT_TRUE(unknown(added[i])) << i;
  }
  const Matrix4 fresh = At(150, 0, 150);
  // Only nodes handed out since the rebuild are live, so added[1]'s address is still unknown even
  // though its memory is reused.
  EngineTreeInstance* reborn = trees->AddTree(type, &fresh, 0);
  EXPECT_TRUE(own.IsLive(reborn));
  EXPECT_TRUE(unknown(added[1]));  // the next node of the first block, not handed out yet
}

TEST_F(VegetationTest, FindTreeTypeMatchesFileNamesAndFillsUp) {
  // Types match on the file name without its directory, ignoring case, whichever slash is used.
  // The second argument lets a missing name be added. The stored mesh name keeps the spelling
  // first given.
  EXPECT_EQ(trees->FindTreeType("a/Tree.3da", true), 0);
  EXPECT_EQ(trees->FindTreeType("tree.3DA", false), 0);
  EXPECT_EQ(trees->FindTreeType("b\\tree.3da", false), 0);
  EXPECT_STREQ(trees->types[0].meshName, "a/Tree.3da");
  EXPECT_EQ(trees->typesInUse, 1);
  // A lookup that is not allowed to add returns 255 when nothing matches.
  EXPECT_EQ(trees->FindTreeType("pine.3da", false), 255);
  // Records run 0-254: 255 is "no type", so the 256th type is refused.
  for (int i = 1; i < 255; ++i) ASSERT_EQ(trees->FindTreeType(("t" + std::to_string(i)).c_str(), true), i);
  testkit::ClearDebugOutput();
  EXPECT_EQ(trees->FindTreeType("one-too-many.3da", true), 255);
  EXPECT_EQ(trees->typesInUse, 255);
  EXPECT_FALSE(trees->types[255].inUse);
  EXPECT_NE(testkit::DebugOutput().find("the table holds 255 tree types; \"one-too-many.3da\" is not added"),
            std::string::npos);
  // Lookups of existing types still work after the table is full, and refusing an add is a debug
  // message, not a failure.
  EXPECT_EQ(trees->FindTreeType("t254", false), 254);
  EXPECT_TRUE(host.failures.empty());
  // The default model box, and a box from the mesh table.
  EXPECT_FLOAT_EQ(trees->types[0].model->box.max.y, 10.0f);
  auto* manager = static_cast<editorhost::TreeManager*>(trees);
  // Freeing slot 3 lets the next added type take it. The box is looked up by the lower-case file
  // name, so "x/BIG.3da" finds "big.3da".
  trees->RemoveTreeType(3);
  manager->modelBoxes["big.3da"] = {{-5, 0, -5}, {5, 30, 5}};
  EXPECT_EQ(trees->FindTreeType("x/BIG.3da", true), 3);
  EXPECT_FLOAT_EQ(trees->types[3].model->box.max.y, 30.0f);
}

TEST_F(VegetationTest, RemoveTreeTypeDropsInstancesAndFreesStrings) {
  const int type = trees->FindTreeType("oak.3da", true);
  const int other = trees->FindTreeType("pine.3da", true);
  for (float x : {50.0f, 250.0f}) {
    const Matrix4 m = At(x, 0, 50);
    ASSERT_NE(trees->AddTree(type, &m, 0), nullptr);
  }
  const Matrix4 m = At(60, 0, 60);
  EngineTreeInstance* kept = trees->AddTree(other, &m, 0);
  // The plug-in's way of setting names.
  free(trees->types[type].typeName);
  trees->types[type].typeName = _strdup("Oak");
  free(trees->types[type].meshName);
  trees->types[type].meshName = _strdup("Oak.3da");
  // Both oak trees, in cells 0 and 2, are dropped. The pine at (60, 60) stays alone in cell 0.
  trees->RemoveTreeType(type);
  EXPECT_EQ(trees->typesInUse, 1);
  EXPECT_EQ(trees->types[type].inUse, 0);
  EXPECT_EQ(trees->types[type].typeName, nullptr);
  EXPECT_EQ(trees->CountInstances(type), 0);
  EXPECT_EQ(Chain(0), std::vector<EngineTreeInstance*>{kept});
  // Removing a type that is not in use is reported as a failure.
  trees->RemoveTreeType(type);  // not in use any more
  EXPECT_EQ(host.failures.size(), 1u);
}

TEST_F(VegetationTest, PickTreeFindsTheNearerHitAndFitToTerrainSeatsTrees) {
  const int type = trees->FindTreeType("oak.3da", true);  // box (-1, 0, -1) - (1, 10, 1)
  const Matrix4 near = At(150, 0, 50), far = At(250, 0, 50);
  EngineTreeInstance* a = trees->AddTree(type, &near, 0);
  EngineTreeInstance* b = trees->AddTree(type, &far, 0);
  // PickTree returns the hit nearest the segment's start. Starting from x = 300 meets b's box at
  // 251 before a's box.
  EXPECT_EQ(trees->PickTree({300, 5, 50}, {100, 5, 50}, 0), b);
  EXPECT_EQ(trees->PickTree({100, 5, 50}, {300, 5, 50}, 0), a);
  // At y = 20 the segment passes above boxes 10 high, and a segment ending at 140 never reaches
  // a's box, which starts at 149.
  EXPECT_EQ(trees->PickTree({100, 20, 50}, {300, 20, 50}, 0), nullptr);  // above both
  EXPECT_EQ(trees->PickTree({100, 5, 50}, {140, 5, 50}, 0), nullptr);    // stops short

  auto& terrain = *host.scene().terrain();
  // The four vertices around a's position are raised to 20, so the height under a is 20 wherever
  // it is sampled. FitToTerrain moves a's translation y (row 3) there. A null terrain is one
  // failure.
  terrain.At(1, 0) = terrain.At(2, 0) = terrain.At(1, 1) = terrain.At(2, 1) = 20.0f;
  trees->FitToTerrain(&terrain);
  EXPECT_FLOAT_EQ(a->transform.m[3][1], 20.0f);
  trees->FitToTerrain(nullptr);
  EXPECT_EQ(host.failures.size(), 1u);
}

// Ray tests are blocked by tree boxes (through the transform, scale
// included) except by instances with flag 8, the one being sampled.
TEST_F(VegetationTest, RayTestsAreBlockedByTreesNotBeingSampled) {
  const int type = trees->FindTreeType("oak.3da", true);  // box (-1, 0, -1) - (1, 10, 1)
  const Matrix4 atA = At(150, 0, 50), atB = At(250, 0, 50);
  Matrix4 atTall = At(250, 0, 150);
  // Scaling doubles the box to (-2, 0, -2) to (2, 20, 2).
  atTall.Scale3x3(2);  // 20 high
  EngineTreeInstance* a = trees->AddTree(type, &atA, 1);
  EngineTreeInstance* b = trees->AddTree(type, &atB, 1);
  ASSERT_NE(trees->AddTree(type, &atTall, 1), nullptr);
  struct Case {
    const char* what;
    uint8_t flagsA, flagsB;
    Vector3 from, to;
    bool blocked;
    float hitX;
  } cases[] = {
      {"sampled A, B in the way", 8, 0, {150, 5, 50}, {350, 5, 50}, true, 249},
      {"both sampled", 8, 8, {150, 5, 50}, {350, 5, 50}, false, 0},
      {"A not flagged blocks where the segment leaves it", 0, 8, {150, 5, 50}, {350, 5, 50}, true, 151},
      {"over B", 8, 0, {150, 15, 50}, {350, 15, 50}, false, 0},
      {"B's height on the scaled tree", 8, 0, {150, 15, 150}, {350, 15, 150}, true, 248},
      {"stops short of B", 8, 0, {150, 5, 50}, {240, 5, 50}, false, 0},
  };
  // RayIntersects is only called between PrepareRayTests and FinishRayTests.
  host.PrepareRayTests(nullptr);
  for (const Case& c : cases) {
    a->flags = c.flagsA;
    b->flags = c.flagsB;
    RayQuery query;
    EXPECT_EQ(host.RayIntersects(c.from, c.to, &query), c.blocked) << c.what;
    if (!c.blocked) continue;
    // A tree hit reports no object, only a position.
    EXPECT_EQ(query.object, nullptr) << c.what;
    EXPECT_NEAR(query.position[0], c.hitX, 1e-3) << c.what;
  }
  // Without a tree manager trees block nothing.
  a->flags = 8;
  b->flags = 0;
  host.scene().hasTreeManager = false;
  RayQuery query;
  EXPECT_FALSE(host.RayIntersects({150, 5, 50}, {350, 5, 50}, &query));
  host.FinishRayTests();
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(VegetationTest, RemoveGrassTypeMovesTheLastTypeIntoTheGap) {
  // Types are numbered in the order they are added, starting at 0.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(grass->AddGrassType(), i);
  std::strcpy(grass->types[2].material, "clover");
  const Vector3 p = {10, 0, 10}, q = {20, 0, 30};
  grass->AddPatch(2, &p, 7);
  grass->AddPatch(2, &q, 9);
  grass->AddPatch(0, &p, 1);
  // Removing type 0 drops its patch and moves type 2, "clover", into slot 0. Its two patches are
  // relabelled type 0, and both lie in cell 0.
  grass->RemoveGrassType(0);
  EXPECT_EQ(grass->typeCount, 2);
  EXPECT_STREQ(grass->types[0].material, "clover");
  ASSERT_EQ(grass->cells[0].perType[0].count, 2);
  EXPECT_EQ(grass->cells[0].perType[0].patches[0].type, 0);
  EXPECT_EQ(grass->cells[0].perType[0].patches[1].scale, 9);
  // 255 counts every type. Type 1 is now empty because the old type 1 had no patches.
  EXPECT_EQ(grass->CountPatches(255), 2);
  EXPECT_EQ(grass->CountPatches(1), 0);
  grass->RemoveGrassType(2);
  EXPECT_EQ(host.failures.size(), 1u);
  // With 255 types in use the next add returns 255, meaning refused.
  for (int i = grass->typeCount; i < 255; ++i) grass->AddGrassType();
  EXPECT_EQ(grass->AddGrassType(), 255);
}

TEST_F(VegetationTest, PatchPositionsEncodeToSixteenBitsAndSizesFollowScale) {
  const int t = grass->AddGrassType();
  // The centre is column 1, row 2, so the cell is 1 + 2 * 4 = 9. Its offsets of 50 and 25 within
  // the cell of 100 are stored as 16-bit fractions: 0.5 and 0.25 of the range give 32768 and
  // 16384.
  const Vector3 centre = {100 + 50, 0, 200 + 25};
  grass->AddPatch(t, &centre, 128);
  const EngineGrassPatch& patch = grass->cells[1 + 2 * 4].perType[t].patches[0];
  EXPECT_EQ(patch.x, 32768);
  EXPECT_EQ(patch.z, 16384);
  EXPECT_EQ(patch.lighting, 255);
  std::vector<GrassPatchRef> found;
  grass->QueryPatches(&found, {150, 0, 225}, {1, 1, 1});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].patch, &patch);
  // The decoded position is within one 16-bit step, 100 / 65535, of the centre.
  EXPECT_TRUE(found[0].position.IsNear(centre, 100.0f / 65535.0f));

  const Vector3 outside = {-1, 0, 5};
  // x = -1 is off the grid. It is reported once and nothing is added.
  grass->AddPatch(t, &outside, 0);
  EXPECT_EQ(host.failures.size(), 1u);
  EXPECT_EQ(grass->CountPatches(t), 1);

  // The size is the base width and height times a factor running from 0.5 at scale 0 to 1.5 at
  // scale 255. That gives 2 * 0.5 = 1 and 4 * 1.5 = 6.
  grass->SetTypeSize(t, 2, 4, 0.5f, 1.5f);
  EXPECT_FLOAT_EQ(grass->types[t].sizeByScale[0].w, 1.0f);
  EXPECT_FLOAT_EQ(grass->types[t].sizeByScale[0].h, 2.0f);
  EXPECT_FLOAT_EQ(grass->types[t].sizeByScale[255].w, 3.0f);
  EXPECT_FLOAT_EQ(grass->types[t].sizeByScale[255].h, 6.0f);
  const std::string longName(400, 'm');
  // A long material name is cut to 259 characters.
  grass->SetTypeMaterial(t, longName.c_str());
  EXPECT_EQ(std::strlen(grass->types[t].material), 259u);
  grass->SetTypeMaterial(t, "grass.mat");
  grass->types[t].texRight = 0.5f;
  // A type matches only when both the material and its texture coordinates match, so texRight 0.5
  // matches but 1 does not.
  EXPECT_EQ(grass->FindGrassType("grass.mat", {0, 0}, {0.5f, 0}), t);
  EXPECT_EQ(grass->FindGrassType("grass.mat", {0, 0}, {1, 0}), 255);
}

TEST_F(VegetationTest, StalePatchReferencesAreRefusedWithoutChanges) {
  const int t = grass->AddGrassType();
  for (float x : {10.0f, 20.0f, 30.0f}) {
    const Vector3 p = {x, 0, 10};
    grass->AddPatch(t, &p, 1);
  }
  std::vector<GrassPatchRef> found;
  // The box spans x from 5 to 35, so it holds the patches at 10, 20 and 30.
  grass->QueryPatches(&found, {20, 0, 10}, {15, 5, 5});
  ASSERT_EQ(found.size(), 3u);
  const Vector3 more = {40, 0, 10};
  // References taken before this add are treated as stale. The whole batch is refused with one
  // failure and no patch removed.
  grass->AddPatch(t, &more, 2);  // the cell's patches may move
  std::vector<GrassPatchRef> stale = {found[1]};
  grass->RemovePatches(&stale);
  EXPECT_EQ(host.failures.size(), 1u);
  EXPECT_EQ(grass->CountPatches(t), 4);

  // Fresh references go all at once; the rest close up in order.
  found.clear();
  grass->QueryPatches(&found, {20, 0, 10}, {15, 5, 5});
  // Removing the first and third found patches, at x = 10 and 30, leaves x = 20 (scale 1) and x =
  // 40 (scale 2) in order.
  std::vector<GrassPatchRef> doomed = {found[0], found[2]};
  grass->RemovePatches(&doomed);
  ASSERT_EQ(grass->cells[0].perType[t].count, 2);
  EXPECT_EQ(grass->cells[0].perType[t].patches[0].scale, 1);
  EXPECT_EQ(grass->cells[0].perType[t].patches[1].scale, 2);
  // A reference with a null patch is refused as one failure.
  std::vector<GrassPatchRef> foreign = {{nullptr, {0, 0, 0}, 0}};
  grass->RemovePatches(&foreign);
  EXPECT_EQ(host.failures.size(), 2u);
}

}  // namespace
