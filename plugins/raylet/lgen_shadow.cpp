// Shadow rays through transparent texels.
#include <algorithm>
#include <cmath>

#include "platform/host/engine.h"
#include "plugins/raylet/bitmaps_cache.h"
#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_vec.h"
#include "shared/ImageLib/raw_image.h"

using namespace lgen;

namespace {

// Transparent layers one ray may pass before it counts as blocked.
constexpr int kMaxLayers = 256;

struct Texel {
  float r, g, b, a;
};

// Pixel (x, y) wrapped into the image: |coordinate| modulo the size.
Texel Fetch(const CRawImage& image, long x, long y) {
  const unsigned w = image.width, h = image.height;
  const size_t col = static_cast<size_t>(std::labs(x)) % w, row = static_cast<size_t>(std::labs(y)) % h;
  const uint8_t* p = image.levels[0][0] + (row * w + col) * 4;
  return {float(p[2]), float(p[1]), float(p[0]), float(p[3])};
}

Texel Mix(const Texel& a, const Texel& b, float f) {  // a x (1 - f) + b x f
  return {a.r * (1 - f) + b.r * f, a.g * (1 - f) + b.g * f, a.b * (1 - f) + b.b * f, a.a * (1 - f) + b.a * f};
}

float Clamp255(float v) { return v > 0.0f ? std::min(v, 255.0f) : 0.0f; }

// Texel position along one axis: |fmod(c, 1) x size| - 0.5. Non-finite
// coordinates read as 0.
float TexelPosition(float c, unsigned size) {
  if (!std::isfinite(c)) c = 0.0f;
  return std::fabs(std::fmod(c, 1.0f) * static_cast<float>(size)) - 0.5f;
}

bool AlphaPasses(int func, unsigned alpha, unsigned ref) {
  switch (func) {
    case 0: return false;
    case 1: return alpha < ref;
    case 2: return alpha == ref;
    case 3: return alpha <= ref;
    case 4: return alpha > ref;
    case 5: return alpha != ref;
    case 6: return alpha >= ref;
    default: return func >= 7;  // negative functions never pass
  }
}

}  // namespace

bool CLGen::SampleTexture(Vector3* light, const STraceSurface* surface, const float* uv) {
  if (!surface) return true;
  const STraceMaterial& material = surface->material;
  if (!material.alphaTest && !material.alphaBlend) return true;
  const CRawImage* image = BitmapsCache::Get(surface);
  if (!image || image->width == 0 || image->height == 0 || !image->levels[0][0]) return true;

  const float x = TexelPosition(uv ? uv[0] : 0.0f, image->width);
  const float y = TexelPosition(uv ? uv[1] : 0.0f, image->height);
  const long x0 = static_cast<long>(x), y0 = static_cast<long>(y);  // towards zero
  const float fx = std::fmod(x, 1.0f), fy = std::fmod(y, 1.0f);
  const Texel top = Mix(Fetch(*image, x0, y0), Fetch(*image, x0 + 1, y0), fx);
  const Texel bottom = Mix(Fetch(*image, x0, y0 + 1), Fetch(*image, x0 + 1, y0 + 1), fx);
  Texel t = Mix(top, bottom, fy);
  // Between -0.5 and 0 the blend extrapolates.
  t = {Clamp255(t.r), Clamp255(t.g), Clamp255(t.b), Clamp255(t.a)};

  const unsigned alpha = static_cast<unsigned>(t.a);
  if (material.alphaTest && !AlphaPasses(material.alphaFunc, alpha, static_cast<unsigned>(material.alphaRef)))
    return false;
  if (!material.alphaBlend) return true;
  if (alpha >= 256) return true;
  if (alpha > 0) {
    const float k = 1.0f - static_cast<float>(alpha) / 256.0f;
    *light = {light->x * t.r / 256.0f * k, light->y * t.g / 256.0f * k, light->z * t.b / 256.0f * k};
  }
  return false;
}

bool CLGen::IsOccluded(const Vector3& L, const Vector3& X, int flag, Vector3* light) const {
  Vector3 direction = Sub(X, L);
  if (!NormalizeSafe(&direction)) direction = {0, 0, 0};
  const Vector3 step = Scale(direction, 0.1f);
  Vector3 start = L;
  for (int layer = 0; layer < kMaxLayers; ++layer) {
    Vector3 hit = X;
    const STraceSurface* surface = nullptr;
    float uv[2] = {0, 0};
    if (!occlusion_(occlusionContext_, &start, &hit, flag, &surface, uv)) return false;
    if (std::fabs(hit.x - start.x) < 0.5f && std::fabs(hit.y - start.y) < 0.5f &&
        std::fabs(hit.z - start.z) < 0.5f)
      return false;  // the start's own surface
    if (SampleTexture(light, surface, uv)) return true;
    const Vector3 next = Add(hit, step);
    // A restart that does not move on along the ray would never end.
    if (!(Dot(Sub(next, start), direction) > 0.0f)) return true;
    start = next;
  }
  return true;
}
