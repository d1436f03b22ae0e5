// First-fit packing of rectangles into a bank by the guillotine split rule.
//
// The rule is a binary tree walked depth first, first child before second:
// a used leaf, or one narrower or lower than asked, fails; an exact fit is
// the leaf itself; otherwise the leaf splits along its larger leftover (the
// row first when dw <= dh) and the search goes on in the first child. The
// place found is therefore the first free leaf, in walk order, at least as
// large as asked, and a split only puts its leftovers where that leaf stood.
// So the packer keeps just the free leaves in walk order, in short blocks
// with the largest sizes each block holds, and blocks in groups with the
// largest sizes of the group: a search passes whole groups and blocks
// instead of walking the long chains of the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LightmapPacker {
 public:
  LightmapPacker() = default;
  // One free width x height rectangle at (0, 0).
  LightmapPacker(int width, int height);

  // Takes a w x h place; false (nothing changed) when no free rectangle
  // holds it.
  bool Insert(int w, int h, int* x, int* y);
  // Frees everything: no place is found any more.
  void Clear();
  // Free rectangles left.
  size_t FreeCount() const { return free_; }

  static constexpr int kSizeClasses = 11;
  static constexpr int kBlockSize = 16;
  static constexpr int kGroupSize = 16;

 private:
  // Free rectangles in walk order.
  struct Block {
    int count = 0;
    uint16_t w[kBlockSize] = {};
    uint16_t h[kBlockSize] = {};
    uint16_t x[kBlockSize] = {};
    uint16_t y[kBlockSize] = {};
  };
  // largest[k]: the largest width among the rectangles at least 2^k high;
  // largest[kSizeClasses + k] the largest height among those at least 2^k
  // wide. Blocks and groups that cannot hold w x h are passed.
  struct Sizes {
    uint16_t largest[2 * kSizeClasses];
  };
  struct Rect {
    uint16_t w, h, x, y;
  };

  void Replace(size_t at, int index, const Rect* with, int count);
  // The sizes of the block at `at` from its rectangles.
  void UpdateSizes(size_t at);
  // The sizes of the groups holding the blocks from `from` to before `to`.
  void UpdateGroups(size_t from, size_t to);

  std::vector<Block> blocks_;
  // Blocks in walk order and their sizes, side by side; group g holds the
  // blocks from kGroupSize g on.
  std::vector<uint32_t> order_;
  std::vector<Sizes> sizes_;
  std::vector<Sizes> groups_;
  size_t free_ = 0;
};
