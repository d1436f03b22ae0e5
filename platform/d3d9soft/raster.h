// Clipping, set-up and rasterisation of the software device: homogeneous
// clipping against the six planes, the viewport, culling and fill modes,
// triangles with the top-left rule and perspective-correct attributes,
// one-pixel lines and square points.
#pragma once

#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

class Raster {
 public:
  Raster(const PixelState& pixels, const D3DVIEWPORT9& viewport, DWORD cullMode, DWORD fillMode);

  void Triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  void Line(const ClipVertex& a, const ClipVertex& b);
  void Point(const ClipVertex& a);

 private:
  ScreenVertex ToScreen(const ClipVertex& v) const;
  void FillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
  void DrawLine(const ScreenVertex& a, const ScreenVertex& b);
  void DrawPoint(const ScreenVertex& v);
  bool NeedsLod() const;

  const PixelState& pixels_;
  D3DVIEWPORT9 viewport_;
  DWORD cullMode_, fillMode_;
  bool lod_ = false;
};

}  // namespace d3d9soft
