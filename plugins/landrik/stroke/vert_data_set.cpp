/*
 * Builds the grid vertices a brush step works on and weights them from a brush bitmap. A box is
 * turned into a range of grid indices; its vertices become candidates, and those whose height in a
 * buffer is 0 or more move into the valid list with that height. GetDataFromBitmap samples the
 * bitmap bilinearly at each valid vertex, adds hardness, clamps and scales by power. Weigh relies
 * on valid vertices being grouped into runs of equal z: each run shares one row sample, columns
 * keep their blends between runs, and a run over consecutive columns is weighed four lanes at a
 * time.
 */
#include "plugins/landrik/stroke/vert_data_set.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include <emmintrin.h>

#include "platform/host/engine.h"
#include "plugins/landrik/brush/landrik_bitmap.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/log/log.h"

namespace Landrik {
namespace {

// The grid index range [first, last] of `low`..`high` scaled by `inverse`,
// within 0..cells; false when it is empty or not a number.
bool IndexRange(float low, float high, float inverse, unsigned cells, int* first, int* last) {
  // Only indices whose position lies inside low..high are kept: with inverse 0.5, low 3 and high 9
  // give ceil(1.5) = 2 to trunc(4.5) = 4.
  const float from = std::ceil(low * inverse);
  const float to = std::trunc(high * inverse);
  // The negated comparison also rejects NaN bounds.
  if (!(from <= to)) return false;
  const float top = static_cast<float>(cells);
  // A range wholly outside 0..cells fails; one that overlaps is clamped to it.
  if (to < 0.0f || from > top) return false;
  *first = static_cast<int>(from < 0.0f ? 0.0f : from);
  *last = static_cast<int>(to > top ? top : to);
  return *first <= *last;
}

// The two neighbours along one bitmap axis and the upper one's weight; false
// for an offset that is no finite number.
inline bool Neighbours(float offset, int half, int count, int* lower, int* upper, float* upperWeight) {
  // A position is half + offset in bitmap pixels, and lower and upper are the pixels around it.
  if (!std::isfinite(offset)) return false;
  // Beyond `limit` every index clamps to the same edge, whatever the weight.
  const float limit = static_cast<float>(count) + 1.0f;
  // With half 8 and offset 2.25, lower is 10, upper 11 and the upper weight 0.25.
  if (offset > 0.0f) {
    const int whole = static_cast<int>(offset < limit ? offset : limit);
    *lower = half + whole;
    *upper = *lower + 1;
    *upperWeight = offset - static_cast<float>(whole);
  } else {
    // With half 8 and offset -2.25, upper is 6, lower 5 and the upper weight 0.75, the same
    // bilinear split of position 5.75.
    const float magnitude = -offset;
    const int whole = static_cast<int>(magnitude < limit ? magnitude : limit);
    *upper = half - whole;
    *lower = *upper - 1;
    *upperWeight = 1.0f - (magnitude - static_cast<float>(whole));
  }
  // Indices past the bitmap are clamped to its edge pixels.
  auto clamp = [count](int i) { return i < 0 ? 0 : (i > count - 1 ? count - 1 : i); };
  *lower = clamp(*lower);
  *upper = clamp(*upper);
  return true;
}

// A vertex's weight from the blends of its two bitmap rows along x, the
// row weights, hardness and power.
inline float Weight(float top, float bottom, float rowU, float rowT, float hardness, float power) {
  // For 8-bit samples and weights summing to 1, b lies in 0..1.
  const float b = (rowU * top + rowT * bottom) / 255.0f;
  float weight = b;
  // A blend under 0.0001 in size skips hardness, so near-black pixels stay near 0: b 0.5 with
  // hardness 0.3 and power 2 gives 1.6, while hardness 0.7 clamps to 1 and gives 2.
  if (std::fabs(b) >= 0.0001f) {
    weight = b + hardness;
    weight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
  }
  return weight * power;
}

// Weight for `count` vertices from consecutive blends, four at a time with
// the same operations lane by lane.
void WeighRun(const float* top, const float* bottom, size_t count, float rowU, float rowT, float hardness,
              float power, SVertData* out) {
  const __m128 u = _mm_set1_ps(rowU), t = _mm_set1_ps(rowT), hard = _mm_set1_ps(hardness);
  const __m128 scale = _mm_set1_ps(power), grey = _mm_set1_ps(255.0f), least = _mm_set1_ps(0.0001f);
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
  // Clearing the sign bit with this mask gives the absolute value of each lane.
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  size_t i = 0;
  // Each group of four mirrors Weight; the remainder after the last full group goes through the
  // scalar version.
  for (; i + 4 <= count; i += 4) {
    const __m128 b =
        _mm_div_ps(_mm_add_ps(_mm_mul_ps(u, _mm_loadu_ps(top + i)), _mm_mul_ps(t, _mm_loadu_ps(bottom + i))), grey);
    // b + hardness clamped into 0..1 (a NaN stays), where |b| >= 0.0001.
    const __m128 raised = _mm_add_ps(b, hard);
    // Lanes above 1 take 1, the rest keep raised; comparisons with NaN are false, so a NaN lane
    // passes through both clamps as in Weight.
    const __m128 above = _mm_cmpgt_ps(raised, one);
    const __m128 capped = _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, raised));
    const __m128 clamped = _mm_andnot_ps(_mm_cmplt_ps(raised, zero), capped);
    // Lanes whose blend is under 0.0001 in size keep b itself instead of the clamped value.
    const __m128 strong = _mm_cmpge_ps(_mm_and_ps(b, magnitude), least);
    alignas(16) float weights[4];
    _mm_store_ps(weights, _mm_mul_ps(_mm_or_ps(_mm_and_ps(strong, clamped), _mm_andnot_ps(strong, b)), scale));
    out[i].weight = weights[0];
    out[i + 1].weight = weights[1];
    out[i + 2].weight = weights[2];
    out[i + 3].weight = weights[3];
  }
  for (; i < count; ++i) out[i].weight = Weight(top[i], bottom[i], rowU, rowT, hardness, power);
}

}  // namespace

void CVertDataSet::Reset() {
  initialized = false;
  candidates.clear();
  valid.clear();
}

bool CVertDataSet::Initialize(IEngineTerrain* newTerrain, const MinMaxBox* box) {
  Reset();
  terrain = newTerrain;
  if (!terrain) {
    Log_Printf("[CVertDataSet::Initialize] no terrain\n");
    return false;
  }
  // A null box lists nothing, because Span refuses it.
  FillVertsList(&candidates, box);
  initialized = true;
  return true;
}

bool CVertDataSet::Span(const MinMaxBox* box, SGridSpan* out) {
  if (!terrain || !box) return false;
  Vector3 size;
  terrain->GetSize(&size);
  const unsigned nx = static_cast<unsigned>(terrain->GetCellCountX());
  const unsigned nz = static_cast<unsigned>(terrain->GetCellCountZ());
  if (nx == 0 || nz == 0) return false;
  // The cell size is the absolute extent over the cell count: 100 units over 50 cells gives 2, and
  // the index range uses its inverse 0.5.
  out->hx = std::fabs(size.x) / static_cast<float>(nx);
  out->hz = std::fabs(size.z) / static_cast<float>(nz);
  return IndexRange(box->min.x, box->max.x, 1.0f / out->hx, nx, &out->x0, &out->x1) &&
         IndexRange(box->min.z, box->max.z, 1.0f / out->hz, nz, &out->z0, &out->z1);
}

void CVertDataSet::FillVertsList(std::vector<SVertData>* list, const MinMaxBox* box) {
  if (!list) {
    Log_Printf("[CVertDataSet::FillVertsList] no verts list\n");
    return;
  }
  SGridSpan s;
  if (!Span(box, &s)) return;
  // The reservation adds to the list's current size, since vertices are appended.
  list->reserve(list->size() + static_cast<size_t>(s.x1 - s.x0 + 1) * static_cast<size_t>(s.z1 - s.z0 + 1));
  for (int iz = s.z0; iz <= s.z1; ++iz)
    for (int ix = s.x0; ix <= s.x1; ++ix)
      list->push_back(SVertData{static_cast<float>(ix) * s.hx, 0.0f, static_cast<float>(iz) * s.hz, ix, iz, 0.0f});
}

bool CVertDataSet::InitializeFrom(IEngineTerrain* newTerrain, const MinMaxBox* box, const float* buffer, int sizeX,
                                  int sizeZ) {
  // Initialize with no box empties the lists without listing anything; the loop below lists the
  // box itself.
  if (!Initialize(newTerrain, nullptr)) return false;
  SGridSpan s;
  // Without a buffer, or when the span reaches past the buffer, it falls back to listing
  // candidates and resolving them with SetData.
  if (!buffer || !Span(box, &s) || s.x1 >= sizeX || s.z1 >= sizeZ) {
    FillVertsList(&candidates, box);
    SetData(&buffer, sizeX, sizeZ);
    return true;
  }
  valid.reserve(static_cast<size_t>(s.x1 - s.x0 + 1) * static_cast<size_t>(s.z1 - s.z0 + 1));
  for (int iz = s.z0; iz <= s.z1; ++iz) {
    const float z = static_cast<float>(iz) * s.hz;
    const float* row = buffer + static_cast<size_t>(sizeX) * static_cast<size_t>(iz);
    for (int ix = s.x0; ix <= s.x1; ++ix) {
      const float h = row[ix];
      // Row by row, a vertex with a height of 0 or more becomes valid with that height and the
      // rest stay candidates, in grid order.
      if (h >= 0.0f)
        valid.push_back(SVertData{static_cast<float>(ix) * s.hx, h, z, ix, iz, 0.0f});
      else
        candidates.push_back(SVertData{static_cast<float>(ix) * s.hx, 0.0f, z, ix, iz, 0.0f});
    }
  }
  return true;
}

void CVertDataSet::SetData(const float* const* buffer, int sizeX, int sizeZ) {
  if (!buffer || !*buffer) {
    Log_Printf("[CVertDataSet::SetData] no buffer\n");
    return;
  }
  const float* data = *buffer;
  // Reserving for every candidate means the push_back calls below do not reallocate.
  valid.reserve(valid.size() + candidates.size());
  size_t kept = 0;
  // Candidates that stay are compacted to the front in their old order, and the tail is cut off
  // after the loop.
  for (size_t i = 0; i < candidates.size(); ++i) {
    SVertData v = candidates[i];
    bool stays = true;
    // Indices past the buffer are logged and kept; negative ones are kept without a log.
    if (v.ix >= sizeX) {
      Log_Printf("[CVertDataSet::SetData] v.x >= iBufferSizeX\n");
    } else if (v.iz >= sizeZ) {
      Log_Printf("[CVertDataSet::SetData] v.y >= iBufferSizeZ\n");
    } else if (v.ix >= 0 && v.iz >= 0) {
      const float h = data[static_cast<size_t>(v.ix) + static_cast<size_t>(sizeX) * static_cast<size_t>(v.iz)];
      if (h >= 0.0f) {
        v.y = h;
        valid.push_back(v);
        stays = false;
      }
    }
    if (stays) candidates[kept++] = v;
  }
  candidates.resize(kept);
}

void CVertDataSet::GetDataFromBitmap(const Vector3* center, float extent, ILandrikBitmap* bitmap, float power,
                                     float hardness) {
  // On a missing bitmap or centre, or an extent under 0.000001 in size, every valid weight is set
  // to 0 so no stale weight stays.
  if (!bitmap || !center || std::fabs(extent) < 0.000001f) {
    Log_Printf(bitmap ? "[CVertDataSet::GetDataFromBitmap] extent is 0\n"
                      : "[CVertDataSet::GetDataFromBitmap] no bitmap\n");
    for (SVertData& v : valid) v.weight = 0.0f;
    return;
  }
  const int w = bitmap->GetXSize(), h = bitmap->GetYSize();
  if (w <= 0 || h <= 0) {
    for (SVertData& v : valid) v.weight = 0.0f;
    return;
  }
  // Offsets are position differences times the bitmap side times k, so the extent spans the
  // bitmap's full width and height.
  const float k = 1.0f / extent;
  // An 8-bit image of the bitmap's size is read directly, anything else
  // through GetPoint.
  const CRawImage* image = bitmap->GetImage();
  // The direct read indexes the first level row by row as r * w + c.
  const uint8_t* pixels = image && image->format == IMG_L8 && image->width == static_cast<unsigned>(w) &&
                                  image->height == static_cast<unsigned>(h)
                              ? image->levels[0][0]
                              : nullptr;
  if (pixels)
    Weigh(*center, k, w, h, power, hardness, [pixels, w](int c, int r) {
      return static_cast<float>(pixels[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)]);
    });
  else
    Weigh(*center, k, w, h, power, hardness,
          [bitmap](int c, int r) { return static_cast<float>(bitmap->GetPoint(c, r)); });
}

template <class Point>
void CVertDataSet::Weigh(const Vector3& center, float k, int w, int h, float power, float hardness, Point point) {
  // With w 64, extent 32 and a vertex 4 units right of the centre, the offset is 64 * 4 / 32 = 8
  // pixels from halfW 32, between pixels 40 and 41.
  const int halfW = w / 2, halfH = h / 2;
  // Vertices of one grid column share their column samples and those of one
  // row their row samples: each is worked out once a step.
  int minIx = INT_MAX, maxIx = INT_MIN;
  for (const SVertData& v : valid) minIx = std::min(minIx, v.ix), maxIx = std::max(maxIx, v.ix);
  const size_t columns = valid.empty() ? 0 : static_cast<size_t>(static_cast<long long>(maxIx) - minIx + 1);
  // Columns are indexed by ix - minIx; when the column span is larger than the number of vertices,
  // no cache is kept and each vertex is sampled on its own; assign also resets every cached sample
  // each call.
  m_columns.assign(columns <= valid.size() ? columns : 0, SAxisSample());
  m_top.resize(m_columns.size());
  m_bottom.resize(m_columns.size());
  auto sample = [](float position, float offset, int half, int count, SAxisSample* out) {
    out->ok = Neighbours(offset, half, count, &out->lower, &out->upper, &out->t);
    out->u = 1.0f - out->t;
    out->filled = true;
    out->position = position;
  };
  // Runs of vertices in one grid row share the row sample.
  SAxisSample row;
  SVertData* v = valid.data();
  SVertData* const end = v + valid.size();
  // A run is the consecutive vertices with the same z; the row sample is recomputed only when z
  // differs from the last one.
  while (v != end) {
    const float z = v->z;
    SVertData* runEnd = v + 1;
    while (runEnd != end && runEnd->z == z) ++runEnd;
    if (!row.filled || row.position != z) sample(z, static_cast<float>(h) * (z - center.z) * k, halfH, h, &row);
    // A row with no valid sample weighs its whole run 0.
    if (!row.ok) {
      for (; v != runEnd; ++v) v->weight = 0.0f;
      continue;
    }
    const int r0 = row.lower, r1 = row.upper;
    const float rowU = row.u, rowT = row.t;
    if (m_columns.empty()) {
      for (; v != runEnd; ++v) {
        SAxisSample column;
        sample(v->x, static_cast<float>(w) * (v->x - center.x) * k, halfW, w, &column);
        v->weight = column.ok ? Weight(column.u * point(column.lower, r0) + column.t * point(column.upper, r0),
                                       column.u * point(column.lower, r1) + column.t * point(column.upper, r1), rowU,
                                       rowT, hardness, power)
                              : 0.0f;
      }
      continue;
    }
    // Each column keeps its blends along the bitmap rows r0 and r1 while
    // the rows stay; a run over consecutive columns, all inside the
    // bitmap, then takes them side by side.
    SVertData* const first = v;
    const size_t firstColumn = static_cast<size_t>(v->ix - minIx);
    size_t expected = firstColumn;
    bool consecutive = true;
    for (; v != runEnd; ++v, ++expected) {
      const size_t c = static_cast<size_t>(v->ix - minIx);
      SAxisSample* column = &m_columns[c];
      // A column sampled anew has its blends marked stale by r0 = -1, so they are recomputed for
      // the current rows.
      if (!column->filled || column->position != v->x) {
        sample(v->x, static_cast<float>(w) * (v->x - center.x) * k, halfW, w, column);
        column->r0 = -1;
      }
      // The run can take the vector path only when all its columns are valid and follow one
      // another from firstColumn, so m_top and m_bottom line up with the vertices.
      consecutive &= column->ok & (c == expected);
      // Blends for the same rows r0 and r1 are reused from an earlier run.
      if (!column->ok || (column->r0 == r0 && column->r1 == r1)) continue;
      m_top[c] = column->u * point(column->lower, r0) + column->t * point(column->upper, r0);
      m_bottom[c] = column->u * point(column->lower, r1) + column->t * point(column->upper, r1);
      column->r0 = r0, column->r1 = r1;
    }
    if (consecutive) {
      WeighRun(&m_top[firstColumn], &m_bottom[firstColumn], static_cast<size_t>(runEnd - first), rowU, rowT,
               hardness, power, first);
      continue;
    }
    // Otherwise vertex by vertex: a column met twice may have been sampled
    // again for another position.
    for (v = first; v != runEnd; ++v) {
      const size_t c = static_cast<size_t>(v->ix - minIx);
      SAxisSample* column = &m_columns[c];
      if (!column->filled || column->position != v->x) {
        sample(v->x, static_cast<float>(w) * (v->x - center.x) * k, halfW, w, column);
        column->r0 = -1;
      }
      if (!column->ok) {
        v->weight = 0.0f;
        continue;
      }
      // Blends are recomputed here whenever the column's rows differ from the current ones.
      if (column->r0 != r0 || column->r1 != r1) {
        m_top[c] = column->u * point(column->lower, r0) + column->t * point(column->upper, r0);
        m_bottom[c] = column->u * point(column->lower, r1) + column->t * point(column->upper, r1);
        column->r0 = r0, column->r1 = r1;
      }
      v->weight = Weight(m_top[c], m_bottom[c], rowU, rowT, hardness, power);
    }
  }
}

MinMaxBox CVertDataSet::GetExtentsFromVerts(const std::vector<SVertData>* list) {
  if (!list) {
    Log_Printf("[CVertDataSet::GetExtentsFromVerts] no verts list\n");
    return MinMaxBox{{-1, -1, -1}, {-1, -1, -1}};
  }
  // Both a null and an empty list give -1 in all six values rather than the empty extents.
  if (list->empty()) return MinMaxBox{{-1, -1, -1}, {-1, -1, -1}};
  MinMaxBox box = EmptyExtents();
  for (const SVertData& v : *list) ExtendExtents(&box, v);
  return box;
}

}  // namespace Landrik
