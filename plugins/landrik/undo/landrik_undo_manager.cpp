#include "plugins/landrik/undo/landrik_undo_manager.h"

#include <algorithm>
#include <climits>
#include <new>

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
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i* from = reinterpret_cast<const __m128i*>(in + i);
    __m128i* to = reinterpret_cast<__m128i*>(out + i);
    const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
    _mm_storeu_si128(to, _mm_add_epi32(a, offset));
    _mm_storeu_si128(to + 1, _mm_add_epi32(b, offset));
    _mm_storeu_si128(to + 2, _mm_add_epi32(c, offset));
    _mm_storeu_si128(to + 3, _mm_add_epi32(d, offset));
  }
  for (; i < count; ++i) {
    const __m128i change = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(change, offset));
  }
}

// The end of the run from `j` on: the first change at or after `j` whose z
// is not `z` or whose x - `low` (unsigned) is not below `span`.
size_t RunEnd(const SHeightChange* data, size_t j, size_t n, int z, unsigned low, unsigned span) {
  const __m128i sign = _mm_set1_epi32(INT_MIN);
  const __m128i zs = _mm_set1_epi32(z), lows = _mm_set1_epi32(static_cast<int>(low));
  const __m128i spans = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(span)), sign);
  for (; j + 4 <= n; j += 4) {
    const __m128i* from = reinterpret_cast<const __m128i*>(data + j);
    const __m128i ab = _mm_unpacklo_epi32(_mm_loadu_si128(from), _mm_loadu_si128(from + 1));
    const __m128i cd = _mm_unpacklo_epi32(_mm_loadu_si128(from + 2), _mm_loadu_si128(from + 3));
    const __m128i x = _mm_unpacklo_epi64(ab, cd), zz = _mm_unpackhi_epi64(ab, cd);
    // Unsigned x - low < span as a signed compare with the sign bits flipped.
    const __m128i inside = _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(x, lows), sign), spans);
    const int joined = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(inside, _mm_cmpeq_epi32(zz, zs))));
    if (joined != 15) return j + static_cast<size_t>(__builtin_ctz(~joined & 15));
  }
  while (j < n && data[j].z == z && static_cast<unsigned>(data[j].x) - low < span) ++j;
  return j;
}

}  // namespace

void CLandrikUndoManager::Clear() {
  m_entries.clear();
  m_spare.clear();
  m_position = 0;
}

void CLandrikUndoManager::ReleaseScratch() {
  m_spare.clear();
  std::vector<SRun>().swap(m_runs);
  std::vector<SSlot>().swap(m_table);
  std::vector<SSlot*>().swap(m_order);
  m_byKey.clear();
}

// Memory that runs out while the entry is built is looked for in the oldest
// entries, one at a time; when none is left the stroke is not recorded.
bool CLandrikUndoManager::Add(const std::vector<SHeightChange>& changes) {
  for (size_t i = static_cast<size_t>(m_position); i < m_entries.size(); ++i)
    m_spare.splice(m_spare.end(), m_entries[i].blocks);
  m_entries.resize(static_cast<size_t>(m_position));
  for (;;) {
    try {
      Record(changes);
      return true;
    } catch (const std::bad_alloc&) {
      ReleaseScratch();
      if (m_entries.empty()) {
        Log_Printf("[CLandrikUndoManager::Add] out of memory: the stroke cannot be undone\n");
        return false;
      }
      m_entries.erase(m_entries.begin());
      m_position = static_cast<int>(m_entries.size());
      Log_Printf("[CLandrikUndoManager::Add] out of memory: the oldest stroke can no longer be undone\n");
    }
  }
}

// The changes are cut into runs within one row and one block column, whose
// first change alone may lie on the column's border; they are counted per
// block, and each block's list is sized once and filled run by run; blocks
// of dropped entries are reused. The history is unchanged when this throws.
void CLandrikUndoManager::Record(const std::vector<SHeightChange>& changes) {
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
    // Only the first change may lie on the block column's border (it goes
    // to the lower neighbour too); the others lie inside the column.
    const unsigned low = ux - ux % cells + 1;
    const size_t j = RunEnd(data, i + 1, n, first.z, low, cells - 1);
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
    ForEachBlock(run, [&](int bx, int bz, bool firstOnly) {
      SSlot& slot = Slot(bx, bz);
      if (slot.count == 0) {
        slot.blockX = bx, slot.blockZ = bz;
        m_order.push_back(&slot);
      }
      const size_t count = firstOnly ? 1 : run.count;
      slot.count += count;
      run.slot[run.slots] = &slot;
      run.take[run.slots++] = count;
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
      CopyRelative(data + run.first, run.take[k], kBlockCells * slot.blockX, kBlockCells * slot.blockZ,
                   slot.block->changes.data() + slot.filled);
      slot.filled += run.take[k];
    }
  m_entries.push_back(std::move(entry));
  m_position = static_cast<int>(m_entries.size());
}

// A block past the terrain's last one holds only vertices of the far edge,
// which the block before it holds too: it is skipped.
bool CLandrikUndoManager::Apply(const CUndoInfo& entry, IEngineTerrain* terrain, bool undo) {
  static_assert(sizeof(Vector3) == 12, "a vertex is three floats");
  size_t most = 0;
  for (const CUndoInfo::CBlockInfo& block : entry.blocks) most = std::max(most, block.changes.size());
  // One spare vertex: each vertex is stored as four floats, the fourth
  // overwritten by the next.
  try {
    if (m_vertices.size() < most + 1) m_vertices.resize(most + 1);
  } catch (const std::bad_alloc&) {
    Log_Printf("[CLandrikUndoManager::Apply] out of memory: nothing is changed\n");
    return false;
  }
  const long long blocksX =
      (static_cast<long long>(terrain->GetCellCountX()) + kBlockCells - 1) / kBlockCells;
  const long long blocksZ =
      (static_cast<long long>(terrain->GetCellCountZ()) + kBlockCells - 1) / kBlockCells;
  for (const CUndoInfo::CBlockInfo& block : entry.blocks) {
    if (block.changes.empty() || block.blockX >= blocksX || block.blockZ >= blocksZ) continue;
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
  return true;
}

void CLandrikUndoManager::MakeUndo(IEngineTerrain* terrain) {
  if (!terrain) {
    Log_Printf("[CLandrikUndoManager::MakeUndo] no terrain interface\n");
    return;
  }
  if (m_position == 0) return;
  if (Apply(m_entries[static_cast<size_t>(m_position) - 1], terrain, true)) --m_position;
}

void CLandrikUndoManager::MakeRedo(IEngineTerrain* terrain) {
  if (!terrain) {
    Log_Printf("[CLandrikUndoManager::MakeRedo] no terrain interface\n");
    return;
  }
  if (m_position >= static_cast<int>(m_entries.size())) return;
  if (Apply(m_entries[static_cast<size_t>(m_position)], terrain, false)) ++m_position;
}

}  // namespace Landrik
