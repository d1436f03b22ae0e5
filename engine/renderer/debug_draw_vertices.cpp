#include "engine/renderer/debug_draw_vertices.h"

#include <immintrin.h>

static_assert(sizeof(SLine) == 28 && offsetof(SLine, to) == 12 && offsetof(SLine, color) == 24,
              "a line's `to` and `color` are its second vertex as they lie");

namespace {

// The first vertex: `from`, then the colour in place of to[0].
__m128 FirstVertex(__m128 head, __m128 tail) {
  return _mm_shuffle_ps(head, _mm_shuffle_ps(head, tail, _MM_SHUFFLE(3, 3, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
}

// With AVX2 each line but the last is read as 32 bytes (the line and the
// next line's first float) and put in vertex order by one permutation; a
// destination 16 bytes past a 32-byte boundary takes each line's second
// vertex with the next line's first (the next colour blended in), so every
// store is 32 bytes from a boundary. Returns the lines whose vertices were
// all stored (on the second form, all but the first line's first vertex).
__attribute__((target("avx2"))) size_t WriteLinesAvx2(float* out, const float* in, size_t count, bool aligned) {
  size_t i = 0;
  if (aligned) {
    const __m256i order = _mm256_setr_epi32(0, 1, 2, 6, 3, 4, 5, 6);
    for (; i + 1 < count; ++i, in += 7, out += 8)
      _mm256_store_ps(out, _mm256_permutevar8x32_ps(_mm256_loadu_ps(in), order));
    return i;
  }
  // From in + 3: `to`, the colour, the next `from` and the next to[0].
  const __m256i order = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 3);
  for (; i + 1 < count; ++i, in += 7, out += 8) {
    const __m256 pair = _mm256_permutevar8x32_ps(_mm256_loadu_ps(in + 3), order);
    _mm256_store_ps(out + 4, _mm256_blend_ps(pair, _mm256_broadcast_ss(in + 13), 0x80));
  }
  return i;
}

bool HasAvx2() {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2;
}

}  // namespace

void WritePackedLineVertices(uint8_t* vertex, const SLine* lines, size_t count) {
  if (count == 0) return;
  // A line is read as two 16-byte halves: `from` and to[0]; `to` and the colour.
  const auto* in = reinterpret_cast<const float*>(lines);
  auto* out = reinterpret_cast<float*>(vertex);
  const uintptr_t boundary = reinterpret_cast<uintptr_t>(vertex) & 31;
  if ((boundary == 0 || boundary == 16) && HasAvx2()) {
    if (boundary == 16) _mm_storeu_ps(out, FirstVertex(_mm_loadu_ps(in), _mm_loadu_ps(in + 3)));
    const size_t done = WriteLinesAvx2(out, in, count, boundary == 0);
    in += 7 * done, out += 8 * done;
    // The last line (its second vertex alone on the second form).
    const __m128 tail = _mm_loadu_ps(in + 3);
    if (boundary == 0) _mm_storeu_ps(out, FirstVertex(_mm_loadu_ps(in), tail));
    _mm_storeu_ps(out + 4, tail);
    return;
  }
  if (boundary == 0) {
    for (size_t i = 0; i < count; ++i, in += 7, out += 8) {
      const __m128 tail = _mm_loadu_ps(in + 3);
      _mm_storeu_ps(out, FirstVertex(_mm_loadu_ps(in), tail));
      _mm_storeu_ps(out + 4, tail);
    }
    return;
  }
  // Stores go in pairs from 32-byte boundaries (twice as fast as pairs across
  // them): the first vertex alone, then each line's second vertex with the
  // next line's first, then the last vertex alone.
  __m128 tail = _mm_loadu_ps(in + 3);
  _mm_storeu_ps(out, FirstVertex(_mm_loadu_ps(in), tail));
  for (size_t i = 1; i < count; ++i) {
    in += 7;
    out += 8;
    const __m128 next = _mm_loadu_ps(in + 3);
    _mm_storeu_ps(out - 4, tail);
    _mm_storeu_ps(out, FirstVertex(_mm_loadu_ps(in), next));
    tail = next;
  }
  _mm_storeu_ps(out + 4, tail);
}
