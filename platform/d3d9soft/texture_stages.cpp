/*
 * Turns a draw's fixed-function texture stage states into a per-draw PixelState once, then runs
 * that cascade for each pixel. PrepareStages keeps the leading stages up to the first DISABLE
 * colour operation. It replaces operations this device does not run with kPassCurrent and bad
 * arguments with D3DTA_CURRENT, reporting each through Unsupported. It builds a sampler only for
 * stages that both have a texture and read it. RunStages first samples every textured stage, then
 * applies the stages in order, each writing its result into either the current value or the TEMP
 * register.
 */
#include "platform/d3d9soft/texture_stages.h"

#include <algorithm>

#include "platform/d3d9record/names.h"
#include "platform/d3d9soft/pixel_ops.h"
#include "platform/d3d9soft/sampler.h"
#include "platform/d3d9soft/unsupported.h"

namespace d3d9soft {

namespace {

using d3d9record::RasterInput;
using d3d9record::StateSnapshot;

// A stage operation marked so passes the current value on unchanged.
constexpr DWORD kPassCurrent = 0x80000000u;

// Every D3DTOP value from DISABLE through LERP except the two bump-mapping ones; DrawnTextureOps
// and CheckedOp both rely on this one test.
bool KnownOp(DWORD op) {
  return op >= D3DTOP_DISABLE && op <= D3DTOP_LERP && op != D3DTOP_BUMPENVMAP && op != D3DTOP_BUMPENVMAPLUMINANCE;
}

// An operation this device runs; others are reported and pass the current
// value on.
DWORD CheckedOp(DWORD op) {
  // Each distinct message is printed only once by Unsupported, so an unknown operation repeated on
  // every draw costs one stderr line.
  if (KnownOp(op)) return op;
  if (op == D3DTOP_BUMPENVMAP) Unsupported("D3DTOP_BUMPENVMAP");
  else if (op == D3DTOP_BUMPENVMAPLUMINANCE) Unsupported("D3DTOP_BUMPENVMAPLUMINANCE");
  else Unsupported("texture operation " + std::to_string(op));
  return kPassCurrent;
}

// Accepts only selectors up to D3DTA_TEMP carrying no modifier bits but COMPLEMENT and
// ALPHAREPLICATE; anything else, such as D3DTA_CONSTANT or an unknown flag, is reported and read
// as the current value.
DWORD CheckedArg(DWORD arg) {
  const DWORD select = arg & D3DTA_SELECTMASK;
  if (select <= D3DTA_TEMP && (arg & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0)
    return arg;
  Unsupported(select == D3DTA_CONSTANT ? "D3DTA_CONSTANT" : "texture argument " + d3d9record::X(arg));
  return D3DTA_CURRENT;
}

// Only these two operations read ARG0, which Operate receives as `c`.
bool ThreeArguments(DWORD op) { return op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP; }

// Whether an operation reads argument 0, 1 or 2.
bool UsesArg(DWORD op, int which) {
  // A pass-current operation reads nothing; the bit test matches the kPassCurrent marker itself,
  // which no D3DTOP value uses.
  if (op == D3DTOP_DISABLE || (op & kPassCurrent)) return false;
  if (op == D3DTOP_SELECTARG1) return which == 1;
  if (op == D3DTOP_SELECTARG2) return which == 2;
  // Two-argument operations read arguments 1 and 2; argument 0 counts only for MULTIPLYADD and
  // LERP.
  return which != 0 || ThreeArguments(op);
}

// Whether an operation reads the stage's own texture.
bool ReadsTexture(DWORD op, const DWORD args[3]) {
  for (int i = 0; i < 3; ++i)
    if (UsesArg(op, i) && (args[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) return true;
  // The texture-alpha blends read the texture's alpha as their factor even when no argument
  // selects D3DTA_TEXTURE, e.g. BLENDTEXTUREALPHA over DIFFUSE and CURRENT.
  return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
}

// What an argument may select, for one pixel.
struct Sources {
  // Each pointer addresses four floats with alpha at index 3, which ALPHAREPLICATE and the blend
  // factors read.
  const float* current;
  const float* diffuse;
  const float* specular;
  const float* texture;
  const float* tfactor;
  const float* temp;
};

// Any selector not listed falls to the current value; after CheckedArg that is only D3DTA_CURRENT.
inline void Argument(DWORD arg, const Sources& s, float out[4]) {
  const float* source;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: source = s.diffuse; break;
    case D3DTA_TEXTURE: source = s.texture; break;
    case D3DTA_TFACTOR: source = s.tfactor; break;
    case D3DTA_SPECULAR: source = s.specular; break;
    case D3DTA_TEMP: source = s.temp; break;
    default: source = s.current; break;
  }
  std::copy(source, source + 4, out);
  // Complement comes before replication, so COMPLEMENT | ALPHAREPLICATE on alpha 0.25 gives 0.75
  // in all four channels.
  if (arg & D3DTA_COMPLEMENT)
    for (int i = 0; i < 4; ++i) out[i] = 1.f - out[i];
  if (arg & D3DTA_ALPHAREPLICATE) out[0] = out[1] = out[2] = out[3];
}

// One operation on `count` channels from `first`: a, b and c are arguments
// 1, 2 and 0; `next` is the next stage's texel (PREMODULATE).
inline void Operate(DWORD op, const float a[4], const float b[4], const float c[4], const Sources& s,
                    const float next[4], int first, int count, float out[4]) {
  if (op == D3DTOP_DOTPRODUCT3) {
    // Signed components (x - 0.5, doubled), their sum in every channel written.
    float dot = 0.f;
    // 4 * sum((a - .5)(b - .5)) equals the sum of (2a - 1)(2b - 1); for a = b = (1, .5, .5) that
    // is 1, and for a = b = (1, 1, 1) it is 3, clamped to 1.
    for (int i = 0; i < 3; ++i) dot += (a[i] - .5f) * (b[i] - .5f);
    for (int i = first; i < first + count; ++i) out[i] = Clamp01(4.f * dot);
    return;
  }
  // The blend factor is picked once per call; operations that are not BLEND*ALPHA leave it 0 and
  // never read it.
  float blend = 0.f;
  switch (op) {
    case D3DTOP_BLENDDIFFUSEALPHA: blend = s.diffuse[3]; break;
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDTEXTUREALPHAPM: blend = s.texture[3]; break;
    case D3DTOP_BLENDFACTORALPHA: blend = s.tfactor[3]; break;
    case D3DTOP_BLENDCURRENTALPHA: blend = s.current[3]; break;
    default: break;
  }
  for (int i = first; i < first + count; ++i) {
    float v;
    switch (op) {
      case D3DTOP_SELECTARG1: v = a[i]; break;
      case D3DTOP_SELECTARG2: v = b[i]; break;
      case D3DTOP_MODULATE: v = a[i] * b[i]; break;
      case D3DTOP_MODULATE2X: v = 2.f * a[i] * b[i]; break;
      case D3DTOP_MODULATE4X: v = 4.f * a[i] * b[i]; break;
      case D3DTOP_ADD: v = a[i] + b[i]; break;
      case D3DTOP_ADDSIGNED: v = a[i] + b[i] - .5f; break;
      case D3DTOP_ADDSIGNED2X: v = 2.f * (a[i] + b[i] - .5f); break;
      case D3DTOP_SUBTRACT: v = a[i] - b[i]; break;
      case D3DTOP_ADDSMOOTH: v = a[i] + b[i] - a[i] * b[i]; break;
      case D3DTOP_BLENDTEXTUREALPHAPM: v = a[i] + b[i] * (1.f - blend); break;
      // `next` is the following stage's sampled texel; PrepareStages turns PREMODULATE into a pass
      // when that stage has no texture.
      case D3DTOP_PREMODULATE: v = a[i] * next[i]; break;
      case D3DTOP_MODULATEALPHA_ADDCOLOR: v = a[i] + a[3] * b[i]; break;
      case D3DTOP_MODULATECOLOR_ADDALPHA: v = a[i] * b[i] + a[3]; break;
      case D3DTOP_MODULATEINVALPHA_ADDCOLOR: v = (1.f - a[3]) * b[i] + a[i]; break;
      case D3DTOP_MODULATEINVCOLOR_ADDALPHA: v = (1.f - a[i]) * b[i] + a[3]; break;
      case D3DTOP_MULTIPLYADD: v = c[i] + a[i] * b[i]; break;
      case D3DTOP_LERP: v = c[i] * a[i] + (1.f - c[i]) * b[i]; break;
      default: v = a[i] * blend + b[i] * (1.f - blend); break;  // the other BLEND*ALPHA operations
    }
    // Every channel is clamped to [0, 1], so ADD of 0.7 and 0.6 gives 1 and SUBTRACT of 0.2 and
    // 0.5 gives 0.
    out[i] = Clamp01(v);
  }
}

}  // namespace

// Operation op sets bit op - 1, so D3DTOP_DISABLE lands on bit 0 as in the TextureOpCaps layout.
DWORD DrawnTextureOps() {
  DWORD caps = 0;
  for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op)
    if (KnownOp(op)) caps |= 1u << (op - 1);
  return caps;
}

void PrepareStages(const RasterInput& input, PixelState* out) {
  const StateSnapshot& s = input.draw->state;
  PixelState& p = *out;
  p.stages = 0;
  // The stage count is the run of leading stages whose colour operation is not DISABLE; a stage
  // past kTexStages is reported and ends the run.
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
    st.colorArg[0] = CheckedArg(s.StageState(i, D3DTSS_COLORARG0));
    st.colorArg[1] = CheckedArg(s.StageState(i, D3DTSS_COLORARG1));
    st.colorArg[2] = CheckedArg(s.StageState(i, D3DTSS_COLORARG2));
    st.alphaArg[0] = CheckedArg(s.StageState(i, D3DTSS_ALPHAARG0));
    st.alphaArg[1] = CheckedArg(s.StageState(i, D3DTSS_ALPHAARG1));
    st.alphaArg[2] = CheckedArg(s.StageState(i, D3DTSS_ALPHAARG2));
    // A RESULTARG other than CURRENT or TEMP is reported and the stage writes to the current
    // value.
    const DWORD result = s.StageState(i, D3DTSS_RESULTARG);
    if (result != D3DTA_CURRENT && result != D3DTA_TEMP) Unsupported("D3DTSS_RESULTARG " + d3d9record::X(result));
    st.toTemp = result == D3DTA_TEMP;
    const DWORD flags = s.StageState(i, D3DTSS_TEXTURETRANSFORMFLAGS);
    const int count = static_cast<int>(flags & 0xFF);
    // The index of the projective divisor among the coordinates: 3 coordinates divide by tc[2] and
    // 4 by tc[3], while 2 divide by tc[1]; -1 means no division.
    st.divide = (flags & D3DTTFF_PROJECTED) && count >= 2 && count <= 4 ? count - 1 : -1;
    const bool colorReads = ReadsTexture(st.colorOp, st.colorArg);
    const bool alphaReads = ReadsTexture(st.alphaOp, st.alphaArg);
    st.usesTexture = false;
    // A sampler is built only when the stage has a texture and one of its operations reads it, so
    // RunStages samples nothing needlessly.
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
  // PREMODULATE reads the next stage's texture.
  for (int i = 0; i < p.stages; ++i) {
    StageState& st = p.stage[i];
    if (st.colorOp != D3DTOP_PREMODULATE && st.alphaOp != D3DTOP_PREMODULATE) continue;
    // Only a following stage within the cascade that has a texture can feed PREMODULATE; otherwise
    // the operation passes the current value on.
    StageState* next = i + 1 < p.stages && input.textures[i + 1] ? &p.stage[i + 1] : nullptr;
    if (!next) {
      if (st.colorOp == D3DTOP_PREMODULATE) st.colorOp = kPassCurrent;
      if (st.alphaOp == D3DTOP_PREMODULATE) st.alphaOp = kPassCurrent;
    } else if (!next->usesTexture) {
      // The next stage is sampled even when its own operations ignore its texture, so texels[i +
      // 1] holds real data.
      next->usesTexture = true;
      next->sampler = MakeSampler(input.textures[i + 1], s.samplerStates[i + 1]);
    }
  }
}

void RunStages(const PixelState& state, const float attr[kAttributes], const float lod[kTexStages],
               float current[4]) {
  const float* d = attr + kDiffuse;
  const float* sp = attr + kSpecular;
  // Diffuse and specular are clamped once per pixel; the current value starts as the clamped
  // diffuse and TEMP starts as zero.
  const float diffuse[4] = {Clamp01(d[0]), Clamp01(d[1]), Clamp01(d[2]), Clamp01(d[3])};
  const float specular[4] = {Clamp01(sp[0]), Clamp01(sp[1]), Clamp01(sp[2]), Clamp01(sp[3])};
  std::copy(diffuse, diffuse + 4, current);
  float temp[4] = {0.f, 0.f, 0.f, 0.f};
  // One spare row keeps texels[i + 1] addressable for the last stage; it is read only by
  // PREMODULATE, which PrepareStages guarantees has a sampled next stage.
  float texels[kTexStages + 1][4];
  for (int i = 0; i < state.stages; ++i) {
    const StageState& st = state.stage[i];
    float* texel = texels[i];
    // A stage without a sampled texture reads the texel (0, 0, 0, 1).
    texel[0] = texel[1] = texel[2] = 0.f, texel[3] = 1.f;
    if (!st.usesTexture) continue;
    const float* tc = attr + kTex + 4 * i;
    float u = tc[0], v = tc[1];
    if (st.divide >= 0) {
      const float q = tc[st.divide];
      // A zero divisor gives the coordinate 0 rather than infinity.
      u = q != 0.f ? u / q : 0.f;
      v = q != 0.f ? v / q : 0.f;
    }
    Sample(st.sampler, u, v, lod[i], texel);
  }
  for (int i = 0; i < state.stages; ++i) {
    const StageState& st = state.stage[i];
    // Sources points at the live `current` array, so each stage sees what the stage before it
    // wrote.
    const Sources sources{current, diffuse, specular, texels[i], state.tfactor, temp};
    const float* next = texels[i + 1];
    float a[4], b[4], c[4], result[4];
    // Channels an operation skips keep the current value; the alpha operation still reads the
    // stage's input current value, not the colour just computed.
    std::copy(current, current + 4, result);
    if (!(st.colorOp & kPassCurrent)) {
      Argument(st.colorArg[1], sources, a);
      Argument(st.colorArg[2], sources, b);
      if (ThreeArguments(st.colorOp)) Argument(st.colorArg[0], sources, c);
      Operate(st.colorOp, a, b, c, sources, next, 0, 3, result);
    }
    // DOTPRODUCT3 as the colour operation fills alpha too.
    if (st.colorOp == D3DTOP_DOTPRODUCT3) {
      // DOTPRODUCT3 as the colour operation overrides the stage's alpha operation entirely.
      result[3] = result[0];
    } else if (st.alphaOp != D3DTOP_DISABLE && !(st.alphaOp & kPassCurrent)) {
      Argument(st.alphaArg[1], sources, a);
      Argument(st.alphaArg[2], sources, b);
      if (ThreeArguments(st.alphaOp)) Argument(st.alphaArg[0], sources, c);
      Operate(st.alphaOp, a, b, c, sources, next, 3, 1, result);
    }
    // A stage writing TEMP leaves the current value as it was, e.g. stage 0 to TEMP and stage 1
    // reading D3DTA_TEMP.
    std::copy(result, result + 4, st.toTemp ? temp : current);
  }
}

}  // namespace d3d9soft
