#include "engine/base/radix_sort.h"

#include <cstdlib>
#include <cstring>

namespace {

// Digits are at most 12 bits wide: three passes cover any key.
constexpr int kMaxPasses = 4;
constexpr int kMaxDigitBits = 12;

uint32_t g_counts[kMaxPasses][1u << kMaxDigitBits];

// The widest digit for `count` records: narrow digits keep small sorts from
// paying for large tables, wide ones save passes over large sorts.
int MaxDigitBits(unsigned count) { return count >= 65536 ? 12 : count >= 4096 ? 11 : 8; }

void MovePass(const RadixRecord* from, RadixRecord* to, unsigned count, int shift, uint32_t mask, uint32_t* offsets) {
  for (unsigned i = 0; i < count; ++i) {
    const RadixRecord r = from[i];
    to[offsets[(r.key >> shift) & mask]++] = r;
  }
}

}  // namespace

void RadixSort(RadixRecord* records, RadixRecord* scratch, unsigned count) {
  if (!records || count == 0) return;
  // Only the bits that differ between keys are sorted on.
  uint32_t differ = 0;
  const uint32_t first = records[0].key;
  for (unsigned i = 1; i < count; ++i) differ |= records[i].key ^ first;
  if (differ == 0) return;
  const int low = __builtin_ctz(differ);
  const int bits = 32 - __builtin_clz(differ) - low;
  const int widest = MaxDigitBits(count);
  const int passes = (bits + widest - 1) / widest;
  const int width = (bits + passes - 1) / passes;
  const uint32_t mask = (1u << width) - 1;
  const size_t digits = size_t(mask) + 1;

  RadixRecord* owned = nullptr;
  if (!scratch) {
    owned = static_cast<RadixRecord*>(std::malloc(static_cast<size_t>(count) * sizeof(RadixRecord)));
    if (!owned) return;  // out of memory: the records stay as they were
    scratch = owned;
  }

  for (int p = 0; p < passes; ++p) std::memset(g_counts[p], 0, digits * sizeof(uint32_t));
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t key = records[i].key >> low;
    for (int p = 0; p < passes; ++p) ++g_counts[p][(key >> (p * width)) & mask];
  }
  RadixRecord* from = records;
  RadixRecord* to = scratch;
  for (int p = 0; p < passes; ++p) {
    // Counts become the digits' first places.
    uint32_t* offsets = g_counts[p];
    uint32_t sum = 0;
    for (size_t v = 0; v < digits; ++v) {
      const uint32_t n = offsets[v];
      offsets[v] = sum;
      sum += n;
    }
    MovePass(from, to, count, low + p * width, mask, offsets);
    RadixRecord* moved = to;
    to = from;
    from = moved;
  }
  if (from != records) std::memcpy(records, from, static_cast<size_t>(count) * sizeof(RadixRecord));
  std::free(owned);
}
