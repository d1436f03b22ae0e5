#include "platform/d3d9record/dxt_blocks.h"

#include <cstdint>

namespace d3d9record {

namespace {

struct Colour {
  unsigned r, g, b, a;
};

// A 5-6-5 code with each channel widened to 8 bits.
Colour Widen565(unsigned c) {
  const unsigned r = c >> 11 & 0x1F, g = c >> 5 & 0x3F, b = c & 0x1F;
  return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2, 255};
}

// The colour half of a block: two 5-6-5 end points and 2-bit indices. DXT1
// blocks whose first end point is not above the second have three colours
// and transparent black.
void DecodeColours(const BYTE* p, bool allowThreeColour, Colour out[16]) {
  const unsigned c0 = p[0] | unsigned(p[1]) << 8, c1 = p[2] | unsigned(p[3]) << 8;
  const uint32_t indices = p[4] | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
  Colour palette[4] = {Widen565(c0), Widen565(c1)};
  const Colour &a = palette[0], &b = palette[1];
  if (c0 > c1 || !allowThreeColour) {
    palette[2] = {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255};
    palette[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255};
  } else {
    palette[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
    palette[3] = {0, 0, 0, 0};
  }
  for (unsigned k = 0; k < 16; ++k) out[k] = palette[indices >> (2 * k) & 3];
}

// DXT5 alpha: two 8-bit end points and 3-bit indices.
void DecodeAlphaRamp(const BYTE* p, Colour out[16]) {
  const unsigned a0 = p[0], a1 = p[1];
  unsigned ramp[8] = {a0, a1};
  if (a0 > a1) {
    for (unsigned i = 1; i <= 6; ++i) ramp[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (unsigned i = 1; i <= 4; ++i) ramp[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    ramp[6] = 0;
    ramp[7] = 255;
  }
  uint64_t indices = 0;
  for (int i = 7; i >= 2; --i) indices = indices << 8 | p[i];
  for (unsigned k = 0; k < 16; ++k) out[k].a = ramp[indices >> (3 * k) & 7];
}

}  // namespace

void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, D3DCOLOR texels[16]) {
  Colour colours[16];
  if (format == D3DFMT_DXT1) {
    DecodeColours(block, true, colours);
  } else {
    DecodeColours(block + 8, false, colours);
    if (format == D3DFMT_DXT3) {
      for (unsigned k = 0; k < 16; ++k) colours[k].a = (block[k / 2] >> (4 * (k % 2)) & 0xF) * 17;
    } else {
      DecodeAlphaRamp(block, colours);
    }
  }
  for (unsigned k = 0; k < 16; ++k)
    texels[k] = D3DCOLOR(colours[k].a << 24 | colours[k].r << 16 | colours[k].g << 8 | colours[k].b);
}

}  // namespace d3d9record
