// Storage layout of Direct3D 9 formats and the colour, depth and stencil
// codes the recording device writes and reads.
#pragma once

#include <cstddef>

#include "platform/d3d9/d3d9types.h"

namespace d3d9record {

struct FormatInfo {
  UINT bitsPerPixel = 0;  // per pixel, or per block for block formats
  UINT blockSize = 1;     // 4 for DXT formats
  bool depth = false;
  UINT stencilBits = 0;
};

// False for a format the device cannot store.
bool GetFormatInfo(D3DFORMAT format, FormatInfo* info);

// Row pitch in bytes and the number of rows (of blocks) of a level.
UINT RowPitch(const FormatInfo& info, UINT width);
UINT RowCount(const FormatInfo& info, UINT height);

struct Rgba {
  float r, g, b, a;
};

// Colour codes; false for formats without a colour code here.
bool EncodeColor(D3DFORMAT format, const Rgba& color, BYTE* pixel);
bool DecodeColor(D3DFORMAT format, const BYTE* pixel, Rgba* color);
Rgba FromD3DColor(D3DCOLOR color);
D3DCOLOR ToD3DColor(const Rgba& color);

// Depth and stencil codes; false for formats without them.
bool EncodeDepth(D3DFORMAT format, float depth, BYTE* pixel);
bool EncodeStencil(D3DFORMAT format, DWORD stencil, BYTE* pixel);

}  // namespace d3d9record
