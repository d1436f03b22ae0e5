/*
 * Checks DXT1, DXT3 and DXT5 decoding, both through CRawImage::ConvertTo to A8R8G8B8 and through
 * the block decoders directly. Converted pixels are stored as bytes B, G, R, A, so Alphas takes
 * every fourth byte starting at offset 3. Most cases reuse kRedBlueBlock as the colour half.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shared/ImageLib/raw_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A DXT image of width x height holding `blocks`, converted to A8R8G8B8.
Bytes DecodeToA8R8G8B8(ImageFormat format, unsigned width, unsigned height, const Bytes& blocks) {
  CRawImage image;
  EXPECT_TRUE(image.Create(format, width, height, 1, false, false));
  EXPECT_EQ(image.GetLevelSize(0), blocks.size());
  std::copy(blocks.begin(), blocks.end(), image.levels[0][0]);
  EXPECT_TRUE(image.ConvertTo(IMG_A8R8G8B8));
  return Bytes(image.levels[0][0], image.levels[0][0] + image.GetLevelSize(0));
}

std::vector<int> Alphas(const Bytes& argb) {
  std::vector<int> a;
  for (size_t i = 3; i < argb.size(); i += 4) a.push_back(argb[i]);
  return a;
}

// c0 = 0xF800 (red 248) and c1 = 0x001F (blue 248); each 0xE4 byte gives indices 0, 1, 2, 3 along
// a row.
const Bytes kRedBlueBlock = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};

TEST(DxtDecode, Dxt1FourColourMode) {
  Bytes out = DecodeToA8R8G8B8(IMG_DXT1, 4, 4, kRedBlueBlock);
  // c0 > c1 selects four colours with rounding: index 2 has R = 496 / 3 = 165.33, stored 0xA5, and
  // B = 248 / 3 = 82.67, stored 0x53.
  Bytes row0 = {0x00, 0x00, 0xF8, 0xFF, 0xF8, 0x00, 0x00, 0xFF,
                0x53, 0x00, 0xA5, 0xFF, 0xA5, 0x00, 0x53, 0xFF};
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(Bytes(out.begin() + row * 16, out.begin() + row * 16 + 16), row0);
}

TEST(DxtDecode, Dxt1ThreeColourModeGivesTransparentBlack) {
  // c0 == c1 = 0x8410 (R 128, G 128, B 128); indices 0, 1, 2, 3 in every row.
  ImagePixel px[16];
  Image_DecodeDXT1Block(Bytes{0x10, 0x84, 0x10, 0x84, 0xE4, 0xE4, 0xE4, 0xE4}.data(), px);
  EXPECT_EQ(px[0].r, 128);
  EXPECT_EQ(px[0].g, 128);
  EXPECT_EQ(px[2].b, 128);  // (c0 + c1) / 2
  EXPECT_EQ(px[2].a, 255);
  for (int k : {3, 7, 11, 15}) EXPECT_TRUE(px[k].r == 0 && px[k].g == 0 && px[k].b == 0 && px[k].a == 0) << k;

  // c0 < c1: middle colour is the plain average.
  Image_DecodeDXT1Block(Bytes{0x1F, 0x00, 0x00, 0xF8, 0x02, 0, 0, 0}.data(), px);
  EXPECT_EQ(px[0].r, (0 + 248) / 2);
  EXPECT_EQ(px[0].b, (248 + 0) / 2);
}

TEST(DxtDecode, Dxt3AlphaNibbles) {
  Bytes block = {0x0F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
  block.insert(block.end(), kRedBlueBlock.begin(), kRedBlueBlock.end());
  std::vector<int> expected(16, 0);
  // Nibbles run low first and scale by 16: 0x0F puts 15 in pixel 0, giving 240, and the final 0x80
  // puts 8 in pixel 15, giving 128.
  expected[0] = 240, expected[3] = 240, expected[15] = 128;
  EXPECT_EQ(Alphas(DecodeToA8R8G8B8(IMG_DXT3, 4, 4, block)), expected);

  // The colour half never uses three-colour mode, even when c0 <= c1.
  ImagePixel px[16];
  Bytes equalEnds = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                     0x10, 0x84, 0x10, 0x84, 0xFF, 0xFF, 0xFF, 0xFF};
  Image_DecodeDXT3Block(equalEnds.data(), px);
  // Index 3 gives (c0 + 2 c1) / 3 = 128 rather than transparent black.
  EXPECT_EQ(px[0].r, 128);
  EXPECT_EQ(px[0].a, 240);
}

TEST(DxtDecode, Dxt5AlphaTables) {
  // Indices 0..7 in pixels 0..7, 3 bits each, lowest first.
  uint64_t bits = 0;
  for (uint64_t k = 0; k < 8; ++k) bits |= k << (3 * k);
  // a0 > a1 interpolates six values with rounding (index 2 is 6 x 255 / 7 = 218.57, stored 219);
  // a0 <= a1, equal ends included, interpolates four and fixes index 6 at 0 and index 7 at 255.
  struct Case {
    uint8_t a0, a1;
    std::vector<int> table;
  } cases[] = {
      {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
      {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
      {7, 7, {7, 7, 7, 7, 7, 7, 0, 255}},
  };
  for (const Case& c : cases) {
    Bytes block = {c.a0, c.a1};
    // Six bytes of the index word, low byte first; the bits past pixel 7 are zero, so pixels 8 to
    // 15 use index 0.
    for (int i = 0; i < 6; ++i) block.push_back(uint8_t(bits >> (8 * i)));
    block.insert(block.end(), kRedBlueBlock.begin(), kRedBlueBlock.end());
    std::vector<int> alphas = Alphas(DecodeToA8R8G8B8(IMG_DXT5, 4, 4, block));
    EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 8), c.table) << int(c.a0) << " " << int(c.a1);
    EXPECT_EQ(alphas[8], c.a0);  // index 0 for the rest
  }
}

TEST(DxtDecode, SmallLevelsTakeTheTopLeftOfTheBlock) {
  // Index word: row r holds index r in every pixel, so each row has its own colour.
  Bytes block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
  Bytes full = DecodeToA8R8G8B8(IMG_DXT1, 4, 4, block);
  // A 2 x 2 DXT1 level is still one 8-byte block, of which only the top-left 2 x 2 is kept, so the
  // second row of small matches full row 1.
  Bytes small = DecodeToA8R8G8B8(IMG_DXT1, 2, 2, block);
  ASSERT_EQ(small.size(), 16u);
  EXPECT_EQ(Bytes(small.begin(), small.begin() + 8), Bytes(full.begin(), full.begin() + 8));
  EXPECT_EQ(Bytes(small.begin() + 8, small.end()), Bytes(full.begin() + 16, full.begin() + 24));

  // A 6x6 image takes 2x2 blocks; the last column and row are clipped.
  Bytes four;
  for (int i = 0; i < 4; ++i) four.insert(four.end(), block.begin(), block.end());
  Bytes six = DecodeToA8R8G8B8(IMG_DXT1, 6, 6, four);
  ASSERT_EQ(six.size(), 6u * 6 * 4);
  // Pixel (0, 5) lies in row 1 of a lower block and has index 1, so it matches the first pixel of
  // full row 1.
  EXPECT_EQ(Bytes(six.begin() + 5 * 24, six.begin() + 5 * 24 + 4),
            Bytes(full.begin() + 16, full.begin() + 20));
}

TEST(DxtDecode, MipChainConvertsEveryLevel) {
  CRawImage image;
  ASSERT_TRUE(image.Create(IMG_DXT1, 8, 8, 1, true, false));
  // Sides 8, 4, 2 and 1 give four levels, each at least one 8-byte block, hence the copy loop's
  // step of 8.
  ASSERT_EQ(image.mipCount, 4u);
  for (unsigned l = 0; l < 4; ++l)
    for (uint64_t i = 0; i < image.GetLevelSize(l); i += 8)
      std::copy(kRedBlueBlock.begin(), kRedBlueBlock.end(), image.levels[0][l] + i);
  ASSERT_TRUE(image.ConvertTo(IMG_A8R8G8B8));
  EXPECT_EQ(image.GetLevelSize(3), 4u);
  EXPECT_EQ(Bytes(image.levels[0][3], image.levels[0][3] + 4), (Bytes{0x00, 0x00, 0xF8, 0xFF}));
  EXPECT_EQ(Bytes(image.levels[0][2], image.levels[0][2] + 8),
            (Bytes{0x00, 0x00, 0xF8, 0xFF, 0xF8, 0, 0, 0xFF}));
}

}  // namespace
