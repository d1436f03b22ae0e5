// The height changes of the terrain strokes, per block of 32 x 32 cells, for
// undo and redo.
#pragma once

#include <list>
#include <map>
#include <utility>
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
      CBlockInfo() = default;
      CBlockInfo(const CBlockInfo&) = default;
      CBlockInfo(CBlockInfo&&) = default;
      CBlockInfo& operator=(const CBlockInfo&) = default;
      CBlockInfo& operator=(CBlockInfo&&) = default;
      virtual ~CBlockInfo() = default;
      int blockX = 0, blockZ = 0;
      // Coordinates relative to the block's first vertex, 0 to 32.
      std::vector<SHeightChange> changes;
    };
    // Moved, never copied, when the history grows.
    CUndoInfo() = default;
    CUndoInfo(const CUndoInfo&) = default;
    CUndoInfo(CUndoInfo&&) = default;
    CUndoInfo& operator=(const CUndoInfo&) = default;
    CUndoInfo& operator=(CUndoInfo&&) = default;
    virtual ~CUndoInfo() = default;
    std::list<CBlockInfo> blocks;  // in the order first met
  };

  void Clear() override;
  // Drops the redo entries, then adds the stroke's changes as one entry.
  // Out of memory, the oldest entries are dropped until it fits, or the
  // stroke is not recorded when none is left (each logged; false); never
  // throws.
  bool Add(const std::vector<SHeightChange>& changes) override;
  void MakeUndo(IEngineTerrain* terrain) override;
  void MakeRedo(IEngineTerrain* terrain) override;

  const std::vector<CUndoInfo>& Entries() const { return m_entries; }
  int Position() const { return m_position; }

 private:
  // Appends the changes as one entry; std::bad_alloc leaves the history as it was.
  void Record(const std::vector<SHeightChange>& changes);
  // Frees the reused buffers and the blocks kept for reuse.
  void ReleaseScratch();
  // Hands every block of the terrain its old (undo) or new heights; false,
  // nothing changed, when the vertex buffer cannot be had.
  bool Apply(const CUndoInfo& entry, IEngineTerrain* terrain, bool undo);

  // A block's place while a stroke is split: its change count, then the block.
  struct SSlot {
    size_t count = 0, filled = 0;
    int blockX = 0, blockZ = 0;
    CUndoInfo::CBlockInfo* block = nullptr;
  };
  // The slot of block (bx, bz) within the span of the stroke's blocks.
  SSlot& Slot(int bx, int bz) {
    if (!m_useTable) return m_byKey[{bx, bz}];
    return m_table[static_cast<size_t>((bz - m_minZ + 1) * m_spanX + (bx - m_minX + 1))];
  }

  std::vector<CUndoInfo> m_entries;
  int m_position = 0;
  std::vector<Vector3> m_vertices;  // reused for each block
  // Blocks of dropped entries, whose change lists are reused.
  std::list<CUndoInfo::CBlockInfo> m_spare;
  // The blocks a stroke spans: a table over them, or a map when the table
  // would be large; reused stroke after stroke.
  std::vector<SSlot> m_table;
  std::map<std::pair<int, int>, SSlot> m_byKey;
  std::vector<SSlot*> m_order;  // slots in the order their blocks are first met
  // Consecutive changes of one grid row within one block column; only the
  // first may lie on a border of the column (x a multiple of 32, not 0).
  struct SRun {
    size_t first = 0, count = 0;
    int blockX = 0, blockZ = 0;
    bool borderX = false, borderZ = false;
    int slots = 0;
    SSlot* slot[4] = {};
    size_t take[4] = {};  // changes from the first on that go to each slot
  };
  // Calls `visit(bx, bz, firstOnly)` for each block the run's changes go
  // to, as a single change visits them: its own block and the lower
  // neighbours across the borders it lies on; a neighbour across the x
  // border takes the first change only.
  template <class Visit>
  static void ForEachBlock(const SRun& run, Visit&& visit) {
    visit(run.blockX, run.blockZ, false);
    if (run.borderX) visit(run.blockX - 1, run.blockZ, true);
    if (run.borderZ) visit(run.blockX, run.blockZ - 1, false);
    if (run.borderX && run.borderZ) visit(run.blockX - 1, run.blockZ - 1, true);
  }
  std::vector<SRun> m_runs;  // reused stroke after stroke
  int m_minX = 0, m_minZ = 0;
  long long m_spanX = 0;
  bool m_useTable = true;
};

}  // namespace Landrik
