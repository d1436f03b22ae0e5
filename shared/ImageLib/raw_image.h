// In-memory image: 2D, cube or volume, up to 16 mip levels per face, in one
// of the ImageFormat pixel formats. Level buffers are new[] arrays it owns,
// except a buffer lent by InitFromFormatData.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/ImageLib/image_format.h"

// The intermediate pixel of conversions, channels in 0..255.
struct ImagePixel {
  int r, g, b, a;
};

class CRawImage {
 public:
  static constexpr unsigned kMaxFaces = 6;
  static constexpr unsigned kMaxLevels = 16;

  CRawImage() = default;
  ~CRawImage();
  CRawImage(const CRawImage&) = delete;
  CRawImage& operator=(const CRawImage&) = delete;

  // Sets format, size and cube flag, works out the mip count and allocates
  // every level of every face, zero-filled. False (image left empty) for an
  // unknown format or a size outside the bounds of image_limits.h.
  bool Create(ImageFormat format, unsigned width, unsigned height, unsigned depth, bool mips, bool cube);
  // A one-level 2D image in Image_FormatFromBpp(bits) that takes over
  // `pixels` (a new[] array).
  void InitFromData(unsigned width, unsigned height, unsigned bits, uint8_t* pixels);
  // A one-level 2D image of `format` over the caller's `pixels`, which stay
  // the caller's: Free and the destructor never release them.
  void InitFromFormatData(unsigned width, unsigned height, ImageFormat format, uint8_t* pixels);
  // Deep copy of every face and level of `other` into buffers of its own;
  // nothing happens on a copy onto itself.
  CRawImage& CopyFrom(const CRawImage& other);
  // Converts every level of every face in place. False, nothing changed, for
  // IMG_NONE on either side, for DXT targets and when the converted image
  // would pass the size bound (nothing allocated); true at once for the same
  // format.
  bool ConvertTo(ImageFormat target);
  // Deletes every level and returns to the empty state.
  void Free();

  unsigned GetFaceCount() const { return cube ? kMaxFaces : 1; }
  unsigned GetLevelWidth(unsigned level) const { return Image_GetLevelDim(format, width, level); }
  unsigned GetLevelHeight(unsigned level) const { return Image_GetLevelDim(format, height, level); }
  unsigned GetLevelDepth(unsigned level) const { return Image_GetLevelDepth(depth, level); }
  uint64_t GetLevelSize(unsigned level) const {
    return Image_GetLevelSize(format, GetLevelWidth(level), GetLevelHeight(level), GetLevelDepth(level));
  }

  unsigned width = 0, height = 0, depth = 0;
  unsigned mipCount = 0;
  bool cube = false;
  ImageFormat format = IMG_NONE;
  uint8_t* levels[kMaxFaces][kMaxLevels] = {};

 private:
  uint8_t* m_borrowed = nullptr;  // the caller's buffer at levels[0][0], or null
};

// Converts one level (given the level-0 size) from `source` into `target`.
// Every pixel starts as 0, 0, 0, 255; the source reader sets its channels and
// the target writer stores them. DXT sources are decoded block by block and
// clipped at the target level's size. The target may not be a DXT format.
void Image_ConvertLevel(uint8_t* target, const uint8_t* source, unsigned width, unsigned height,
                        unsigned depth, unsigned level, ImageFormat targetFormat, ImageFormat sourceFormat);

// How pixels map to formats. As colour: the readers and writers above (bump
// formats give luminance at most, luminance is written as the grey of R, G,
// B). By channel: the bump formats (V8U8, L6V5U5, X8L8V8U8, Q8W8V8U8,
// CxV8U8) map U to R, V to G, L or W to B, Q to A, signed channels offset by
// 128 (0x80 is 0), a missing U or V reading as 0 (128) and a missing L, W or
// Q as full (255); luminance formats write R as L. Others are the same either
// way.
enum class PixelChannels { kAsColour, kByChannel };

// `count` pixels of a format other than DXT, packed from `source` / into
// `target`. Reading starts each pixel as 0, 0, 0, 255 (0x80, 0x80, 255, 255
// for a bump format by channel) and sets the format's channels.
void Image_ReadPixels(ImageFormat format, const uint8_t* source, size_t count, ImagePixel* pixels,
                      PixelChannels channels);
void Image_WritePixels(ImageFormat format, uint8_t* target, size_t count, const ImagePixel* pixels,
                       PixelChannels channels);
// Read and write in one loop, for the pairs of common colour formats that
// have one (the same result as Image_ReadPixels then Image_WritePixels, as
// colour or by channel); false, with nothing written, for other pairs.
bool Image_ConvertPixels(ImageFormat from, const uint8_t* source, ImageFormat to, uint8_t* target, size_t count);

// truncate(0.587 G) + truncate(0.299 R) + truncate(0.114 B) in float.
int Image_GreyFromRGB(int r, int g, int b);

// Decode one 4x4 block (pixel k = row k / 4, column k % 4) into `pixels`.
void Image_DecodeDXT1Block(const uint8_t* block, ImagePixel pixels[16]);
void Image_DecodeDXT3Block(const uint8_t* block, ImagePixel pixels[16]);
void Image_DecodeDXT5Block(const uint8_t* block, ImagePixel pixels[16]);
