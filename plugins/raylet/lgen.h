// The lightmap generator of one model object: lights, settings and the
// lighting of one sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/raylet/lgen_mesh.h"
#include "shared/math/vector3.h"

struct SLGenLight {
  Vector3 position{0, 0, 0};
  Vector3 direction{0, 0, 1};
  Vector3 colour{1, 1, 1};
  float hotSpot = 0.5236f;   // full cone angle in radians; cos(angle / 2) once added
  float fallOff = 0.7854f;   // full outer cone angle; cos(angle / 2) once added
  float attenuationStart = 0;
  float attenuationRange = 0;  // 0 or less: no attenuation
  int type = 1;                // 0 omni, 1 spot, 2 directional
  int negative = 0;            // non-zero: the light darkens

  SLGenLight() = default;
};

// One lightmap texel's point on a patch.
struct SLGenSample {
  int used = 0;
  Vector3 position{0, 0, 0};
  Vector3 normal{0, 0, 0};
  Vector3 colour{0, 0, 0};
};

// One triangle of a patch.
struct SLGenFace {
  Vector3 corners[3];
  Vector3 projected[3];  // on the patch plane
  Vector3 normals[3];
  float uv[3][2];       // lightmap coordinates in the patch, 0..1
  Vector3 normal;
  uint32_t index = 0;   // triangle number in the sub-mesh
  uint16_t border = 0;  // 1: a neighbour outside the patch
};

// A flat group of faces with its grid of samples, width along S, rows along T.
struct SLGenPatch {
  Vector3 axisS, axisT, normal, centre;
  float sizeS = 0, sizeT = 0;  // widened spans along S and T
  std::vector<SLGenFace> faces;
  int width = 0, height = 0;
  std::vector<SLGenSample> samples;  // width x height, row by row
  int subMesh = 0;
  uint32_t number = 0;  // 1, 2, ... within its sub-mesh
  std::vector<uint8_t> image;  // (height + 2) x (width + 2) texels, bytes B, G, R
};

class CLGen {
 public:
  CLGen() = default;

  // Appends a copy with its direction normalised and its cone angles turned
  // into half-angle cosines.
  void AddLight(const SLGenLight& light);
  void SetAmbient(float r, float g, float b) { ambient_ = {r, g, b}; }
  void SetTexelDensity(float texelsPer100Units) { texelDensity_ = texelsPer100Units; }
  void SetSmoothingAngle(float radians) { smoothingAngle_ = radians; }
  void SetLevelDir(const char* directory) { levelDir_ = directory ? directory : ""; }

  const std::vector<SLGenLight>& Lights() const { return lights_; }
  const Vector3& Ambient() const { return ambient_; }
  float TexelDensity() const { return texelDensity_; }
  float SmoothingAngle() const { return smoothingAngle_; }
  const std::string& LevelDir() const { return levelDir_; }

  // The colour an added light (model space) gives the sample in *out; false,
  // with *out zero, when nothing arrives. Throws CEngineException for an
  // unknown light type.
  static bool CalcLighting(Vector3* out, const SLGenSample& sample, const SLGenLight& light);

  // Texels along a patch side of `span` units at `density` texels per 100
  // units: even, 2..256 whatever the inputs (NaN, infinite, zero or negative).
  static int TexelCount(float span, float density);

  // Cuts one sub-mesh (positions, normals, triangle-list indices) into patches
  // with placed samples and appends them. Faces with a non-finite normal take
  // part in no patch.
  void BuildNodePatches(const SLGenMesh& subMesh, int subMeshIndex,
                        std::vector<SLGenPatch>* patches) const;

  // Fills the patch's bordered image from its sample colours: every texel
  // becomes the average of the used samples around it, trunc(x 255).
  static void BuildPatchImage(SLGenPatch* patch);

 private:
  std::vector<SLGenLight> lights_;
  Vector3 ambient_{0, 0, 0};
  float texelDensity_ = 2.0f;
  float smoothingAngle_ = 0.7853982f;
  std::string levelDir_;
};
