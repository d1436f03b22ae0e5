// The plug-in's facade over the engine's tree and grass managers: adding,
// removing and finding instances. It keeps no state; the managers come from
// the plug-in's scene.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/vegetation.h"
#include "shared/math/matrix4.h"
#include "shared/math/minmax_box.h"

namespace Rerovide {

struct TreeInstanceDesc {
  uint8_t type;
  Matrix4 transform;
  uint8_t collision;
};

struct GrassPatchDesc {
  uint8_t type;
  Vector3 position;
  uint8_t scale;
};

// A plant the removal tool may take: a tree instance or a grass patch
// reference (by index into the query's grass list).
struct RemovalCandidate {
  Vector3 position;
  float weight;
  EngineTreeInstance* tree;
  size_t grass;
};

class CRerovideGrid {
 public:
  virtual ~CRerovideGrid() = default;

  // Null without a tree manager, with no type in use, for a type not in use
  // or a position not strictly inside the grid.
  EngineTreeInstance* AddTree(const TreeInstanceDesc* desc) const;
  // The checks of AddTree alone.
  bool AcceptsTree(const TreeInstanceDesc* desc) const;
  void AddTrees(const std::vector<TreeInstanceDesc>& descs) const;
  void RemoveTrees(const std::vector<EngineTreeInstance*>& trees) const;
  // Skips a type the manager does not have and a position outside its cells.
  void AddGrassPatch(const GrassPatchDesc* desc) const;
  void RemoveGrass(std::vector<GrassPatchRef>& patches) const;
  // Empties the given lists, then fills them from the box (trees by grid
  // cells, grass by the manager's query).
  void QueryTreesAndGrass(const MinMaxBox* box, std::vector<EngineTreeInstance*>* trees,
                          std::vector<GrassPatchRef>* grass) const;
  // Appends the instances of every cell the box touches, one cell more on
  // each side; the number appended.
  static int QueryBox(const EngineTreeGrid& grid, std::vector<EngineTreeInstance*>& trees, const MinMaxBox& box);
  static int CountTreeInstances(const EngineTreeGrid& grid);
};

}  // namespace Rerovide
