// Bordered patch images built from sample colours.
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/raylet/lgen.h"

namespace {

SLGenPatch PatchOf(int width, int height, Vector3 colour) {
  SLGenPatch p;
  p.width = width;
  p.height = height;
  p.samples.resize(static_cast<size_t>(width) * height);
  for (SLGenSample& s : p.samples) {
    s.used = 1;
    s.colour = colour;
  }
  return p;
}

const uint8_t* Texel(const SLGenPatch& p, int row, int col) {
  return &p.image[(static_cast<size_t>(row) * (p.width + 2) + col) * 3];
}

TEST(LGenImage, UniformPatchFillsBorderToo) {
  SLGenPatch p = PatchOf(4, 4, {0.75f, 0.5f, 0.375f});
  CLGen::BuildPatchImage(&p);
  ASSERT_EQ(p.image.size(), 6u * 6u * 3u);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      const uint8_t* t = Texel(p, r, c);
      EXPECT_EQ(t[0], 95);
      EXPECT_EQ(t[1], 127);
      EXPECT_EQ(t[2], 191);
    }
}

TEST(LGenImage, AveragesUsedNeighboursOnlyAndKeepsLoneTexels) {
  // 2 x 2 samples: row 0 lit 1.0, row 1 black; sample (1,1) unused with a
  // colour that must not count.
  SLGenPatch p = PatchOf(2, 2, {1, 1, 1});
  p.samples[2].colour = {0, 0, 0};
  p.samples[3].colour = {0.5f, 0.5f, 0.5f};
  p.samples[3].used = 0;
  CLGen::BuildPatchImage(&p);
  // Texel (1,1) sees samples (0,0), (0,1), (1,0): (1 + 1 + 0) / 3.
  EXPECT_EQ(Texel(p, 1, 1)[0], 170);
  // Corner (3,3) sees only the unused sample (1,1): keeps the fill.
  EXPECT_EQ(Texel(p, 3, 3)[2], 255);
  // Corner (0,0) sees sample (0,0) only.
  EXPECT_EQ(Texel(p, 0, 0)[1], 255);
  // Texel (3,0) sees sample (1,0): black.
  EXPECT_EQ(Texel(p, 3, 0)[0], 0);
}

TEST(LGenImage, NonFiniteAndOutOfRangeColoursBecomeBytesSafely) {
  SLGenPatch p = PatchOf(2, 2, {NAN, 2.0f, -1.0f});
  for (SLGenSample& s : p.samples) s.used = 0;
  CLGen::BuildPatchImage(&p);
  EXPECT_EQ(Texel(p, 1, 1)[2], 0);    // NaN
  EXPECT_EQ(Texel(p, 1, 1)[1], 255);  // above 1
  EXPECT_EQ(Texel(p, 1, 1)[0], 0);    // below 0
  EXPECT_EQ(Texel(p, 0, 0)[0], 255);  // untouched border
}

}  // namespace
