/*
 * Checks how the renderer locks surface streams and index ranges on the recording device. The
 * fixture places two surfaces in one banked vertex bank and one index bank, so the surface under
 * test sits behind another one. Each test saves the recorded call count, locks and unlocks, and
 * then checks three things: the returned pointer, the device Lock calls made after the saved
 * count, and the bytes that reach the device buffer. LocksOf reduces each recorded Lock to its
 * offset, size and flags. Make must run before any Lock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/vertex_banks.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

// Lock calls on `object` from call `first` on, as "offset, size, flags".
std::vector<std::string> LocksOf(IUnknown* object, size_t first) {
  std::vector<std::string> locks;
  const std::string id = d3d9record::IdOf(object);
  const std::vector<d3d9record::Call>& calls = d3d9record::Calls();
  // Only calls from `first` on are scanned, so a test can look at just the calls made after a
  // point it saved.
  for (size_t i = first; i < calls.size(); ++i) {
    // Calls are matched by the recorder's id string for the object, not by pointer.
    if (calls[i].object != id || calls[i].method != "Lock") continue;
    const std::string& a = calls[i].args;
    // Finds the second ", " separator by searching again after the first one. The +2 skips the
    // first separator itself.
    const size_t second = a.find(", ", a.find(", ") + 2);
    // Keeps the first two arguments and appends the last one. For arguments "a, b, c, d" this
    // gives "a, b, d".
    locks.push_back(a.substr(0, second) + a.substr(a.rfind(", ")));
  }
  return locks;
}

// Two surfaces in one bank of FLOAT3 positions (stride 12) with `mode`, the
// second at base vertex 8 with 16 vertices; banked indices behind 6 others.
class SurfaceLocksTest : public RendererTest {
 protected:
  // first_ takes the first 8 vertices of the bank and the first 6 list indices, which puts s_ at
  // base vertex 8 and base index 6. s_ gets 6 list indices and 4 strip indices behind them.
  void Make(uint32_t mode, uint32_t indexMode) {
    ASSERT_TRUE(StartDevice());
    // The SS_VMORPH element lets a test lock the morph stream and watch morph_dirty change.
    const SStreamElement list[] = {{0, 0, D3DDECLTYPE_FLOAT3, int32_t(mode), SS_POSITION, 0},
                                   {15, 0, D3DDECLTYPE_FLOAT1, 0x100, SS_VMORPH, 0},
                                   SStreamElement::End()};
    g_VBManager.AllocVertices(&first_, list, 8, r_CS_BANKED);
    g_VBManager.AllocVertices(&s_, list, 16, r_CS_BANKED);
    // The index mode is set before AllocIndices because the allocation depends on it. The third
    // test leaves out SM_BANKED here and gets an index buffer of its own.
    first_.indices.mode = s_.indices.mode = indexMode;
    g_IBManager.AllocIndices(&first_.indices, 6, 0);
    g_IBManager.AllocIndices(&s_.indices, 6, 4);
  }
  void TearDown() override {
    // Vertex buffers are freed only when a bank was assigned, since an ASSERT in Make can stop a
    // test before that.
    for (CSurface* s : {&first_, &s_}) {
      if (s->bank) g_VBManager.FreeBuffers(s);
      g_IBManager.FreeIndices(&s->indices);
    }
    RendererTest::TearDown();
  }
  // `first` is counted from the surface's own first vertex, not from the start of the bank, and a
  // count of -1 means every vertex from `first` on.
  void* Lock(int count, uint32_t first, bool read, int semantic = SS_POSITION) {
    return g_pD3DRenderer->LockSurface(&s_, semantic, 0, count, first, read);
  }

  // first_ only takes up room in the banks so that s_ gets non-zero offsets.
  CSurface first_, s_;
};

TEST_F(SurfaceLocksTest, SystemCopyReachesTheDeviceAtUnlockOverTheWholeRange) {
  Make(SM_DEVICE_BUFFER | SM_SYSTEM_COPY, SM_BANKED | SM_DEVICE_BUFFER | SM_SYSTEM_COPY);
  ASSERT_EQ(s_.base_vertex, 8u);
  const size_t start = d3d9record::Calls().size();
  // The returned pointer is into the system copy at (8 + 10) * 12 = 216 bytes.
  auto* p = static_cast<float*>(Lock(2, 10, false));
  ASSERT_EQ(reinterpret_cast<uint8_t*>(p), s_.streams[0].sm_data + (8 + 10) * 12);
  p[0] = 1.5f;
  g_pD3DRenderer->UnlockSurface(&s_, SS_POSITION, 0);
  IDirect3DVertexBuffer9* buffer = s_.streams[0].dx_data;
  // The unlock uploads all 16 vertices, not just the 2 that were locked: offset 8 * 12 = 96 and
  // size 16 * 12 = 192.
  EXPECT_EQ(LocksOf(buffer, start), std::vector<std::string>{"96, 192, 0x800"});
  const std::vector<BYTE> bytes = d3d9record::Bytes(buffer);
  float got = 0;
  // The float written through p shows up at the same byte offset, 216, in the device buffer.
  std::memcpy(&got, &bytes[(8 + 10) * 12], 4);
  EXPECT_EQ(got, 1.5f);

  // Read lock: nothing goes to the device; count -1 is every vertex.
  const size_t afterWrite = d3d9record::Calls().size();
  // The read lock returns the system copy at the surface start, 8 * 12 = 96.
  EXPECT_EQ(Lock(-1, 0, true), s_.streams[0].sm_data + 8 * 12);
  g_pD3DRenderer->UnlockSurface(&s_, SS_POSITION, 0);
  EXPECT_TRUE(LocksOf(buffer, afterWrite).empty());

  // Ranges past the surface, and unknown streams, give null.
  EXPECT_EQ(Lock(16, 1, false), nullptr);
  EXPECT_EQ(Lock(1, 16, false), nullptr);
  EXPECT_EQ(Lock(-1, 17, false), nullptr);
  // Vertex 15 is the last one, so this single-vertex lock is in range.
  EXPECT_NE(Lock(1, 15, false), nullptr);
  EXPECT_EQ(g_pD3DRenderer->LockSurface(&s_, SS_NORMAL, 0, 1, 0, false), nullptr);
  EXPECT_EQ(g_pD3DRenderer->LockSurface(nullptr, SS_POSITION, 0, 1, 0, false), nullptr);
  // Only the three range failures write this line. The unknown stream and the null surface return
  // null without it.
  EXPECT_EQ(Count(Log(), "beyond the surface"), 3);

  // The morph stream marks the surface.
  EXPECT_EQ(s_.morph_dirty, 0);
  EXPECT_NE(Lock(-1, 0, false, SS_VMORPH), nullptr);
  // A write lock on the morph stream sets morph_dirty.
  EXPECT_EQ(s_.morph_dirty, 1);
}

TEST_F(SurfaceLocksTest, DirectLocksAndTheirReadRefusals) {
  Make(SM_DEVICE_BUFFER | SM_DIRECT_LOCK, SM_BANKED | SM_DEVICE_BUFFER | SM_DIRECT_LOCK);
  IDirect3DVertexBuffer9* buffer = s_.streams[0].dx_data;
  const size_t start = d3d9record::Calls().size();
  ASSERT_NE(Lock(-1, 4, false), nullptr);
  g_pD3DRenderer->UnlockSurface(&s_, SS_POSITION, 0);
  // A direct lock locks only the range asked for: offset (8 + 4) * 12 = 144, and count -1 gives 16
  // - 4 = 12 vertices, which is 144 bytes.
  EXPECT_EQ(LocksOf(buffer, start), std::vector<std::string>{"144, 144, 0x800"});

  try {
    Lock(1, 0, true);
    ADD_FAILURE() << "read lock with the write-only switch on";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CSurface::LockSurface(..): cannot lock stream to read. Write only flag set!");
  }
  // With the write-only switch off, the same read lock succeeds.
  g_pRenderer->m_bWriteOnlyStreams = 0;
  EXPECT_NE(Lock(1, 0, true), nullptr);
  g_pD3DRenderer->UnlockSurface(&s_, SS_POSITION, 0);
  // The switch is set back on for the index checks below.
  g_pRenderer->m_bWriteOnlyStreams = 1;

  // Indices: list then strip part, at the surface's place in the bank.
  IDirect3DIndexBuffer9* ib = s_.indices.dx_data;
  // The 6 list indices of first_ come ahead of s_ in the index bank.
  ASSERT_EQ(s_.indices.base_index, 6u);
  const size_t beforeIndices = d3d9record::Calls().size();
  ASSERT_NE(s_.LockTriListIndices(0, 6, true, false), nullptr);
  EXPECT_EQ(s_.indices.draw_list_count, 6u);
  s_.UnlockIndices();
  ASSERT_NE(s_.LockTriStripIndices(1, 3, true, false), nullptr);
  EXPECT_EQ(s_.indices.draw_strip_count, 3u);
  s_.UnlockIndices();
  // Indices are 2 bytes each. The list lock is at 6 * 2 = 12 with size 12. The strip part starts
  // after the 6 list indices, so the strip lock is at (6 + 6 + 1) * 2 = 26 with size 3 * 2 = 6.
  EXPECT_EQ(LocksOf(ib, beforeIndices), (std::vector<std::string>{"12, 12, 0x0", "26, 6, 0x0"}));
  // 1 + 6 goes past the 6 list indices, and 0 + 5 goes past the 4 strip indices.
  EXPECT_EQ(s_.LockTriListIndices(1, 6, false, false), nullptr);
  EXPECT_EQ(s_.LockTriStripIndices(0, 5, false, false), nullptr);
  for (bool strip : {false, true}) {
    try {
      strip ? s_.LockTriStripIndices(0, 1, false, true) : s_.LockTriListIndices(0, 1, false, true);
      ADD_FAILURE() << strip;
    } catch (const CEngineException& e) {
      EXPECT_NE(std::string(e.text).find("cannot lock stream to read"), std::string::npos) << e.text;
    }
  }
}

TEST_F(SurfaceLocksTest, DynamicStreamsDiscardAndRefuseReads) {
  Make(SM_DEVICE_BUFFER | SM_DIRECT_LOCK | SM_DYNAMIC,
       SM_DEVICE_BUFFER | SM_DYNAMIC | SM_DEFAULT_POOL | SM_SYSTEM_COPY);
  // The dynamic stream is given SM_DEFAULT_POOL even though Make did not ask for it.
  EXPECT_NE(s_.streams[0].mode & SM_DEFAULT_POOL, 0u);
  IDirect3DVertexBuffer9* buffer = s_.streams[0].dx_data;
  const size_t start = d3d9record::Calls().size();
  ASSERT_NE(Lock(2, 0, false), nullptr);
  g_pD3DRenderer->UnlockSurface(&s_, SS_POSITION, 0);
  // Unlike the system-copy test, only the locked range is locked: offset 96 and size 2 * 12 = 24.
  EXPECT_EQ(LocksOf(buffer, start), std::vector<std::string>{"96, 24, 0x2800"});
  EXPECT_THROW(Lock(1, 0, true), CEngineException);

  // Own index buffer with a system copy: the unlock uploads every index.
  uint16_t* idx = s_.LockTriStripIndices(0, 4, false, false);
  // In an index buffer of its own, the strip part starts right after the 6 list indices of the
  // system copy.
  ASSERT_EQ(idx, s_.indices.sm_data + 6);
  idx[3] = 0x1234;
  const size_t beforeUpload = d3d9record::Calls().size();
  s_.UnlockIndices();
  // The upload covers the whole buffer of 6 + 4 = 10 indices, which is 20 bytes from offset 0.
  EXPECT_EQ(LocksOf(s_.indices.dx_data, beforeUpload), std::vector<std::string>{"0, 20, 0x2000"});
  const std::vector<BYTE> bytes = d3d9record::Bytes(s_.indices.dx_data);
  // Bytes 18 and 19 hold index 6 + 3 = 9, stored little-endian.
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 0x1234);
  // A read lock uploads nothing.
  s_.LockTriListIndices(0, 6, false, true);
  // The count is taken after the lock, so only calls made by the unlock are checked.
  const size_t afterRead = d3d9record::Calls().size();
  s_.UnlockIndices();
  EXPECT_TRUE(LocksOf(s_.indices.dx_data, afterRead).empty());
}

}  // namespace
}  // namespace renderer_test
