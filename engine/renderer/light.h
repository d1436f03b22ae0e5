// Lights. Each light is also a small camera: a spot light projects its
// textures through the frustum of its CTinyCamera base, which also bounds its
// cone. Bounds and range are recomputed lazily: Update marks them,
// UpdateBounds recomputes them.
#pragma once

#include <cstdint>

#include "engine/renderer/camera.h"

class CTexture;

// Light kinds; the kind selects the materials' light-pass group.
enum {
  r_LIGHT_DIRECTIONAL = 0,
  r_LIGHT_OMNI = 1,
  r_LIGHT_POINT = 2,  // treated as omni
  r_LIGHT_SPOT_SHADOW = 3,
  r_LIGHT_SPOT_MAP = 4,
  r_LIGHT_SPOT_BOTH = 5,
};

class CLight : public CTinyCamera {
 public:
  CLight() = default;
  // Owns its texture name and reference.
  CLight(const CLight&) = delete;
  CLight& operator=(const CLight&) = delete;

  // The base's Update, then the bounds are marked for recomputation.
  void Update() override;
  // The texture is released only while the texture manager runs: a light may
  // outlive it.
  ~CLight() override;
  // Bounds and range from the kind and the matrices; then ClampRanges.
  virtual void UpdateBounds();
  // Keeps the fall-off proper and derives the attenuation coefficients, so
  // that 1 / (c0 + c1·d) is 1 at the start distance and the end attenuation
  // at the end distance.
  virtual void ClampRanges();
  // Replaces the spot texture; a null or empty name leaves none.
  virtual void SetProjectedTexture(const char* name);
  // The light's frustum (spot kinds, unless asBox) or its bounds box as
  // debug lines in colour `rgba` (4 floats).
  virtual void DrawDebug(bool asBox, const float* rgba);

  // `v` is the direction towards the light (row 3 of the world); kind 0.
  void SetDirectional(const Vector3* v);
  // Uniform scale `radius` at `position`; kind 1.
  void SetOmni(const Vector3* position, float radius);

  float m_fRed = 1.0f;
  float m_fGreen = 1.0f;
  float m_fBlue = 1.0f;
  float m_fAlpha = 1.0f;
  int32_t m_iKind = r_LIGHT_OMNI;
  // sqrt(FLT_MAX) - 1 as a float.
  float m_fRange = 1.8446743e19f;
  // Fall-off start and end as multiples of the range, attenuation at the end.
  float m_fStart = 0.0f;
  float m_fEnd = 1.0f;
  float m_fAttenuation = 0.1f;
  float m_fC0 = 0.0f;
  float m_fC1 = 0.0f;
  float m_fC2 = 0.0f;
  // World space.
  BoundingBox m_Bounds = {};
  uint8_t m_bRecomputePending = 0;
  char* m_pTextureName = nullptr;
  CTexture* m_pTexture = nullptr;

 private:
  void ReleaseTexture();
};
