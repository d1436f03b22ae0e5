/*
 * Describes Direct3D surface formats and converts single pixels between those formats and
 * floating-point colours, depths and stencil values. GetFormatInfo gives a format's size and kind.
 * RowPitch and RowCount turn a width or height into bytes per row and rows, counting 4×4 blocks
 * for compressed formats. Colour conversion first looks the format up in kPacked, which maps each
 * channel to a bit field in a little-endian integer, and handles a few other formats by hand. The
 * depth and stencil encoders each write their own part of a pixel and keep the other.
 */
#include "platform/d3d9record/formats.h"

#include <algorithm>
#include <cstring>

namespace d3d9record {
namespace {

// Clamps to [0, 1], scales to the largest code for bits and rounds half up; e.g. 0.5 at 5 bits
// gives 0.5 × 31 + 0.5 = 16. bits must be below 32 for the shift to be defined.
DWORD Quantize(float value, UINT bits) {
  // NaN clamps to 0.
  const double clamped = value > 0.f ? (value < 1.f ? static_cast<double>(value) : 1.0) : 0.0;
  const DWORD max = (1u << bits) - 1;
  return static_cast<DWORD>(clamped * max + 0.5);
}

// Masks the code first, so callers may pass a shifted value that still holds higher fields; e.g.
// 31 at 5 bits gives 1.0.
float Expand(DWORD code, UINT bits) {
  const DWORD max = (1u << bits) - 1;
  return static_cast<float>(code & max) / static_cast<float>(max);
}

// Put and Get write and read bytes lowest first, the little-endian order that the shifts in
// kPacked assume.
void Put(BYTE* pixel, DWORD value, UINT bytes) {
  for (UINT i = 0; i < bytes; ++i) pixel[i] = static_cast<BYTE>(value >> (8 * i));
}

DWORD Get(const BYTE* pixel, UINT bytes) {
  DWORD value = 0;
  for (UINT i = 0; i < bytes; ++i) value |= static_cast<DWORD>(pixel[i]) << (8 * i);
  return value;
}

// A packed layout: bit widths and shifts of red, green, blue, alpha.
struct Packed {
  D3DFORMAT format;
  UINT bytes;
  // A channel with 0 bits is absent: it is not encoded, and it decodes to 0, or to 1 for alpha.
  UINT rBits, rShift, gBits, gShift, bBits, bShift, aBits, aShift;
};

// Each row gives the byte size, then bits and shift for red, green, blue and alpha; e.g. R5G6B5
// puts red in bits 11–15, green in 5–10 and blue in 0–4.
const Packed kPacked[] = {
    {D3DFMT_A8R8G8B8, 4, 8, 16, 8, 8, 8, 0, 8, 24},
    {D3DFMT_X8R8G8B8, 4, 8, 16, 8, 8, 8, 0, 0, 0},
    {D3DFMT_A8B8G8R8, 4, 8, 0, 8, 8, 8, 16, 8, 24},
    {D3DFMT_X8B8G8R8, 4, 8, 0, 8, 8, 8, 16, 0, 0},
    {D3DFMT_R8G8B8, 3, 8, 16, 8, 8, 8, 0, 0, 0},
    {D3DFMT_R5G6B5, 2, 5, 11, 6, 5, 5, 0, 0, 0},
    {D3DFMT_X1R5G5B5, 2, 5, 10, 5, 5, 5, 0, 0, 0},
    {D3DFMT_A1R5G5B5, 2, 5, 10, 5, 5, 5, 0, 1, 15},
    {D3DFMT_A4R4G4B4, 2, 4, 8, 4, 4, 4, 0, 4, 12},
    {D3DFMT_X4R4G4B4, 2, 4, 8, 4, 4, 4, 0, 0, 0},
    {D3DFMT_A2R10G10B10, 4, 10, 20, 10, 10, 10, 0, 2, 30},
    {D3DFMT_A2B10G10R10, 4, 10, 0, 10, 10, 10, 20, 2, 30},
    {D3DFMT_A8, 1, 0, 0, 0, 0, 0, 0, 8, 0},
};

const Packed* FindPacked(D3DFORMAT format) {
  for (const Packed& p : kPacked) {
    if (p.format == format) return &p;
  }
  return nullptr;
}

}  // namespace

// Fields not set keep FormatInfo's defaults. For block formats, bitsPerPixel holds bits per 4×4
// block, so DXT1 gives 64 bits (8 bytes) per block. info may be null to test only whether a format
// is known; unknown formats return false and leave info untouched.
bool GetFormatInfo(D3DFORMAT format, FormatInfo* info) {
  FormatInfo result;
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_G16R16:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_INDEX32:
      result.bitsPerPixel = 32;
      break;
    case D3DFMT_R8G8B8:
      result.bitsPerPixel = 24;
      break;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_A8P8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_CxV8U8:
    case D3DFMT_INDEX16:
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
    case D3DFMT_R8G8_B8G8:
    case D3DFMT_G8R8_G8B8:
      result.bitsPerPixel = 16;
      break;
    case D3DFMT_A8:
    case D3DFMT_R3G3B2:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
      result.bitsPerPixel = 8;
      break;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_Q16W16V16U16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
      result.bitsPerPixel = 64;
      break;
    case D3DFMT_A32B32G32R32F:
      result.bitsPerPixel = 128;
      break;
    case D3DFMT_DXT1:
      result.bitsPerPixel = 64;
      result.blockSize = 4;
      break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      result.bitsPerPixel = 128;
      result.blockSize = 4;
      break;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      result.bitsPerPixel = 16;
      result.depth = true;
      break;
    case D3DFMT_D15S1:
      result.bitsPerPixel = 16;
      result.depth = true;
      result.stencilBits = 1;
      break;
    case D3DFMT_D32:
    case D3DFMT_D24X8:
    case D3DFMT_D32F_LOCKABLE:
      result.bitsPerPixel = 32;
      result.depth = true;
      break;
    case D3DFMT_D24S8:
    case D3DFMT_D24FS8:
      result.bitsPerPixel = 32;
      result.depth = true;
      result.stencilBits = 8;
      break;
    case D3DFMT_D24X4S4:
      result.bitsPerPixel = 32;
      result.depth = true;
      result.stencilBits = 4;
      break;
    default:
      return false;
  }
  if (info) *info = result;
  return true;
}

UINT RowPitch(const FormatInfo& info, UINT width) {
  // Block formats count whole blocks across, rounding up and at least 1: DXT1 at width 5 gives 2
  // blocks, 2 × 64 / 8 = 16 bytes. Other formats count pixels, e.g. R8G8B8 at width 3 gives 9
  // bytes.
  const UINT units = info.blockSize > 1 ? std::max(1u, (width + info.blockSize - 1) / info.blockSize) : width;
  return units * info.bitsPerPixel / 8;
}

UINT RowCount(const FormatInfo& info, UINT height) {
  // Likewise counts block rows for compressed formats, so a height of 1 and a height of 4 both
  // give one row.
  return info.blockSize > 1 ? std::max(1u, (height + info.blockSize - 1) / info.blockSize) : height;
}

// Returns false without touching pixel for formats it cannot encode. L8 takes red only, and the
// float formats copy raw values with no clamping.
bool EncodeColor(D3DFORMAT format, const Rgba& color, BYTE* pixel) {
  if (const Packed* p = FindPacked(format)) {
    DWORD value = 0;
    if (p->rBits) value |= Quantize(color.r, p->rBits) << p->rShift;
    if (p->gBits) value |= Quantize(color.g, p->gBits) << p->gShift;
    if (p->bBits) value |= Quantize(color.b, p->bBits) << p->bShift;
    if (p->aBits) value |= Quantize(color.a, p->aBits) << p->aShift;
    Put(pixel, value, p->bytes);
    return true;
  }
  switch (format) {
    case D3DFMT_L8:
      pixel[0] = static_cast<BYTE>(Quantize(color.r, 8));
      return true;
    case D3DFMT_R32F:
      std::memcpy(pixel, &color.r, 4);
      return true;
    case D3DFMT_A32B32G32R32F: {
      const float v[4] = {color.r, color.g, color.b, color.a};
      std::memcpy(pixel, v, 16);
      return true;
    }
    default:
      return false;
  }
}

// Channels a format lacks decode as 0, and alpha as 1. L8 copies its value into red, green and
// blue, and R32F sets green, blue and alpha to 1.
bool DecodeColor(D3DFORMAT format, const BYTE* pixel, Rgba* color) {
  if (const Packed* p = FindPacked(format)) {
    const DWORD value = Get(pixel, p->bytes);
    color->r = p->rBits ? Expand(value >> p->rShift, p->rBits) : 0.f;
    color->g = p->gBits ? Expand(value >> p->gShift, p->gBits) : 0.f;
    color->b = p->bBits ? Expand(value >> p->bShift, p->bBits) : 0.f;
    color->a = p->aBits ? Expand(value >> p->aShift, p->aBits) : 1.f;
    return true;
  }
  switch (format) {
    case D3DFMT_L8:
      color->r = color->g = color->b = Expand(pixel[0], 8);
      color->a = 1.f;
      return true;
    case D3DFMT_R32F:
      std::memcpy(&color->r, pixel, 4);
      color->g = color->b = 1.f;
      color->a = 1.f;
      return true;
    case D3DFMT_A32B32G32R32F: {
      float v[4];
      std::memcpy(v, pixel, 16);
      *color = Rgba{v[0], v[1], v[2], v[3]};
      return true;
    }
    default:
      return false;
  }
}

Rgba FromD3DColor(D3DCOLOR c) {
  // No masking is needed here because Expand masks each shifted value to 8 bits.
  return Rgba{Expand(c >> 16, 8), Expand(c >> 8, 8), Expand(c, 8), Expand(c >> 24, 8)};
}

D3DCOLOR ToD3DColor(const Rgba& c) {
  return D3DCOLOR_ARGB(Quantize(c.a, 8), Quantize(c.r, 8), Quantize(c.g, 8), Quantize(c.b, 8));
}

// Writes only the depth bits: D15S1 keeps its low stencil bit and the D24 formats keep their low
// byte, so depth and stencil can be written in either order. D32 has its own path because
// Quantize's 1u shift by 32 would be undefined.
bool EncodeDepth(D3DFORMAT format, float depth, BYTE* pixel) {
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      Put(pixel, Quantize(depth, 16), 2);
      return true;
    case D3DFMT_D15S1:
      Put(pixel, (Get(pixel, 2) & 1u) | (Quantize(depth, 15) << 1), 2);
      return true;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
      Put(pixel, (Get(pixel, 4) & 0xFFu) | (Quantize(depth, 24) << 8), 4);
      return true;
    case D3DFMT_D32: {
      const double clamped = depth > 0.f ? (depth < 1.f ? static_cast<double>(depth) : 1.0) : 0.0;
      Put(pixel, static_cast<DWORD>(clamped * 4294967295.0 + 0.5), 4);
      return true;
    }
    case D3DFMT_D32F_LOCKABLE:
      std::memcpy(pixel, &depth, 4);
      return true;
    default:
      return false;
  }
}

// Stencil goes in the low bits that EncodeDepth keeps: bit 0 for D15S1, byte 0 for D24S8 and
// D24FS8, and the low nibble of byte 0 for D24X4S4, whose upper nibble is kept. Stencil bits
// beyond the field are dropped, and formats without stencil return false.
bool EncodeStencil(D3DFORMAT format, DWORD stencil, BYTE* pixel) {
  switch (format) {
    case D3DFMT_D15S1:
      Put(pixel, (Get(pixel, 2) & ~1u) | (stencil & 1u), 2);
      return true;
    case D3DFMT_D24S8:
    case D3DFMT_D24FS8:
      pixel[0] = static_cast<BYTE>(stencil);
      return true;
    case D3DFMT_D24X4S4:
      pixel[0] = static_cast<BYTE>((pixel[0] & 0xF0) | (stencil & 0x0F));
      return true;
    default:
      return false;
  }
}

}  // namespace d3d9record
