// The height changes of the terrain strokes, per block of 32 x 32 cells, for
// undo and redo.
#pragma once

#include <list>
#include <vector>

#include "plugins/landrik/undo/undo_manager.h"

namespace Landrik {

class CLandrikUndoManager : public ILandrikUndoManager {
 public:
  // Side of a terrain block in cells.
  static constexpr int kBlockCells = 32;

  class CUndoInfo {
   public:
    class CBlockInfo {
     public:
      virtual ~CBlockInfo() = default;
      int blockX = 0, blockZ = 0;
      // Coordinates relative to the block's first vertex, 0 to 32.
      std::vector<SHeightChange> changes;
    };
    virtual ~CUndoInfo() = default;
    std::list<CBlockInfo> blocks;  // in the order first met
  };

  void Clear() override;
  // Drops the redo entries, then adds the stroke's changes as one entry.
  void Add(const std::vector<SHeightChange>& changes) override;
  void MakeUndo(IEngineTerrain* terrain) override;
  void MakeRedo(IEngineTerrain* terrain) override;

  const std::vector<CUndoInfo>& Entries() const { return m_entries; }
  int Position() const { return m_position; }

 private:
  // Hands every block its old (undo) or new heights.
  void Apply(const CUndoInfo& entry, IEngineTerrain* terrain, bool undo);

  std::vector<CUndoInfo> m_entries;
  int m_position = 0;
  std::vector<Vector3> m_vertices;  // reused for each block
};

}  // namespace Landrik
