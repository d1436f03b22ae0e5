// Pixel formats of in-memory images and their sizes.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of one pixel from the lowest address; 16-bit formats are one
// little-endian word. X bytes are ignored on reading and written as 0.
enum ImageFormat : uint32_t {
  IMG_R8G8B8 = 0,     // B, G, R
  IMG_B8G8R8 = 1,     // R, G, B
  IMG_A8R8G8B8 = 2,   // B, G, R, A
  IMG_X8R8G8B8 = 3,   // B, G, R, X
  IMG_B8G8R8X8 = 4,   // X, R, G, B
  IMG_B8G8R8A8 = 5,   // A, R, G, B
  IMG_A8B8G8R8 = 6,   // R, G, B, A
  IMG_X8B8G8R8 = 7,   // R, G, B, X
  IMG_R5G6B5 = 8,     // R 11-15, G 5-10, B 0-4
  IMG_X1R5G5B5 = 9,   // R 10-14, G 5-9, B 0-4
  IMG_A1R5G5B5 = 10,  // as X1R5G5B5, A bit 15
  IMG_A4R4G4B4 = 11,  // A 12-15, R 8-11, G 4-7, B 0-3
  IMG_X4R4G4B4 = 12,  // as A4R4G4B4 without A
  IMG_A8 = 13,        // A
  IMG_L8 = 14,        // L
  IMG_A8L8 = 15,      // L, A
  IMG_A4L4 = 16,      // L 0-3, A 4-7
  IMG_DXT1 = 17,      // 4x4 blocks of 8 bytes
  IMG_DXT3 = 18,      // 4x4 blocks of 16 bytes
  IMG_DXT5 = 19,      // 4x4 blocks of 16 bytes
  IMG_V8U8 = 20,      // U, V
  IMG_L6V5U5 = 21,    // U 0-4, V 5-9, L 10-15
  IMG_X8L8V8U8 = 22,  // U, V, L, X
  IMG_Q8W8V8U8 = 23,  // U, V, W, Q
  IMG_CxV8U8 = 24,    // U, V
  IMG_NONE = 65535,
};

constexpr unsigned kImageFormatCount = 25;

// Bits per pixel; 0 for numbers above 24.
unsigned Image_GetBitsPerPixel(ImageFormat format);
// 8 L8, 16 R5G6B5, 24 R8G8B8, 32 A8R8G8B8, else IMG_NONE.
ImageFormat Image_FormatFromBpp(unsigned bits);
bool Image_IsDXT(ImageFormat format);

// Width or height of `level` given the level-0 value: shifted right, at least
// 4 for the DXT formats and 1 otherwise.
unsigned Image_GetLevelDim(ImageFormat format, unsigned dim0, unsigned level);
// Depth of `level`: shifted right, at least 1.
unsigned Image_GetLevelDepth(unsigned depth0, unsigned level);
// Bytes of a level of the given size. DXT levels count whole 4x4 blocks.
uint64_t Image_GetLevelSize(ImageFormat format, unsigned width, unsigned height, unsigned depth = 1);

// Number of levels CRawImage::Create makes for this size: 1 unless mips are
// asked for and every side is a power of two (0 counts as one); then 1 plus
// the halvings until every side is 1.
unsigned Image_MipCount(unsigned width, unsigned height, unsigned depth, bool mips);
