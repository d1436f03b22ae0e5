/*
 * Rebuilds indexed triangle meshes whose per-vertex arrays are each optional. Explode gives every
 * index its own vertex; Weld sorts vertices with CompareVertices, groups equal sorted neighbours
 * within tolerances and gathers one vertex per group, rewriting the indices. ForEachArray visits
 * the arrays in one fixed order that Allocate and Gather depend on, and empty arrays count as
 * absent throughout. SLGenAdjacency sorts edge and corner records of an index list and keeps
 * per-slot group starts, so Neighbours finds triangles sharing an edge or vertex without a search.
 */
#include "plugins/raylet/lgen_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "plugins/raylet/lgen_sort.h"
#include "plugins/raylet/lgen_vec.h"

namespace {

// Within tolerance gives 0, as does any comparison with NaN, since both tests fail. With tolerance
// 1e-4, 1.00005 and 1.0 tie.
int CompareFloat(float a, float b, float tolerance) {
  if (a < b - tolerance) return -1;
  if (a > b + tolerance) return 1;
  return 0;
}

// Lexicographic: y decides only when x ties within tolerance, z only when y ties too.
int CompareVector(const Vector3& a, const Vector3& b, float tolerance) {
  if (int r = CompareFloat(a.x, b.x, tolerance)) return r;
  if (int r = CompareFloat(a.y, b.y, tolerance)) return r;
  return CompareFloat(a.z, b.z, tolerance);
}

// Calls f on every per-vertex array of the mesh.
template <typename Mesh, typename F>
void ForEachArray(Mesh& m, F f) {
  // This order fixes which array each of Allocate's present flags refers to.
  f(m.positions);
  f(m.normals);
  f(m.vectors2);
  f(m.colours);
  f(m.blends);
  for (auto& set : m.texCoords) f(set);
}

// Keeps the entries of every present array at `source`, in that order.
void Gather(SLGenMesh& m, const std::vector<uint32_t>& source) {
  // source may repeat or skip vertices; each present array becomes source.size() long, while
  // absent arrays stay empty.
  ForEachArray(m, [&](auto& array) {
    if (array.empty()) return;
    typename std::remove_reference<decltype(array)>::type out;
    out.reserve(source.size());
    for (uint32_t v : source) out.push_back(array[v]);
    array.swap(out);
  });
  m.vertexCount = static_cast<uint32_t>(source.size());
}

}  // namespace

void SLGenMesh::SetDefaultTolerances() {
  Free();
  positionTolerance = 1e-4f;
  vectorTolerance = 1e-4f;
  colourTolerance = 0;
  texCoordTolerance = 1e-4f;
}

void SLGenMesh::Allocate(uint32_t count, uint32_t indexCount, const SLGenMesh* layout) {
  Free();
  std::vector<bool> present;
  // One flag per array in ForEachArray order, consumed by i in the second pass; entries are
  // value-initialised, so positions are zero vectors and colours 0.
  if (layout) ForEachArray(*layout, [&](const auto& array) { present.push_back(!array.empty()); });
  size_t i = 0;
  ForEachArray(*this, [&](auto& array) {
    if (!layout || present[i]) array.assign(count, {});
    ++i;
  });
  vertexCount = count;
  indices.assign(indexCount, 0);
}

void SLGenMesh::CopyFrom(const SLGenMesh& other) {
  // Self-copy returns early; tolerances are kept, since only arrays, count and indices are
  // assigned.
  if (&other == this) return;
  positions = other.positions;
  normals = other.normals;
  vectors2 = other.vectors2;
  colours = other.colours;
  blends = other.blends;
  for (int s = 0; s < 4; ++s) texCoords[s] = other.texCoords[s];
  vertexCount = other.vertexCount;
  indices = other.indices;
}

void SLGenMesh::Free() {
  // Swapping with an empty vector releases the capacity as well as the entries.
  ForEachArray(*this, [](auto& array) { std::vector<typename std::decay_t<decltype(array)>::value_type>().swap(array); });
  vertexCount = 0;
  std::vector<uint32_t>().swap(indices);
}

bool SLGenMesh::IsConsistent() const {
  bool ok = true;
  ForEachArray(*this, [&](const auto& array) {
    if (!array.empty() && array.size() != vertexCount) ok = false;
  });
  for (uint32_t index : indices)
    if (index >= vertexCount) ok = false;
  return ok;
}

bool SLGenMesh::Explode() {
  if (!IsConsistent()) return false;
  // Example: indices {0, 1, 2, 2, 1, 3} give six vertices copied from old 0, 1, 2, 2, 1, 3, then
  // indices 0..5.
  Gather(*this, indices);
  for (size_t k = 0; k < indices.size(); ++k) indices[k] = static_cast<uint32_t>(k);
  return true;
}

int SLGenMesh::CompareVertices(uint32_t a, uint32_t b, bool ignoreVectors, bool ignoreTexCoords,
                               bool* positionsEqual) const {
  *positionsEqual = false;
  // positionsEqual turns true once positions tie, even when a later array decides the result; Weld
  // uses it to copy positions.
  if (!positions.empty()) {
    if (int r = CompareVector(positions[a], positions[b], positionTolerance)) return r;
    *positionsEqual = true;
  }
  if (!ignoreVectors) {
    for (const auto* array : {&normals, &vectors2}) {
      if (array->empty()) continue;
      if (int r = CompareVector((*array)[a], (*array)[b], vectorTolerance)) return r;
    }
  }
  if (!colours.empty()) {
    // Bytes go from bits 16..23, then 8..15, 0..7 and last 24..31, each within colourTolerance;
    // with tolerance 2, bytes 100 and 102 tie.
    for (int byte : {2, 1, 0, 3}) {
      const int ca = (colours[a] >> (8 * byte)) & 0xFF;
      const int cb = (colours[b] >> (8 * byte)) & 0xFF;
      if (ca < cb - colourTolerance) return -1;
      if (ca > cb + colourTolerance) return 1;
    }
  }
  if (!ignoreTexCoords) {
    for (const auto& set : texCoords) {
      if (set.empty()) continue;
      if (int r = CompareFloat(set[a].u, set[b].u, texCoordTolerance)) return r;
      if (int r = CompareFloat(set[a].v, set[b].v, texCoordTolerance)) return r;
    }
  }
  if (!blends.empty()) {
    const SLGenBlend& ba = blends[a];
    const SLGenBlend& bb = blends[b];
    // Blend bytes and values get no tolerance and must match exactly.
    for (int i = 0; i < 4; ++i)
      if (ba.bytes[i] != bb.bytes[i]) return ba.bytes[i] < bb.bytes[i] ? -1 : 1;
    for (int i = 0; i < 4; ++i)
      if (ba.values[i] != bb.values[i]) return ba.values[i] < bb.values[i] ? -1 : 1;
  }
  return 0;
}

bool SLGenMesh::Weld(bool ignoreVectors, bool ignoreTexCoords) {
  if (!IsConsistent()) return false;
  const uint32_t n = vertexCount;
  // An empty mesh has nothing to weld and no order[0].
  if (n == 0) return true;
  std::vector<uint32_t> order(n);
  for (uint32_t v = 0; v < n; ++v) order[v] = v;
  bool unused;
  // The sort compares every attribute; the ignore flags only apply when sorted neighbours are
  // grouped below.
  lgen::MergeSort(order, [&](uint32_t a, uint32_t b) {
    return CompareVertices(a, b, false, false, &unused) < 0;
  });

  // Classes in sorted order; positions that compare equal are copied forward
  // so welded corners end up bit-identical even across classes.
  std::vector<uint32_t> classOf(n);
  std::vector<uint32_t> representative(1, order[0]);
  classOf[order[0]] = 0;
  for (uint32_t i = 1; i < n; ++i) {
    const uint32_t prev = order[i - 1], cur = order[i];
    bool samePosition = false;
    // Each vertex is compared with its sorted predecessor, not its class's first vertex, so a
    // chain of steps each within tolerance forms one class.
    if (CompareVertices(prev, cur, ignoreVectors, ignoreTexCoords, &samePosition) != 0)
      representative.push_back(cur);
    // prev has already taken its own predecessor's value, so a whole run of tolerance-equal
    // positions gets the first one's exact bits.
    if (samePosition) positions[cur] = positions[prev];
    const uint32_t cls = static_cast<uint32_t>(representative.size() - 1);
    classOf[cur] = cls;
    // The class keeps its highest original index.
    representative[cls] = std::max(representative[cls], cur);
  }

  // New vertex k is class k, in sorted order; classOf maps each old index to its class.
  Gather(*this, representative);
  for (uint32_t& index : indices) index = classOf[index];
  return true;
}

Vector3 SLGenMesh::FaceNormal(uint32_t triangle) const {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vector3* a = CornerPosition(triangle, 0);
  const Vector3* b = CornerPosition(triangle, 1);
  const Vector3* c = CornerPosition(triangle, 2);
  // A missing corner gives the same NaN normal as a triangle NormalizeSafe cannot normalise.
  if (!a || !b || !c) return {nan, nan, nan};
  Vector3 n = lgen::Cross(lgen::Sub(*b, *a), lgen::Sub(*c, *a));
  if (!lgen::NormalizeSafe(&n)) return {nan, nan, nan};
  return n;
}

const Vector3* SLGenMesh::CornerPosition(uint32_t triangle, int corner) const {
  // Indices past the last whole triangle are outside TriangleCount and never reached.
  if (corner < 0 || corner > 2 || triangle >= TriangleCount()) return nullptr;
  const uint32_t v = indices[3 * static_cast<size_t>(triangle) + corner];
  // An index past the positions array, as when positions are absent, gives null.
  return v < positions.size() ? &positions[v] : nullptr;
}

const Vector3* SLGenMesh::CornerNormal(uint32_t triangle, int corner) const {
  if (corner < 0 || corner > 2 || triangle >= TriangleCount()) return nullptr;
  const uint32_t v = indices[3 * static_cast<size_t>(triangle) + corner];
  return v < normals.size() ? &normals[v] : nullptr;
}

void SLGenAdjacency::Build(const uint32_t* source, size_t indexCount) {
  Free();
  // A null source leaves no indices and so no triangles.
  if (source) indices.assign(source, source + indexCount);
  const uint32_t triangles = static_cast<uint32_t>(indices.size() / 3);
  edges.reserve(3 * static_cast<size_t>(triangles));
  corners.reserve(3 * static_cast<size_t>(triangles));
  for (uint32_t t = 0; t < triangles; ++t) {
    const uint32_t* c = &indices[3 * static_cast<size_t>(t)];
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = c[e], b = c[(e + 1) % 3];
      // Stored as lo and hi so both windings of a shared edge fall in one group.
      edges.push_back({std::min(a, b), std::max(a, b), t});
      corners.push_back({c[e], t});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    if (x.lo != y.lo) return x.lo < y.lo;
    if (x.hi != y.hi) return x.hi < y.hi;
    return x.triangle < y.triangle;
  });
  std::sort(corners.begin(), corners.end(), [](const Corner& x, const Corner& y) {
    return x.vertex != y.vertex ? x.vertex < y.vertex : x.triangle < y.triangle;
  });
  // Each record's group start goes to the corner slots it stands for.
  edgeAt.assign(indices.size(), 0);
  cornerAt.assign(indices.size(), 0);
  // first is the start of the current lo/hi group; each slot of the record's triangle whose edge
  // matches gets it, so a triangle with a repeated edge fills both slots.
  for (size_t i = 0, first = 0; i < edges.size(); ++i) {
    if (edges[i].lo != edges[first].lo || edges[i].hi != edges[first].hi) first = i;
    const uint32_t* c = &indices[3 * static_cast<size_t>(edges[i].triangle)];
    for (int e = 0; e < 3; ++e)
      if (std::min(c[e], c[(e + 1) % 3]) == edges[i].lo && std::max(c[e], c[(e + 1) % 3]) == edges[i].hi)
        edgeAt[3 * static_cast<size_t>(edges[i].triangle) + e] = static_cast<uint32_t>(first);
  }
  for (size_t i = 0, first = 0; i < corners.size(); ++i) {
    // Same for corners: every slot holding this vertex gets the start of its vertex group.
    if (corners[i].vertex != corners[first].vertex) first = i;
    const uint32_t* c = &indices[3 * static_cast<size_t>(corners[i].triangle)];
    for (int k = 0; k < 3; ++k)
      if (c[k] == corners[i].vertex) cornerAt[3 * static_cast<size_t>(corners[i].triangle) + k] = static_cast<uint32_t>(first);
  }
}

void SLGenAdjacency::Free() {
  std::vector<Edge>().swap(edges);
  std::vector<Corner>().swap(corners);
  std::vector<uint32_t>().swap(indices);
  std::vector<uint32_t>().swap(edgeAt);
  std::vector<uint32_t>().swap(cornerAt);
}

void SLGenAdjacency::Neighbours(std::vector<uint32_t>* list, uint32_t triangle) const {
  // A null list or out-of-range triangle appends nothing.
  if (!list || triangle >= indices.size() / 3) return;
  const size_t slot = 3 * static_cast<size_t>(triangle);
  const uint32_t* c = &indices[slot];
  for (int e = 0; e < 3; ++e) {
    const uint32_t lo = std::min(c[e], c[(e + 1) % 3]), hi = std::max(c[e], c[(e + 1) % 3]);
    // Scans the edge's group from its start; a triangle sharing two edges is appended twice.
    for (size_t i = edgeAt[slot + e]; i < edges.size() && edges[i].lo == lo && edges[i].hi == hi; ++i)
      if (edges[i].triangle != triangle) list->push_back(edges[i].triangle);
  }
  for (int k = 0; k < 3; ++k) {
    for (size_t i = cornerAt[slot + k]; i < corners.size() && corners[i].vertex == c[k]; ++i) {
      if (corners[i].triangle == triangle) continue;
      // The search covers the whole list, entries from before the call included, so a vertex
      // neighbour already listed is not added again.
      if (std::find(list->begin(), list->end(), corners[i].triangle) == list->end())
        list->push_back(corners[i].triangle);
    }
  }
}
