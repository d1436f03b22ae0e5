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
  // Shades pixels x0..x1 of row y; e holds the edge values at x0.
  void (*routine)(const SpanDraw& draw, const TriangleSetup& t, int y, int x0, int x1, const int64_t e[3]) = nullptr;
  const PixelState* state = nullptr;
  SpanTexels texels = {};
  uint32_t keep = 0;  // stencil bits beside the depth
  int nearer = 0;     // -1 or 1: the side of a depth that passes sooner; 0: no early rejection
  int rejectLimit = 0;
};

// The routine for a draw's state; no routine for the general path.
SpanDraw ChooseSpan(const d3d9record::RasterInput& input, const PixelState& state);

}  // namespace d3d9soft
