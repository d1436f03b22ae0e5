// The fixed-function pixel stage of the software device: texture stages
// (texture_stages.h), specular, alpha test, depth test, fog, blending and the write into the
// render target.
#pragma once

#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

// Decodes the draw's pixel state; false (reported as unsupported) when this
// device cannot draw into the bound target.
bool PreparePixelState(const d3d9record::RasterInput& input, PixelState* out);

// Shades pixel (x, y) (inside out->clip) at depth z (MinZ..MaxZ, bias
// included) with the interpolated attributes; `lod` per stage for mipmaps.
void ShadePixel(const PixelState& state, int x, int y, float z, const float attr[kAttributes],
                const float lod[kTexStages]);

// Render-target and depth formats this device draws into.
bool TargetFormat(D3DFORMAT format);
bool DepthFormat(D3DFORMAT format);

}  // namespace d3d9soft
