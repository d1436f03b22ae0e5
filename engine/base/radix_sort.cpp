#include "engine/base/radix_sort.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t g_counts[4][256];
uint32_t g_offsets[4][256];

void MovePass(const RadixRecord* from, RadixRecord* to, unsigned count, int byte) {
  uint32_t* offsets = g_offsets[byte];
  const int shift = byte * 8;
  for (unsigned i = 0; i < count; ++i) {
    const RadixRecord r = from[i];
    to[offsets[(r.key >> shift) & 0xFF]++] = r;
  }
}

}  // namespace

void RadixSort(RadixRecord* records, RadixRecord* scratch, unsigned count) {
  if (!records || count == 0) return;
  RadixRecord* owned = nullptr;
  if (!scratch) {
    owned = static_cast<RadixRecord*>(std::malloc(static_cast<size_t>(count) * sizeof(RadixRecord)));
    if (!owned) return;  // out of memory: the records stay as they were
    scratch = owned;
  }

  std::memset(g_counts, 0, sizeof g_counts);
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t key = records[i].key;
    ++g_counts[0][key & 0xFF];
    ++g_counts[1][(key >> 8) & 0xFF];
    ++g_counts[2][(key >> 16) & 0xFF];
    ++g_counts[3][key >> 24];
  }
  for (int byte = 0; byte < 4; ++byte) {
    uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      g_offsets[byte][v] = sum;
      sum += g_counts[byte][v];
    }
  }

  // A byte that is the same in every key leaves the order as it is.
  RadixRecord* from = records;
  RadixRecord* to = scratch;
  for (int byte = 0; byte < 4; ++byte) {
    const uint32_t first = records[0].key >> (byte * 8) & 0xFF;
    if (g_counts[byte][first] == count) continue;
    MovePass(from, to, count, byte);
    RadixRecord* moved = to;
    to = from;
    from = moved;
  }
  if (from != records) std::memcpy(records, from, static_cast<size_t>(count) * sizeof(RadixRecord));

  std::free(owned);
}
