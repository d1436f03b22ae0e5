// Storage for the pieces of parse trees (keywords, arguments and their
// texts). Pieces are cut one after another from blocks of 32 KiB, aligned to
// their size, so that a tree of many small pieces costs a few allocations
// instead of one per piece, and a piece finds its block from its address
// alone. Each piece can be freed on its own, in any order; a block goes back
// to the C library when its last piece is freed and the pool has moved on
// to a newer block. Single-threaded, like the parser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TreePool {

// Storage for `size` bytes, aligned to 8; throws std::bad_alloc.
inline void* Allocate(size_t size);
// Frees what Allocate returned; null is ignored.
inline void Free(void* piece) noexcept;
// Bytes of the blocks the pool holds from the C library.
inline size_t HeldBytes();

namespace detail {

// A block starts with this header; its pieces follow.
struct Block {
  size_t live;  // pieces not yet freed
  size_t size;  // bytes of the block
  bool open;    // still the pool's block to cut from
};

constexpr size_t kAlign = 8;
// Size and alignment of a block. A piece starts within the first kBlockSize
// bytes of its block, large ones included.
constexpr size_t kBlockSize = 32 * 1024;
// Larger pieces get a block of their own.
constexpr size_t kLargePiece = 8 * 1024;

// AddressSanitizer builds keep each piece's length in front of it, to mark
// the piece unusable again when it is freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kPieceHeader = 8;
void Unpoison(void* at, size_t size) noexcept;
void PoisonPiece(void* piece) noexcept;
#else
constexpr size_t kPieceHeader = 0;
inline void Unpoison(void*, size_t) noexcept {}
inline void PoisonPiece(void*) noexcept {}
#endif

// The block being cut and the free part of it.
extern Block* current;
extern char* cursor;
extern char* limit;
extern size_t held;  // bytes of the blocks held

// Allocate when the piece is large or the block is full.
void* AllocateSlow(size_t size);
// Free when the last piece of `block` is gone.
void ReleaseBlock(Block* block) noexcept;

// Bytes a piece of `size` takes from its block, never 0.
constexpr size_t PieceSpan(size_t size) { return kPieceHeader + (size ? (size + kAlign - 1) & ~(kAlign - 1) : kAlign); }

inline Block* BlockOf(void* piece) {
  return reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(piece) & ~static_cast<uintptr_t>(kBlockSize - 1));
}

}  // namespace detail

inline void* Allocate(size_t size) {
  using namespace detail;
  size_t need = PieceSpan(size);
  if (size > kLargePiece || static_cast<size_t>(limit - cursor) < need) return AllocateSlow(size);
  char* at = cursor;
  cursor += need;
  Unpoison(at, kPieceHeader + size);
  if (kPieceHeader) *reinterpret_cast<uint64_t*>(at) = size;
  ++current->live;
  return at + kPieceHeader;
}

inline size_t HeldBytes() { return detail::held; }

inline void Free(void* piece) noexcept {
  using namespace detail;
  if (!piece) return;
  Block* block = BlockOf(piece);
  PoisonPiece(piece);
  if (--block->live == 0) ReleaseBlock(block);
}

}  // namespace TreePool
