// The texture stage cascade of the software device: every operation but the
// bump-mapping ones, three-argument operations through ARG0, the TEMP
// register and RESULTARG.
#pragma once

#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

// The TextureOpCaps bits of the operations the cascade draws.
DWORD DrawnTextureOps();

// Decodes the draw's stage states and samplers into out->stage and
// out->stages; what this device does not draw is reported.
void PrepareStages(const d3d9record::RasterInput& input, PixelState* out);

// Runs the cascade for one pixel with its interpolated attributes; `lod`
// per stage for mipmaps. The result is left in `current`.
void RunStages(const PixelState& state, const float attr[kAttributes], const float lod[kTexStages],
               float current[4]);

}  // namespace d3d9soft
