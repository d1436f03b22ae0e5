#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_light_lanes.h"
#include "plugins/raylet/lgen_vec.h"
#include "shared/log/engine_exception.h"
#include "shared/math/matrix4.h"

using lgen::Add;
using lgen::Dot;
using lgen::NormalizeSafe;

namespace {

// Sample lanes are read as floats 1..8 of each sample.
static_assert(offsetof(SLGenSample, position) == 4 && offsetof(SLGenSample, normal) == 16 &&
                  offsetof(SLGenSample, colour) == 28 && sizeof(SLGenSample) == 40,
              "SLGenSample: an int, then nine floats");

float Attenuation(const SLGenLight& light, float distance) {
  if (light.attenuationRange <= 0.0f) return 1.0f;
  if (distance > light.attenuationRange) return 0.0f;
  if (distance > light.attenuationStart)
    return 1.0f - (distance - light.attenuationStart) /
                      (light.attenuationRange - light.attenuationStart);
  return 1.0f;
}

// 0..1; NaN gives 0.
float Clamp01(float c) { return c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f; }


}  // namespace

float SLGenLight::GetSpotFactor(const Vector3& point) const {
  Vector3 toPoint{point.x - position.x, point.y - position.y, point.z - position.z};
  NormalizeSafe(&toPoint);
  const float c = Dot(toPoint, direction);
  if (!(c > fallOff)) return 0.0f;
  if (c >= hotSpot) return 1.0f;
  return 1.0f - (hotSpot - c) / (hotSpot - fallOff);
}

void CLGen::AddLight(const SLGenLight& light) {
  SLGenLight added = light;
  NormalizeSafe(&added.direction);  // a zero axis stays zero and lights nothing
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
      w = -Dot(toSample, n);
      break;
    case 1: {  // spot
      if (a <= 0.0f || !toUnit()) return false;
      const float c = Dot(toSample, light.direction);
      if (!(c > light.fallOff)) return false;
      w = -Dot(toSample, n);
      if (c < light.hotSpot) s = 1.0f - (light.hotSpot - c) / (light.hotSpot - light.fallOff);
      break;
    }
    case 2:  // directional
      if (a <= 0.0f) return false;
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
  const float texels = std::ceil(span * density * 0.01f + 1.5f);
  if (!(texels >= 2.0f)) return 2;  // NaN, or no texels asked for
  if (texels >= 256.0f) return 256;
  const int count = static_cast<int>(texels);
  return count + (count & 1);
}

void CLGen::LightPatch(SLGenPatch* patch, const float world[16], int flag) const {
  Matrix4 m, inverse;
  std::memcpy(m.m, world, sizeof m.m);
  inverse.SetInverseAffine(&m);
  SLGenSample* samples = patch->samples.data();
  const size_t count = patch->samples.size();
  for (const SLGenLight& light : lights_) {
    SLGenLight local = light;
    inverse.TransformPoints(&local.position, &light.position, 1);
    inverse.TransformNormalsInPlace(&local.direction, 1);
    // A sample the light reaches with colour q, unless the shadow test
    // finds something in between.
    auto addUnlessShadowed = [&](SLGenSample& sample, Vector3 q) {
      Vector3 x;
      m.TransformPoints(&x, &sample.position, 1);
      const Vector3 from = light.type == 2 ? Add(x, light.position) : light.position;
      const bool occluded = occlusionMode_ == 0
                                ? occlusion_(occlusionContext_, &from, &x, flag, nullptr, nullptr)
                                : IsOccluded(from, x, flag, &q);
      if (!occluded) sample.colour = Add(sample.colour, q);
    };
    // Four samples in order: the lit ones darkened or lit at once, or one
    // by one through the shadow test.
    auto lightBlock = [&](auto type, const SLGenLight& added, SLGenSample* block) {
      // Floats 1..4 of each sample: position, normal x; 5..8: normal y, z,
      // colour x, y.
      __m128 px = _mm_loadu_ps(&block[0].position.x), py = _mm_loadu_ps(&block[1].position.x),
             pz = _mm_loadu_ps(&block[2].position.x), nx = _mm_loadu_ps(&block[3].position.x);
      _MM_TRANSPOSE4_PS(px, py, pz, nx);
      __m128 ny = _mm_loadu_ps(&block[0].normal.y), nz = _mm_loadu_ps(&block[1].normal.y),
             cx = _mm_loadu_ps(&block[2].normal.y), cy = _mm_loadu_ps(&block[3].normal.y);
      _MM_TRANSPOSE4_PS(ny, nz, cx, cy);
      const __m128i unused = _mm_cmpeq_epi32(
          _mm_setr_epi32(block[0].used, block[1].used, block[2].used, block[3].used), _mm_setzero_si128());
      const lgen::SampleLanes lanes{px, py, pz, nx, ny, nz, _mm_castsi128_ps(_mm_xor_si128(unused, _mm_set1_epi32(-1)))};
      __m128 qx, qy, qz;
      const __m128 lit = lgen::LightLanes<decltype(type)::value>(added, lanes, &qx, &qy, &qz);
      int mask = _mm_movemask_ps(lit);
      if (mask == 0) return;
      if (occlusion_ && !light.negative) {
        alignas(16) float q[3][4];
        _mm_store_ps(q[0], qx);
        _mm_store_ps(q[1], qy);
        _mm_store_ps(q[2], qz);
        for (; mask; mask &= mask - 1) {
          const int j = __builtin_ctz(static_cast<unsigned>(mask));
          addUnlessShadowed(block[j], {q[0][j], q[1][j], q[2][j]});
        }
        return;
      }
      // Colour minus or plus q where lit.
      __m128 cz = _mm_setr_ps(block[0].colour.z, block[1].colour.z, block[2].colour.z, block[3].colour.z);
      auto apply = [&](__m128 c, __m128 q) {
        const __m128 changed = light.negative ? _mm_sub_ps(c, q) : _mm_add_ps(c, q);
        return _mm_or_ps(_mm_and_ps(lit, changed), _mm_andnot_ps(lit, c));
      };
      cx = apply(cx, qx);
      cy = apply(cy, qy);
      cz = apply(cz, qz);
      alignas(16) float z[4];
      _mm_store_ps(z, cz);
      _MM_TRANSPOSE4_PS(ny, nz, cx, cy);
      const __m128 rows[4] = {ny, nz, cx, cy};
      for (int j = 0; j < 4; ++j) {
        _mm_storeu_ps(&block[j].normal.y, rows[j]);
        block[j].colour.z = z[j];
      }
    };
    auto lightLanes = [&](auto type) {
      const SLGenLight added = local;
      size_t i = 0;
      for (; i + 4 <= count; i += 4) lightBlock(type, added, samples + i);
      if (i == count) return;
      // The last few through a block padded with unused samples.
      SLGenSample block[4];
      std::copy(samples + i, samples + count, block);
      lightBlock(type, added, block);
      std::copy(block, block + (count - i), samples + i);
    };
    switch (local.type) {
      case 0:
        lightLanes(std::integral_constant<int, 0>());
        break;
      case 1:
        lightLanes(std::integral_constant<int, 1>());
        break;
      case 2:
        lightLanes(std::integral_constant<int, 2>());
        break;
      default:  // CalcLighting throws at the first used sample
        for (size_t i = 0; i < count; ++i) {
          Vector3 q;
          if (samples[i].used) CalcLighting(&q, samples[i], local);
        }
    }
  }
  for (SLGenSample& sample : patch->samples) {
    const Vector3 c = Add(sample.colour, ambient_);
    sample.colour = {Clamp01(c.x), Clamp01(c.y), Clamp01(c.z)};
  }
}
