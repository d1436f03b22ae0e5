// Sample placement: every texel of a patch's grid on the first face of the
// patch that holds its point. Vector code works lane by lane with the same
// operations, in the same order, as the plain arithmetic of lgen_vec.h.
#include <emmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_vec.h"

using namespace lgen;

namespace {

// x, y, z and an unused fourth lane.
struct alignas(16) Float4 {
  float v[4];
};

Float4 Padded(const Vector3& v) { return {{v.x, v.y, v.z, 0.0f}}; }
__m128 Load(const Float4& f) { return _mm_load_ps(f.v); }

Vector3 Store(__m128 v) {
  alignas(16) float f[4];
  _mm_store_ps(f, v);
  return {f[0], f[1], f[2]};
}

// Dot(a, b) in lane 0.
__m128 Dot3(__m128 a, __m128 b) {
  const __m128 p = _mm_mul_ps(a, b);
  return _mm_add_ss(_mm_add_ss(p, _mm_shuffle_ps(p, p, 1)), _mm_movehl_ps(p, p));
}

float Get(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The faces of a patch as placement tests them: the box of the projected
// corners widened by 0.001, corners along S and T, and buckets of a grid
// over the patch that list, in face order, the faces whose S/T box touches
// them. A sample takes the first face, in face order, that holds it; only
// faces whose box holds the point can, so its bucket's list suffices. A face
// without area along S/T holds nothing and is left out of the lists.
class FaceLocator {
 public:
  explicit FaceLocator(const SLGenPatch& patch) {
    centre_ = patch.centre;
    axisS_ = patch.axisS;
    axisT_ = patch.axisT;
    width_ = std::max(patch.width, 0);
    height_ = patch.height;
    sizeT_ = patch.sizeT;
    // Row arrays of whole groups of four; the lanes past the width go unused.
    const size_t lanes = (static_cast<size_t>(width_) + 3) / 4 * 4;
    for (std::vector<float>* v : {&columnX_, &columnY_, &columnZ_, &pointX_, &pointY_, &pointZ_, &pointS_, &pointT_})
      v->assign(lanes, 0.0f);
    bucket_.assign(lanes, -1);
    found_.resize(lanes);
    for (int k = 0; k < width_; ++k) {
      const float fs = float(2 * k + 1 - width_) / width_ * patch.sizeS * 0.5f;
      const Vector3 column = Scale(patch.axisS, fs);
      columnX_[k] = column.x;
      columnY_[k] = column.y;
      columnZ_[k] = column.z;
    }
    const size_t count = patch.faces.size();
    struct Extent {
      float boxLo[3], boxHi[3];
      float sLo, sHi, tLo, tHi;
      float s0, t0, s1, t1, s2, t2, det;
      bool listed;
    };
    std::vector<Extent> extents(count);
    corners_.resize(count);
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (size_t i = 0; i < count; ++i) {
      const SLGenFace& f = patch.faces[i];
      Corners& corners = corners_[i];
      for (int c = 0; c < 3; ++c) {
        corners.position[c] = Padded(f.corners[c]);
        corners.normal[c] = Padded(f.normals[c]);
      }
      corners.faceNormal = f.normal;
      Extent& e = extents[i];
      float s[3], t[3];
      for (int c = 0; c < 3; ++c) {
        s[c] = Dot(f.projected[c], patch.axisS);
        t[c] = Dot(f.projected[c], patch.axisT);
      }
      for (int axis = 0; axis < 3; ++axis) {
        float a = Get(f.projected[0], axis), b = Get(f.projected[1], axis), c = Get(f.projected[2], axis);
        e.boxLo[axis] = std::min({a, b, c}) - 0.001f;
        e.boxHi[axis] = std::max({a, b, c}) + 0.001f;
      }
      // Corner 0, the edges to corners 1 and 2, the doubled signed area.
      e.s0 = s[0];
      e.t0 = t[0];
      e.s1 = s[1] - s[0];
      e.t1 = t[1] - t[0];
      e.s2 = s[2] - s[0];
      e.t2 = t[2] - t[0];
      e.det = e.s1 * e.t2 - e.s2 * e.t1;
      e.sLo = std::min({s[0], s[1], s[2]});
      e.sHi = std::max({s[0], s[1], s[2]});
      e.tLo = std::min({t[0], t[1], t[2]});
      e.tHi = std::max({t[0], t[1], t[2]});
      e.listed = false;
      if (!std::isfinite(e.sLo + e.sHi + e.tLo + e.tHi)) continue;  // never holds a point
      lo[0] = std::min(lo[0], e.sLo);
      hi[0] = std::max(hi[0], e.sHi);
      lo[1] = std::min(lo[1], e.tLo);
      hi[1] = std::max(hi[1], e.tHi);
      e.listed = std::fabs(e.det) > 0.0f;
    }
    // About one face per bucket; a margin keeps points on a box edge inside.
    side_ = std::max(1, std::min(256, static_cast<int>(std::sqrt(static_cast<double>(count)))));
    float margin[2];
    for (int a = 0; a < 2; ++a) {
      margin[a] = 0.01f + 1e-4f * std::max(std::fabs(lo[a]), std::fabs(hi[a]));
      origin_[a] = lo[a] - margin[a];
      const float span = hi[a] - lo[a] + 2 * margin[a];
      scale_[a] = span > 0 && std::isfinite(span) ? side_ / span : 0.0f;
    }
    // Bucket b's list fills groups start_[b] .. start_[b + 1], four faces a
    // group: counted first, then filled.
    const size_t buckets = static_cast<size_t>(side_) * side_;
    std::vector<uint32_t> filled(buckets, 0);
    start_.assign(buckets + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < count; ++i) {
        const Extent& e = extents[i];
        if (!e.listed) continue;
        const int s0 = Bucket(e.sLo - margin[0], 0), s1 = Bucket(e.sHi + margin[0], 0);
        const int t0 = Bucket(e.tLo - margin[1], 1), t1 = Bucket(e.tHi + margin[1], 1);
        for (int t = t0; t <= t1; ++t)
          for (int s = s0; s <= s1; ++s) {
            const size_t b = static_cast<size_t>(t) * side_ + s;
            const uint32_t entry = filled[b]++;
            if (pass == 0) continue;
            Group& g = groups_[start_[b] + entry / 4];
            const int lane = entry % 4;
            for (int axis = 0; axis < 3; ++axis) {
              g.lo[axis][lane] = e.boxLo[axis];
              g.hi[axis][lane] = e.boxHi[axis];
            }
            g.s0[lane] = e.s0;
            g.t0[lane] = e.t0;
            g.s1[lane] = e.s1;
            g.t1[lane] = e.t1;
            g.s2[lane] = e.s2;
            g.t2[lane] = e.t2;
            g.det[lane] = e.det;
            g.face[lane] = static_cast<uint32_t>(i);
          }
      }
      if (pass == 0) {
        for (size_t b = 0; b < buckets; ++b) start_[b + 1] = start_[b] + (filled[b] + 3) / 4;
        Group empty{};
        for (int axis = 0; axis < 3; ++axis)
          for (int lane = 0; lane < 4; ++lane) {
            empty.lo[axis][lane] = INFINITY;  // holds no finite point
            empty.hi[axis][lane] = -INFINITY;
          }
        groups_.assign(start_.back(), empty);
        filled.assign(buckets, 0);
      }
    }
  }

  // Row i of the patch's samples into out[0 .. width - 1]: each on the
  // first face whose projected triangle holds its point, unused when none
  // does. Points and buckets come first, four at a time, then the faces,
  // then the samples, so that the work of neighbouring samples overlaps.
  void PlaceRow(int i, SLGenSample* out) {
    const int count = width_;
    const float ft = float(2 * i + 1 - height_) / height_ * sizeT_ * 0.5f;
    const Vector3 row = Scale(axisT_, ft);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), largest = _mm_set1_ps(FLT_MAX);
    {
      const __m128 cx = _mm_set1_ps(centre_.x), cy = _mm_set1_ps(centre_.y), cz = _mm_set1_ps(centre_.z);
      const __m128 rx = _mm_set1_ps(row.x), ry = _mm_set1_ps(row.y), rz = _mm_set1_ps(row.z);
      const __m128 sx = _mm_set1_ps(axisS_.x), sy = _mm_set1_ps(axisS_.y), sz = _mm_set1_ps(axisS_.z);
      const __m128 tx = _mm_set1_ps(axisT_.x), ty = _mm_set1_ps(axisT_.y), tz = _mm_set1_ps(axisT_.z);
      for (int k = 0; k < count; k += 4) {
        // Add(centre, Add(row, column)), then Dot with each axis.
        const __m128 x = _mm_add_ps(cx, _mm_add_ps(rx, _mm_loadu_ps(&columnX_[k])));
        const __m128 y = _mm_add_ps(cy, _mm_add_ps(ry, _mm_loadu_ps(&columnY_[k])));
        const __m128 z = _mm_add_ps(cz, _mm_add_ps(rz, _mm_loadu_ps(&columnZ_[k])));
        const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, sx), _mm_mul_ps(y, sy)), _mm_mul_ps(z, sz));
        const __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, tx), _mm_mul_ps(y, ty)), _mm_mul_ps(z, tz));
        _mm_storeu_ps(&pointX_[k], x);
        _mm_storeu_ps(&pointY_[k], y);
        _mm_storeu_ps(&pointZ_[k], z);
        _mm_storeu_ps(&pointS_[k], s);
        _mm_storeu_ps(&pointT_[k], t);
        const __m128 finite =
            _mm_and_ps(_mm_cmple_ps(_mm_and_ps(s, magnitude), largest), _mm_cmple_ps(_mm_and_ps(t, magnitude), largest));
        const __m128i bucket = _mm_add_epi32(_mm_slli_epi32(Buckets(t, 1), 8), Buckets(s, 0));
        // Row * 256 + column, or -1 for a point off the axes' range.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&bucket_[k]),
                         _mm_or_si128(_mm_and_si128(_mm_castps_si128(finite), bucket),
                                      _mm_andnot_si128(_mm_castps_si128(finite), _mm_set1_epi32(-1))));
      }
    }
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const Group* groups = groups_.data();
    const size_t* start = start_.data();
    for (int k = 0; k < count; ++k) {
      Found& found = found_[k];
      found.face = kNone;
      if (bucket_[k] < 0) continue;
      const size_t b = static_cast<size_t>(bucket_[k] >> 8) * side_ + (bucket_[k] & 255);
      const __m128 x = _mm_load1_ps(&pointX_[k]), y = _mm_load1_ps(&pointY_[k]), z = _mm_load1_ps(&pointZ_[k]);
      const __m128 ps = _mm_load1_ps(&pointS_[k]), pt = _mm_load1_ps(&pointT_[k]);
      for (const Group *g = groups + start[b], *end = groups + start[b + 1]; g != end; ++g) {
        // Four faces at once: the box, then the barycentric coordinates.
        const __m128 outX = _mm_or_ps(_mm_cmplt_ps(x, _mm_load_ps(g->lo[0])), _mm_cmpgt_ps(x, _mm_load_ps(g->hi[0])));
        const __m128 outY = _mm_or_ps(_mm_cmplt_ps(y, _mm_load_ps(g->lo[1])), _mm_cmpgt_ps(y, _mm_load_ps(g->hi[1])));
        const __m128 outZ = _mm_or_ps(_mm_cmplt_ps(z, _mm_load_ps(g->lo[2])), _mm_cmpgt_ps(z, _mm_load_ps(g->hi[2])));
        const __m128 ds = _mm_sub_ps(ps, _mm_load_ps(g->s0)), dt = _mm_sub_ps(pt, _mm_load_ps(g->t0));
        const __m128 det = _mm_load_ps(g->det);
        const __m128 b1 =
            _mm_div_ps(_mm_sub_ps(_mm_mul_ps(ds, _mm_load_ps(g->t2)), _mm_mul_ps(_mm_load_ps(g->s2), dt)), det);
        const __m128 b2 =
            _mm_div_ps(_mm_sub_ps(_mm_mul_ps(_mm_load_ps(g->s1), dt), _mm_mul_ps(ds, _mm_load_ps(g->t1))), det);
        const __m128 b0 = _mm_sub_ps(_mm_sub_ps(one, b1), b2);
        const __m128 inside =
            _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(b0, zero), _mm_cmpge_ps(b1, zero)), _mm_cmpge_ps(b2, zero));
        const int holds = _mm_movemask_ps(_mm_andnot_ps(_mm_or_ps(outX, _mm_or_ps(outY, outZ)), inside));
        if (holds == 0) continue;
        // The lowest lane is the first face in list order.
        found.lane = __builtin_ctz(static_cast<unsigned>(holds));
        found.face = g->face[found.lane];
        _mm_store_ps(found.weights[0], b0);
        _mm_store_ps(found.weights[1], b1);
        _mm_store_ps(found.weights[2], b2);
        break;
      }
    }
    for (int k = 0; k < count; ++k) {
      const Found& found = found_[k];
      SLGenSample sample;
      if (found.face != kNone) {
        const Corners& c = corners_[found.face];
        const __m128 w0 = _mm_set1_ps(found.weights[0][found.lane]),
                     w1 = _mm_set1_ps(found.weights[1][found.lane]), w2 = _mm_set1_ps(found.weights[2][found.lane]);
        const __m128 position = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(Load(c.position[0]), w0), _mm_mul_ps(Load(c.position[1]), w1)),
            _mm_mul_ps(Load(c.position[2]), w2));
        const __m128 normal =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(Load(c.normal[0]), w0), _mm_mul_ps(Load(c.normal[1]), w1)),
                       _mm_mul_ps(Load(c.normal[2]), w2));
        // Normalized(normal); one that cannot be normalised falls back to
        // the face's own.
        __m128 unit = normal;
        const float length = _mm_cvtss_f32(_mm_sqrt_ss(Dot3(normal, normal)));
        if (length > 0.0f && std::isfinite(length)) unit = _mm_mul_ps(normal, _mm_set1_ps(1.0f / length));
        const bool finite = (_mm_movemask_ps(_mm_cmple_ps(_mm_and_ps(unit, magnitude), largest)) & 7) == 7;
        sample.used = 1;
        sample.position = Store(position);
        sample.normal = finite && _mm_cvtss_f32(Dot3(unit, unit)) > 0.5f ? Store(unit) : c.faceNormal;
      }
      out[k] = sample;
    }
  }

 private:
  // Four entries of a bucket's list lane by lane: boxes, then triangles
  // (corner 0 along S and T, the edges to corners 1 and 2, the doubled
  // signed area); lanes past the list's end hold an empty box.
  struct alignas(16) Group {
    float lo[3][4], hi[3][4];
    float s0[4], t0[4], s1[4], t1[4], s2[4], t2[4], det[4];
    uint32_t face[4];
  };
  // A sample's face, its lane in its group and the group's barycentric
  // coordinates.
  static constexpr uint32_t kNone = UINT32_MAX;
  struct alignas(16) Found {
    float weights[3][4];
    uint32_t face;
    int lane;
  };
  // What a sample takes from its face.
  struct Corners {
    Float4 position[3], normal[3];
    Vector3 faceNormal;
  };

  // Bucket column (a = 0) or row (a = 1) of a coordinate, clamped to the grid.
  int Bucket(float value, int a) const {
    const float at = (value - origin_[a]) * scale_[a];
    if (!(at > 0.0f)) return 0;
    return at >= side_ ? side_ - 1 : static_cast<int>(at);
  }
  // Bucket of four coordinates.
  __m128i Buckets(__m128 value, int a) const {
    const __m128 at = _mm_mul_ps(_mm_sub_ps(value, _mm_set1_ps(origin_[a])), _mm_set1_ps(scale_[a]));
    const __m128i past = _mm_castps_si128(_mm_cmpge_ps(at, _mm_set1_ps(static_cast<float>(side_))));
    const __m128i inside = _mm_andnot_si128(past, _mm_cvttps_epi32(at));
    const __m128i clamped = _mm_or_si128(inside, _mm_and_si128(past, _mm_set1_epi32(side_ - 1)));
    return _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(at, _mm_setzero_ps())), clamped);
  }

  Vector3 centre_, axisS_, axisT_;
  int width_ = 0, height_ = 0;
  float sizeT_ = 0;
  // Per column of a row: the column's offset from the centre, the point,
  // its S/T coordinates and its bucket.
  std::vector<float> columnX_, columnY_, columnZ_, pointX_, pointY_, pointZ_, pointS_, pointT_;
  std::vector<int32_t> bucket_;
  int side_ = 1;
  float origin_[2] = {0, 0}, scale_[2] = {0, 0};
  std::vector<size_t> start_;
  std::vector<Group> groups_;
  std::vector<Corners> corners_;
  std::vector<Found> found_;
};

}  // namespace

void CLGen::PlaceSamples(SLGenPatch* patch) {
  const int w = patch->width, h = patch->height;
  // Every sample is written below, so a reused buffer needs no clearing.
  patch->samples.resize(static_cast<size_t>(w) * h);
  FaceLocator locator(*patch);
  for (int i = 0; i < h; ++i) locator.PlaceRow(i, patch->samples.data() + static_cast<size_t>(i) * w);
}
