// A terrain that keeps its heights and does nothing else, so a benchmark
// measures the plug-in's own work.
#pragma once

#include <cstring>
#include <vector>

#include "platform/host/engine.h"

namespace landrik_bench {

class NullTerrain : public IEngineTerrain {
 public:
  NullTerrain(unsigned cells, float height) : m_cells(cells), m_heights(size_t{cells + 1} * (cells + 1), height) {}

  bool GetHeightAndNormal(float, float, float*, Vector3*) override { return false; }
  float GetHeight(float, float, Vector3*, int) override { return 0; }
  void GetSize(Vector3* size) override { *size = Vector3{float(m_cells), 1e9f, float(m_cells)}; }
  MinMaxBox GetBox() override { return MinMaxBox{{0, 0, 0}, {float(m_cells), 1e9f, float(m_cells)}}; }
  int GetCellCountX() override { return static_cast<int>(m_cells); }
  int GetCellCountZ() override { return static_cast<int>(m_cells); }
  void GetHeights(float* out, size_t count) override {
    std::memcpy(out, m_heights.data(), std::min(count, m_heights.size()) * sizeof(float));
  }
  bool SetHeights(const float*, size_t, const MinMaxBox*) override { return true; }
  void SetBlockVertices(int, int, const Vector3*, int) override {}
  bool ReadHeights(float*, unsigned) override { return false; }
  TerrainVertexGrid GetVertexGrid(const MinMaxBox&) override { return TerrainVertexGrid(); }
  void SetVertexGrid(const TerrainVertexGrid&) override {}
  void UpdateNormals() override {}
  bool WriteHeightMap(const char*, const float*, unsigned, unsigned) override { return false; }
  bool ExportSTL(const char*) override { return false; }
  void SetBrushMaterial(const char*) override {}
  void SetBrushMaskTexture(unsigned) override {}
  void SetBrushMaskMatrix(const Matrix4&) override {}
  void DrawTexture(const MinMaxBox&, unsigned) override {}

  std::vector<float>& heights() { return m_heights; }

 private:
  unsigned m_cells;
  std::vector<float> m_heights;
};

}  // namespace landrik_bench
