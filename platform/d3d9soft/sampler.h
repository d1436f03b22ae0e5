// Texture sampling of the software device: the formats it reads, point and
// bilinear filters, WRAP, MIRROR and CLAMP addressing, point mip selection.
#pragma once

#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

// Formats a texture of this device may have to be sampled.
bool SampledFormat(D3DFORMAT format);

// The texel (r g b a, 0..1) at integer coordinates inside the level.
void FetchTexel(d3d9record::PixelStore& store, int x, int y, float out[4]);

// Samples `sampler` at (u, v); `lod` is log2 of the texels of level 0 a pixel
// covers (from the coordinates' screen derivatives). A texture this device
// cannot read gives opaque black.
void Sample(const SamplerState& sampler, float u, float v, float lod, float out[4]);

// The sampler of a bound texture object (null: none) and its sampler
// states; values this device does not implement are reported and replaced
// (CLAMP addressing, bilinear filtering).
SamplerState MakeSampler(d3d9record::ObjectCore* bound, const DWORD* states);

// True when the sampler's level choice needs `lod`.
bool NeedsLod(const SamplerState& sampler);

}  // namespace d3d9soft
