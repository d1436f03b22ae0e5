// The data passed between the software device's stages: vertices after the
// vertex stage (clip space plus interpolated attributes) and what the pixel
// stage needs of the draw's state.
#pragma once

#include <cstdint>

#include "platform/d3d9record/raster_input.h"

namespace d3d9soft {

constexpr int kTexStages = 4;

// Attribute slots of a vertex, interpolated alike: diffuse and specular
// colours (r g b a), one coordinate set (u v w q) per texture stage, the fog
// factor (1: no fog).
enum : int {
  kDiffuse = 0,
  kSpecular = 4,
  kTex = 8,
  kFog = kTex + 4 * kTexStages,
  kAttributes
};

struct ClipVertex {
  float pos[4];  // clip space x y z w
  float attr[kAttributes];
  float pointSize;
};

// A vertex after the division by w and the viewport.
struct ScreenVertex {
  float x, y, z;  // pixels, depth in MinZ..MaxZ
  float invW;
  float attr[kAttributes];
  float pointSize;
};

struct Rect {
  int left, top, right, bottom;  // right and bottom excluded
  bool Empty() const { return right <= left || bottom <= top; }
};

// One sampler as the pixel stage uses it.
struct SamplerState {
  const d3d9record::Texture* texture = nullptr;  // null: one this device cannot read
  DWORD addressU = 1, addressV = 1;
  D3DCOLOR border = 0;  // what BORDER addressing reads outside the texture
  DWORD magFilter = 1, minFilter = 1, mipFilter = 0;
  DWORD maxMipLevel = 0;
  float lodBias = 0.f;
};

struct StageState {
  DWORD colorOp, colorArg[3];  // arguments 0, 1, 2
  DWORD alphaOp, alphaArg[3];
  bool toTemp;  // RESULTARG is TEMP
  int divide;   // projected coordinates: index of the divisor component, else -1
  bool usesTexture;
  SamplerState sampler;
};

// Everything of a draw's state the pixel stage reads, decoded once.
struct PixelState {
  d3d9record::PixelStore* target = nullptr;
  d3d9record::PixelStore* depth = nullptr;
  Rect clip{0, 0, 0, 0};  // viewport, scissor and target together
  int stages = 0;          // stages before the first disabled one
  StageState stage[kTexStages];
  float tfactor[4];
  bool specularAdd = false;
  bool flat = false;
  bool alphaTest = false;
  DWORD alphaFunc = 8;
  int alphaRef = 0;
  bool zTest = false, zWrite = false;
  DWORD zFunc = 4;
  float depthBias = 0.f, slopeBias = 0.f;
  bool fog = false;
  float fogColor[3];
  bool blend = false;
  DWORD srcBlend = 2, destBlend = 1, blendOp = 1;
  float blendFactor[4] = {1.f, 1.f, 1.f, 1.f};  // D3DRS_BLENDFACTOR
  DWORD writeMask = 0xF;
};

}  // namespace d3d9soft
