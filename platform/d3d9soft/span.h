// Pixel routines specialised for common draw states: a triangle's covered
// pixels row by row, each pixel computed exactly as the general pixel stage
// computes it. States they do not cover take the general path.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/d3d9record/raster_input.h"
#include "platform/d3d9soft/pipeline.h"
#include "platform/d3d9soft/sampler.h"

namespace d3d9soft {

// Floor and ceiling of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// A triangle's covered pixels and what they are interpolated from:
// barycentric weights are the edge values times invA, stepping by stepX
// along a row and stepY down a column.
struct TriangleSetup {
  int64_t stepX[3], stepY[3];
  int64_t rowStart[3];  // edge values at (minX, minY)
  int64_t bias[3];      // covered: edge value + bias >= 0
  int64_t minX, maxX, minY, maxY;
  double invA;
  float invW[3];
  float z[3];
  float zBias;
  float attrW[3][kAttributes];  // attributes over w

  // Calls f(y, x0, x1, e) for each row with covered pixels x0..x1, e the
  // edge values at x0: every edge's inequality solved for x.
  template <typename F>
  void ForEachRow(F&& f) const {
    int64_t start[3] = {rowStart[0], rowStart[1], rowStart[2]};
    const int64_t width = maxX - minX;
    for (int64_t y = minY; y <= maxY; ++y) {
      int64_t lo = 0, hi = width;
      for (int k = 0; k < 3 && lo <= hi; ++k) {
        const int64_t c = start[k] + bias[k];
        if (stepX[k] > 0)
          lo = std::max(lo, CeilDiv(-c, stepX[k]));
        else if (stepX[k] < 0)
          hi = std::min(hi, FloorDiv(c, -stepX[k]));
        else if (c < 0)
          hi = -1;
      }
      if (lo <= hi) {
        const int64_t e[3] = {start[0] + stepX[0] * lo, start[1] + stepX[1] * lo, start[2] + stepX[2] * lo};
        f(static_cast<int>(y), static_cast<int>(minX + lo), static_cast<int>(minX + hi), e);
      }
      for (int k = 0; k < 3; ++k) start[k] += stepY[k];
    }
  }
};

// Level 0 of a texture read as A8R8G8B8 words.
struct SpanTexels {
  const BYTE* base;
  size_t pitch;
  uint32_t opaque;
  int width, height;
  int maskU, maskV;  // size - 1 for WRAP over a power of two, else -1
  DWORD addressU, addressV;
  double size[2];
};

// A routine and what it reads of the draw, made once per draw.
struct SpanDraw {
  // Shades a triangle's covered pixels.
  void (*routine)(const SpanDraw& draw, const TriangleSetup& t) = nullptr;
  const PixelState* state = nullptr;
  SpanTexels levels[16] = {};  // the texture's levels
  // Level and filter per pixel (as the general sampler chooses them), when needed.
  RhoSteps steps;
  bool specular = false;  // specular added to the colour
  uint32_t keep = 0;  // stencil bits beside the depth
  int nearer = 0;     // -1 or 1: the side of a depth that passes sooner; 0: no early rejection
  int rejectLimit = 0;
};

// The routine for a draw's state; no routine for the general path.
SpanDraw ChooseSpan(const d3d9record::RasterInput& input, const PixelState& state);

}  // namespace d3d9soft
