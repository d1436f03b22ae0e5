#include "platform/d3d9soft/span.h"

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

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "texel words are read in place");

constexpr float k255 = 1.f / 255.f;

// Where the written alpha comes from.
enum Alpha { kNoAlpha, kTextureAlpha, kDiffuseAlpha, kModulateAlpha };

// Level 0 of a texture read as A8R8G8B8 words.
struct Texels {
  const BYTE* base;
  size_t pitch;
  uint32_t opaque;
  int width, height;
  int maskU, maskV;  // size - 1 for WRAP over a power of two, else -1
  DWORD addressU, addressV;
  __m128d size;

  explicit Texels(const SamplerState& sampler) {
    const PixelStore& store = sampler.texture->levels[0]->store;
    const bool decoded = !store.decoded.empty();
    base = decoded ? reinterpret_cast<const BYTE*>(store.decoded.data()) : store.bytes.data();
    pitch = decoded ? static_cast<size_t>(store.width) * 4 : store.rowPitch;
    opaque = store.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    width = static_cast<int>(store.width), height = static_cast<int>(store.height);
    addressU = sampler.addressU, addressV = sampler.addressV;
    auto mask = [](int size, DWORD mode) { return mode == D3DTADDRESS_WRAP && (size & (size - 1)) == 0 ? size - 1 : -1; };
    maskU = mask(width, addressU), maskV = mask(height, addressV);
    size = _mm_setr_pd(width, height);
  }
  int X(int64_t i) const { return maskU >= 0 ? static_cast<int>(i & maskU) : Address(i, width, addressU); }
  int Y(int64_t i) const { return maskV >= 0 ? static_cast<int>(i & maskV) : Address(i, height, addressV); }
  uint32_t At(int x, int y) const {
    uint32_t word;
    std::memcpy(&word, base + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
    return word | opaque;
  }
};

// A texel word's channels b g r a as 0..1, as the general sampler scales them.
inline __m128 Channels(uint32_t word) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero);
  return _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(bytes, zero)), _mm_set1_ps(k255));
}

// Point or bilinear sample of level 0 (b g r a), as the general sampler
// takes it: the same weights, summed in the same order.
template <bool kLinear>
inline __m128 SampleTexels(const Texels& t, float u, float v) {
  if (!kLinear)
    return Channels(t.At(t.X(TexelIndex(u, t.width, 0.0, nullptr)), t.Y(TexelIndex(v, t.height, 0.0, nullptr))));
  double fx, fy;
  int64_t x0, y0;
  // Both coordinates at once while they lie well inside 32 bits, else as
  // the general sampler does.
  const __m128d x = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_setr_ps(u, v, 0.f, 0.f)), t.size), _mm_set1_pd(0.5));
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1e9))) == 3) {
    __m128i i = _mm_cvttpd_epi32(x);
    // floor: one less where truncation went up
    const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(i), x));
    i = _mm_add_epi32(i, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 3, 2, 0)));
    const __m128d fraction = _mm_sub_pd(x, _mm_cvtepi32_pd(i));
    x0 = _mm_cvtsi128_si32(i), y0 = _mm_cvtsi128_si32(_mm_srli_si128(i, 4));
    fx = _mm_cvtsd_f64(fraction), fy = _mm_cvtsd_f64(_mm_unpackhi_pd(fraction, fraction));
  } else {
    x0 = TexelIndex(u, t.width, -0.5, &fx), y0 = TexelIndex(v, t.height, -0.5, &fy);
  }
  const int xs[2] = {t.X(x0), t.X(x0 + 1)};
  const int ys[2] = {t.Y(y0), t.Y(y0 + 1)};
  const float wx[2] = {1.f - static_cast<float>(fx), static_cast<float>(fx)};
  const float wy[2] = {1.f - static_cast<float>(fy), static_cast<float>(fy)};
  __m128 out = _mm_setzero_ps();
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      out = _mm_add_ps(out, _mm_mul_ps(Channels(t.At(xs[i], ys[j])), _mm_set1_ps(wx[i] * wy[j])));
  return out;
}

// A depth word of 2 or 4 bytes.
inline uint32_t Load(const BYTE* p, int bytes) {
  if (bytes == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void Store(BYTE* p, uint32_t v, int bytes) {
  if (bytes == 4) {
    std::memcpy(p, &v, 4);
    return;
  }
  const uint16_t h = static_cast<uint16_t>(v);
  std::memcpy(p, &h, 2);
}

inline __m128 Clamp01(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.f)); }

// One texture stage modulating its texture by the diffuse colour, written
// with or without depth test into a 32-bit target.
template <bool kLinear, Alpha kAlpha>
void ModulateSpan(const PixelState& state, const TriangleSetup& t, int y, int x0, int x1, const int64_t e0[3]) {
  const Texels texels(state.stage[0].sampler);
  const DepthCode code = state.zTest ? CodeOf(state.depth->format) : DepthCode{0, 0, 0};
  const uint32_t keep = code.shift ? (1u << code.shift) - 1 : 0;
  BYTE* depth = state.zTest ? PixelAt(*state.depth, x0, y) : nullptr;
  BYTE* pixel = PixelAt(*state.target, x0, y);
  // Diffuse over w as b g r a, the coordinates as u v.
  __m128 diffuseW[3], texW[3];
  for (int k = 0; k < 3; ++k) {
    const float* a = t.attrW[k];
    diffuseW[k] = _mm_setr_ps(a[kDiffuse + 2], a[kDiffuse + 1], a[kDiffuse], a[kDiffuse + 3]);
    texW[k] = _mm_setr_ps(a[kTex], a[kTex + 1], 0.f, 0.f);
  }
  int64_t e[3] = {e0[0], e0[1], e0[2]};
  auto step = [&] {
    for (int k = 0; k < 3; ++k) e[k] += t.stepX[k];
    pixel += 4;
    depth += code.bytes;
  };
  for (int x = x0; x <= x1; ++x, step()) {
    const float l[3] = {static_cast<float>(e[0] * t.invA), static_cast<float>(e[1] * t.invA),
                        static_cast<float>(e[2] * t.invA)};
    const float z = l[0] * t.z[0] + l[1] * t.z[1] + l[2] * t.z[2] + t.zBias;
    uint32_t stored = 0, value = 0;
    if (state.zTest) {
      stored = Load(depth, code.bytes);
      value = DepthValue(z, code.max);
      if (!Compare(state.zFunc, value, code.shift ? stored >> code.shift : stored)) continue;
    }
    const float w0 = l[0] * t.invW[0], w1 = l[1] * t.invW[1], w2 = l[2] * t.invW[2];
    const float sum = w0 + w1 + w2;
    const __m128 scale = _mm_set1_ps(sum != 0.f ? 1.f / sum : 0.f);
    const __m128 l0 = _mm_set1_ps(l[0]), l1 = _mm_set1_ps(l[1]), l2 = _mm_set1_ps(l[2]);
    auto at = [&](const __m128 w[3]) {
      return _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(l0, w[0]), _mm_mul_ps(l1, w[1])), _mm_mul_ps(l2, w[2])),
                        scale);
    };
    float uv[4];
    _mm_storeu_ps(uv, at(texW));
    const __m128 texel = SampleTexels<kLinear>(texels, uv[0], uv[1]);
    const __m128 diffuse = Clamp01(at(diffuseW));
    const __m128 product = Clamp01(_mm_mul_ps(texel, diffuse));
    // Quantized to bytes b g r a.
    const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(product, _mm_set1_ps(255.f)), _mm_set1_ps(0.5f)));
    uint32_t color = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), q)));
    uint32_t old;
    std::memcpy(&old, pixel, 4);
    if (kAlpha == kNoAlpha) {
      color = (color & 0xFFFFFFu) | (old & 0xFF000000u);
    } else if (kAlpha != kModulateAlpha) {
      float a[4];
      _mm_storeu_ps(a, kAlpha == kTextureAlpha ? texel : diffuse);
      color = (color & 0xFFFFFFu) | Quantize(a[3], 255) << 24;
    }
    if (state.zTest && state.zWrite) Store(depth, code.shift ? (value << code.shift) | (stored & keep) : value, code.bytes);
    std::memcpy(pixel, &color, 4);
  }
}

bool Plain(DWORD arg, DWORD select) { return arg == select; }
bool Diffuse(DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; }

template <bool kLinear>
SpanRoutine ModulateFor(Alpha alpha) {
  switch (alpha) {
    case kNoAlpha: return ModulateSpan<kLinear, kNoAlpha>;
    case kTextureAlpha: return ModulateSpan<kLinear, kTextureAlpha>;
    case kDiffuseAlpha: return ModulateSpan<kLinear, kDiffuseAlpha>;
    default: return ModulateSpan<kLinear, kModulateAlpha>;
  }
}

// The written alpha of stage 0's alpha operation, when it is one the
// routines know.
bool AlphaOf(const StateSnapshot& s, Alpha* out) {
  const DWORD op = s.StageState(0, D3DTSS_ALPHAOP);
  const DWORD a1 = s.StageState(0, D3DTSS_ALPHAARG1), a2 = s.StageState(0, D3DTSS_ALPHAARG2);
  auto source = [&](DWORD arg) {
    if (Plain(arg, D3DTA_TEXTURE)) return kTextureAlpha;
    return Diffuse(arg) ? kDiffuseAlpha : kNoAlpha;
  };
  Alpha alpha = kNoAlpha;
  if (op == D3DTOP_DISABLE) alpha = kDiffuseAlpha;
  else if (op == D3DTOP_SELECTARG1) alpha = source(a1);
  else if (op == D3DTOP_SELECTARG2) alpha = source(a2);
  else if (op == D3DTOP_MODULATE && source(a1) != kNoAlpha && source(a2) != kNoAlpha && source(a1) != source(a2))
    alpha = kModulateAlpha;
  *out = alpha;
  return alpha != kNoAlpha;
}

}  // namespace

SpanRoutine ChooseSpan(const d3d9record::RasterInput& input, const PixelState& state) {
  const StateSnapshot& s = input.draw->state;
  if (state.stages != 1 || state.specularAdd || state.alphaTest || state.fog || state.blend) return nullptr;
  if ((state.writeMask & 7) != 7) return nullptr;
  const D3DFORMAT target = state.target->format;
  if (target != D3DFMT_X8R8G8B8 && target != D3DFMT_A8R8G8B8) return nullptr;
  const StageState& st = state.stage[0];
  if (!st.usesTexture || !st.sampler.texture || st.divide >= 0 || NeedsLod(st.sampler)) return nullptr;
  if (s.StageState(0, D3DTSS_RESULTARG) != D3DTA_CURRENT || s.StageState(0, D3DTSS_COLOROP) != D3DTOP_MODULATE)
    return nullptr;
  const DWORD c1 = s.StageState(0, D3DTSS_COLORARG1), c2 = s.StageState(0, D3DTSS_COLORARG2);
  if (!(Plain(c1, D3DTA_TEXTURE) && Diffuse(c2)) && !(Diffuse(c1) && Plain(c2, D3DTA_TEXTURE))) return nullptr;
  Alpha alpha = kNoAlpha;
  if (target == D3DFMT_A8R8G8B8 && (state.writeMask & D3DCOLORWRITEENABLE_ALPHA) && !AlphaOf(s, &alpha))
    return nullptr;
  PixelStore& level = st.sampler.texture->levels[0]->store;
  switch (level.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      break;
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
      EnsureDecoded(level);
      break;
    default:
      return nullptr;
  }
  return st.sampler.magFilter == D3DTEXF_LINEAR ? ModulateFor<true>(alpha) : ModulateFor<false>(alpha);
}

#else

SpanRoutine ChooseSpan(const d3d9record::RasterInput&, const PixelState&) { return nullptr; }

#endif

}  // namespace d3d9soft
