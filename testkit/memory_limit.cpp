/*
 * Replaces every form of global operator new and delete with ones that go through Take and Give.
 * These keep the bytes held, the highest count seen and an optional ceiling in process-wide
 * atomics. Each block is measured by malloc_usable_size, so the counts include allocator slack.
 * Give subtracts the same measure from the pointer alone, so the count stays balanced for blocks
 * that pass through these operators. The testkit functions set the ceiling relative to the current
 * count, and they read or restart the peak.
 */
#include "testkit/memory_limit.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};
// This is an absolute count of bytes held, not a margin; LimitNewMemory turns its margin into this
// count.
std::atomic<int64_t> g_ceiling{-1};  // negative: no limit

// Memory for `size` bytes aligned to `alignment` (0: malloc's own), or null
// when the heap or the limit refuses it.
void* Take(std::size_t size, std::size_t alignment) {
  // A size of 0 still needs a distinct non-null block, so it takes 1 byte.
  if (size == 0) size = 1;
  void* memory = nullptr;
  // The plain forms pass alignment 0 and use malloc; larger alignments such as 64 go through
  // posix_memalign.
  if (alignment <= alignof(std::max_align_t)) {
    memory = std::malloc(size);
  } else if (posix_memalign(&memory, alignment, size) != 0) {
    memory = nullptr;
  }
  if (!memory) return nullptr;
  // The usable size is measured because Give only has the pointer and must subtract the same
  // amount.
  const int64_t bytes = static_cast<int64_t>(malloc_usable_size(memory));
  // The bytes are added before the check so that concurrent callers count each other's bytes; a
  // refusal undoes the addition.
  const int64_t held = g_held.fetch_add(bytes) + bytes;
  const int64_t ceiling = g_ceiling.load();
  // For example, LimitNewMemory(500) while 1000 bytes are held sets the ceiling to 1500; a block
  // that brings the total to 1600 is freed and refused.
  if (ceiling >= 0 && held > ceiling) {
    g_held.fetch_sub(bytes);
    std::free(memory);
    return nullptr;
  }
  int64_t peak = g_peak.load();
  // On failure compare_exchange_weak reloads peak, so the loop ends once the peak is at least
  // held, whichever thread stored it.
  while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
  }
  return memory;
}

void* TakeOrThrow(std::size_t size, std::size_t alignment) {
  void* memory = Take(size, alignment);
  // The throwing forms need std::bad_alloc; the nothrow forms call Take directly and return null
  // instead.
  if (!memory) throw std::bad_alloc();
  return memory;
}

void Give(void* memory) {
  // Deleting null does nothing and leaves the count alone.
  if (!memory) return;
  g_held.fetch_sub(static_cast<int64_t>(malloc_usable_size(memory)));
  std::free(memory);
}

}  // namespace

namespace testkit {

// With 1000 bytes held, LimitNewMemory(0) sets the ceiling to 1000, so any further net growth is
// refused.
void LimitNewMemory(int64_t bytes) { g_ceiling.store(bytes < 0 ? -1 : g_held.load() + bytes); }

int64_t NewMemoryHeld() { return g_held.load(); }

int64_t NewMemoryPeak() { return g_peak.load(); }

// The peak restarts at the current count, not at zero.
void ResetNewMemoryPeak() { g_peak.store(g_held.load()); }

}  // namespace testkit

void* operator new(std::size_t size) { return TakeOrThrow(size, 0); }
void* operator new[](std::size_t size) { return TakeOrThrow(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Take(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Take(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return TakeOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return TakeOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(size, static_cast<std::size_t>(a));
}
// Every delete form ignores the size and alignment: std::free releases blocks from both malloc and
// posix_memalign.
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
