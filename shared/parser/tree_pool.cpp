#include "shared/parser/tree_pool.h"

#include <stdlib.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TREE_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TREE_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TREE_POOL_POISON(p, n) ((void)(p), (void)(n))
#define TREE_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace TreePool {
namespace detail {

// Constant-initialised, so that pieces can be freed during static destruction.
Block* current = nullptr;
char* cursor = nullptr;
char* limit = nullptr;
size_t held = 0;

#if defined(__SANITIZE_ADDRESS__)
void Unpoison(void* at, size_t size) noexcept { TREE_POOL_UNPOISON(at, size); }
void PoisonPiece(void* piece) noexcept {
  char* at = static_cast<char*>(piece) - kPieceHeader;
  TREE_POOL_POISON(at, kPieceHeader + *reinterpret_cast<uint64_t*>(at));
}
#endif

namespace {

constexpr size_t kHeaderSize = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);
// A little less than the alignment, so that the C library's own bookkeeping
// fits in front of the next block and blocks follow one another closely
// (with the alignment, a request stays below the size malloc maps apart).
constexpr size_t kUsedBlockSize = kBlockSize - 64;

static_assert((kBlockSize & (kBlockSize - 1)) == 0, "blocks are found by masking");
static_assert(kHeaderSize + PieceSpan(kLargePiece) <= kUsedBlockSize, "a small piece fits a new block");

char* DataOf(Block* block) { return reinterpret_cast<char*>(block) + kHeaderSize; }

// A block of `size` bytes, aligned to kBlockSize.
Block* NewBlock(size_t size, bool open) {
  void* memory = nullptr;
  if (posix_memalign(&memory, kBlockSize, size) != 0) throw std::bad_alloc();
  Block* block = static_cast<Block*>(memory);
  block->live = 0;
  block->size = size;
  block->open = open;
  held += size;
  TREE_POOL_POISON(DataOf(block), size - kHeaderSize);
  return block;
}

}  // namespace

void* AllocateSlow(size_t size) {
  if (size > kLargePiece) {
    if (size > SIZE_MAX - kHeaderSize - PieceSpan(0) - kBlockSize) throw std::bad_alloc();
    Block* block = NewBlock(kHeaderSize + PieceSpan(size), false);
    char* at = DataOf(block);
    TREE_POOL_UNPOISON(at, kPieceHeader + size);
    if (kPieceHeader) *reinterpret_cast<uint64_t*>(at) = size;
    block->live = 1;
    return at + kPieceHeader;
  }
  // The full block is left to its pieces (a block without any would have
  // been cut from its start again).
  Block* fresh = NewBlock(kUsedBlockSize, true);
  if (current) current->open = false;
  current = fresh;
  cursor = DataOf(current);
  limit = reinterpret_cast<char*>(current) + kUsedBlockSize;
  return Allocate(size);
}

namespace {

// At the module's static destruction (a plug-in's unload, the end of the
// process) the open block goes back when none of its pieces is live; a piece
// cut later gets a new block.
struct OpenBlockReaper {
  ~OpenBlockReaper() {
    if (!current || current->live != 0) return;
    std::free(current);
    current = nullptr;
    cursor = limit = nullptr;
  }
} openBlockReaper;

}  // namespace

void ReleaseBlock(Block* block) noexcept {
  if (!block->open) {
    held -= block->size;
    std::free(block);
  } else if (block == current) {
    // Nothing of the block is in use: cut from its start again.
    cursor = DataOf(block);
    TREE_POOL_POISON(cursor, static_cast<size_t>(limit - cursor));
  }
}

}  // namespace detail

}  // namespace TreePool
