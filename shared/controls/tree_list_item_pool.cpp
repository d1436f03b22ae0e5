/*
 * Keeps up to kMaxSpareItemBlocks item blocks, handed back by closed controls, in one static
 * vector. TakeSpareItemBlock pops the last block and KeepSpareItemBlock empties and pushes one.
 * Once g_pool's destructor has run, g_poolGone makes both refuse.
 */
#include "shared/controls/tree_list_item_pool.h"

#include <algorithm>
#include <vector>

#include "shared/controls/tree_list_ctrl.h"

namespace tree_list {
namespace {

const size_t kMaxSpareItemBlocks = 64;

// Set by the pool's destructor: controls destroyed later (other statics)
// must not reach it.
bool g_poolGone = false;

struct SpareItemBlocks {
  ~SpareItemBlocks() { g_poolGone = true; }
  std::vector<std::unique_ptr<CTreeListItem[]>> blocks;
} g_pool;

}  // namespace

std::unique_ptr<CTreeListItem[]> TakeSpareItemBlock() {
  if (g_poolGone || g_pool.blocks.empty()) return nullptr;
  std::unique_ptr<CTreeListItem[]> block = std::move(g_pool.blocks.back());
  g_pool.blocks.pop_back();
  return block;
}

bool KeepSpareItemBlock(std::unique_ptr<CTreeListItem[]>& block, size_t count) {
  if (g_poolGone || g_pool.blocks.size() == kMaxSpareItemBlocks) return false;
  // Every item goes back to a default CTreeListItem, so a taker gets the same items a fresh block
  // would hold.
  std::fill(block.get(), block.get() + count, CTreeListItem());
  g_pool.blocks.push_back(std::move(block));
  return true;
}

}  // namespace tree_list
