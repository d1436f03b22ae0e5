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

// Whole files load as libjpeg decodes them, whatever follows their end.
TEST(JpegLoader, CompleteFilesLoadWithTrailingBytes) {
  const Bytes trailing = {0x00, 0xFF, 0xD9, 0x12, 0x34, 0xFF};
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"baseline grey", Jpeg(16, 8, 1, Ramp(16 * 8))},
      {"progressive grey", Jpeg(24, 17, 1, Ramp(24 * 17), true)},
      {"progressive colour", Jpeg(13, 11, 3, Ramp(13 * 11 * 3), true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = DecodeJpegDirect(c.file);
    for (const Bytes& file : {c.file, [&] {
                                Bytes longer = c.file;
                                longer.insert(longer.end(), trailing.begin(), trailing.end());
                                return longer;
                              }()}) {
      auto image = Load(file);
      ASSERT_TRUE(image);
      Bytes pixels = Level(*image);
      if (image->format == IMG_R8G8B8)
        for (size_t i = 0; i < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
      EXPECT_EQ(pixels, expected);
    }
  }
}

// Stray bytes before a marker, once every row is decoded or before the
// frame starts, are only warned of: the picture loads as libjpeg gives it.
TEST(JpegLoader, StrayBytesBetweenMarkersLoad) {
  const auto before = [](Bytes file, uint8_t marker, const Bytes& stray) {
    for (size_t i = 2; i + 1 < file.size(); ++i)
      if (file[i] == 0xFF && file[i + 1] == marker) {
        file.insert(file.begin() + i, stray.begin(), stray.end());
        return file;
      }
    ADD_FAILURE() << "no marker " << int(marker);
    return file;
  };
  const Bytes grey = Jpeg(32, 32, 1, Ramp(32 * 32)), colour = Jpeg(13, 11, 3, Ramp(13 * 11 * 3));
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"3 before the end, grey", before(grey, 0xD9, {0x01, 0x02, 0x03})},
      {"3 before the end, colour", before(colour, 0xD9, {0x01, 0x02, 0x03})},
      {"2 before a quantisation table", before(grey, 0xDB, {0x55, 0x66})},
      {"2 before the frame", before(colour, 0xC0, {0x55, 0x66})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Load(c.file);
    ASSERT_TRUE(image);
    Bytes pixels = Level(*image);
    if (image->format == IMG_R8G8B8)
      for (size_t i = 0; i < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
    EXPECT_EQ(pixels, DecodeJpegDirect(c.file));
  }
}

// A scan cut short or made of bad codes fails, wherever the file goes on.
TEST(JpegLoader, DamagedScanDataGivesNull) {
  const Bytes file = Jpeg(32, 32, 1, Ramp(32 * 32));
  const Bytes sof = JpegSegment(file, 0xC0);
  const Bytes dht = JpegSegment(file, 0xC4);
  size_t scan = 0;
  for (size_t i = 2; i + 3 < file.size() && !scan; ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i + 2 + ((size_t(file[i + 2]) << 8) | file[i + 3]);
  ASSERT_GT(scan, 0u);
  const auto cut = [&](size_t keep, const Bytes& tail) {
    Bytes out(file.begin(), file.begin() + scan + keep);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"end of image", cut(4, {0xFF, 0xD9})},
      {"table", cut(4, dht)},
      {"second frame", cut(4, sof)},
      {"restart marker out of place", cut(4, {0xFF, 0xD3, 0xFF, 0xD9})},
      {"stray bytes after a cut scan", cut(4, {0x01, 0x02, 0x03, 0xFF, 0xD9})},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.file), nullptr) << c.name;
  EXPECT_TRUE(Load(file));
}

// A baseline file complete but for its end-of-image marker loads as the
// whole file does (libjpeg decodes every row and only warns); one whose scan
// is cut short still fails.
TEST(JpegLoader, ABaselineFileWithoutItsEndMarkerLoads) {
  for (const Bytes& file : {Jpeg(32, 32, 1, Ramp(32 * 32)), Jpeg(13, 11, 3, Ramp(13 * 11 * 3))}) {
    ASSERT_GE(file.size(), 2u);
    ASSERT_EQ(file[file.size() - 2], 0xFF);
    ASSERT_EQ(file[file.size() - 1], 0xD9);
    const Bytes noEnd(file.begin(), file.end() - 2);
    std::unique_ptr<CRawImage> whole = Load(file), open = Load(noEnd);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(open);
    EXPECT_EQ(Level(*open), Level(*whole));
    EXPECT_EQ(DecodeJpegDirect(noEnd), DecodeJpegDirect(file));  // libjpeg too
    const Bytes cut(file.begin(), file.end() - 12);
    EXPECT_EQ(Load(cut), nullptr);
  }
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
