#include "platform/editorhost/pointer_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace editorhost {
namespace {

// Many keys through growth, removals that leave markers in probe runs, keys
// set again over markers, and a clear that keeps the table.
TEST(PointerMap, KeysSurviveGrowthRemovalAndClear) {
  std::vector<int> storage(5000);
  PointerMap<int> map;
  EXPECT_EQ(map.Find(&storage[0]), nullptr);
  for (size_t i = 0; i < storage.size(); ++i) map.Set(&storage[i], int(i));
  for (size_t i = 0; i < storage.size(); i += 3) EXPECT_TRUE(map.Erase(&storage[i]));
  EXPECT_FALSE(map.Erase(&storage[0]));
  for (size_t i = 0; i < storage.size(); ++i) {
    const int* value = map.Find(&storage[i]);
    if (i % 3 == 0) {
      EXPECT_EQ(value, nullptr) << i;
    } else {
      ASSERT_NE(value, nullptr) << i;
      EXPECT_EQ(*value, int(i));
    }
  }
  // Set again, over their markers and through another growth.
  for (size_t i = 0; i < storage.size(); i += 3) map.Set(&storage[i], -int(i));
  for (int round = 0; round < 3; ++round)
    for (size_t i = 1; i < storage.size(); i += 3) map.Set(&storage[i], round);
  for (size_t i = 0; i < storage.size(); ++i) {
    ASSERT_TRUE(map.Contains(&storage[i])) << i;
    EXPECT_EQ(*map.Find(&storage[i]), i % 3 == 0 ? -int(i) : i % 3 == 1 ? 2 : int(i)) << i;
  }
  EXPECT_FALSE(map.Contains(nullptr));
  map.Clear();
  for (size_t i = 0; i < storage.size(); ++i) EXPECT_FALSE(map.Contains(&storage[i])) << i;
  map.Set(&storage[7], 7);
  EXPECT_EQ(*map.Find(&storage[7]), 7);
}

}  // namespace
}  // namespace editorhost
