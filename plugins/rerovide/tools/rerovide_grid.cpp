/*
 * Routes planting edits to the engine's tree and grass managers, fetched from PlantingLink on
 * every call, so nothing is cached between calls. Trees are added only after AcceptsTree checks
 * that the type is in use and the position lies strictly inside the tree grid. Grass is added only
 * when its position falls inside the grass manager's square of cells. Queries clear the caller's
 * lists first, then gather trees by walking the grid cells under a box and grass through the
 * manager's own box query. QueryBox and CountTreeInstances read a grid directly and need no
 * manager.
 */
#include "plugins/rerovide/tools/rerovide_grid.h"

#include <algorithm>
#include <cmath>

#include "plugins/rerovide/plugin/plugin_links.h"
#include "shared/math/float_to_int.h"

namespace Rerovide {

bool CRerovideGrid::AcceptsTree(const TreeInstanceDesc* desc) const {
  IEngineTreeManager* trees = PlantingLink().TreeManager();
  // When no type is in use at all, every tree is refused before the per-type inUse flag is read.
  if (!desc || !trees || trees->typesInUse == 0 || !trees->types[desc->type].inUse) return false;
  const EngineTreeGrid& grid = trees->grid;
  // The position is the translation row of the transform, and y is ignored. The bounds are strict,
  // so a tree exactly on an edge, such as x == originX, is refused.
  const float x = desc->transform.m[3][0], z = desc->transform.m[3][2];
  return grid.originX < x && x < grid.originX + grid.countX * grid.cellSizeX && grid.originZ < z &&
         z < grid.originZ + grid.countZ * grid.cellSizeZ;
}

EngineTreeInstance* CRerovideGrid::AddTree(const TreeInstanceDesc* desc) const {
  if (!AcceptsTree(desc)) return nullptr;
  // The manager is fetched again here; AcceptsTree has just seen that it is non-null.
  return PlantingLink().TreeManager()->AddTree(desc->type, &desc->transform, desc->collision);
}

void CRerovideGrid::AddTrees(const std::vector<TreeInstanceDesc>& descs) const {
  // Refused descriptors are skipped silently, and the returned instances are dropped, so the
  // caller learns no count.
  for (const TreeInstanceDesc& desc : descs) AddTree(&desc);
}

void CRerovideGrid::RemoveTrees(const std::vector<EngineTreeInstance*>& trees) const {
  IEngineTreeManager* manager = PlantingLink().TreeManager();
  if (!manager) return;
  for (EngineTreeInstance* tree : trees) manager->RemoveTree(tree);
}

void CRerovideGrid::AddGrassPatch(const GrassPatchDesc* desc) const {
  IEngineGrassManager* grass = PlantingLink().GrassManager();
  if (!desc || !grass || desc->type >= grass->typeCount) return;
  // These checks guard the division below: a missing cell array, a side of zero or less, or a cell
  // size that is zero, negative or NaN ends the call.
  if (!grass->cells || grass->side <= 0 || !(grass->cellSize > 0)) return;
  // This is the position in cells from the first cell's origin. For example, origin 0, cellSize 4
  // and position 10 give fx 2.5, which is inside when side is 3 or more.
  const float fx = (desc->position.x - grass->cells[0].originX) / grass->cellSize;
  const float fz = (desc->position.z - grass->cells[0].originZ) / grass->cellSize;
  // The condition is a negated conjunction, so a NaN coordinate also fails it.
  if (!(fx >= 0 && fz >= 0 && fx < grass->side && fz < grass->side)) return;
  grass->AddPatch(desc->type, &desc->position, desc->scale);
}

void CRerovideGrid::RemoveGrass(std::vector<GrassPatchRef>& patches) const {
  if (IEngineGrassManager* grass = PlantingLink().GrassManager()) grass->RemovePatches(&patches);
}

void CRerovideGrid::QueryTreesAndGrass(const MinMaxBox* box, std::vector<EngineTreeInstance*>* trees,
                                       std::vector<GrassPatchRef>* grass) const {
  // The lists are cleared even when the box is null, so the caller only ever holds this call's
  // results.
  if (trees) trees->clear();
  if (grass) grass->clear();
  if (!box) return;
  if (trees) {
    if (IEngineTreeManager* manager = PlantingLink().TreeManager()) QueryBox(manager->grid, *trees, *box);
  }
  if (grass) {
    if (IEngineGrassManager* manager = PlantingLink().GrassManager()) {
      Vector3 centre, half;
      box->GetCentreAndHalfSize(&centre, &half);
      manager->QueryPatches(grass, centre, half);
    }
  }
}

int CRerovideGrid::QueryBox(const EngineTreeGrid& grid, std::vector<EngineTreeInstance*>& trees,
                            const MinMaxBox& box) {
  // An empty or missing grid appends nothing and returns 0.
  if (!grid.cells || grid.countX <= 0 || grid.countZ <= 0) return 0;
  const float fx0 = (box.min.x - grid.originX) * grid.invCellSizeX;
  const float fx1 = (box.max.x - grid.originX) * grid.invCellSizeX;
  const float fz0 = (box.min.z - grid.originZ) * grid.invCellSizeZ;
  const float fz1 = (box.max.z - grid.originZ) * grid.invCellSizeZ;
  // A box with a NaN coordinate appends nothing.
  if (std::isnan(fx0) || std::isnan(fx1) || std::isnan(fz0) || std::isnan(fz1)) return 0;
  // Cells far outside stay far outside; the bound leaves room for the +-1.
  constexpr int kFar = 1 << 30;
  // For example, if ClampedInt turns 9.5 into 9, the scan starts at column 8. The max and min keep
  // the range within 0 to count - 1. A box wholly outside the grid gives x0 > x1, and the loops do
  // not run.
  const int x0 = std::max(ClampedInt(fx0, -kFar, kFar, 0) - 1, 0);
  const int x1 = std::min(ClampedInt(fx1, -kFar, kFar, 0) + 1, grid.countX - 1);
  const int z0 = std::max(ClampedInt(fz0, -kFar, kFar, 0) - 1, 0);
  const int z1 = std::min(ClampedInt(fz1, -kFar, kFar, 0) + 1, grid.countZ - 1);
  int appended = 0;
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      // Cells are stored row by row, with countX cells to a row.
      const EngineTreeCell& cell = grid.cells[x + z * grid.countX];
      if (cell.count <= 0) continue;
      for (EngineTreeNode* node = cell.first; node; node = node->next) {
        // The pointers point into the engine's nodes, and the list is appended to, not cleared.
        trees.push_back(&node->inst);
        ++appended;
      }
    }
  }
  return appended;
}

int CRerovideGrid::CountTreeInstances(const EngineTreeGrid& grid) {
  if (!grid.cells || grid.countX <= 0 || grid.countZ <= 0) return 0;
  int total = 0;
  // The product is formed in size_t so that large counts do not overflow int.
  const size_t cells = static_cast<size_t>(grid.countX) * static_cast<size_t>(grid.countZ);
  for (size_t i = 0; i < cells; ++i) total += grid.cells[i].count;
  return total;
}

}  // namespace Rerovide
