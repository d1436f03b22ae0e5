// ID3DXBuffer: an owned, word-aligned byte block with a reference count.
// Live buffers are listed by address so a token walk can find where the
// buffer holding its stream ends.
#include "platform/d3dx9/shader_buffer.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/d3dx9/ref_counted.h"

namespace d3dx9 {

namespace {

struct LiveBuffers {
  std::mutex mutex;
  std::map<uintptr_t, size_t> bySize;  // start address -> size in bytes
};

LiveBuffers& Live() {
  static LiveBuffers* live = new LiveBuffers;  // outlives every static buffer
  return *live;
}

class Buffer final : public RefCounted<ID3DXBuffer> {
 public:
  explicit Buffer(size_t size) : size_(size), words_(new DWORD[size ? (size + 3) / 4 : 1]()) {
    LiveBuffers& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.bySize[reinterpret_cast<uintptr_t>(words_.get())] = size_;
  }

  ~Buffer() {
    LiveBuffers& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.bySize.erase(reinterpret_cast<uintptr_t>(words_.get()));
  }

  LPVOID GetBufferPointer() override { return words_.get(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(size_); }

 private:
  size_t size_;
  std::unique_ptr<DWORD[]> words_;  // at least one word, so an empty buffer has an address
};

}  // namespace

ID3DXBuffer* NewBuffer(const void* bytes, size_t size) {
  Buffer* buffer = new Buffer(size);
  if (bytes && size) std::memcpy(buffer->GetBufferPointer(), bytes, size);
  return buffer;
}

ID3DXBuffer* NewTextBuffer(const std::string& text) { return NewBuffer(text.c_str(), text.size() + 1); }

size_t WordsAvailable(const DWORD* p) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  LiveBuffers& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  auto it = live.bySize.upper_bound(address);
  if (it == live.bySize.begin()) return SIZE_MAX;
  --it;
  const uintptr_t end = it->first + it->second;
  if (address >= end && address != it->first) return SIZE_MAX;
  return (end - address) / sizeof(DWORD);
}

}  // namespace d3dx9

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) {
  if (!ppBuffer) return D3DERR_INVALIDCALL;
  try {
    *ppBuffer = d3dx9::NewBuffer(nullptr, NumBytes);
  } catch (const std::bad_alloc&) {
    *ppBuffer = nullptr;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
