#include "engine/renderer/d3d_formats.h"

#include <gtest/gtest.h>

#include "shared/ImageLib/image_format.h"

namespace {

TEST(D3DFormatsTest, NamesAndSizes) {
  struct Case {
    D3DFORMAT format;
    const char* name;
    int bits, color, alpha, depth;
  } cases[] = {
      {D3DFMT_R8G8B8, "R8G8B8", 24, 24, 0, 0},
      {D3DFMT_A8R8G8B8, "A8R8G8B8", 32, 24, 8, 0},
      {D3DFMT_X8R8G8B8, "X8R8G8B8", 32, 24, 0, 0},
      {D3DFMT_R5G6B5, "R5G6B5", 16, 16, 0, 0},
      {D3DFMT_X1R5G5B5, "X1R5G5B5", 16, 15, 0, 0},
      {D3DFMT_A1R5G5B5, "A1R5G5B5", 16, 15, 1, 0},
      {D3DFMT_A4R4G4B4, "A4R4G4B4", 16, 12, 4, 0},
      {D3DFMT_A8, "A8", 8, 0, 8, 0},
      {D3DFMT_L8, "L8", 8, 8, 0, 0},
      {D3DFMT_A8L8, "A8L8", 16, 8, 8, 0},
      {D3DFMT_A4L4, "A4L4", 8, 4, 4, 0},
      {D3DFMT_A8B8G8R8, "A8B8G8R8", 32, 0, 8, 0},
      {D3DFMT_A2R10G10B10, "A2R10G10B10", 32, 0, 0, 0},
      {D3DFMT_DXT1, "DXT1", 4, 15, 1, 0},
      {D3DFMT_DXT3, "DXT3", 8, 12, 4, 0},
      {D3DFMT_DXT5, "DXT5", 8, 12, 4, 0},
      {D3DFMT_D16, "D16", 16, 0, 0, 16},
      {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE", 16, 0, 0, 16},
      {D3DFMT_D15S1, "D15S1", 16, 0, 0, 15},
      {D3DFMT_D24S8, "D24S8", 32, 0, 0, 24},
      {D3DFMT_D24X8, "D24X8", 32, 0, 0, 24},
      {D3DFMT_D24X4S4, "D24X4S4", 32, 0, 0, 24},
      {D3DFMT_D32, "D32", 32, 0, 0, 32},
      {D3DFMT_UNKNOWN, "unknown", 0, 0, 0, 0},
      {static_cast<D3DFORMAT>(12345), "unknown", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(D3DFormatName(c.format), c.name);
    EXPECT_EQ(D3DFormatBits(c.format), c.bits);
    EXPECT_EQ(D3DFormatColorBits(c.format), c.color);
    EXPECT_EQ(D3DFormatAlphaBits(c.format), c.alpha);
    EXPECT_EQ(D3DFormatDepthBits(c.format), c.depth);
  }
  EXPECT_EQ(D3DFormatStencilBits(D3DFMT_D24S8), 8);
  EXPECT_EQ(D3DFormatStencilBits(D3DFMT_D24X4S4), 4);
  EXPECT_EQ(D3DFormatStencilBits(D3DFMT_D15S1), 1);
  EXPECT_EQ(D3DFormatStencilBits(D3DFMT_D32), 0);
}

TEST(D3DFormatsTest, ImageFormatsMapToDirect3D) {
  const D3DFORMAT expected[] = {
      D3DFMT_R8G8B8,   D3DFMT_UNKNOWN,  D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN,
      D3DFMT_UNKNOWN,  D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
      D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8,       D3DFMT_L8,
      D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5,
      D3DFMT_V8U8,     D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_CxV8U8,
  };
  for (int i = 0; i <= static_cast<int>(IMG_CxV8U8); ++i) EXPECT_EQ(ImageFormatToD3DFormat(i), expected[i]) << i;
  EXPECT_EQ(ImageFormatToD3DFormat(IMG_B8G8R8), D3DFMT_UNKNOWN);
  EXPECT_EQ(ImageFormatToD3DFormat(25), D3DFMT_UNKNOWN);
  EXPECT_EQ(ImageFormatToD3DFormat(-1), D3DFMT_UNKNOWN);
  EXPECT_EQ(ImageFormatToD3DFormat(IMG_NONE), D3DFMT_UNKNOWN);
}

}  // namespace
