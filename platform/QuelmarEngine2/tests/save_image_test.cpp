/*
 * Tests SaveImage by loading its TGA files back with CImageLib::Load and comparing level 0 byte
 * for byte. The four directly written formats must round-trip, with X8R8G8B8 returning as
 * A8R8G8B8. Other formats must match the caller's image converted to A8R8G8B8, and the caller's
 * image must keep its mip levels. Null or empty input and unwritable paths are refused. A
 * conversion past the size bound must fail without a large allocation and without creating a file.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "testkit/testkit.h"
#include "shared/ImageLib/image_lib.h"

namespace {

using SaveImageTest = testkit::DataDirTest;
using Bytes = std::vector<uint8_t>;

Bytes Level0(const CRawImage& image) {
  return Bytes(image.levels[0][0], image.levels[0][0] + image.GetLevelSize(0));
}

void Fill(CRawImage& image) {
  // Gives neighbouring bytes different values, so swapped or dropped channels change the
  // comparison.
  for (uint64_t i = 0; i < image.GetLevelSize(0); ++i) image.levels[0][0][i] = uint8_t(i * 13 + 5);
}

TEST_F(SaveImageTest, RoundTripsThroughTheLoader) {
  struct Case {
    ImageFormat saved, loaded;
  } cases[] = {
      {IMG_R8G8B8, IMG_R8G8B8},
      {IMG_A8R8G8B8, IMG_A8R8G8B8},
      {IMG_X8R8G8B8, IMG_A8R8G8B8},  // the X bytes come back as alpha
      {IMG_L8, IMG_L8},
  };
  for (const Case& c : cases) {
    CRawImage image;
    ASSERT_TRUE(image.Create(c.saved, 5, 3, 1, false, false));
    Fill(image);
    ASSERT_TRUE(SaveImage(&image, "out.tga")) << c.saved;
    std::unique_ptr<CRawImage> back(CImageLib::Load("out.tga"));
    ASSERT_TRUE(back) << c.saved;
    EXPECT_EQ(back->format, c.loaded);
    EXPECT_EQ(back->width, 5u);
    EXPECT_EQ(back->height, 3u);
    EXPECT_EQ(Level0(*back), Level0(image)) << c.saved;
  }
}

TEST_F(SaveImageTest, OtherFormatsAreWrittenAsA8R8G8B8) {
  // Requests mip levels, so only level 0 may be written. 8 x 4 gives four levels: 8x4, 4x2, 2x1
  // and 1x1.
  for (ImageFormat format : {IMG_R5G6B5, IMG_A4L4, IMG_DXT1, IMG_B8G8R8}) {
    CRawImage image;
    ASSERT_TRUE(image.Create(format, 8, 4, 1, true, false));
    Fill(image);
    ASSERT_TRUE(SaveImage(&image, "converted.tga")) << format;
    std::unique_ptr<CRawImage> back(CImageLib::Load("converted.tga"));
    ASSERT_TRUE(back) << format;
    // The expected bytes come from converting the caller's image only after the save. Level 0 of
    // that converted image is then compared with what was loaded back.
    ASSERT_TRUE(image.ConvertTo(IMG_A8R8G8B8));
    EXPECT_EQ(back->format, IMG_A8R8G8B8);
    EXPECT_EQ(Level0(*back), Level0(image)) << format;
    EXPECT_EQ(image.mipCount, 4u);  // the caller's image keeps its levels
  }
}

TEST_F(SaveImageTest, RefusesWhatItCannotWrite) {
  CRawImage image;
  EXPECT_FALSE(SaveImage(nullptr, "x.tga"));
  // No level-0 pixels exist yet.
  EXPECT_FALSE(SaveImage(&image, "x.tga"));  // empty
  ASSERT_TRUE(image.Create(IMG_L8, 2, 2, 1, false, false));
  EXPECT_FALSE(SaveImage(&image, nullptr));
  EXPECT_FALSE(SaveImage(&image, "no/such/folder/x.tga"));
  ASSERT_TRUE(image.Create(IMG_V8U8, 2, 2, 1, false, false));
  EXPECT_TRUE(SaveImage(&image, "bump.tga"));  // bump formats have no colour: black, opaque
  std::unique_ptr<CRawImage> back(CImageLib::Load("bump.tga"));
  ASSERT_TRUE(back);
  EXPECT_EQ(Level0(*back), Bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST_F(SaveImageTest, ConversionPastTheBoundIsRefusedBeforeCopying) {
  // Fields that claim 32768 x 16384 A8L8 (1 GiB; 2 GiB as A8R8G8B8) over a
  // few real bytes: nothing may be copied or converted.
  CRawImage image;
  image.format = IMG_A8L8;
  image.width = 32768, image.height = 16384, image.depth = 1, image.mipCount = 1;
  // Only 16 real bytes lie behind the claimed size, so SaveImage must stop at Image_SizeAllowed
  // before Create or memcpy run.
  image.levels[0][0] = new uint8_t[16]();
  bool saved = true;
  const int64_t growth = testkit::PeakMemoryGrowth([&] { saved = SaveImage(&image, "x.tga"); });
  EXPECT_FALSE(saved);
  // Less than 64 MiB of growth shows that no gigabyte-sized copy was allocated.
  EXPECT_LT(growth, int64_t(64) << 20);
  EXPECT_FALSE(testkit::PathExists(Path("x.tga")));
}

}  // namespace
