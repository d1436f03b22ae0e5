// The lighting of four samples at once, lane by lane as CLGen::CalcLighting
// lights one sample.
#pragma once

#include <emmintrin.h>

#include <cfloat>

#include "plugins/raylet/lgen.h"

namespace lgen {

// Four samples lane by lane: position, normal, and all ones where used.
struct SampleLanes {
  __m128 px, py, pz, nx, ny, nz, used;
};

// CalcLighting of four samples at once for a light of type Type (0..2):
// each lane with the same operations as CalcLighting on its sample alone,
// its branches as masks. Gives the lanes that are used and lit, and their
// colours in *qx, *qy, *qz.
template <int Type>
inline __m128 LightLanes(const SLGenLight& light, const SampleLanes& s, __m128* qx, __m128* qy, __m128* qz) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const __m128 sign = _mm_set1_ps(-0.0f);
  __m128 tx = _mm_sub_ps(s.px, _mm_set1_ps(light.position.x));
  __m128 ty = _mm_sub_ps(s.py, _mm_set1_ps(light.position.y));
  __m128 tz = _mm_sub_ps(s.pz, _mm_set1_ps(light.position.z));
  const bool attenuated = light.attenuationRange > 0.0f;
  __m128 distance = zero;
  if (attenuated || Type != 2)
    distance = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, tx), _mm_mul_ps(ty, ty)), _mm_mul_ps(tz, tz)));
  __m128 a = one;
  if (attenuated) {
    // Attenuation: 0 past the range, falling linearly past its start.
    const __m128 start = _mm_set1_ps(light.attenuationStart), range = _mm_set1_ps(light.attenuationRange);
    const __m128 fall = _mm_sub_ps(one, _mm_div_ps(_mm_sub_ps(distance, start), _mm_sub_ps(range, start)));
    const __m128 inside = _mm_cmpgt_ps(distance, start);
    a = _mm_or_ps(_mm_and_ps(inside, fall), _mm_andnot_ps(inside, one));
    a = _mm_andnot_ps(_mm_cmpgt_ps(distance, range), a);
  }
  __m128 lit = _mm_and_ps(s.used, _mm_cmpnle_ps(a, zero));
  if (Type != 2) {
    // The unit vector to the sample.
    lit = _mm_and_ps(lit, _mm_and_ps(_mm_cmpgt_ps(distance, zero), _mm_cmple_ps(distance, _mm_set1_ps(FLT_MAX))));
    const __m128 inv = _mm_div_ps(one, distance);
    tx = _mm_mul_ps(tx, inv);
    ty = _mm_mul_ps(ty, inv);
    tz = _mm_mul_ps(tz, inv);
  }
  __m128 w, spot = one;
  if (Type == 2) {
    const __m128 dx = _mm_set1_ps(light.direction.x), dy = _mm_set1_ps(light.direction.y),
                 dz = _mm_set1_ps(light.direction.z);
    w = _mm_xor_ps(sign, _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, s.nx), _mm_mul_ps(dy, s.ny)), _mm_mul_ps(dz, s.nz)));
  } else {
    w = _mm_xor_ps(sign, _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, s.nx), _mm_mul_ps(ty, s.ny)), _mm_mul_ps(tz, s.nz)));
  }
  if (Type == 1) {
    const __m128 c = _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, _mm_set1_ps(light.direction.x)),
                                           _mm_mul_ps(ty, _mm_set1_ps(light.direction.y))),
                                _mm_mul_ps(tz, _mm_set1_ps(light.direction.z)));
    const __m128 hotSpot = _mm_set1_ps(light.hotSpot), fallOff = _mm_set1_ps(light.fallOff);
    lit = _mm_and_ps(lit, _mm_cmpgt_ps(c, fallOff));
    const __m128 edge = _mm_sub_ps(one, _mm_div_ps(_mm_sub_ps(hotSpot, c), _mm_sub_ps(hotSpot, fallOff)));
    const __m128 inEdge = _mm_cmplt_ps(c, hotSpot);
    spot = _mm_or_ps(_mm_and_ps(inEdge, edge), _mm_andnot_ps(inEdge, one));
  }
  lit = _mm_and_ps(lit, _mm_cmpgt_ps(w, zero));
  const __m128 k = _mm_mul_ps(_mm_mul_ps(w, spot), a);
  *qx = _mm_mul_ps(_mm_set1_ps(light.colour.x), k);
  *qy = _mm_mul_ps(_mm_set1_ps(light.colour.y), k);
  *qz = _mm_mul_ps(_mm_set1_ps(light.colour.z), k);
  return lit;
}

}  // namespace lgen
