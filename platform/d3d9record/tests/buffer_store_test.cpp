// Buffer bytes on the recording device: zeros when new, the discard pattern
// after a discard, whenever and however they are read; storage of released
// buffers serving new ones.
#include "platform/d3d9record/buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "testkit/d3d9_record.h"
#include "testkit/soft_device.h"

namespace {

HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

class BufferStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d9record::Reset();
    ASSERT_EQ(testkit::CreateWindowedDevice(64, 32, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, FakeWindow(), &d3d, &device),
              S_OK);
  }
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    d3d9record::Reset();
  }

  IDirect3DVertexBuffer9* MakeVertices(UINT size, DWORD usage) {
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(size, usage, 0, D3DPOOL_DEFAULT, &vb, nullptr), S_OK);
    return vb;
  }
  IDirect3DIndexBuffer9* MakeIndices(UINT size, DWORD usage) {
    IDirect3DIndexBuffer9* ib = nullptr;
    EXPECT_EQ(device->CreateIndexBuffer(size, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), S_OK);
    return ib;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

// Random locks, discards, writes and reads against a buffer that fills at
// once: every lock hands out and every read sees the same bytes. A second
// lock may be open across a discard and write after it.
TEST_F(BufferStoreTest, BytesReadAsAnImmediateFillWouldLeaveThem) {
  constexpr UINT kSize = 4096;
  std::mt19937 random(7);
  auto below = [&](UINT n) { return UINT(random() % n); };
  for (int round = 0; round < 3; ++round) {
    // Later rounds get the storage the round before released.
    IDirect3DVertexBuffer9* vb = MakeVertices(kSize, D3DUSAGE_DYNAMIC);
    std::vector<BYTE> model(kSize, 0);
    BYTE* open = nullptr;  // a lock left open across others
    UINT openFrom = 0, openSize = 0;
    for (int step = 0; step < 400; ++step) {
      const UINT from = below(kSize + 1), size = below(kSize - from + 1);
      const DWORD flags = below(4) == 0 ? D3DLOCK_DISCARD : below(2) ? D3DLOCK_NOOVERWRITE : 0;
      void* data = nullptr;
      ASSERT_EQ(vb->Lock(from, size, &data, flags), S_OK);
      if (flags & D3DLOCK_DISCARD) std::fill(model.begin(), model.end(), 0xCD);
      const UINT span = size ? size : kSize - from;
      BYTE* bytes = static_cast<BYTE*>(data);
      ASSERT_TRUE(std::equal(bytes, bytes + span, model.begin() + from)) << "round " << round << " step " << step;
      // Writes part of the lock, or none.
      const UINT at = below(span + 1), count = below(span - at + 1);
      std::memset(bytes + at, step & 0xFF, count);
      std::fill(model.begin() + from + at, model.begin() + from + at + count, BYTE(step & 0xFF));
      if (!open && below(8) == 0) {
        open = bytes;
        openFrom = from;
        openSize = span;
        continue;
      }
      ASSERT_EQ(vb->Unlock(), S_OK);
      if (open && below(3) == 0) {
        std::memset(open, 0x5A, openSize);
        std::fill(model.begin() + openFrom, model.begin() + openFrom + openSize, BYTE(0x5A));
        ASSERT_EQ(vb->Unlock(), S_OK);
        open = nullptr;
      }
      if (below(5) == 0) {
        ASSERT_EQ(d3d9record::Bytes(vb), model) << "round " << round << " step " << step;
      }
    }
    if (open) {
      ASSERT_EQ(vb->Unlock(), S_OK);
    }
    EXPECT_EQ(d3d9record::Bytes(vb), model);
    vb->Release();
  }
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

// A released buffer's storage serves the next buffer of its size, which
// reads as zeros through a lock and from the device, as a fresh one does.
TEST_F(BufferStoreTest, ReleasedStorageServesANewBufferAsZeros) {
  struct Case {
    bool indices;
    DWORD usage;
  };
  for (const Case& c : {Case{false, 0}, Case{false, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY}, Case{true, 0}}) {
    SCOPED_TRACE(c.indices);
    auto make = [&](UINT size) -> IDirect3DResource9* {
      if (c.indices) return MakeIndices(size, c.usage);
      return MakeVertices(size, c.usage);
    };
    auto lock = [&](IDirect3DResource9* r, UINT from, UINT size) {
      void* data = nullptr;
      HRESULT hr = c.indices ? static_cast<IDirect3DIndexBuffer9*>(r)->Lock(from, size, &data, 0)
                             : static_cast<IDirect3DVertexBuffer9*>(r)->Lock(from, size, &data, 0);
      EXPECT_EQ(hr, S_OK);
      return static_cast<BYTE*>(data);
    };
    auto unlock = [&](IDirect3DResource9* r) {
      EXPECT_EQ(c.indices ? static_cast<IDirect3DIndexBuffer9*>(r)->Unlock()
                          : static_cast<IDirect3DVertexBuffer9*>(r)->Unlock(),
                S_OK);
    };
    IDirect3DResource9* first = make(8192);
    BYTE* old = lock(first, 0, 0);
    std::memset(old, 0x11, 8192);
    unlock(first);
    first->Release();

    IDirect3DResource9* other = make(4096);  // another size: not served from it
    IDirect3DResource9* second = make(8192);
    BYTE* part = lock(second, 100, 50);
    EXPECT_EQ(part, old + 100);  // the same storage
    EXPECT_EQ(std::vector<BYTE>(part, part + 50), std::vector<BYTE>(50, 0));
    part[0] = 0x22;
    unlock(second);
    std::vector<BYTE> expected(8192, 0);
    expected[100] = 0x22;
    EXPECT_EQ(d3d9record::Bytes(second), expected);
    EXPECT_EQ(d3d9record::Bytes(other), std::vector<BYTE>(4096, 0));
    second->Release();
    other->Release();
  }
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

// The indices a draw checks are read as the discard left them.
TEST_F(BufferStoreTest, DrawReadsIndicesPastTheWrittenOnesAsThePattern) {
  IDirect3DVertexBuffer9* vb = MakeVertices(3 * 12, 0);
  IDirect3DIndexBuffer9* ib = MakeIndices(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  void* data = nullptr;
  ASSERT_EQ(ib->Lock(0, 6, &data, D3DLOCK_DISCARD), S_OK);
  const WORD written[3] = {0, 1, 2};
  std::memcpy(data, written, sizeof written);
  ASSERT_EQ(ib->Unlock(), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), S_OK);
  ASSERT_EQ(device->SetStreamSource(0, vb, 0, 12), S_OK);
  ASSERT_EQ(device->SetIndices(ib), S_OK);
  ASSERT_EQ(device->BeginScene(), S_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), S_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 3, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->EndScene(), S_OK);
  ASSERT_EQ(d3d9record::Faults().size(), 1u);
  EXPECT_NE(d3d9record::Faults()[0].find("index 52685 outside 0+3"), std::string::npos) << d3d9record::Faults()[0];
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

TEST(SpareBufferStorage, KeepsExactSizesUpToItsCap) {
  d3d9record::SpareBufferStorage spare(1000);
  spare.Keep(std::vector<BYTE>(600, 1));
  spare.Keep(std::vector<BYTE>(300, 2));
  spare.Keep(std::vector<BYTE>(200, 3));  // past the cap: freed
  spare.Keep(std::vector<BYTE>());
  EXPECT_EQ(spare.KeptBytes(), 900u);
  EXPECT_TRUE(spare.Take(200).empty());
  EXPECT_TRUE(spare.Take(500).empty());
  const std::vector<BYTE> taken = spare.Take(300);
  EXPECT_EQ(taken, std::vector<BYTE>(300, 2));
  EXPECT_TRUE(spare.Take(300).empty());
  EXPECT_EQ(spare.KeptBytes(), 600u);
  spare.Clear();
  EXPECT_EQ(spare.KeptBytes(), 0u);
  EXPECT_TRUE(spare.Take(600).empty());
}

}  // namespace
