// Stable merge sort for the lightmap generator. The weld comparison uses
// tolerances and is not transitive; a merge sort only ever compares elements
// inside the ranges it merges, so it stays in bounds whatever the comparison
// answers (introsort does not).
#pragma once

#include <cstddef>
#include <vector>

namespace lgen {

// Sorts `items` so that an element moves before an earlier one only when
// less(later, earlier) holds. Runs of kRun are insertion-sorted in place
// first, then merged bottom-up through one scratch buffer; every comparison
// stays inside the run or the two ranges being merged.
template <typename T, typename Less>
void MergeSort(std::vector<T>& items, Less less) {
  constexpr size_t kRun = 8;
  const size_t n = items.size();
  if (n < 2) return;
  T* data = items.data();
  for (size_t lo = 0; lo < n; lo += kRun) {
    const size_t hi = lo + kRun < n ? lo + kRun : n;
    for (size_t i = lo + 1; i < hi; ++i) {
      T value = data[i];
      size_t j = i;
      for (; j > lo && less(value, data[j - 1]); --j) data[j] = data[j - 1];
      data[j] = value;
    }
  }
  if (n <= kRun) return;
  std::vector<T> scratch(n);
  T* from = data;
  T* to = scratch.data();
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = lo + width < n ? lo + width : n;
      const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) to[out++] = less(from[b], from[a]) ? from[b++] : from[a++];
      while (a < mid) to[out++] = from[a++];
      while (b < hi) to[out++] = from[b++];
    }
    std::swap(from, to);
  }
  if (from != data) items.swap(scratch);
}

}  // namespace lgen
