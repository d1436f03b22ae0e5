// A segment's own box, widened by far more than the rounding of the slab
// and triangle tests along it: a box apart from it cannot meet the segment.
#pragma once

#include <xmmintrin.h>

namespace editorhost {

class SegmentBounds {
 public:
  // Per axis: min(from, to) - margin and max(from, to) + margin, margin =
  // 1e-3 + 1e-5 x the larger magnitude (the operand order keeps std::min
  // and std::max's answers, NaN included).
  SegmentBounds(float fromX, float fromY, float fromZ, float toX, float toY, float toZ) {
    const __m128 from = _mm_setr_ps(fromX, fromY, fromZ, 0), to = _mm_setr_ps(toX, toY, toZ, 0);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 magnitude = _mm_max_ps(_mm_andnot_ps(sign, to), _mm_andnot_ps(sign, from));
    const __m128 margin = _mm_add_ps(_mm_set1_ps(1e-3f), _mm_mul_ps(_mm_set1_ps(1e-5f), magnitude));
    m_lo = _mm_sub_ps(_mm_min_ps(to, from), margin);
    m_hi = _mm_add_ps(_mm_max_ps(to, from), margin);
  }
  SegmentBounds(const float from[3], const float to[3])
      : SegmentBounds(from[0], from[1], from[2], to[0], to[1], to[2]) {}
  // The box from minimum x, y, z `low` to maximum x, y, z `high`.
  bool Apart(const float low[3], const float high[3]) const {
    const __m128 lo = _mm_setr_ps(low[0], low[1], low[2], 0), hi = _mm_setr_ps(high[0], high[1], high[2], 0);
    return (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(lo, m_hi), _mm_cmplt_ps(hi, m_lo))) & 7) != 0;
  }

 private:
  __m128 m_lo, m_hi;
};

}  // namespace editorhost
