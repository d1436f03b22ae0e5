/*
 * Turns a draw's recorded render state into a PixelState once, then shades each pixel with it.
 * PreparePixelState works out the target, the clip rectangle from viewport, target, scissor and
 * depth surface, the depth test, the texture stages, alpha test, fog and blending. It reports
 * values it cannot honour and substitutes a fallback. ShadePixel runs per pixel in a fixed order:
 * texture stages, specular add, alpha test, depth test and write, fog, blend, and a masked write.
 * The alpha test comes before the depth write, so pixels it rejects leave depth untouched.
 */
#include "platform/d3d9soft/pixel_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9record/names.h"
#include "platform/d3d9soft/pixel_ops.h"
#include "platform/d3d9soft/texture_stages.h"
#include "platform/d3d9soft/unsupported.h"

namespace d3d9soft {

namespace {

using d3d9record::PixelStore;
using d3d9record::RasterInput;
using d3d9record::StateSnapshot;

// Unpacks ARGB: 0x80FF0000 gives r = 1, g = 0, b = 0, a = 128/255 ≈ 0.502.
void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = (c >> 16 & 0xFF) / 255.f, out[1] = (c >> 8 & 0xFF) / 255.f, out[2] = (c & 0xFF) / 255.f;
  out[3] = (c >> 24) / 255.f;
}

// Accepts the contiguous range ZERO..SRCALPHASAT plus the two constant-factor values.
bool KnownBlend(DWORD factor) {
  return (factor >= D3DBLEND_ZERO && factor <= D3DBLEND_SRCALPHASAT) || factor == D3DBLEND_BLENDFACTOR ||
         factor == D3DBLEND_INVBLENDFACTOR;
}

// One blend factor for source s over destination d; `constant` is
// D3DRS_BLENDFACTOR.
inline void Factor(DWORD factor, const float s[4], const float d[4], const float constant[4], float out[4]) {
  switch (factor) {
    case D3DBLEND_BLENDFACTOR: std::copy(constant, constant + 4, out); return;
    case D3DBLEND_INVBLENDFACTOR: for (int i = 0; i < 4; ++i) out[i] = 1.f - constant[i]; return;
    case D3DBLEND_ZERO: out[0] = out[1] = out[2] = out[3] = 0.f; return;
    case D3DBLEND_ONE: out[0] = out[1] = out[2] = out[3] = 1.f; return;
    case D3DBLEND_SRCCOLOR: std::copy(s, s + 4, out); return;
    case D3DBLEND_INVSRCCOLOR: for (int i = 0; i < 4; ++i) out[i] = 1.f - s[i]; return;
    case D3DBLEND_SRCALPHA: out[0] = out[1] = out[2] = out[3] = s[3]; return;
    case D3DBLEND_INVSRCALPHA: out[0] = out[1] = out[2] = out[3] = 1.f - s[3]; return;
    case D3DBLEND_DESTALPHA: out[0] = out[1] = out[2] = out[3] = d[3]; return;
    case D3DBLEND_INVDESTALPHA: out[0] = out[1] = out[2] = out[3] = 1.f - d[3]; return;
    case D3DBLEND_DESTCOLOR: std::copy(d, d + 4, out); return;
    case D3DBLEND_INVDESTCOLOR: for (int i = 0; i < 4; ++i) out[i] = 1.f - d[i]; return;
    // PreparePixelState replaces unknown factors, so only SRCALPHASAT arrives here; its alpha
    // factor is 1.
    default: {  // D3DBLEND_SRCALPHASAT
      const float f = std::min(s[3], 1.f - d[3]);
      out[0] = out[1] = out[2] = f;
      out[3] = 1.f;
      return;
    }
  }
}

// An out-of-range comparison is reported and treated as ALWAYS, which means the test never
// rejects.
DWORD CheckedCompare(DWORD func, const char* state) {
  if (func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS) return func;
  Unsupported(std::string(state) + " " + std::to_string(func));
  return D3DCMP_ALWAYS;
}

// 565 expands per channel: 0xF800 gives r = 31/31 = 1, g = b = 0. Alpha reads 1 because the format
// stores none; X8R8G8B8 has its top byte forced to 0xFF for the same reason.
void ReadTarget(const PixelStore& store, const BYTE* p, float out[4]) {
  if (store.format == D3DFMT_R5G6B5) {
    const uint32_t c = Get(p, 2);
    out[0] = (c >> 11) / 31.f, out[1] = (c >> 5 & 63) / 63.f, out[2] = (c & 31) / 31.f, out[3] = 1.f;
    return;
  }
  ColorOf(Get(p, 4) | (store.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u), out);
}

void WriteTarget(const PixelStore& store, BYTE* p, const float c[4], DWORD mask) {
  if (store.format == D3DFMT_R5G6B5) {
    uint32_t v = Get(p, 2);
    // Each channel replaces only its own bits, so masked-off channels keep their stored values;
    // Quantize(1.0, 31) = 31.
    if (mask & D3DCOLORWRITEENABLE_RED) v = (v & ~0xF800u) | Quantize(c[0], 31) << 11;
    if (mask & D3DCOLORWRITEENABLE_GREEN) v = (v & ~0x07E0u) | Quantize(c[1], 63) << 5;
    if (mask & D3DCOLORWRITEENABLE_BLUE) v = (v & ~0x001Fu) | Quantize(c[2], 31);
    Put(p, v, 2);
    return;
  }
  // 32-bit pixels sit in memory as B, G, R, A bytes.
  if (mask & D3DCOLORWRITEENABLE_BLUE) p[0] = static_cast<BYTE>(Quantize(c[2], 255));
  if (mask & D3DCOLORWRITEENABLE_GREEN) p[1] = static_cast<BYTE>(Quantize(c[1], 255));
  if (mask & D3DCOLORWRITEENABLE_RED) p[2] = static_cast<BYTE>(Quantize(c[0], 255));
  // The unused byte of X8R8G8B8 is never written.
  if ((mask & D3DCOLORWRITEENABLE_ALPHA) && store.format == D3DFMT_A8R8G8B8)
    p[3] = static_cast<BYTE>(Quantize(c[3], 255));
}

}  // namespace

bool TargetFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5;
}

bool DepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D32;
}

bool PreparePixelState(const RasterInput& input, PixelState* out) {
  const StateSnapshot& s = input.draw->state;
  PixelState& p = *out;
  p = PixelState();
  // Without a render target nothing is drawn, and nothing is reported.
  if (!input.target) return false;
  if (!TargetFormat(input.target->store.format)) {
    Unsupported("render target format " + d3d9record::FormatName(input.target->store.format));
    return false;
  }
  p.target = &input.target->store;
  const D3DVIEWPORT9& vp = s.viewport;
  // Each edge is capped at 1 << 20 so the int casts cannot overflow, and the sums are taken in 64
  // bits: X = 100 with Width = 0xFFFFFFFF gives right = 1048576 before the target-width cap.
  Rect clip = {static_cast<int>(std::min<UINT>(vp.X, 1u << 20)), static_cast<int>(std::min<UINT>(vp.Y, 1u << 20)),
               static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(vp.X) + vp.Width, 1u << 20)),
               static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(vp.Y) + vp.Height, 1u << 20))};
  clip.right = std::min(clip.right, static_cast<int>(p.target->width));
  clip.bottom = std::min(clip.bottom, static_cast<int>(p.target->height));
  // The scissor only narrows the rectangle; it never widens it.
  if (s.RenderState(D3DRS_SCISSORTESTENABLE)) {
    clip.left = std::max(clip.left, static_cast<int>(s.scissor.left));
    clip.top = std::max(clip.top, static_cast<int>(s.scissor.top));
    clip.right = std::min(clip.right, static_cast<int>(s.scissor.right));
    clip.bottom = std::min(clip.bottom, static_cast<int>(s.scissor.bottom));
  }

  const DWORD zEnable = s.RenderState(D3DRS_ZENABLE);
  // W-buffering is reported, but depth testing still goes ahead with z.
  if (zEnable == D3DZB_USEW) Unsupported("D3DZB_USEW");
  // With no depth surface bound, zTest stays false whatever ZENABLE says.
  if (zEnable != D3DZB_FALSE && input.depth) {
    if (DepthFormat(input.depth->store.format)) {
      p.depth = &input.depth->store;
      p.zTest = true;
      p.zWrite = s.RenderState(D3DRS_ZWRITEENABLE) != 0;
      p.zFunc = CheckedCompare(s.RenderState(D3DRS_ZFUNC), "D3DRS_ZFUNC");
      // Nothing is drawn outside the depth surface.
      clip.right = std::min(clip.right, static_cast<int>(p.depth->width));
      clip.bottom = std::min(clip.bottom, static_cast<int>(p.depth->height));
    } else {
      Unsupported("depth format " + d3d9record::FormatName(input.depth->store.format));
    }
  }
  p.clip = clip;
  p.depthBias = s.RenderStateFloat(D3DRS_DEPTHBIAS);
  p.slopeBias = s.RenderStateFloat(D3DRS_SLOPESCALEDEPTHBIAS);
  // Non-finite biases are replaced by 0.
  if (!std::isfinite(p.depthBias)) p.depthBias = 0.f;
  if (!std::isfinite(p.slopeBias)) p.slopeBias = 0.f;
  // Stencil is reported and then ignored.
  if (s.RenderState(D3DRS_STENCILENABLE)) Unsupported("D3DRS_STENCILENABLE");

  PrepareStages(input, &p);
  ColorOf(s.RenderState(D3DRS_TEXTUREFACTOR), p.tfactor);
  p.specularAdd = s.RenderState(D3DRS_SPECULARENABLE) != 0;
  p.flat = s.RenderState(D3DRS_SHADEMODE) == D3DSHADE_FLAT;
  p.alphaTest = s.RenderState(D3DRS_ALPHATESTENABLE) != 0;
  p.alphaFunc = CheckedCompare(s.RenderState(D3DRS_ALPHAFUNC), "D3DRS_ALPHAFUNC");
  // Only the low byte of ALPHAREF counts, matching the 0..255 alpha that ShadePixel compares
  // against it.
  p.alphaRef = static_cast<int>(s.RenderState(D3DRS_ALPHAREF) & 0xFF);
  // Only vertex fog is applied, as attr[kFog]; table fog turns it off.
  p.fog = s.RenderState(D3DRS_FOGENABLE) != 0 && s.RenderState(D3DRS_FOGTABLEMODE) == D3DFOG_NONE;
  float fog[4];
  ColorOf(s.RenderState(D3DRS_FOGCOLOR), fog);
  std::copy(fog, fog + 3, p.fogColor);
  p.blend = s.RenderState(D3DRS_ALPHABLENDENABLE) != 0;
  if (p.blend) {
    p.srcBlend = s.RenderState(D3DRS_SRCBLEND);
    p.destBlend = s.RenderState(D3DRS_DESTBLEND);
    p.blendOp = s.RenderState(D3DRS_BLENDOP);
    ColorOf(s.RenderState(D3DRS_BLENDFACTOR), p.blendFactor);
    // Iterating over addresses lets the fallback tell the two apart: an unknown source becomes ONE
    // and an unknown destination becomes ZERO, giving a plain overwrite.
    for (DWORD* factor : {&p.srcBlend, &p.destBlend}) {
      if (KnownBlend(*factor)) continue;
      Unsupported("blend factor " + std::to_string(*factor));
      *factor = factor == &p.srcBlend ? D3DBLEND_ONE : D3DBLEND_ZERO;
    }
    // Valid operations are the contiguous range ADD..MAX.
    if (p.blendOp < D3DBLENDOP_ADD || p.blendOp > D3DBLENDOP_MAX) {
      Unsupported("D3DRS_BLENDOP " + std::to_string(p.blendOp));
      p.blendOp = D3DBLENDOP_ADD;
    }
    if (s.RenderState(D3DRS_SEPARATEALPHABLENDENABLE)) Unsupported("D3DRS_SEPARATEALPHABLENDENABLE");
  }
  // Only the four channel bits are kept.
  p.writeMask = s.RenderState(D3DRS_COLORWRITEENABLE) & 0xF;
  if (s.RenderState(D3DRS_SRGBWRITEENABLE)) Unsupported("D3DRS_SRGBWRITEENABLE");  // written linear
  return true;
}

void ShadePixel(const PixelState& state, int x, int y, float z, const float attr[kAttributes],
                const float lod[kTexStages]) {
  float current[4];
  RunStages(state, attr, lod, current);
  const float* specular = attr + kSpecular;
  if (state.specularAdd)
    for (int i = 0; i < 3; ++i) current[i] = Clamp01(current[i] + Clamp01(specular[i]));

  // Alpha is compared as an integer 0..255: alpha 0.5 quantizes to 128.
  if (state.alphaTest &&
      !Compare(state.alphaFunc, static_cast<int64_t>(Quantize(current[3], 255)), state.alphaRef))
    return;

  if (state.zTest) {
    const DepthCode code = CodeOf(state.depth->format);
    BYTE* d = PixelAt(*state.depth, x, y);
    const uint32_t stored = Get(d, code.bytes);
    // D24 formats hold depth in the top 24 bits; the low 8 bits are read through and not compared.
    const uint32_t old = code.shift ? stored >> code.shift : stored;
    const uint32_t value = DepthValue(z, code.max);
    if (!Compare(state.zFunc, value, old)) return;
    if (state.zWrite)
      Put(d, code.shift ? (value << code.shift) | (stored & ((1u << code.shift) - 1)) : value, code.bytes);
  }

  if (state.fog) {
    const float f = Clamp01(attr[kFog]);
    // A factor of 1 leaves the colour unchanged, and 0 gives the pure fog colour.
    for (int i = 0; i < 3; ++i) current[i] = f * current[i] + (1.f - f) * state.fogColor[i];
  }

  BYTE* pixel = PixelAt(*state.target, x, y);
  if (state.blend) {
    float dest[4], fs[4], fd[4];
    ReadTarget(*state.target, pixel, dest);
    Factor(state.srcBlend, current, dest, state.blendFactor, fs);
    Factor(state.destBlend, current, dest, state.blendFactor, fd);
    for (int i = 0; i < 4; ++i) {
      const float s = current[i] * fs[i], d = dest[i] * fd[i];
      switch (state.blendOp) {
        case D3DBLENDOP_SUBTRACT: current[i] = s - d; break;
        case D3DBLENDOP_REVSUBTRACT: current[i] = d - s; break;
        // MIN and MAX use the raw colours and ignore both blend factors.
        case D3DBLENDOP_MIN: current[i] = std::min(current[i], dest[i]); break;
        case D3DBLENDOP_MAX: current[i] = std::max(current[i], dest[i]); break;
        default: current[i] = s + d; break;
      }
    }
  }
  // Channels cleared in writeMask keep their stored values.
  WriteTarget(*state.target, pixel, current, state.writeMask);
}

}  // namespace d3d9soft
