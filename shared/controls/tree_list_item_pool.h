// Item blocks of tree list controls that went, kept for the next control:
// a control fills a fresh block for every 256 items, and a fresh page costs
// far more than reuse. The pool goes with the module; a control that goes
// after it frees its own blocks.
#pragma once

#include <cstddef>
#include <memory>

struct CTreeListItem;

namespace tree_list {

// A kept block, its items default, or null when none is kept.
std::unique_ptr<CTreeListItem[]> TakeSpareItemBlock();

// Keeps `block` (of `count` items), emptied, for the next control. False,
// with `block` left to its owner, once the pool is full or gone.
bool KeepSpareItemBlock(std::unique_ptr<CTreeListItem[]>& block, size_t count);

}  // namespace tree_list
