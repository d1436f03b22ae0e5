// Pixel routines specialised for common draw states: a triangle's covered
// pixels of one row at a time, each pixel computed exactly as the general
// pixel stage computes it. States they do not cover take the general path.
#pragma once

#include <cstdint>

#include "platform/d3d9record/raster_input.h"
#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

// What a triangle's pixels are interpolated from: barycentric weights are
// the edge values times invA, stepping by stepX along a row.
struct TriangleSetup {
  int64_t stepX[3];
  double invA;
  float invW[3];
  float z[3];
  float zBias;
  float attrW[3][kAttributes];  // attributes over w
};

// Shades pixels x0..x1 of row y; e holds the edge values at x0.
using SpanRoutine = void (*)(const PixelState& state, const TriangleSetup& t, int y, int x0, int x1,
                             const int64_t e[3]);

// The routine for a draw's state, or null for the general path.
SpanRoutine ChooseSpan(const d3d9record::RasterInput& input, const PixelState& state);

}  // namespace d3d9soft
