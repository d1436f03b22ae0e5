// Clipping, set-up and rasterisation of the software device: homogeneous
// clipping against the six planes, the viewport, culling and fill modes,
// triangles with the top-left rule and perspective-correct attributes,
// one-pixel lines and square points.
#pragma once

#include <vector>

#include "platform/d3d9soft/pipeline.h"
#include "platform/d3d9soft/pixel_ops.h"
#include "platform/d3d9soft/span.h"

namespace d3d9soft {

class Raster {
 public:
  // `span`: a specialised routine for the draw's triangles, or none.
  Raster(const PixelState& pixels, const SpanDraw& span, const D3DVIEWPORT9& viewport, DWORD cullMode,
         DWORD fillMode);

  void Triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  void Line(const ClipVertex& a, const ClipVertex& b);
  void Point(const ClipVertex& a);

 private:
  ScreenVertex ToScreen(const ClipVertex& v) const;
  void FillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
  // The general path for pixels x0..x1 of row y (edge values at x0).
  void ShadeSpan(const TriangleSetup& t, int y, int x0, int x1, const int64_t e0[3]);
  void DrawLine(const ScreenVertex& a, const ScreenVertex& b);
  void DrawPoint(const ScreenVertex& v);
  bool NeedsLod() const;

  const PixelState& pixels_;
  SpanDraw span_;
  D3DVIEWPORT9 viewport_;
  DWORD cullMode_, fillMode_;
  bool lod_ = false;
  DepthCode depthCode_ = {0, 0, 0};
  std::vector<int> attributes_, texAttributes_;  // what the pixel stage reads
  float attr_[kAttributes] = {};
};

}  // namespace d3d9soft
