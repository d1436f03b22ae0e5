// Sun rays from the sample points of trees and grass patches: how a sample
// is tested and how hits become a lighting byte.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "plugins/rerovide/plugin/debug_line.h"

namespace Rerovide {

// Answers whether the segment from -> to is blocked.
using SegmentTest = std::function<bool(const Vector3& from, const Vector3& to)>;

struct SunRays {
  Vector3 direction;   // L, normalised
  Vector3 nearOffset;  // L x 2500
  Vector3 farOffset;   // L x 100000
};

// False for a zero or non-finite direction; else the two offsets along the
// normalised direction.
bool MakeSunRays(const float direction[3], SunRays* rays);

// Tests P->A, A->P, A->B, B->A (A = P + near, B = A + far) in that order; the
// first blocked one goes to `lines` (when given) and answers true.
bool SampleShadowed(const Vector3& point, const SunRays& rays, const SegmentTest& test,
                    std::vector<DebugLine>* lines);

// trunc((1 - hits / samples) x 255), within 0..255; 255 without samples.
uint8_t TreeLightingByte(int64_t hits, int64_t samples);
// 255 - trunc(hits / samples x 255), within 0..255; 255 without samples.
uint8_t GrassLightingByte(int64_t hits, int64_t samples);

// A vertical grass quad of width w and height h at `position` facing the
// sun, cut into S x S sample cells. A sun straight overhead lays the width
// along x.
struct GrassQuad {
  GrassQuad(const Vector3& position, const Vector3& sun, float w, float h, int samples);
  // The centre of sample cell (i along the width, j up).
  Vector3 Point(int i, int j) const;

  Vector3 corner;
  Vector3 stepW;
  Vector3 stepH;
};

}  // namespace Rerovide
