#include "plugins/rerovide/lighting/plant_lighting.h"

#include <cmath>

namespace Rerovide {

namespace {

Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Times(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

uint8_t ClampByte(double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint8_t>(value);
}

}  // namespace

bool MakeSunRays(const float direction[3], SunRays* rays) {
  const double x = direction[0], y = direction[1], z = direction[2];
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0) || !std::isfinite(length)) return false;
  const Vector3 sun{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
  rays->direction = sun;
  rays->nearOffset = Times(sun, 2500.0f);
  rays->farOffset = Times(sun, 100000.0f);
  return true;
}

bool SampleShadowed(const Vector3& point, const SunRays& rays, const SegmentTest& test,
                    std::vector<DebugLine>* lines) {
  const Vector3 a = Plus(point, rays.nearOffset);
  const Vector3 b = Plus(a, rays.farOffset);
  const Vector3 segments[4][2] = {{point, a}, {a, point}, {a, b}, {b, a}};
  for (const auto& segment : segments) {
    if (!test(segment[0], segment[1])) continue;
    if (lines) lines->push_back(DebugLine{segment[0], segment[1]});
    return true;
  }
  return false;
}

uint8_t TreeLightingByte(int64_t hits, int64_t samples) {
  if (samples <= 0) return 255;
  return ClampByte(std::trunc((1.0 - static_cast<double>(hits) / static_cast<double>(samples)) * 255.0));
}

uint8_t GrassLightingByte(int64_t hits, int64_t samples) {
  if (samples <= 0) return 255;
  return ClampByte(255.0 - std::trunc(static_cast<double>(hits) / static_cast<double>(samples) * 255.0));
}

GrassQuad::GrassQuad(const Vector3& position, const Vector3& sun, float w, float h, int samples) {
  const float count = static_cast<float>(samples < 1 ? 1 : samples);
  const Vector3 side = Times(Vector3{-sun.z, 0, sun.x}, w / 2);
  const float sideLength = std::sqrt(side.x * side.x + side.z * side.z);
  const Vector3 across = sideLength < 1e-6f ? Vector3{1, 0, 0} : Times(side, 1.0f / sideLength);
  corner = Plus(position, Times(side, -1.0f));
  stepW = Times(across, w / count);
  stepH = Vector3{0, h / count, 0};
}

Vector3 GrassQuad::Point(int i, int j) const {
  return Plus(Plus(corner, Times(stepW, static_cast<float>(i) + 0.5f)), Times(stepH, static_cast<float>(j) + 0.5f));
}

}  // namespace Rerovide
