/*
 * Size arithmetic for the pixel formats. Bits per pixel come from a table indexed by format
 * number. The level helpers shrink each side per mip level and combine that with the table to size
 * every level; DXT formats are counted in whole 4x4 blocks.
 */
#include "shared/ImageLib/image_format.h"

namespace {

// One entry per format, in enum order, 25 in all; a new format needs its entry at the same index.
const unsigned kBitsPerPixel[kImageFormatCount] = {
    24, 24, 32, 32, 32, 32, 32, 32,  // 8-bit channel formats
    16, 16, 16, 16, 16,              // 5-6-5, 5-5-5, 4-4-4
    8,  8,  16, 8,                   // A8, L8, A8L8, A4L4
    4,  8,  8,                       // DXT1, DXT3, DXT5
    16, 16, 32, 32, 16,              // bump formats
};

bool IsPowerOfTwo(unsigned v) { return v == 0 || (v & (v - 1)) == 0; }

}  // namespace

unsigned Image_GetBitsPerPixel(ImageFormat format) {
  return format < kImageFormatCount ? kBitsPerPixel[format] : 0;
}

ImageFormat Image_FormatFromBpp(unsigned bits) {
  switch (bits) {
    case 8:
      return IMG_L8;
    case 16:
      return IMG_R5G6B5;
    case 24:
      return IMG_R8G8B8;
    case 32:
      return IMG_A8R8G8B8;
    default:
      return IMG_NONE;
  }
}

bool Image_IsDXT(ImageFormat format) { return format >= IMG_DXT1 && format <= IMG_DXT5; }

unsigned Image_GetLevelDim(ImageFormat format, unsigned dim0, unsigned level) {
  // A shift of 32 or more is undefined for unsigned, so such levels give 0 and fall to the
  // minimum.
  unsigned v = level < 32 ? dim0 >> level : 0;
  unsigned least = Image_IsDXT(format) ? 4 : 1;
  return v < least ? least : v;
}

unsigned Image_GetLevelDepth(unsigned depth0, unsigned level) {
  unsigned v = level < 32 ? depth0 >> level : 0;
  return v < 1 ? 1 : v;
}

uint64_t Image_GetLevelSize(ImageFormat format, unsigned width, unsigned height, unsigned depth) {
  if (Image_IsDXT(format)) {
    uint64_t blockBytes = format == IMG_DXT1 ? 8 : 16;
    // Rounded up to whole blocks: a 5x3 DXT1 level is 2x1 blocks of 8 bytes, 16 bytes.
    return (uint64_t(width) + 3) / 4 * ((uint64_t(height) + 3) / 4) * blockBytes * depth;
  }
  return uint64_t(depth) * Image_GetBitsPerPixel(format) * height * width / 8;
}

unsigned Image_MipCount(unsigned width, unsigned height, unsigned depth, bool mips) {
  // Example: 8x2x1 halves to 4x1x1, 2x1x1 and 1x1x1, so 4 levels.
  if (!mips || !IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) return 1;
  unsigned count = 1;
  while (width > 1 || height > 1 || depth > 1) {
    if (width > 1) width >>= 1;
    if (height > 1) height >>= 1;
    if (depth > 1) depth >>= 1;
    ++count;
  }
  return count;
}
