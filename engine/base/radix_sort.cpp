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

// One pass: records to their digit's next place. The first pass also counts
// the digits of the Later passes (their keys are the same records' keys).
template <int Later>
void MovePass(const RadixRecord* from, RadixRecord* to, unsigned count, int shift, int width, uint32_t mask,
              uint32_t* offsets) {
  for (unsigned i = 0; i < count; ++i) {
    const RadixRecord r = from[i];
    const uint32_t key = r.key >> shift;
    for (int p = 1; p <= Later; ++p) ++g_counts[p][(key >> (p * width)) & mask];
    to[offsets[key & mask]++] = r;
  }
}

// The bits in which the keys differ from the first key.
uint32_t DifferingBits(const RadixRecord* records, unsigned count) {
  uint32_t differ = 0;
  const uint32_t first = records[0].key;
  // A prefix that already differs in the lowest and the highest bit decides
  // the digits alone.
  constexpr unsigned kPrefix = 1024;
  const unsigned prefix = count < kPrefix ? count : kPrefix;
  for (unsigned i = 1; i < prefix; ++i) differ |= records[i].key ^ first;
  if ((differ & 1u) && (differ >> 31)) return differ;
  for (unsigned i = prefix; i < count; ++i) differ |= records[i].key ^ first;
  return differ;
}

}  // namespace

void RadixSort(RadixRecord* records, RadixRecord* scratch, unsigned count) {
  if (!records || count == 0) return;
  // Only the bits that differ between keys are sorted on.
  const uint32_t differ = DifferingBits(records, count);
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
  // The first digit's counts; the first pass counts the others. An odd
  // number of passes starts from a copy in the scratch, so that the last
  // pass ends in the records.
  RadixRecord* from = records;
  RadixRecord* to = scratch;
  if (passes % 2) {
    for (unsigned i = 0; i < count; ++i) {
      const RadixRecord r = records[i];
      ++g_counts[0][(r.key >> low) & mask];
      scratch[i] = r;
    }
    from = scratch;
    to = records;
  } else {
    for (unsigned i = 0; i < count; ++i) ++g_counts[0][(records[i].key >> low) & mask];
  }
  for (int p = 0; p < passes; ++p) {
    // Counts become the digits' first places.
    uint32_t* offsets = g_counts[p];
    uint32_t sum = 0;
    for (size_t v = 0; v < digits; ++v) {
      const uint32_t n = offsets[v];
      offsets[v] = sum;
      sum += n;
    }
    const int shift = low + p * width;
    if (p > 0)
      MovePass<0>(from, to, count, shift, width, mask, offsets);
    else if (passes == 2)
      MovePass<1>(from, to, count, shift, width, mask, offsets);
    else if (passes == 3)
      MovePass<2>(from, to, count, shift, width, mask, offsets);
    else if (passes == 4)
      MovePass<3>(from, to, count, shift, width, mask, offsets);
    else
      MovePass<0>(from, to, count, shift, width, mask, offsets);
    RadixRecord* moved = to;
    to = from;
    from = moved;
  }
  std::free(owned);
}
