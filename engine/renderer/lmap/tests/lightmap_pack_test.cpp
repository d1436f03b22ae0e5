// Patches at load: halving, uniform patches, packing into banks, the
// "no bank!" assertion, remapping of lightmap coordinates, uploads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/renderer/lmap/tests/lightmap_fixture.h"

namespace lightmap_test {
namespace {

// Bytes go in blue, green, red order, the order stored texels use, three bytes per texel.
std::string Texel(uint8_t b, uint8_t g, uint8_t r) { return std::string{char(b), char(g), char(r)}; }

// Inner texels all (40, 50, 60), border (1, 2, 3).
std::string UniformInner(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  // The outer ring of a w x h stored patch; for 10 x 6 the inner texels are x 1 to 8 and y 1 to 4,
  // 8 x 4 in all.
  const bool border = x == 0 || y == 0 || x + 1 == w || y + 1 == h;
  return border ? Texel(1, 2, 3) : Texel(40, 50, 60);
}

// Every texel different: (x, y, 9).
std::string Distinct(uint32_t x, uint32_t y) { return Texel(uint8_t(x), uint8_t(y), 9); }

// Texel (x, y) of bank `bank`.
std::string BankTexel(const CLightmapMgr& mgr, int bank, int x, int y) {
  const std::vector<uint8_t>& t = mgr.Banks()[bank]->texels;
  // A bank is kSize x kSize texels stored row by row, three bytes each: texel (19, 7) of a 1024
  // bank starts at byte (7 * 1024 + 19) * 3 = 21561.
  const size_t at = (size_t(y) * SLightmapBank::kSize + x) * 3;
  return std::string(t.begin() + at, t.begin() + at + 3);
}

TEST_F(LightmapTest, UniformPatchesBecomeOneTexel) {
  // Each case loads one patch of group 0 and checks whether it collapses to 1 x 1 and which colour
  // it keeps: with no inner texel (2 x 2, 2 x 5) it keeps stored texel (1, 1); a side below 2
  // keeps texel (0, 0) and logs a line; a non-uniform patch keeps its full stored size, border
  // included.
  const struct {
    const char* what;
    uint32_t w, h;
    std::function<std::string(uint32_t, uint32_t)> texel;
    bool uniform;
    uint32_t outW, outH;
    std::string colour;  // texel (0, 0) of the placed patch
    // Whether this case expects the "lightmap size < 2" line in the log.
    bool sizeLine;
  } cases[] = {
      {"2x2: no inner texel", 2, 2, Distinct, true, 1, 1, Texel(1, 1, 9), false},
      {"uniform 10x6", 10, 6, [](uint32_t x, uint32_t y) { return UniformInner(x, y, 10, 6); }, true, 1, 1,
       Texel(40, 50, 60), false},
      {"3x3: one inner texel", 3, 3, Distinct, true, 1, 1, Texel(1, 1, 9), false},
      {"2x5", 2, 5, Distinct, true, 1, 1, Texel(1, 1, 9), false},
      {"1x5", 1, 5, Distinct, true, 1, 1, Texel(0, 0, 9), true},
      {"5x1", 5, 1, Distinct, true, 1, 1, Texel(0, 0, 9), true},
      {"non-uniform 10x6", 10, 6,
       [](uint32_t x, uint32_t y) { return x == 8 && y == 4 ? Texel(41, 50, 60) : UniformInner(x, y, 10, 6); },
       false, 10, 6, Texel(1, 2, 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects its patch in bank 0, so the manager is initialised again before the load.
    mgr.Init(false);
    // The log grows across cases, so only what this case appends is compared.
    const std::string before = Log();
    // Body: one sub-mesh of one triangle, then one patch of face 0 in group 0.
    ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(c.w, c.h, {0}, 0, c.texel)), nullptr);
    const SLightmapPatch& p = mgr.Patches().at(0);
    EXPECT_EQ(p.uniform, c.uniform);
    EXPECT_EQ(p.width, c.outW);
    EXPECT_EQ(p.height, c.outH);
    EXPECT_EQ(p.bank, 0);
    EXPECT_EQ(BankTexel(mgr, 0, p.x, p.y), c.colour);
    EXPECT_EQ(Log().substr(before.size()),
              c.sizeLine ? "CLightmapMgr::LoadEntity(..): lightmap size < 2. file: models/box.3da:Box\r\n" : "");
  }
}

TEST(LightmapPatch, HalvingAveragesTwoByTwoBlocksTruncated) {
  // Worked block x 0-1, y 0-1: blue 0 + 10 + 1 + 11 = 22, / 4 = 5.5, kept as 5; green 255, 254,
  // 255, 254 gives 254; red 0, 0, 0, 1 gives 0.
  std::vector<uint8_t> texels;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 6; ++x) {
      texels.push_back(static_cast<uint8_t>(10 * x + y));  // 2x2 sums end in .5 or .25: truncated
      texels.push_back(static_cast<uint8_t>(255 - x));
      texels.push_back(static_cast<uint8_t>(x * y));
    }
  SLightmapPatch p;
  p.width = 6;
  p.height = 4;
  p.texels = texels.data();
  // Halve works in place on the buffer that texels points to, writing the halved rows at its
  // start.
  p.Halve();
  ASSERT_EQ(p.width, 3u);
  ASSERT_EQ(p.height, 2u);
  const std::vector<uint8_t> expected = {
      // row 0: blocks x 0-1, 2-3, 4-5 of rows 0-1
      5, 254, 0, 25, 252, 1, 45, 250, 2,
      // row 1: rows 2-3
      7, 254, 1, 27, 252, 6, 47, 250, 11};
  // The result occupies the first 3 x 2 texels, 18 bytes, of the buffer.
  EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 18), expected);

  // Sides of 1 stay 1.
  std::vector<uint8_t> column;
  // Blue runs 0, 10, 20, 30, 40 down a 1 x 5 column.
  for (uint8_t y = 0; y < 5; ++y) column.insert(column.end(), {uint8_t(y * 10), 0, 0});
  SLightmapPatch thin;
  thin.width = 1;
  thin.height = 5;
  thin.texels = column.data();
  thin.Halve();
  EXPECT_EQ(thin.width, 1u);
  // Height 5 halves to 2: rows 0-1 give (0 + 10) / 2 = 5, rows 2-3 give 25, row 4 is dropped;
  // width 1 is not halved.
  EXPECT_EQ(thin.height, 2u);
  EXPECT_EQ(std::vector<uint8_t>(column.begin(), column.begin() + 6), (std::vector<uint8_t>{5, 0, 0, 25, 0, 0}));
  // The second halving gives (5 + 25) / 2 = 15 at 1 x 1; the third finds both sides 1 and leaves
  // the texel as it is.
  thin.Halve();
  thin.Halve();
  EXPECT_EQ(thin.width, 1u);
  EXPECT_EQ(thin.height, 1u);
  EXPECT_EQ(std::vector<uint8_t>(column.begin(), column.begin() + 3), (std::vector<uint8_t>{15, 0, 0}));
}

TEST_F(LightmapTest, ReductionHalvesBeforeTheUniformTest) {
  // 8 x 6 halves to 4 x 3: inner texels (1, 1) and (2, 1) differ.
  mgr.SetReductionCount(1);
  // One reduction halves the 8 x 6 source to 4 x 3 before the uniform check; its inner texels
  // differ, so the patch stays 4 x 3.
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(8, 6, {0}, 0, Distinct)), nullptr);
  const SLightmapPatch& p = mgr.Patches()[0];
  EXPECT_FALSE(p.uniform);
  EXPECT_EQ(p.width, 4u);
  EXPECT_EQ(p.height, 3u);
  // Texel (2, 1) averages source columns 4-5 and rows 2-3: (4.5, 2.5, 9) truncated.
  EXPECT_EQ(BankTexel(mgr, 0, p.x + 2, p.y + 1), Texel(4, 2, 9));

  // Many halvings stop at 1 x 1.
  mgr.Init(false);
  // Forty halvings of a 1 x 5 patch end at 1 x 1, never at a side of 0.
  mgr.SetReductionCount(40);
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(1, 5, {0}, 0, Distinct)), nullptr);
  EXPECT_EQ(mgr.Patches()[0].width, 1u);
  EXPECT_EQ(mgr.Patches()[0].height, 1u);
}

TEST_F(LightmapTest, ARunIsPackedTallestFirstByTheSplitRule) {
  // Heights 4, 8, 8, 2 (the last uniform: one texel).
  Bytes body;
  // Split rule in a 1024 bank, tallest first: the first 10 x 8 cuts a 1024 x 8 strip and lands at
  // (0, 0), the second at (10, 0); 10 x 4 splits the 10 x 8 cell at (20, 0), taking its top and
  // leaving (20, 4) for the uniform 1 x 1.
  body.U32(1).Triangle().U32(4);
  for (const uint32_t h : {4u, 8u, 8u, 2u}) body.Patch(10, h, {0}, 0, Distinct);
  ASSERT_NE(LoadBody(body), nullptr);
  const auto& p = mgr.Patches();
  // Expected corners in file order: height 4, the two of height 8, then the uniform one.
  const std::pair<int, int> expected[] = {{20, 0}, {0, 0}, {10, 0}, {20, 4}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p[i].bank, 0);
    EXPECT_EQ(std::make_pair(p[i].x, p[i].y), expected[i]);
  }
  // Texels went to the bank row by row.
  EXPECT_EQ(BankTexel(mgr, 0, 10 + 9, 7), Distinct(9, 7));
  EXPECT_EQ(BankTexel(mgr, 0, 20 + 3, 3), Distinct(3, 3));
  EXPECT_EQ(mgr.Banks().size(), 1u);
  // Placing texels marks the bank dirty for upload.
  EXPECT_TRUE(mgr.Banks()[0]->dirty);
}

TEST(LightmapPacker, ExactFitTakesTheWholeAndFullPackersFail) {
  // A 1024 x 1024 request exactly fills the root, leaving no free rectangle, so any later insert
  // fails.
  LightmapPacker whole(1024, 1024);
  int x = -1, y = -1;
  EXPECT_TRUE(whole.Insert(1024, 1024, &x, &y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
  EXPECT_EQ(whole.FreeCount(), 0u);
  EXPECT_FALSE(whole.Insert(1, 1, &x, &y));

  // A strip split along its longer leftover, then the second child.
  LightmapPacker strip(10, 4);
  // Trace on the 10 x 4 strip: 4 x 4 leaves dw 6 and dh 0, a vertical cut, so it lands at (0, 0)
  // with a free 6 x 4 at (4, 0); 6 x 2 there leaves dw 0, dh 2, a horizontal cut, so it goes to
  // (4, 0) and the next 6 x 2 exactly fills (4, 2).
  const struct {
    int w, h;
    bool fits;
    int x, y;
  } inserts[] = {{4, 4, true, 0, 0}, {6, 2, true, 4, 0}, {6, 2, true, 4, 2}, {1, 1, false, 0, 0}};
  for (const auto& c : inserts) {
    // The trace label encodes the size, 602 for 6 x 2.
    SCOPED_TRACE(c.w * 100 + c.h);
    ASSERT_EQ(strip.Insert(c.w, c.h, &x, &y), c.fits);
    if (c.fits) {
      EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y));
    }
  }
  EXPECT_EQ(strip.FreeCount(), 0u);

  // Sides of 0, below 0 or past 16 bits place nothing; a cleared packer
  // nothing either.
  LightmapPacker bank(1024, 1024);
  // Rejected sizes leave the packer as it was, the root still its single free rectangle.
  for (const auto& size : {std::make_pair(0, 4), std::make_pair(4, 0), std::make_pair(-1, 4), std::make_pair(4, 65536)})
    EXPECT_FALSE(bank.Insert(size.first, size.second, &x, &y));
  EXPECT_EQ(bank.FreeCount(), 1u);
  // After Clear the packer has no free rectangle at all, so even 1 x 1 fails.
  bank.Clear();
  EXPECT_FALSE(bank.Insert(1, 1, &x, &y));
  EXPECT_EQ(bank.FreeCount(), 0u);
}

// The split rule written plainly, without skipping subtrees.
struct PlainNode {
  // A node has both children or none; only leaves hold a placement or free space.
  std::unique_ptr<PlainNode> child[2];
  int x = 0, y = 0, width = 0, height = 0;
  bool used = false;

  PlainNode* Insert(int w, int h) {
    // Inner node: try the first child, then the second; this order fixes which free rectangle the
    // packer must pick.
    if (child[0]) {
      if (PlainNode* n = child[0]->Insert(w, h)) return n;
      return child[1]->Insert(w, h);
    }
    // A used leaf, or one too small on either side, refuses.
    if (used || width < w || height < h) return nullptr;
    // An exact fit takes the leaf without splitting.
    if (width == w && height == h) {
      used = true;
      return this;
    }
    const int dw = width - w, dh = height - h;
    child[0] = std::make_unique<PlainNode>();
    child[1] = std::make_unique<PlainNode>();
    // Cut across the smaller leftover: if dw <= dh, a full-width top strip of height h and the
    // rest below, else a full-height left column of width w and the rest to its right; 1000 x 1000
    // in 1024 x 1024 has dw = dh = 24, giving a 1024 x 1000 strip and a 1024 x 24 row.
    if (dw <= dh) {
      *child[0] = Rect(x, y, width, h);
      *child[1] = Rect(x, y + h, width, dh);
    } else {
      *child[0] = Rect(x, y, w, height);
      *child[1] = Rect(x + w, y, dw, height);
    }
    // The first child matches the request on one side, so this call fits exactly or cuts once more
    // along the other axis.
    return child[0]->Insert(w, h);
  }
  // Counts unused leaves, the free rectangles the packer's FreeCount must equal.
  size_t FreeLeaves() const {
    if (child[0]) return child[0]->FreeLeaves() + child[1]->FreeLeaves();
    return used ? 0 : 1;
  }
  // A fresh unused leaf covering the given rectangle.
  static PlainNode Rect(int x, int y, int w, int h) {
    PlainNode n;
    n.x = x, n.y = y, n.width = w, n.height = h;
    return n;
  }
};

// w x h sizes from a seeded sequence.
std::vector<std::pair<int, int>> Sizes(int count, const std::function<std::pair<int, int>(uint32_t)>& size) {
  std::vector<std::pair<int, int>> sizes;
  uint32_t seed = 7;
  for (int i = 0; i < count; ++i) {
    // Linear congruential step modulo 2^32 through uint32 wrap-around; from seed 7 the first value
    // is 3429651764, so every run sees the same sizes.
    seed = seed * 1103515245 + 12345;
    sizes.push_back(size(seed));
  }
  return sizes;
}

TEST(LightmapPacker, PlacesLikeThePlainRule) {
  // Runs of 8 patches of sides 2 to 30, tallest first, as a file's runs come.
  std::vector<std::pair<int, int>> runs =
      Sizes(4000, [](uint32_t seed) { return std::make_pair(2 + int(seed >> 8) % 29, 2 + int(seed >> 16) % 29); });
  // 4000 is a multiple of 8, so every run of 8 stays inside the vector; stable sort by height,
  // tallest first.
  for (auto run = runs.begin(); run != runs.end(); run += 8)
    std::stable_sort(run, run + 8, [](const auto& a, const auto& b) { return a.second > b.second; });
  const auto mixed = [](uint32_t seed) {
    // The top two bits pick the shape: kind 0 up to 200 wide, kind 1 up to 150 tall, the rest at
    // most 24 x 20.
    const int kind = (seed >> 28) & 3;
    return std::make_pair(kind == 0 ? 1 + int(seed >> 8) % 200 : 1 + int(seed >> 8) % 24,
                          kind == 1 ? 1 + int(seed >> 16) % 150 : 1 + int(seed >> 16) % 20);
  };
  const struct {
    const char* what;
    int side;
    std::vector<std::pair<int, int>> sizes;
    // A mix placing fewer than this would barely exercise the packer.
    int minPlaced;
  } mixes[] = {
      {"mostly small, some thin, a few large", 1024, Sizes(3000, mixed), 2000},
      // Fills the square up: free rectangles are used up block by block.
      {"tiny until full", 128,
       Sizes(5000, [](uint32_t seed) { return std::make_pair(1 + int(seed >> 8) % 9, 1 + int(seed >> 16) % 7); }),
       800},
      {"runs tallest first", 1024, runs, 3000},
  };
  for (const auto& mix : mixes) {
    SCOPED_TRACE(mix.what);
    PlainNode plain = PlainNode::Rect(0, 0, mix.side, mix.side);
    LightmapPacker packer(mix.side, mix.side);
    int placed = 0;
    for (size_t i = 0; i < mix.sizes.size(); ++i) {
      const auto [w, h] = mix.sizes[i];
      const PlainNode* want = plain.Insert(w, h);
      int x = -1, y = -1;
      // The packer must accept exactly when the plain rule does, and at the same corner; the index
      // of the first mismatch is printed.
      ASSERT_EQ(packer.Insert(w, h, &x, &y), want != nullptr) << i;
      if (!want) continue;
      ++placed;
      ASSERT_EQ(std::make_pair(x, y), std::make_pair(want->x, want->y)) << i;
    }
    EXPECT_GT(placed, mix.minPlaced);
    // Every free rectangle is kept, none twice.
    EXPECT_EQ(packer.FreeCount(), plain.FreeLeaves());
  }
}

TEST_F(LightmapTest, AWholeBankPatchTakesTheRoot) {
  // A non-uniform 1024 x 1024 patch fills bank 0's root exactly.
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(1024, 1024, {0}, 0, Distinct)), nullptr);
  EXPECT_EQ(mgr.Patches()[0].bank, 0);
  EXPECT_EQ(mgr.Banks()[0]->packer.FreeCount(), 0u);
}

TEST_F(LightmapTest, ARunNoBankHoldsRaisesTheAssertionAndStaysUnplaced) {
  // Answers go to the message boxes in queue order; the load is expected to raise two.
  headless::QueueMessageBoxAnswer(IDIGNORE);
  headless::QueueMessageBoxAnswer(IDNO);
  // 1000 x 1000 leaves a 24-wide column and a 24-high row: 1000 x 30 fits no
  // bank beside it.
  Bytes body;
  // The 1000 x 1000 patch has no face. Tallest first, it splits the bank into a 24 x 1000 column
  // and a 1024 x 24 row, and 1000 x 30 fits neither.
  body.U32(1).Triangle().U32(3).Patch(1000, 1000, {}, 0, Distinct).Patch(1000, 30, {0}, 0, Distinct);
  body.Patch(10, 4, {0}, 0, Distinct);
  ASSERT_NE(LoadBody(body), nullptr);
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  const std::string text = headless::MessageBoxes()[0].text;
  EXPECT_NE(text.find(".\\lmap\\LMgr.cpp(670)"), std::string::npos) << text;
  EXPECT_NE(text.find("Info: CLightmapMgr::LoadEntity(..): uploading lightmaps for models/box.3da:Box: no bank!\n"),
            std::string::npos)
      << text;
  // The run stops at the patch that finds no room; the 10 x 4 after it stays unplaced too, though
  // the column could hold it.
  EXPECT_EQ(mgr.Patches()[0].bank, 0);
  EXPECT_EQ(mgr.Patches()[1].bank, -1);
  EXPECT_EQ(mgr.Patches()[2].bank, -1);
  ASSERT_EQ(mgr.Banks().size(), 1u);
  EXPECT_TRUE(mgr.Banks()[0]->full);
  // Only the placed patch, which has no face, is in a bank.
  float set3[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  const uint16_t indices[3] = {0, 1, 2};
  // Face 0 belongs only to unplaced patches, so set 3 keeps 0.5 everywhere.
  mgr.Remap(0, set3, 3, indices, 3);
  for (const float f : set3) EXPECT_EQ(f, 0.5f);

  // The next block packs into a new bank.
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(10, 4, {0}, 0, Distinct)), nullptr);
  // The next block skips the full bank and opens bank 1.
  EXPECT_EQ(mgr.Patches()[0].bank, 1);
}

// A file opens banks in proportion to the texels it holds, and a patch no
// bank can hold is a read error before any bank is made.
TEST_F(LightmapTest, BanksFollowTheTexelsOfTheFile) {
  const Bytes turning = TurningPatches(64);
  // 64 patches of 3 x 1024 texels hold 196608 texels, so 1 + 8 * 196608 / (1024 * 1024) = 1 + 1 =
  // 2 banks.
  const uint64_t turningTexels = 64 * 3 * 1024;
  // Turning patches alternate 1024 x 3 and 3 x 1024 in alternating groups and never fit beside
  // each other, so the third needs a third bank and the load fails. A 1025 side fails before any
  // bank; halved once it becomes 512 and fits; 2000 x 2000 of one colour collapses to one texel.
  const struct {
    const char* what;
    Bytes body;
    unsigned reduction;
    bool loads;
    size_t banks;
  } cases[] = {
      {"thin patches turning", turning, 0, false, 1 + 8 * turningTexels / (1024 * 1024)},
      {"patch 1025 wide", WidePatch(1025, 8), 0, false, 0},
      {"patch 1025 high", WidePatch(8, 1025), 0, false, 0},
      {"1025 wide halved once", WidePatch(1025, 8), 1, true, 1},
      {"2000 x 2000 of one colour", Bytes().U32(1).Triangle().U32(1).Patch(2000, 2000), 0, true, 1},
      {"a bank in full", WidePatch(1024, 1024), 0, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mgr.Shutdown();
    // A fresh manager per case, so the bank count covers this load alone.
    mgr.Init(false);
    mgr.SetReductionCount(c.reduction);
    const std::string before = Log();
    std::unique_ptr<S3DANode> node;
    // Peak memory added during the load; 3 << 20 bytes is one 1024 x 1024 x 3 bank.
    const int64_t growth = testkit::PeakMemoryGrowth([&] { node = LoadBody(c.body); });
    EXPECT_EQ(node != nullptr, c.loads);
    EXPECT_EQ(mgr.Banks().size(), c.banks);
    // None of these cases raises the no-bank assertion.
    EXPECT_TRUE(headless::MessageBoxes().empty());
    if (!c.loads) {
      EXPECT_EQ(Log().substr(before.size()), "[LMAP] LoadEntity: read error!\r\n");
      EXPECT_TRUE(mgr.Patches().empty());
      // After a failed load no patch is left, so group 0 has no bank.
      EXPECT_EQ(mgr.GetSubMeshBank(0), -1);
    }
    // Its banks and twice its bytes at most, beside the test's own.
    EXPECT_LT(growth, int64_t(c.banks) * (3 << 20) + 2 * int64_t(c.body.data.size()) + (16 << 20));
  }
}

// A bank's bytes: the texels of the patches placed in it, 0 elsewhere; also
// in a bank closed when a run moved on and after a load that failed.
TEST_F(LightmapTest, BanksHoldTheirPatchesTexelsAndZeroElsewhere) {
  // A rectangle of bank `bank` expected to hold texel(x, y) at bank texel (x + this x, y + this
  // y).
  struct Painted {
    int bank, x, y;
    uint32_t w, h;
    std::function<std::string(uint32_t, uint32_t)> texel;
  };
  // Varies on both axes, so a shifted or transposed copy shows.
  const auto wave = [](uint32_t x, uint32_t y) { return Texel(uint8_t(x * 3 + y), uint8_t(y * 5), uint8_t(x ^ y)); };
  Bytes mixed;
  mixed.U32(2).Triangle().Triangle().U32(4);
  // Group 0: 30 x 20 and 12 x 40; group 1: 1000 x 3 and a uniform 10 x 6 that collapses to (40,
  // 50, 60).
  mixed.Patch(30, 20, {0}, 0, Distinct).Patch(12, 40, {0}, 0, wave).Patch(1000, 3, {0}, 1, Distinct);
  mixed.Patch(10, 6, {0}, 1, [](uint32_t x, uint32_t y) { return UniformInner(x, y, 10, 6); });
  Bytes moved;
  // 50 x 30 comes first in the file, but 24 x 40 is taller and placed first.
  moved.U32(1).Triangle().U32(2).Patch(50, 30, {0}, 0, wave).Patch(24, 40, {0}, 0, Distinct);
  const struct {
    const char* what;
    std::vector<Bytes> bodies;
    bool lastLoads;
    std::vector<Painted> painted;
  } cases[] = {
      // Tallest first: 12 x 40, 30 x 20 beside it; the next run below that,
      // its single texel under the first patch.
      {"one bank",
       {mixed},
       true,
       {{0, 0, 0, 12, 40, wave},
        {0, 12, 0, 30, 20, Distinct},
        {0, 12, 20, 1000, 3, Distinct},
        {0, 0, 40, 1, 1, [](uint32_t, uint32_t) { return Texel(40, 50, 60); }}}},
      // 24 x 40 takes the column of bank 0, 50 x 30 fits nowhere there: the
      // run moves to bank 1, and its texels stay in bank 0 as well.
      {"a run moved on",
       {WidePatch(1000, 1000), moved},
       true,
       {{0, 0, 0, 1000, 1000, Varied},
        {0, 1000, 0, 24, 40, Distinct},
        {1, 0, 0, 24, 40, Distinct},
        {1, 24, 0, 50, 30, wave}}},
      // Two banks allowed, the third patch wants a third.
      {"a failed load", {TurningPatches(64)}, false, {{0, 0, 0, 1024, 3, Varied}, {1, 0, 0, 3, 1024, Varied}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mgr.Shutdown();
    mgr.Init(false);
    for (size_t i = 0; i < c.bodies.size(); ++i)
      EXPECT_EQ(LoadBody(c.bodies[i]) != nullptr, i + 1 < c.bodies.size() || c.lastLoads);
    const size_t bankBytes = size_t{SLightmapBank::kSize} * SLightmapBank::kSize * 3;
    // Each bank's expected image starts as zero bytes; the painted rectangles are then written in.
    std::vector<std::vector<uint8_t>> want(mgr.Banks().size(), std::vector<uint8_t>(bankBytes, 0));
    for (const Painted& p : c.painted) {
      ASSERT_LT(size_t(p.bank), want.size());
      for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) {
          const std::string texel = p.texel(x, y);
          // Same row-by-row offset as BankTexel: ((y0 + y) * kSize + x0 + x) * 3.
          std::copy(texel.begin(), texel.end(), want[p.bank].begin() + ((p.y + y) * SLightmapBank::kSize + p.x + x) * 3);
        }
    }
    for (size_t b = 0; b < want.size(); ++b) {
      const std::vector<uint8_t>& got = mgr.Banks()[b]->texels;
      // Reports the first differing texel of each bank.
      const auto differ = std::mismatch(got.begin(), got.end(), want[b].begin());
      EXPECT_TRUE(differ.first == got.end()) << "bank " << b << " texel " << (differ.first - got.begin()) / 3;
    }
  }
}

TEST_F(LightmapTest, ARunThatDoesNotFitMovesWholeToANewBank) {
  // 1000 x 1000 leaves a 24-wide column and a 24-high row.
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(1000, 1000, {0}, 0, Distinct)), nullptr);
  // 24 x 40 fits the column, 50 x 30 fits nowhere.
  Bytes run;
  // File order: patch 0 is 50 x 30, patch 1 is 24 x 40.
  run.U32(1).Triangle().U32(2).Patch(50, 30, {0}, 0, Distinct).Patch(24, 40, {0}, 0, Distinct);
  ASSERT_NE(LoadBody(run), nullptr);
  ASSERT_EQ(mgr.Banks().size(), 2u);
  // The bank left behind is full and keeps no free rectangle.
  EXPECT_TRUE(mgr.Banks()[0]->full);
  EXPECT_EQ(mgr.Banks()[0]->packer.FreeCount(), 0u);
  const auto& p = mgr.Patches();
  // In bank 1, 24 x 40 takes (0, 0) at the top of a 24 x 1024 column; 50 x 30 goes right of it at
  // (24, 0).
  EXPECT_EQ(p[1].bank, 1);
  EXPECT_EQ(std::make_pair(p[1].x, p[1].y), std::make_pair(0, 0));
  EXPECT_EQ(p[0].bank, 1);
  EXPECT_EQ(std::make_pair(p[0].x, p[0].y), std::make_pair(24, 0));
  // The bank of group 0's first patch, now bank 1.
  EXPECT_EQ(mgr.GetSubMeshBank(0), 1);

  // The closed bank is never used again.
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(4, 4, {0}, 0, Distinct)), nullptr);
  // 4 x 4 would still fit bank 0's column below the 24 x 40, so landing in bank 1 shows the full
  // bank is skipped.
  EXPECT_EQ(mgr.Patches()[0].bank, 1);
}

TEST_F(LightmapTest, GetSubMeshBankAnswersTheFirstPatchOfTheGroup) {
  Bytes body;
  body.U32(2).Triangle().Triangle().U32(3);
  // Groups 0 and 1 have patches; group 2 lies past the two sub-meshes and has none.
  body.Patch(6, 6, {0}, 0, Distinct).Patch(6, 6, {0}, 0, Distinct).Patch(6, 6, {0}, 1, Distinct);
  ASSERT_NE(LoadBody(body), nullptr);
  EXPECT_EQ(mgr.GetSubMeshBank(0), 0);
  EXPECT_EQ(mgr.GetSubMeshBank(1), 0);
  EXPECT_EQ(mgr.GetSubMeshBank(2), -1);
  // A negative group answers -1 as well.
  EXPECT_EQ(mgr.GetSubMeshBank(-1), -1);
}

TEST_F(LightmapTest, RemapOfAUniformPatch) {
  // Runs of groups 0, 1, 2 put the uniform patch at (100, 40).
  Bytes body;
  body.U32(3).Triangle().Triangle().Triangle().U32(3);
  // 1024 x 40 fills a top strip at (0, 0); 100 x 50 splits the rest into a 1024 x 50 strip and
  // lands at (0, 40), leaving 924 x 50 at (100, 40) for group 2's 1 x 1.
  body.Patch(1024, 40, {0}, 0, Distinct).Patch(100, 50, {0}, 1, Distinct);
  body.Patch(10, 6, {0}, 2, [](uint32_t x, uint32_t y) { return UniformInner(x, y, 10, 6); });
  ASSERT_NE(LoadBody(body), nullptr);
  const SLightmapPatch& p = mgr.Patches()[2];
  ASSERT_TRUE(p.uniform);
  ASSERT_EQ(std::make_pair(p.x, p.y), std::make_pair(100, 40));
  float set3[6] = {0, 0, 1, 1, 0.3f, 0.7f};
  const uint16_t indices[3] = {0, 1, 2};
  // Every vertex of a uniform patch's face goes to the centre of its one texel, whatever its
  // input: ((100 + 0.5) / 1024, (40 + 0.5) / 1024).
  mgr.Remap(2, set3, 3, indices, 3);
  for (int v = 0; v < 3; ++v) {
    EXPECT_FLOAT_EQ(set3[2 * v], 100.5f / 1024);
    EXPECT_FLOAT_EQ(set3[2 * v + 1], 40.5f / 1024);
  }
}

TEST_F(LightmapTest, RemapOfAPatchMapsItsInnerTexels) {
  Bytes body;
  body.U32(1).Triangle().U32(1).Patch(10, 6, {0, 1}, 0, Distinct);
  ASSERT_NE(LoadBody(body), nullptr);
  ASSERT_EQ(std::make_pair(mgr.Patches()[0].x, mgr.Patches()[0].y), std::make_pair(0, 0));

  // Faces 0 and 1 share vertices 0 and 2: each vertex is remapped once.
  float set3[8] = {0, 0, 1, 1, 0.5f, 0.5f, 0.25f, 0.25f};
  const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
  // Mapping onto the 8 x 4 inner texels of the 10 x 6 patch at (0, 0): u' = (x + 1 + 8u) / 1024,
  // v' = (y + 1 + 4v) / 1024, so u = 0.5 gives 5 / 1024 and v = 0.25 gives 2 / 1024.
  mgr.Remap(0, set3, 4, indices, 6);
  // Remapping shared vertex 0 twice would move it to (1 + 8 / 1024) / 1024.
  EXPECT_FLOAT_EQ(set3[0], 1.0f / 1024);
  EXPECT_FLOAT_EQ(set3[1], 1.0f / 1024);
  EXPECT_FLOAT_EQ(set3[2], 9.0f / 1024);
  EXPECT_FLOAT_EQ(set3[3], 5.0f / 1024);
  EXPECT_FLOAT_EQ(set3[4], 5.0f / 1024);
  EXPECT_FLOAT_EQ(set3[5], 3.0f / 1024);
  EXPECT_FLOAT_EQ(set3[6], 3.0f / 1024);
  EXPECT_FLOAT_EQ(set3[7], 2.0f / 1024);
  // Other sub-meshes are not touched.
  float other[2] = {0.5f, 0.5f};
  // Sub-mesh 1 has no patch, so its coordinates stay as they are.
  mgr.Remap(1, other, 1, indices, 3);
  EXPECT_EQ(other[0], 0.5f);
}

TEST_F(LightmapTest, RemapStopsAtIndicesOutOfRange) {
  Bytes body;
  body.U32(1).Triangle().U32(1).Patch(10, 6, {0, 1}, 0, Distinct);
  ASSERT_NE(LoadBody(body), nullptr);
  // Faces 0 and 1 need indices 0 to 5. A face whose indices run past the count stops Remap before
  // any of its vertices change; an index at or past the vertex count stops it at that vertex,
  // after the earlier ones are remapped.
  const struct {
    const char* what;
    std::vector<uint16_t> indices;
    unsigned vertices;
    const char* line;
    int remapped;  // vertices changed before the stop
  } cases[] = {
      {"face past I", {0, 1, 2}, 4, "CLightmapMgr::Remap(..): too many indices!\r\n", 3},
      {"face cut by the end of I", {0, 1, 2, 3, 3}, 4, "CLightmapMgr::Remap(..): too many indices!\r\n", 3},
      {"vertex past V", {0, 1, 2, 3, 7, 3}, 4, "CLightmapMgr::Remap(..): too many texcoords!\r\n", 4},
      {"vertex past V in the first face", {0, 5, 1, 2, 3, 0}, 4, "CLightmapMgr::Remap(..): too many texcoords!\r\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Log();
    std::vector<float> set3(8, 0.5f);
    mgr.Remap(0, set3.data(), c.vertices, c.indices.data(), static_cast<unsigned>(c.indices.size()));
    EXPECT_EQ(Log().substr(before.size()), c.line);
    int changed = 0;
    // A remapped 0.5 becomes 5 / 1024, so any change shows in u.
    for (int v = 0; v < 4; ++v) changed += set3[2 * v] != 0.5f;
    EXPECT_EQ(changed, c.remapped);
  }
}

TEST_F(LightmapTest, FlushBanksCleansDirtyBanksAndFreesFullOnes) {
  // Bank 0 closes when the second block's run does not fit; bank 1 stays open.
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(1000, 1000, {0}, 0, Distinct)), nullptr);
  // 50 x 30 fits neither leftover of the 1000 x 1000 bank, so bank 0 closes and bank 1 opens.
  ASSERT_NE(LoadBody(Bytes().U32(1).Triangle().U32(1).Patch(50, 30, {0}, 0, Distinct)), nullptr);
  ASSERT_EQ(mgr.Banks().size(), 2u);
  // Both banks are dirty after loading, so an upload is pending.
  EXPECT_TRUE(mgr.UploadPending());
  mgr.FlushBanks();
  EXPECT_FALSE(mgr.UploadPending());
  EXPECT_FALSE(mgr.Banks()[0]->dirty);
  // Flushing frees the texels of a full bank, which nothing is packed into again.
  EXPECT_TRUE(mgr.Banks()[0]->texels.empty());
  EXPECT_FALSE(mgr.Banks()[1]->dirty);
  // The open bank keeps its whole 1024 x 1024 x 3 buffer for later patches.
  EXPECT_EQ(mgr.Banks()[1]->texels.size(), 1024u * 1024 * 3);
}

}  // namespace
}  // namespace lightmap_test
