// Texture sampling of the software device: the formats it reads, point and
// bilinear filters, WRAP, MIRROR, CLAMP, BORDER and MIRRORONCE addressing,
// point mip selection.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

// Formats a texture of this device may have to be sampled.
bool SampledFormat(D3DFORMAT format);

// The texel (r g b a, 0..1) at integer coordinates inside the level.
void FetchTexel(d3d9record::PixelStore& store, int x, int y, float out[4]);

// Samples `sampler` at (u, v); `lod` is log2 of the texels of level 0 a pixel
// covers (from the coordinates' screen derivatives). A texture this device
// cannot read gives opaque black.
void Sample(const SamplerState& sampler, float u, float v, float lod, float out[4]);

// The level of detail of a pixel whose texel footprint along its longer
// screen axis is sqrt(rho) texels of level 0.
inline float LodOfRho(float rho) { return rho > 0.f ? 0.5f * std::log2(rho) : 0.f; }

// The level a sampler reads and its filter there.
struct LevelChoice {
  size_t level = 0;
  bool linear = false;
  bool operator==(const LevelChoice& o) const { return level == o.level && linear == o.linear; }
  bool operator!=(const LevelChoice& o) const { return !(*this == o); }
};

// How a sampler of a texture with `levels` levels chooses them: the nearest
// level (also under a linear mip filter), minification past lod 0.
struct LevelRule {
  float lodBias = 0.f;
  DWORD minFilter = 0, magFilter = 0, maxMipLevel = 0;
  size_t levels = 1;
  bool mip = false;  // a mip filter over more than one level
  LevelChoice Choose(float lod) const;  // lod before the bias
  bool operator==(const LevelRule& o) const;
};
LevelRule RuleOf(const SamplerState& sampler);

// A rule's choice straight from rho, as Choose(LodOfRho(rho)) gives it,
// without a logarithm per pixel: the choice grows with rho, so the values
// of rho where it changes are found once by bisection over the same
// expression. Near each change (kSlack floats either side) the expression
// itself answers, so a logarithm that is off by an ulp cannot move one.
class RhoSteps {
 public:
  RhoSteps() = default;
  explicit RhoSteps(const LevelRule& rule);
  LevelChoice Choose(float rho) const {
    if (!(rho > 0.f)) return atZero_;
    if (exact_) return rule_.Choose(LodOfRho(rho));
    int i = 0;
    while (i < count_ && rho >= from_[i]) ++i;
    if (i > 0 && rho < near_[i - 1]) return rule_.Choose(LodOfRho(rho));
    if (i < count_ && rho >= before_[i]) return rule_.Choose(LodOfRho(rho));
    return choice_[i];
  }
  static constexpr uint32_t kSlack = 64;
  // The same steps for the same rule, made once per thread (a few kept).
  static const RhoSteps& For(const LevelRule& rule);

 private:
  static constexpr int kMax = 40;
  LevelRule rule_;
  LevelChoice atZero_;       // rho 0, negative or NaN
  bool exact_ = false;       // more changes than kept: the expression answers
  int count_ = 0;            // changes
  float from_[kMax] = {};    // the least rho of choice_[i + 1]
  float before_[kMax] = {};  // kSlack floats below from_[i]
  float near_[kMax] = {};    // kSlack floats above from_[i]
  LevelChoice choice_[kMax + 1];
};

// The sampler of a bound texture object (null: none) and its sampler
// states; values this device does not implement are reported and replaced
// (CLAMP addressing, bilinear filtering).
SamplerState MakeSampler(d3d9record::ObjectCore* bound, const DWORD* states);

// A block-compressed level's A8R8G8B8 copy in store.decoded, made once.
void EnsureDecoded(d3d9record::PixelStore& store);

// Maps a texel index onto 0..size-1 by the addressing mode; -1 for an index
// outside the texture under BORDER (the border colour).
inline int Address(int64_t i, int size, DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_BORDER:
      return i < 0 || i >= size ? -1 : static_cast<int>(i);
    case D3DTADDRESS_MIRRORONCE:
      // Mirrored about 0 once (|u|), then clamped.
      if (i < 0) i = -1 - i;
      return static_cast<int>(std::min<int64_t>(i, size - 1));
    case D3DTADDRESS_WRAP: {
      const int64_t m = i % size;
      return static_cast<int>(m < 0 ? m + size : m);
    }
    case D3DTADDRESS_MIRROR: {
      const int64_t period = 2 * static_cast<int64_t>(size);
      int64_t m = i % period;
      if (m < 0) m += period;
      return static_cast<int>(m < size ? m : period - 1 - m);
    }
    default:
      return static_cast<int>(std::min<int64_t>(std::max<int64_t>(i, 0), size - 1));
  }
}

// floor(u * size + offset) kept in a range where every addressing mode is
// exact; NaN gives 0.
inline int64_t TexelIndex(double coordinate, int size, double offset, double* fraction) {
  double x = coordinate * size + offset;
  if (!std::isfinite(x)) x = 0.0;
  // Far outside the texture every mode has already repeated or clamped;
  // keep the phase of the period (2 * size covers WRAP and MIRROR) and the
  // side, far enough out that CLAMP, BORDER and MIRRORONCE still see it
  // outside.
  constexpr double kLimit = 1e15;
  if (x > kLimit || x < -kLimit) x = std::fmod(x, 2.0 * size) + (x > 0 ? 1.0 : -1.0) * 2.0 * size * 1048576.0;
  // floor, exact within the limit
  int64_t i = static_cast<int64_t>(x);
  if (static_cast<double>(i) > x) --i;
  if (fraction) *fraction = x - static_cast<double>(i);
  return i;
}

// True when the sampler's level choice needs `lod`.
bool NeedsLod(const SamplerState& sampler);

}  // namespace d3d9soft
