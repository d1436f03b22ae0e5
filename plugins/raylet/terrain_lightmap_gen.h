// The terrain lightmap: a width x height grid of RGB texels over the
// terrain, lit by the given editor lights with shadow rays through the
// level, saved as a 24-bit image file; a part of it can be regenerated into
// an existing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lightmap_callbacks.h"

class CImageSource;
class CRawImage;

namespace Raylet {

class CLightContainer;
class CGenerateTerrainLightmapDlg;

// Columns [x0, x1) and rows [z0, z1) of the texels a run computes.
struct STerrainTexelRect {
  int x0, x1, z0, z1;
  bool Whole(int width, int height) const { return x0 == 0 && z0 == 0 && x1 == width && z1 == height; }
};

// One light of a run.
struct STerrainLight {
  int type = 0;  // the editor light's: 1 omni, 2 spot, 3 sun
  bool enabled = false;
  bool attenuationOn = false;
  bool negative = false;
  // Position, unit direction, colour, cone cosines and attenuation.
  SLGenLight light;
};

class CLightMapTerrGen {
 public:
  static constexpr int kMaxSide = 16384;

  virtual ~CLightMapTerrGen() = default;

  // True for sides of 1 .. kMaxSide texels; otherwise logged.
  static bool SizeAllowed(int width, int height);

  // Lights the texels of `extents` (minimum x, y, z, maximum x, y, z) and
  // writes the file at `path`; texels outside them come from the file as it
  // is. With a dialog, messages are pumped every 256 texels and its cancel
  // stops the run. False (logged) when nothing was written.
  bool GenerateTerrainLightMap(const char* path, int width, int height, const float extents[6],
                               unsigned char raytraceBoth, CLightContainer* lights,
                               CGenerateTerrainLightmapDlg* dialog);

  static STerrainTexelRect GetTexelRange(const float extents[6], const Vector3& size, int width, int height);

  // The texels of an earlier lightmap file (R, G, B per texel, rows as the
  // run stores them) into `rgb`. The image must be 24-bit and width x
  // height; false (logged) otherwise.
  static bool ReadOldLightmap(const char* path, int width, int height, uint8_t* rgb);
  static bool ReadOldLightmap(CImageSource& source, int width, int height, uint8_t* rgb);

  // Lights the texels of `rect` with the collected lights and shadow rays
  // through `level`: R, G, B into `lightmap` (texel row f at image row
  // height - 1 - f, top row first) and 0, 0, 0 into `mask` where a ray was
  // blocked. False once the dialog's cancel is seen.
  bool LightTexels(IEngineLevel* level, IEngineTerrain* terrain, const Vector3& size, const STerrainTexelRect& rect,
                   int width, int height, uint8_t* lightmap, uint8_t* mask, CGenerateTerrainLightmapDlg* dialog);
  // The container's lights as records of this run, in its order.
  void CollectLights(CLightContainer* lights);
  // The light at point P with normal N (no ambient), clamped; true when a
  // shadow ray of some light was blocked.
  bool CalcTexelLighting(const Vector3& point, const Vector3& normal, Vector3* colour);
  // True when an opaque hit lies between `start` and `target`; transparent
  // hits may tint *colour.
  bool IsShadowed(const Vector3& start, const Vector3& target, Vector3* colour);
  // Writes the texels (R, G, B, top row first) as a 24-bit image through a
  // temporary file; false (logged) on failure, the old file kept.
  static bool SaveLightmap(const char* path, const std::vector<uint8_t>& rgb, int width, int height);
  static void ClampColor(Vector3* colour);

  const std::vector<STerrainLight>& Lights() const { return m_lights; }

 private:
  std::vector<STerrainLight> m_lights;
  SLightMapGenContext m_context;
  unsigned char m_raytraceBoth = 0;  // kept, not used
};

}  // namespace Raylet
