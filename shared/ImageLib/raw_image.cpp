/*
 * Manages CRawImage's level buffers: Create allocates zeroed levels for each face, the InitFrom
 * methods wrap one caller buffer, CopyFrom duplicates another image, and ConvertTo swaps every
 * level for a converted buffer. Every non-null slot is deleted as a new[] array, except the one
 * m_borrowed names.
 */
#include "shared/ImageLib/raw_image.h"

#include <cstring>

#include "shared/ImageLib/image_limits.h"

CRawImage::~CRawImage() { Free(); }

void CRawImage::Free() {
  // All 6 x 16 slots are walked, not just mipCount of them, and each is nulled, so a second Free
  // is harmless.
  for (auto& face : levels)
    for (uint8_t*& level : face) {
      if (level != m_borrowed) delete[] level;
      level = nullptr;
    }
  m_borrowed = nullptr;
  width = height = depth = mipCount = 0;
  cube = false;
  format = IMG_NONE;
}

bool CRawImage::Create(ImageFormat newFormat, unsigned newWidth, unsigned newHeight, unsigned newDepth,
                       bool mips, bool newCube) {
  // Checked before Free, so a refused request releases and allocates nothing.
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

void CRawImage::InitFromFormatData(unsigned newWidth, unsigned newHeight, ImageFormat newFormat,
                                   uint8_t* pixels) {
  Free();
  format = newFormat;
  width = newWidth;
  height = newHeight;
  depth = 1;
  mipCount = 1;
  levels[0][0] = pixels;
  m_borrowed = pixels;
}

CRawImage& CRawImage::CopyFrom(const CRawImage& other) {
  if (&other == this) return *this;
  Free();
  // Create recomputes the mip count from the size, so the copy below stops at the smaller count; a
  // refused Create leaves the image empty from the Free above.
  if (!Create(other.format, other.width, other.height, other.depth, other.mipCount > 1, other.cube)) return *this;
  for (unsigned face = 0; face < GetFaceCount(); ++face)
    for (unsigned level = 0; level < mipCount && level < other.mipCount; ++level)
      if (other.levels[face][level]) std::memcpy(levels[face][level], other.levels[face][level], GetLevelSize(level));
  return *this;
}

bool CRawImage::ConvertTo(ImageFormat target) {
  if (target >= kImageFormatCount || format >= kImageFormatCount || Image_IsDXT(target)) return false;
  if (target == format) return true;
  // The converted image must keep within the bound of every image.
  if (Image_TotalBytes(target, width, height, depth, mipCount, cube) > kMaxImageBytes) return false;
  for (unsigned face = 0; face < GetFaceCount(); ++face)
    for (unsigned level = 0; level < mipCount; ++level) {
      // Sizes use the target format, because GetLevelSize would still use the current one;
      // Image_ConvertLevel takes the level-0 sizes plus the level index.
      uint64_t size = Image_GetLevelSize(target, Image_GetLevelDim(target, width, level),
                                         Image_GetLevelDim(target, height, level), GetLevelDepth(level));
      uint8_t* converted = new uint8_t[size]();
      Image_ConvertLevel(converted, levels[face][level], width, height, depth, level, target, format);
      if (levels[face][level] != m_borrowed) delete[] levels[face][level];
      levels[face][level] = converted;
    }
  m_borrowed = nullptr;
  format = target;
  return true;
}
