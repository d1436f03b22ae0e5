// The pixel mover behind the D3DX loaders: reads a box of texels in one
// format, scales it and writes it into a box in another, through the image
// core's readers, writers and DXT decoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "shared/ImageLib/image_format.h"

namespace d3dx {

// Texels in memory: texel (0, 0, 0) at `bits`; pitches in bytes, per row of
// 4 x 4 blocks for DXT.
struct PixelMemory {
  uint8_t* bits = nullptr;
  ImageFormat format = IMG_NONE;
  size_t rowPitch = 0;
  size_t slicePitch = 0;
};

enum class Filter { kNone, kPoint, kBox };

// IMG_NONE for formats the loaders do not convert.
ImageFormat ToImageFormat(D3DFORMAT format);

// False for an unknown filter type.
bool ParseFilter(DWORD filter, Filter* out);

// The whole w x h x d or `box` when it is non-empty and inside it.
bool CheckBox(const D3DBOX* box, UINT width, UINT height, UINT depth, D3DBOX* out);
// The whole w x h or `rect` as a one-slice box when it is non-empty and inside it.
bool CheckRect(const RECT* rect, UINT width, UINT height, D3DBOX* out);
// A source box of texels in memory: non-empty, its rows inside the row pitch
// and, when it spans slices past the first, its rows inside the slice pitch.
bool CheckSourceBox(const D3DBOX& box, ImageFormat format, size_t rowPitch, size_t slicePitch);

// Copies `srcBox` of `src` into `dstBox` of `dst` (a surface or volume of
// `width` x `height` texels), converting and scaling. E_OUTOFMEMORY when the
// scratch texels cannot be had; nothing is written then.
HRESULT CopyPixels(const PixelMemory& dst, UINT width, UINT height, const D3DBOX& dstBox, const PixelMemory& src,
                   const D3DBOX& srcBox, Filter filter, D3DCOLOR colorKey);

}  // namespace d3dx
