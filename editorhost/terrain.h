// The test editor's terrain: a grid of vertex heights over a box.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "editorhost/segment_bounds.h"
#include "platform/host/host.h"

namespace editorhost {

class EditorHost;
struct HeightMap;

class Terrain final : public IEngineTerrain {
 public:
  // nx x nz cells over (sizeX, maxHeight, sizeZ), every height `height`.
  Terrain(EditorHost& host, unsigned nx, unsigned nz, float sizeX, float maxHeight, float sizeZ, float height);

  unsigned nx, nz;
  float size[3];               // x, maximum height, z
  std::vector<float> heights;  // (nx + 1) * (nz + 1), row z outer; below 0: a hole
  int normalUpdates = 0;
  int blockEntriesSkipped = 0;  // SetBlockVertices entries outside the grid
  std::vector<MinMaxBox> changedBoxes;  // SetHeights boxes
  // The brush display.
  std::string brushMaterial;  // empty: none
  unsigned brushMaskTexture = 0;
  float brushMaskMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int stlExports = 0;

  float& At(unsigned ix, unsigned iz) { return heights[static_cast<size_t>(iz) * (nx + 1) + ix]; }
  float At(unsigned ix, unsigned iz) const { return heights[static_cast<size_t>(iz) * (nx + 1) + ix]; }
  size_t VertexCount() const { return static_cast<size_t>(nx + 1) * (nz + 1); }
  // Bilinear height in the cell (a hole counts 0) and the normal from
  // central differences, at a point clamped to the terrain.
  float Sample(float x, float z, float normal[3]) const;
  // Sample's height alone; inline for the callers that run per pixel.
  float Height(float x, float z) const {
    x = std::clamp(x, 0.0f, size[0]);
    z = std::clamp(z, 0.0f, size[2]);
    const float fx = x / CellX(), fz = z / CellZ();
    const int ix = std::min(static_cast<int>(fx), static_cast<int>(nx) - 1);
    const int iz = std::min(static_cast<int>(fz), static_cast<int>(nz) - 1);
    const float u = fx - static_cast<float>(ix), v = fz - static_cast<float>(iz);
    const float* row = &heights[static_cast<size_t>(iz) * (nx + 1) + static_cast<size_t>(ix)];
    const float* next = row + nx + 1;
    const float top = std::max(row[0], 0.0f) * (1 - u) + std::max(row[1], 0.0f) * u;
    const float bottom = std::max(next[0], 0.0f) * (1 - u) + std::max(next[1], 0.0f) * u;
    return top * (1 - v) + bottom * v;
  }
  // True when Trace cannot reach the segment: it passes beside the ground
  // rectangle (at any height).
  bool Apart(const SegmentBounds& segment) const {
    const float inf = std::numeric_limits<float>::infinity();
    const float lo[3] = {0, -inf, 0}, hi[3] = {size[0], inf, size[2]};
    return segment.Apart(lo, hi);
  }
  bool Inside(float x, float z) const { return x >= 0 && z >= 0 && x <= size[0] && z <= size[2]; }
  // The first terrain point along the ray further than 1e-4 from the
  // origin and at most `range` away.
  bool Trace(const float origin[3], const float direction[3], float range, float hit[3]) const;
  // Trace for a ray straight down (direction (0, -fall, 0), fall > 0).
  bool TraceDown(const float origin[3], float fall, float range, float hit[3]) const {
    if (!Inside(origin[0], origin[2])) return false;
    const float ground = Height(origin[0], origin[2]);
    const double t = (origin[1] - ground) / fall;
    if (t <= kMinTraceDistance || t > range) return false;
    hit[0] = origin[0];
    hit[1] = ground;
    hit[2] = origin[2];
    return true;
  }
  static constexpr float kMinTraceDistance = 1e-4f;

  // IEngineTerrain
  bool GetHeightAndNormal(float x, float z, float* height, Vector3* normal) override;
  float GetHeight(float x, float z, Vector3* normal, int reserved) override;
  void GetSize(Vector3* size) override;
  MinMaxBox GetBox() override;
  int GetCellCountX() override;
  int GetCellCountZ() override;
  void GetHeights(float* out, size_t count) override;
  bool SetHeights(const float* heights, size_t count, const MinMaxBox* changed) override;
  void SetBlockVertices(int bx, int bz, const Vector3* vertices, int count) override;
  bool ReadHeights(float* out, unsigned n) override;
  TerrainVertexGrid GetVertexGrid(const MinMaxBox& box) override;
  void SetVertexGrid(const TerrainVertexGrid& grid) override;
  void UpdateNormals() override;
  bool WriteHeightMap(const char* name, const float* heights, unsigned width, unsigned height) override;
  bool ExportSTL(const char* path) override;
  void SetBrushMaterial(const char* material) override;
  void SetBrushMaskTexture(unsigned texture) override;
  void SetBrushMaskMatrix(const Matrix4& matrix) override;
  void DrawTexture(const MinMaxBox& box, unsigned texture) override;

  // Takes the grid of a height map: width - 1 x height - 1 cells, same size.
  void Replace(const HeightMap& map);

 private:
  float CellX() const { return size[0] / static_cast<float>(nx); }
  float CellZ() const { return size[2] / static_cast<float>(nz); }
  EditorHost& m_host;
};

}  // namespace editorhost
