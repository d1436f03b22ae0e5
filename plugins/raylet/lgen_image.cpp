#include <emmintrin.h>

#include <cmath>
#include <vector>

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
  // Cells of three sample rows: a used sample's colour with a count of 1,
  // zeros for unused samples and two cells past either end. Texel (row,
  // col) adds the cells col..col + 2 of sample rows row - 2 .. row in the
  // samples' order; the zeros it adds change no sum.
  struct alignas(16) Cell {
    float rgbn[4];
  };
  const int cellsPerRow = w + 4;
  std::vector<Cell> rows(static_cast<size_t>(cellsPerRow) * 3, Cell{{0, 0, 0, 0}});
  auto cellRow = [&](int i) { return &rows[static_cast<size_t>((i + 3) % 3) * cellsPerRow]; };
  for (int row = 0; row < h + 2; ++row) {
    Cell* fill = cellRow(row);
    for (int k = 0; k < w; ++k) {
      const SLGenSample* s = row < h ? &patch->samples[static_cast<size_t>(row) * w + k] : nullptr;
      fill[k + 2] = s && s->used ? Cell{{s->colour.x, s->colour.y, s->colour.z, 1.0f}} : Cell{{0, 0, 0, 0}};
    }
    const Cell* cells[3] = {cellRow(row - 2), cellRow(row - 1), fill};
    uint8_t* texel = &patch->image[static_cast<size_t>(row) * stride * 3];
    for (int col = 0; col < w + 2; ++col, texel += 3) {
      __m128 sum = _mm_setzero_ps();
      for (const Cell* cell : cells) {
        sum = _mm_add_ps(sum, _mm_load_ps(cell[col].rgbn));
        sum = _mm_add_ps(sum, _mm_load_ps(cell[col + 1].rgbn));
        sum = _mm_add_ps(sum, _mm_load_ps(cell[col + 2].rgbn));
      }
      alignas(16) float total[4];
      _mm_store_ps(total, sum);
      if (total[3] > 0.0f) {
        const float inv = 1.0f / total[3];
        PutTexel(texel, Vector3{total[0] * inv, total[1] * inv, total[2] * inv});
      } else if (row > 0 && row <= h && col > 0 && col <= w) {
        // No used sample around: the sample's own colour.
        PutTexel(texel, patch->samples[static_cast<size_t>(row - 1) * w + col - 1].colour);
      }
    }
  }
}
