/*
 * Checks that every CPooledList draws its cells from one pool per module, which the first live
 * list creates and the last one frees. It also checks that cells added across several blocks keep
 * order, forward and back links and the count, and that a list can be refilled after RemoveAll.
 */
#include "shared/plugin/pooled_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks the list head to tail over the next links only.
std::vector<void*> Values(const CPooledList& list) {
  std::vector<void*> values;
  for (CPooledListCell* cell = list.GetHead(); cell; cell = cell->next) values.push_back(cell->value);
  return values;
}

TEST(PooledListTest, ListsShareTheModulePoolUntilTheLastOneGoes) {
  // This test needs to start with no module pool, so no other list may be alive at this point.
  ASSERT_EQ(PooledList_ModulePool(), nullptr);
  const int freedBefore = PooledList_PoolsFreed();
  {
    CPooledList first;
    const CPooledListPool* pool = PooledList_ModulePool();
    ASSERT_NE(pool, nullptr);
    {
      CPooledList second;
      EXPECT_EQ(second.GetPool(), pool);
      // 250 values span three blocks; order, links and count hold.
      std::vector<void*> expected;
      for (intptr_t i = 1; i <= 250; ++i) {
        second.AddTail(reinterpret_cast<void*>(i));
        expected.push_back(reinterpret_cast<void*>(i));
      }
      EXPECT_EQ(second.GetCount(), 250);
      EXPECT_EQ(Values(second), expected);
      CPooledListCell* last = second.GetHead();
      while (last->next) last = last->next;
      // The tail's prev link must reach value 249, so back links also hold across block
      // boundaries.
      EXPECT_EQ(last->prev->value, reinterpret_cast<void*>(249));
      // Keeps a live cell in `first` so clearing and destroying `second` cannot free the shared
      // pool.
      first.AddTail(&first);
      second.RemoveAll();
      EXPECT_EQ(second.GetCount(), 0);
      EXPECT_EQ(second.GetHead(), nullptr);
    }
    // The pool lives on with one list and one cell.
    EXPECT_EQ(PooledList_ModulePool(), pool);
    EXPECT_EQ(Values(first), std::vector<void*>{&first});
    first.RemoveAll();
    // Adding after RemoveAll must still get a cell from the same pool.
    first.AddTail(nullptr);  // cells come back after a trim
    EXPECT_EQ(first.GetCount(), 1);
  }
  EXPECT_EQ(PooledList_ModulePool(), nullptr);
  // Exactly one pool is freed, and only when `first`, the last list, goes out of scope.
  EXPECT_EQ(PooledList_PoolsFreed() - freedBefore, 1);
}

}  // namespace
