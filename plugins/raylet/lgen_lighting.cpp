/*
 * Lights the samples of a lightmap patch. Lights are stored with unit axes and cone cosines, moved
 * into the patch's space, then evaluated four samples at a time in lane blocks that LoadBlock
 * fills straight from the sample structs and StoreColours writes back. Without an occlusion
 * callback, every block takes all lights and then the ambient in one pass. Otherwise each light
 * sweeps all samples, and lit samples of positive lights pass a shadow test one by one before
 * their light is added. Either way the ambient is added and each channel clamped to 0..1 last;
 * CalcLighting is the scalar form the lanes repeat.
 */
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_light_lanes.h"
#include "plugins/raylet/lgen_vec.h"
#include "shared/log/engine_exception.h"
#include "shared/math/matrix4.h"

using lgen::Add;
using lgen::Dot;
using lgen::NormalizeSafe;

namespace {

// Blocks read floats 1..8 of each sample.
static_assert(offsetof(SLGenSample, position) == 4 && offsetof(SLGenSample, normal) == 16 &&
                  offsetof(SLGenSample, colour) == 28 && sizeof(SLGenSample) == 40,
              "SLGenSample: an int, then nine floats");

// Linear fall-off between start and range: with start 10 and range 20, a distance of 15 gives 1 -
// 5 / 10 = 0.5. A range of zero or less turns attenuation off.
float Attenuation(const SLGenLight& light, float distance) {
  if (light.attenuationRange <= 0.0f) return 1.0f;
  if (distance > light.attenuationRange) return 0.0f;
  if (distance > light.attenuationStart)
    return 1.0f - (distance - light.attenuationStart) /
                      (light.attenuationRange - light.attenuationStart);
  return 1.0f;
}

// Four samples' positions, normals, used flags and colours, in lanes.
struct Block {
  lgen::SampleLanes lanes;
  __m128 cx, cy, cz;
};

// Floats 1..4 of each sample are its position and normal x, floats 5..8
// its normal y, z and colour x, y.
Block LoadBlock(const SLGenSample* s) {
  Block b;
  // Each load takes four consecutive floats as laid out by the static_assert; after each 4x4
  // transpose, lane j of every register belongs to sample j.
  __m128 px = _mm_loadu_ps(&s[0].position.x), py = _mm_loadu_ps(&s[1].position.x),
         pz = _mm_loadu_ps(&s[2].position.x), nx = _mm_loadu_ps(&s[3].position.x);
  _MM_TRANSPOSE4_PS(px, py, pz, nx);
  __m128 ny = _mm_loadu_ps(&s[0].normal.y), nz = _mm_loadu_ps(&s[1].normal.y), cx = _mm_loadu_ps(&s[2].normal.y),
         cy = _mm_loadu_ps(&s[3].normal.y);
  _MM_TRANSPOSE4_PS(ny, nz, cx, cy);
  // Comparing with zero and then inverting turns any nonzero used value into an all-ones lane, so
  // lit masks can be ANDed with it.
  const __m128i unused =
      _mm_cmpeq_epi32(_mm_setr_epi32(s[0].used, s[1].used, s[2].used, s[3].used), _mm_setzero_si128());
  b.lanes = {px, py, pz, nx, ny, nz, _mm_castsi128_ps(_mm_xor_si128(unused, _mm_set1_epi32(-1)))};
  b.cx = cx;
  b.cy = cy;
  b.cz = _mm_setr_ps(s[0].colour.z, s[1].colour.z, s[2].colour.z, s[3].colour.z);
  return b;
}

void StoreColours(const Block& b, SLGenSample* s) {
  // Transposing back gives each sample's floats from normal.y to colour.y, so the write restores
  // the normals unchanged along with the new colour x and y.
  __m128 ny = b.lanes.ny, nz = b.lanes.nz, cx = b.cx, cy = b.cy;
  _MM_TRANSPOSE4_PS(ny, nz, cx, cy);
  const __m128 rows[4] = {ny, nz, cx, cy};
  alignas(16) float z[4];
  _mm_store_ps(z, b.cz);
  for (int j = 0; j < 4; ++j) {
    _mm_storeu_ps(&s[j].normal.y, rows[j]);
    s[j].colour.z = z[j];
  }
}

// Calls f(block) for the samples four at a time; the last few through a
// block padded with unused samples.
template <typename F>
void ForEachBlock(std::vector<SLGenSample>* samples, F f) {
  SLGenSample* s = samples->data();
  const size_t count = samples->size();
  size_t i = 0;
  for (; i + 4 <= count; i += 4) f(s + i);
  // For the last one to three samples, f runs on a four-sample copy and only those samples are
  // copied back, so f never reads or writes past the vector.
  if (i == count) return;
  SLGenSample padded[4];
  std::copy(s + i, s + count, padded);
  f(padded);
  std::copy(padded, padded + (count - i), s + i);
}

// The light's lit lanes of the block and their colours.
__m128 LightBlock(const SLGenLight& light, const Block& b, __m128* qx, __m128* qy, __m128* qz) {
  // Any type other than 0 or 1 takes the directional variant; the callers in LightPatch only reach
  // here with types 0..2.
  switch (light.type) {
    case 0:
      return lgen::LightLanes<0>(light, b.lanes, qx, qy, qz);
    case 1:
      return lgen::LightLanes<1>(light, b.lanes, qx, qy, qz);
    default:
      return lgen::LightLanes<2>(light, b.lanes, qx, qy, qz);
  }
}

// Where lit, the colour minus or plus q.
__m128 Apply(__m128 lit, bool negative, __m128 c, __m128 q) {
  // Lanes outside lit keep c bit for bit.
  const __m128 changed = negative ? _mm_sub_ps(c, q) : _mm_add_ps(c, q);
  return _mm_or_ps(_mm_and_ps(lit, changed), _mm_andnot_ps(lit, c));
}

// The ambient added and each channel clamped to 0..1; NaN gives 0.
__m128 Finish(__m128 c, float ambient) {
  // cmplt is false for NaN, so NaN first becomes 1 through the clamp; the final cmpgt is false for
  // NaN and for values at or below 0, zeroing them. Example: 1.3 becomes 1, -0.2 becomes 0.
  c = _mm_add_ps(c, _mm_set1_ps(ambient));
  const __m128 below1 = _mm_cmplt_ps(c, _mm_set1_ps(1.0f));
  const __m128 clamped = _mm_or_ps(_mm_and_ps(below1, c), _mm_andnot_ps(below1, _mm_set1_ps(1.0f)));
  return _mm_and_ps(_mm_cmpgt_ps(c, _mm_setzero_ps()), clamped);
}


}  // namespace

float SLGenLight::GetSpotFactor(const Vector3& point) const {
  Vector3 toPoint{point.x - position.x, point.y - position.y, point.z - position.z};
  NormalizeSafe(&toPoint);
  // c is the cosine between the axis and the direction to the point; hotSpot and fallOff are
  // cosines set by AddLight. With hotSpot 0.9 and fallOff 0.8, c = 0.85 gives 1 - 0.05 / 0.1 =
  // 0.5.
  const float c = Dot(toPoint, direction);
  if (!(c > fallOff)) return 0.0f;
  if (c >= hotSpot) return 1.0f;
  return 1.0f - (hotSpot - c) / (hotSpot - fallOff);
}

void CLGen::AddLight(const SLGenLight& light) {
  SLGenLight added = light;
  NormalizeSafe(&added.direction);  // a zero axis stays zero and lights nothing
  // Full cone angles become cosines of their halves, so an angle of pi/2 is stored as cos(pi/4),
  // about 0.707, and the spot tests compare dot products directly.
  added.hotSpot = std::cos(light.hotSpot * 0.5f);
  added.fallOff = std::cos(light.fallOff * 0.5f);
  lights_.push_back(added);
}

bool CLGen::CalcLighting(Vector3* out, const SLGenSample& sample, const SLGenLight& light) {
  *out = {0, 0, 0};
  const Vector3& p = sample.position;
  const Vector3& n = sample.normal;
  Vector3 toSample{p.x - light.position.x, p.y - light.position.y, p.z - light.position.z};
  const bool attenuated = light.attenuationRange > 0.0f;
  // The distance serves the attenuation and the unit vector to the sample.
  const float distance = attenuated || light.type != 2 ? std::sqrt(Dot(toSample, toSample)) : 0.0f;
  const float a = attenuated ? Attenuation(light, distance) : 1.0f;
  // Fails for a zero, infinite or NaN distance, such as a sample at the light's position, which
  // gives no light instead of a division by zero.
  auto toUnit = [&] {
    if (!(distance > 0.0f) || !std::isfinite(distance)) return false;
    const float inv = 1.0f / distance;
    toSample = {toSample.x * inv, toSample.y * inv, toSample.z * inv};
    return true;
  };
  float w = 0.0f;
  float s = 1.0f;
  switch (light.type) {
    case 0:  // omni
      if (a <= 0.0f || !toUnit()) return false;
      // w is the cosine between the normal and the direction from the sample to the light; only
      // faces turned toward the light (w > 0) are lit.
      w = -Dot(toSample, n);
      break;
    case 1: {  // spot
      if (a <= 0.0f || !toUnit()) return false;
      const float c = Dot(toSample, light.direction);
      if (!(c > light.fallOff)) return false;
      w = -Dot(toSample, n);
      // Inside the hot spot s stays 1; between the two cosines it falls linearly, as in
      // GetSpotFactor.
      if (c < light.hotSpot) s = 1.0f - (light.hotSpot - c) / (light.hotSpot - light.fallOff);
      break;
    }
    case 2:  // directional
      if (a <= 0.0f) return false;
      // A directional light's position plays no part in w, only its direction.
      w = -Dot(light.direction, n);
      break;
    default:
      throw CEngineException("CLGen::CalcLighting(..): Unknown light type!", __FILE__, __LINE__);
  }
  if (!(w > 0.0f)) return false;
  const float k = w * s * a;
  *out = {light.colour.x * k, light.colour.y * k, light.colour.z * k};
  return true;
}

int CLGen::TexelCount(float span, float density) {
  // Span times density times 0.01, plus 1.5, rounded up, clamped to 2..256 and made even. Span 100
  // at density 5: ceil(6.5) = 7, made 8; at density 10: ceil(11.5) = 12 stays.
  const float texels = std::ceil(span * density * 0.01f + 1.5f);
  if (!(texels >= 2.0f)) return 2;  // NaN, or no texels asked for
  if (texels >= 256.0f) return 256;
  const int count = static_cast<int>(texels);
  return count + (count & 1);
}

void CLGen::LightPatch(SLGenPatch* patch, const float world[16], int flag) const {
  Matrix4 m, inverse;
  std::memcpy(m.m, world, sizeof m.m);
  // Lights are kept in world space; the inverse world matrix carries positions as points and
  // directions as normals into the space of the samples. added keeps the order of lights_, so
  // index l pairs them.
  inverse.SetInverseAffine(&m);
  std::vector<SLGenLight> added(lights_);
  bool known = true;
  for (size_t l = 0; l < lights_.size(); ++l) {
    inverse.TransformPoints(&added[l].position, &lights_[l].position, 1);
    inverse.TransformNormalsInPlace(&added[l].direction, 1);
    // Any type outside 0..2 forces the light-by-light path, where CalcLighting throws for it.
    known = known && lights_[l].type >= 0 && lights_[l].type <= 2;
  }
  auto finish = [this](Block& b) {
    b.cx = Finish(b.cx, ambient_.x);
    b.cy = Finish(b.cy, ambient_.y);
    b.cz = Finish(b.cz, ambient_.z);
  };
  if (!occlusion_ && known) {
    // Without shadow tests each block takes every light in turn, then the
    // ambient, at once.
    ForEachBlock(&patch->samples, [&](SLGenSample* s) {
      Block b = LoadBlock(s);
      for (size_t l = 0; l < added.size(); ++l) {
        __m128 qx, qy, qz;
        const __m128 lit = LightBlock(added[l], b, &qx, &qy, &qz);
        const bool negative = lights_[l].negative != 0;
        b.cx = Apply(lit, negative, b.cx, qx);
        b.cy = Apply(lit, negative, b.cy, qy);
        b.cz = Apply(lit, negative, b.cz, qz);
      }
      finish(b);
      StoreColours(b, s);
    });
    return;
  }
  // Light by light, so that the shadow tests go in order of lights, then
  // samples.
  for (size_t l = 0; l < lights_.size(); ++l) {
    const SLGenLight& light = lights_[l];
    if (light.type < 0 || light.type > 2) {
      // CalcLighting throws at the first used sample.
      for (const SLGenSample& sample : patch->samples) {
        Vector3 q;
        if (sample.used) CalcLighting(&q, sample, added[l]);
      }
      continue;
    }
    ForEachBlock(&patch->samples, [&](SLGenSample* s) {
      Block b = LoadBlock(s);
      __m128 qx, qy, qz;
      const __m128 lit = LightBlock(added[l], b, &qx, &qy, &qz);
      // Bit j is set when sample j is used and lit; a block with none lit is left untouched.
      int mask = _mm_movemask_ps(lit);
      if (mask == 0) return;
      // Negative lights, and every light when there is no callback, skip the shadow test and
      // change the block at once.
      if (!occlusion_ || light.negative) {
        b.cx = Apply(lit, light.negative != 0, b.cx, qx);
        b.cy = Apply(lit, light.negative != 0, b.cy, qy);
        b.cz = Apply(lit, light.negative != 0, b.cz, qz);
        StoreColours(b, s);
        return;
      }
      // The samples the light reaches, in order, unless the shadow test
      // finds something in between.
      alignas(16) float q[3][4];
      _mm_store_ps(q[0], qx);
      _mm_store_ps(q[1], qy);
      _mm_store_ps(q[2], qz);
      for (; mask; mask &= mask - 1) {
        // The lowest set bit gives the next lit lane and mask &= mask - 1 clears it, so lanes go
        // from sample 0 to 3.
        const int j = __builtin_ctz(static_cast<unsigned>(mask));
        SLGenSample& sample = s[j];
        Vector3 colour{q[0][j], q[1][j], q[2][j]};
        Vector3 x;
        // The test runs in world space: the sample goes through m while light is still the
        // world-space entry of lights_. A directional light's ray starts at the sample offset by
        // the light's position.
        m.TransformPoints(&x, &sample.position, 1);
        const Vector3 from = light.type == 2 ? Add(x, light.position) : light.position;
        const bool occluded = occlusionMode_ == 0
                                  ? occlusion_(occlusionContext_, &from, &x, flag, nullptr, nullptr)
                                  : IsOccluded(from, x, flag, &colour);
        // Written straight to the sample, because this path never stores the block.
        if (!occluded) sample.colour = Add(sample.colour, colour);
      }
    });
  }
  // The ambient and clamp follow every light, so positive and negative lights sum unclamped first.
  ForEachBlock(&patch->samples, [&](SLGenSample* s) {
    Block b = LoadBlock(s);
    finish(b);
    StoreColours(b, s);
  });
}
