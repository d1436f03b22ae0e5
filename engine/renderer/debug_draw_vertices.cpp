#include "engine/renderer/debug_draw_vertices.h"

#include <xmmintrin.h>

static_assert(sizeof(SLine) == 28 && offsetof(SLine, to) == 12 && offsetof(SLine, color) == 24,
              "a line's `to` and `color` are its second vertex as they lie");

namespace {

// The first vertex: `from`, then the colour in place of to[0].
__m128 FirstVertex(__m128 head, __m128 tail) {
  return _mm_shuffle_ps(head, _mm_shuffle_ps(head, tail, _MM_SHUFFLE(3, 3, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
}

}  // namespace

void WritePackedLineVertices(uint8_t* vertex, const SLine* lines, size_t count) {
  if (count == 0) return;
  // A line is read as two 16-byte halves: `from` and to[0]; `to` and the colour.
  const auto* in = reinterpret_cast<const float*>(lines);
  auto* out = reinterpret_cast<float*>(vertex);
  if ((reinterpret_cast<uintptr_t>(vertex) & 31) == 0) {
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
