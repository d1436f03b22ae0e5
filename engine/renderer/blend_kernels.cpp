/*
 * Implements the four blend entry points. The plain ones run a scalar loop that builds each
 * vertex's blended matrix with BlendMatrixOf and applies it through BlendPoint and BlendVector.
 * The SSE ones blend whole four-float matrix rows in registers and multiply them out per vertex.
 * Both read records through ReadRecord, which maps out-of-palette bone indices to a zero matrix. A
 * template flag drops the normal work when only positions are blended.
 */
#include "engine/renderer/blend_kernels.h"

#include <xmmintrin.h>

#include <cstring>

namespace {

// All-zero matrix used for any bone index at or past paletteCount, so that bone adds nothing
// whatever its weight.
const Matrix4 kNoBone = {};

struct SRecord {
  const Matrix4* first;
  const Matrix4* second;
  float a, b;
};

inline SRecord ReadRecord(const Matrix4* palette, unsigned paletteCount, const uint8_t* record) {
  uint16_t w[2];
  // The weights are copied with memcpy because the record may be unaligned. They are read in host
  // byte order.
  std::memcpy(w, record + 4, sizeof w);
  const unsigned i = record[0], j = record[1];
  // Weights are scaled but not normalised: 16384 and 49152 give a = 0.5 and b = 1.5, used as they
  // stand.
  return {i < paletteCount ? &palette[i] : &kNoBone, j < paletteCount ? &palette[j] : &kNoBone,
          float(w[0]) * (1.0f / 32768.0f), float(w[1]) * (1.0f / 32768.0f)};
}

template <bool kNormals>
void BlendScalar(const Matrix4* palette, const uint8_t* records, const float* srcP, float* dstP, const float* srcN,
                 float* dstN, unsigned count, unsigned paletteCount) {
  SBlendMatrix b;
  // Each step moves records by the 12-byte record size and the vertex arrays by three floats.
  for (unsigned v = 0; v < count; ++v, records += r_BLEND_RECORD_SIZE) {
    BlendMatrixOf(palette, paletteCount, records, &b);
    BlendPoint(b, srcP + 3 * v, dstP + 3 * v);
    if (kNormals) BlendVector(b, srcN + 3 * v, dstN + 3 * v);
  }
}

// Stores x, y, z of `v`; `whole` allows a 16-byte store whose fourth float
// lands on the next vertex, which is written after this one.
inline void Store3(float* out, __m128 v, bool whole) {
  if (whole) {
    _mm_storeu_ps(out, v);
  } else {
    // Writes x and y as one 8-byte store, then z from the upper half, staying within the vertex's
    // three floats.
    _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
    _mm_store_ss(out + 2, _mm_movehl_ps(v, v));
  }
}

template <bool kNormals>
void BlendSSE(const Matrix4* palette, const uint8_t* records, const float* srcP, float* dstP, const float* srcN,
              float* dstN, unsigned count, unsigned paletteCount) {
  for (unsigned v = 0; v < count; ++v, records += r_BLEND_RECORD_SIZE) {
    const SRecord rec = ReadRecord(palette, paletteCount, records);
    const __m128 a = _mm_set1_ps(rec.a);
    const __m128 b = _mm_set1_ps(rec.b);
    const float* pi = &rec.first->m[0][0];
    const float* pj = &rec.second->m[0][0];
    // Each r is a full blended row, fourth column included. The stores then drop that column or
    // let the next vertex overwrite it.
    const __m128 r0 = _mm_add_ps(_mm_mul_ps(a, _mm_loadu_ps(pi)), _mm_mul_ps(b, _mm_loadu_ps(pj)));
    const __m128 r1 = _mm_add_ps(_mm_mul_ps(a, _mm_loadu_ps(pi + 4)), _mm_mul_ps(b, _mm_loadu_ps(pj + 4)));
    const __m128 r2 = _mm_add_ps(_mm_mul_ps(a, _mm_loadu_ps(pi + 8)), _mm_mul_ps(b, _mm_loadu_ps(pj + 8)));
    const __m128 r3 = _mm_add_ps(_mm_mul_ps(a, _mm_loadu_ps(pi + 12)), _mm_mul_ps(b, _mm_loadu_ps(pj + 12)));
    // Only the last vertex needs the narrow store. Earlier ones may spill their fourth float onto
    // the next vertex's x, which that vertex's own store then overwrites.
    const bool whole = v + 1 < count;
    const float* p = srcP + 3 * v;
    // x·r0 + y·r1 + z·r2 + r3, the row-vector product with w = 1.
    __m128 out = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(p[0]), r0), _mm_mul_ps(_mm_set1_ps(p[1]), r1)),
                                       _mm_mul_ps(_mm_set1_ps(p[2]), r2)),
                            r3);
    Store3(dstP + 3 * v, out, whole);
    if (kNormals) {
      const float* n = srcN + 3 * v;
      // Normals leave out r3, so the translation does not move them.
      out = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(n[0]), r0), _mm_mul_ps(_mm_set1_ps(n[1]), r1)),
                       _mm_mul_ps(_mm_set1_ps(n[2]), r2));
      Store3(dstN + 3 * v, out, whole);
    }
  }
}

}  // namespace

void BlendMatrixOf(const Matrix4* palette, unsigned paletteCount, const uint8_t* record, SBlendMatrix* out) {
  const SRecord rec = ReadRecord(palette, paletteCount, record);
  // Only columns 0-2 of each bone are blended; column 3 is ignored.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) out->r[r][c] = rec.a * rec.first->m[r][c] + rec.b * rec.second->m[r][c];
}

void BlendPositionsNormals(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                           float* dstPositions, const float* srcNormals, float* dstNormals, unsigned count,
                           unsigned paletteCount) {
  BlendScalar<true>(palette, blendRecords, srcPositions, dstPositions, srcNormals, dstNormals, count, paletteCount);
}

void BlendPositions(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                    float* dstPositions, unsigned count, unsigned paletteCount) {
  BlendScalar<false>(palette, blendRecords, srcPositions, dstPositions, nullptr, nullptr, count, paletteCount);
}

void BlendPositionsNormalsSSE(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                              float* dstPositions, const float* srcNormals, float* dstNormals, unsigned count,
                              unsigned paletteCount) {
  BlendSSE<true>(palette, blendRecords, srcPositions, dstPositions, srcNormals, dstNormals, count, paletteCount);
}

void BlendPositionsSSE(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                       float* dstPositions, unsigned count, unsigned paletteCount) {
  BlendSSE<false>(palette, blendRecords, srcPositions, dstPositions, nullptr, nullptr, count, paletteCount);
}
