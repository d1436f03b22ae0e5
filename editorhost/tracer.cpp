#include "editorhost/tracer.h"

#include <emmintrin.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <new>

namespace editorhost {

namespace {

const uint32_t kLeafSize = 4;

void Grow(float lo[3], float hi[3], const float p[3]) {
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::min(lo[i], p[i]);
    hi[i] = std::max(hi[i], p[i]);
  }
}

}  // namespace

namespace {

// The two-sided test over a corner and its two edges.
inline bool IntersectEdges(const float p0[3], const float e1[3], const float e2[3], const float o[3], const float d[3],
                           float* t, float* b1, float* b2) {
  const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
  const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  if (!(std::fabs(det) > 1e-12f)) return false;
  const float inv = 1.0f / det;
  const float s[3] = {o[0] - p0[0], o[1] - p0[1], o[2] - p0[2]};
  const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
  if (u < 0 || u > 1) return false;
  const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
  const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
  if (v < 0 || u + v > 1) return false;
  *t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
  *b1 = u;
  *b2 = v;
  return std::isfinite(*t);
}

}  // namespace

bool IntersectTriangle(const TraceTriangle& tri, const float o[3], const float d[3], float* t, float* b1,
                       float* b2) {
  const float* p0 = tri.corner[0];
  const float e1[3] = {tri.corner[1][0] - p0[0], tri.corner[1][1] - p0[1], tri.corner[1][2] - p0[2]};
  const float e2[3] = {tri.corner[2][0] - p0[0], tri.corner[2][1] - p0[1], tri.corner[2][2] - p0[2]};
  return IntersectEdges(p0, e1, e2, o, d, t, b1, b2);
}

namespace {

const size_t kLargePage = size_t(2) << 20;

}  // namespace

void* AllocateLargePages(size_t bytes, size_t alignment) {
  if (bytes < kLargePage) return ::operator new(bytes, std::align_val_t(alignment));
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* p = std::aligned_alloc(kLargePage, rounded);
  if (!p) throw std::bad_alloc();
  madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refused, the pages stay small
  return p;
}

void FreeLargePages(void* p, size_t bytes, size_t alignment) {
  if (bytes < kLargePage)
    ::operator delete(p, std::align_val_t(alignment));
  else
    std::free(p);
}

void TriangleBvh::Build(const std::vector<TraceTriangle>& triangles) {
  ++m_generation;
  m_source = triangles.data();
  m_sourceCount = triangles.size();
  m_nodes.clear();
  m_inner.clear();
  m_blocks.clear();
  m_root = {0, 0};
  m_order.resize(triangles.size());
  m_centres.resize(triangles.size() * 3);
  for (uint32_t k = 0; k < m_order.size(); ++k) {
    m_order[k] = k;
    for (int i = 0; i < 3; ++i)
      m_centres[k * 3 + i] =
          (triangles[k].corner[0][i] + triangles[k].corner[1][i] + triangles[k].corner[2][i]) / 3.0f;
  }
  if (!triangles.empty()) {
    Build(0, static_cast<uint32_t>(triangles.size()), 0);
    for (int i = 0; i < 3; ++i) {
      m_rootLo[i] = m_nodes[0].lo[i];
      m_rootHi[i] = m_nodes[0].hi[i];
    }
    m_root = LayGroup(0);
  }
  m_nodeCount = m_nodes.size();
  m_nodes.clear();
  m_nodes.shrink_to_fit();
  m_centres.clear();
  m_centres.shrink_to_fit();
}

TriangleBvh::Link TriangleBvh::LayLeaf(uint32_t index) {
  // The leaf's triangles four to a block, in m_order order.
  const Node& node = m_nodes[index];
  const Link leaf{static_cast<uint32_t>(m_blocks.size()), node.count};
  for (uint32_t k = 0; k < node.count; ++k) {
    if (k % 4 == 0) m_blocks.push_back({});
    Block& block = m_blocks.back();
    const uint32_t lane = k % 4;
    const uint32_t at = node.first + k;
    const TraceTriangle& tri = m_source[m_order[at]];
    for (int i = 0; i < 3; ++i) {
      block.p0[i][lane] = tri.corner[0][i];
      block.e1[i][lane] = tri.corner[1][i] - tri.corner[0][i];
      block.e2[i][lane] = tri.corner[2][i] - tri.corner[0][i];
    }
    block.index[lane] = at;
  }
  return leaf;
}

TriangleBvh::Link TriangleBvh::LayGroup(uint32_t index) {
  if (m_nodes[index].count > 0) return LayLeaf(index);
  // The group: `index` and the inner nodes below it, breadth first.
  uint32_t members[kGroupNodes];
  uint32_t size = 0;
  members[size++] = index;
  for (uint32_t i = 0; i < size && size < kGroupNodes; ++i) {
    const uint32_t children[2] = {members[i] + 1, m_nodes[members[i]].first};
    for (uint32_t child : children)
      if (m_nodes[child].count == 0 && size < kGroupNodes) members[size++] = child;
  }
  const uint32_t base = static_cast<uint32_t>(m_inner.size());
  m_inner.resize(m_inner.size() + size);
  for (uint32_t i = 0; i < size; ++i) {
    const uint32_t children[2] = {members[i] + 1, m_nodes[members[i]].first};
    for (int c = 0; c < 2; ++c) {
      const Node& child = m_nodes[children[c]];
      for (int k = 0; k < 3; ++k) {
        m_inner[base + i].axis[k][c] = child.lo[k];
        m_inner[base + i].axis[k][2 + c] = child.hi[k];
      }
      const uint32_t* member = std::find(members, members + size, children[c]);
      const Link link = member != members + size ? Link{base + static_cast<uint32_t>(member - members), 0}
                                                 : LayGroup(children[c]);
      m_inner[base + i].child[c] = link;
    }
  }
  return {base, kGroup};
}

namespace {

const int kBins = 16;
// Below this depth splits follow the surface-area cost; deeper ones halve
// the range, so the depth (and the tracer's stack) stays bounded.
const uint32_t kMaxCostDepth = 48;

float HalfArea(const float lo[3], const float hi[3]) {
  const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
  return x * y + y * z + z * x;
}

}  // namespace

uint32_t TriangleBvh::Build(uint32_t first, uint32_t count, uint32_t depth) {
  const uint32_t index = static_cast<uint32_t>(m_nodes.size());
  m_nodes.push_back({});
  Node node{};
  const float inf = std::numeric_limits<float>::infinity();
  float clo[3] = {inf, inf, inf}, chi[3] = {-inf, -inf, -inf};
  for (int i = 0; i < 3; ++i) {
    node.lo[i] = inf;
    node.hi[i] = -inf;
  }
  for (uint32_t k = first; k < first + count; ++k) {
    for (const float* corner : m_source[m_order[k]].corner) Grow(node.lo, node.hi, corner);
    Grow(clo, chi, &m_centres[m_order[k] * 3]);
  }
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (chi[i] - clo[i] > chi[axis] - clo[axis]) axis = i;
  if (count <= kLeafSize || !(chi[axis] - clo[axis] > 0)) {
    node.first = first;
    node.count = count;
    m_nodes[index] = node;
    return index;
  }
  uint32_t half = 0;
  if (depth < kMaxCostDepth) {
    // Binned surface-area split on the widest axis of the centres.
    struct Bin {
      float lo[3], hi[3];
      uint32_t count;
    } bins[kBins];
    for (Bin& b : bins) {
      for (int i = 0; i < 3; ++i) {
        b.lo[i] = inf;
        b.hi[i] = -inf;
      }
      b.count = 0;
    }
    const float scale = kBins / (chi[axis] - clo[axis]);
    auto binOf = [&](uint32_t tri) {
      // A tiny extent makes the scale infinite; what int cannot hold (and NaN)
      // goes to bin 0, as the processor's conversion gave.
      const float x = (m_centres[tri * 3 + axis] - clo[axis]) * scale;
      const int b = x > -2147483648.0f && x < 2147483648.0f ? static_cast<int>(x) : 0;
      return std::min(std::max(b, 0), kBins - 1);
    };
    for (uint32_t k = first; k < first + count; ++k) {
      Bin& b = bins[binOf(m_order[k])];
      ++b.count;
      for (const float* corner : m_source[m_order[k]].corner) Grow(b.lo, b.hi, corner);
    }
    float rightCost[kBins];
    float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    uint32_t n = 0;
    for (int b = kBins - 1; b > 0; --b) {
      if (bins[b].count) {
        Grow(lo, hi, bins[b].lo);
        Grow(lo, hi, bins[b].hi);
      }
      n += bins[b].count;
      rightCost[b] = n ? HalfArea(lo, hi) * static_cast<float>(n) : 0.0f;
    }
    for (int i = 0; i < 3; ++i) {
      lo[i] = inf;
      hi[i] = -inf;
    }
    n = 0;
    float bestCost = inf;
    int bestSplit = 0;
    for (int b = 0; b + 1 < kBins; ++b) {
      if (bins[b].count) {
        Grow(lo, hi, bins[b].lo);
        Grow(lo, hi, bins[b].hi);
      }
      n += bins[b].count;
      if (n == 0 || n == count) continue;
      const float cost = HalfArea(lo, hi) * static_cast<float>(n) + rightCost[b + 1];
      if (cost < bestCost) {
        bestCost = cost;
        bestSplit = b + 1;
      }
    }
    if (bestSplit > 0) {
      const auto mid = std::partition(m_order.begin() + first, m_order.begin() + first + count,
                                       [&](uint32_t tri) { return binOf(tri) < bestSplit; });
      half = static_cast<uint32_t>(mid - (m_order.begin() + first));
    }
  }
  if (half == 0 || half == count) {
    half = count / 2;
    std::nth_element(m_order.begin() + first, m_order.begin() + first + half, m_order.begin() + first + count,
                     [&](uint32_t a, uint32_t b) { return m_centres[a * 3 + axis] < m_centres[b * 3 + axis]; });
  }
  node.count = 0;
  m_nodes[index] = node;
  Build(first, half, depth + 1);  // the left child follows its parent
  const uint32_t right = Build(first + half, count - half, depth + 1);
  m_nodes[index].first = right;
  return index;
}

namespace {

// SlabTest on one box with its axes in lanes 0-2: the same operations lane
// by lane, so the same answer bit for bit. Lane 3 of `origin` and `inverse`
// is NaN, which both reductions pass over as SlabTest passes over NaN, so
// lane 3 of `lo` and `hi` may hold anything.
inline __attribute__((always_inline)) bool SlabTest4(const float* lo, const float* hi, __m128 origin,
                                                     __m128 inverse, __m128 t0, __m128 t1, float* entry) {
  const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(lo), origin), inverse);
  const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(hi), origin), inverse);
  // Swapped where a > b; a NaN keeps its place, as in SlabTest.
  const __m128 near = _mm_min_ps(b, a), far = _mm_max_ps(a, b);
  // A NaN lane leaves the bound as it was.
  __m128 enter = _mm_max_ps(near, t0), leave = _mm_min_ps(far, t1);
  enter = _mm_max_ps(enter, _mm_shuffle_ps(enter, enter, _MM_SHUFFLE(2, 3, 0, 1)));
  enter = _mm_max_ps(enter, _mm_shuffle_ps(enter, enter, _MM_SHUFFLE(1, 0, 3, 2)));
  leave = _mm_min_ps(leave, _mm_shuffle_ps(leave, leave, _MM_SHUFFLE(2, 3, 0, 1)));
  leave = _mm_min_ps(leave, _mm_shuffle_ps(leave, leave, _MM_SHUFFLE(1, 0, 3, 2)));
  if (_mm_comigt_ss(enter, leave)) return false;
  *entry = _mm_cvtss_f32(enter);
  return true;
}

// SlabTest4 on both children of a node at once, axis by axis: lanes 0 and
// 1 are the left and right child, with the same operations (and operand
// order) as SlabTest4's lanes, so the same answers bit for bit. A NaN
// (0 x infinity) passes over as there. Bit c of the result: child c is met;
// `entry` gets both entry distances.
inline __attribute__((always_inline)) int SlabTestPair(const float (*axis)[4], const __m128 origin[3],
                                                       const __m128 inverse[3], __m128 t0, __m128 t1,
                                                       __m128* entry, __m128* exit) {
  __m128 enter = t0, leave = t1;
  for (int k = 0; k < 3; ++k) {
    // Lanes: left and right minimum, left and right maximum.
    const __m128 t = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(axis[k]), origin[k]), inverse[k]);
    const __m128 swapped = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128 near = _mm_min_ps(swapped, t), far = _mm_max_ps(t, swapped);
    enter = _mm_max_ps(_mm_max_ps(near, t0), enter);
    leave = _mm_min_ps(_mm_min_ps(far, t1), leave);
  }
  *entry = enter;
  *exit = leave;
  return _mm_movemask_ps(_mm_cmpngt_ps(enter, leave)) & 3;
}

// For each child, whether the segment meets its box grown by far more
// than any rounding along it (`grow`: the growth in distance along each
// axis; entries down to t0, exits up to t1). A NaN (0 x infinity,
// infinity - infinity) passes over: such an axis bounds nothing.
inline __attribute__((always_inline)) int SlabTestPairGrown(const float (*axis)[4], const __m128 origin[3],
                                                            const __m128 inverse[3], const __m128 grow[3],
                                                            __m128 t0, __m128 t1) {
  __m128 enter = t0, leave = t1;
  for (int k = 0; k < 3; ++k) {
    const __m128 t = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(axis[k]), origin[k]), inverse[k]);
    const __m128 swapped = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128 near = _mm_min_ps(swapped, t), far = _mm_max_ps(t, swapped);
    enter = _mm_max_ps(_mm_max_ps(_mm_sub_ps(near, grow[k]), t0), enter);
    leave = _mm_min_ps(_mm_min_ps(_mm_add_ps(far, grow[k]), t1), leave);
  }
  return _mm_movemask_ps(_mm_cmpngt_ps(enter, leave)) & 3;
}

// IntersectEdges on four triangles, lane by lane with the same operations:
// the lanes that hit, and t, b1 and b2 of each.
inline __attribute__((always_inline)) int IntersectBlock(const float (*p0)[4], const float (*e1)[4],
                                                         const float (*e2)[4], const __m128 o[3],
                                                         const __m128 d[3], __m128* t, __m128* b1, __m128* b2) {
  const __m128 e1x = _mm_load_ps(e1[0]), e1y = _mm_load_ps(e1[1]), e1z = _mm_load_ps(e1[2]);
  const __m128 e2x = _mm_load_ps(e2[0]), e2y = _mm_load_ps(e2[1]), e2z = _mm_load_ps(e2[2]);
  const __m128 px = _mm_sub_ps(_mm_mul_ps(d[1], e2z), _mm_mul_ps(d[2], e2y));
  const __m128 py = _mm_sub_ps(_mm_mul_ps(d[2], e2x), _mm_mul_ps(d[0], e2z));
  const __m128 pz = _mm_sub_ps(_mm_mul_ps(d[0], e2y), _mm_mul_ps(d[1], e2x));
  const __m128 det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), det);
  __m128 ok = _mm_cmpgt_ps(magnitude, _mm_set1_ps(1e-12f));
  if (!_mm_movemask_ps(ok)) return 0;
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), det);
  const __m128 sx = _mm_sub_ps(o[0], _mm_load_ps(p0[0]));
  const __m128 sy = _mm_sub_ps(o[1], _mm_load_ps(p0[1]));
  const __m128 sz = _mm_sub_ps(o[2], _mm_load_ps(p0[2]));
  const __m128 u =
      _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)), _mm_mul_ps(sz, pz)), inv);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  ok = _mm_andnot_ps(_mm_or_ps(_mm_cmplt_ps(u, zero), _mm_cmpgt_ps(u, one)), ok);
  const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
  const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
  const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
  const __m128 v =
      _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(d[0], qx), _mm_mul_ps(d[1], qy)), _mm_mul_ps(d[2], qz)), inv);
  ok = _mm_andnot_ps(_mm_or_ps(_mm_cmplt_ps(v, zero), _mm_cmpgt_ps(_mm_add_ps(u, v), one)), ok);
  *t = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)), _mm_mul_ps(e2z, qz)), inv);
  // Finite: |t| below infinity (false for NaN).
  ok = _mm_and_ps(ok, _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), *t),
                                   _mm_set1_ps(std::numeric_limits<float>::infinity())));
  *b1 = u;
  *b2 = v;
  return _mm_movemask_ps(ok);
}

}  // namespace

bool TriangleBvh::Nearest(const float origin[3], const float direction[3], float minDistance, float maxDistance,
                          TriangleHit* hit) const {
  return Walk<false>(origin, direction, minDistance, maxDistance, nullptr, hit, nullptr);
}

bool TriangleBvh::NearestAndBack(const float origin[3], const float direction[3], float minDistance,
                                 float maxDistance, const float back[3], TriangleHit* hit, bool* backClear) const {
  return Walk<true>(origin, direction, minDistance, maxDistance, back, hit, backClear);
}

template <bool kBack>
bool TriangleBvh::Walk(const float origin[3], const float direction[3], float minDistance, float maxDistance,
                       const float back[3], TriangleHit* hit, bool* backClear) const {
  if (!m_nodeCount) {
    if (kBack) *backClear = true;
    return false;
  }
  float inverse[3];
  for (int i = 0; i < 3; ++i) inverse[i] = 1.0f / direction[i];
  bool found = false;
  float best = maxDistance;
  float entry;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const __m128 o4 = _mm_setr_ps(origin[0], origin[1], origin[2], nan);
  const __m128 inverse4 = _mm_setr_ps(inverse[0], inverse[1], inverse[2], nan);
  const __m128 t0 = _mm_set1_ps(minDistance);
  bool rootMet;
  {
    alignas(16) const float lo[4] = {m_rootLo[0], m_rootLo[1], m_rootLo[2], 0};
    alignas(16) const float hi[4] = {m_rootHi[0], m_rootHi[1], m_rootHi[2], 0};
    rootMet = SlabTest4(lo, hi, o4, inverse4, t0, _mm_set1_ps(best), &entry);
    if (!kBack && !rootMet) return false;
  }
  const __m128 o[3] = {_mm_set1_ps(origin[0]), _mm_set1_ps(origin[1]), _mm_set1_ps(origin[2])};
  const __m128 inverse3[3] = {_mm_set1_ps(inverse[0]), _mm_set1_ps(inverse[1]), _mm_set1_ps(inverse[2])};
  const __m128 d[3] = {_mm_set1_ps(direction[0]), _mm_set1_ps(direction[1]), _mm_set1_ps(direction[2])};

  // The way back (kBack): the segment from `back` along -direction. While
  // nothing is found, every leaf the walk back could reach is tested the
  // way back too: those this walk reaches, and those only a box grown by
  // far more than the rounding of either walk reaches (kept in `grown` and
  // walked at the end). No hit the way back among them: the walk back
  // finds nothing.
  bool backAlive = kBack;
  __m128 grow[3], growMost, growEntry, t0Wide, t1Wide, ob[3], db[3];
  const __m128 tMin = _mm_set1_ps(minDistance), tMax = _mm_set1_ps(maxDistance);
  Link grown[kMaxGrown];
  int grownCount = 0;
  if (kBack) {
    float scale = maxDistance;
    for (int i = 0; i < 3; ++i) scale = std::max(scale, std::max(std::fabs(origin[i]), std::fabs(back[i])));
    const float margin = 1e-3f + 1e-5f * (scale + maxDistance);
    for (int i = 0; i < 3; ++i) {
      grow[i] = _mm_set1_ps(margin * std::fabs(inverse[i]));
      ob[i] = _mm_set1_ps(back[i]);
      db[i] = _mm_set1_ps(-direction[i]);
    }
    const float most = std::max(
        margin, margin * std::max(std::fabs(inverse[0]), std::max(std::fabs(inverse[1]), std::fabs(inverse[2]))));
    growMost = _mm_set1_ps(most);
    // This walk's entries start at minDistance, the walk back reaches down
    // to 0: a box's entry is moved down by minDistance besides.
    growEntry = _mm_set1_ps(most + minDistance);
    t0Wide = _mm_set1_ps(-margin);
    t1Wide = _mm_set1_ps(maxDistance + margin);
    if (!rootMet) grown[grownCount++] = m_root;
  }
  // Whether any of a leaf's triangles is hit the way back.
  const auto hitBack = [&](Link leaf) {
    const Block* block = &m_blocks[leaf.link];
    for (uint32_t left = leaf.count;; ++block, left -= 4) {
      __m128 t4, u4, v4;
      int mask = IntersectBlock(block->p0, block->e1, block->e2, ob, db, &t4, &u4, &v4);
      mask &= _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(t4, tMin), _mm_cmple_ps(t4, tMax)));
      if (left < 4) mask &= (1 << left) - 1;
      if (mask) return true;
      if (left <= 4) return false;
    }
  };
  const auto keepGrown = [&](Link link) {
    if (grownCount == kMaxGrown)
      backAlive = false;  // too many: the walk back is left to find out
    else
      grown[grownCount++] = link;
  };

  // Children are tested before they are visited; the farther one waits on
  // the stack with its entry distance and is dropped once a hit is nearer.
  struct Pending {
    Link link;
    float entry;
  } stack[kMaxCostDepth + 40];
  // A node or leaf about to be read: a group's lines are asked for at once.
  const auto fetch = [this](Link link) {
    if (link.count == kGroup) {
      const char* at = reinterpret_cast<const char*>(m_inner.data() + link.link);
      const size_t lines = std::min<size_t>(kGroupNodes, m_inner.size() - link.link);
      for (size_t k = 0; k < lines; ++k) __builtin_prefetch(at + k * sizeof(Inner));
    } else if (link.count > 0) {
      const char* at = reinterpret_cast<const char*>(m_blocks.data() + link.link);
      for (size_t k = 0; k < sizeof(Block); k += 64) __builtin_prefetch(at + k);
    }
  };
  int top = 0;
  Link current = m_root;
  if (rootMet) fetch(current);
  while (rootMet) {
    if (current.count == 0 || current.count == kGroup) {
      const Inner& node = m_inner[current.link];
      __m128 entries, exits;
      const int met = SlabTestPair(node.axis, o, inverse3, t0, _mm_set1_ps(best), &entries, &exits);
      if (kBack && backAlive && met != 3) {
        // Grown by the largest growth of any axis (and of the distances),
        // the entries from 0 on: more than SlabTestPairGrown's boxes, for
        // two operations.
        const int wide = _mm_movemask_ps(_mm_cmpngt_ps(_mm_sub_ps(entries, growEntry), _mm_add_ps(exits, growMost))) &
                         ~met & 3;
        for (int c = 0; c < 2; ++c)
          if (wide >> c & 1) keepGrown(node.child[c]);
      }
      if (met == 3) {
        const float leftEntry = _mm_cvtss_f32(entries);
        const float rightEntry = _mm_cvtss_f32(_mm_shuffle_ps(entries, entries, _MM_SHUFFLE(1, 1, 1, 1)));
        const int near = leftEntry <= rightEntry ? 0 : 1;
        stack[top++] = {node.child[1 - near], near ? leftEntry : rightEntry};
        fetch(node.child[1 - near]);
        current = node.child[near];
        fetch(current);
        continue;
      }
      if (met) {
        current = node.child[met == 1 ? 0 : 1];
        fetch(current);
        continue;
      }
    } else {
      if (kBack && backAlive && hitBack(current)) backAlive = false;
      // The leaf's triangles in order: a later one at the same distance
      // replaces an earlier one.
      const Block* block = &m_blocks[current.link];
      for (uint32_t left = current.count;; ++block, left -= 4) {
        __m128 t4, u4, v4;
        int mask = IntersectBlock(block->p0, block->e1, block->e2, o, d, &t4, &u4, &v4);
        if (left < 4) mask &= (1 << left) - 1;
        if (mask) {
          alignas(16) float t[4], u[4], v[4];
          _mm_store_ps(t, t4);
          _mm_store_ps(u, u4);
          _mm_store_ps(v, v4);
          for (; mask; mask &= mask - 1) {
            const int lane = __builtin_ctz(static_cast<unsigned>(mask));
            if (t[lane] <= minDistance || t[lane] > best) continue;
            best = t[lane];
            *hit = {t[lane], &m_source[m_order[block->index[lane]]], u[lane], v[lane]};
            found = true;
            backAlive = false;
          }
        }
        if (left <= 4) break;
      }
    }
    while (top > 0 && stack[top - 1].entry > best) --top;
    if (top == 0) break;
    current = stack[--top].link;
  }
  if (!kBack) return found;
  // What only the grown boxes reach, depth first.
  while (backAlive && grownCount > 0) {
    const Link link = grown[--grownCount];
    if (link.count == 0 || link.count == kGroup) {
      const int wide = SlabTestPairGrown(m_inner[link.link].axis, o, inverse3, grow, t0Wide, t1Wide);
      for (int c = 0; c < 2; ++c)
        if (wide >> c & 1) keepGrown(m_inner[link.link].child[c]);
    } else if (hitBack(link)) {
      backAlive = false;
    }
  }
  *backClear = backAlive;
  return found;
}

}  // namespace editorhost
