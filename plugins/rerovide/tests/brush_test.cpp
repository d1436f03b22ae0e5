// The brush: sampling table, point draws, area, properties and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "testkit/grey_png.h"
#include "plugins/rerovide/tests/png_damage.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"

namespace {

using namespace testing_rerovide;
using Rerovide::BrushSample;
using Rerovide::CRerovideBrush;

TEST_F(RerovideTest, BrushDefaults) {
  CRerovideBrush brush;
  // Defaults: extents 1000, power 1, hardness 0, no bitmap and the mask off.
  EXPECT_EQ(brush.GetExtents(), 1000.0f);
  EXPECT_EQ(brush.GetPower(), 1.0f);
  EXPECT_EQ(brush.GetHardness(), 0.0f);
  EXPECT_EQ(brush.GetBitmap(), nullptr);
  EXPECT_FALSE(brush.IsMaskEnabled());
  EXPECT_FALSE(brush.IsBitmapChanged());
  Vector3 point;
  const MinMaxBox box = Box(0, 0, 1000, 1000);
  // Without a bitmap the brush yields no point and writes -1 to x and z, the same marker used when
  // every draw misses.
  brush.GetRandomPoint(&point, 500, 500, &box, 0);
  EXPECT_EQ(point.x, -1.0f);
  EXPECT_EQ(point.z, -1.0f);
}

// Each non-black pixel gets the range lo..hi, whose width is min(value + int(hardness * 255), 255)
// + 1. For pixels 1 and 255 at hardness 0 this gives 0..1 and 2..257. At hardness 1 both reach 255
// and get 256 each. 200 at hardness 0.5 is 200 + 127, which is capped to 0..255. Black pixels get
// no range, and the order is row by row.
TEST_F(RerovideTest, SamplingTableWeightsPixels) {
  const struct {
    const char* what;
    int width;
    std::vector<uint8_t> pixels;
    float hardness;
    std::vector<BrushSample> samples;
  } cases[] = {
      {"grey 1 and white", 2, {1, 255}, 0, {{0, 0, 0, 1}, {1, 0, 2, 257}}},
      {"hardness 1", 2, {1, 255}, 1, {{0, 0, 0, 255}, {1, 0, 256, 511}}},
      {"200 at hardness 0.5", 1, {200}, 0.5f, {{0, 0, 0, 255}}},
      {"black skipped, rows in order", 2, {0, 3, 4, 0}, 0, {{1, 0, 0, 3}, {0, 1, 4, 8}}},
      {"all black", 2, {0, 0}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteGreyTga("case.tga", c.width, static_cast<int>(c.pixels.size()) / c.width, c.pixels);
    CRerovideBrush brush;
    brush.SetHardness(c.hardness);
    ASSERT_TRUE(brush.LoadBitmap("case.tga"));
    EXPECT_TRUE(brush.IsBitmapChanged());
    ASSERT_EQ(brush.Samples().size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) {
      EXPECT_EQ(brush.Samples()[i].x, c.samples[i].x);
      EXPECT_EQ(brush.Samples()[i].y, c.samples[i].y);
      EXPECT_EQ(brush.Samples()[i].lo, c.samples[i].lo);
      EXPECT_EQ(brush.Samples()[i].hi, c.samples[i].hi);
    }
    // DrawTotal is the last hi + 1, the sum of all widths, and 0 for an empty table.
    EXPECT_EQ(brush.DrawTotal(), c.samples.empty() ? 0 : c.samples.back().hi + 1);
  }
}

TEST_F(RerovideTest, RandomPointsEndWithoutAPointInTheBox) {
  const MinMaxBox terrain = Box(0, 0, 1000, 1000);
  // All black: no table, nothing drawn.
  WriteGreyTga("black.tga", 2, 2, {0, 0, 0, 0});
  CRerovideBrush brush;
  brush.SetExtents(100);
  ASSERT_TRUE(brush.LoadBitmap("black.tga"));
  Vector3 point;
  brush.GetRandomPoint(&point, 500, 500, &terrain, 0);
  EXPECT_EQ(point.x, -1.0f);
  // Draws from an empty table call rand() no times, so the sequence still gives its next expected
  // value.
  EXPECT_EQ(rand(), 41);
  // The only white pixel lies left of the terrain: 1000 draws, then none.
  WriteGreyTga("left.tga", 2, 1, {255, 0});
  ASSERT_TRUE(brush.LoadBitmap("left.tga"));
  brush.GetRandomPoint(&point, 0, 500, &terrain, 0);
  EXPECT_EQ(point.x, -1.0f);
  EXPECT_EQ(point.y, -1.0f);
  EXPECT_EQ(point.z, -1.0f);
  // A missing file: no bitmap.
  EXPECT_FALSE(brush.LoadBitmap("missing.tga"));
  EXPECT_EQ(brush.GetBitmap(), nullptr);
  EXPECT_TRUE(brush.Samples().empty());
}

TEST_F(RerovideTest, RandomImagesGiveContiguousRangesAndPointsInTheirCells) {
  // A fixed seed makes the 40 random images the same on every run; about a third of the pixels are
  // black.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const int width = 1 + static_cast<int>(random() % 7), height = 1 + static_cast<int>(random() % 7);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (uint8_t& pixel : pixels) pixel = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random() % 256);
    const float hardness = (random() % 101) / 100.0f;
    WriteGreyTga("random.tga", width, height, pixels);
    CRerovideBrush brush;
    brush.SetExtents(70);
    ASSERT_TRUE(brush.LoadBitmap("random.tga"));
    // The hardness is set after loading, yet the expected widths include it, so the table follows
    // a later SetHardness.
    brush.SetHardness(hardness);
    int expected = 0, next = 0;
    const int h = static_cast<int>(hardness * 255);
    for (uint8_t v : pixels)
      if (v) expected += std::min(v + h, 255) + 1;
    // The ranges are contiguous: each lo is the previous hi + 1, starting at 0.
    for (const BrushSample& sample : brush.Samples()) {
      EXPECT_EQ(sample.lo, next);
      EXPECT_GE(sample.hi, sample.lo);
      next = sample.hi + 1;
    }
    EXPECT_EQ(brush.DrawTotal(), expected);
    if (brush.Samples().empty()) continue;
    const MinMaxBox everywhere = Box(-1e6f, -1e6f, 1e6f, 1e6f);
    for (int draw = 0; draw < 20; ++draw) {
      Vector3 point;
      brush.GetRandomPoint(&point, 300, 400, &everywhere, 0);
      // Maps the point back to a pixel: extents 70 around (300, 400) cover x 265..335, so for
      // width 7, x = 300 gives 3.5, column 3. min moves a point on the far edge into the last
      // pixel.
      const float cx = (point.x - (300 - 35)) * width / 70, cz = (point.z - (400 - 35)) * height / 70;
      const int column = std::min(static_cast<int>(cx), width - 1), row = std::min(static_cast<int>(cz), height - 1);
      ASSERT_GE(column, 0);
      ASSERT_GE(row, 0);
      // A drawn point always lies in a non-black pixel's cell.
      EXPECT_NE(pixels[static_cast<size_t>(row) * width + column], 0) << cx << "," << cz;
    }
  }
}

TEST_F(RerovideTest, AreaAndBoxAreClampedToTheTerrain) {
  CRerovideBrush brush;
  brush.SetExtents(100);
  const Vector3 terrainMax{1000, 80, 1000};
  MinMaxBox area;
  // Extents 100 around (20, 990) cover x -30..70 and z 940..1040; clamped to the terrain they
  // become 0..70 and 940..1000, with the height going up to the terrain's 80.
  brush.GetArea(20, 990, &terrainMax, &area);
  EXPECT_EQ(area.min.x, 0.0f);
  EXPECT_EQ(area.min.z, 940.0f);
  EXPECT_EQ(area.max.x, 70.0f);
  EXPECT_EQ(area.max.y, 80.0f);
  EXPECT_EQ(area.max.z, 1000.0f);
  Vector3 centre, half;
  // The box is the clamped area as a centre and half sizes: x 0..70 gives 35 and 35, and z
  // 940..1000 gives 970 and 30.
  brush.GetBox(20, 990, &terrainMax, &centre, &half);
  EXPECT_EQ(centre.x, 35.0f);
  EXPECT_EQ(centre.y, 40.0f);
  EXPECT_EQ(centre.z, 970.0f);
  EXPECT_EQ(half.x, 35.0f);
  EXPECT_EQ(half.y, 40.0f);
  EXPECT_EQ(half.z, 30.0f);
}

TEST_F(RerovideTest, NullBitmapNameIsReported) {
  // Sends log lines to stdout so they can be captured.
  Log_Open(true);
  testing::internal::CaptureStdout();
  CRerovideBrush brush;
  EXPECT_FALSE(brush.LoadBitmap(nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[CRerovideBrush::LoadBitmap] null ptr passed to function\n");
  Log_ResetForTest();
}

// A PNG that does not decode counts as not loaded: a log line, no bitmap,
// nothing drawn; the same picture undamaged loads.
TEST_F(RerovideTest, DamagedPngBitmapsAreNotLoaded) {
  const std::string good = testkit::GreyPng(4, 4, 255);
  // The damages below use fixed PNG offsets: the IHDR width at 16, the bit depth at 24 and the
  // first CRC byte at 29. This line confirms the chunk is where those offsets expect it.
  ASSERT_EQ(good.compare(12, 4, "IHDR"), 0);
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    bool loads;
  } cases[] = {
      {"undamaged", [](std::string&) {}, true},
      {"bad CRC", [](std::string& png) { png[29] = static_cast<char>(png[29] ^ 0xFF); }, false},
      {"width 0",
       [](std::string& png) {
         png.replace(16, 4, std::string(4, '\0'));
         // Rewrites the chunk's CRC so that only the field is wrong, not the checksum.
         FixChunkCrc(png, 12);
       },
       false},
      {"depth 7",
       [](std::string& png) {
         png[24] = 7;
         FixChunkCrc(png, 12);
       },
       false},
      {"not zlib", [](std::string& png) { png = NotZlibPng(png); }, false},
      {"cut in the image data", [](std::string& png) { png = CutInImageDataPng(png); }, false},
      {"cut", [](std::string& png) { png.resize(png.size() / 2); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string png = good;
    c.damage(png);
    testkit::WriteFile("case.png", png);
    CRerovideBrush brush;
    // The brush starts loaded; a failed load leaves no bitmap at all, unlike ReadProperties, which
    // keeps the old one.
    ASSERT_TRUE(brush.LoadBitmap("white.tga"));
    Log_Open(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(brush.LoadBitmap("case.png"), c.loads);
    const std::string said = testing::internal::GetCapturedStdout();
    Log_ResetForTest();
    EXPECT_EQ(said.find("[CRerovideBrush::LoadBitmap] cannot load brush bitmap case.png") != std::string::npos,
              !c.loads)
        << said;
    EXPECT_EQ(brush.GetBitmap() != nullptr, c.loads);
    EXPECT_EQ(brush.DrawTotal() > 0, c.loads);
  }
}

TEST_F(RerovideTest, PropertiesAndCopiesCarryTheBrush) {
  WriteGreyTga("mask.tga", 2, 2, {0, 255, 255, 255});
  CRerovideBrush brush;
  ASSERT_TRUE(brush.LoadBitmap("white.tga"));
  brush.SetExtents(40);
  brush.SetPower(2);
  brush.SetHardness(0.25f);
  brush.LoadMaskBitmap("mask.tga");
  brush.SetMaskEnabled(true);
  std::list<CMember*> members;
  brush.FillProperties(members);
  std::vector<std::string> names;
  // FillProperties lists hardness, power, extents, bitmap and mask bitmap, in that order, all
  // under "Properties".
  for (const CMember* member : members) names.push_back(member->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"brush hardness", "brush power", "brush extents size", "brush bitmap",
                                             "brush mask bitmap"}));
  EXPECT_STREQ(members.back()->GetValue().GetString(), "mask.tga");
  EXPECT_EQ(members.front()->GetType(), MEMBER_FLOAT);
  EXPECT_EQ(members.front()->GetCategory(), "Properties");

  CRerovideBrush copy(brush);
  EXPECT_EQ(copy.GetExtents(), 40.0f);
  EXPECT_EQ(copy.GetPower(), 2.0f);
  // A copy does not count as changed, although it holds its own bitmap object with the same table.
  EXPECT_FALSE(copy.IsBitmapChanged());
  ASSERT_NE(copy.GetBitmap(), nullptr);
  EXPECT_NE(copy.GetBitmap(), brush.GetBitmap());
  EXPECT_EQ(copy.DrawTotal(), brush.DrawTotal());
  EXPECT_NE(copy.MaskImage(), brush.MaskImage());  // its own image from the manager
  EXPECT_TRUE(copy.IsMaskEnabled());

  CRerovideBrush read;
  read.ReadProperties(members);
  EXPECT_EQ(read.GetExtents(), 40.0f);
  EXPECT_EQ(read.GetHardness(), 0.25f);
  ASSERT_NE(read.GetBitmap(), nullptr);
  EXPECT_STREQ(read.GetBitmap()->GetFileName(), "white.tga");
  EXPECT_TRUE(read.IsMaskEnabled());
  std::string title;
  read.GetMaskTitle(&title);
  EXPECT_EQ(title, "mask.tga");
  // Without the two paths: the brush keeps its own bitmap and has no mask.
  members.remove_if([](CMember* member) {
    const bool path = member->GetType() == MEMBER_STRING;
    if (path) delete member;
    return path;
  });
  // Reading again without the paths keeps the loaded bitmap and turns the mask off.
  read.ReadProperties(members);
  ASSERT_NE(read.GetBitmap(), nullptr);
  EXPECT_STREQ(read.GetBitmap()->GetFileName(), "white.tga");
  EXPECT_GT(read.DrawTotal(), 0);
  EXPECT_FALSE(read.IsMaskEnabled());
  EXPECT_EQ(read.MaskImage(), nullptr);
  Members_Delete(members);
}

// Paths a list names that do not load: the bitmap the brush had stays, no
// mask is in force, and the brush says which file it lacks.
TEST_F(RerovideTest, ReadPathsThatDoNotLoadLeaveTheBitmapAndNoMask) {
  WriteGreyTga("mask.tga", 2, 2, {0, 255, 255, 255});
  const struct {
    const char* bitmap;
    const char* mask;
    const char* heldBitmap;
    bool maskInForce;
    const char* unloaded;
  } cases[] = {
      {"", "", "white.tga", false, ""},
      {"grey.tga", "mask.tga", "grey.tga", true, ""},
      {"missing.png", "", "white.tga", false, "brush bitmap missing.png"},
      {"", "missing.png", "white.tga", false, "mask bitmap missing.png"},
  };
  WriteGreyTga("grey.tga", 2, 2, {9, 9, 9, 9});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bitmap) + "|" + c.mask);
    CRerovideBrush brush;
    ASSERT_TRUE(brush.LoadBitmap("white.tga"));
    brush.LoadMaskBitmap("mask.tga");
    brush.SetMaskEnabled(true);
    std::list<CMember*> members;
    // The two path members are built with the value taken from the address of each path string.
    for (const auto& path : {std::make_pair("brush bitmap", c.bitmap), std::make_pair("brush mask bitmap", c.mask)})
      members.push_back(new CMember(path.first, MEMBER_STRING, &path.second, "Properties", 0));
    brush.ReadProperties(members);
    ASSERT_NE(brush.GetBitmap(), nullptr);
    EXPECT_STREQ(brush.GetBitmap()->GetFileName(), c.heldBitmap);
    // A path that fails to load does not empty the table.
    EXPECT_GT(brush.DrawTotal(), 0);
    EXPECT_EQ(brush.IsMaskEnabled(), c.maskInForce);
    EXPECT_EQ(brush.MaskImage() != nullptr, c.maskInForce);
    // UnloadedFile names the member and file that failed, or gives an empty string.
    EXPECT_EQ(brush.UnloadedFile(members), c.unloaded);
    Members_Delete(members);
  }
}

}  // namespace
