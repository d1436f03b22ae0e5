// The test editor's segment tracer: a bounding-volume hierarchy over
// world-space triangles, two-sided, nearest hit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/engine.h"

namespace editorhost {

// The nearest hit of a ray: its distance along the unit direction, the
// triangle and the barycentric weights of corners 1 and 2.
struct TriangleHit {
  float t;
  const TraceTriangle* triangle;
  float b1, b2;
};

class TriangleBvh {
 public:
  // Built again when the triangles' storage or count differs from the last
  // build, or after Invalidate.
  void Update(const std::vector<TraceTriangle>& triangles);
  void Invalidate() { m_source = nullptr; }
  // The nearest hit with minDistance < t <= maxDistance along the unit
  // direction; false when there is none.
  bool Nearest(const float origin[3], const float direction[3], float minDistance, float maxDistance,
               TriangleHit* hit) const;
  size_t NodeCount() const { return m_nodes.size(); }

 private:
  struct Node {
    float lo[3], hi[3];
    uint32_t first;  // a leaf's first triangle (in m_order), else the right child
    uint32_t count;  // triangles of a leaf; 0 for an inner node (left child is next)
  };
  uint32_t Build(uint32_t first, uint32_t count, uint32_t depth);
  const TraceTriangle* m_source = nullptr;
  size_t m_sourceCount = 0;
  std::vector<Node> m_nodes;
  std::vector<uint32_t> m_order;
  // The triangles in leaf order as a corner and its two edges, for the
  // intersection tests.
  struct Edges {
    float p0[3], e1[3], e2[3];
  };
  std::vector<Edges> m_edges;
  std::vector<float> m_centres;  // 3 per triangle, during the build
};

// The hit of a two-sided triangle: distance t along the direction and the
// weights of corners 1 and 2; false for a miss or a ray in its plane.
bool IntersectTriangle(const TraceTriangle& triangle, const float origin[3], const float direction[3], float* t,
                       float* b1, float* b2);

}  // namespace editorhost
