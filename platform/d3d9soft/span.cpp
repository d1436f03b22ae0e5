/*
 * Draws one common kind of triangle quickly: a single texture stage that modulates its texture by
 * the diffuse colour into an X8R8G8B8 or A8R8G8B8 target. Specular and a depth test are optional.
 * ChooseSpan checks the pixel state and returns a default SpanDraw when the case is not covered.
 * Otherwise it fills a texel view per level (decoding DXT levels first), a RhoSteps table when the
 * level is chosen per pixel, and the depth-compare limits. It then picks one ModulateTriangle
 * instantiation by filter, alpha source and depth word. Each routine walks the rows that
 * TriangleSetup::ForEachRow gives, interpolating with perspective correction in SSE lanes. Without
 * SSE2, ChooseSpan always returns the default draw.
 */
#include "platform/d3d9soft/span.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/d3d9soft/pixel_ops.h"
#include "platform/d3d9soft/sampler.h"

namespace d3d9soft {

#ifdef __SSE2__

namespace {

using d3d9record::PixelStore;
using d3d9record::StateSnapshot;

// TexelAt and Channels read a texel's 4 bytes as one word whose low byte is blue. That matches the
// A8R8G8B8 memory layout only on little-endian machines.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "texel words are read in place");

constexpr float k255 = 1.f / 255.f;

// How texels are taken: one level point or bilinear, or a level and filter
// chosen per pixel.
enum Filter { kPoint, kBilinear, kPerPixel };

// Where the written alpha comes from.
enum Alpha { kNoAlpha, kTextureAlpha, kDiffuseAlpha, kModulateAlpha };

using Texels = SpanTexels;

// A decoded DXT level is read from store.decoded with a pitch of width * 4. X8R8G8B8 texels get
// 0xFF ORed into their alpha byte.
SpanTexels MakeTexels(const SamplerState& sampler, size_t level) {
  SpanTexels t;
  const PixelStore& store = sampler.texture->levels[level]->store;
  const bool decoded = !store.decoded.empty();
  t.base = decoded ? reinterpret_cast<const BYTE*>(store.decoded.data()) : store.bytes.data();
  t.pitch = decoded ? static_cast<size_t>(store.width) * 4 : store.rowPitch;
  t.opaque = store.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
  t.width = static_cast<int>(store.width), t.height = static_cast<int>(store.height);
  t.addressU = sampler.addressU, t.addressV = sampler.addressV;
  // WRAP on a power-of-two size becomes an AND with size - 1, and -1 means no mask. For example,
  // width 256 and index -1 give -1 & 255 = 255, the same as Address returns.
  auto mask = [](int size, DWORD mode) { return mode == D3DTADDRESS_WRAP && (size & (size - 1)) == 0 ? size - 1 : -1; };
  t.maskU = mask(t.width, t.addressU), t.maskV = mask(t.height, t.addressV);
  t.size[0] = t.width, t.size[1] = t.height;
  return t;
}

inline int TexelX(const Texels& t, int64_t i) { return t.maskU >= 0 ? static_cast<int>(i & t.maskU) : Address(i, t.width, t.addressU); }
inline int TexelY(const Texels& t, int64_t i) { return t.maskV >= 0 ? static_cast<int>(i & t.maskV) : Address(i, t.height, t.addressV); }
inline uint32_t TexelAt(const Texels& t, int x, int y) {
  uint32_t word;
  std::memcpy(&word, t.base + static_cast<size_t>(y) * t.pitch + static_cast<size_t>(x) * 4, 4);
  return word | t.opaque;
}

// A texel word's channels b g r a as 0..1, as the general sampler scales them.
inline __m128 Channels(uint32_t word) {
  const __m128i zero = _mm_setzero_si128();
  // The bytes are widened to 16 and then 32 bits, keeping their memory order b g r a in lanes 0 to
  // 3.
  const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero);
  return _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(bytes, zero)), _mm_set1_ps(k255));
}

// Point or bilinear sample of level 0 (b g r a), as the general sampler
// takes it: the same weights, summed in the same order.
template <bool kLinear>
__attribute__((always_inline)) inline __m128 SampleTexels(const Texels& t, float u, float v) {
  // Point sampling takes floor(u * size) with no half-texel offset.
  if (!kLinear)
    return Channels(TexelAt(t, TexelX(t, TexelIndex(u, t.width, 0.0, nullptr)), TexelY(t, TexelIndex(v, t.height, 0.0, nullptr))));
  double fx, fy;
  int64_t x0, y0;
  // Both coordinates at once while they lie well inside 32 bits, else as
  // the general sampler does.
  const __m128d x = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_setr_ps(u, v, 0.f, 0.f)), _mm_loadu_pd(t.size)), _mm_set1_pd(0.5));
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  // The test keeps both values within int32 for the truncating conversion. NaN fails the
  // comparison and takes the TexelIndex path, which maps it to 0.
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1e9))) == 3) {
    __m128i i = _mm_cvttpd_epi32(x);
    // floor: one less where truncation went up
    const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(i), x));
    // Each comparison is all ones across a 64-bit lane. The shuffle moves dwords 0 and 2 into
    // lanes 0 and 1, and adding -1 lowers them. For example, -0.3 truncates to 0, which is above
    // -0.3, so i = -1 and the fraction is 0.7.
    i = _mm_add_epi32(i, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 3, 2, 0)));
    const __m128d fraction = _mm_sub_pd(x, _mm_cvtepi32_pd(i));
    x0 = _mm_cvtsi128_si32(i), y0 = _mm_cvtsi128_si32(_mm_srli_si128(i, 4));
    fx = _mm_cvtsd_f64(fraction), fy = _mm_cvtsd_f64(_mm_unpackhi_pd(fraction, fraction));
  } else {
    x0 = TexelIndex(u, t.width, -0.5, &fx), y0 = TexelIndex(v, t.height, -0.5, &fy);
  }
  // x0 + 1 is addressed on its own, so under WRAP at the right edge xb becomes 0 and the two
  // texels are not neighbours in memory.
  const int xa = TexelX(t, x0), xb = TexelX(t, x0 + 1);
  const BYTE* rows[2] = {t.base + static_cast<size_t>(TexelY(t, y0)) * t.pitch,
                         t.base + static_cast<size_t>(TexelY(t, y0 + 1)) * t.pitch};
  const float wx[2] = {1.f - static_cast<float>(fx), static_cast<float>(fx)};
  const float wy[2] = {1.f - static_cast<float>(fy), static_cast<float>(fy)};
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(t.opaque));
  const __m128 scale = _mm_set1_ps(k255);
  __m128 out = _mm_setzero_ps();
  for (int j = 0; j < 2; ++j) {
    // The row's two texels as 8 bytes, in one load where they are neighbours.
    __m128i pair;
    if (xb == xa + 1) {
      pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[j] + static_cast<size_t>(xa) * 4));
    } else {
      uint32_t a, b;
      std::memcpy(&a, rows[j] + static_cast<size_t>(xa) * 4, 4);
      std::memcpy(&b, rows[j] + static_cast<size_t>(xb) * 4, 4);
      pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)));
    }
    // Opaque alpha is ORed in before widening. The low four 16-bit words are the left texel, the
    // high four the right one.
    const __m128i words = _mm_unpacklo_epi8(_mm_or_si128(pair, opaque), zero);
    const __m128 left = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)), scale);
    const __m128 right = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero)), scale);
    out = _mm_add_ps(out, _mm_mul_ps(left, _mm_set1_ps(wx[0] * wy[j])));
    out = _mm_add_ps(out, _mm_mul_ps(right, _mm_set1_ps(wx[1] * wy[j])));
  }
  return out;
}

// _mm_max_ps returns its second operand when either is NaN, so a NaN lane comes out as 0.
inline __m128 Clamp01(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.f)); }

// One texture stage modulating its texture by the diffuse colour, written
// with or without depth test into a 32-bit target.
// Depth buffers by their stored word: none, D16, D24S8 / D24X8, D32.
enum Depth { kNoDepth, kDepth16, kDepth24, kDepth32 };

// kShift places a D24 value above the 8 low bits of the word. kBytes 0 for kNoDepth makes the null
// depth pointer advance by nothing.
template <Depth kDepth>
struct DepthWord {
  static constexpr int kBytes = kDepth == kDepth16 ? 2 : kDepth == kNoDepth ? 0 : 4;
  static constexpr int kShift = kDepth == kDepth24 ? 8 : 0;
  static constexpr uint32_t kMax = kDepth == kDepth16 ? 0xFFFFu : kDepth == kDepth24 ? 0xFFFFFFu : 0xFFFFFFFFu;
  static uint32_t Load(const BYTE* p) {
    if (kBytes == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static void Store(BYTE* p, uint32_t v) {
    if (kBytes == 2) {
      const uint16_t h = static_cast<uint16_t>(v);
      std::memcpy(p, &h, 2);
    } else {
      std::memcpy(p, &v, 4);
    }
  }
};

template <Filter kFilter, Alpha kAlpha, Depth kDepth>
void ModulateTriangle(const SpanDraw& draw, const TriangleSetup& t) {
  using D = DepthWord<kDepth>;
  const PixelState& state = *draw.state;
  // Barycentric steps to the next pixel right and down, and level 0's size.
  const float lx[3] = {static_cast<float>(t.stepX[0] * t.invA), static_cast<float>(t.stepX[1] * t.invA),
                       static_cast<float>(t.stepX[2] * t.invA)};
  const float ly[3] = {static_cast<float>(t.stepY[0] * t.invA), static_cast<float>(t.stepY[1] * t.invA),
                       static_cast<float>(t.stepY[2] * t.invA)};
  const float width = static_cast<float>(draw.levels[0].width), height = static_cast<float>(draw.levels[0].height);
  // Diffuse over w as b g r a, specular as b g r, the coordinates as u v.
  __m128 diffuseW[3], specularW[3], texW[3];
  for (int k = 0; k < 3; ++k) {
    const float* a = t.attrW[k];
    // The diffuse elements are reordered so that lane 0 holds element 2, matching the texel's b g
    // r a lanes.
    diffuseW[k] = _mm_setr_ps(a[kDiffuse + 2], a[kDiffuse + 1], a[kDiffuse], a[kDiffuse + 3]);
    specularW[k] = _mm_setr_ps(a[kSpecular + 2], a[kSpecular + 1], a[kSpecular], 0.f);
    texW[k] = _mm_setr_ps(a[kTex], a[kTex + 1], 0.f, 0.f);
  }
  // For the level: the neighbours one pixel right (lanes 0, 1) and one down
  // (lanes 2, 3) side by side, each lane computed as one coordinate alone.
  __m128 nearStep[3], nearTex[3];
  for (int k = 0; k < 3; ++k) {
    nearStep[k] = _mm_setr_ps(lx[k], lx[k], ly[k], ly[k]);
    nearTex[k] = _mm_setr_ps(t.attrW[k][kTex], t.attrW[k][kTex + 1], t.attrW[k][kTex], t.attrW[k][kTex + 1]);
  }
  const __m128 levelSize = _mm_setr_ps(width, height, width, height);
  // Depth stepped in double along a row stays far within `margin` of the
  // depth each pixel computes: where the margin's end nearer to passing
  // fails the test, the pixel fails it too (the stored value grows with z).
  // Failing is sign * (value - stored) > limit.
  double edge = 0, dz = 0;
  // The early reject is set up only when `nearer` is set, that is, for LESS, LESSEQUAL, GREATER
  // and GREATEREQUAL. Other depth functions go through Compare alone.
  if (kDepth != kNoDepth && draw.nearer) {
    for (int k = 0; k < 3; ++k) dz += static_cast<double>(t.stepX[k]) * t.z[k];
    dz *= t.invA;
    const double scale = std::max(std::max(std::fabs(t.z[0]), std::fabs(t.z[1])), std::fabs(t.z[2])) + std::fabs(t.zBias);
    // The margin scales with the largest |z| plus the bias and has a floor of 2^-30. For example,
    // a scale of 1 gives about 1.5e-5.
    const double margin = 0x1p-16 * scale + 0x1p-30;
    if (std::isfinite(dz) && std::isfinite(margin)) edge = draw.nearer * margin;
  }
  // LESSEQUAL (sign 1, limit 0) fails when value - stored > 0. LESS (limit -1) fails when value >=
  // stored. GREATER (sign -1, limit -1) fails when value <= stored.
  const int64_t sign = draw.nearer < 0 ? 1 : -1, limit = draw.rejectLimit;

  t.ForEachRow([&](int y, int x0, int x1, const int64_t e0[3]) {
    BYTE* depth = kDepth != kNoDepth ? PixelAt(*state.depth, x0, y) : nullptr;
    BYTE* pixel = PixelAt(*state.target, x0, y);
    int64_t e[3] = {e0[0], e0[1], e0[2]};
    double zRow = 0, rowEdge = 0;
    if (edge != 0) {
      // The depth at the row's first pixel comes from the edge values; after that, zRow is stepped
      // by dz in double.
      for (int k = 0; k < 3; ++k) zRow += static_cast<double>(e[k]) * t.z[k];
      zRow = zRow * t.invA + t.zBias;
      // A non-finite row depth leaves rowEdge at 0, which turns off the early reject for that row.
      if (std::isfinite(zRow)) rowEdge = edge;
    }
    for (int x = x0; x <= x1;
         ++x, pixel += 4, depth += D::kBytes, zRow += dz, e[0] += t.stepX[0], e[1] += t.stepX[1], e[2] += t.stepX[2]) {
      uint32_t stored = 0;
      if (kDepth != kNoDepth) {
        stored = D::Load(depth);
        // A pixel that fails even at the margin's passing end is skipped before the weights,
        // interpolation and sampling are computed.
        if (rowEdge != 0 &&
            sign * (static_cast<int64_t>(DepthValue(zRow + rowEdge, D::kMax)) - static_cast<int64_t>(stored >> D::kShift)) >
                limit)
          continue;
      }
      const float l[3] = {static_cast<float>(e[0] * t.invA), static_cast<float>(e[1] * t.invA),
                          static_cast<float>(e[2] * t.invA)};
      uint32_t value = 0;
      if (kDepth != kNoDepth) {
        const float z = l[0] * t.z[0] + l[1] * t.z[1] + l[2] * t.z[2] + t.zBias;
        value = DepthValue(z, D::kMax);
        const int64_t difference = static_cast<int64_t>(value) - static_cast<int64_t>(stored >> D::kShift);
        // Shifting the stored word right by kShift drops the stencil bits of a D24 word before
        // comparing.
        if (draw.nearer ? sign * difference > limit : !Compare(state.zFunc, value, stored >> D::kShift)) continue;
      }
      // Perspective weights are l / w, and scale normalises by their sum. A zero sum gives a scale
      // of 0, which turns every interpolated attribute into 0.
      const float w0 = l[0] * t.invW[0], w1 = l[1] * t.invW[1], w2 = l[2] * t.invW[2];
      const float sum = w0 + w1 + w2;
      const __m128 scale = _mm_set1_ps(sum != 0.f ? 1.f / sum : 0.f);
      const __m128 l0 = _mm_set1_ps(l[0]), l1 = _mm_set1_ps(l[1]), l2 = _mm_set1_ps(l[2]);
      // The attributes are stored already divided by w. Here they are weighted by l and multiplied
      // by 1 / sum.
      auto at = [&](const __m128 w[3]) {
        return _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(l0, w[0]), _mm_mul_ps(l1, w[1])), _mm_mul_ps(l2, w[2])),
                          scale);
      };
      float uv[4];
      _mm_storeu_ps(uv, at(texW));
      __m128 texel;
      if (kFilter != kPerPixel) {
        texel = SampleTexels<kFilter == kBilinear>(draw.levels[0], uv[0], uv[1]);
      } else {
        // The level from the coordinates one pixel right and one down.
        const __m128 m0 = _mm_add_ps(l0, nearStep[0]), m1 = _mm_add_ps(l1, nearStep[1]),
                     m2 = _mm_add_ps(l2, nearStep[2]);
        // Lanes 0 and 1 hold the perspective total of the pixel to the right, lanes 2 and 3 that
        // of the pixel below.
        const __m128 total = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, _mm_set1_ps(t.invW[0])),
                                                   _mm_mul_ps(m1, _mm_set1_ps(t.invW[1]))),
                                        _mm_mul_ps(m2, _mm_set1_ps(t.invW[2])));
        // 1 / total, 0 where the total is 0
        const __m128 s = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1.f), total), _mm_cmpneq_ps(total, _mm_setzero_ps()));
        const __m128 nearUv = _mm_mul_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, nearTex[0]), _mm_mul_ps(m1, nearTex[1])), _mm_mul_ps(m2, nearTex[2])),
            s);
        float d[4];  // ux vx uy vy in texels of level 0
        _mm_storeu_ps(d, _mm_mul_ps(_mm_sub_ps(nearUv, _mm_setr_ps(uv[0], uv[1], uv[0], uv[1])), levelSize));
        // rho is the larger squared length of the two texel steps. For example, right moving u by
        // 2 texels and down moving v by 1 gives rho = 4, whose LodOfRho is 1.
        const LevelChoice choice = draw.steps.Choose(std::max(d[0] * d[0] + d[1] * d[1], d[2] * d[2] + d[3] * d[3]));
        texel = choice.linear ? SampleTexels<true>(draw.levels[choice.level], uv[0], uv[1])
                              : SampleTexels<false>(draw.levels[choice.level], uv[0], uv[1]);
      }
      const __m128 diffuse = Clamp01(at(diffuseW));
      __m128 product = Clamp01(_mm_mul_ps(texel, diffuse));
      // Specular added to colour; its alpha lane is 0 (or NaN, clamped to 0).
      if (draw.specular) product = Clamp01(_mm_add_ps(product, Clamp01(at(specularW))));
      // Quantized to bytes b g r a.
      const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(product, _mm_set1_ps(255.f)), _mm_set1_ps(0.5f)));
      // The two saturating packs (32 to 16 bits signed, then 16 to 8 unsigned) leave the bytes b g
      // r a in the low dword, which is an A8R8G8B8 word.
      uint32_t color = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), q)));
      uint32_t old;
      std::memcpy(&old, pixel, 4);
      if (kAlpha == kNoAlpha) {
        // kNoAlpha is chosen when the target is X8R8G8B8 or alpha writing is masked, so the
        // target's old alpha byte is kept.
        color = (color & 0xFFFFFFu) | (old & 0xFF000000u);
      } else if (kAlpha != kModulateAlpha) {
        float a[4];
        _mm_storeu_ps(a, kAlpha == kTextureAlpha ? texel : diffuse);
        color = (color & 0xFFFFFFu) | Quantize(a[3], 255) << 24;
      }
      // A D24 value goes into the upper 24 bits, and `keep` preserves the 8 stencil bits. For D16
      // and D32, `keep` is 0.
      if (kDepth != kNoDepth && state.zWrite) D::Store(depth, (value << D::kShift) | (stored & draw.keep));
      std::memcpy(pixel, &color, 4);
    }
  });
}

// Plain compares the whole argument, so an argument carrying D3DTA_COMPLEMENT or
// D3DTA_ALPHAREPLICATE does not match. On stage 0, CURRENT counts as the diffuse colour.
bool Plain(DWORD arg, DWORD select) { return arg == select; }
bool Diffuse(DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; }

using Routine = decltype(SpanDraw::routine);

// Turns the run-time filter, alpha and depth values into one of the compiled instantiations. The
// default cases cover kDepth32 and kModulateAlpha.
template <Filter kFilter, Alpha kAlpha>
Routine ModulateFor(Depth depth) {
  switch (depth) {
    case kNoDepth: return ModulateTriangle<kFilter, kAlpha, kNoDepth>;
    case kDepth16: return ModulateTriangle<kFilter, kAlpha, kDepth16>;
    case kDepth24: return ModulateTriangle<kFilter, kAlpha, kDepth24>;
    default: return ModulateTriangle<kFilter, kAlpha, kDepth32>;
  }
}

template <Filter kFilter>
Routine ModulateFor(Alpha alpha, Depth depth) {
  switch (alpha) {
    case kNoAlpha: return ModulateFor<kFilter, kNoAlpha>(depth);
    case kTextureAlpha: return ModulateFor<kFilter, kTextureAlpha>(depth);
    case kDiffuseAlpha: return ModulateFor<kFilter, kDiffuseAlpha>(depth);
    default: return ModulateFor<kFilter, kModulateAlpha>(depth);
  }
}

// The written alpha of stage 0's alpha operation, when it is one the
// routines know.
bool AlphaOf(const StateSnapshot& s, Alpha* out) {
  // Only stage 0 is read, because ChooseSpan accepts a single stage.
  const DWORD op = s.StageState(0, D3DTSS_ALPHAOP);
  const DWORD a1 = s.StageState(0, D3DTSS_ALPHAARG1), a2 = s.StageState(0, D3DTSS_ALPHAARG2);
  auto source = [&](DWORD arg) {
    if (Plain(arg, D3DTA_TEXTURE)) return kTextureAlpha;
    return Diffuse(arg) ? kDiffuseAlpha : kNoAlpha;
  };
  Alpha alpha = kNoAlpha;
  // A disabled alpha operation on stage 0 is taken as diffuse alpha.
  if (op == D3DTOP_DISABLE) alpha = kDiffuseAlpha;
  else if (op == D3DTOP_SELECTARG1) alpha = source(a1);
  else if (op == D3DTOP_SELECTARG2) alpha = source(a2);
  else if (op == D3DTOP_MODULATE && source(a1) != kNoAlpha && source(a2) != kNoAlpha && source(a1) != source(a2))
    alpha = kModulateAlpha;
  *out = alpha;
  return alpha != kNoAlpha;
}

}  // namespace

SpanDraw ChooseSpan(const d3d9record::RasterInput& input, const PixelState& state) {
  const StateSnapshot& s = input.draw->state;
  SpanDraw draw;
  // Each unsupported case returns the default SpanDraw.
  if (state.stages != 1 || state.alphaTest || state.fog || state.blend) return draw;
  // Red, green and blue must all be written.
  if ((state.writeMask & 7) != 7) return draw;
  const D3DFORMAT target = state.target->format;
  if (target != D3DFMT_X8R8G8B8 && target != D3DFMT_A8R8G8B8) return draw;
  const StageState& st = state.stage[0];
  // The stage must read a texture, one must be bound, and `divide` must be negative.
  if (!st.usesTexture || !st.sampler.texture || st.divide >= 0) return draw;
  if (s.StageState(0, D3DTSS_RESULTARG) != D3DTA_CURRENT || s.StageState(0, D3DTSS_COLOROP) != D3DTOP_MODULATE)
    return draw;
  const DWORD c1 = s.StageState(0, D3DTSS_COLORARG1), c2 = s.StageState(0, D3DTSS_COLORARG2);
  // The colour arguments must be the texture and the diffuse colour, in either order, with no
  // modifiers.
  if (!(Plain(c1, D3DTA_TEXTURE) && Diffuse(c2)) && !(Diffuse(c1) && Plain(c2, D3DTA_TEXTURE))) return draw;
  Alpha alpha = kNoAlpha;
  // Alpha is examined only when the target has alpha and alpha is written. Otherwise kNoAlpha
  // keeps the old alpha bytes.
  if (target == D3DFMT_A8R8G8B8 && (state.writeMask & D3DCOLORWRITEENABLE_ALPHA) && !AlphaOf(s, &alpha))
    return draw;
  const SamplerState& sampler = st.sampler;
  // A border colour is no texel of the levels.
  if (sampler.addressU == D3DTADDRESS_BORDER || sampler.addressV == D3DTADDRESS_BORDER) return draw;
  const size_t levels = sampler.texture->levels.size();
  // A texture with more levels than draw.levels can hold does not get the fast path.
  if (levels > sizeof draw.levels / sizeof draw.levels[0]) return draw;
  for (size_t i = 0; i < levels; ++i) {
    PixelStore& level = sampler.texture->levels[i]->store;
    switch (level.format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8:
        break;
      case D3DFMT_DXT1:
      case D3DFMT_DXT3:
      case D3DFMT_DXT5:
        // A DXT level is decoded once into store.decoded, which MakeTexels then reads.
        EnsureDecoded(level);
        break;
      default:
        return draw;
    }
    draw.levels[i] = MakeTexels(sampler, i);
  }
  // The steps are built only when the level is chosen per pixel. RhoSteps::For reuses steps
  // already made on this thread for the same rule.
  if (NeedsLod(sampler)) draw.steps = RhoSteps::For(RuleOf(sampler));
  draw.state = &state;
  draw.specular = state.specularAdd;
  Depth depth = kNoDepth;
  if (state.zTest) {
    const DepthCode code = CodeOf(state.depth->format);
    // Two bytes mean D16, a non-zero shift means D24, and anything else is D32. For example, shift
    // 8 gives keep = 0xFF.
    depth = code.bytes == 2 ? kDepth16 : code.shift ? kDepth24 : kDepth32;
    draw.keep = code.shift ? (1u << code.shift) - 1 : 0;
    // Failing: value > stored (LESSEQUAL), value >= stored (LESS), and the
    // mirror images.
    if (state.zFunc == D3DCMP_LESS || state.zFunc == D3DCMP_LESSEQUAL) draw.nearer = -1;
    if (state.zFunc == D3DCMP_GREATER || state.zFunc == D3DCMP_GREATEREQUAL) draw.nearer = 1;
    draw.rejectLimit = state.zFunc == D3DCMP_LESS || state.zFunc == D3DCMP_GREATER ? -1 : 0;
  }
  // Without a per-pixel level, only level 0 is sampled, and magFilter alone decides between point
  // and bilinear.
  draw.routine = NeedsLod(sampler)                    ? ModulateFor<kPerPixel>(alpha, depth)
                 : sampler.magFilter == D3DTEXF_LINEAR ? ModulateFor<kBilinear>(alpha, depth)
                                                       : ModulateFor<kPoint>(alpha, depth);
  return draw;
}

#else

// Without SSE2 no span routine exists, so every draw gets the default SpanDraw.
SpanDraw ChooseSpan(const d3d9record::RasterInput&, const PixelState&) { return SpanDraw(); }

#endif

}  // namespace d3d9soft
