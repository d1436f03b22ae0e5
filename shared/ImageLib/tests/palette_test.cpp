/*
 * Checks palette loading from PNG files and CImagePalette's entry and search rules. Hand-built
 * PNGs, each a signature, an all-zero IHDR and chosen chunks, are written to palette.png and read
 * back through CImageLib::LoadPalette. The tests check the entry count, bit depth and bytes, or
 * null when the file has no usable PLTE. FindColor is checked for exact and nearest matches, and
 * for empty and out-of-range palettes.
 */
#include "shared/ImageLib/image_palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testkit/testkit.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/tests/image_fixtures.h"

namespace {

using namespace fixtures;

// One chunk with a big-endian length (the data's own unless given) and a
// CRC that nobody checks.
Bytes Chunk(const char* type, const Bytes& data, int64_t length = -1) {
  // A negative length means the data's own size; any other value is written as given, so a chunk
  // can claim more or fewer bytes than it holds.
  const uint32_t l = length < 0 ? uint32_t(data.size()) : uint32_t(length);
  ByteWriter w;
  w.U8(l >> 24).U8(l >> 16).U8(l >> 8).U8(l).Text(type).Raw(data).U32(0);
  return w.bytes;
}

Bytes PngFile(const std::vector<Bytes>& chunks) {
  ByteWriter w;
  w.Raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  w.Raw(Chunk("IHDR", Bytes(13, 0)));
  for (const Bytes& c : chunks) w.Raw(c);
  return w.bytes;
}

std::unique_ptr<CImagePalette> LoadFrom(const Bytes& file) {
  // Each call overwrites the same palette.png, so each load reads only the file just built.
  testkit::WriteFile("palette.png", std::string(file.begin(), file.end()));
  return std::unique_ptr<CImagePalette>(CImageLib::LoadPalette("palette.png"));
}

class PngPaletteTest : public testkit::DataDirTest {};

TEST_F(PngPaletteTest, PlteEntriesInFileOrder) {
  Bytes colours;
  for (unsigned i = 0; i < 16; ++i) colours.insert(colours.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(255 - i)});
  Bytes rows(4 * 4);
  auto palette = LoadFrom(Png(Spec(4, 4, PNG_COLOR_TYPE_PALETTE, 8, rows, colours)));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->count, 16);
  EXPECT_EQ(palette->bits, 24);
  EXPECT_EQ(Bytes(palette->entries, palette->entries + 48), colours);

  // Chunks before the palette are skipped; an empty PLTE gives no entries.
  palette = LoadFrom(PngFile({Chunk("tEXt", Bytes(7, 'x')), Chunk("PLTE", {1, 2, 3, 4, 5, 6, 7})}));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->count, 2);
  EXPECT_EQ(palette->GetEntry(1)[2], 6);
  palette = LoadFrom(PngFile({Chunk("PLTE", {})}));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->count, 0);
  const uint8_t black[3] = {0, 0, 0};
  EXPECT_EQ(palette->FindColor(black), -1);
}

// PLTE claiming 48 bytes with 30 present, a length past the file, one negative as a signed 32-bit
// value, a 65536-entry table and a file ending after its signature each give null.
TEST_F(PngPaletteTest, FilesWithoutAUsablePaletteGiveNull) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"grey PNG", Png(Spec(2, 2, PNG_COLOR_TYPE_GRAY, 8, Bytes(4, 9)))},
      {"JPEG", Jpeg(2, 2, 1, Bytes(4, 9))},
      {"PLTE cut short", PngFile({Chunk("PLTE", Bytes(30, 1), 48)})},
      {"chunk past the end", PngFile({Chunk("tEXt", {}, 0xFFFFFFF0u), Chunk("PLTE", Bytes(3, 1))})},
      {"negative length", PngFile({Chunk("tEXt", {}, 0xFFFFFFF4u), Chunk("PLTE", Bytes(3, 1))})},
      {"PLTE of 65536 entries", PngFile({Chunk("PLTE", Bytes(65536 * 3, 7))})},
      {"signature only", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadFrom(c.file), nullptr) << c.name;
  EXPECT_EQ(CImageLib::LoadPalette("missing.png"), nullptr);
  EXPECT_EQ(CImageLib::LoadPalette(nullptr), nullptr);
}

// An exact match returns at once; otherwise the entry with the smallest sum of absolute byte
// differences wins. For 10,20,33, entry 1 differs by 2 and entry 2 by 3. For white, entry 1
// differs by 245 + 235 + 224 = 704, entry 2 by 705 and entry 0 by 765.
TEST(ImagePalette, FindColorByByteDifferences) {
  CImagePalette palette;
  palette.Create(3, 24);
  const uint8_t entries[3][3] = {{0, 0, 0}, {10, 20, 31}, {10, 20, 30}};
  for (unsigned i = 0; i < 3; ++i) palette.SetEntry(i, entries[i]);
  palette.SetEntry(3, entries[0]);  // out of range: nothing
  const struct {
    uint8_t colour[3];
    int index;
  } cases[] = {
      {{10, 20, 30}, 2},   // exact match wins at once
      {{10, 20, 33}, 1},   // nearest
      {{1, 1, 1}, 0},      // nearest is entry 0
      {{255, 255, 255}, 1},  // 3 * 255 - 61 < 1024
  };
  for (const auto& c : cases) EXPECT_EQ(palette.FindColor(c.colour), c.index) << int(c.colour[2]);
  EXPECT_EQ(palette.FindColor(nullptr), -1);
  EXPECT_EQ(palette.GetEntry(3), nullptr);

  // Nothing nearer than 1024: entry 0, whatever lies closer among the rest.
  CImagePalette wide;
  // With 4-byte entries, black differs from white by 1020 and from 0,0,0,1 by 1. When both entries
  // are white they tie at 1020 and entry 0 is returned.
  wide.Create(2, 32);
  const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 0}, grey[4] = {0, 0, 0, 1};
  wide.SetEntry(0, white);
  wide.SetEntry(1, grey);
  EXPECT_EQ(wide.FindColor(black), 1);
  wide.SetEntry(1, white);
  EXPECT_EQ(wide.FindColor(black), 0);

  CImagePalette empty;
  // Zero entries leave bits at 0 as well, and a depth under 8 bits allocates no entries.
  empty.Create(0, 24);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.bits, 0);
  EXPECT_EQ(empty.FindColor(white), -1);
  empty.Create(4, 4);  // fewer than 8 bits
  EXPECT_EQ(empty.entries, nullptr);
}

}  // namespace
