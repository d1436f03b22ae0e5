// The test editor's terrain: a grid of vertex heights over a box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace editorhost {

class EditorHost;
struct HeightMap;

class Terrain : public IEngineTerrain {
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
  bool Inside(float x, float z) const;
  // The first terrain point along the ray further than 1e-4 from the
  // origin and at most `range` away.
  bool Trace(const float origin[3], const float direction[3], float range, float hit[3]) const;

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
