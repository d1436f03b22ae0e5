/*
 * Checks the Direct3D format helpers against hand-written expectations. One table gives each
 * format's name and how its bits split into colour, alpha, depth and stencil. A loop checks that
 * the mapping from image library formats gives Direct3D formats whose bits per pixel match the
 * image library's own count. Each row runs under a trace of its name or number, so a failing field
 * shows which format it belongs to.
 */
#include "engine/renderer/d3d_formats.h"

#include <gtest/gtest.h>

#include "shared/ImageLib/image_format.h"

namespace {

// The rows a reader could get wrong: alpha and padding splits, the block
// formats' bits per pixel, depth and stencil splits, the unknown answer.
TEST(D3DFormatsTest, NamesAndSplits) {
  // bits is the total per pixel and the other fields split it, but they need not add up to it.
  // X8R8G8B8 gives 24 colour bits and no alpha, A8B8G8R8 and A2R10G10B10 give no colour bits, and
  // DXT1 is 4 bits per pixel with 15 colour and 1 alpha.
  struct Case {
    D3DFORMAT format;
    const char* name;
    int bits, color, alpha, depth, stencil;
  } cases[] = {
      {D3DFMT_A8R8G8B8, "A8R8G8B8", 32, 24, 8, 0, 0},
      {D3DFMT_X8R8G8B8, "X8R8G8B8", 32, 24, 0, 0, 0},
      {D3DFMT_X1R5G5B5, "X1R5G5B5", 16, 15, 0, 0, 0},
      {D3DFMT_A1R5G5B5, "A1R5G5B5", 16, 15, 1, 0, 0},
      {D3DFMT_A4L4, "A4L4", 8, 4, 4, 0, 0},
      {D3DFMT_A8B8G8R8, "A8B8G8R8", 32, 0, 8, 0, 0},
      {D3DFMT_A2R10G10B10, "A2R10G10B10", 32, 0, 0, 0, 0},
      {D3DFMT_DXT1, "DXT1", 4, 15, 1, 0, 0},
      {D3DFMT_DXT3, "DXT3", 8, 12, 4, 0, 0},
      {D3DFMT_DXT5, "DXT5", 8, 12, 4, 0, 0},
      {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE", 16, 0, 0, 16, 0},
      {D3DFMT_D15S1, "D15S1", 16, 0, 0, 15, 1},
      {D3DFMT_D24S8, "D24S8", 32, 0, 0, 24, 8},
      {D3DFMT_D24X8, "D24X8", 32, 0, 0, 24, 0},
      {D3DFMT_D24X4S4, "D24X4S4", 32, 0, 0, 24, 4},
      {D3DFMT_D32, "D32", 32, 0, 0, 32, 0},
      {D3DFMT_UNKNOWN, "unknown", 0, 0, 0, 0, 0},
      {static_cast<D3DFORMAT>(12345), "unknown", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(D3DFormatName(c.format), c.name);
    EXPECT_EQ(D3DFormatBits(c.format), c.bits);
    EXPECT_EQ(D3DFormatColorBits(c.format), c.color);
    EXPECT_EQ(D3DFormatAlphaBits(c.format), c.alpha);
    EXPECT_EQ(D3DFormatDepthBits(c.format), c.depth);
    EXPECT_EQ(D3DFormatStencilBits(c.format), c.stencil);
  }
}

// Every image format with a Direct3D twin has the image library's bits per
// pixel; the three without one, and numbers outside, give UNKNOWN.
TEST(D3DFormatsTest, ImageFormatsMapToTwinsOfTheirSize) {
  // Walks every number from 0 through IMG_CxV8U8 and treats each one as an image format.
  for (int i = 0; i <= static_cast<int>(IMG_CxV8U8); ++i) {
    SCOPED_TRACE(i);
    const D3DFORMAT format = ImageFormatToD3DFormat(i);
    const bool twinless = i == IMG_B8G8R8 || i == IMG_B8G8R8X8 || i == IMG_B8G8R8A8;
    EXPECT_EQ(format == D3DFMT_UNKNOWN, twinless);
    if (!twinless) {
      EXPECT_EQ(D3DFormatBits(format), static_cast<int>(Image_GetBitsPerPixel(static_cast<ImageFormat>(i))));
    }
  }
  EXPECT_EQ(ImageFormatToD3DFormat(IMG_A8R8G8B8), D3DFMT_A8R8G8B8);
  EXPECT_EQ(ImageFormatToD3DFormat(IMG_X8B8G8R8), D3DFMT_X8B8G8R8);
  EXPECT_EQ(ImageFormatToD3DFormat(IMG_DXT5), D3DFMT_DXT5);
  // Numbers beyond the walked range, negative numbers and IMG_NONE must all give UNKNOWN as well.
  EXPECT_EQ(ImageFormatToD3DFormat(25), D3DFMT_UNKNOWN);
  EXPECT_EQ(ImageFormatToD3DFormat(-1), D3DFMT_UNKNOWN);
  EXPECT_EQ(ImageFormatToD3DFormat(IMG_NONE), D3DFMT_UNKNOWN);
}

}  // namespace
