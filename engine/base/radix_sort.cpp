#include "engine/base/radix_sort.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Digits are at most 12 bits wide: three passes cover any key.
constexpr int kMaxPasses = 4;
constexpr int kMaxDigitBits = 12;

uint32_t g_counts[kMaxPasses][1u << kMaxDigitBits];

// Larger sorts are first split by their top digit, so that each part is
// sorted within the cache and each pass writes to few pages.
constexpr unsigned kSplitAbove = 65536;
constexpr int kSplitBits = 8;
constexpr uint32_t kParts = 1u << kSplitBits;

// The widest digit for `count` records: narrow digits keep small sorts from
// paying for large tables, wide ones save passes over large sorts.
int MaxDigitBits(unsigned count) { return count >= 4096 ? 12 : 8; }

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

// Least significant digit first over key bits [low, low + bits) of the
// count records in `in`; they end sorted in `out` when toOut, else in `in`.
void SortDigits(RadixRecord* in, RadixRecord* out, unsigned count, int low, int bits, bool toOut) {
  if (bits == 0 || count < 2) {
    if (toOut) std::memcpy(out, in, static_cast<size_t>(count) * sizeof(RadixRecord));
    return;
  }
  const int widest = MaxDigitBits(count);
  const int passes = (bits + widest - 1) / widest;
  const int width = (bits + passes - 1) / passes;
  const uint32_t mask = (1u << width) - 1;
  const size_t digits = size_t(mask) + 1;

  for (int p = 0; p < passes; ++p) std::memset(g_counts[p], 0, digits * sizeof(uint32_t));
  // The first digit's counts; the first pass counts the others. Each pass
  // moves the records to the other buffer: when the passes would end in the
  // wrong one, they start from a copy in the other.
  RadixRecord* from = in;
  RadixRecord* to = out;
  if ((passes % 2 != 0) != toOut) {
    for (unsigned i = 0; i < count; ++i) {
      const RadixRecord r = in[i];
      ++g_counts[0][(r.key >> low) & mask];
      out[i] = r;
    }
    from = out;
    to = in;
  } else {
    // The first pass writes all over `out`: its lines are fetched meanwhile.
    for (unsigned i = 0; i < count; ++i) {
      if ((i & 7) == 0) __builtin_prefetch(out + i, 1);
      ++g_counts[0][(in[i].key >> low) & mask];
    }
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
}

// As SortDigits; a large sort is first split by its top digit into `out`
// (a stable move), then each part is sorted on the lower bits.
void SortRange(RadixRecord* in, RadixRecord* out, unsigned count, int low, int bits, bool toOut) {
  if (count <= kSplitAbove || bits <= kSplitBits) {
    SortDigits(in, out, count, low, bits, toOut);
    return;
  }
  const int below = bits - kSplitBits;
  const int shift = low + below;
  uint32_t starts[kParts + 1] = {};
  for (unsigned i = 0; i < count; ++i) ++starts[((in[i].key >> shift) & (kParts - 1)) + 1];
  for (uint32_t v = 1; v <= kParts; ++v) starts[v] += starts[v - 1];
  uint32_t next[kParts];
  std::memcpy(next, starts, sizeof(next));
  for (unsigned i = 0; i < count; ++i) {
    const RadixRecord r = in[i];
    RadixRecord* const at = out + next[(r.key >> shift) & (kParts - 1)]++;
    // Each part is written in order: its line four ahead is fetched now.
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(at) + 256), 1);
    *at = r;
  }
  for (uint32_t v = 0; v < kParts; ++v) {
    const uint32_t first = starts[v];
    const uint32_t n = starts[v + 1] - first;
    if (n != 0) SortRange(out + first, in + first, n, low, below, !toOut);
  }
}

}  // namespace

void RadixSort(RadixRecord* records, RadixRecord* scratch, unsigned count) {
  if (!records || count == 0) return;
  // Only the bits that differ between keys are sorted on.
  const uint32_t differ = DifferingBits(records, count);
  if (differ == 0) return;
  const int low = __builtin_ctz(differ);
  const int bits = 32 - __builtin_clz(differ) - low;

  RadixRecord* owned = nullptr;
  if (!scratch) {
    owned = static_cast<RadixRecord*>(std::malloc(static_cast<size_t>(count) * sizeof(RadixRecord)));
    if (!owned) return;  // out of memory: the records stay as they were
    scratch = owned;
  }
  SortRange(records, scratch, count, low, bits, false);
  std::free(owned);
}
