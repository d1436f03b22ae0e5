/*
 * Encodes one 4 x 4 block of float texels as DXT1, DXT3 or DXT5 bytes. EncodeDXTBlock rounds the
 * texels to whole 8-bit steps, writes the alpha half first for DXT3 (explicit 4-bit values) or
 * DXT5 (interpolated), then the colour half through EncodeColours. Neither helper computes its
 * palette itself: each writes its end points into a probe block and decodes it with
 * d3d9record::DecodeDxtBlock, so texels are matched against exactly the colours the decoder will
 * produce. Only DXT1 marks texels transparent, those with alpha below 128.
 */
#include "platform/d3dx9/dxt_encode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/d3d9record/dxt_blocks.h"

namespace d3dx {

namespace {

// A texel in whole 8-bit steps.
struct Rgba {
  int r, g, b, a;
};

// Clamps to 0..255 and rounds halves up: 127.5 gives 128, -3 gives 0, 300 gives 255.
int Round(float v) { return v <= 0.f ? 0 : v >= 255.f ? 255 : int(v + 0.5f); }

Rgba Rounded(const Texel& t) { return {Round(t.r), Round(t.g), Round(t.b), Round(t.a)}; }

// D3DCOLOR keeps A in bits 24 to 31, R in 16 to 23, G in 8 to 15 and B in 0 to 7.
Rgba FromArgb(D3DCOLOR c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF), int(c >> 24)}; }

// 8 bits to 5 or 6, rounded.
unsigned Narrow(int v, unsigned max) { return (unsigned(v) * max + 127) / 255; }

// R goes to bits 11 to 15, G to 5 to 10, B to 0 to 4. White gives 31, 63, 31, which is 0xFFFF; 128
// narrows to 16 of 31, since (128 * 31 + 127) / 255 = 2047... / 255 rounds down to 16.
unsigned To565(const Rgba& c) { return Narrow(c.r, 31) << 11 | Narrow(c.g, 63) << 5 | Narrow(c.b, 31); }

// Squared RGB distance; alpha is ignored. At most 3 * 255 * 255 = 195075, so int holds it.
int Distance(const Rgba& a, const Rgba& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Little-endian 16-bit store, the byte order of DXT end points.
void PutWord(uint8_t* p, unsigned v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The colour half (8 bytes). `transparent` marks DXT1 texels that take
// entry 3 of the three-colour palette.
void EncodeColours(const Rgba texels[16], const bool transparent[16], uint8_t* out) {
  // End points: the two texels farthest apart.
  Rgba low{0, 0, 0, 255}, high{0, 0, 0, 255};
  bool anyTransparent = false;
  int widest = -1;
  for (int i = 0; i < 16; ++i) {
    if (transparent[i]) {
      anyTransparent = true;
      continue;
    }
    // j starts at i, so a block with a single opaque texel still gets it as both ends (distance 0
    // beats -1). A block with no opaque texels keeps both ends opaque black.
    for (int j = i; j < 16; ++j) {
      if (transparent[j]) continue;
      const int d = Distance(texels[i], texels[j]);
      if (d > widest) widest = d, low = texels[i], high = texels[j];
    }
  }
  // high goes to c0, so four-colour mode normally follows; the swap covers high rounding below low
  // in 5:6:5.
  unsigned c0 = To565(high), c1 = To565(low);
  if (c0 < c1) std::swap(c0, c1);
  // Four colours need c0 > c1; three colours and transparency need c0 <= c1.
  if (anyTransparent) std::swap(c0, c1);
  // The palette as the decoder sees it: texels 0 to 3 take entries 0 to 3.
  uint8_t probe[8];
  PutWord(probe, c0);
  PutWord(probe + 2, c1);
  // Each texel k of the probe reads palette entry k, so palette[0] to palette[3] hold the decoded
  // palette.
  probe[4] = 0xE4, probe[5] = probe[6] = probe[7] = 0;
  D3DCOLOR palette[16];
  d3d9record::DecodeDxtBlock(D3DFMT_DXT1, probe, palette);
  // Equal end points put the decoder in three-colour mode whatever the order, so only entry 0 is a
  // real choice for opaque texels.
  const int entries = c0 == c1 ? 1 : anyTransparent ? 3 : 4;
  uint32_t indices = 0;
  for (int k = 0; k < 16; ++k) {
    // Transparent texels keep index 3, the transparent entry.
    unsigned best = 3;
    if (!transparent[k]) {
      int bestDistance = INT_MAX;
      for (int e = 0; e < entries; ++e) {
        const int d = Distance(texels[k], FromArgb(palette[e]));
        if (d < bestDistance) bestDistance = d, best = unsigned(e);
      }
    }
    // Two bits per texel, texel k at bits 2k and 2k + 1.
    indices |= uint32_t(best) << (2 * k);
  }
  PutWord(out, c0);
  PutWord(out + 2, c1);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(indices >> (8 * i));
}

void EncodeInterpolatedAlpha(const Rgba texels[16], uint8_t* out) {
  // a0 is the block's maximum alpha, a1 its minimum.
  int a0 = 0, a1 = 255;
  for (int k = 0; k < 16; ++k) a0 = std::max(a0, texels[k].a), a1 = std::min(a1, texels[k].a);
  // a0 > a1 selects the eight-value table; read it back from the decoder.
  uint8_t probe[16] = {uint8_t(a0), uint8_t(a1), 0x88, 0xC6, 0xFA};
  D3DCOLOR table[16];
  d3d9record::DecodeDxtBlock(D3DFMT_DXT5, probe, table);
  uint64_t indices = 0;
  // With a0 == a1 every texel keeps index 0, which decodes to a0.
  for (int k = 0; a0 != a1 && k < 16; ++k) {
    int best = 0, bestDistance = INT_MAX;
    for (int e = 0; e < 8; ++e) {
      const int d = std::abs(texels[k].a - int(table[e] >> 24));
      if (d < bestDistance) bestDistance = d, best = e;
    }
    // Three bits per texel, 48 bits filling bytes 2 to 7.
    indices |= uint64_t(best) << (3 * k);
  }
  out[0] = uint8_t(a0), out[1] = uint8_t(a1);
  for (int i = 0; i < 6; ++i) out[2 + i] = uint8_t(indices >> (8 * i));
}

}  // namespace

void EncodeDXTBlock(ImageFormat format, const Texel in[16], uint8_t* block) {
  Rgba texels[16];
  for (int k = 0; k < 16; ++k) texels[k] = Rounded(in[k]);
  bool transparent[16] = {};
  if (format == IMG_DXT1) {
    // Alpha below 128 makes the texel transparent, which also puts EncodeColours into three-colour
    // mode.
    for (int k = 0; k < 16; ++k) transparent[k] = texels[k].a < 128;
    EncodeColours(texels, transparent, block);
    return;
  }
  if (format == IMG_DXT3) {
    for (int k = 0; k < 16; k += 2) {
      // Two texels a byte, the even texel in the low nibble; alpha 255 narrows to 15, alpha 128 to
      // 8.
      block[k / 2] = uint8_t(Narrow(texels[k].a, 15) | Narrow(texels[k + 1].a, 15) << 4);
    }
  } else {
    EncodeInterpolatedAlpha(texels, block);
  }
  // transparent stays all false here, so DXT3 and DXT5 colour halves use four colours unless both
  // end points round equal.
  EncodeColours(texels, transparent, block + 8);
}

}  // namespace d3dx
