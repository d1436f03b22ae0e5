// Storage for the pieces of parse trees (keywords, arguments and their
// texts). Pieces are cut one after another from blocks of about 64 KiB taken
// from malloc, so that a tree of many small pieces costs a few allocations
// instead of one per piece. Each piece can be freed on its own, in any order;
// a block goes back to malloc when its last piece is freed and the pool has
// moved on to a newer block. Single-threaded, like the parser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TreePool {

// Storage for `size` bytes, aligned to 8; throws std::bad_alloc.
inline void* Allocate(size_t size);
// Frees what Allocate returned; null is ignored.
inline void Free(void* piece) noexcept;

namespace detail {

// A block starts with this header; its pieces follow.
struct Block {
  size_t live;  // pieces not yet freed
  bool open;    // still the pool's block to cut from
};

// In front of every piece: how far back its block starts and its length.
struct PieceHeader {
  uint32_t blockOffset;
  uint32_t size;
};

constexpr size_t kAlign = 8;
// Larger pieces get a block of their own.
constexpr size_t kLargePiece = 8 * 1024;

// The block being cut and the free part of it.
extern Block* current;
extern char* cursor;
extern char* limit;

// Allocate when the piece is large or the block is full.
void* AllocateSlow(size_t size);
// Free when the last piece of `block` is gone.
void ReleaseBlock(Block* block) noexcept;
// Marks a piece usable for AddressSanitizer, which otherwise sees the whole
// free part of a block as unusable.
#if defined(__SANITIZE_ADDRESS__)
void Unpoison(void* at, size_t size) noexcept;
void Poison(void* at, size_t size) noexcept;
#else
inline void Unpoison(void*, size_t) noexcept {}
inline void Poison(void*, size_t) noexcept {}
#endif

}  // namespace detail

inline void* Allocate(size_t size) {
  using namespace detail;
  size_t need = sizeof(PieceHeader) + ((size + kAlign - 1) & ~(kAlign - 1));
  if (size > kLargePiece || static_cast<size_t>(limit - cursor) < need) return AllocateSlow(size);
  char* at = cursor;
  cursor += need;
  Unpoison(at, sizeof(PieceHeader) + size);
  PieceHeader* header = reinterpret_cast<PieceHeader*>(at);
  header->blockOffset = static_cast<uint32_t>(at - reinterpret_cast<char*>(current));
  header->size = static_cast<uint32_t>(size);
  ++current->live;
  return header + 1;
}

inline void Free(void* piece) noexcept {
  using namespace detail;
  if (!piece) return;
  PieceHeader* header = static_cast<PieceHeader*>(piece) - 1;
  Block* block = reinterpret_cast<Block*>(reinterpret_cast<char*>(header) - header->blockOffset);
  Poison(header, sizeof *header + header->size);
  if (--block->live == 0) ReleaseBlock(block);
}

}  // namespace TreePool
