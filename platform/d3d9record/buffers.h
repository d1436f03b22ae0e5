// Vertex and index buffers of the recording device: their bytes, lock rules
// and the discard pattern, and the storage a device keeps for new buffers.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/d3d9record/resources.h"

namespace d3d9record {

// A buffer's bytes. A new buffer owes every byte a zero, a discard the
// pattern; a range gets what it is owed when it is first locked or read, so
// every reader sees what an immediate fill would have left.
class BufferStore {
 public:
  // `length` zero bytes, in `storage` when it has that size.
  void Allocate(std::vector<BYTE> storage, UINT length);
  // Hands the storage out; the store is empty after.
  std::vector<BYTE> TakeStorage();
  size_t Size() const { return bytes_.size(); }
  // The whole buffer as it reads now.
  std::vector<BYTE>& Read();
  // Bytes [from, to) as they read now; the caller checked the range.
  BYTE* Range(size_t from, size_t to);
  // Owes the pattern to every byte. With another lock open it is written
  // at once: that lock's later writes must stay.
  void Discard();

  DWORD usage = 0;
  UINT lockCount = 0;

 private:
  void Settle(size_t from, size_t to);

  std::vector<BYTE> bytes_;
  // Ranges still owed `owedByte_`: ascending and apart.
  std::vector<std::pair<size_t, size_t>> owed_;
  BYTE owedByte_ = 0;
};

HRESULT LockBuffer(CallScope& call, BufferStore& store, UINT offset, UINT size, void** out, DWORD flags);
HRESULT UnlockBuffer(CallScope& call, BufferStore& store);

// Storage of released buffers, kept to serve new buffers of the same size
// as a driver reuses its memory; at most `cap` bytes in all.
class SpareBufferStorage {
 public:
  static constexpr size_t kKeptBytes = size_t(256) << 20;

  explicit SpareBufferStorage(size_t cap = kKeptBytes) : cap_(cap) {}
  SpareBufferStorage(const SpareBufferStorage&) = delete;
  SpareBufferStorage& operator=(const SpareBufferStorage&) = delete;
  ~SpareBufferStorage() { Clear(); }

  // Kept storage of `length` bytes (its contents stale), or none.
  std::vector<BYTE> Take(size_t length);
  // Keeps the storage while there is room, else frees it.
  void Keep(std::vector<BYTE> storage);
  void Clear();
  size_t KeptBytes() const { return kept_; }

 private:
  std::unordered_map<size_t, std::vector<std::vector<BYTE>>> bySize_;
  size_t cap_;
  size_t kept_ = 0;
};

// What vertex and index buffers share: storage, locks, and the storage
// going to the device at their death.
template <class Interface>
class Buffer : public Resource<Interface> {
 public:
  Buffer(const char* className, const char* prefix, Device* device, D3DRESOURCETYPE type, UINT length,
         DWORD usage, D3DPOOL pool);

  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  HRESULT Unlock() override;

  std::vector<BYTE>* Storage(UINT, UINT) override { return &store.Read(); }
  void OnDeath() override;

  BufferStore store;
  UINT length;
};

class VertexBuffer : public Buffer<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

  DWORD fvf;
};

class IndexBuffer : public Buffer<IDirect3DIndexBuffer9> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

  D3DFORMAT format;
};

}  // namespace d3d9record
