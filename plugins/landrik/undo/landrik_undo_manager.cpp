#include "plugins/landrik/undo/landrik_undo_manager.h"

#include <algorithm>
#include <climits>

#include <emmintrin.h>

#include "platform/host/engine.h"
#include "shared/log/log.h"

namespace Landrik {

namespace {

// Copies `count` changes with (dx, dz) taken from their coordinates; the
// heights are copied bit for bit.
void CopyRelative(const SHeightChange* in, size_t count, int dx, int dz, SHeightChange* out) {
  static_assert(sizeof(SHeightChange) == 16, "a change is four 32-bit words");
  const __m128i offset = _mm_setr_epi32(-dx, -dz, 0, 0);
  for (size_t i = 0; i < count; ++i) {
    const __m128i change = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(change, offset));
  }
}

}  // namespace

void CLandrikUndoManager::Clear() {
  m_entries.clear();
  m_spare.clear();
  m_position = 0;
}

// The changes are cut into runs that go to the same blocks (one row, one
// block column, border vertices apart), counted per block, and each block's
// list is sized once and filled run by run; blocks of dropped entries are
// reused.
void CLandrikUndoManager::Add(const std::vector<SHeightChange>& changes) {
  for (size_t i = static_cast<size_t>(m_position); i < m_entries.size(); ++i)
    m_spare.splice(m_spare.end(), m_entries[i].blocks);
  m_entries.resize(static_cast<size_t>(m_position));
  const unsigned cells = kBlockCells;
  const SHeightChange* data = changes.data();
  const size_t n = changes.size();
  m_runs.clear();
  int minX = INT_MAX, minZ = INT_MAX, maxX = -1, maxZ = -1;
  for (size_t i = 0; i < n;) {
    const SHeightChange& first = data[i];
    if (first.x < 0 || first.z < 0) {
      ++i;
      continue;
    }
    const unsigned ux = static_cast<unsigned>(first.x), uz = static_cast<unsigned>(first.z);
    SRun run;
    run.first = i;
    run.blockX = static_cast<int>(ux / cells), run.blockZ = static_cast<int>(uz / cells);
    run.borderX = ux != 0 && ux % cells == 0;
    run.borderZ = uz != 0 && uz % cells == 0;
    // A vertex on a block border goes to the lower neighbour too, so only
    // the same vertex joins it; any other x inside the block column does.
    const unsigned low = run.borderX ? ux : ux - ux % cells + 1, span = run.borderX ? 1 : cells - 1;
    size_t j = i + 1;
    while (j < n && data[j].z == first.z && static_cast<unsigned>(data[j].x) - low < span) ++j;
    run.count = j - i;
    m_runs.push_back(run);
    minX = std::min(minX, run.blockX), maxX = std::max(maxX, run.blockX);
    minZ = std::min(minZ, run.blockZ), maxZ = std::max(maxZ, run.blockZ);
    i = j;
  }
  m_minX = minX, m_minZ = minZ;
  m_spanX = maxX < 0 ? 0 : static_cast<long long>(maxX) - minX + 2;
  const long long spanZ = maxZ < 0 ? 0 : static_cast<long long>(maxZ) - minZ + 2;
  m_useTable = m_spanX * spanZ <= (1 << 20);
  m_table.assign(m_useTable ? static_cast<size_t>(m_spanX * spanZ) : 0, SSlot());
  m_byKey.clear();
  m_order.clear();
  for (SRun& run : m_runs) {
    run.slots = 0;
    ForEachBlock(run, [&](int bx, int bz) {
      SSlot& slot = Slot(bx, bz);
      if (slot.count == 0) {
        slot.blockX = bx, slot.blockZ = bz;
        m_order.push_back(&slot);
      }
      slot.count += run.count;
      run.slot[run.slots++] = &slot;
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
  for (const SRun& run : m_runs)
    for (int k = 0; k < run.slots; ++k) {
      SSlot& slot = *run.slot[k];
      CopyRelative(data + run.first, run.count, kBlockCells * slot.blockX, kBlockCells * slot.blockZ,
                   slot.block->changes.data() + slot.filled);
      slot.filled += run.count;
    }
  m_entries.push_back(std::move(entry));
  m_position = static_cast<int>(m_entries.size());
}

void CLandrikUndoManager::Apply(const CUndoInfo& entry, IEngineTerrain* terrain, bool undo) {
  static_assert(sizeof(Vector3) == 12, "a vertex is three floats");
  for (const CUndoInfo::CBlockInfo& block : entry.blocks) {
    if (block.changes.empty()) continue;
    // One spare vertex: each vertex is stored as four floats, the fourth
    // overwritten by the next.
    if (m_vertices.size() < block.changes.size() + 1) m_vertices.resize(block.changes.size() + 1);
    float* out = &m_vertices[0].x;
    for (const SHeightChange& change : block.changes) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&change));
      // (x, z) as floats, then the two heights bit for bit.
      const __m128 all = _mm_shuffle_ps(_mm_cvtepi32_ps(words), _mm_castsi128_ps(words), _MM_SHUFFLE(3, 2, 1, 0));
      _mm_storeu_ps(out, undo ? _mm_shuffle_ps(all, all, _MM_SHUFFLE(3, 1, 2, 0))
                              : _mm_shuffle_ps(all, all, _MM_SHUFFLE(2, 1, 3, 0)));
      out += 3;
    }
    terrain->SetBlockVertices(block.blockX, block.blockZ, m_vertices.data(), static_cast<int>(block.changes.size()));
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
