/*
 * Doubles or halves the side of a square height map. IncreaseResolution keeps every old vertex at
 * an even index and fills the vertices between them with means. DecreaseResolution samples the old
 * map bilinearly. Both leave `*result` unset when they refuse, and that empty result is what their
 * caller checks for.
 */
#include <cmath>

#include "plugins/landrik/heightmap/height_map_data.h"
#include "shared/log/log.h"

namespace Landrik {

void IncreaseResolution(const SHeightMapData* source, std::unique_ptr<SHeightMapData>* result) {
  if (!source || source->side == 0) {
    Console_Printf("[IPluginImpl::IncreaseResolution] no src data\n");
    return;
  }
  if (!result) {
    Console_Printf("[IPluginImpl::IncreaseResolution] no dst data\n");
    return;
  }
  const unsigned n = source->side, m = 2 * n - 1;
  auto out = std::make_unique<SHeightMapData>(m);
  for (unsigned r = 0; r < m; ++r) {
    // An odd row sits between old rows r0 and r0 + 1. For example, growing from 3 to 5, row 1 lies
    // between old rows 0 and 1, and point (1, 1) is the mean of the four corners around it.
    const unsigned r0 = r / 2, r1 = r % 2 ? r0 + 1 : r0;
    float* row = &out->heights[size_t{r} * m];
    for (unsigned j = 0; j < m; ++j) {
      const unsigned c0 = j / 2, c1 = j % 2 ? c0 + 1 : c0;
      if (c0 == c1 && r0 == r1)
        row[j] = source->At(c0, r0);
      else if (r0 == r1)
        row[j] = (source->At(c0, r0) + source->At(c1, r0)) * 0.5f;
      else if (c0 == c1)
        row[j] = (source->At(c0, r0) + source->At(c0, r1)) * 0.5f;
      else
        row[j] = (source->At(c0, r0) + source->At(c1, r0) + source->At(c0, r1) + source->At(c1, r1)) * 0.25f;
    }
  }
  *result = std::move(out);
}

void DecreaseResolution(const SHeightMapData* source, std::unique_ptr<SHeightMapData>* result) {
  if (!source || source->side == 0) {
    Console_Printf("[IPluginImpl::DecreaseResolution] no src data\n");
    return;
  }
  if (!result) {
    Console_Printf("[IPluginImpl::DecreaseResolution] no dst data\n");
    return;
  }
  const unsigned n = source->side, m = (n - 1) / 2 + 1;
  // Refused sizes leave `*result` untouched.
  if (m < kMinHeightMapSide) {
    Console_Printf(
        "[IPluginImpl::DecreaseResolution] cannot set resolution to %d - terrain does not support such resolution.\n",
        static_cast<int>(m));
    return;
  }
  const float scale = static_cast<float>(n) / static_cast<float>(m);
  const unsigned last = n - 1;
  // Columns and rows sample alike: their neighbours and weights once.
  struct Sample {
    unsigned a, b;
    float t;
  };
  std::vector<Sample> samples(m);
  for (unsigned j = 0; j < m; ++j) {
    // Each new sample is taken at the centre of its cell, scaled back to the old map. Going from
    // 65 to 33, j = 32 lands at 64.015. Its whole part is 64, the last index, so a and b are both
    // 64 and t is 0.015.
    const float position = (static_cast<float>(j) + 0.5f) * scale;
    const unsigned whole = static_cast<unsigned>(position);
    // Both neighbours are clamped to the last index, so no lookup reads past the edge.
    samples[j] = Sample{whole < last ? whole : last, whole + 1 < last ? whole + 1 : last,
                        position - static_cast<float>(whole)};
  }
  auto out = std::make_unique<SHeightMapData>(m);
  for (unsigned r = 0; r < m; ++r) {
    const Sample& row = samples[r];
    const float* top = &source->heights[size_t{row.a} * n];
    const float* bottom = &source->heights[size_t{row.b} * n];
    float* target = &out->heights[size_t{r} * m];
    for (unsigned j = 0; j < m; ++j) {
      const Sample& column = samples[j];
      target[j] = (1.0f - row.t) * ((1.0f - column.t) * top[column.a] + column.t * top[column.b]) +
                  row.t * ((1.0f - column.t) * bottom[column.a] + column.t * bottom[column.b]);
    }
  }
  *result = std::move(out);
}

}  // namespace Landrik
