/*
 * Builds and queries a bounding-volume hierarchy over triangles for nearest-hit ray casts. Update
 * records the source vector's storage and count, computes triangle centres and calls Build. Build
 * lays nodes out depth-first, so an inner node's left child directly follows it and its right
 * child's index sits in `first`. Update then copies the triangles in leaf order as a corner plus
 * two edges. Nearest walks the tree with a fixed-size stack, tests child boxes with SlabTest and
 * leaf triangles with IntersectEdges, and prunes as the best distance shrinks. Hits point into the
 * source vector, so it must outlive the queries.
 */
#include "platform/editorhost/tracer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace editorhost {

namespace {

// A node becomes a leaf at this size or below, or when its centres cannot be separated.
const uint32_t kLeafSize = 4;

// Callers start with lo at +inf and hi at -inf, so the first point sets both bounds.
void Grow(float lo[3], float hi[3], const float p[3]) {
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::min(lo[i], p[i]);
    hi[i] = std::max(hi[i], p[i]);
  }
}

// The part [t0, t1] of the ray inside the box; false when it misses.
// *entry is where the ray enters it (t0 at the latest).
inline __attribute__((always_inline)) bool SlabTest(const float lo[3], const float hi[3], const float origin[3],
                                                    const float inverse[3], float t0, float t1, float* entry) {
  // Each axis narrows [t0, t1] to the span where the ray lies between that axis's planes; for
  // example origin x 0, inverse 1 and box x [2, 5] give a 2 and b 5.
  for (int i = 0; i < 3; ++i) {
    float a = (lo[i] - origin[i]) * inverse[i];
    float b = (hi[i] - origin[i]) * inverse[i];
    // A negative direction makes the far plane come first.
    if (a > b) std::swap(a, b);
    // NaN (0 x inf, a ray along a face) keeps the old bounds.
    if (a > t0) t0 = a;
    if (b < t1) t1 = b;
    if (t0 > t1) return false;
  }
  *entry = t0;
  return true;
}

}  // namespace

namespace {

// The two-sided test over a corner and its two edges.
inline bool IntersectEdges(const float p0[3], const float e1[3], const float e2[3], const float o[3], const float d[3],
                           float* t, float* b1, float* b2) {
  const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
  const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  // Written as a negated comparison so a NaN determinant is also rejected; no sign test, which
  // makes the triangle two-sided.
  if (!(std::fabs(det) > 1e-12f)) return false;
  const float inv = 1.0f / det;
  const float s[3] = {o[0] - p0[0], o[1] - p0[1], o[2] - p0[2]};
  const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
  // u is the weight of corner 1, v (below) that of corner 2.
  if (u < 0 || u > 1) return false;
  const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
  const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
  if (v < 0 || u + v > 1) return false;
  *t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
  *b1 = u;
  *b2 = v;
  // A negative t is still returned; callers filter the range.
  return std::isfinite(*t);
}

}  // namespace

// Computes the edges on each call; Nearest uses the edges precomputed by Update instead.
bool IntersectTriangle(const TraceTriangle& tri, const float o[3], const float d[3], float* t, float* b1,
                       float* b2) {
  const float* p0 = tri.corner[0];
  const float e1[3] = {tri.corner[1][0] - p0[0], tri.corner[1][1] - p0[1], tri.corner[1][2] - p0[2]};
  const float e2[3] = {tri.corner[2][0] - p0[0], tri.corner[2][1] - p0[1], tri.corner[2][2] - p0[2]};
  return IntersectEdges(p0, e1, e2, o, d, t, b1, b2);
}

void TriangleBvh::Update(const std::vector<TraceTriangle>& triangles) {
  // Only the pointer and size are compared, so heights edited in place keep the old tree until
  // Invalidate clears m_source.
  if (m_source == triangles.data() && m_sourceCount == triangles.size() && !m_nodes.empty()) return;
  m_source = triangles.data();
  m_sourceCount = triangles.size();
  m_nodes.clear();
  m_order.resize(triangles.size());
  m_centres.resize(triangles.size() * 3);
  for (uint32_t k = 0; k < m_order.size(); ++k) {
    m_order[k] = k;
    for (int i = 0; i < 3; ++i)
      m_centres[k * 3 + i] =
          (triangles[k].corner[0][i] + triangles[k].corner[1][i] + triangles[k].corner[2][i]) / 3.0f;
  }
  // With no triangles no node is made, and Nearest then returns false at once.
  if (!triangles.empty()) Build(0, static_cast<uint32_t>(triangles.size()), 0);
  // m_edges is indexed by leaf position, so a leaf's range indexes it directly, and m_order[k]
  // maps back to the source triangle.
  m_edges.resize(triangles.size());
  for (size_t k = 0; k < m_order.size(); ++k) {
    const TraceTriangle& tri = triangles[m_order[k]];
    Edges& e = m_edges[k];
    for (int i = 0; i < 3; ++i) {
      e.p0[i] = tri.corner[0][i];
      e.e1[i] = tri.corner[1][i] - tri.corner[0][i];
      e.e2[i] = tri.corner[2][i] - tri.corner[0][i];
    }
  }
  // Centres are needed only while building.
  m_centres.clear();
  m_centres.shrink_to_fit();
}

namespace {

const int kBins = 16;
// Below this depth splits follow the surface-area cost; deeper ones halve
// the range, so the depth (and the tracer's stack) stays bounded.
const uint32_t kMaxCostDepth = 48;

// Half the surface area; the factor 2 is dropped because costs are only compared. A 1 x 2 x 3 box
// gives 2 + 6 + 3 = 11.
float HalfArea(const float lo[3], const float hi[3]) {
  const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
  return x * y + y * z + z * x;
}

}  // namespace

uint32_t TriangleBvh::Build(uint32_t first, uint32_t count, uint32_t depth) {
  const uint32_t index = static_cast<uint32_t>(m_nodes.size());
  // The slot is reserved before recursing so the parent's index precedes its children's.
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
  // A zero extent on the widest centre axis means all centres coincide; the negated test also
  // catches NaN.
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
    // Maps the centre range onto the bins: range 0..8 gives scale 2, a centre at 3.7 lands in bin
    // 7, and one at 8 gives 16, clamped to 15.
    const float scale = kBins / (chi[axis] - clo[axis]);
    auto binOf = [&](uint32_t tri) {
      const int b = static_cast<int>((m_centres[tri * 3 + axis] - clo[axis]) * scale);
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
    // Right-to-left sweep: rightCost[b] is the area of bins b..15 times their triangle count.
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
      // Splits that leave one side empty are skipped.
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
  // Falls back to a median split when the cost split found nothing or the depth limit was reached;
  // nth_element only puts the half-th centre in place and smaller ones before it.
  if (half == 0 || half == count) {
    half = count / 2;
    std::nth_element(m_order.begin() + first, m_order.begin() + first + half, m_order.begin() + first + count,
                     [&](uint32_t a, uint32_t b) { return m_centres[a * 3 + axis] < m_centres[b * 3 + axis]; });
  }
  node.count = 0;
  // Written through the index rather than a reference because the recursive push_back calls may
  // reallocate m_nodes.
  m_nodes[index] = node;
  Build(first, half, depth + 1);  // the left child follows its parent
  const uint32_t right = Build(first + half, count - half, depth + 1);
  m_nodes[index].first = right;
  return index;
}

bool TriangleBvh::Nearest(const float origin[3], const float direction[3], float minDistance, float maxDistance,
                          TriangleHit* hit) const {
  if (m_nodes.empty()) return false;
  float inverse[3];
  // A zero component gives an infinite inverse, which SlabTest handles.
  for (int i = 0; i < 3; ++i) inverse[i] = 1.0f / direction[i];
  bool found = false;
  float best = maxDistance;
  float entry;
  if (!SlabTest(m_nodes[0].lo, m_nodes[0].hi, origin, inverse, minDistance, best, &entry)) return false;
  // Children are tested before they are visited; the farther one waits on
  // the stack with its entry distance and is dropped once a hit is nearer.
  struct Pending {
    uint32_t node;
    float entry;
  } stack[kMaxCostDepth + 40];
  int top = 0;
  uint32_t current = 0;
  for (;;) {
    const Node& node = m_nodes[current];
    if (node.count == 0) {
      const uint32_t left = current + 1, right = node.first;
      float leftEntry, rightEntry;
      const bool hitLeft = SlabTest(m_nodes[left].lo, m_nodes[left].hi, origin, inverse, minDistance, best, &leftEntry);
      const bool hitRight =
          SlabTest(m_nodes[right].lo, m_nodes[right].hi, origin, inverse, minDistance, best, &rightEntry);
      if (hitLeft && hitRight) {
        // The nearer child is visited first; ties go left.
        if (leftEntry <= rightEntry) {
          stack[top++] = {right, rightEntry};
          current = left;
        } else {
          stack[top++] = {left, leftEntry};
          current = right;
        }
        continue;
      }
      if (hitLeft || hitRight) {
        current = hitLeft ? left : right;
        continue;
      }
    } else {
      for (uint32_t k = node.first; k < node.first + node.count; ++k) {
        const Edges& e = m_edges[k];
        float t, b1, b2;
        if (!IntersectEdges(e.p0, e.e1, e.e2, origin, direction, &t, &b1, &b2)) continue;
        // Strictly beyond minDistance excludes the origin's own surface; an equal t keeps the
        // earlier hit.
        if (t <= minDistance || t > best) continue;
        best = t;
        *hit = {t, &m_source[m_order[k]], b1, b2};
        found = true;
      }
    }
    while (top > 0 && stack[top - 1].entry > best) --top;
    if (top == 0) break;
    current = stack[--top].node;
  }
  return found;
}

}  // namespace editorhost
