#include <cmath>
#include <cstring>
#include <type_traits>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_vec.h"
#include "shared/log/engine_exception.h"
#include "shared/math/matrix4.h"

using lgen::Add;
using lgen::Dot;
using lgen::NormalizeSafe;

namespace {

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

// CalcLighting for lights of type `Type`, or of the light's own type when
// Type is -1; a fixed type lets a loop over samples leave out the others.
template <int Type>
inline bool LightOf(Vector3* out, const SLGenSample& sample, const SLGenLight& light) {
  const int type = Type < 0 ? light.type : Type;
  *out = {0, 0, 0};
  const Vector3& p = sample.position;
  const Vector3& n = sample.normal;
  Vector3 toSample{p.x - light.position.x, p.y - light.position.y, p.z - light.position.z};
  const bool attenuated = light.attenuationRange > 0.0f;
  // The distance serves the attenuation and the unit vector to the sample.
  const float distance = attenuated || type != 2 ? std::sqrt(Dot(toSample, toSample)) : 0.0f;
  const float a = attenuated ? Attenuation(light, distance) : 1.0f;
  auto toUnit = [&] {
    if (!(distance > 0.0f) || !std::isfinite(distance)) return false;
    const float inv = 1.0f / distance;
    toSample = {toSample.x * inv, toSample.y * inv, toSample.z * inv};
    return true;
  };
  float w = 0.0f;
  float s = 1.0f;
  switch (type) {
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
  return LightOf<-1>(out, sample, light);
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
  for (const SLGenLight& light : lights_) {
    SLGenLight local = light;
    inverse.TransformPoints(&local.position, &light.position, 1);
    inverse.TransformNormalsInPlace(&local.direction, 1);
    auto lightSamples = [&](auto type) {
      const SLGenLight added = local;  // in registers across the loop
      for (SLGenSample& sample : patch->samples) {
        Vector3 q;
        if (!sample.used || !LightOf<decltype(type)::value>(&q, sample, added)) continue;
        if (light.negative) {
          sample.colour = {sample.colour.x - q.x, sample.colour.y - q.y, sample.colour.z - q.z};
          continue;
        }
        if (occlusion_) {
          Vector3 x;
          m.TransformPoints(&x, &sample.position, 1);
          const Vector3 from = light.type == 2 ? Add(x, light.position) : light.position;
          const bool occluded = occlusionMode_ == 0
                                    ? occlusion_(occlusionContext_, &from, &x, flag, nullptr, nullptr)
                                    : IsOccluded(from, x, flag, &q);
          if (occluded) continue;
        }
        sample.colour = Add(sample.colour, q);
      }
    };
    switch (local.type) {
      case 0:
        lightSamples(std::integral_constant<int, 0>());
        break;
      case 1:
        lightSamples(std::integral_constant<int, 1>());
        break;
      case 2:
        lightSamples(std::integral_constant<int, 2>());
        break;
      default:  // throws at the first used sample
        lightSamples(std::integral_constant<int, -1>());
    }
  }
  for (SLGenSample& sample : patch->samples) {
    const Vector3 c = Add(sample.colour, ambient_);
    sample.colour = {Clamp01(c.x), Clamp01(c.y), Clamp01(c.z)};
  }
}
