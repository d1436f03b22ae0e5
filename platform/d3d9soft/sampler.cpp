/*
 * Samples textures for the fixed-function stages. MakeSampler checks a bound texture and its
 * sampler states and turns them into a SamplerState, reporting unsupported states and substituting
 * clamp, point or linear. Sample picks a mip level through LevelRule::Choose and filters it in
 * SampleLevel, with one texel for point or four for bilinear. FetchTexel decodes one texel of each
 * sampled format into floats in r, g, b, a order, and block-compressed levels are decoded into a
 * full copy on first use. RhoSteps finds, for one LevelRule, the rho values at which the chosen
 * level or filter changes, and For keeps the last four per thread.
 */
#include "platform/d3d9soft/sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9record/dxt_blocks.h"
#include "platform/d3d9record/names.h"
#include "platform/d3d9soft/unsupported.h"

namespace d3d9soft {

namespace {

using d3d9record::PixelStore;

constexpr float k255 = 1.f / 255.f;

// Bytes are read little-endian whatever the host's byte order.
inline uint32_t Read16(const BYTE* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t Read32(const BYTE* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Unpacks 0xAARRGGBB into r, g, b, a in 0..1; for example, 0x80FF0000 gives 1, 0, 0 and about
// 0.502.
inline void FromArgb(uint32_t c, float out[4]) {
  out[0] = static_cast<float>(c >> 16 & 0xFF) * k255;
  out[1] = static_cast<float>(c >> 8 & 0xFF) * k255;
  out[2] = static_cast<float>(c & 0xFF) * k255;
  out[3] = static_cast<float>(c >> 24) * k255;
}

// Decodes a block-compressed level once into the store's A8R8G8B8 copy.
void DecodeBlocks(PixelStore& store) {
  const UINT w = store.width, h = store.height;
  store.decoded.assign(static_cast<size_t>(w) * h, 0);
  const UINT blockBytes = store.info.bitsPerPixel / 8;
  // Block counts round up; a 5x5 level has 2x2 blocks.
  const UINT bw = (w + 3) / 4, bh = (h + 3) / 4;
  for (UINT by = 0; by < bh; ++by) {
    for (UINT bx = 0; bx < bw; ++bx) {
      const size_t at = static_cast<size_t>(by) * store.rowPitch + static_cast<size_t>(bx) * blockBytes;
      // A block lying past the end of the stored bytes is skipped, and its texels stay 0.
      if (at + blockBytes > store.bytes.size()) continue;
      D3DCOLOR texels[16];
      d3d9record::DecodeDxtBlock(store.format, store.bytes.data() + at, texels);
      for (UINT k = 0; k < 16; ++k) {
        const UINT x = bx * 4 + k % 4, y = by * 4 + k / 4;
        // Blocks on the edge of a level whose size is not a multiple of 4 drop the texels outside
        // it.
        if (x >= w || y >= h) continue;
        store.decoded[static_cast<size_t>(y) * w + x] = texels[k];
      }
    }
  }
}

DWORD CheckedAddress(DWORD mode) {
  // Accepts WRAP through MIRRORONCE; any other mode is reported and clamp is used instead.
  if (mode >= D3DTADDRESS_WRAP && mode <= D3DTADDRESS_MIRRORONCE) return mode;
  Unsupported("texture address mode " + std::to_string(mode));
  return D3DTADDRESS_CLAMP;
}

// The texel at (x, y), or the border colour where BORDER addressing left
// the texture (an index of -1).
void FetchOrBorder(PixelStore& store, int x, int y, D3DCOLOR border, float out[4]) {
  if (x < 0 || y < 0)
    FromArgb(border, out);
  else
    FetchTexel(store, x, y, out);
}

void SampleLevel(PixelStore& store, float u, float v, bool linear, const SamplerState& sampler, float out[4]) {
  const int w = static_cast<int>(store.width), h = static_cast<int>(store.height);
  const DWORD au = sampler.addressU, av = sampler.addressV;
  if (!linear) {
    const int x = Address(TexelIndex(u, w, 0.0, nullptr), w, au);
    const int y = Address(TexelIndex(v, h, 0.0, nullptr), h, av);
    FetchOrBorder(store, x, y, sampler.border, out);
    return;
  }
  double fx = 0, fy = 0;
  const int64_t x0 = TexelIndex(u, w, -0.5, &fx), y0 = TexelIndex(v, h, -0.5, &fy);
  const int xs[2] = {Address(x0, w, au), Address(x0 + 1, w, au)};
  const int ys[2] = {Address(y0, h, av), Address(y0 + 1, h, av)};
  const float wx[2] = {1.f - static_cast<float>(fx), static_cast<float>(fx)};
  const float wy[2] = {1.f - static_cast<float>(fy), static_cast<float>(fy)};
  for (int c = 0; c < 4; ++c) out[c] = 0.f;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      float texel[4];
      FetchOrBorder(store, xs[i], ys[j], sampler.border, texel);
      const float weight = wx[i] * wy[j];
      for (int c = 0; c < 4; ++c) out[c] += texel[c] * weight;
    }
  }
}

DWORD CheckedFilter(DWORD filter) {
  // NONE reads as POINT. Any filter other than POINT or LINEAR, such as anisotropic, is reported
  // and treated as LINEAR.
  if (filter == D3DTEXF_POINT || filter == D3DTEXF_NONE) return D3DTEXF_POINT;
  if (filter != D3DTEXF_LINEAR)
    Unsupported(d3d9record::FilterName(static_cast<D3DTEXTUREFILTERTYPE>(filter)));
  return D3DTEXF_LINEAR;
}

}  // namespace

bool SampledFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
    case D3DFMT_A8:
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
      return true;
    default:
      return false;
  }
}

// Expects x and y to lie inside the level.
void FetchTexel(PixelStore& store, int x, int y, float out[4]) {
  const BYTE* row = store.bytes.data() + static_cast<size_t>(y) * store.rowPitch;
  switch (store.format) {
    case D3DFMT_A8R8G8B8:
      FromArgb(Read32(row + x * 4), out);
      return;
    case D3DFMT_X8R8G8B8:
      FromArgb(Read32(row + x * 4) | 0xFF000000u, out);
      return;
    case D3DFMT_R5G6B5: {
      // Each field is divided by its maximum; for example, 0xF800 gives red 1, green 0 and blue 0.
      const uint32_t c = Read16(row + x * 2);
      out[0] = static_cast<float>(c >> 11) / 31.f;
      out[1] = static_cast<float>(c >> 5 & 63) / 63.f;
      out[2] = static_cast<float>(c & 31) / 31.f;
      out[3] = 1.f;
      return;
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      const uint32_t c = Read16(row + x * 2);
      out[0] = static_cast<float>(c >> 10 & 31) / 31.f;
      out[1] = static_cast<float>(c >> 5 & 31) / 31.f;
      out[2] = static_cast<float>(c & 31) / 31.f;
      // X1R5G5B5 is always opaque; A1R5G5B5 takes its alpha from the top bit.
      out[3] = store.format == D3DFMT_X1R5G5B5 || (c & 0x8000) ? 1.f : 0.f;
      return;
    }
    case D3DFMT_A4R4G4B4: {
      const uint32_t c = Read16(row + x * 2);
      out[0] = static_cast<float>(c >> 8 & 15) / 15.f;
      out[1] = static_cast<float>(c >> 4 & 15) / 15.f;
      out[2] = static_cast<float>(c & 15) / 15.f;
      out[3] = static_cast<float>(c >> 12) / 15.f;
      return;
    }
    case D3DFMT_L8:
      out[0] = out[1] = out[2] = row[x] * k255;
      out[3] = 1.f;
      return;
    case D3DFMT_A8L8:
      out[0] = out[1] = out[2] = row[x * 2] * k255;
      out[3] = row[x * 2 + 1] * k255;
      return;
    case D3DFMT_A8:
      out[0] = out[1] = out[2] = 0.f;
      out[3] = row[x] * k255;
      return;
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
      // Block formats are decoded once per level, and later reads index the decoded copy.
      EnsureDecoded(store);
      FromArgb(store.decoded[static_cast<size_t>(y) * store.width + x], out);
      return;
    // Formats not handled here read as opaque black.
    default:
      out[0] = out[1] = out[2] = 0.f;
      out[3] = 1.f;
      return;
  }
}

void EnsureDecoded(PixelStore& store) {
  if (store.decoded.empty()) DecodeBlocks(store);
}

// A level of detail is needed when the min and mag filters differ, since its sign picks between
// them, or when there are mip levels to choose from.
bool NeedsLod(const SamplerState& sampler) {
  return sampler.texture && (sampler.magFilter != sampler.minFilter ||
                             (sampler.mipFilter != D3DTEXF_NONE && sampler.texture->levels.size() > 1));
}

void Sample(const SamplerState& sampler, float u, float v, float lod, float out[4]) {
  const d3d9record::Texture* texture = sampler.texture;
  // No texture reads as opaque black.
  if (!texture) {
    out[0] = out[1] = out[2] = 0.f;
    out[3] = 1.f;
    return;
  }
  const LevelChoice choice = RuleOf(sampler).Choose(lod);
  SampleLevel(texture->levels[choice.level]->store, u, v, choice.linear, sampler, out);
}

// Rounds to the nearest level, so lod 0.4 gives level 0 and 0.6 gives level 1. maxMipLevel then
// raises the level, and the last level caps it. The filter is minFilter when the biased lod is
// above 0, and magFilter otherwise.
LevelChoice LevelRule::Choose(float lod) const {
  lod += lodBias;
  LevelChoice choice;
  if (mip) {
    // Point selection of the nearest level, also under a linear mip filter.
    const float chosen = std::floor(lod + 0.5f);
    const size_t last = levels - 1;
    choice.level = chosen > 0.f ? static_cast<size_t>(std::min(chosen, static_cast<float>(last))) : 0;
    choice.level = std::min(std::max<size_t>(choice.level, maxMipLevel), last);
  }
  choice.linear = (lod > 0.f ? minFilter : magFilter) == D3DTEXF_LINEAR;
  return choice;
}

bool LevelRule::operator==(const LevelRule& o) const {
  // The bias is compared by its bits, so 0 and -0 differ and a NaN equals itself, which lets the
  // rule serve as a cache key.
  return std::memcmp(&lodBias, &o.lodBias, sizeof lodBias) == 0 && minFilter == o.minFilter &&
         magFilter == o.magFilter && maxMipLevel == o.maxMipLevel && levels == o.levels && mip == o.mip;
}

LevelRule RuleOf(const SamplerState& sampler) {
  LevelRule rule;
  rule.lodBias = sampler.lodBias;
  rule.minFilter = sampler.minFilter, rule.magFilter = sampler.magFilter;
  rule.maxMipLevel = sampler.maxMipLevel;
  // Without a texture the rule counts one level, so mip selection is off.
  rule.levels = sampler.texture ? sampler.texture->levels.size() : 1;
  rule.mip = sampler.mipFilter != D3DTEXF_NONE && rule.levels > 1;
  return rule;
}

namespace {

// Positive floats (infinity included) in the order of their bits.
float FloatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The bits of positive infinity.
constexpr uint32_t kInfinityBits = 0x7F800000u;

}  // namespace

// Searches over bit patterns, which order positive floats like their values. For each change it
// finds hi, where the choice differs from current while at lo it does not, and each step of the
// search halves the range. before_ and near_ sit kSlack bit steps on either side of each change,
// and exact_ records whether the choice at infinity was still not reached after kMax changes.
RhoSteps::RhoSteps(const LevelRule& rule) : rule_(rule) {
  atZero_ = rule.Choose(0.f);
  auto at = [&](uint32_t bits) { return rule.Choose(LodOfRho(FloatOf(bits))); };
  uint32_t lo = 1;  // the least positive float
  LevelChoice current = at(lo);
  choice_[0] = current;
  // Each change: the least float above lo whose choice differs from lo's.
  while (count_ < kMax && at(kInfinityBits) != current) {
    uint32_t hi = kInfinityBits;  // differs
    while (hi - lo > 1) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (at(mid) != current)
        hi = mid;
      else
        lo = mid;
    }
    from_[count_] = FloatOf(hi);
    before_[count_] = FloatOf(hi > kSlack ? hi - kSlack : 0);
    near_[count_] = FloatOf(std::min(hi + kSlack, kInfinityBits));
    current = at(hi);
    choice_[++count_] = current;
    lo = hi;
  }
  exact_ = at(kInfinityBits) != current;
}

// A per-thread cache of four rules, replaced in turn. A returned reference is overwritten once
// four other rules have been built on the same thread.
const RhoSteps& RhoSteps::For(const LevelRule& rule) {
  constexpr int kKept = 4;
  thread_local RhoSteps kept[kKept];
  thread_local bool made[kKept] = {};
  thread_local int next = 0;
  for (int i = 0; i < kKept; ++i)
    if (made[i] && kept[i].rule_ == rule) return kept[i];
  const int slot = next;
  next = (next + 1) % kKept;
  kept[slot] = RhoSteps(rule);
  made[slot] = true;
  return kept[slot];
}

// A missing binding gives a SamplerState with no texture, which Sample reads as opaque black. A
// binding that is not a Texture, has no levels, or has a first level in an unsampled format is
// reported and also leaves the texture null.
SamplerState MakeSampler(d3d9record::ObjectCore* bound, const DWORD* states) {
  SamplerState sampler;
  if (!bound) return sampler;
  auto* texture = dynamic_cast<d3d9record::Texture*>(bound);
  if (!texture) {
    Unsupported(std::string("sampling a ") + bound->ClassName());
    return sampler;
  }
  if (texture->levels.empty() || !SampledFormat(texture->levels[0]->store.format)) {
    Unsupported(texture->levels.empty() ? std::string("texture without levels")
                                        : d3d9record::FormatName(texture->levels[0]->store.format));
    return sampler;
  }
  sampler.texture = texture;
  sampler.addressU = CheckedAddress(states[D3DSAMP_ADDRESSU]);
  sampler.addressV = CheckedAddress(states[D3DSAMP_ADDRESSV]);
  sampler.border = states[D3DSAMP_BORDERCOLOR];
  sampler.magFilter = CheckedFilter(states[D3DSAMP_MAGFILTER]);
  sampler.minFilter = CheckedFilter(states[D3DSAMP_MINFILTER]);
  // Levels are chosen, never blended: a linear mip filter reads the nearest.
  if (states[D3DSAMP_MIPFILTER] != D3DTEXF_NONE && states[D3DSAMP_MIPFILTER] != D3DTEXF_POINT)
    Unsupported("mip filter " + d3d9record::FilterName(static_cast<D3DTEXTUREFILTERTYPE>(states[D3DSAMP_MIPFILTER])));
  // Any mip filter other than NONE becomes POINT.
  sampler.mipFilter = states[D3DSAMP_MIPFILTER] == D3DTEXF_NONE ? D3DTEXF_NONE : D3DTEXF_POINT;
  if (states[D3DSAMP_SRGBTEXTURE]) Unsupported("D3DSAMP_SRGBTEXTURE");  // read linear
  sampler.maxMipLevel = states[D3DSAMP_MAXMIPLEVEL];
  float bias;
  // MIPMAPLODBIAS holds a float's bits in a DWORD, as in Direct3D, so memcpy reads them back; a
  // non-finite bias becomes 0.
  std::memcpy(&bias, &states[D3DSAMP_MIPMAPLODBIAS], sizeof bias);
  sampler.lodBias = std::isfinite(bias) ? bias : 0.f;
  return sampler;
}

}  // namespace d3d9soft
