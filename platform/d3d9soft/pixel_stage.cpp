#include "platform/d3d9soft/pixel_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9record/names.h"
#include "platform/d3d9soft/pixel_ops.h"
#include "platform/d3d9soft/sampler.h"
#include "platform/d3d9soft/unsupported.h"

namespace d3d9soft {

namespace {

using d3d9record::PixelStore;
using d3d9record::RasterInput;
using d3d9record::StateSnapshot;

// A stage operation marked so passes the current value on unchanged.
constexpr DWORD kPassCurrent = 0x80000000u;

void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = (c >> 16 & 0xFF) / 255.f, out[1] = (c >> 8 & 0xFF) / 255.f, out[2] = (c & 0xFF) / 255.f;
  out[3] = (c >> 24) / 255.f;
}

bool KnownOp(DWORD op) {
  switch (op) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_ADDSIGNED:
    case D3DTOP_SUBTRACT:
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
      return true;
    default:
      return false;
  }
}

const char* OpName(DWORD op) {
  switch (op) {
    case D3DTOP_ADDSIGNED2X: return "D3DTOP_ADDSIGNED2X";
    case D3DTOP_ADDSMOOTH: return "D3DTOP_ADDSMOOTH";
    case D3DTOP_BLENDTEXTUREALPHAPM: return "D3DTOP_BLENDTEXTUREALPHAPM";
    case D3DTOP_PREMODULATE: return "D3DTOP_PREMODULATE";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return "D3DTOP_MODULATEALPHA_ADDCOLOR";
    case D3DTOP_MODULATECOLOR_ADDALPHA: return "D3DTOP_MODULATECOLOR_ADDALPHA";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "D3DTOP_MODULATEINVALPHA_ADDCOLOR";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "D3DTOP_MODULATEINVCOLOR_ADDALPHA";
    case D3DTOP_BUMPENVMAP: return "D3DTOP_BUMPENVMAP";
    case D3DTOP_BUMPENVMAPLUMINANCE: return "D3DTOP_BUMPENVMAPLUMINANCE";
    case D3DTOP_DOTPRODUCT3: return "D3DTOP_DOTPRODUCT3";
    case D3DTOP_MULTIPLYADD: return "D3DTOP_MULTIPLYADD";
    case D3DTOP_LERP: return "D3DTOP_LERP";
    default: return nullptr;
  }
}

// An operation this device runs; others are reported and pass the current
// value on.
DWORD CheckedOp(DWORD op) {
  if (KnownOp(op)) return op;
  const char* name = OpName(op);
  Unsupported(name ? name : "texture operation " + std::to_string(op));
  return kPassCurrent;  // keeps CURRENT
}

DWORD CheckedArg(DWORD arg) {
  const DWORD select = arg & D3DTA_SELECTMASK;
  if (select <= D3DTA_SPECULAR && (arg & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0)
    return arg;
  Unsupported(select == D3DTA_TEMP       ? "D3DTA_TEMP"
              : select == D3DTA_CONSTANT ? "D3DTA_CONSTANT"
                                         : "texture argument " + d3d9record::X(arg));
  return D3DTA_CURRENT;
}

bool UsesArg(DWORD op, int which) {
  if (op == D3DTOP_DISABLE) return false;
  if (op == D3DTOP_SELECTARG1) return which == 1;
  if (op == D3DTOP_SELECTARG2) return which == 2;
  return true;
}

// Whether an operation reads the stage's texture.
bool ReadsTexture(DWORD op, DWORD arg1, DWORD arg2) {
  auto texture = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  return (UsesArg(op, 1) && texture(arg1)) || (UsesArg(op, 2) && texture(arg2)) || op == D3DTOP_BLENDTEXTUREALPHA;
}

bool KnownBlend(DWORD factor) { return factor >= D3DBLEND_ZERO && factor <= D3DBLEND_SRCALPHASAT; }

// One blend factor for source s over destination d.
inline void Factor(DWORD factor, const float s[4], const float d[4], float out[4]) {
  switch (factor) {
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
    default: {  // D3DBLEND_SRCALPHASAT
      const float f = std::min(s[3], 1.f - d[3]);
      out[0] = out[1] = out[2] = f;
      out[3] = 1.f;
      return;
    }
  }
}

DWORD CheckedCompare(DWORD func, const char* state) {
  if (func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS) return func;
  Unsupported(std::string(state) + " " + std::to_string(func));
  return D3DCMP_ALWAYS;
}

inline void Argument(DWORD arg, const float current[4], const float diffuse[4], const float specular[4],
                     const float texture[4], const float tfactor[4], float out[4]) {
  const float* source;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: source = diffuse; break;
    case D3DTA_TEXTURE: source = texture; break;
    case D3DTA_TFACTOR: source = tfactor; break;
    case D3DTA_SPECULAR: source = specular; break;
    default: source = current; break;
  }
  std::copy(source, source + 4, out);
  if (arg & D3DTA_COMPLEMENT)
    for (int i = 0; i < 4; ++i) out[i] = 1.f - out[i];
  if (arg & D3DTA_ALPHAREPLICATE) out[0] = out[1] = out[2] = out[3];
}

// Applies a stage operation to `count` channels starting at `first`.
inline void Operate(DWORD op, const float a[4], const float b[4], float blend, int first, int count,
                    float out[4]) {
  for (int i = first; i < first + count; ++i) {
    float v;
    switch (op) {
      case D3DTOP_SELECTARG1: v = a[i]; break;
      case D3DTOP_SELECTARG2: v = b[i]; break;
      case D3DTOP_MODULATE: v = a[i] * b[i]; break;
      case D3DTOP_MODULATE2X: v = 2.f * a[i] * b[i]; break;
      case D3DTOP_MODULATE4X: v = 4.f * a[i] * b[i]; break;
      case D3DTOP_ADD: v = a[i] + b[i]; break;
      case D3DTOP_ADDSIGNED: v = a[i] + b[i] - 0.5f; break;
      case D3DTOP_SUBTRACT: v = a[i] - b[i]; break;
      default: v = a[i] * blend + b[i] * (1.f - blend); break;  // the BLEND*ALPHA operations
    }
    out[i] = Clamp01(v);
  }
}

inline float BlendAlpha(DWORD op, const float current[4], const float diffuse[4], const float texture[4],
                        const float tfactor[4]) {
  switch (op) {
    case D3DTOP_BLENDDIFFUSEALPHA: return diffuse[3];
    case D3DTOP_BLENDTEXTUREALPHA: return texture[3];
    case D3DTOP_BLENDFACTORALPHA: return tfactor[3];
    case D3DTOP_BLENDCURRENTALPHA: return current[3];
    default: return 0.f;
  }
}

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
    if (mask & D3DCOLORWRITEENABLE_RED) v = (v & ~0xF800u) | Quantize(c[0], 31) << 11;
    if (mask & D3DCOLORWRITEENABLE_GREEN) v = (v & ~0x07E0u) | Quantize(c[1], 63) << 5;
    if (mask & D3DCOLORWRITEENABLE_BLUE) v = (v & ~0x001Fu) | Quantize(c[2], 31);
    Put(p, v, 2);
    return;
  }
  if (mask & D3DCOLORWRITEENABLE_BLUE) p[0] = static_cast<BYTE>(Quantize(c[2], 255));
  if (mask & D3DCOLORWRITEENABLE_GREEN) p[1] = static_cast<BYTE>(Quantize(c[1], 255));
  if (mask & D3DCOLORWRITEENABLE_RED) p[2] = static_cast<BYTE>(Quantize(c[0], 255));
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
  if (!input.target) return false;
  if (!TargetFormat(input.target->store.format)) {
    Unsupported("render target format " + d3d9record::FormatName(input.target->store.format));
    return false;
  }
  p.target = &input.target->store;
  const D3DVIEWPORT9& vp = s.viewport;
  Rect clip = {static_cast<int>(std::min<UINT>(vp.X, 1u << 20)), static_cast<int>(std::min<UINT>(vp.Y, 1u << 20)),
               static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(vp.X) + vp.Width, 1u << 20)),
               static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(vp.Y) + vp.Height, 1u << 20))};
  clip.right = std::min(clip.right, static_cast<int>(p.target->width));
  clip.bottom = std::min(clip.bottom, static_cast<int>(p.target->height));
  if (s.RenderState(D3DRS_SCISSORTESTENABLE)) {
    clip.left = std::max(clip.left, static_cast<int>(s.scissor.left));
    clip.top = std::max(clip.top, static_cast<int>(s.scissor.top));
    clip.right = std::min(clip.right, static_cast<int>(s.scissor.right));
    clip.bottom = std::min(clip.bottom, static_cast<int>(s.scissor.bottom));
  }

  const DWORD zEnable = s.RenderState(D3DRS_ZENABLE);
  if (zEnable == D3DZB_USEW) Unsupported("D3DZB_USEW");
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
  if (!std::isfinite(p.depthBias)) p.depthBias = 0.f;
  if (!std::isfinite(p.slopeBias)) p.slopeBias = 0.f;
  if (s.RenderState(D3DRS_STENCILENABLE)) Unsupported("D3DRS_STENCILENABLE");

  for (int i = 0; i < 8; ++i) {
    const DWORD colorOp = s.StageState(i, D3DTSS_COLOROP);
    if (colorOp == D3DTOP_DISABLE) break;
    if (i >= kTexStages) {
      Unsupported("texture stage " + std::to_string(i));
      break;
    }
    StageState& st = p.stage[i];
    st.colorOp = CheckedOp(colorOp);
    st.alphaOp = CheckedOp(s.StageState(i, D3DTSS_ALPHAOP));
    st.colorArg1 = CheckedArg(s.StageState(i, D3DTSS_COLORARG1));
    st.colorArg2 = CheckedArg(s.StageState(i, D3DTSS_COLORARG2));
    st.alphaArg1 = CheckedArg(s.StageState(i, D3DTSS_ALPHAARG1));
    st.alphaArg2 = CheckedArg(s.StageState(i, D3DTSS_ALPHAARG2));
    if (s.StageState(i, D3DTSS_RESULTARG) != D3DTA_CURRENT) Unsupported("D3DTSS_RESULTARG");
    const DWORD flags = s.StageState(i, D3DTSS_TEXTURETRANSFORMFLAGS);
    const int count = static_cast<int>(flags & 0xFF);
    st.divide = (flags & D3DTTFF_PROJECTED) && count >= 2 && count <= 4 ? count - 1 : -1;
    const bool colorReads = ReadsTexture(st.colorOp, st.colorArg1, st.colorArg2);
    const bool alphaReads = ReadsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2);
    if (input.textures[i]) {
      st.usesTexture = colorReads || alphaReads;
      if (st.usesTexture) st.sampler = MakeSampler(input.textures[i], s.samplerStates[i]);
    } else {
      // An operation that reads a texture the stage does not have passes
      // the current value on, as fixed-function untextured drawing expects.
      if (colorReads) st.colorOp = kPassCurrent;
      if (alphaReads) st.alphaOp = kPassCurrent;
    }
    p.stages = i + 1;
  }
  ColorOf(s.RenderState(D3DRS_TEXTUREFACTOR), p.tfactor);
  p.specularAdd = s.RenderState(D3DRS_SPECULARENABLE) != 0;
  p.flat = s.RenderState(D3DRS_SHADEMODE) == D3DSHADE_FLAT;
  p.alphaTest = s.RenderState(D3DRS_ALPHATESTENABLE) != 0;
  p.alphaFunc = CheckedCompare(s.RenderState(D3DRS_ALPHAFUNC), "D3DRS_ALPHAFUNC");
  p.alphaRef = static_cast<int>(s.RenderState(D3DRS_ALPHAREF) & 0xFF);
  p.fog = s.RenderState(D3DRS_FOGENABLE) != 0 && s.RenderState(D3DRS_FOGTABLEMODE) == D3DFOG_NONE;
  float fog[4];
  ColorOf(s.RenderState(D3DRS_FOGCOLOR), fog);
  std::copy(fog, fog + 3, p.fogColor);
  p.blend = s.RenderState(D3DRS_ALPHABLENDENABLE) != 0;
  if (p.blend) {
    p.srcBlend = s.RenderState(D3DRS_SRCBLEND);
    p.destBlend = s.RenderState(D3DRS_DESTBLEND);
    p.blendOp = s.RenderState(D3DRS_BLENDOP);
    for (DWORD* factor : {&p.srcBlend, &p.destBlend}) {
      if (KnownBlend(*factor)) continue;
      Unsupported("blend factor " + std::to_string(*factor));
      *factor = factor == &p.srcBlend ? D3DBLEND_ONE : D3DBLEND_ZERO;
    }
    if (p.blendOp < D3DBLENDOP_ADD || p.blendOp > D3DBLENDOP_MAX) {
      Unsupported("D3DRS_BLENDOP " + std::to_string(p.blendOp));
      p.blendOp = D3DBLENDOP_ADD;
    }
    if (s.RenderState(D3DRS_SEPARATEALPHABLENDENABLE)) Unsupported("D3DRS_SEPARATEALPHABLENDENABLE");
  }
  p.writeMask = s.RenderState(D3DRS_COLORWRITEENABLE) & 0xF;
  return true;
}

void ShadePixel(const PixelState& state, int x, int y, float z, const float attr[kAttributes],
                const float lod[kTexStages]) {
  const float* diffuse = attr + kDiffuse;
  const float* specular = attr + kSpecular;
  float current[4] = {Clamp01(diffuse[0]), Clamp01(diffuse[1]), Clamp01(diffuse[2]), Clamp01(diffuse[3])};
  const float diffuseClamped[4] = {current[0], current[1], current[2], current[3]};
  const float specularClamped[4] = {Clamp01(specular[0]), Clamp01(specular[1]), Clamp01(specular[2]),
                                    Clamp01(specular[3])};
  for (int i = 0; i < state.stages; ++i) {
    const StageState& st = state.stage[i];
    float texel[4] = {0.f, 0.f, 0.f, 1.f};
    if (st.usesTexture) {
      const float* tc = attr + kTex + 4 * i;
      float u = tc[0], v = tc[1];
      if (st.divide >= 0) {
        const float q = tc[st.divide];
        u = q != 0.f ? u / q : 0.f;
        v = q != 0.f ? v / q : 0.f;
      }
      Sample(st.sampler, u, v, lod[i], texel);
    }
    float a[4], b[4], result[4];
    std::copy(current, current + 4, result);
    if (!(st.colorOp & kPassCurrent)) {
      Argument(st.colorArg1, current, diffuseClamped, specularClamped, texel, state.tfactor, a);
      Argument(st.colorArg2, current, diffuseClamped, specularClamped, texel, state.tfactor, b);
      Operate(st.colorOp, a, b, BlendAlpha(st.colorOp, current, diffuseClamped, texel, state.tfactor), 0, 3,
              result);
    }
    if (st.alphaOp != D3DTOP_DISABLE && !(st.alphaOp & kPassCurrent)) {
      Argument(st.alphaArg1, current, diffuseClamped, specularClamped, texel, state.tfactor, a);
      Argument(st.alphaArg2, current, diffuseClamped, specularClamped, texel, state.tfactor, b);
      Operate(st.alphaOp, a, b, BlendAlpha(st.alphaOp, current, diffuseClamped, texel, state.tfactor), 3, 1,
              result);
    }
    std::copy(result, result + 4, current);
  }
  if (state.specularAdd)
    for (int i = 0; i < 3; ++i) current[i] = Clamp01(current[i] + specularClamped[i]);

  if (state.alphaTest &&
      !Compare(state.alphaFunc, static_cast<int64_t>(Quantize(current[3], 255)), state.alphaRef))
    return;

  if (state.zTest) {
    const DepthCode code = CodeOf(state.depth->format);
    BYTE* d = PixelAt(*state.depth, x, y);
    const uint32_t stored = Get(d, code.bytes);
    const uint32_t old = code.shift ? stored >> code.shift : stored;
    const uint32_t value = DepthValue(z, code.max);
    if (!Compare(state.zFunc, value, old)) return;
    if (state.zWrite)
      Put(d, code.shift ? (value << code.shift) | (stored & ((1u << code.shift) - 1)) : value, code.bytes);
  }

  if (state.fog) {
    const float f = Clamp01(attr[kFog]);
    for (int i = 0; i < 3; ++i) current[i] = f * current[i] + (1.f - f) * state.fogColor[i];
  }

  BYTE* pixel = PixelAt(*state.target, x, y);
  if (state.blend) {
    float dest[4], fs[4], fd[4];
    ReadTarget(*state.target, pixel, dest);
    Factor(state.srcBlend, current, dest, fs);
    Factor(state.destBlend, current, dest, fd);
    for (int i = 0; i < 4; ++i) {
      const float s = current[i] * fs[i], d = dest[i] * fd[i];
      switch (state.blendOp) {
        case D3DBLENDOP_SUBTRACT: current[i] = s - d; break;
        case D3DBLENDOP_REVSUBTRACT: current[i] = d - s; break;
        case D3DBLENDOP_MIN: current[i] = std::min(current[i], dest[i]); break;
        case D3DBLENDOP_MAX: current[i] = std::max(current[i], dest[i]); break;
        default: current[i] = s + d; break;
      }
    }
  }
  WriteTarget(*state.target, pixel, current, state.writeMask);
}

}  // namespace d3d9soft
