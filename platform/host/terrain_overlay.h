// The editor's terrain overlay: a picture lying over the terrain that
// plug-ins paint through 2D functions.
#pragma once

#include "shared/math/minmax_box.h"

class CRawImage;

// A paint function of a plug-in: changes one pixel (bytes R, G, B, A).
class ITerrain2DFunction {
 public:
  virtual ~ITerrain2DFunction() = default;
  virtual const char* GetName() = 0;
  // False when the function does not paint on this kind of picture.
  virtual bool AcceptsImage(bool palette) = 0;
  // True when the pixel was written; only a * b counts.
  virtual bool Apply(unsigned char* pixel, float a, float b, int reserved) = 0;
};

class ITerrainOverlay {
 public:
  // Starts painting on a copy of `image` with `brush` (grey) and the flags;
  // false for a null image.
  virtual bool BeginPaint(const CRawImage* image, const CRawImage* brush, int flags) = 0;
  virtual void EndPaint() = 0;
  // The picture being painted (the overlay's own), or null.
  virtual CRawImage* GetImage() = 0;
  // The brush preview area and image; null keeps the old one.
  virtual void SetBrush(const MinMaxBox* area, const CRawImage* brush) = 0;
  virtual void SetChannelFlags(int flags) = 0;
  virtual void SetBlending(float blending) = 0;
  virtual const char* GetMaterialName() = 0;
  virtual void SetMaterialName(const char* name) = 0;
  virtual bool GetTexelMapping() = 0;
  virtual void SetTexelMapping(bool on) = 0;
  // Paints one dab over the area (x, z of the box) with the function.
  virtual void Paint(const MinMaxBox& area, ITerrain2DFunction* function, float power, float hardness) = 0;

 protected:
  ~ITerrainOverlay() = default;
};
