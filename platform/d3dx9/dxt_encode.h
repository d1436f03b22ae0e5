// DXT block encoding for the surface loader: a plain range fit.
#pragma once

#include <cstdint>

#include "platform/d3dx9/texel_codes.h"

namespace d3dx {

// Encodes 16 texels (k = row k / 4, column k % 4) as one DXT1 (8 bytes),
// DXT3 or DXT5 (16 bytes) block. Colour end points are the two texels
// farthest apart (the ends of the block's colour range), alpha end points
// (DXT5) the minimum and maximum alpha; each texel takes the nearest palette
// entry as the decoder gives it. DXT1 texels with alpha below 128 become its
// transparent entry.
void EncodeDXTBlock(ImageFormat format, const Texel texels[16], uint8_t* block);

}  // namespace d3dx
