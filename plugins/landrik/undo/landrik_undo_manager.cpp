#include "plugins/landrik/undo/landrik_undo_manager.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

#include "platform/host/engine.h"
#include "shared/log/log.h"

namespace Landrik {

void CLandrikUndoManager::Clear() {
  m_entries.clear();
  m_position = 0;
}

// A vertex on a block border belongs to the lower neighbours too, at
// relative coordinate 32.
void CLandrikUndoManager::Add(const std::vector<SHeightChange>& changes) {
  m_entries.resize(static_cast<size_t>(m_position));
  CUndoInfo entry;
  // Blocks by position: a table over the blocks the changes span, or a map
  // when that table would be large.
  int minX = INT_MAX, minZ = INT_MAX, maxX = -1, maxZ = -1;
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    minX = std::min(minX, change.x / kBlockCells);
    minZ = std::min(minZ, change.z / kBlockCells);
    maxX = std::max(maxX, change.x / kBlockCells);
    maxZ = std::max(maxZ, change.z / kBlockCells);
  }
  const long long spanX = maxX < 0 ? 0 : static_cast<long long>(maxX) - minX + 2;
  const long long spanZ = maxZ < 0 ? 0 : static_cast<long long>(maxZ) - minZ + 2;
  const bool table = spanX * spanZ <= (1 << 20);
  std::vector<CUndoInfo::CBlockInfo*> byPosition(table ? static_cast<size_t>(spanX * spanZ) : 0, nullptr);
  std::map<std::pair<int, int>, CUndoInfo::CBlockInfo*> byKey;
  auto addTo = [&](int bx, int bz, const SHeightChange& change) {
    CUndoInfo::CBlockInfo** slot;
    if (table)
      slot = &byPosition[static_cast<size_t>((bz - minZ + 1) * spanX + (bx - minX + 1))];
    else
      slot = &byKey[{bx, bz}];
    CUndoInfo::CBlockInfo* block = *slot;
    if (!block) {
      entry.blocks.emplace_back();
      block = *slot = &entry.blocks.back();
      block->blockX = bx;
      block->blockZ = bz;
    }
    block->changes.push_back(SHeightChange{change.x - kBlockCells * bx, change.z - kBlockCells * bz, change.source,
                                           change.destination});
  };
  for (const SHeightChange& change : changes) {
    if (change.x < 0 || change.z < 0) continue;
    const int bx = change.x / kBlockCells, bz = change.z / kBlockCells;
    const bool borderX = change.x != 0 && change.x % kBlockCells == 0;
    const bool borderZ = change.z != 0 && change.z % kBlockCells == 0;
    addTo(bx, bz, change);
    if (borderX) addTo(bx - 1, bz, change);
    if (borderZ) addTo(bx, bz - 1, change);
    if (borderX && borderZ) addTo(bx - 1, bz - 1, change);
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
