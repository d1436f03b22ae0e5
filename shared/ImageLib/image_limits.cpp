/*
 * Adds up the bytes of every level and face, so that an image's sides and byte total can be
 * checked before anything is allocated.
 */
#include "shared/ImageLib/image_limits.h"

uint64_t Image_TotalBytes(ImageFormat format, unsigned width, unsigned height, unsigned depth,
                          unsigned mipCount, bool cube) {
  uint64_t total = 0;
  for (unsigned level = 0; level < mipCount; ++level)
    total += Image_GetLevelSize(format, Image_GetLevelDim(format, width, level),
                                Image_GetLevelDim(format, height, level), Image_GetLevelDepth(depth, level));
  return cube ? total * 6 : total;
}

bool Image_SizeAllowed(ImageFormat format, unsigned width, unsigned height, unsigned depth, bool mips,
                       bool cube) {
  // A format number outside the table gives 0 bits and is refused.
  if (Image_GetBitsPerPixel(format) == 0) return false;
  if (width == 0 || height == 0 || depth == 0) return false;
  // Example: a 32768x32768 A8R8G8B8 image passes the side bounds, but its level 0 alone is 4 GiB,
  // so the byte limit refuses it.
  if (width > kMaxImageDim || height > kMaxImageDim || depth > kMaxImageDepth) return false;
  unsigned count = Image_MipCount(width, height, depth, mips);
  return Image_TotalBytes(format, width, height, depth, count, cube) <= kMaxImageBytes;
}
