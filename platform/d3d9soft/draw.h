// The software device's rasteriser: runs one recorded draw through the
// vertex stage, primitive assembly, clipping and the pixel stage.
#pragma once

#include "platform/d3d9record/raster_input.h"

namespace d3d9soft {

void RasterizeDraw(const d3d9record::RasterInput& input);

}  // namespace d3d9soft
