#include <cmath>

#include "plugins/raylet/lgen.h"

namespace {

// trunc(x 255) of a channel; NaN gives 0.
uint8_t ToByte(float channel) {
  if (!(channel > 0.0f)) return 0;
  if (channel >= 1.0f) return 255;
  return static_cast<uint8_t>(channel * 255.0f);
}

void PutTexel(uint8_t* texel, const Vector3& colour) {
  texel[0] = ToByte(colour.z);
  texel[1] = ToByte(colour.y);
  texel[2] = ToByte(colour.x);
}

}  // namespace

void CLGen::BuildPatchImage(SLGenPatch* patch) {
  const int w = patch->width, h = patch->height;
  const int stride = w + 2;
  patch->image.assign(static_cast<size_t>(stride) * (h + 2) * 3, 255);
  if (patch->samples.size() != static_cast<size_t>(w) * h) return;
  auto sample = [&](int row, int col) -> const SLGenSample& {
    return patch->samples[static_cast<size_t>(row) * w + col];
  };
  for (int i = 0; i < h; ++i)
    for (int k = 0; k < w; ++k)
      PutTexel(&patch->image[(static_cast<size_t>(i + 1) * stride + k + 1) * 3], sample(i, k).colour);

  for (int row = 0; row < h + 2; ++row)
    for (int col = 0; col < w + 2; ++col) {
      Vector3 sum{0, 0, 0};
      int used = 0;
      for (int i = row - 2; i <= row; ++i)
        for (int k = col - 2; k <= col; ++k) {
          if (i < 0 || i >= h || k < 0 || k >= w || !sample(i, k).used) continue;
          const Vector3& c = sample(i, k).colour;
          sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
          ++used;
        }
      if (used == 0) continue;
      const float inv = 1.0f / used;
      PutTexel(&patch->image[(static_cast<size_t>(row) * stride + col) * 3],
               Vector3{sum.x * inv, sum.y * inv, sum.z * inv});
    }
}
