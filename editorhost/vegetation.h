// The test editor's tree and grass managers over the terrain's box.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/host/vegetation.h"

namespace editorhost {

class EditorHost;

// Tree type records run 0-254: 255 is what the plug-ins read as "no type".
inline constexpr int kTreeTypeRecords = 255;

class TreeManager final : public IEngineTreeManager {
 public:
  explicit TreeManager(EditorHost& host);
  ~TreeManager();
  TreeManager(const TreeManager&) = delete;
  TreeManager& operator=(const TreeManager&) = delete;

  EngineTreeInstance* AddTree(int type, const Matrix4* transform, int collision) override;
  void RemoveTree(EngineTreeInstance* instance) override;
  int FindTreeType(const char* mesh, bool create) override;
  void RemoveTreeType(int type) override;
  EngineTreeInstance* PickTree(const Vector3& from, const Vector3& to, int reserved) override;
  int CountInstances(int type) override;
  void FitToTerrain(IEngineTerrain* terrain) override;

  // Test side. A grid of countX x countZ cells over the box's x/z extent;
  // drops every instance.
  void Rebuild(const MinMaxBox& box, int countX, int countZ);
  // Drops every instance and type.
  void Clear();
  bool IsLive(const EngineTreeInstance* instance) const { return m_nodes.SlotOf(instance) != nullptr; }
  // Instances in cell order, chain order.
  std::vector<EngineTreeInstance*> Instances() const;
  // An instance with its world box, as ray tests see it.
  struct BoxedInstance {
    EngineTreeInstance* instance;
    float box[6];
  };
  // The instances in Instances() order with their world boxes, taken at the
  // first call after TakeRayBoxes or a change through the manager; changes
  // the plug-in makes to instances or chains itself are seen after the next
  // TakeRayBoxes.
  const std::vector<BoxedInstance>& RayBoxes();
  void TakeRayBoxes() { m_rayBoxesValid = false; }
  // The instance's world box (its type's model box through its transform):
  // minimum x, y, z, then maximum x, y, z.
  void WorldBox(const EngineTreeInstance& instance, float out[6]) const;
  // Appends without the grid and type checks of AddTree (a loaded level);
  // null when the position lies outside the grid.
  EngineTreeInstance* Insert(const EngineTreeInstance& instance);
  // Puts a type in place (its strings become the manager's) with its model box.
  void LoadType(int index, const EngineTreeType& record, const MinMaxBox& box);
  // Model boxes of FindTreeType's new types by mesh file name (lower case).
  std::map<std::string, MinMaxBox> modelBoxes;

 private:
  void DropInstances();
  int CellOf(float x, float z) const;  // -1 outside (strictly inside counts)
  void ClearType(int type);
  EditorHost& m_host;
  std::vector<BoxedInstance> m_rayBoxes;
  bool m_rayBoxesValid = false;
  std::vector<EngineTreeCell> m_cells;
  std::vector<EngineTreeNode*> m_tails;  // the last node of each cell's chain
  std::unique_ptr<EngineTreeModel> m_models[256];
  // Instance nodes, carved from blocks that are kept and reused; each node
  // keeps its cell beside it, so a live instance is known by its address.
  class NodePool {
   public:
    struct Slot {
      EngineTreeNode node;
      int cell;  // -1 once handed back
    };
    Slot* Take(int cell);
    void Give(Slot* slot);
    void Reset();  // every node handed back at once
    // The slot of a live node's instance; null for any other pointer.
    Slot* SlotOf(const EngineTreeInstance* instance) const;

   private:
    static constexpr size_t kBlockNodes = 4096;
    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    std::vector<std::pair<uintptr_t, size_t>> m_byAddress;  // block start, block index; ascending
    size_t m_block = 0, m_next = 0;  // where the next fresh node is
    std::vector<Slot*> m_free;
  } m_nodes;
};

class GrassManager final : public IEngineGrassManager {
 public:
  explicit GrassManager(EditorHost& host);
  ~GrassManager();
  GrassManager(const GrassManager&) = delete;
  GrassManager& operator=(const GrassManager&) = delete;

  void FitToTerrain(IEngineTerrain* terrain) override;
  int CountPatches(int type) override;
  void SetTypeSize(int type, float width, float height, float scaleMin, float scaleMax) override;
  void SetTypeVisibility(int type, float range) override;
  void SetTypeMaterial(int type, const char* material) override;
  int FindGrassType(const char* material, const GrassTexPoint& leftTop, const GrassTexPoint& rightBottom) override;
  int AddGrassType() override;
  void RemoveGrassType(int type) override;
  void AddPatch(int type, const Vector3* position, int scale) override;
  void RemovePatches(std::vector<GrassPatchRef>* patches) override;
  void QueryPatches(std::vector<GrassPatchRef>* out, const Vector3& centre, const Vector3& halfSize) override;

  // Test side. side x side cells over the box's x/z extent (square cells of
  // the larger extent); drops every patch.
  void Rebuild(const MinMaxBox& box, int side);
  // Drops every patch and type.
  void Clear();
  // Appends a patch as stored (a loaded level); false for a bad cell or type.
  bool Insert(int cell, const EngineGrassPatch& patch);
  // Appends a type record (its name becomes the manager's); 255 when full.
  int InsertType(const EngineGrassType& record);
  int PatchCount() const;  // CountPatches(255) without a record
  // Patches of (cell, type).
  const std::vector<EngineGrassPatch>& Patches(int cell, int type) const { return m_patches[cell][type]; }

 private:
  bool CheckType(int type, const char* op);
  void Publish(int cell);  // points the cell's records at the storage
  void Touch(int cell, int type);
  EditorHost& m_host;
  std::vector<EngineGrassCell> m_cellRecords;
  std::vector<std::vector<EngineGrassPatchArray>> m_arrays;            // [cell][type]
  std::vector<std::vector<std::vector<EngineGrassPatch>>> m_patches;  // [cell][type]
  std::vector<EngineGrassType> m_types;
  unsigned m_nextGeneration = 1;
};

}  // namespace editorhost
