/*
 * Tests CRawImage and the free Image_ functions it builds on. It covers how Create sizes mip
 * chains and cube faces and which sizes it refuses, and the per-level size rules for block and
 * plain formats. It checks the pixel readers and writers behind ConvertTo, and that the one-loop
 * Image_ConvertPixels matches Image_ReadPixels followed by Image_WritePixels. It also checks how
 * CopyFrom, InitFromData and InitFromFormatData treat owned and borrowed buffers. Images are
 * filled and inspected through levels[face][level], each holding GetLevelSize(level) bytes.
 */
#include "shared/ImageLib/raw_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/ImageLib/image_limits.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the level out, so later changes to the image do not alter the result.
Bytes LevelBytes(const CRawImage& image, unsigned face, unsigned level) {
  const uint8_t* p = image.levels[face][level];
  return Bytes(p, p + image.GetLevelSize(level));
}

// A one-row image of `format` holding `pixels`.
void MakeRow(CRawImage& image, ImageFormat format, const Bytes& pixels) {
  // The width is the byte count over bytes per pixel, so `pixels` must hold whole pixels of
  // `format`; a one-level, depth-1, non-cube image gets the bytes as its level 0.
  unsigned bytesPerPixel = Image_GetBitsPerPixel(format) / 8;
  ASSERT_TRUE(image.Create(format, unsigned(pixels.size() / bytesPerPixel), 1, 1, false, false));
  std::copy(pixels.begin(), pixels.end(), image.levels[0][0]);
}

TEST(RawImage, LevelCountsAndSizes) {
  CRawImage dxt;
  ASSERT_TRUE(dxt.Create(IMG_DXT1, 256, 256, 1, true, false));
  // 256 halves eight times to reach 1, giving nine levels; DXT1 is four bits a pixel, so level 0
  // is 256 * 256 / 2 bytes.
  EXPECT_EQ(dxt.mipCount, 9u);
  EXPECT_EQ(dxt.GetLevelSize(0), 256u * 256 / 2);
  // Below 4 pixels a DXT level is still one 4 x 4 block: the width reads 4 and the size 8 bytes.
  EXPECT_EQ(dxt.GetLevelWidth(8), 4u);
  EXPECT_EQ(dxt.GetLevelSize(8), 8u);
  EXPECT_NE(dxt.levels[0][8], nullptr);
  EXPECT_EQ(dxt.levels[0][9], nullptr);

  // Levels count from the largest side or depth halving down to 1: 256 x 64 gives nine and 4 x 4 x
  // 16 gives five from the depth; a side that is not a power of two gets one level only.
  struct Case {
    ImageFormat format;
    unsigned w, h, d;
    bool mips, cube;
    unsigned levels;
  } cases[] = {
      {IMG_A8R8G8B8, 100, 64, 1, true, false, 1},  // not a power of two
      {IMG_A8R8G8B8, 256, 64, 1, true, false, 9},  // each side halves while above 1
      {IMG_L8, 1, 1, 1, true, false, 1},          {IMG_L8, 64, 64, 1, false, false, 1},
      {IMG_L8, 4, 4, 16, true, false, 5},  // depth counts too
      {IMG_DXT5, 16, 16, 1, true, true, 5},
  };
  for (const Case& c : cases) {
    CRawImage image;
    ASSERT_TRUE(image.Create(c.format, c.w, c.h, c.d, c.mips, c.cube));
    EXPECT_EQ(image.mipCount, c.levels) << c.w << "x" << c.h << "x" << c.d;
    unsigned faces = c.cube ? 6 : 1;
    // All 6 x 16 slots are checked, so faces a non-cube lacks and levels past mipCount must be
    // null.
    for (unsigned f = 0; f < 6; ++f)
      for (unsigned l = 0; l < 16; ++l)
        EXPECT_EQ(image.levels[f][l] != nullptr, f < faces && l < c.levels) << f << " " << l;
  }
}

TEST(RawImage, LevelSizeRules) {
  // DXT sizes go by whole 4 x 4 blocks: DXT1 6 x 6 needs 2 x 2 blocks of 8 bytes = 32, and depth
  // multiplies, 8 x 8 x 2 = 4 blocks x 8 x 2 = 64; plain formats are width x height x bytes x
  // depth, 3 x 5 x 3 x 2 = 90.
  EXPECT_EQ(Image_GetLevelSize(IMG_DXT3, 4, 4), 16u);
  EXPECT_EQ(Image_GetLevelSize(IMG_DXT1, 6, 6), 32u);  // whole blocks
  EXPECT_EQ(Image_GetLevelSize(IMG_DXT1, 8, 8, 2), 64u);
  EXPECT_EQ(Image_GetLevelSize(IMG_R8G8B8, 3, 5, 2), 90u);
  // Level sides shift right but keep a floor: 8 >> 2 = 2 rises to the DXT block side 4, and 8 >> 4
  // = 0 rises to 1 for L8.
  EXPECT_EQ(Image_GetLevelDim(IMG_DXT1, 8, 2), 4u);
  EXPECT_EQ(Image_GetLevelDim(IMG_L8, 8, 4), 1u);
  EXPECT_EQ(Image_GetLevelDepth(8, 2), 2u);
  EXPECT_EQ(Image_GetLevelDepth(8, 5), 1u);
  EXPECT_EQ(Image_GetBitsPerPixel(IMG_DXT1), 4u);
  EXPECT_EQ(Image_GetBitsPerPixel(IMG_CxV8U8), 16u);
  // Unknown formats and IMG_NONE report 0 bits, which the conversion test below uses to skip them.
  EXPECT_EQ(Image_GetBitsPerPixel(ImageFormat(25)), 0u);
  EXPECT_EQ(Image_GetBitsPerPixel(IMG_NONE), 0u);

  // Only 8, 16, 24 and 32 bits map to a format; 0, 12 and 64 give IMG_NONE.
  const std::pair<unsigned, ImageFormat> fromBpp[] = {{8, IMG_L8},        {16, IMG_R5G6B5}, {24, IMG_R8G8B8},
                                                      {32, IMG_A8R8G8B8}, {0, IMG_NONE},    {12, IMG_NONE},
                                                      {64, IMG_NONE}};
  for (auto [bits, format] : fromBpp) EXPECT_EQ(Image_FormatFromBpp(bits), format) << bits;
}

TEST(RawImage, CreateRefusesSizesOutsideTheBounds) {
  struct Case {
    ImageFormat format;
    unsigned w, h, d;
    bool cube;
  } refused[] = {
      {IMG_L8, 0, 4, 1, false},
      {IMG_L8, 4, 0, 1, false},
      {IMG_L8, 4, 4, 0, false},
      {IMG_L8, kMaxImageDim + 1, 1, 1, false},
      {IMG_L8, 1, kMaxImageDim + 1, 1, false},
      {IMG_L8, 1, 1, kMaxImageDepth + 1, false},
      {IMG_A8R8G8B8, 32768, 32768, 1, false},  // 4 GiB
      {IMG_L8, 16384, 16384, 1, true},         // 1.5 GiB over six faces
      {IMG_NONE, 4, 4, 1, false},
      {ImageFormat(30), 4, 4, 1, false},
  };
  // Zero sides, sides past kMaxImageDim or kMaxImageDepth, unknown formats and totals over the
  // byte bound are refused: 32768 x 32768 x 4 bytes is 4 GiB, and the cube case counts all six
  // faces together.
  for (const Case& c : refused) {
    CRawImage image;
    EXPECT_FALSE(image.Create(c.format, c.w, c.h, c.d, true, c.cube)) << c.w << "x" << c.h << "x" << c.d;
    // A refused Create leaves no buffer and format IMG_NONE, never a half-made image.
    EXPECT_EQ(image.levels[0][0], nullptr);
    EXPECT_EQ(image.format, IMG_NONE);
  }
  // One 32768 x 32768 L8 level is 1 GiB and is allowed, so the byte bound sits at or above that.
  EXPECT_TRUE(Image_SizeAllowed(IMG_L8, 32768, 32768, 1, false, false));  // exactly 1 GiB
}

TEST(RawImage, CreateZeroFillsAndInitFromDataTakesTheBuffer) {
  CRawImage image;
  ASSERT_TRUE(image.Create(IMG_A8R8G8B8, 4, 4, 1, true, false));
  // 4 x 4 A8R8G8B8 is 64 bytes, all zero.
  EXPECT_EQ(LevelBytes(image, 0, 0), Bytes(64, 0));

  // Allocated with new[] and not deleted here: after InitFromData the image holds this very
  // pointer as its level 0.
  uint8_t* pixels = new uint8_t[6]{1, 2, 3, 4, 5, 6};
  // Eight bits a pixel gives IMG_L8, and the earlier mip chain is gone, so levels[0][1] is null.
  image.InitFromData(3, 2, 8, pixels);
  EXPECT_EQ(image.format, IMG_L8);
  EXPECT_EQ(image.mipCount, 1u);
  EXPECT_EQ(image.depth, 1u);
  EXPECT_EQ(image.levels[0][0], pixels);
  EXPECT_EQ(image.levels[0][1], nullptr);
}

// Red, green, blue, white and white at half alpha, as A8R8G8B8.
const Bytes kSourcePixels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00,
                             0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};

TEST(RawImage, WritersStoreExactBytesAndReadersWidenByShifting) {
  // Each case converts the five source pixels to `format`, checks the exact bytes, converts back
  // and reads the fourth pixel, white, at bytes 12 to 15. Widening shifts rather than replicating
  // bits: 5-bit 31 returns 31 << 3 = 248, 6-bit 63 returns 252 and 4-bit 15 returns 240. L8 gives
  // red, green and blue 76, 149 and 29, which add to 254, so white comes back as 254. A8 keeps
  // only alpha, and the V/U formats write zeros and read back opaque black.
  struct Case {
    ImageFormat format;
    Bytes written;    // the five source pixels in this format
    Bytes whiteBack;  // white read back, as A8R8G8B8
  } cases[] = {
      {IMG_R8G8B8, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, {255, 255, 255, 255}},
      {IMG_B8G8R8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255}, {255, 255, 255, 255}},
      {IMG_X8R8G8B8,
       {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0},
       {255, 255, 255, 255}},
      {IMG_B8G8R8X8,
       {0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255},
       {255, 255, 255, 255}},
      {IMG_B8G8R8A8,
       {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0x80, 255, 255, 255},
       {255, 255, 255, 255}},
      {IMG_A8B8G8R8,
       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0x80},
       {255, 255, 255, 255}},
      {IMG_X8B8G8R8,
       {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0},
       {255, 255, 255, 255}},
      {IMG_R5G6B5, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, {248, 252, 248, 255}},
      {IMG_X1R5G5B5, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, 0xFF, 0x7F}, {248, 248, 248, 255}},
      {IMG_A1R5G5B5, {0x00, 0xFC, 0xE0, 0x83, 0x1F, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, {248, 248, 248, 255}},
      {IMG_A4R4G4B4, {0x00, 0xFF, 0xF0, 0xF0, 0x0F, 0xF0, 0xFF, 0xFF, 0xFF, 0x8F}, {240, 240, 240, 240}},
      {IMG_X4R4G4B4, {0x00, 0x0F, 0xF0, 0x00, 0x0F, 0x00, 0xFF, 0x0F, 0xFF, 0x0F}, {240, 240, 240, 255}},
      {IMG_A8, {255, 255, 255, 255, 0x80}, {0, 0, 0, 255}},
      {IMG_L8, {76, 149, 29, 254, 254}, {254, 254, 254, 255}},
      {IMG_A8L8, {76, 255, 149, 255, 29, 255, 254, 255, 254, 0x80}, {254, 254, 254, 255}},
      {IMG_A4L4, {0xF4, 0xF9, 0xF1, 0xFF, 0x8F}, {240, 240, 240, 240}},
      {IMG_V8U8, Bytes(10, 0), {0, 0, 0, 255}},
      {IMG_L6V5U5, Bytes(10, 0), {0, 0, 0, 255}},
      {IMG_X8L8V8U8, Bytes(20, 0), {0, 0, 0, 255}},
      {IMG_Q8W8V8U8, Bytes(20, 0), {0, 0, 0, 255}},
      {IMG_CxV8U8, Bytes(10, 0), {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    CRawImage image;
    // A8R8G8B8 is stored B, G, R, A in memory, so the first source pixel 00 00 FF FF is red.
    MakeRow(image, IMG_A8R8G8B8, kSourcePixels);
    ASSERT_TRUE(image.ConvertTo(c.format)) << c.format;
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(LevelBytes(image, 0, 0), c.written) << "format " << c.format;
    ASSERT_TRUE(image.ConvertTo(IMG_A8R8G8B8));
    EXPECT_EQ(Bytes(image.levels[0][0] + 12, image.levels[0][0] + 16), c.whiteBack) << "format " << c.format;
  }
}

TEST(RawImage, ReadersTakeOnlyTheirOwnChannels) {
  // Single pixels whose other bytes are set prove each reader takes only its own channel: 0xFC00
  // in L6V5U5 has L = 63 in the top six bits, read back as 252; X8L8V8U8 takes L from the third
  // byte, 0x80; A1R5G5B5 0x7FFF has the alpha bit clear, so alpha is 0; A4L4 0x5A gives alpha 5 <<
  // 4 = 0x50 and grey 0xA << 4 = 0xA0; X bytes such as 0x77 are ignored and alpha reads 255.
  struct Case {
    ImageFormat format;
    Bytes pixel;
    Bytes asA8R8G8B8;
  } cases[] = {
      {IMG_L6V5U5, {0x00, 0xFC}, {252, 252, 252, 255}},
      {IMG_X8L8V8U8, {0x11, 0x22, 0x80, 0x33}, {0x80, 0x80, 0x80, 255}},
      {IMG_V8U8, {0x12, 0x34}, {0, 0, 0, 255}},
      {IMG_Q8W8V8U8, {1, 2, 3, 4}, {0, 0, 0, 255}},
      {IMG_A8, {0x80}, {0, 0, 0, 0x80}},
      {IMG_A1R5G5B5, {0xFF, 0x7F}, {248, 248, 248, 0}},
      {IMG_A4L4, {0x5A}, {0xA0, 0xA0, 0xA0, 0x50}},
      {IMG_B8G8R8X8, {0x77, 1, 2, 3}, {3, 2, 1, 255}},
      {IMG_X8R8G8B8, {1, 2, 3, 0x77}, {1, 2, 3, 255}},
      {IMG_A8L8, {0x40, 0x20}, {0x40, 0x40, 0x40, 0x20}},
  };
  for (const Case& c : cases) {
    CRawImage image;
    MakeRow(image, c.format, c.pixel);
    ASSERT_TRUE(image.ConvertTo(IMG_A8R8G8B8));
    EXPECT_EQ(LevelBytes(image, 0, 0), c.asA8R8G8B8) << "format " << c.format;
  }
}

// The one-loop conversions give what a read and a write give, for every
// pair of formats (pairs without one are refused and write nothing).
TEST(RawImage, OneLoopConversionsMatchReadThenWrite) {
  // Four bytes a pixel covers the widest non-DXT format, so one buffer size fits every pair; 37 is
  // odd, so i * 37 + 11 gives all 256 bytes different values.
  const size_t count = 64;
  std::vector<uint8_t> source(count * 4);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37 + 11);
  int converted = 0;
  for (unsigned from = 0; from < kImageFormatCount; ++from) {
    for (unsigned to = 0; to < kImageFormatCount; ++to) {
      const ImageFormat f = ImageFormat(from), t = ImageFormat(to);
      // Block formats and formats with no bit count have no per-pixel path, so they are skipped.
      if (Image_IsDXT(f) || Image_IsDXT(t) || Image_GetBitsPerPixel(f) == 0 || Image_GetBitsPerPixel(t) == 0) continue;
      std::vector<uint8_t> direct(count * 4, 0xCD);
      // A refused pair must leave every 0xCD marker byte untouched.
      if (!Image_ConvertPixels(f, source.data(), t, direct.data(), count)) {
        EXPECT_EQ(direct, std::vector<uint8_t>(count * 4, 0xCD)) << from << " " << to;
        continue;
      }
      ++converted;
      // Both channel modes must agree with the direct conversion, so the one-loop result may not
      // depend on the mode.
      for (const PixelChannels channels : {PixelChannels::kAsColour, PixelChannels::kByChannel}) {
        std::vector<ImagePixel> pixels(count);
        std::vector<uint8_t> expected(count * 4, 0xCD);
        Image_ReadPixels(f, source.data(), count, pixels.data(), channels);
        Image_WritePixels(t, expected.data(), count, pixels.data(), channels);
        EXPECT_EQ(direct, expected) << from << " " << to;
      }
    }
  }
  // At least 21 pairs must have a one-loop path, so the test cannot pass by refusing everything.
  EXPECT_GE(converted, 21);
}

// 24 to 16 bits goes eight pixels at a time: every length around the step,
// from a source of exactly its bytes, writes only its pixels, as read-then-write.
TEST(RawImage, R8G8B8ToR5G6B5AtEveryLengthMatchesReadThenWrite) {
  // 0 to 40 covers every remainder of the eight-pixel step several times, and 1024 adds a long
  // run.
  std::vector<size_t> counts;
  for (size_t count = 0; count <= 40; ++count) counts.push_back(count);
  counts.push_back(1024);
  for (const size_t count : counts) {
    // The source holds exactly count * 3 bytes, so any read past the last pixel falls outside the
    // vector.
    std::vector<uint8_t> source(count * 3);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 97 + count * 13);
    // Eight marker bytes past each destination's end must stay 0xCD in both, so an over-long write
    // shows as a mismatch.
    std::vector<uint8_t> direct(count * 2 + 8, 0xCD), expected(count * 2 + 8, 0xCD);
    ASSERT_TRUE(Image_ConvertPixels(IMG_R8G8B8, source.data(), IMG_R5G6B5, direct.data(), count));
    std::vector<ImagePixel> pixels(count);
    Image_ReadPixels(IMG_R8G8B8, source.data(), count, pixels.data(), PixelChannels::kAsColour);
    Image_WritePixels(IMG_R5G6B5, expected.data(), count, pixels.data(), PixelChannels::kAsColour);
    EXPECT_EQ(direct, expected) << count;
  }
}

TEST(RawImage, ConvertToRefusalsAndSameFormat) {
  CRawImage image;
  ASSERT_TRUE(image.Create(IMG_A8R8G8B8, 8, 8, 1, true, true));
  // A pointer inside the cube's mip chain (face 3, level 2) must survive each refusal, so nothing
  // was reallocated.
  uint8_t* before = image.levels[3][2];
  for (ImageFormat target : {IMG_DXT1, IMG_DXT3, IMG_DXT5, IMG_NONE, ImageFormat(25)}) {
    EXPECT_FALSE(image.ConvertTo(target)) << target;
    EXPECT_EQ(image.format, IMG_A8R8G8B8);
    EXPECT_EQ(image.levels[3][2], before);
  }
  // Converting to the current format succeeds without touching the buffers.
  EXPECT_TRUE(image.ConvertTo(IMG_A8R8G8B8));
  EXPECT_EQ(image.levels[3][2], before);

  CRawImage empty;
  // An image never created has no format to convert from and is refused.
  EXPECT_FALSE(empty.ConvertTo(IMG_L8));
}

TEST(RawImage, ConvertsEveryFaceLevelAndSlice) {
  CRawImage image;
  // A 4 x 4 x 2 cube with mips gives three levels on each of the six faces, each level holding
  // both slices.
  ASSERT_TRUE(image.Create(IMG_L8, 4, 4, 2, true, true));
  for (unsigned f = 0; f < 6; ++f)
    for (unsigned l = 0; l < image.mipCount; ++l)
      for (uint64_t i = 0; i < image.GetLevelSize(l); ++i) image.levels[f][l][i] = uint8_t(f * 40 + l);
  ASSERT_TRUE(image.ConvertTo(IMG_X8R8G8B8));
  for (unsigned f = 0; f < 6; ++f)
    for (unsigned l = 0; l < image.mipCount; ++l) {
      uint8_t v = uint8_t(f * 40 + l);
      Bytes expected;
      // X8R8G8B8 writes grey as v, v, v with the X byte 0; at four bytes a pixel, a level holds
      // GetLevelSize / 4 pixels, slices included.
      for (uint64_t i = 0; i < image.GetLevelSize(l) / 4; ++i) expected.insert(expected.end(), {v, v, v, 0});
      EXPECT_EQ(LevelBytes(image, f, l), expected) << f << " " << l;
    }
}

}  // namespace

namespace {

TEST(RawImage, CopyFromIsDeepForEveryFaceAndLevel) {
  struct Case {
    ImageFormat format;
    unsigned w, h;
    bool mips, cube;
  } cases[] = {{IMG_A8R8G8B8, 64, 64, false, false}, {IMG_DXT1, 64, 32, true, false}, {IMG_L8, 16, 16, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CRawImage source;
    ASSERT_TRUE(source.Create(c.format, c.w, c.h, 1, c.mips, c.cube));
    for (unsigned face = 0; face < source.GetFaceCount(); ++face)
      for (unsigned level = 0; level < source.mipCount; ++level)
        for (uint64_t i = 0; i < source.GetLevelSize(level); ++i)
          source.levels[face][level][i] = static_cast<uint8_t>(i * 7 + level * 3 + face);
    CRawImage copy;
    copy.CopyFrom(source);
    ASSERT_EQ(copy.format, source.format);
    ASSERT_EQ(copy.mipCount, source.mipCount);
    ASSERT_EQ(copy.cube, source.cube);
    EXPECT_EQ(copy.width, c.w);
    EXPECT_EQ(copy.height, c.h);
    for (unsigned face = 0; face < source.GetFaceCount(); ++face)
      for (unsigned level = 0; level < source.mipCount; ++level) {
        // Different pointers with equal bytes show the copy is deep; flipping a byte of the copy
        // afterwards must leave the source as it was.
        EXPECT_NE(copy.levels[face][level], source.levels[face][level]);
        EXPECT_EQ(LevelBytes(copy, face, level), LevelBytes(source, face, level)) << face << " " << level;
      }
    const Bytes before = LevelBytes(source, 0, 0);
    copy.levels[0][0][0] ^= 0xFF;
    EXPECT_EQ(LevelBytes(source, 0, 0), before);
  }
  // A DXT1 chain reaches the 4 x 4 block minimum.
  CRawImage dxt;
  ASSERT_TRUE(dxt.Create(IMG_DXT1, 64, 64, 1, true, false));
  CRawImage dxtCopy;
  dxtCopy.CopyFrom(dxt);
  // 64 halves to 1 over seven levels, and the last, below 4 x 4, is still one 8-byte DXT1 block.
  EXPECT_EQ(dxtCopy.GetLevelSize(dxtCopy.mipCount - 1), 8u);

  CRawImage self;
  MakeRow(self, IMG_L8, {1, 2, 3});
  uint8_t* level = self.levels[0][0];
  // Copying from itself keeps the same buffer and the same bytes.
  self.CopyFrom(self);
  EXPECT_EQ(self.levels[0][0], level);
  EXPECT_EQ(LevelBytes(self, 0, 0), (Bytes{1, 2, 3}));
}

TEST(RawImage, BorrowedBufferStaysTheCallers) {
  Bytes pixels = {10, 20, 30, 40, 50, 60, 70, 80};
  {
    CRawImage image;
    // InitFromFormatData points level 0 at the caller's memory without copying, yet CopyFrom of
    // such an image allocates its own buffer.
    image.InitFromFormatData(2, 1, IMG_A8R8G8B8, pixels.data());
    EXPECT_EQ(image.format, IMG_A8R8G8B8);
    EXPECT_EQ(image.mipCount, 1u);
    EXPECT_EQ(image.depth, 1u);
    EXPECT_EQ(image.levels[0][0], pixels.data());
    CRawImage copy;
    copy.CopyFrom(image);
    EXPECT_NE(copy.levels[0][0], pixels.data());
    EXPECT_EQ(LevelBytes(copy, 0, 0), pixels);
  }  // the destructor leaves the vector's buffer alone (ASan would report a bad free)
  {
    CRawImage image;
    image.InitFromFormatData(2, 1, IMG_A8R8G8B8, pixels.data());
    // ConvertTo writes into a new buffer, so the vector's bytes stay as they were; Free then
    // releases only that owned buffer, and the image can borrow again.
    ASSERT_TRUE(image.ConvertTo(IMG_L8));  // an owned buffer from here on
    EXPECT_NE(image.levels[0][0], pixels.data());
    image.Free();
    image.InitFromFormatData(8, 1, IMG_L8, pixels.data());
  }
  // The value 10 unchanged shows that neither the conversion nor Free wrote into the borrowed
  // bytes.
  EXPECT_EQ(pixels[0], 10);
}

}  // namespace
