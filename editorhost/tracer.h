// The test editor's segment tracer: a bounding-volume hierarchy over
// world-space triangles, two-sided, nearest hit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editorhost/segment_bounds.h"
#include "platform/host/engine.h"

namespace editorhost {

// The nearest hit of a ray: its distance along the unit direction, the
// triangle and the barycentric weights of corners 1 and 2.
struct TriangleHit {
  float t;
  const TraceTriangle* triangle;
  float b1, b2;
};

// Storage for the walk's arrays: a large one on 2 MB pages where the
// system grants them, so that a walk through it misses fewer page-table
// entries.
void* AllocateLargePages(size_t bytes, size_t alignment);
void FreeLargePages(void* p, size_t bytes, size_t alignment);
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLargePages(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t n) { FreeLargePages(p, n * sizeof(T), alignof(T)); }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const LargePageAllocator<U>&) const { return false; }
};

class TriangleBvh {
 public:
  // Built again when the triangles' storage or count differs from the last
  // build, or after Invalidate.
  void Update(const std::vector<TraceTriangle>& triangles) {
    if (m_source != triangles.data() || m_sourceCount != triangles.size() || !m_nodeCount) Build(triangles);
  }
  void Invalidate() { m_source = nullptr; }
  // The nearest hit with minDistance < t <= maxDistance along the unit
  // direction; false when there is none.
  bool Nearest(const float origin[3], const float direction[3], float minDistance, float maxDistance,
               TriangleHit* hit) const;
  // Nearest, and besides, while it finds nothing: whether the segment
  // traced back, from `back` along -direction over the same distances
  // (Nearest from there), would find nothing either; then `backClear` is
  // set.
  bool NearestAndBack(const float origin[3], const float direction[3], float minDistance, float maxDistance,
                      const float back[3], TriangleHit* hit, bool* backClear) const;
  // Counts the builds: answers found before a change of it may differ.
  uint64_t Generation() const { return m_generation; }
  size_t NodeCount() const { return m_nodeCount; }
  // True when no triangle can meet the segment: there is none, or their
  // box lies apart from it.
  bool Apart(const SegmentBounds& segment) const { return !m_nodeCount || segment.Apart(m_rootLo, m_rootHi); }

 private:
  struct Node {
    float lo[3], hi[3];
    uint32_t first;  // a leaf's first triangle (in m_order), else the right child
    uint32_t count;  // triangles of a leaf; 0 for an inner node (left child is next)
  };
  void Build(const std::vector<TraceTriangle>& triangles);
  template <bool kBack>
  bool Walk(const float origin[3], const float direction[3], float minDistance, float maxDistance,
            const float back[3], TriangleHit* hit, bool* backClear) const;
  // Boxes the way back alone may reach, kept during one walk.
  static constexpr int kMaxGrown = 128;
  uint64_t m_generation = 0;
  uint32_t Build(uint32_t first, uint32_t count, uint32_t depth);
  // What the walk reaches: an inner node (count 0, or kGroup for the first
  // of a group) or a leaf's triangles, `count` of them from block `link`.
  struct Link {
    uint32_t link, count;
  };
  static constexpr uint32_t kGroup = 0x80000000u;
  // Inner nodes are laid out in groups of up to kGroupNodes, a node and the
  // nodes below it breadth first, so that a walk entering a group fetches
  // all of its lines at once.
  static constexpr uint32_t kGroupNodes = 7;
  Link LayGroup(uint32_t node);
  Link LayLeaf(uint32_t node);
  const TraceTriangle* m_source = nullptr;
  size_t m_sourceCount = 0;
  std::vector<Node> m_nodes;  // during the build
  size_t m_nodeCount = 0;
  std::vector<uint32_t> m_order;
  // An inner node as the walk reads it, one cache line: its children's
  // boxes axis by axis (the left and right child's minimum, then their
  // maximum) and where each child leads.
  struct alignas(64) Inner {
    float axis[3][4];
    Link child[2];
  };
  std::vector<Inner, LargePageAllocator<Inner>> m_inner;
  float m_rootLo[3] = {0, 0, 0}, m_rootHi[3] = {0, 0, 0};
  Link m_root{0, 0};
  // Four triangles of a leaf side by side, as a corner and its two edges
  // (axis by axis); `index` is each one's place in m_order, and a missing
  // one has zero edges.
  struct alignas(16) Block {
    float p0[3][4], e1[3][4], e2[3][4];
    uint32_t index[4];
  };
  std::vector<Block, LargePageAllocator<Block>> m_blocks;
  std::vector<float> m_centres;  // 3 per triangle, during the build
};

// The hit of a two-sided triangle: distance t along the direction and the
// weights of corners 1 and 2; false for a miss or a ray in its plane.
bool IntersectTriangle(const TraceTriangle& triangle, const float origin[3], const float direction[3], float* t,
                       float* b1, float* b2);

}  // namespace editorhost
