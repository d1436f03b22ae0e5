// Stable merge sort for the lightmap generator. The weld comparison uses
// tolerances and is not transitive; a merge sort only ever compares elements
// inside the ranges it merges, so it stays in bounds whatever the comparison
// answers (introsort does not).
#pragma once

#include <cstddef>
#include <vector>

namespace lgen {

// Sorts `items` so that an element moves before an earlier one only when
// less(later, earlier) holds. Bottom-up, O(n log n), one scratch buffer.
template <typename T, typename Less>
void MergeSort(std::vector<T>& items, Less less) {
  const size_t n = items.size();
  if (n < 2) return;
  std::vector<T> scratch(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &scratch;
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = lo + width < n ? lo + width : n;
      const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) {
        if (less((*from)[b], (*from)[a]))
          (*to)[out++] = (*from)[b++];
        else
          (*to)[out++] = (*from)[a++];
      }
      while (a < mid) (*to)[out++] = (*from)[a++];
      while (b < hi) (*to)[out++] = (*from)[b++];
    }
    std::swap(from, to);
  }
  if (from != &items) items.swap(scratch);
}

}  // namespace lgen
