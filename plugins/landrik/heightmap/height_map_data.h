// A square height map in memory, and the steps that double or halve its side.
#pragma once

#include <memory>
#include <vector>

namespace Landrik {

struct SHeightMapData {
  SHeightMapData() = default;
  explicit SHeightMapData(unsigned newSide) : side(newSide), heights(size_t{newSide} * newSide, 0.0f) {}
  virtual ~SHeightMapData() = default;

  float At(unsigned column, unsigned row) const { return heights[size_t{row} * side + column]; }

  unsigned side = 0;           // vertices per side
  std::vector<float> heights;  // side x side, row by row
};

// Smallest side a halving may give.
constexpr unsigned kMinHeightMapSide = 33;

// 2n - 1 vertices: new vertices take the mean of their neighbours.
void IncreaseResolution(const SHeightMapData* source, std::unique_ptr<SHeightMapData>* result);
// (n - 1) / 2 + 1 vertices, bilinear; refused below kMinHeightMapSide.
// Samples past the last column or row take the edge's height.
void DecreaseResolution(const SHeightMapData* source, std::unique_ptr<SHeightMapData>* result);

}  // namespace Landrik
