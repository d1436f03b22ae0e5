/*
 * Checks how CImageLib recognises image files, reads their sizes, and loads TGA, TMAP, DXT
 * container and DDS data. Most files are byte images built in memory by the fixtures and wrapped
 * in a CMemoryImageSource. Each test loads a file and compares the resulting CRawImage's format,
 * size, mip count and level bytes with what was put in, or expects null for malformed input.
 * Detection and size reading must also leave the source back at its start. The last group goes
 * through files in a test data directory, loading by name and through fs::file, including a PNG
 * whose error surfaces as CEngineException.
 */
#include "shared/ImageLib/image_lib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testkit/testkit.h"
#include "shared/ImageLib/tests/image_fixtures.h"
#include "shared/log/engine_exception.h"

namespace {

using namespace fixtures;

// Moves the source halfway in before detecting, so the position check shows that DetectFormat
// leaves it at offset 0, not at the offset it was given. An empty file skips 0 and must still end
// at 0.
int Detect(const Bytes& file) {
  CMemoryImageSource source(file.data(), file.size());
  source.Skip(file.size() / 2);
  int kind = CImageLib::DetectFormat(source);
  EXPECT_EQ(source.Position(), 0u);
  return kind;
}

// In the TGA cases, byte 0 is the ID length, byte 2 the image type (2 is plain true-colour, 10 its
// RLE form) and byte 4 part of the colour-map spec; any of them off the plain layout gives
// unknown. A JPEG counts only with an APP0 identifier of JFIF. A file under 16 bytes is unknown
// even with a valid DDS magic.
TEST(ImageDetect, FirstSixteenBytesDecide) {
  // Pads each header to 20 bytes with zeros, so length decides only the two short cases at the
  // end.
  auto head = [](std::initializer_list<uint8_t> start) {
    Bytes b(start);
    b.resize(20, 0);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    int kind;
  } cases[] = {
      {"TGA", head({0, 0, 2, 0}), IMAGE_FILE_TGA},
      {"TGA with colour map bytes", head({0, 0, 2, 0, 1}), IMAGE_FILE_UNKNOWN},
      {"RLE TGA", head({0, 0, 10, 0}), IMAGE_FILE_UNKNOWN},
      {"TGA with an image ID", head({5, 0, 2, 0}), IMAGE_FILE_UNKNOWN},
      {"DDS", head({'D', 'D', 'S', ' '}), IMAGE_FILE_DDS},
      {"PNG", head({0x89, 'P', 'N', 'G'}), IMAGE_FILE_PNG},
      {"TMAP", head({'T', 'M', 'A', 'P'}), IMAGE_FILE_TMAP},
      {"container", head({0x01, 0xAF, 0xDA, 0xBC}), IMAGE_FILE_DXT_CONTAINER},
      {"JFIF", head({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}), IMAGE_FILE_JPEG},
      {"EXIF", head({0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'E', 'x', 'i', 'f'}), IMAGE_FILE_UNKNOWN},
      {"JPEG without JFIF", head({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'X', 'X'}), IMAGE_FILE_UNKNOWN},
      {"15 bytes of DDS", Bytes{'D', 'D', 'S', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, IMAGE_FILE_UNKNOWN},
      {"empty", Bytes{}, IMAGE_FILE_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(Detect(c.file), c.kind) << c.what;
}

// Sizes read from the headers alone, the source back at its start.
TEST(ImageSize, HeadersGiveTheSizeWithoutDecoding) {
  // A header 40000 wide: ReadSize reports it, while DdsLoader.BadHeadersGiveNull shows Load
  // refusing the same width.
  DdsHeader dds;
  dds.width = 40000, dds.height = 3;
  const auto first = [](Bytes file, size_t n) {
    file.resize(n);
    return file;
  };
  // read is what ReadSize must return; width and height are checked only when it is true. The cut
  // JPEG still gives its size because its frame header comes before the scan.
  const struct {
    const char* what;
    Bytes file;
    bool read;
    unsigned width, height;
  } cases[] = {
      {"JPEG", Jpeg(13, 11, 3, Ramp(13 * 11 * 3)), true, 13, 11},
      {"JPEG cut in its scan", CutJpeg(32768, 18918, 1), true, 32768, 18918},
      {"PNG", Png(Spec(5, 7, PNG_COLOR_TYPE_RGB, 8, Ramp(7 * 16))), true, 5, 7},
      {"TGA", Tga(3, 2, 24, 0x20, Ramp(18)), true, 3, 2},
      {"DDS header alone", Dds(dds, {}), true, 40000, 3},
      {"TMAP", Tmap({{2, 2, Ramp(16)}}), false, 0, 0},
      {"JPEG without a frame", first(Jpeg(8, 8, 1, Ramp(64)), 20), false, 0, 0},
      {"PNG cut in its header", first(Png(Spec(5, 7, PNG_COLOR_TYPE_RGB, 8, Ramp(7 * 16))), 20), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoryImageSource source(c.file.data(), c.file.size());
    unsigned width = 0, height = 0;
    EXPECT_EQ(CImageLib::ReadSize(source, &width, &height), c.read);
    if (c.read) {
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(height, c.height);
    }
    // Remaining equal to Length means ReadSize left the position at 0, on success and on failure
    // alike.
    EXPECT_EQ(source.Remaining(), source.Length());
  }
}

TEST(ImageDetect, UnknownAndShortFilesLoadAsNull) {
  Bytes exif = {0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'E', 'x', 'i', 'f', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Load(exif), nullptr);
  EXPECT_EQ(Load(Bytes(15, 0)), nullptr);
  // Setting the type byte to 10, the RLE type that detection rejects, leaves an otherwise valid
  // TGA unloadable.
  Bytes rle = Tga(2, 2, 24, 0x20, Ramp(12));
  rle[2] = 10;
  EXPECT_EQ(Load(rle), nullptr);
}

// Only the origin bit 0x20 differs between the two files, and both must load as the same rows.
TEST(TgaLoader, BottomUpAndTopDownGiveTheSamePixels) {
  Bytes pixels = Ramp(3 * 4 * 3);
  auto bottomUp = Load(Tga(3, 4, 24, 0x00, pixels));
  auto topDown = Load(Tga(3, 4, 24, 0x20, pixels));
  ASSERT_TRUE(bottomUp && topDown);
  EXPECT_EQ(Level(*bottomUp), pixels);
  EXPECT_EQ(Level(*topDown), pixels);
  EXPECT_EQ(bottomUp->width, 3u);
  EXPECT_EQ(bottomUp->height, 4u);
}

// The format follows from bytes per pixel, (bits + 7) / 8. At two bytes it also follows the alpha
// bits in the descriptor's low nibble: 15 and 16 bits both give 2 bytes, 0x20 gives X1R5G5B5 and
// 0x21 gives A1R5G5B5. Twenty bits round up to 3 bytes and load as R8G8B8.
TEST(TgaLoader, PixelDepthsChooseTheFormat) {
  struct Case {
    unsigned bits, descriptor;
    ImageFormat format;
  } cases[] =
      {
          {8, 0x20, IMG_L8},        {24, 0x20, IMG_R8G8B8},   {32, 0x28, IMG_A8R8G8B8},
          {16, 0x20, IMG_X1R5G5B5}, {16, 0x21, IMG_A1R5G5B5}, {15, 0x20, IMG_X1R5G5B5},
          {20, 0x20, IMG_R8G8B8},  // (bits + 7) / 8 bytes per pixel
      };
  for (const Case& c : cases) {
    unsigned bytesPerPixel = (c.bits + 7) / 8;
    Bytes pixels = Ramp(5 * 2 * bytesPerPixel);
    auto image = Load(Tga(5, 2, c.bits, c.descriptor, pixels));
    ASSERT_TRUE(image) << c.bits;
    EXPECT_EQ(image->format, c.format) << c.bits;
    EXPECT_EQ(image->mipCount, 1u);
    EXPECT_EQ(Level(*image), pixels) << c.bits;
  }
}

// 65535 x 65535 at 4 bytes is about 16 GiB and is refused from the header alone. 16384 x 16384 at
// 4 bytes is exactly 1 GiB, passes the size check, and fails only because the data is missing.
TEST(TgaLoader, BadHeadersGiveNull) {
  EXPECT_EQ(Load(Tga(2, 2, 0, 0x20, {})), nullptr);           // no bytes per pixel
  EXPECT_EQ(Load(Tga(2, 2, 40, 0x20, Ramp(20))), nullptr);    // 5 bytes per pixel
  EXPECT_EQ(Load(Tga(0, 2, 24, 0x20, {})), nullptr);          // empty
  EXPECT_EQ(Load(Tga(65535, 65535, 32, 0x20, {})), nullptr);  // 16 GiB, refused before allocating
  EXPECT_EQ(Load(Tga(16384, 16384, 32, 0x20, {})), nullptr);  // 1 GiB allowed, but no data
  // A 4x4 32-bit image needs 64 bytes; dropping the last leaves it one byte short.
  Bytes cut = Tga(4, 4, 32, 0x20, Ramp(64));
  cut.pop_back();
  EXPECT_EQ(Load(cut), nullptr);
}

TEST(TmapLoader, TwentyFourBitLevelsLoadAsB8G8R8) {
  Bytes level0 = Ramp(2 * 2 * 3), level1 = Ramp(3, 100);
  auto image = Load(Tmap({{2, 2, level0}, {1, 1, level1}}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format, IMG_B8G8R8);
  EXPECT_EQ(image->mipCount, 2u);
  EXPECT_EQ(Level(*image, 0, 0), level0);
  EXPECT_EQ(Level(*image, 0, 1), level1);
}

// Bytes per pixel is level 0's byte count over its pixel count: 4x2 with 8, 16, 24 or 32 bytes
// gives 1 to 4.
TEST(TmapLoader, BitsPerPixelFromTheFirstLevel) {
  struct Case {
    unsigned bytesPerPixel;
    ImageFormat format;
  } cases[] = {{1, IMG_L8}, {2, IMG_R5G6B5}, {3, IMG_B8G8R8}, {4, IMG_A8B8G8R8}};
  for (const Case& c : cases) {
    Bytes pixels = Ramp(4 * 2 * c.bytesPerPixel);
    auto image = Load(Tmap({{4, 2, pixels}}));  // one level: its end is the file's end
    ASSERT_TRUE(image) << c.bytesPerPixel;
    EXPECT_EQ(image->format, c.format);
    EXPECT_EQ(Level(*image), pixels);
  }
}

// withCount rewrites a little-endian count in bytes 8 and 9 of a valid two-level file; both 0 and
// 17 are refused.
TEST(TmapLoader, MalformedTablesGiveNull) {
  Bytes ok = Tmap({{2, 2, Ramp(12)}, {1, 1, Ramp(3)}});
  auto withCount = [&](uint32_t n) {
    Bytes b = ok;
    b[8] = uint8_t(n), b[9] = uint8_t(n >> 8);
    return b;
  };
  EXPECT_EQ(Load(withCount(0)), nullptr);
  EXPECT_EQ(Load(withCount(17)), nullptr);
  EXPECT_EQ(Load(Tmap({{0, 2, Ramp(12)}})), nullptr);                    // no pixels in level 0
  // 1 byte over 4x4 = 16 pixels truncates to 0 bytes per pixel.
  EXPECT_EQ(Load(Tmap({{4, 4, Ramp(1)}})), nullptr);                     // 0 bits per pixel
  EXPECT_EQ(Load(Tmap({{2, 2, {}}, {1, 1, Ramp(3)}})), nullptr);         // offset 1 == offset 0
  EXPECT_EQ(Load(Tmap({{4, 4, Ramp(48)}, {2, 2, Ramp(12)}})), nullptr);  // 3 levels, 2 records
  // Dropping the last byte leaves the final 1x1 level one short of its 3 bytes.
  Bytes cut = ok;
  cut.pop_back();
  EXPECT_EQ(Load(cut), nullptr);
}

TEST(TmapLoader, RecordLargerThanItsLevelIsCapped) {
  // Level 1 is 1x1 (3 bytes) but its record claims 2x2; the surplus is skipped.
  Bytes level1 = Ramp(12, 50);
  Bytes file = Tmap({{2, 2, Ramp(12)}, {1, 1, level1}});
  // The test treats offsets 24 and 28 as record 1's width and height, after a 12-byte header and
  // one 12-byte record.
  file[12 + 12 + 0] = 2, file[12 + 12 + 4] = 2;  // record 1: 2x2
  auto image = Load(file);
  ASSERT_TRUE(image);
  // The 1x1 level keeps only the first 3 of the 12 bytes stored for it.
  EXPECT_EQ(Level(*image, 0, 1), Bytes(level1.begin(), level1.begin() + 3));
}

// Kinds 1 and 2 load as DXT1 with 8-byte blocks, kind 3 as DXT3 and kind 4 as DXT5 with 16-byte
// blocks. Kinds 0 and 5 give null.
TEST(DxtContainer, KindsChooseTheFormat) {
  struct Case {
    uint32_t kind;
    ImageFormat format;
    size_t block;
  } cases[] = {{1, IMG_DXT1, 8}, {2, IMG_DXT1, 8}, {3, IMG_DXT3, 16}, {4, IMG_DXT5, 16}};
  for (const Case& c : cases) {
    // 8x4: levels 8x4, 4x2, 2x1, 1x1, each stored as whole blocks.
    std::vector<Bytes> levels = {Ramp(2 * c.block), Ramp(c.block, 1), Ramp(c.block, 2), Ramp(c.block, 3)};
    // Level 0 of 8x4 is 2 blocks across and 1 down, hence 2 * block bytes; each smaller level
    // still takes one whole block.
    auto image = Load(Container(c.kind, 8, 4, levels));
    ASSERT_TRUE(image) << c.kind;
    EXPECT_EQ(image->format, c.format);
    ASSERT_EQ(image->mipCount, 4u);
    for (unsigned l = 0; l < 4; ++l) EXPECT_EQ(Level(*image, 0, l), levels[l]) << c.kind << " " << l;
  }
  EXPECT_EQ(Load(Container(5, 4, 4, {Ramp(8), Ramp(8), Ramp(8)})), nullptr);
  EXPECT_EQ(Load(Container(0, 4, 4, {Ramp(8), Ramp(8), Ramp(8)})), nullptr);
}

TEST(DxtContainer, OversizedAndOverlongChainsStayInsideTheImage) {
  // A size word above the level's size: the level takes what fits, the rest is skipped.
  auto image = Load(Container(1, 4, 4, {Ramp(40), Ramp(8, 1), Ramp(8, 2)}));
  ASSERT_TRUE(image);
  // A 4x4 DXT1 level holds one 8-byte block, so only the first 8 of the 40 bytes are kept. Level 2
  // matching shows the reader stays in step after skipping the surplus.
  EXPECT_EQ(Level(*image, 0, 0), Ramp(8));
  EXPECT_EQ(Level(*image, 0, 2), Ramp(8, 2));

  // 12x4 has one level; the file's longer chain is not followed.
  image = Load(Container(1, 12, 4, {Ramp(24), Ramp(8), Ramp(8)}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->mipCount, 1u);
  // Level 0 of 12x4 is 3 blocks of 8 bytes, the 24 given.
  EXPECT_EQ(Level(*image), Ramp(24));

  // A size word running past the end of the file.
  Bytes cut = Container(1, 4, 4, {Ramp(8), Ramp(8), Ramp(8)});
  // The test treats byte 20 as level 0's size word and sets it to 200, more than the data bytes
  // the file holds.
  cut[16 + 4] = 200;
  EXPECT_EQ(Load(cut), nullptr);
  EXPECT_EQ(Load(Container(1, 0, 4, {})), nullptr);
}

// One DDS pixel format: the flags, FourCC, bit count and four channel masks written into the
// header, and the expected format. IMG_NONE means Load must give null.
struct DdsFormatCase {
  const char* name;
  uint32_t pfFlags, fourCC, bits, r, g, b, a;
  ImageFormat format;
};

// DXT2 and DXT4 load as DXT3 and DXT5. Both A2W10V10U10 mask orders, an 8-bit RGB layout and an
// unknown FourCC have no mapping.
TEST(DdsLoader, PixelFormatsMapInTableOrder) {
  const DdsFormatCase cases[] = {
      {"A8", 0x2, 0, 8, 0, 0, 0, 0xFF, IMG_A8},
      {"V8U8", 0x80000, 0, 16, 0xFF, 0xFF00, 0, 0, IMG_V8U8},
      {"Q8W8V8U8", 0x80000, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, IMG_Q8W8V8U8},
      {"L8", 0x20000, 0, 8, 0xFF, 0, 0, 0, IMG_L8},
      {"A8L8", 0x20001, 0, 16, 0xFF, 0, 0, 0xFF00, IMG_A8L8},
      {"L6V5U5", 0x40000, 0, 16, 0x1F, 0x3E0, 0xFC00, 0, IMG_L6V5U5},
      {"X8L8V8U8", 0x40000, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0, IMG_X8L8V8U8},
      {"DXT1", 0x4, FourCC("DXT1"), 0, 0, 0, 0, 0, IMG_DXT1},
      {"DXT2", 0x4, FourCC("DXT2"), 0, 0, 0, 0, 0, IMG_DXT3},
      {"DXT3", 0x4, FourCC("DXT3"), 0, 0, 0, 0, 0, IMG_DXT3},
      {"DXT4", 0x4, FourCC("DXT4"), 0, 0, 0, 0, 0, IMG_DXT5},
      {"DXT5", 0x4, FourCC("DXT5"), 0, 0, 0, 0, 0, IMG_DXT5},
      {"A1R5G5B5", 0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, IMG_A1R5G5B5},
      {"X1R5G5B5", 0x40, 0, 16, 0x7C00, 0x3E0, 0x1F, 0, IMG_X1R5G5B5},
      {"A4R4G4B4", 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000, IMG_A4R4G4B4},
      {"X4R4G4B4", 0x40, 0, 16, 0xF00, 0xF0, 0xF, 0, IMG_X4R4G4B4},
      {"R5G6B5", 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0, IMG_R5G6B5},
      {"R8G8B8", 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, IMG_R8G8B8},
      {"B8G8R8", 0x40, 0, 24, 0xFF, 0xFF00, 0xFF0000, 0, IMG_B8G8R8},
      {"A8R8G8B8", 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, IMG_A8R8G8B8},
      {"X8R8G8B8", 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, IMG_X8R8G8B8},
      {"A8B8G8R8", 0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, IMG_A8B8G8R8},
      {"X8B8G8R8", 0x40, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0, IMG_X8B8G8R8},
      {"B8G8R8A8", 0x41, 0, 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, IMG_B8G8R8A8},
      {"B8G8R8X8", 0x40, 0, 32, 0xFF00, 0xFF0000, 0xFF000000, 0, IMG_B8G8R8X8},
      {"A2W10V10U10", 0x80000, 0, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, IMG_NONE},
      {"A2W10V10U10 as listed", 0x80000, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, IMG_NONE},
      {"unknown FourCC", 0x4, FourCC("ATI2"), 0, 0, 0, 0, 0, IMG_NONE},
      {"RGB 8-bit", 0x40, 0, 8, 0xE0, 0x1C, 0x3, 0, IMG_NONE},
  };
  for (const DdsFormatCase& c : cases) {
    DdsHeader h;
    h.width = 8, h.height = 4;
    h.pfFlags = c.pfFlags, h.fourCC = c.fourCC, h.bits = c.bits, h.r = c.r, h.g = c.g, h.b = c.b, h.a = c.a;
    // Unsupported cases get 128 bytes, so their refusal comes from the format and not from missing
    // data. Supported cases get exactly one 8x4 level.
    uint64_t size = c.format == IMG_NONE ? 128 : Image_GetLevelSize(c.format, 8, 4);
    Bytes data = Ramp(size);
    auto image = Load(Dds(h, data));
    if (c.format == IMG_NONE) {
      EXPECT_EQ(image, nullptr) << c.name;
      continue;
    }
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->format, c.format) << c.name;
    EXPECT_EQ(Level(*image), data) << c.name;
  }
}

// 4x2 at 4 bytes a pixel gives levels of 32, 8 and 4 bytes. Clearing flag 0x20000 while keeping
// the caps drops the image to one level.
TEST(DdsLoader, MipsNeedBothTheCapsAndTheCountFlag) {
  DdsHeader h;
  h.width = 4, h.height = 2, h.caps = 0x401008, h.flags |= 0x20000, h.mipCount = 99;
  Bytes data = Ramp(32 + 8 + 4);
  auto image = Load(Dds(h, data));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->mipCount, 3u);  // worked out, not taken from the file
  EXPECT_EQ(Level(*image, 0, 2), Bytes(data.end() - 4, data.end()));

  h.flags &= ~0x20000u;
  image = Load(Dds(h, data));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->mipCount, 1u);
}

// 0x200 marks a cube map and 0xFC00 holds six face bits, each face 64 bytes. Face 5 is therefore
// the last 64 bytes.
TEST(DdsLoader, CubeMapsNeedAllSixFaces) {
  DdsHeader h;
  h.caps2 = 0x200 | 0xFC00;
  Bytes data = Ramp(6 * 64);
  auto image = Load(Dds(h, data));
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->cube);
  EXPECT_EQ(Level(*image, 5), Bytes(data.end() - 64, data.end()));
  h.caps2 = 0x200 | 0x7C00;  // five faces
  EXPECT_EQ(Load(Dds(h, data)), nullptr);
  data.pop_back();
  h.caps2 = 0x200 | 0xFC00;
  EXPECT_EQ(Load(Dds(h, data)), nullptr);  // sixth face cut short
}

TEST(DdsLoader, VolumeWithMips) {
  DdsHeader h;
  h.flags |= 0x20000 | 0x800000, h.caps = 0x401008, h.caps2 = 0x200000, h.depth = 4;
  // Levels of 4x4x4, 2x2x2 and 1x1x1 at 4 bytes a pixel take 256, 32 and 4 bytes. So level 1
  // starts at 256 and level 2 is the last 4 bytes.
  Bytes data = Ramp(4 * 4 * 4 * 4 + 2 * 2 * 2 * 4 + 4);
  auto image = Load(Dds(h, data));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->depth, 4u);
  EXPECT_EQ(image->mipCount, 3u);
  EXPECT_EQ(Level(*image, 0, 1), Bytes(data.begin() + 256, data.begin() + 288));
  EXPECT_EQ(Level(*image, 0, 2), Bytes(data.end() - 4, data.end()));

  h.caps2 = 0;  // depth ignored without the volume bit
  image = Load(Dds(h, data));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->depth, 1u);
}

TEST(DdsLoader, PitchAndLinearSize) {
  // 3x2 R8G8B8 rows of 9 bytes stored with a pitch of 12.
  DdsHeader h;
  h.width = 3, h.height = 2, h.bits = 24, h.a = 0, h.pfFlags = 0x40, h.flags |= 0x8, h.pitchOrLinearSize = 12;
  Bytes row0 = Ramp(9), row1 = Ramp(9, 77);
  Bytes data = row0;
  // Three padding bytes make each stored row 12 bytes; they must not show up in the loaded level.
  data.insert(data.end(), {0xEE, 0xEE, 0xEE});
  data.insert(data.end(), row1.begin(), row1.end());
  data.insert(data.end(), {0xEE, 0xEE, 0xEE});
  auto image = Load(Dds(h, data));
  ASSERT_TRUE(image);
  Bytes expected = row0;
  expected.insert(expected.end(), row1.begin(), row1.end());
  EXPECT_EQ(Level(*image), expected);

  h.pitchOrLinearSize = 8;  // below the row size: rows are read whole
  image = Load(Dds(h, expected));
  ASSERT_TRUE(image);
  EXPECT_EQ(Level(*image), expected);

  // Swapping the pitch flag for the linear-size flag: 18 is 2 rows of 9 and loads, while 17 gives
  // null with the same 18 data bytes.
  h.flags = (h.flags & ~0x8u) | 0x80000;
  h.pitchOrLinearSize = 18;
  EXPECT_TRUE(Load(Dds(h, expected)));
  h.pitchOrLinearSize = 17;
  EXPECT_EQ(Load(Dds(h, expected)), nullptr);

  // A DXT1 linear size counts whole blocks.
  DdsHeader dxt;
  // 6x6 rounds up to 2x2 blocks of 8 bytes, so 32 is its linear size.
  dxt.width = 6, dxt.height = 6, dxt.pfFlags = 0x4, dxt.fourCC = FourCC("DXT1"), dxt.flags |= 0x80000;
  dxt.pitchOrLinearSize = 32;
  EXPECT_TRUE(Load(Dds(dxt, Ramp(32))));
}

TEST(DdsLoader, BadHeadersGiveNull) {
  DdsHeader h;
  Bytes ok = Dds(h, Ramp(64));
  Bytes badSize = ok;
  // Byte 4 is the header's own size field after the 4-byte magic.
  badSize[4] = 123;
  EXPECT_EQ(Load(badSize), nullptr);
  h.width = 0;
  EXPECT_EQ(Load(Dds(h, Ramp(64))), nullptr);
  h.width = 40000;
  EXPECT_EQ(Load(Dds(h, Ramp(64))), nullptr);
  h.width = 8192, h.height = 8192;  // 256 MiB claimed, 64 bytes present
  EXPECT_EQ(Load(Dds(h, Ramp(64))), nullptr);
  h = DdsHeader();
  // A volume 5000 deep with only 64 bytes present is refused.
  h.caps2 = 0x200000, h.depth = 5000;
  EXPECT_EQ(Load(Dds(h, Ramp(64))), nullptr);
}

}  // namespace

namespace {

using ImageFileTest = testkit::DataDirTest;

// After loading by name, DetectFormat on an fs::file moved to offset 5 must also leave it at 0.
TEST_F(ImageFileTest, LoadsThroughTheFileSystem) {
  Bytes pixels = Ramp(4 * 2 * 3);
  Bytes file = Tga(4, 2, 24, 0x20, pixels);
  testkit::WriteFile(Path("a.tga"), std::string(file.begin(), file.end()));
  std::unique_ptr<CRawImage> image(CImageLib::Load("a.tga"));
  ASSERT_TRUE(image);
  EXPECT_EQ(Level(*image), pixels);

  fs::file handle;
  handle.Open("a.tga", 0);
  handle.Seek(5, 0);
  EXPECT_EQ(CImageLib::DetectFormat(handle, handle.GetLength()), IMAGE_FILE_TGA);
  EXPECT_EQ(handle.Tell(), 0);
}

TEST_F(ImageFileTest, MissingAndShortFilesGiveNull) {
  EXPECT_EQ(CImageLib::Load("missing.png"), nullptr);
  Bytes file = Tga(4, 2, 24, 0x20, Ramp(10));  // 14 bytes short
  testkit::WriteFile(Path("short.tga"), std::string(file.begin(), file.end()));
  EXPECT_EQ(CImageLib::Load("short.tga"), nullptr);
}

// A PNG signature followed by zeros makes the PNG decoder fail; the error reaches the caller as
// CEngineException instead of null.
TEST_F(ImageFileTest, PngErrorsReachTheCaller) {
  Bytes junk = {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  testkit::WriteFile(Path("bad.png"), std::string(junk.begin(), junk.end()));
  EXPECT_THROW(CImageLib::Load("bad.png"), CEngineException);
}

}  // namespace
