#include "engine/base/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

bool SameRecords(const std::vector<RadixRecord>& a, const std::vector<RadixRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].payload != b[i].payload) return false;
  }
  return true;
}

std::vector<RadixRecord> StableSorted(std::vector<RadixRecord> records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const RadixRecord& a, const RadixRecord& b) { return a.key < b.key; });
  return records;
}

// Sorted by RadixSort with a scratch of its own and with one lent, the
// records match std::stable_sort by key.
void ExpectSortedWithAndWithoutScratch(const std::vector<RadixRecord>& input) {
  const std::vector<RadixRecord> expected = StableSorted(input);
  std::vector<RadixRecord> records = input;
  RadixSort(records.data(), nullptr, static_cast<unsigned>(records.size()));
  EXPECT_TRUE(SameRecords(records, expected));

  records = input;
  std::vector<RadixRecord> scratch(records.size());
  RadixSort(records.data(), scratch.data(), static_cast<unsigned>(records.size()));
  EXPECT_TRUE(SameRecords(records, expected));
}

TEST(RadixSort, EqualKeysKeepTheirOrder) {
  std::vector<RadixRecord> records = {{258, 0}, {513, 1}, {258, 2}};
  RadixSort(records.data(), nullptr, 3);
  EXPECT_TRUE(SameRecords(records, {{258, 0}, {258, 2}, {513, 1}}));
}

TEST(RadixSort, MatchesStableSortWithAndWithoutScratch) {
  const uint32_t keys[16] = {0,          1,          255,        256,        0x7FFFFFFF, 0x80000000,
                             0x80000001, 0xFFFFFFFF, 0x00FF00FF, 0xFF00FF00, 0x12345678, 0x01000000,
                             0x00010000, 42,         0xFFFFFFFE, 0x7F800000};
  std::mt19937 rng(99);
  std::vector<RadixRecord> input(100000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = {keys[rng() % 16], static_cast<uint32_t>(i)};
  ExpectSortedWithAndWithoutScratch(input);

  // Uniform random keys cover every byte value.
  for (auto& r : input) r.key = static_cast<uint32_t>(rng());
  std::vector<RadixRecord> records = input;
  std::vector<RadixRecord> scratch(records.size());
  RadixSort(records.data(), scratch.data(), static_cast<unsigned>(records.size()));
  EXPECT_TRUE(SameRecords(records, StableSorted(input)));
}

// Keys that vary in some bits only, small and large sorts (digits of
// different widths): the sort moves the records an odd or even number of
// times, or not at all, and they still end sorted in place.
TEST(RadixSort, KeysVaryingInSomeBitsOnly) {
  const uint32_t masks[] = {0x0000FF00, 0x00FF00FF, 0xFFFFFF00, 0xFF000000, 0x00000000, 0xFFFF00FF, 0x7FFFFF00};
  std::mt19937 rng(7);
  for (const size_t count : {size_t(5000), size_t(70000)}) {
    for (const uint32_t mask : masks) {
      std::vector<RadixRecord> input(count);
      for (size_t i = 0; i < input.size(); ++i)
        input[i] = {(static_cast<uint32_t>(rng()) & mask) | (0x5A5A5A5Au & ~mask), static_cast<uint32_t>(i)};
      std::vector<RadixRecord> records = input;
      std::vector<RadixRecord> scratch(records.size());
      RadixSort(records.data(), scratch.data(), static_cast<unsigned>(records.size()));
      EXPECT_TRUE(SameRecords(records, StableSorted(input))) << std::hex << mask << " " << std::dec << count;
    }
  }
}

// Large sorts split by their top digit first: parts too large are split
// again, parts of one record are left as they are; each part ends in the
// records whether its last move went to the scratch or back.
TEST(RadixSort, LargeSortsSplitIntoPartsOfEverySize) {
  std::mt19937 rng(11);
  std::vector<RadixRecord> input(300000);
  // Three top digits of 100,000 records each, then 16 of about 6,000.
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = {(static_cast<uint32_t>(rng() % 3) << 28) | (static_cast<uint32_t>(rng()) & 0x3FFFu) << 4,
                static_cast<uint32_t>(i)};
  for (size_t i = 1000; i < 1100; ++i) input[i].key = 0x20000000u;
  // Lone records, each the only one of its top digit.
  const size_t lone[] = {5, 77777, 150000, 222222, 299999};
  for (uint32_t k = 0; k < 5; ++k) input[lone[k]].key = 0x30000000u + k * 0x00800000u;
  ExpectSortedWithAndWithoutScratch(input);
}

TEST(RadixSort, TrivialInputs) {
  std::vector<RadixRecord> one = {{7, 3}};
  RadixSort(one.data(), nullptr, 1);
  EXPECT_TRUE(SameRecords(one, {{7, 3}}));

  std::vector<RadixRecord> untouched = {{9, 0}, {1, 1}};
  RadixSort(untouched.data(), nullptr, 0);
  EXPECT_TRUE(SameRecords(untouched, {{9, 0}, {1, 1}}));

  std::vector<RadixRecord> equal = {{5, 0}, {5, 1}, {5, 2}, {5, 3}};
  RadixSort(equal.data(), nullptr, 4);
  EXPECT_TRUE(SameRecords(equal, {{5, 0}, {5, 1}, {5, 2}, {5, 3}}));

  RadixSort(nullptr, nullptr, 10);
  RadixSort(nullptr, nullptr, 0);
}

}  // namespace
