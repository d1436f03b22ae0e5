// Vertex and index buffers of the recording device.
#include "platform/d3d9record/buffers.h"

#include <algorithm>

#include "platform/d3d9record/device.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace d3d9record {

namespace {

// Kept storage stays poisoned, so a stale pointer into a released buffer
// is still caught.
void Poison(std::vector<BYTE>& storage, bool poisoned) {
#if defined(__SANITIZE_ADDRESS__)
  if (poisoned)
    ASAN_POISON_MEMORY_REGION(storage.data(), storage.size());
  else
    ASAN_UNPOISON_MEMORY_REGION(storage.data(), storage.size());
#else
  (void)storage;
  (void)poisoned;
#endif
}

}  // namespace

// Store

void BufferStore::Allocate(std::vector<BYTE> storage, UINT length) {
  bytes_ = std::move(storage);
  // Ranges owed to earlier storage are dropped. owedByte_ goes back to zero so that the range
  // added below means zeros, not the discard pattern.
  owed_.clear();
  owedByte_ = 0;
  // Kept storage holds a released buffer's bytes: zeros are owed.
  if (bytes_.size() == length && length > 0)
    owed_.emplace_back(0, bytes_.size());
  else
    bytes_.assign(length, 0);
  lockCount = 0;
}

std::vector<BYTE> BufferStore::TakeStorage() {
  // The owed ranges are dropped along with the bytes, so the empty store owes nothing.
  owed_.clear();
  return std::move(bytes_);
}

std::vector<BYTE>& BufferStore::Read() {
  if (!owed_.empty()) Settle(0, bytes_.size());
  return bytes_;
}

BYTE* BufferStore::Range(size_t from, size_t to) {
  // Only [from, to) is settled, so locking part of a buffer leaves the rest owed.
  if (!owed_.empty()) Settle(from, to);
  return bytes_.data() + from;
}

void BufferStore::Discard() {
  // Earlier owed zeros are dropped. The pattern replaces every byte, so a single range over the
  // whole buffer covers them.
  owed_.clear();
  owedByte_ = kDiscardFill;
  if (lockCount > 0)
    std::fill(bytes_.begin(), bytes_.end(), kDiscardFill);
  else if (!bytes_.empty())
    owed_.emplace_back(0, bytes_.size());
}

// Fills the owed part of [from, to) and trims or splits each range it touches. For example, owed
// [0, 100) settled over [20, 40) leaves [0, 20) and [40, 100), so the list stays ascending and
// apart.
void BufferStore::Settle(size_t from, size_t to) {
  if (from >= to) return;
  for (size_t i = 0; i < owed_.size();) {
    const size_t a = owed_[i].first, b = owed_[i].second;
    if (b <= from || a >= to) {
      ++i;
      continue;
    }
    std::fill(bytes_.begin() + std::max(a, from), bytes_.begin() + std::min(b, to), owedByte_);
    if (a < from && b > to) {
      owed_[i].second = from;
      owed_.insert(owed_.begin() + i + 1, {to, b});
      i += 2;
    } else if (a < from) {
      owed_[i++].second = from;
    } else if (b > to) {
      owed_[i++].first = to;
    } else {
      owed_.erase(owed_.begin() + i);
    }
  }
}

HRESULT LockBuffer(CallScope& call, BufferStore& store, UINT offset, UINT size, void** out, DWORD flags) {
  if (out) *out = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!out) return call.Invalid("null out pointer");
  const uint64_t length = store.Size();
  // The sum is taken in 64 bits, so an offset and size whose UINT sum would wrap past zero are
  // still refused.
  if (offset > length || static_cast<uint64_t>(offset) + size > length)
    return call.Invalid("range " + U(offset) + "+" + U(size) + " past the end of " +
                        U(static_cast<UINT>(length)) + " bytes");
  if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(store.usage & D3DUSAGE_DYNAMIC))
    return call.Invalid("D3DLOCK_DISCARD or D3DLOCK_NOOVERWRITE on a buffer that is not dynamic");
  // The discard comes before the range is settled, so the locked bytes read as the pattern.
  if (flags & D3DLOCK_DISCARD) store.Discard();
  // For example, offset 16 with size 0 on a 64-byte buffer settles and returns [16, 64).
  ++store.lockCount;
  // Size 0 locks to the end.
  *out = store.Range(offset, size ? static_cast<size_t>(offset) + size : length);
  return call.Done(S_OK);
}

HRESULT UnlockBuffer(CallScope& call, BufferStore& store) {
  if (call.Injected()) return call.Done(call.InjectedResult());
  // An Unlock without a matching Lock is refused, so lockCount never goes below zero.
  if (store.lockCount == 0) return call.Invalid("not locked");
  --store.lockCount;
  return call.Done(S_OK);
}

// Spare storage

std::vector<BYTE> SpareBufferStorage::Take(size_t length) {
  auto found = bySize_.find(length);
  // Storage is matched by exact size. When none is kept, an empty vector comes back, and Allocate
  // then replaces it with fresh zeros.
  if (found == bySize_.end() || found->second.empty()) return {};
  std::vector<BYTE> storage = std::move(found->second.back());
  found->second.pop_back();
  kept_ -= length;
  // Unpoisoned before it is handed out, because the new buffer reads and writes it.
  Poison(storage, false);
  return storage;
}

void SpareBufferStorage::Keep(std::vector<BYTE> storage) {
  const size_t length = storage.size();
  // Empty storage and storage larger than the room left are not kept; they are freed on return.
  // The room is written as cap_ - kept_, which Keep never lets go negative, so the test cannot
  // overflow.
  if (length == 0 || length > cap_ - kept_) return;
  Poison(storage, true);
  bySize_[length].push_back(std::move(storage));
  kept_ += length;
}

void SpareBufferStorage::Clear() {
  // Unpoisoned before the vectors free their memory, so the allocator can reuse it without a
  // report.
  for (auto& entry : bySize_)
    for (std::vector<BYTE>& storage : entry.second) Poison(storage, false);
  bySize_.clear();
  kept_ = 0;
}

// Buffers

template <class Interface>
Buffer<Interface>::Buffer(const char* className, const char* prefix, Device* device, D3DRESOURCETYPE type,
                          UINT length_, DWORD usage, D3DPOOL pool)
    : Resource<Interface>(className, prefix, device, type, pool), length(length_) {
  // Storage of the same size is reused from the device's spare pool, and its stale bytes are owed
  // zeros.
  store.Allocate(device->SpareBuffers().Take(length_), length_);
  store.usage = usage;
}

template <class Interface>
void Buffer<Interface>::OnDeath() {
  std::vector<BYTE> storage = store.TakeStorage();
  Device* device = this->OwnerDevice();
  // The storage goes back to the device's pool only while the device is alive; otherwise it is
  // freed here.
  if (device && !device->dead) device->SpareBuffers().Keep(std::move(storage));
}

template <class Interface>
HRESULT Buffer<Interface>::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) {
  CallScope call(this, "Lock", Join({U(OffsetToLock), U(SizeToLock), Ptr(ppbData), X(Flags)}));
  return LockBuffer(call, store, OffsetToLock, SizeToLock, ppbData, Flags);
}

template <class Interface>
HRESULT Buffer<Interface>::Unlock() {
  CallScope call(this, "Unlock", "");
  return UnlockBuffer(call, store);
}

template class Buffer<IDirect3DVertexBuffer9>;
template class Buffer<IDirect3DIndexBuffer9>;

VertexBuffer::VertexBuffer(Device* device, UINT length_, DWORD usage, DWORD fvf_, D3DPOOL pool)
    : Buffer<IDirect3DVertexBuffer9>("VertexBuffer", "vb", device, D3DRTYPE_VERTEXBUFFER, length_, usage, pool),
      fvf(fvf_) {}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
  CallScope call(this, "GetDesc", Ptr(pDesc));
  if (!pDesc) return call.Invalid("null description");
  *pDesc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, store.usage, Pool(), length, fvf};
  return call.Done(S_OK);
}

IndexBuffer::IndexBuffer(Device* device, UINT length_, DWORD usage, D3DFORMAT format_, D3DPOOL pool)
    : Buffer<IDirect3DIndexBuffer9>("IndexBuffer", "ib", device, D3DRTYPE_INDEXBUFFER, length_, usage, pool),
      format(format_) {}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
  CallScope call(this, "GetDesc", Ptr(pDesc));
  if (!pDesc) return call.Invalid("null description");
  *pDesc = {format, D3DRTYPE_INDEXBUFFER, store.usage, Pool(), length};
  return call.Done(S_OK);
}

}  // namespace d3d9record
