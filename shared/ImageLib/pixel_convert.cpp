// Per-format pixel readers and writers, and level conversion through them.
#include <emmintrin.h>

#include <cstring>

#include "shared/ImageLib/raw_image.h"

namespace {

using Reader = void (*)(const uint8_t* p, ImagePixel& px);
using Writer = void (*)(uint8_t* p, const ImagePixel& px);

// Little-endian 16-bit value, low byte first.
unsigned Word(const uint8_t* p) { return p[0] | unsigned(p[1]) << 8; }
void PutWord(uint8_t* p, unsigned v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Keeps the low 8 bits, so out-of-range values wrap rather than clamp: 256 becomes 0 and -1
// becomes 255.
uint8_t Byte(int v) { return uint8_t(v); }

// Readers: only the channels a format has are set.
void ReadR8G8B8(const uint8_t* p, ImagePixel& px) { px.b = p[0], px.g = p[1], px.r = p[2]; }
// In memory order, R8G8B8 stores blue first and B8G8R8 stores red first.
void ReadB8G8R8(const uint8_t* p, ImagePixel& px) { px.r = p[0], px.g = p[1], px.b = p[2]; }
void ReadA8R8G8B8(const uint8_t* p, ImagePixel& px) { px.b = p[0], px.g = p[1], px.r = p[2], px.a = p[3]; }
void ReadX8R8G8B8(const uint8_t* p, ImagePixel& px) { px.b = p[0], px.g = p[1], px.r = p[2]; }
// Byte 0 is padding, and colour starts at byte 1.
void ReadB8G8R8X8(const uint8_t* p, ImagePixel& px) { px.r = p[1], px.g = p[2], px.b = p[3]; }
void ReadB8G8R8A8(const uint8_t* p, ImagePixel& px) { px.a = p[0], px.r = p[1], px.g = p[2], px.b = p[3]; }
void ReadA8B8G8R8(const uint8_t* p, ImagePixel& px) { px.r = p[0], px.g = p[1], px.b = p[2], px.a = p[3]; }
void ReadX8B8G8R8(const uint8_t* p, ImagePixel& px) { px.r = p[0], px.g = p[1], px.b = p[2]; }
// The fields are widened by shifting alone, so the low bits stay zero: a full 5-bit red of 31
// reads as 248, not 255.
void ReadR5G6B5(const uint8_t* p, ImagePixel& px) {
  unsigned w = Word(p);
  px.r = (w >> 11 & 0x1F) << 3, px.g = (w >> 5 & 0x3F) << 2, px.b = (w & 0x1F) << 3;
}
void ReadX1R5G5B5(const uint8_t* p, ImagePixel& px) {
  unsigned w = Word(p);
  px.r = (w >> 10 & 0x1F) << 3, px.g = (w >> 5 & 0x1F) << 3, px.b = (w & 0x1F) << 3;
}
// Alpha is all or nothing, taken from bit 15.
void ReadA1R5G5B5(const uint8_t* p, ImagePixel& px) {
  ReadX1R5G5B5(p, px);
  px.a = (Word(p) & 0x8000) ? 255 : 0;
}
void ReadX4R4G4B4(const uint8_t* p, ImagePixel& px) {
  unsigned w = Word(p);
  px.r = (w >> 8 & 0xF) << 4, px.g = (w >> 4 & 0xF) << 4, px.b = (w & 0xF) << 4;
}
// Alpha comes from the top nibble, so 0xF reads as 240.
void ReadA4R4G4B4(const uint8_t* p, ImagePixel& px) {
  ReadX4R4G4B4(p, px);
  px.a = (Word(p) >> 12) << 4;
}
void ReadA8(const uint8_t* p, ImagePixel& px) { px.a = p[0]; }
void ReadL8(const uint8_t* p, ImagePixel& px) { px.r = px.g = px.b = p[0]; }
void ReadA8L8(const uint8_t* p, ImagePixel& px) { px.r = px.g = px.b = p[0], px.a = p[1]; }
// The low nibble is luminance and the high nibble is alpha, which stays in place.
void ReadA4L4(const uint8_t* p, ImagePixel& px) {
  px.r = px.g = px.b = (p[0] & 0xF) << 4, px.a = p[0] & 0xF0;
}
// Read as colour, only the 6-bit luminance in bits 10 to 15 is used (0 to 252). The two signed
// fields are dropped.
void ReadL6V5U5(const uint8_t* p, ImagePixel& px) { px.r = px.g = px.b = (Word(p) >> 10) << 2; }
void ReadX8L8V8U8(const uint8_t* p, ImagePixel& px) { px.r = px.g = px.b = p[2]; }
// Leaves the pixel at whatever start value the caller set.
void ReadNoColour(const uint8_t*, ImagePixel&) {}

// Writers store every byte of their pixel; X bytes get 0.
void WriteR8G8B8(uint8_t* p, const ImagePixel& px) {
  // Each writer keeps the top bits of a channel via Byte or a shift, so any value above 255 wraps.
  p[0] = Byte(px.b), p[1] = Byte(px.g), p[2] = Byte(px.r);
}
void WriteB8G8R8(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.r), p[1] = Byte(px.g), p[2] = Byte(px.b);
}
void WriteA8R8G8B8(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.b), p[1] = Byte(px.g), p[2] = Byte(px.r), p[3] = Byte(px.a);
}
void WriteX8R8G8B8(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.b), p[1] = Byte(px.g), p[2] = Byte(px.r), p[3] = 0;
}
void WriteB8G8R8X8(uint8_t* p, const ImagePixel& px) {
  p[0] = 0, p[1] = Byte(px.r), p[2] = Byte(px.g), p[3] = Byte(px.b);
}
void WriteB8G8R8A8(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.a), p[1] = Byte(px.r), p[2] = Byte(px.g), p[3] = Byte(px.b);
}
void WriteA8B8G8R8(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.r), p[1] = Byte(px.g), p[2] = Byte(px.b), p[3] = Byte(px.a);
}
void WriteX8B8G8R8(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.r), p[1] = Byte(px.g), p[2] = Byte(px.b), p[3] = 0;
}
void WriteR5G6B5(uint8_t* p, const ImagePixel& px) {
  PutWord(p, unsigned(px.r >> 3) << 11 | unsigned(px.g >> 2) << 5 | unsigned(px.b >> 3));
}
void WriteX1R5G5B5(uint8_t* p, const ImagePixel& px) {
  PutWord(p, unsigned(px.r >> 3) << 10 | unsigned(px.g >> 3) << 5 | unsigned(px.b >> 3));
}
void WriteA1R5G5B5(uint8_t* p, const ImagePixel& px) {
  PutWord(p,
          (px.a ? 0x8000u : 0u) | unsigned(px.r >> 3) << 10 | unsigned(px.g >> 3) << 5 | unsigned(px.b >> 3));
}
void WriteA4R4G4B4(uint8_t* p, const ImagePixel& px) {
  PutWord(p, unsigned(px.a >> 4) << 12 | unsigned(px.r >> 4) << 8 | unsigned(px.g >> 4) << 4 |
                 unsigned(px.b >> 4));
}
void WriteX4R4G4B4(uint8_t* p, const ImagePixel& px) {
  PutWord(p, unsigned(px.r >> 4) << 8 | unsigned(px.g >> 4) << 4 | unsigned(px.b >> 4));
}
void WriteA8(uint8_t* p, const ImagePixel& px) { p[0] = Byte(px.a); }
void WriteL8(uint8_t* p, const ImagePixel& px) { p[0] = Byte(Image_GreyFromRGB(px.r, px.g, px.b)); }
void WriteA8L8(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(Image_GreyFromRGB(px.r, px.g, px.b)), p[1] = Byte(px.a);
}
void WriteA4L4(uint8_t* p, const ImagePixel& px) {
  // Grey's top nibble goes to the low nibble, and alpha's top nibble stays high.
  p[0] = Byte((Image_GreyFromRGB(px.r, px.g, px.b) >> 4) | (px.a & 0xF0));
}
void WriteNothing(uint8_t*, const ImagePixel&) {}

// Both tables are indexed by ImageFormat value, so their order must follow the enum. Entries 17 to
// 19 are null. Image_ConvertLevel sends DXT sources to ConvertBlocks before it looks here. In
// colour mode, the last five formats read as no colour except the two with a luminance byte.
const Reader kReaders[kImageFormatCount] = {
    ReadR8G8B8,   ReadB8G8R8,   ReadA8R8G8B8, ReadX8R8G8B8, ReadB8G8R8X8, ReadB8G8R8A8, ReadA8B8G8R8,
    ReadX8B8G8R8, ReadR5G6B5,   ReadX1R5G5B5, ReadA1R5G5B5, ReadA4R4G4B4, ReadX4R4G4B4, ReadA8,
    ReadL8,       ReadA8L8,     ReadA4L4,     nullptr,      nullptr,      nullptr,      ReadNoColour,
    ReadL6V5U5,   ReadX8L8V8U8, ReadNoColour, ReadNoColour,
};

// In colour mode, the last five formats write nothing, so their target bytes are left as they
// were.
const Writer kWriters[kImageFormatCount] = {
    WriteR8G8B8,   WriteB8G8R8,  WriteA8R8G8B8, WriteX8R8G8B8, WriteB8G8R8X8, WriteB8G8R8A8, WriteA8B8G8R8,
    WriteX8B8G8R8, WriteR5G6B5,  WriteX1R5G5B5, WriteA1R5G5B5, WriteA4R4G4B4, WriteX4R4G4B4, WriteA8,
    WriteL8,       WriteA8L8,    WriteA4L4,     nullptr,       nullptr,       nullptr,       WriteNothing,
    WriteNothing,  WriteNothing, WriteNothing,  WriteNothing,
};

// Bump formats channel by channel (signed bytes offset by 128).
int Signed5(unsigned v) { return int(((v & 0x1F) ^ 0x10) << 3); }
// This is the inverse of Signed5. Signed5 flips the field's top bit and shifts left by 3, so field
// 0 gives 128, 0x1F gives 120 and 0x10 gives 0. Pack5(128) returns field 0. The low 3 bits of the
// channel are lost.
unsigned Pack5(int v) { return (unsigned(v) >> 3 ^ 0x10) & 0x1F; }
// XOR with 0x80 turns a signed byte into an offset-128 value: 0x00 becomes 128 and 0xFF (-1)
// becomes 127.
void ReadV8U8Channels(const uint8_t* p, ImagePixel& px) { px.r = p[0] ^ 0x80, px.g = p[1] ^ 0x80; }
void ReadL6V5U5Channels(const uint8_t* p, ImagePixel& px) {
  unsigned w = Word(p);
  // U goes to r, V to g and the 6-bit luminance to b.
  px.r = Signed5(w), px.g = Signed5(w >> 5), px.b = (w >> 10) << 2;
}
void ReadX8L8V8U8Channels(const uint8_t* p, ImagePixel& px) {
  px.r = p[0] ^ 0x80, px.g = p[1] ^ 0x80, px.b = p[2];
}
void ReadQ8W8V8U8Channels(const uint8_t* p, ImagePixel& px) {
  px.r = p[0] ^ 0x80, px.g = p[1] ^ 0x80, px.b = p[2] ^ 0x80, px.a = p[3] ^ 0x80;
}
void WriteV8U8Channels(uint8_t* p, const ImagePixel& px) { p[0] = Byte(px.r ^ 0x80), p[1] = Byte(px.g ^ 0x80); }
void WriteL6V5U5Channels(uint8_t* p, const ImagePixel& px) {
  PutWord(p, unsigned(px.b >> 2) << 10 | Pack5(px.g) << 5 | Pack5(px.r));
}
void WriteX8L8V8U8Channels(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.r ^ 0x80), p[1] = Byte(px.g ^ 0x80), p[2] = Byte(px.b), p[3] = 0;
}
void WriteQ8W8V8U8Channels(uint8_t* p, const ImagePixel& px) {
  p[0] = Byte(px.r ^ 0x80), p[1] = Byte(px.g ^ 0x80), p[2] = Byte(px.b ^ 0x80), p[3] = Byte(px.a ^ 0x80);
}

void WriteL8Channels(uint8_t* p, const ImagePixel& px) { p[0] = Byte(px.r); }
void WriteA8L8Channels(uint8_t* p, const ImagePixel& px) { p[0] = Byte(px.r), p[1] = Byte(px.a); }
void WriteA4L4Channels(uint8_t* p, const ImagePixel& px) { p[0] = Byte((px.r >> 4) | (px.a & 0xF0)); }

// The bump tables are indexed from this value, and their five entries cover it and the next four
// formats. The fifth format shares V8U8's two-byte code.
constexpr unsigned kFirstBump = IMG_V8U8;
const Reader kBumpReaders[] = {ReadV8U8Channels, ReadL6V5U5Channels, ReadX8L8V8U8Channels,
                               ReadQ8W8V8U8Channels, ReadV8U8Channels};
const Writer kBumpWriters[] = {WriteV8U8Channels, WriteL6V5U5Channels, WriteX8L8V8U8Channels,
                               WriteQ8W8V8U8Channels, WriteV8U8Channels};

// True only when the caller asks for channels and the format lies in the bump range. Otherwise
// every format goes through the colour tables.
bool ByChannel(ImageFormat format, PixelChannels channels) {
  return channels == PixelChannels::kByChannel && format >= kFirstBump && format < kImageFormatCount;
}

using BlockDecoder = void (*)(const uint8_t* block, ImagePixel pixels[16]);

// Source blocks are 4x4 and laid out row by row, covering the level rounded up to whole blocks.
// The source pointer runs on across slices. Texels outside the target size are dropped. For
// example, a 6x5 level decodes 2x2 blocks (64 texels) but writes only 30.
void ConvertBlocks(uint8_t* target, const uint8_t* source, unsigned sourceWidth, unsigned sourceHeight,
                   unsigned targetWidth, unsigned targetHeight, unsigned depth, ImageFormat sourceFormat,
                   Writer write, size_t targetPixelBytes) {
  // Any format other than DXT1 and DXT3 is decoded as DXT5.
  BlockDecoder decode = sourceFormat == IMG_DXT1   ? Image_DecodeDXT1Block
                        : sourceFormat == IMG_DXT3 ? Image_DecodeDXT3Block
                                                   : Image_DecodeDXT5Block;
  // DXT1 blocks are 8 bytes, and DXT3 and DXT5 blocks are 16.
  size_t blockBytes = sourceFormat == IMG_DXT1 ? 8 : 16;
  unsigned blocksX = (sourceWidth + 3) / 4, blocksY = (sourceHeight + 3) / 4;
  size_t targetRow = targetWidth * targetPixelBytes;
  ImagePixel block[16];
  for (unsigned z = 0; z < depth; ++z) {
    uint8_t* slice = target + size_t(z) * targetRow * targetHeight;
    for (unsigned by = 0; by < blocksY; ++by)
      for (unsigned bx = 0; bx < blocksX; ++bx, source += blockBytes) {
        // Reset before each decode, so any channel the decoder leaves unset reads as opaque black,
        // not as the previous block's values.
        for (ImagePixel& px : block) px = {0, 0, 0, 255};
        decode(source, block);
        for (unsigned k = 0; k < 16; ++k) {
          unsigned x = bx * 4 + k % 4, y = by * 4 + k / 4;
          if (x < targetWidth && y < targetHeight)
            write(slice + y * targetRow + x * targetPixelBytes, block[k]);
        }
      }
  }
}

}  // namespace

// Each weighted term is truncated on its own before summing, so results can fall short of the
// rounded value. White gives 149 + 76 + 29 = 254.
int Image_GreyFromRGB(int r, int g, int b) {
  return int(0.587f * float(g)) + int(0.299f * float(r)) + int(0.114f * float(b));
}

// The pixel loop uses the target's level size for both reading and writing, so source and target
// must hold the same pixel count at that level. For DXT sources, the source size sets the block
// count and the target size does the clipping.
void Image_ConvertLevel(uint8_t* target, const uint8_t* source, unsigned width, unsigned height,
                        unsigned depth, unsigned level, ImageFormat targetFormat, ImageFormat sourceFormat) {
  Writer write = kWriters[targetFormat];
  size_t targetPixelBytes = Image_GetBitsPerPixel(targetFormat) / 8;
  unsigned targetWidth = Image_GetLevelDim(targetFormat, width, level);
  unsigned targetHeight = Image_GetLevelDim(targetFormat, height, level);
  unsigned levelDepth = Image_GetLevelDepth(depth, level);
  if (Image_IsDXT(sourceFormat)) {
    ConvertBlocks(target, source, Image_GetLevelDim(sourceFormat, width, level),
                  Image_GetLevelDim(sourceFormat, height, level), targetWidth, targetHeight, levelDepth,
                  sourceFormat, write, targetPixelBytes);
    return;
  }
  Reader read = kReaders[sourceFormat];
  size_t sourcePixelBytes = Image_GetBitsPerPixel(sourceFormat) / 8;
  size_t count = size_t(targetWidth) * targetHeight * levelDepth;
  for (size_t i = 0; i < count; ++i) {
    // Starting from opaque black means formats without alpha read as 255, and channels a format
    // lacks read as 0.
    ImagePixel px = {0, 0, 0, 255};
    read(source + i * sourcePixelBytes, px);
    write(target + i * targetPixelBytes, px);
  }
}

namespace {

// The loops with the reader or writer of a common format inlined.
template <Reader kRead, size_t kBytes>
void ReadEach(const uint8_t* source, size_t count, ImagePixel* pixels) {
  // Passing the function as a template argument makes it a constant the compiler can inline.
  // Results match the table-driven loop in Image_ReadPixels.
  for (size_t i = 0; i < count; ++i) {
    pixels[i] = ImagePixel{0, 0, 0, 255};
    kRead(source + i * kBytes, pixels[i]);
  }
}

template <Writer kWrite, size_t kBytes>
void WriteEach(uint8_t* target, size_t count, const ImagePixel* pixels) {
  for (size_t i = 0; i < count; ++i) kWrite(target + i * kBytes, pixels[i]);
}

// Converts one pixel at a time through a local ImagePixel, with no intermediate array.
template <Reader kRead, size_t kReadBytes, Writer kWrite, size_t kWriteBytes>
void ConvertEach(const uint8_t* source, uint8_t* target, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    ImagePixel pixel{0, 0, 0, 255};
    kRead(source + i * kReadBytes, pixel);
    kWrite(target + i * kWriteBytes, pixel);
  }
}

// R8G8B8 to R5G6B5 (24-bit texels into 16-bit textures), the same bits as
// ConvertEach: eight pixels per step from two 16-byte loads.
void ConvertR8G8B8ToR5G6B5(const uint8_t* source, uint8_t* target, size_t count) {
  // Each mask keeps one 32-bit lane.
  const __m128i lane0 = _mm_setr_epi32(-1, 0, 0, 0), lane1 = _mm_setr_epi32(0, -1, 0, 0),
                lane2 = _mm_setr_epi32(0, 0, -1, 0), lane3 = _mm_setr_epi32(0, 0, 0, -1);
  // Masks for the 5-6-5 fields of the 16-bit word.
  const __m128i red = _mm_set1_epi32(0xF800), green = _mm_set1_epi32(0x07E0), blue = _mm_set1_epi32(0x001F);
  // Four pixels from 16 bytes at p, each as a sign-extended 16-bit value in a 32-bit lane.
  const auto four = [&](const uint8_t* p) {
    // Loads 16 bytes, although only the first 12 hold the four pixels.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Lane k takes bytes 3k to 3k + 3: the load moved up by k bytes.
    const __m128i v = _mm_or_si128(_mm_or_si128(_mm_and_si128(x, lane0), _mm_and_si128(_mm_slli_si128(x, 1), lane1)),
                                   _mm_or_si128(_mm_and_si128(_mm_slli_si128(x, 2), lane2),
                                                _mm_and_si128(_mm_slli_si128(x, 3), lane3)));
    // Each lane holds b in bits 0 to 7, g in 8 to 15, r in 16 to 23, plus the next pixel's first
    // byte in 24 to 31, which the masks discard. For example, b=0xFF, g=0x80, r=0x10 gives 0x1000
    // | 0x400 | 0x1F = 0x141F.
    const __m128i word = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 8), red),
                                      _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 5), green),
                                                   _mm_and_si128(_mm_srli_epi32(v, 3), blue)));
    // Sign extension lets _mm_packs_epi32, which saturates signed values, keep words at 0x8000 and
    // above intact instead of clamping them to 0x7FFF.
    return _mm_srai_epi32(_mm_slli_epi32(word, 16), 16);
  };
  size_t i = 0;
  // The second load ends 28 bytes after the step's first pixel.
  for (; count - i >= 10; i += 8) {
    // Both prefetches look 512 pixels ahead: 1536 source bytes at 3 bytes per pixel and 1024
    // target bytes at 2.
    const uint8_t* p = source + i * 3;
    // Whole images come row by row: fetching ahead runs on into the next row
    // (a prefetch past the end does not fault).
    __builtin_prefetch(p + 1536, 0, 3);
    __builtin_prefetch(target + i * 2 + 1024, 1, 3);
    // Eight 16-bit results fill one 16-byte store.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i * 2), _mm_packs_epi32(four(p), four(p + 12)));
  }
  // The remaining 0 to 9 pixels go through the scalar pair, which yields the same bits.
  ConvertEach<ReadR8G8B8, 3, WriteR5G6B5, 2>(source + i * 3, target + i * 2, count - i);
}

// Returns false, with nothing written, for any target not listed.
template <Reader kRead, size_t kReadBytes>
bool ConvertFrom(ImageFormat to, const uint8_t* source, uint8_t* target, size_t count) {
  switch (to) {
    case IMG_R8G8B8: ConvertEach<kRead, kReadBytes, WriteR8G8B8, 3>(source, target, count); return true;
    case IMG_A8R8G8B8: ConvertEach<kRead, kReadBytes, WriteA8R8G8B8, 4>(source, target, count); return true;
    case IMG_X8R8G8B8: ConvertEach<kRead, kReadBytes, WriteX8R8G8B8, 4>(source, target, count); return true;
    case IMG_R5G6B5: ConvertEach<kRead, kReadBytes, WriteR5G6B5, 2>(source, target, count); return true;
    case IMG_X1R5G5B5: ConvertEach<kRead, kReadBytes, WriteX1R5G5B5, 2>(source, target, count); return true;
    case IMG_A1R5G5B5: ConvertEach<kRead, kReadBytes, WriteA1R5G5B5, 2>(source, target, count); return true;
    case IMG_A4R4G4B4: ConvertEach<kRead, kReadBytes, WriteA4R4G4B4, 2>(source, target, count); return true;
    default: return false;
  }
}

}  // namespace

// In channel mode, the start value is 0x80 for r and g, which reads as zero in offset-128 terms,
// with b and a full. Channels a format lacks keep those values. The three common formats take the
// inlined loops only in colour mode.
void Image_ReadPixels(ImageFormat format, const uint8_t* source, size_t count, ImagePixel* pixels,
                      PixelChannels channels) {
  const bool byChannel = ByChannel(format, channels);
  if (!byChannel) {
    switch (format) {
      case IMG_R8G8B8: return ReadEach<ReadR8G8B8, 3>(source, count, pixels);
      case IMG_A8R8G8B8: return ReadEach<ReadA8R8G8B8, 4>(source, count, pixels);
      case IMG_X8R8G8B8: return ReadEach<ReadX8R8G8B8, 4>(source, count, pixels);
      default: break;
    }
  }
  // A bump format in colour mode reads through kReaders, whose V8U8 entry is ReadNoColour, so its
  // pixels stay opaque black.
  Reader read = byChannel ? kBumpReaders[format - kFirstBump] : kReaders[format];
  const ImagePixel start = byChannel ? ImagePixel{0x80, 0x80, 255, 255} : ImagePixel{0, 0, 0, 255};
  size_t pixelBytes = Image_GetBitsPerPixel(format) / 8;
  for (size_t i = 0; i < count; ++i) {
    pixels[i] = start;
    read(source + i * pixelBytes, pixels[i]);
  }
}

// Only R8G8B8, A8R8G8B8 and X8R8G8B8 sources with the seven targets in ConvertFrom are handled.
// Every other pair returns false, with nothing written. R8G8B8 to R5G6B5 is checked first and
// takes the SSE2 path.
bool Image_ConvertPixels(ImageFormat from, const uint8_t* source, ImageFormat to, uint8_t* target, size_t count) {
  if (from == IMG_R8G8B8 && to == IMG_R5G6B5) {
    ConvertR8G8B8ToR5G6B5(source, target, count);
    return true;
  }
  switch (from) {
    case IMG_R8G8B8: return ConvertFrom<ReadR8G8B8, 3>(to, source, target, count);
    case IMG_A8R8G8B8: return ConvertFrom<ReadA8R8G8B8, 4>(to, source, target, count);
    case IMG_X8R8G8B8: return ConvertFrom<ReadX8R8G8B8, 4>(to, source, target, count);
    default: return false;
  }
}

// In channel mode, the luminance formats store r directly as L instead of computing grey. Bump
// formats use their channel writers.
void Image_WritePixels(ImageFormat format, uint8_t* target, size_t count, const ImagePixel* pixels,
                       PixelChannels channels) {
  Writer write = kWriters[format];
  if (ByChannel(format, channels))
    write = kBumpWriters[format - kFirstBump];
  else if (channels == PixelChannels::kByChannel && format == IMG_L8)
    write = WriteL8Channels;
  else if (channels == PixelChannels::kByChannel && format == IMG_A8L8)
    write = WriteA8L8Channels;
  else if (channels == PixelChannels::kByChannel && format == IMG_A4L4)
    write = WriteA4L4Channels;
  // The writer is compared by address, so the inlined loops apply only when the chosen writer is
  // one of these four.
  if (write == WriteR5G6B5) return WriteEach<WriteR5G6B5, 2>(target, count, pixels);
  if (write == WriteA8R8G8B8) return WriteEach<WriteA8R8G8B8, 4>(target, count, pixels);
  if (write == WriteX8R8G8B8) return WriteEach<WriteX8R8G8B8, 4>(target, count, pixels);
  if (write == WriteR8G8B8) return WriteEach<WriteR8G8B8, 3>(target, count, pixels);
  // The general loop steps by whole bytes per pixel, as the readers do.
  size_t pixelBytes = Image_GetBitsPerPixel(format) / 8;
  for (size_t i = 0; i < count; ++i) write(target + i * pixelBytes, pixels[i]);
}
