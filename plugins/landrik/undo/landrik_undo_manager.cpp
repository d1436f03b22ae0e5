#include "plugins/landrik/undo/landrik_undo_manager.h"

#include <algorithm>
#include <climits>

#include "platform/host/engine.h"
#include "shared/log/log.h"

namespace Landrik {

void CLandrikUndoManager::Clear() {
  m_entries.clear();
  m_spare.clear();
  m_position = 0;
}

namespace {

// Calls `visit(bx, bz)` for each block that keeps a change at (x, z), both
// not negative: a vertex on a block border belongs to the lower neighbours
// too, at relative coordinate 32.
template <class Visit>
inline void ForEachBlock(int x, int z, Visit&& visit) {
  const unsigned ux = static_cast<unsigned>(x), uz = static_cast<unsigned>(z);
  const unsigned cells = CLandrikUndoManager::kBlockCells;
  const int bx = static_cast<int>(ux / cells), bz = static_cast<int>(uz / cells);
  const bool borderX = ux != 0 && ux % cells == 0;
  const bool borderZ = uz != 0 && uz % cells == 0;
  visit(bx, bz);
  if (borderX) visit(bx - 1, bz);
  if (borderZ) visit(bx, bz - 1);
  if (borderX && borderZ) visit(bx - 1, bz - 1);
}

}  // namespace

// The changes are counted per block first, so each block's list is sized
// once; blocks of dropped entries are reused.
void CLandrikUndoManager::Add(const std::vector<SHeightChange>& changes) {
  for (size_t i = static_cast<size_t>(m_position); i < m_entries.size(); ++i)
    m_spare.splice(m_spare.end(), m_entries[i].blocks);
  m_entries.resize(static_cast<size_t>(m_position));
  int minX = INT_MAX, minZ = INT_MAX, maxX = -1, maxZ = -1;
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    const int bx = static_cast<int>(static_cast<unsigned>(change.x) / kBlockCells);
    const int bz = static_cast<int>(static_cast<unsigned>(change.z) / kBlockCells);
    minX = std::min(minX, bx), maxX = std::max(maxX, bx);
    minZ = std::min(minZ, bz), maxZ = std::max(maxZ, bz);
  }
  m_minX = minX, m_minZ = minZ;
  m_spanX = maxX < 0 ? 0 : static_cast<long long>(maxX) - minX + 2;
  const long long spanZ = maxZ < 0 ? 0 : static_cast<long long>(maxZ) - minZ + 2;
  m_useTable = m_spanX * spanZ <= (1 << 20);
  m_table.assign(m_useTable ? static_cast<size_t>(m_spanX * spanZ) : 0, SSlot());
  m_byKey.clear();
  m_order.clear();
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    ForEachBlock(change.x, change.z, [&](int bx, int bz) {
      SSlot& slot = Slot(bx, bz);
      if (slot.count++ == 0) {
        slot.blockX = bx, slot.blockZ = bz;
        m_order.push_back(&slot);
      }
    });
  }
  CUndoInfo entry;
  for (SSlot* slot : m_order) {
    if (m_spare.empty())
      entry.blocks.emplace_back();
    else
      entry.blocks.splice(entry.blocks.end(), m_spare, m_spare.begin());
    CUndoInfo::CBlockInfo& block = entry.blocks.back();
    block.blockX = slot->blockX;
    block.blockZ = slot->blockZ;
    block.changes.resize(slot->count);
    slot->block = &block;
  }
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    ForEachBlock(change.x, change.z, [&](int bx, int bz) {
      SSlot& slot = Slot(bx, bz);
      slot.block->changes[slot.filled++] = SHeightChange{change.x - kBlockCells * bx, change.z - kBlockCells * bz,
                                                         change.source, change.destination};
    });
  }
  m_entries.push_back(std::move(entry));
  m_position = static_cast<int>(m_entries.size());
}

void CLandrikUndoManager::Apply(const CUndoInfo& entry, IEngineTerrain* terrain, bool undo) {
  for (const CUndoInfo::CBlockInfo& block : entry.blocks) {
    if (block.changes.empty()) continue;
    m_vertices.resize(block.changes.size());
    Vector3* out = m_vertices.data();
    for (const SHeightChange& change : block.changes)
      *out++ = Vector3{static_cast<float>(change.x), undo ? change.source : change.destination,
                       static_cast<float>(change.z)};
    terrain->SetBlockVertices(block.blockX, block.blockZ, m_vertices.data(), static_cast<int>(m_vertices.size()));
  }
}

void CLandrikUndoManager::MakeUndo(IEngineTerrain* terrain) {
  if (!terrain) {
    Log_Printf("[CLandrikUndoManager::MakeUndo] no terrain interface\n");
    return;
  }
  if (m_position == 0) return;
  --m_position;
  Apply(m_entries[static_cast<size_t>(m_position)], terrain, true);
}

void CLandrikUndoManager::MakeRedo(IEngineTerrain* terrain) {
  if (!terrain) {
    Log_Printf("[CLandrikUndoManager::MakeRedo] no terrain interface\n");
    return;
  }
  if (m_position >= static_cast<int>(m_entries.size())) return;
  Apply(m_entries[static_cast<size_t>(m_position)], terrain, false);
  ++m_position;
}

}  // namespace Landrik
