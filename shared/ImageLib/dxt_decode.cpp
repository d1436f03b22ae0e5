// DXT1, DXT3 and DXT5 block decoders for the image conversions: 5-6-5 end
// points widened by shifting (31 gives 248), DXT3 alpha times 16, as the
// converted images always were. The Direct3D stand-ins' decoder
// (platform/d3d9record/dxt_blocks.cpp) walks a block the same way but
// widens as Direct3D does (31 gives 255, alpha times 17): the widening is
// in every step, so the two stay apart rather than one walk taking a mode.
#include "shared/ImageLib/raw_image.h"

namespace {

ImagePixel Expand565(unsigned c) {
  return {int(c >> 8 & 0xF8), int(c >> 3 & 0xFC), int((c & 0x1F) << 3), 255};
}

// The colour half of a block: two 5-6-5 endpoints and 2-bit indices.
// Alpha is set only in the DXT1 three-colour mode (transparent black).
void DecodeColours(const uint8_t* p, ImagePixel pixels[16], bool allowThreeColour, bool setAlpha) {
  unsigned c0 = p[0] | unsigned(p[1]) << 8, c1 = p[2] | unsigned(p[3]) << 8;
  uint32_t indices = p[4] | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
  ImagePixel colours[4] = {Expand565(c0), Expand565(c1)};
  const ImagePixel &a = colours[0], &b = colours[1];
  if (c0 > c1 || !allowThreeColour) {
    colours[2] = {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255};
    colours[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255};
  } else {
    colours[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
    colours[3] = {0, 0, 0, 0};
  }
  for (unsigned k = 0; k < 16; ++k) {
    const ImagePixel& c = colours[indices >> (2 * k) & 3];
    pixels[k].r = c.r, pixels[k].g = c.g, pixels[k].b = c.b;
    if (setAlpha) pixels[k].a = c.a;
  }
}

}  // namespace

void Image_DecodeDXT1Block(const uint8_t* block, ImagePixel pixels[16]) {
  DecodeColours(block, pixels, true, true);
}

void Image_DecodeDXT3Block(const uint8_t* block, ImagePixel pixels[16]) {
  uint64_t alpha = 0;
  for (int i = 7; i >= 0; --i) alpha = alpha << 8 | block[i];
  for (unsigned k = 0; k < 16; ++k) pixels[k].a = int(alpha >> (4 * k) & 0xF) << 4;
  DecodeColours(block + 8, pixels, false, false);
}

void Image_DecodeDXT5Block(const uint8_t* block, ImagePixel pixels[16]) {
  int a0 = block[0], a1 = block[1];
  int table[8] = {a0, a1};
  if (a0 > a1) {
    for (int i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (int i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    table[6] = 0;
    table[7] = 255;
  }
  uint64_t indices = 0;
  for (int i = 7; i >= 2; --i) indices = indices << 8 | block[i];
  for (unsigned k = 0; k < 16; ++k) pixels[k].a = table[indices >> (3 * k) & 7];
  DecodeColours(block + 8, pixels, false, false);
}
