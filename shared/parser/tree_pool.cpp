#include "shared/parser/tree_pool.h"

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

#if defined(__SANITIZE_ADDRESS__)
void Unpoison(void* at, size_t size) noexcept { TREE_POOL_UNPOISON(at, size); }
void Poison(void* at, size_t size) noexcept { TREE_POOL_POISON(at, size); }
#endif

namespace {

constexpr size_t kHeaderSize = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);
// Below malloc's default mmap threshold, so that blocks come from the heap.
constexpr size_t kBlockSize = 64 * 1024 - 64;

static_assert(sizeof(PieceHeader) == kAlign, "pieces stay aligned");
static_assert(kLargePiece + sizeof(PieceHeader) < kBlockSize - kHeaderSize, "a small piece fits a new block");

char* DataOf(Block* block) { return reinterpret_cast<char*>(block) + kHeaderSize; }

Block* NewBlock(size_t size, bool open) {
  void* memory = std::malloc(size);
  if (!memory) throw std::bad_alloc();
  Block* block = static_cast<Block*>(memory);
  block->live = 0;
  block->open = open;
  TREE_POOL_POISON(DataOf(block), size - kHeaderSize);
  return block;
}

}  // namespace

void* AllocateSlow(size_t size) {
  if (size > kLargePiece) {
    if (size > UINT32_MAX - kHeaderSize - sizeof(PieceHeader)) throw std::bad_alloc();
    Block* block = NewBlock(kHeaderSize + sizeof(PieceHeader) + size, false);
    PieceHeader* header = reinterpret_cast<PieceHeader*>(DataOf(block));
    TREE_POOL_UNPOISON(header, sizeof *header + size);
    header->blockOffset = static_cast<uint32_t>(kHeaderSize);
    header->size = static_cast<uint32_t>(size);
    block->live = 1;
    return header + 1;
  }
  // The full block is left to its pieces (a block without any would have
  // been cut from its start again).
  Block* fresh = NewBlock(kBlockSize, true);
  if (current) current->open = false;
  current = fresh;
  cursor = DataOf(current);
  limit = reinterpret_cast<char*>(current) + kBlockSize;
  return Allocate(size);
}

void ReleaseBlock(Block* block) noexcept {
  if (!block->open) {
    std::free(block);
  } else if (block == current) {
    // Nothing of the block is in use: cut from its start again.
    cursor = DataOf(block);
    TREE_POOL_POISON(cursor, static_cast<size_t>(limit - cursor));
  }
}

}  // namespace detail

}  // namespace TreePool
