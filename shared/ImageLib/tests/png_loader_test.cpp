/*
 * Checks the PNG path of the image loader. Fixture-built PNG files of each colour type and bit
 * depth go through Load and come back as one-level images whose format and pixel bytes are
 * compared. Malformed or unsupported files must throw CEngineException with a text starting
 * "read_png(..): ", which LoadError captures. CPngReader, driven directly, exposes the palette
 * once ReadInfo has run.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/png_reader.h"
#include "shared/ImageLib/tests/image_fixtures.h"
#include "shared/log/engine_exception.h"

namespace {

using namespace fixtures;

// The text of the CEngineException that loading `file` throws, or "".
std::string LoadError(const Bytes& file) {
  // An empty result means Load returned without throwing, whatever image it gave.
  try {
    Load(file);
  } catch (const CEngineException& e) {
    return e.text;
  }
  return "";
}

TEST(PngLoader, ColourTypesGiveTheirFormats) {
  // Expected bytes follow the loader's layouts: three-channel pixels come out B, G, R and RGBA as
  // B, G, R, A; 16-bit samples keep their high byte (0x1234, 0x5678, 0x9ABC give 0x12, 0x56, 0x9A,
  // then reversed); low-depth grey is scaled up, so 1-bit 0xA5 = 10100101 gives 255, 0, 255, 0, 0,
  // 255, 0, 255 and 2-bit 0x1B gives 0, 1, 2, 3 times 85.
  struct Case {
    const char* what;
    PngSpec spec;
    ImageFormat format;
    // Palette images without tRNS keep their indices as L8; with tRNS, entry 0 takes alpha 128
    // from the one tRNS byte and entry 1, unlisted, is opaque, so red then blue become 0, 0, 255,
    // 128 and 255, 0, 0, 255.
    Bytes pixels;
  } cases[] = {
      {"RGB in B, G, R order",
       Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}),
       IMG_R8G8B8,
       {30, 20, 10, 60, 50, 40}},
      {"RGBA",
       Spec(1, 2, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8}),
       IMG_A8R8G8B8,
       {3, 2, 1, 4, 7, 6, 5, 8}},
      {"grey", Spec(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255}), IMG_L8, {0, 128, 255}},
      {"16-bit RGB keeps the high bytes",
       Spec(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
       IMG_R8G8B8,
       {0x9A, 0x56, 0x12}},
      {"1-bit grey scales to 0 and 255",
       Spec(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA5}),
       IMG_L8,
       {255, 0, 255, 0, 0, 255, 0, 255}},
      {"2-bit grey scales by 85", Spec(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), IMG_L8, {0, 85, 170, 255}},
      {"4-bit grey scales by 17", Spec(3, 1, PNG_COLOR_TYPE_GRAY, 4, {0x0F, 0x70}), IMG_L8, {0, 255, 119}},
      {"palette without tRNS gives indices",
       Spec(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 1}, {255, 0, 0, 0, 255, 0, 0, 0, 255}),
       IMG_L8,
       {0, 1, 2, 1}},
      {"4-bit palette", Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x21, 0x00}, Bytes(9, 7)), IMG_L8, {2, 1, 0}},
      {"palette with tRNS expands",
       Spec(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {255, 0, 0, 0, 0, 255}, {128}),
       IMG_A8R8G8B8,
       {0, 0, 255, 128, 255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    auto image = Load(Png(c.spec));
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(image->format, c.format) << c.what;
    EXPECT_EQ(image->width, c.spec.width);
    // PNG files carry no mip chain, so each load here gives a single level.
    EXPECT_EQ(image->mipCount, 1u);
    EXPECT_EQ(Level(*image), c.pixels) << c.what;
  }
}

TEST(PngLoader, InterlacedGivesTheSamePixels) {
  // 9 x 7 does not divide into the 8 x 8 interlace passes, so partial blocks on both sides are
  // covered.
  PngSpec spec = Spec(9, 7, PNG_COLOR_TYPE_RGB, 8, Ramp(9 * 7 * 3));
  auto plain = Load(Png(spec));
  spec.interlaced = true;
  auto interlaced = Load(Png(spec));
  ASSERT_TRUE(plain && interlaced);
  EXPECT_EQ(Level(*interlaced), Level(*plain));
}

TEST(PngLoader, ErrorsThrowWithTheirTexts) {
  EXPECT_EQ(LoadError(Png(Spec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Ramp(4)))),
            "read_png(..): Unsupported number of channels: 2");
  PngSpec greyKey = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 9});
  // A grey colour key in tRNS is turned into an alpha channel, so this grey image also reaches two
  // channels and is refused the same way.
  greyKey.trnsGrey = 9;
  EXPECT_EQ(LoadError(Png(greyKey)), "read_png(..): Unsupported number of channels: 2");

  // The first bytes look like a PNG signature but the rest of the signature does not match, so the
  // check fails before any chunk is read.
  Bytes junk = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  EXPECT_EQ(LoadError(junk), "read_png(..): Not PNG");

  Bytes file = Png(Spec(4, 4, PNG_COLOR_TYPE_RGB, 8, Ramp(48)));
  // 8 + 25 keeps the signature and the whole IHDR chunk (4 length, 4 type, 13 data and 4 CRC
  // bytes), so reading fails later, at the missing image data; only the 14-character prefix and
  // some text after it are checked.
  Bytes cut(file.begin(), file.begin() + 8 + 25);  // signature and IHDR only
  cut.resize(std::max<size_t>(cut.size(), 16));
  std::string error = LoadError(cut);
  EXPECT_EQ(error.rfind("read_png(..): ", 0), 0u) << error;
  EXPECT_GT(error.size(), 14u);
}

TEST(PngLoader, SidesAboveTheBoundAreRefusedByLibpng) {
  Bytes file = Png(Spec(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0}));
  // Width 40000 in IHDR with a matching CRC.
  file[16] = 0, file[17] = 0, file[18] = 0x9C, file[19] = 0x40;
  // IHDR width is bytes 16 to 19 (after 8 signature, 4 length and 4 type bytes) and 0x9C40 is
  // 40000; the CRC covers the 4 type and 13 data bytes from offset 12 and is stored big-endian
  // right after them at 29, so only the width differs from a valid file.
  uLong crc = crc32(0, file.data() + 12, 17);
  for (int i = 0; i < 4; ++i) file[29 + i] = uint8_t(crc >> (24 - 8 * i));
  std::string error = LoadError(file);
  EXPECT_EQ(error.rfind("read_png(..): ", 0), 0u) << error;
}

TEST(PngReader, GivesThePaletteForLaterUse) {
  Bytes palette = {1, 2, 3, 4, 5, 6};
  Bytes file = Png(Spec(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, palette));
  // ReadInfo runs before GetPalette; the count returned is entries, so six bytes give 2 and rgb
  // points at three bytes an entry.
  CPngReader reader(file.data(), file.size());
  reader.ReadInfo();
  const uint8_t* rgb = nullptr;
  ASSERT_EQ(reader.GetPalette(&rgb), 2u);
  EXPECT_EQ(Bytes(rgb, rgb + 6), palette);
}

}  // namespace
