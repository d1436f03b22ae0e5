/*
 * Converts texels between packed formats and float Texel values using the per-format bit-field
 * table kLayouts. Read widens each field, or maps a signed one, onto an 8-bit scale. Write narrows
 * each field with rounding, and for luminance targets it weights the colour. ChannelsOf picks
 * which of three modes these two take. DXT blocks decode through the d3d9record decoder, and
 * ToArgb rounds a Texel back to A8R8G8B8. ConvertTexels skips the floats for 8-bit colour sources:
 * it uses lookup tables built at static initialisation, plus an SSE2 loop for R8G8B8 to R5G6B5.
 */
#include "platform/d3dx9/texel_codes.h"

#include <emmintrin.h>

#include <array>
#include <cmath>

#include "platform/d3d9record/dxt_blocks.h"

namespace d3dx {

namespace {

enum class Kind : uint8_t { kNone, kUnsigned, kSigned };

struct Field {
  // A field holds `bits` bits starting `shift` bits above bit 0 of the little-endian texel word. A
  // kNone field has bits 0 and is never read or written.
  uint8_t bits, shift;
  Kind kind;
};

// A texel of `bytes` bytes read as one little-endian number; fields in the
// slots R/U, G/V, B/W/L, A/Q. Luminance formats hold L in the R slot.
struct Layout {
  uint8_t bytes;
  // Marks luminance layouts: Read copies R into G and B for them, and Write may weight colour into
  // R.
  bool grey;
  Field field[4];
};

constexpr Field U(uint8_t bits, uint8_t shift) { return {bits, shift, Kind::kUnsigned}; }
constexpr Field S(uint8_t bits, uint8_t shift) { return {bits, shift, Kind::kSigned}; }
constexpr Field None() { return {0, 0, Kind::kNone}; }

// Indexed directly by ImageFormat value, so the rows must follow that enumeration's order. DXT
// rows have `bytes` 0 and no fields, so UnsignedColour and EightBitColour both reject them.
const Layout kLayouts[kImageFormatCount] = {
    {3, false, {U(8, 16), U(8, 8), U(8, 0), None()}},    // R8G8B8
    {3, false, {U(8, 0), U(8, 8), U(8, 16), None()}},    // B8G8R8
    {4, false, {U(8, 16), U(8, 8), U(8, 0), U(8, 24)}},  // A8R8G8B8
    {4, false, {U(8, 16), U(8, 8), U(8, 0), None()}},    // X8R8G8B8
    {4, false, {U(8, 8), U(8, 16), U(8, 24), None()}},   // B8G8R8X8
    {4, false, {U(8, 8), U(8, 16), U(8, 24), U(8, 0)}},  // B8G8R8A8
    {4, false, {U(8, 0), U(8, 8), U(8, 16), U(8, 24)}},  // A8B8G8R8
    {4, false, {U(8, 0), U(8, 8), U(8, 16), None()}},    // X8B8G8R8
    {2, false, {U(5, 11), U(6, 5), U(5, 0), None()}},    // R5G6B5
    {2, false, {U(5, 10), U(5, 5), U(5, 0), None()}},    // X1R5G5B5
    {2, false, {U(5, 10), U(5, 5), U(5, 0), U(1, 15)}},  // A1R5G5B5
    {2, false, {U(4, 8), U(4, 4), U(4, 0), U(4, 12)}},   // A4R4G4B4
    {2, false, {U(4, 8), U(4, 4), U(4, 0), None()}},     // X4R4G4B4
    {1, false, {None(), None(), None(), U(8, 0)}},       // A8
    {1, true, {U(8, 0), None(), None(), None()}},        // L8
    {2, true, {U(8, 0), None(), None(), U(8, 8)}},       // A8L8
    {1, true, {U(4, 0), None(), None(), U(4, 4)}},       // A4L4
    {0, false, {None(), None(), None(), None()}},        // DXT1
    {0, false, {None(), None(), None(), None()}},        // DXT3
    {0, false, {None(), None(), None(), None()}},        // DXT5
    {2, false, {S(8, 0), S(8, 8), None(), None()}},      // V8U8
    {2, false, {S(5, 0), S(5, 5), U(6, 10), None()}},    // L6V5U5
    {4, false, {S(8, 0), S(8, 8), U(8, 16), None()}},    // X8L8V8U8
    {4, false, {S(8, 0), S(8, 8), S(8, 16), S(8, 24)}},  // Q8W8V8U8
    {2, false, {S(8, 0), S(8, 8), None(), None()}},      // CxV8U8
};

// Only slot 0 is tested: every signed row here has a signed U in slot 0, even L6V5U5, whose L is
// unsigned.
bool Signed(const Layout& layout) { return layout.field[0].kind == Kind::kSigned; }

// `bytes` is 1 to 4, so the word fits in 32 bits and the upper bytes of a shorter texel stay 0.
uint32_t Load(const uint8_t* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

void Store(uint8_t* p, uint32_t v, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Unsigned n-bit values widened to 8 bits by repeating their bits.
struct WideTables {
  std::array<std::array<uint8_t, 256>, 9> table{};
  WideTables() {
    for (int bits = 1; bits <= 8; ++bits)
      for (int v = 0; v < (1 << bits); ++v) {
        unsigned out = 0;
        // Repeats v downward from the top until all 8 bits are covered. For bits 5 and v 31: shift
        // 3 gives 248, shift -2 gives 7, and 248 | 7 = 255. For v 1 the result is 8 | 0 = 8.
        for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? v << shift : v >> -shift;
        table[bits][v] = uint8_t(out);
      }
  }
};
const WideTables kWide;

uint32_t Narrow(float v, unsigned bits) {
  const float max = float((1u << bits) - 1);
  // Rounds half up and clamps to 0..max. With bits 5 and v 128: 128 × 31 / 255 = 15.56, plus 0.5
  // floors to 16. With bits 1, 128 gives 1 and 127 gives 0.
  const float x = std::floor(v * max / 255.f + 0.5f);
  return x <= 0.f ? 0u : x >= max ? uint32_t(max) : uint32_t(x);
}

// Narrow() of every 8-bit value.
struct NarrowTables {
  std::array<std::array<uint8_t, 256>, 9> table{};
  NarrowTables() {
    for (unsigned bits = 1; bits <= 8; ++bits)
      for (unsigned v = 0; v < 256; ++v) table[bits][v] = uint8_t(Narrow(float(v), bits));
  }
};
const NarrowTables kNarrow;

uint32_t Bits(uint32_t word, const Field& f) { return word >> f.shift & ((1u << f.bits) - 1); }

// Flips the sign bit and subtracts its weight. With 5 bits, 0x1F gives 15 - 16 = -1 and 0x10 gives
// -16.
int SignExtend(uint32_t v, unsigned bits) { return int(v ^ (1u << (bits - 1))) - (1 << (bits - 1)); }

// A signed field as an unsigned colour channel: -max .. max onto 0 .. 255.
float SignedAsColour(uint32_t v, unsigned bits) {
  const float max = float((1 << (bits - 1)) - 1);
  const float f = float(SignExtend(v, bits)) / max;
  // The most negative code, such as -128 of 8 bits (-1.008 after dividing), is clamped to -1. So
  // -128 and -127 give 0, 0 gives 127.5 and 127 gives 255.
  return 127.5f * (1.f + (f < -1.f ? -1.f : f));
}

// A signed field widened to 8 bits by a shift, offset by 128.
float SignedAsChannel(uint32_t v, unsigned bits) {
  // With 5 bits, -16 gives 0 and 15 gives 15 × 8 + 128 = 248.
  return float(SignExtend(v, bits) * (1 << (8 - bits)) + 128);
}

uint32_t NarrowSigned(float v, unsigned bits) {
  const int s = int(Narrow(v, 8)) - 128;
  // Keeps the top `bits` bits of the two's-complement byte. For bits 5, 255 gives 127 >> 3 = 15
  // and 0 gives -128 >> 3 = -16, masked to 0x10.
  return uint32_t(s >> (8 - bits)) & ((1u << bits) - 1);
}

// In double, and narrowed from double: the rounding then matches native's
// for every 16-bit colour.
double Luminance(const Texel& t) {
  return double(0.2125f) * t.r + double(0.7154f) * t.g + double(0.0721f) * t.b;
}

uint32_t NarrowLuminance(double v, unsigned bits) {
  const double max = double((1u << bits) - 1);
  const double x = std::floor(v * max / 255 + 0.5);
  return x <= 0 ? 0u : x >= max ? uint32_t(max) : uint32_t(x);
}

Texel Read(const Layout& layout, const uint8_t* p, Channels channels) {
  const uint32_t word = Load(p, layout.bytes);
  const bool bump = Signed(layout);
  const bool colour = channels != Channels::kByChannel;
  // Channel mode starts missing U and V at 128 (signed 0) and B at 255. Colour mode starts at
  // black, opaque, with B raised to 255 for bump formats.
  Texel t = bump && !colour ? Texel{128, 128, 255, 255} : Texel{0, 0, 0, 255};
  if (bump && colour) t.b = 255;
  float* slots[4] = {&t.r, &t.g, &t.b, &t.a};
  for (int i = 0; i < 4; ++i) {
    const Field& f = layout.field[i];
    // Luminance mode takes v × 255 / max exactly, not widened. For 5-bit v 1 that is 8.226 rather
    // than 8, so the weights then see the stored value.
    if (f.kind == Kind::kUnsigned)
      *slots[i] = channels == Channels::kLuminance ? float(double(Bits(word, f)) * 255 / ((1u << f.bits) - 1))
                                                   : kWide.table[f.bits][Bits(word, f)];
    else if (f.kind == Kind::kSigned)
      *slots[i] = colour ? SignedAsColour(Bits(word, f), f.bits) : SignedAsChannel(Bits(word, f), f.bits);
  }
  if (layout.grey) t.g = t.b = t.r;
  return t;
}

void Write(const Layout& layout, uint8_t* p, const Texel& t, Channels channels) {
  // Weighting applies only when a colour goes into a grey format. In channel mode, L comes
  // straight from t.r.
  const bool weighed = layout.grey && channels != Channels::kByChannel;
  const float values[4] = {t.r, t.g, t.b, t.a};
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) {
    const Field& f = layout.field[i];
    // Only slot 0 holds L. Slot 3 of A8L8 or A4L4 still narrows t.a as usual.
    if (i == 0 && weighed && f.kind == Kind::kUnsigned)
      word |= NarrowLuminance(Luminance(t), f.bits) << f.shift;
    else if (f.kind == Kind::kUnsigned)
      word |= Narrow(values[i], f.bits) << f.shift;
    else if (f.kind == Kind::kSigned)
      word |= NarrowSigned(values[i], f.bits) << f.shift;
  }
  Store(p, word, layout.bytes);
}

// Accepts R, G and B as whole, byte-aligned 8-bit unsigned fields with no alpha or an 8-bit one.
// So `shift / 8` is a byte index.
bool EightBitColour(const Layout& layout) {
  for (int i = 0; i < 3; ++i)
    if (layout.field[i].kind != Kind::kUnsigned || layout.field[i].bits != 8 || layout.field[i].shift % 8)
      return false;
  return !layout.grey && (layout.field[3].kind == Kind::kNone || layout.field[3].bits == 8);
}

bool UnsignedColour(const Layout& layout) {
  // A8 passes this test, so a 1-byte target in ConvertTexels is A8.
  if (layout.bytes == 0 || layout.grey) return false;
  for (const Field& f : layout.field)
    if (f.kind == Kind::kSigned) return false;
  return true;
}

// For each format and slot, every 8-bit value narrowed and moved into its
// field: a texel of 8-bit channels packs with one look-up per channel.
struct PackTables {
  // Entries for slots without an unsigned field stay 0, so OR-ing them in adds nothing. kPack's
  // constructor reads kNarrow, which is defined earlier in this file and so is built first.
  std::array<std::array<std::array<uint32_t, 256>, 4>, kImageFormatCount> table{};
  PackTables() {
    for (unsigned format = 0; format < kImageFormatCount; ++format)
      for (int slot = 0; slot < 4; ++slot) {
        const Field& f = kLayouts[format].field[slot];
        if (f.kind != Kind::kUnsigned) continue;
        for (unsigned v = 0; v < 256; ++v)
          table[format][slot][v] = uint32_t(kNarrow.table[f.bits][v]) << f.shift;
      }
  }
};
const PackTables kPack;

// `alpha` null: the source has none and reads as opaque.
template <unsigned kIn, unsigned kOut>
void Pack(const uint8_t* source, uint8_t* target, size_t count,
          const std::array<std::array<uint32_t, 256>, 4>& t, const unsigned at[4], bool alpha) {
  // Alpha 255 narrowed into the target's alpha field, or 0 when the target has none. For A1R5G5B5
  // it is 1 << 15.
  const uint32_t opaque = t[3][255];
  for (size_t i = 0; i < count; ++i, source += kIn, target += kOut) {
    // at[k] is the byte offset of slot k within a source texel.
    const uint32_t v = t[0][source[at[0]]] | t[1][source[at[1]]] | t[2][source[at[2]]] |
                       (alpha ? t[3][source[at[3]]] : opaque);
    for (unsigned b = 0; b < kOut; ++b) target[b] = uint8_t(v >> (8 * b));
  }
}

// x / 255 for 16-bit lanes: the high half of x × 0x8081, shifted by 7.
inline __m128i DivideBy255(__m128i x) {
  // For the lane values used here (up to 63 × 255 + 127), this equals floor(x / 255). For example,
  // 8032 × 32897 >> 23 = 31.
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7);
}

// One channel of eight texels (8-bit values in 16-bit lanes) narrowed to
// `max` (31 or 63) by rounding, as Narrow().
inline __m128i NarrowLanes(__m128i v, short max) {
  // floor((v × max + 127) / 255) has the same floor as v × max / 255 + 0.5, because v × max is an
  // integer. So v 128 with max 31 gives 4095 / 255 → 16, as Narrow does.
  return DivideBy255(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(max)), _mm_set1_epi16(127)));
}

// R8G8B8 to R5G6B5 eight texels a step, the same bits as the table path.
void PackR8G8B8ToR5G6B5(const uint8_t* source, uint8_t* target, size_t count) {
  const __m128i lane0 = _mm_setr_epi32(-1, 0, 0, 0), lane1 = _mm_setr_epi32(0, -1, 0, 0),
                lane2 = _mm_setr_epi32(0, 0, -1, 0), lane3 = _mm_setr_epi32(0, 0, 0, -1);
  const __m128i low = _mm_set1_epi32(0xFF);
  // Four texels from 16 bytes at p, each B | G << 8 | R << 16 in a 32-bit lane.
  const auto four = [&](const uint8_t* p) {
    // Each byte shift moves texel k's first byte to the bottom of lane k. The fourth byte of each
    // lane belongs to the next texel, and the `low` masks drop it.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(
        _mm_or_si128(_mm_and_si128(x, lane0), _mm_and_si128(_mm_slli_si128(x, 1), lane1)),
        _mm_or_si128(_mm_and_si128(_mm_slli_si128(x, 2), lane2), _mm_and_si128(_mm_slli_si128(x, 3), lane3)));
  };
  // The 28 bytes of the two loads need 10 whole texels (30 bytes), since 9 give only 27. So the
  // loop runs while 10 remain and steps by 8. Fewer than 10 texels go wholly through the table
  // path.
  size_t i = 0;
  // The second load ends 28 bytes after the step's first texel.
  for (; count - i >= 10; i += 8) {
    const uint8_t* p = source + i * 3;
    const __m128i a = four(p), b = four(p + 12);
    // Signed saturation leaves the 0..255 values intact. The lanes of `a` come first, keeping
    // texels 0..7 in order.
    const __m128i blue = _mm_packs_epi32(_mm_and_si128(a, low), _mm_and_si128(b, low));
    const __m128i green =
        _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), low), _mm_and_si128(_mm_srli_epi32(b, 8), low));
    const __m128i red =
        _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), low), _mm_and_si128(_mm_srli_epi32(b, 16), low));
    const __m128i word = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(NarrowLanes(red, 31), 11), _mm_slli_epi16(NarrowLanes(green, 63), 5)),
        NarrowLanes(blue, 31));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i * 2), word);
  }
  const unsigned at[4] = {2, 1, 0, 0};
  // The remaining texels: R is at byte 2, G at byte 1 and B at byte 0 of each source texel. R5G6B5
  // has no alpha, so `opaque` is 0.
  Pack<3, 2>(source + i * 3, target + i * 2, count - i, kPack.table[IMG_R5G6B5], at, false);
}

}  // namespace

Channels ChannelsOf(ImageFormat from, ImageFormat to) {
  const bool grey = kLayouts[from].grey && kLayouts[to].grey;
  // For example, L8 to A8L8 and anything into V8U8 go channel by channel. A8R8G8B8 to L8 is
  // weighted, and V8U8 to A8R8G8B8 reads as colour.
  if (grey || Signed(kLayouts[to])) return Channels::kByChannel;
  return kLayouts[to].grey ? Channels::kLuminance : Channels::kColour;
}

void ReadTexels(ImageFormat format, const uint8_t* source, size_t count, Texel* texels, Channels channels) {
  const Layout& layout = kLayouts[format];
  for (size_t i = 0; i < count; ++i) texels[i] = Read(layout, source + i * layout.bytes, channels);
}

void WriteTexels(ImageFormat format, uint8_t* target, size_t count, const Texel* texels, Channels channels) {
  const Layout& layout = kLayouts[format];
  for (size_t i = 0; i < count; ++i) Write(layout, target + i * layout.bytes, texels[i], channels);
}

void DecodeBlock(ImageFormat format, const uint8_t* block, Texel texels[16]) {
  D3DCOLOR colours[16];
  // Any format other than DXT1 and DXT3 decodes as DXT5.
  d3d9record::DecodeDxtBlock(format == IMG_DXT1   ? D3DFMT_DXT1
                             : format == IMG_DXT3 ? D3DFMT_DXT3
                                                  : D3DFMT_DXT5,
                             block, colours);
  for (int k = 0; k < 16; ++k) {
    const D3DCOLOR c = colours[k];
    // Unpacks the ARGB word: alpha is bits 24..31, red 16..23, green 8..15 and blue 0..7.
    texels[k] = {float(c >> 16 & 0xFF), float(c >> 8 & 0xFF), float(c & 0xFF), float(c >> 24)};
  }
}

D3DCOLOR ToArgb(const Texel& t) {
  // Rounds and clamps each unrounded channel, so 127.5 becomes 128 and 300 becomes 255.
  return Narrow(t.a, 8) << 24 | Narrow(t.r, 8) << 16 | Narrow(t.g, 8) << 8 | Narrow(t.b, 8);
}

bool ConvertTexels(ImageFormat from, const uint8_t* source, ImageFormat to, uint8_t* target, size_t count) {
  if (from >= kImageFormatCount || to >= kImageFormatCount) return false;
  const Layout &in = kLayouts[from], &out = kLayouts[to];
  // Float reads and writes are avoided only where the table path gives the same result. Other
  // pairs return false before any byte of `target` is written.
  if (!EightBitColour(in) || !UnsignedColour(out)) return false;
  if (from == IMG_R8G8B8 && to == IMG_R5G6B5) {
    PackR8G8B8ToR5G6B5(source, target, count);
    return true;
  }
  const auto& t = kPack.table[to];
  const bool alpha = in.field[3].kind != Kind::kNone;
  // Without source alpha, at[3] is never read, because Pack then ORs `opaque`.
  const unsigned at[4] = {in.field[0].shift / 8u, in.field[1].shift / 8u, in.field[2].shift / 8u,
                          alpha ? in.field[3].shift / 8u : 0u};
  // Every source that passes EightBitColour is 3 or 4 bytes, so the branches after the 3-byte ones
  // handle 4-byte sources.
  if (in.bytes == 3 && out.bytes == 1)
    Pack<3, 1>(source, target, count, t, at, alpha);
  else if (in.bytes == 3 && out.bytes == 2)
    Pack<3, 2>(source, target, count, t, at, alpha);
  else if (in.bytes == 3 && out.bytes == 3)
    Pack<3, 3>(source, target, count, t, at, alpha);
  else if (in.bytes == 3)
    Pack<3, 4>(source, target, count, t, at, alpha);
  else if (out.bytes == 2)
    Pack<4, 2>(source, target, count, t, at, alpha);
  else if (out.bytes == 3)
    Pack<4, 3>(source, target, count, t, at, alpha);
  else if (out.bytes == 4)
    Pack<4, 4>(source, target, count, t, at, alpha);
  else
    Pack<4, 1>(source, target, count, t, at, alpha);
  return true;
}

}  // namespace d3dx
