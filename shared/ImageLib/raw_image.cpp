#include "shared/ImageLib/raw_image.h"

#include "shared/ImageLib/image_limits.h"

CRawImage::~CRawImage() { Free(); }

void CRawImage::Free() {
  for (auto& face : levels)
    for (uint8_t*& level : face) {
      delete[] level;
      level = nullptr;
    }
  width = height = depth = mipCount = 0;
  cube = false;
  format = IMG_NONE;
}

bool CRawImage::Create(ImageFormat newFormat, unsigned newWidth, unsigned newHeight, unsigned newDepth,
                       bool mips, bool newCube) {
  if (!Image_SizeAllowed(newFormat, newWidth, newHeight, newDepth, mips, newCube)) return false;
  Free();
  format = newFormat;
  width = newWidth;
  height = newHeight;
  depth = newDepth;
  cube = newCube;
  mipCount = Image_MipCount(width, height, depth, mips);
  for (unsigned face = 0; face < GetFaceCount(); ++face)
    for (unsigned level = 0; level < mipCount; ++level)
      levels[face][level] = new uint8_t[GetLevelSize(level)]();
  return true;
}

void CRawImage::InitFromData(unsigned newWidth, unsigned newHeight, unsigned bits, uint8_t* pixels) {
  Free();
  format = Image_FormatFromBpp(bits);
  width = newWidth;
  height = newHeight;
  depth = 1;
  mipCount = 1;
  levels[0][0] = pixels;
}

bool CRawImage::ConvertTo(ImageFormat target) {
  if (target >= kImageFormatCount || format >= kImageFormatCount || Image_IsDXT(target)) return false;
  if (target == format) return true;
  // The converted image must keep within the bound of every image.
  if (Image_TotalBytes(target, width, height, depth, mipCount, cube) > kMaxImageBytes) return false;
  for (unsigned face = 0; face < GetFaceCount(); ++face)
    for (unsigned level = 0; level < mipCount; ++level) {
      uint64_t size = Image_GetLevelSize(target, Image_GetLevelDim(target, width, level),
                                         Image_GetLevelDim(target, height, level), GetLevelDepth(level));
      uint8_t* converted = new uint8_t[size]();
      Image_ConvertLevel(converted, levels[face][level], width, height, depth, level, target, format);
      delete[] levels[face][level];
      levels[face][level] = converted;
    }
  format = target;
  return true;
}
