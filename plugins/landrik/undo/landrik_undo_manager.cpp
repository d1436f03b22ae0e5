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

CLandrikUndoManager::SSlot& CLandrikUndoManager::Slot(int bx, int bz) {
  if (!m_useTable) return m_byKey[{bx, bz}];
  return m_table[static_cast<size_t>((bz - m_minZ + 1) * m_spanX + (bx - m_minX + 1))];
}

// A vertex on a block border belongs to the lower neighbours too, at
// relative coordinate 32. The changes are counted per block first, so each
// block's list is sized once.
void CLandrikUndoManager::Add(const std::vector<SHeightChange>& changes) {
  for (size_t i = static_cast<size_t>(m_position); i < m_entries.size(); ++i)
    m_spare.splice(m_spare.end(), m_entries[i].blocks);
  m_entries.resize(static_cast<size_t>(m_position));
  int minX = INT_MAX, minZ = INT_MAX, maxX = -1, maxZ = -1;
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    minX = std::min(minX, change.x / kBlockCells);
    minZ = std::min(minZ, change.z / kBlockCells);
    maxX = std::max(maxX, change.x / kBlockCells);
    maxZ = std::max(maxZ, change.z / kBlockCells);
  }
  m_minX = minX, m_minZ = minZ;
  m_spanX = maxX < 0 ? 0 : static_cast<long long>(maxX) - minX + 2;
  const long long spanZ = maxZ < 0 ? 0 : static_cast<long long>(maxZ) - minZ + 2;
  m_useTable = m_spanX * spanZ <= (1 << 20);
  m_table.assign(m_useTable ? static_cast<size_t>(m_spanX * spanZ) : 0, SSlot());
  m_byKey.clear();
  m_order.clear();
  // Calls `visit(bx, bz, change)` for each block that keeps `change`.
  auto forEachBlock = [](const SHeightChange& change, auto&& visit) {
    const int bx = change.x / kBlockCells, bz = change.z / kBlockCells;
    const bool borderX = change.x != 0 && change.x % kBlockCells == 0;
    const bool borderZ = change.z != 0 && change.z % kBlockCells == 0;
    visit(bx, bz);
    if (borderX) visit(bx - 1, bz);
    if (borderZ) visit(bx, bz - 1);
    if (borderX && borderZ) visit(bx - 1, bz - 1);
  };
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    forEachBlock(change, [&](int bx, int bz) {
      SSlot& slot = Slot(bx, bz);
      if (slot.count++ == 0) m_order.push_back(&slot);
    });
  }
  CUndoInfo entry;
  for (SSlot* slot : m_order) {
    if (m_spare.empty())
      entry.blocks.emplace_back();
    else
      entry.blocks.splice(entry.blocks.end(), m_spare, m_spare.begin());
    slot->block = &entry.blocks.back();
    slot->block->changes.clear();
    slot->block->changes.reserve(slot->count);
  }
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    forEachBlock(change, [&](int bx, int bz) {
      CUndoInfo::CBlockInfo* block = Slot(bx, bz).block;
      block->blockX = bx;
      block->blockZ = bz;
      block->changes.push_back(SHeightChange{change.x - kBlockCells * bx, change.z - kBlockCells * bz,
                                             change.source, change.destination});
    });
  }
  m_entries.push_back(std::move(entry));
  m_position = static_cast<int>(m_entries.size());
}

void CLandrikUndoManager::Apply(const CUndoInfo& entry, IEngineTerrain* terrain, bool undo) {
  for (const CUndoInfo::CBlockInfo& block : entry.blocks) {
    if (block.changes.empty()) continue;
    m_vertices.clear();
    for (const SHeightChange& change : block.changes)
      m_vertices.push_back(Vector3{static_cast<float>(change.x), undo ? change.source : change.destination,
                                   static_cast<float>(change.z)});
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
