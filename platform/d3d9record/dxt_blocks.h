// DXT1, DXT3 and DXT5 blocks decoded as Direct3D decodes them, for the
// software device's sampler and the D3DX loaders: 5-6-5 end points widened
// by repeating their high bits (31 gives 255), DXT3's 4-bit alpha times 17.
// The image library's decoder (shared/ImageLib/dxt_decode.cpp) walks blocks
// the same way but widens by shifting (31 gives 248, alpha times 16), as
// the images it converts always were; this layer cannot call it (it sits
// below it), hence two.
#pragma once

#include "platform/d3d9/d3d9types.h"

namespace d3d9record {

// The 16 texels (texel k at row k / 4, column k % 4) of one block of a DXT1
// (8 bytes), DXT3 or DXT5 (16 bytes) format as A8R8G8B8 colours.
void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, D3DCOLOR texels[16]);

}  // namespace d3d9record
