// Triangle meshes the lightmap generator rebuilds: every corner split into its
// own vertex (Explode), then equal vertices merged within tolerances (Weld).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/math/vector3.h"

// Four bytes, then four 16-bit values, as stored in 3DA blend streams.
struct SLGenBlend {
  uint8_t bytes[4];
  uint16_t values[4];
};

struct SLGenTexCoord {
  float u, v;
};

// Vertex arrays of one triangle list. An array is present when it holds
// vertexCount entries and absent when empty. Indices are 32-bit so that an
// exploded sub-mesh of more than 65 536 corners does not wrap.
struct SLGenMesh {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector3> vectors2;
  std::vector<uint32_t> colours;  // colour, or any 32-bit key to keep apart
  std::vector<SLGenBlend> blends;
  std::vector<SLGenTexCoord> texCoords[4];
  uint32_t vertexCount = 0;
  std::vector<uint32_t> indices;

  float positionTolerance = 1e-4f;
  float vectorTolerance = 1e-4f;
  int colourTolerance = 0;  // per byte
  float texCoordTolerance = 1e-4f;

  SLGenMesh() { SetDefaultTolerances(); }

  // Clears every array and count and sets the default tolerances.
  void SetDefaultTolerances();
  // Sizes the arrays `layout` has (all of them when null) for vertexCount
  // vertices, and the indices for indexCount; contents are zeroed.
  void Allocate(uint32_t vertexCount, uint32_t indexCount, const SLGenMesh* layout);
  // Replaces arrays and indices with copies of other's; tolerances stay.
  void CopyFrom(const SLGenMesh& other);
  void Free();

  // False when an array's size differs from vertexCount or an index is out of
  // range; Explode and Weld refuse such a mesh and leave it unchanged.
  bool IsConsistent() const;

  // One vertex per index, indices 0, 1, 2, ...
  bool Explode();
  // Merges equal vertices. Colours are always compared; the flags skip the
  // two vector arrays and the texture coordinates.
  bool Weld(bool ignoreVectors, bool ignoreTexCoords);

  // Normalised (B - A) x (C - A); non-finite for a degenerate triangle.
  Vector3 FaceNormal(uint32_t triangle) const;
  // Null when the triangle, corner or array is missing.
  const Vector3* CornerPosition(uint32_t triangle, int corner) const;
  const Vector3* CornerNormal(uint32_t triangle, int corner) const;

  uint32_t TriangleCount() const { return static_cast<uint32_t>(indices.size() / 3); }

  // -1, 0 or +1 in weld order. *positionsEqual tells whether the positions
  // were within tolerance (false when positions are absent).
  int CompareVertices(uint32_t a, uint32_t b, bool ignoreVectors, bool ignoreTexCoords,
                      bool* positionsEqual) const;
};

// Edge and corner tables of a triangle list, for neighbour queries.
struct SLGenAdjacency {
  struct Edge {
    uint32_t lo, hi, triangle;
  };
  struct Corner {
    uint32_t vertex, triangle;
  };
  std::vector<Edge> edges;      // sorted by lo, hi, triangle
  std::vector<Corner> corners;  // sorted by vertex, triangle
  std::vector<uint32_t> indices;
  // Per corner slot 3 * triangle + k: the first record of the edge from
  // corner k to the next, and of corner k's vertex.
  std::vector<uint32_t> edgeAt, cornerAt;

  void Build(const uint32_t* indices, size_t indexCount);
  void Free();
  // Appends the triangles sharing an edge with `triangle` (one entry per shared
  // edge record, duplicates kept), then those sharing only a vertex (each once).
  void Neighbours(std::vector<uint32_t>* list, uint32_t triangle) const;
};
