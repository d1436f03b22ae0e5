// The fixed-function vertex stage of the software device: fetch through a
// vertex declaration or an FVF code, world-view-projection transform,
// lighting, texture coordinates and vertex fog.
#pragma once

#include <vector>

#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

class VertexStage {
 public:
  // Reads the draw's streams and state; false (reported as unsupported) when
  // this device cannot run the draw's vertices.
  bool Prepare(const d3d9record::RasterInput& input);
  // Vertex `index` of the streams (base vertex already added).
  void Run(int64_t index, ClipVertex* out) const;

 private:
  struct Element {
    UINT stream, offset;
    BYTE type, usage, usageIndex;
  };
  struct Stream {
    const BYTE* bytes = nullptr;
    size_t size = 0;
    UINT offset = 0, stride = 0;
  };
  struct Light {
    int type;  // D3DLIGHT_POINT or D3DLIGHT_DIRECTIONAL
    float position[3], direction[3];  // camera space; direction towards the light
    float diffuse[4], specular[4], ambient[4];
    float range, att0, att1, att2;
  };
  struct StageCoords {
    int set;       // texture coordinate set read
    int count;     // components after the texture matrix; 0: passed through
    float matrix[4][4];
  };

  // Reads one element into 4 floats (defaults 0 0 0 1); false when absent.
  bool Fetch(int64_t index, int usage, int usageIndex, float out[4], int* components = nullptr) const;
  void Light(const float position[3], const float normal[3], const float vertexDiffuse[4],
             const float vertexSpecular[4], bool hasDiffuse, bool hasSpecular, float diffuse[4],
             float specular[4]) const;

  std::vector<Element> elements_;
  Stream streams_[d3d9record::kStreams];
  bool pretransformed_ = false;
  float worldView_[4][4], projection_[4][4], normalMatrix_[3][3];
  D3DVIEWPORT9 viewport_;
  bool lighting_ = false, normalize_ = false, specularOn_ = false, localViewer_ = true;
  bool colorVertex_ = true;
  DWORD diffuseSource_ = 0, ambientSource_ = 0, specularSource_ = 0, emissiveSource_ = 0;
  D3DMATERIAL9 material_;
  float globalAmbient_[4];
  std::vector<struct Light> lights_;
  StageCoords stages_[kTexStages];
  int stageCount_ = 0;
  // Vertex fog: 0 none, else D3DFOG_EXP, EXP2 or LINEAR; -1: from the
  // specular alpha.
  int fogMode_ = 0;
  bool rangeFog_ = false;
  float fogStart_ = 0.f, fogEnd_ = 1.f, fogDensity_ = 1.f;
  float pointSize_ = 1.f;
};

// The point size a draw asked for, clamped to 1..64 (NaN gives 1).
float ClampPointSize(float size);

}  // namespace d3d9soft
