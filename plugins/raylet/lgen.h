// The lightmap generator of one model object: lights, settings, patches,
// the lighting of every sample, shadows and the object's lightmap file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/raylet/lgen_mesh.h"
#include "shared/math/vector3.h"

class CLightmapMgr;
struct S3DANode;
struct STraceSurface;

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

  // The spot cone's share of the light at `point`, for a light as added
  // (hotSpot and fallOff half-angle cosines): 0 on or outside the fall-off
  // cone, 1 inside the hot spot, linear in the cosine between.
  float GetSpotFactor(const Vector3& point) const;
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

// One entity of the object's model: lit when nodeType is 1 and it has at
// least one surface bundle; its name selects the base model's mesh node.
struct SLGenEntity {
  std::string name;
  int nodeType = 0;
  int bundleCount = 0;
};

// The object's model: the path of its base 3DA file and its entities.
struct SLGenModel {
  std::string basePath;
  std::vector<SLGenEntity> entities;
};

// Outcome of CLGen::Generate.
enum {
  LGEN_FAILED = 0,
  LGEN_DONE = 1,
  LGEN_CANCELLED = 2,
};

class CLGen {
 public:
  // World matrix (16 floats, row by row) of the entity with that index.
  using XformFunc = const float* (*)(void* context, int entityIndex);
  // True when something lies between `from` and `to`; on a hit writes the
  // hit point into *to and, when the pointers are not null, the hit surface
  // and its texture coordinates (2 floats). `flag` 1: ignore the lit object.
  using OcclusionFunc = bool (*)(void* context, const Vector3* from, Vector3* to, int flag,
                                 const STraceSurface** surface, float* uv);
  // Gets the percentage done; true asks the generator to stop.
  using ProgressFunc = bool (*)(void* context, int percent);

  CLGen() = default;

  // Appends a copy with its direction normalised and its cone angles turned
  // into half-angle cosines.
  void AddLight(const SLGenLight& light);
  void SetAmbient(float r, float g, float b) { ambient_ = {r, g, b}; }
  void SetTexelDensity(float texelsPer100Units) { texelDensity_ = texelsPer100Units; }
  void SetSmoothingAngle(float radians) { smoothingAngle_ = radians; }
  void SetLevelDir(const char* directory) { levelDir_ = directory ? directory : ""; }
  void SetLightmapManager(CLightmapMgr* manager) { manager_ = manager; }
  void SetXformCallback(XformFunc func, void* context) {
    xform_ = func;
    xformContext_ = context;
  }
  void SetOcclusionCallback(OcclusionFunc func, void* context) {
    occlusion_ = func;
    occlusionContext_ = context;
  }
  void SetProgressCallback(ProgressFunc func, void* context) {
    progress_ = func;
    progressContext_ = context;
  }
  // 1: shadows see through transparent texels (IsOccluded); 0: the
  // occlusion callback's answer alone.
  void SetOcclusionMode(int mode) { occlusionMode_ = mode; }

  // Computes the object's lightmap file (the name the lightmap manager
  // gives) from its base model and the lights. The file is written under a
  // temporary name and put in place only when complete and holding at least
  // one block: on failure, cancel or a run that lit no entity an older file
  // stays as it was. The light list is emptied and the
  // bitmaps cache cleared whatever the outcome.
  int Generate(int objectId, const SLGenModel& model);

  const std::vector<SLGenLight>& Lights() const { return lights_; }
  const Vector3& Ambient() const { return ambient_; }
  float TexelDensity() const { return texelDensity_; }
  float SmoothingAngle() const { return smoothingAngle_; }
  const std::string& LevelDir() const { return levelDir_; }
  int OcclusionMode() const { return occlusionMode_; }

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

  // Shadow test from the light at L to the world point X: true when an
  // opaque hit lies between them. Transparent hits may tint *light.
  bool IsOccluded(const Vector3& L, const Vector3& X, int flag, Vector3* light) const;

  // The texel of the surface's texture at uv decides a hit: true for an
  // opaque one; a transparent one may tint *light.
  static bool SampleTexture(Vector3* light, const STraceSurface* surface, const float* uv);

  // The output mesh of one sub-mesh (its arrays through an SLGenMesh):
  // exploded, set 3 and a key of the patch number on the corners of every
  // non-border face of its patches, welded with nothing ignored. False when
  // the sub-mesh's arrays do not agree with its indices.
  static bool BuildOutputMesh(const SLGenMesh& subMesh, int subMeshIndex,
                              const std::vector<SLGenPatch>& patches, SLGenMesh* out);

 private:
  // BuildNodePatches without the samples: the patches' faces and sizes.
  void BuildPatchFaces(const SLGenMesh& subMesh, int subMeshIndex,
                       std::vector<SLGenPatch>* patches) const;
  // The patch's width x height samples, each placed on the first face that
  // holds it (unused when none does).
  static void PlaceSamples(SLGenPatch* patch);

  // Lights every used sample of the patch with the lights (model space
  // copies of the world lights under `world`), shadows through the
  // occlusion callback, then adds the ambient to every sample and clamps
  // each channel to 0..1. `flag` goes to the occlusion callback.
  void LightPatch(SLGenPatch* patch, const float world[16], int flag) const;

  // The header and the blocks of the lit entities into `file`; LGEN_FAILED
  // when no block was written.
  int WriteFile(int objectId, const SLGenModel& model, FILE* file) const;
  // Lights and writes one node, counting the block in *blocks:
  // LGEN_CANCELLED when the progress callback asks to stop, LGEN_FAILED on a
  // write error, else LGEN_DONE (also for a node skipped with a log line).
  int GenerateNode(const S3DANode& node, int entityIndex, FILE* file, int* blocks) const;

  std::vector<SLGenLight> lights_;
  Vector3 ambient_{0, 0, 0};
  float texelDensity_ = 2.0f;
  float smoothingAngle_ = 0.7853982f;
  std::string levelDir_;
  CLightmapMgr* manager_ = nullptr;
  XformFunc xform_ = nullptr;
  void* xformContext_ = nullptr;
  OcclusionFunc occlusion_ = nullptr;
  void* occlusionContext_ = nullptr;
  ProgressFunc progress_ = nullptr;
  void* progressContext_ = nullptr;
  int occlusionMode_ = 1;
};
