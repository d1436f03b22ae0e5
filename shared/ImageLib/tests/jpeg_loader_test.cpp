#include <gtest/gtest.h>

#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/tests/image_fixtures.h"

namespace {

using namespace fixtures;

// Offset of the first SOF0 marker.
size_t FindSof(const Bytes& file) {
  for (size_t i = 2; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) return i;
  return 0;
}

TEST(JpegLoader, GreyLoadsAsL8) {
  Bytes file = Jpeg(16, 8, 1, Ramp(16 * 8));
  auto image = Load(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format, IMG_L8);
  EXPECT_EQ(image->width, 16u);
  EXPECT_EQ(image->height, 8u);
  EXPECT_EQ(Level(*image), DecodeJpegDirect(file));
}

TEST(JpegLoader, ColourLoadsAsR8G8B8InBlueGreenRedOrder) {
  Bytes file = Jpeg(13, 11, 3, Ramp(13 * 11 * 3));
  auto image = Load(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format, IMG_R8G8B8);
  Bytes expected = DecodeJpegDirect(file);
  for (size_t i = 0; i < expected.size(); i += 3) std::swap(expected[i], expected[i + 2]);
  EXPECT_EQ(Level(*image), expected);
}

TEST(JpegLoader, UnsupportedOrBrokenFilesGiveNull) {
  EXPECT_EQ(Load(Jpeg(8, 8, 4, Ramp(8 * 8 * 4))), nullptr);  // CMYK

  Bytes file = Jpeg(8, 8, 3, Ramp(8 * 8 * 3));
  size_t sof = FindSof(file);
  ASSERT_GT(sof, 0u);
  Bytes zeroWidth = file;
  zeroWidth[sof + 7] = 0, zeroWidth[sof + 8] = 0;
  EXPECT_EQ(Load(zeroWidth), nullptr);
  Bytes wide = file;
  wide[sof + 7] = 0xFF, wide[sof + 8] = 0x00;  // 65280 wide: above the bound
  EXPECT_EQ(Load(wide), nullptr);
  Bytes badMarker = file;
  badMarker[sof + 1] = 0xCF;  // an arithmetic-coded lossless SOF
  EXPECT_EQ(Load(badMarker), nullptr);
  Bytes headerOnly(file.begin(), file.begin() + 20);
  EXPECT_EQ(Load(headerOnly), nullptr);
  // The process lives on and decodes the next file.
  EXPECT_TRUE(Load(file));
}

}  // namespace
