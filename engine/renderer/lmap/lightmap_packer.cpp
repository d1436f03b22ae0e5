/*
 * Keeps a bank's free rectangles as one list in guillotine walk order, cut into blocks of at most
 * kBlockSize rectangles that order_ lists in that order. Each block has a size summary in sizes_,
 * at the same index as in order_, and groups_ holds the same summary for each run of kGroupSize
 * blocks. Insert scans groups, then blocks, then rectangles, skipping any whose summary rules the
 * request out. It takes the first rectangle that fits and passes its leftovers to Replace. Replace
 * edits, drops or splits the block, then refreshes the summaries through UpdateSizes and
 * UpdateGroups.
 */
#include "engine/renderer/lmap/lightmap_packer.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace {

// Sizes of 1024 and up share the top class, e.g. SizeClass(1000) = 9 and SizeClass(4096) = 10.
constexpr int K = LightmapPacker::kSizeClasses;

// The size class of s >= 1: the largest k with 2^k <= s, at most K - 1.
int SizeClass(unsigned s) { return std::min(31 - __builtin_clz(s), K - 1); }

}  // namespace

LightmapPacker::LightmapPacker(int width, int height) {
  // Out-of-range sizes leave the packer empty, so every Insert returns false; 0xFFFF is the most
  // the 16-bit fields hold.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
  blocks_.emplace_back();
  Block& block = blocks_.back();
  block.count = 1;
  block.w[0] = static_cast<uint16_t>(width);
  block.h[0] = static_cast<uint16_t>(height);
  order_.push_back(0);
  sizes_.emplace_back();
  // The summaries must exist before the first Insert, since the search reads groups_ first and an
  // empty groups_ finds nothing.
  UpdateSizes(0);
  UpdateGroups(0, 1);
  free_ = 1;
}

bool LightmapPacker::Insert(int w, int h, int* x, int* y) {
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return false;
  // mayHold can rule a block out but cannot prove a fit. For 50 x 50 (hk = 5), the rectangles 100
  // x 40 and 40 x 100 give largest[5] = 100 and largest[K + 5] = 100, yet neither rectangle holds
  // the request.
  const int hk = SizeClass(static_cast<unsigned>(h));
  const int wk = K + SizeClass(static_cast<unsigned>(w));
  const auto mayHold = [w, h, hk, wk](const Sizes& sizes) { return sizes.largest[hk] >= w && sizes.largest[wk] >= h; };
  for (size_t group = 0; group < groups_.size(); ++group) {
    if (!mayHold(groups_[group])) continue;
    // The last group may be partial, so the end is capped at the number of blocks.
    const size_t end = std::min(order_.size(), (group + 1) * kGroupSize);
    for (size_t at = group * kGroupSize; at < end; ++at) {
      if (!mayHold(sizes_[at])) continue;
      const Block& block = blocks_[order_[at]];
      for (int i = 0; i < block.count; ++i) {
        // The first rectangle that fits in walk order wins, which keeps the result that of the
        // tree walk.
        if (block.w[i] < w || block.h[i] < h) continue;
        const int rw = block.w[i];
        const int rh = block.h[i];
        const int rx = block.x[i];
        const int ry = block.y[i];
        *x = rx;
        *y = ry;
        // What the split leaves, in walk order.
        const int dw = rw - w;
        const int dh = rh - h;
        Rect left[2];
        int n = 0;
        // Example: a 100 x 50 free rectangle asked for 30 x 20 gives dw = 70 and dh = 30. That
        // takes the else branch, leaving 30 x 30 below, then 70 x 50 to the right.
        if (dw <= dh) {
          if (dw > 0) left[n++] = Rect{uint16_t(dw), uint16_t(h), uint16_t(rx + w), uint16_t(ry)};
          if (dh > 0) left[n++] = Rect{uint16_t(rw), uint16_t(dh), uint16_t(rx), uint16_t(ry + h)};
        } else {
          if (dh > 0) left[n++] = Rect{uint16_t(w), uint16_t(dh), uint16_t(rx), uint16_t(ry + h)};
          // Here dw > dh >= 0, so the right piece is never empty and needs no check.
          left[n++] = Rect{uint16_t(dw), uint16_t(rh), uint16_t(rx + w), uint16_t(ry)};
        }
        // An exact fit gives n = 0, and the rectangle is just removed.
        Replace(at, i, left, n);
        return true;
      }
    }
  }
  return false;
}

void LightmapPacker::Clear() {
  // Swapping with empty vectors also frees the memory, leaving the state of a default-constructed
  // packer.
  std::vector<Block>().swap(blocks_);
  std::vector<uint32_t>().swap(order_);
  std::vector<Sizes>().swap(sizes_);
  std::vector<Sizes>().swap(groups_);
  free_ = 0;
}

void LightmapPacker::Replace(size_t at, int index, const Rect* with, int count) {
  free_ = free_ - 1 + count;
  Block* block = &blocks_[order_[at]];
  // total is the block's rectangle count once the used rectangle is swapped for its leftovers.
  const int total = block->count - 1 + count;
  if (total == 0) {
    // An empty block leaves the order; its storage stays unused.
    block->count = 0;
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
    sizes_.erase(sizes_.begin() + static_cast<std::ptrdiff_t>(at));
    // Every later block moves one place left, so all groups from the one holding at onward are
    // recomputed.
    UpdateGroups(at, order_.size());
    return;
  }
  if (total <= kBlockSize) {
    // The leftovers lie inside the rectangle they replace: the sizes change
    // only where that rectangle was the largest.
    const uint16_t* largest = sizes_[at].largest;
    // Leftovers are no larger either way, so no entry can grow. A rectangle that is the maximum at
    // a lower class also equals the maximum at its own class, so checking that one entry is
    // enough; ties also trigger a recompute.
    const bool largestGoes = largest[SizeClass(block->h[index])] == block->w[index] ||
                             largest[K + SizeClass(block->w[index])] == block->h[index];
    const int tail = block->count - index - 1;
    uint16_t* arrays[] = {block->w, block->h, block->x, block->y};
    // memmove because the ranges overlap; the tail shifts by count - 1 places (-1, 0 or 1).
    for (uint16_t* a : arrays) std::memmove(a + index + count, a + index + 1, sizeof(uint16_t) * tail);
    for (int i = 0; i < count; ++i) {
      block->w[index + i] = with[i].w;
      block->h[index + i] = with[i].h;
      block->x[index + i] = with[i].x;
      block->y[index + i] = with[i].y;
    }
    block->count = total;
    if (largestGoes) {
      UpdateSizes(at);
      UpdateGroups(at, at + 1);
    }
    return;
  }
  // Full: the block splits in two halves, the second a new block after it.
  Rect all[kBlockSize + 2];
  int n = 0;
  for (int i = 0; i < block->count; ++i) {
    if (i == index) {
      for (int k = 0; k < count; ++k) all[n++] = with[k];
      continue;
    }
    all[n++] = Rect{block->w[i], block->h[i], block->x[i], block->y[i]};
  }
  const uint32_t id = static_cast<uint32_t>(blocks_.size());
  blocks_.emplace_back();
  // emplace_back may reallocate blocks_, so the pointer is taken again.
  block = &blocks_[order_[at]];
  Block& second = blocks_.back();
  // With 17 rectangles, the first half keeps 9 and the new block 8, preserving walk order across
  // the two.
  const int half = (n + 1) / 2;
  const auto put = [&all](Block& into, int from, int to) {
    into = Block();
    into.count = to - from;
    for (int i = from; i < to; ++i) {
      into.w[i - from] = all[i].w;
      into.h[i - from] = all[i].h;
      into.x[i - from] = all[i].x;
      into.y[i - from] = all[i].y;
    }
  };
  put(*block, 0, half);
  put(second, half, n);
  // order_ and sizes_ grow at the same index so they stay aligned.
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at) + 1, id);
  sizes_.insert(sizes_.begin() + static_cast<std::ptrdiff_t>(at) + 1, Sizes());
  UpdateSizes(at);
  UpdateSizes(at + 1);
  // Blocks after at move right, so every later group is recomputed.
  UpdateGroups(at, order_.size());
}

void LightmapPacker::UpdateSizes(size_t at) {
  const Block& block = blocks_[order_[at]];
  // Largest width per height class and height per width class, then the
  // largest over each class and every higher one.
  uint16_t byHeight[K] = {};
  uint16_t byWidth[K] = {};
  for (int i = 0; i < block.count; ++i) {
    uint16_t& wide = byHeight[SizeClass(block.h[i])];
    wide = std::max(wide, block.w[i]);
    uint16_t& high = byWidth[SizeClass(block.w[i])];
    high = std::max(high, block.h[i]);
  }
  uint16_t* largest = sizes_[at].largest;
  uint16_t w = 0;
  uint16_t h = 0;
  // A suffix maximum from the top class down. Rectangles 100 x 50 and 30 x 200 give byHeight[5] =
  // 100 and byHeight[7] = 30, so largest[7] = largest[6] = 30 and largest[0..5] = 100.
  for (int k = K - 1; k >= 0; --k) {
    w = std::max(w, byHeight[k]);
    h = std::max(h, byWidth[k]);
    largest[k] = w;
    largest[K + k] = h;
  }
}

void LightmapPacker::UpdateGroups(size_t from, size_t to) {
  static_assert(2 * K > 16 && 2 * K <= 24, "three loads of eight sizes");
  // With K = 11 there are 22 entries, and kLast = 14, so the third load covers 14 to 21.
  constexpr int kLast = 2 * K - 8;
  const size_t groups = (order_.size() + kGroupSize - 1) / kGroupSize;
  // groups_ shrinks after a block is erased and grows after a split, before any group is
  // rewritten.
  groups_.resize(groups);
  const auto load = [](const Sizes& sizes, int at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sizes.largest + at));
  };
  // Unsigned 16-bit maximum: b + saturate(a - b).
  const auto max = [](__m128i a, __m128i b) { return _mm_adds_epu16(_mm_subs_epu16(a, b), b); };
  // Recomputes from the group holding from through the group holding to - 1.
  for (size_t group = from / kGroupSize; group < groups && group * kGroupSize < to; ++group) {
    const size_t first = group * kGroupSize;
    const size_t end = std::min(order_.size(), first + kGroupSize);
    __m128i m0 = _mm_setzero_si128();
    __m128i m1 = m0;
    __m128i m2 = m0;
    for (size_t at = first; at < end; ++at) {
      m0 = max(m0, load(sizes_[at], 0));
      m1 = max(m1, load(sizes_[at], 8));
      m2 = max(m2, load(sizes_[at], kLast));
    }
    // The last load overlaps the second: both hold the same maxima there.
    uint16_t* largest = groups_[group].largest;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(largest), m0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(largest + 8), m1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(largest + kLast), m2);
  }
}
