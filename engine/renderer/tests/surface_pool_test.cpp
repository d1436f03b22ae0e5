/*
 * Tests the block pool that hands out CSurface nodes, and the full lifetime of surfaces made
 * through the renderer. The pool test fills one block plus one more node, gives every node back,
 * and checks that the pool shrinks to its newest block. SurfaceLifeTest saves several baselines
 * after the device starts: the live device objects and the vertex buffer and system copy byte
 * counters. TearDown then expects these back, along with an empty pool and no declarations, so
 * each test must destroy every surface it makes. MakeOwn builds a surface from a declaration and
 * gives it its own stream and index storage.
 */
#include "engine/renderer/surface_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/vertex_banks.h"

namespace renderer_test {
namespace {

TEST(SurfacePool, ShrinksToTheNewestBlockWhenTheLastSurfaceGoes) {
  CSurfacePool pool;
  std::vector<CSurface*> live;
  // Taking one node more than a block holds forces a second block.
  for (int i = 0; i < CSurfacePool::BLOCK_NODES + 1; ++i) live.push_back(pool.Take());
  EXPECT_EQ(pool.Blocks(), 2);
  EXPECT_EQ(pool.Live(), CSurfacePool::BLOCK_NODES + 1);
  // Every node handed out is distinct.
  EXPECT_EQ(std::set<CSurface*>(live.begin(), live.end()).size(), live.size());
  int visited = 0;
  pool.ForEachLive([&](CSurface*) { ++visited; });
  EXPECT_EQ(visited, CSurfacePool::BLOCK_NODES + 1);

  CSurface* newest = live.back();  // the first node of the second block
  live.back()->num_vertices = 7;
  // Nodes are given back in the order they were taken, so the second block is the last one
  // emptied.
  for (CSurface* s : live) pool.Give(s);
  EXPECT_EQ(pool.Blocks(), 1);
  EXPECT_EQ(pool.Live(), 0);
  CSurface* again = pool.Take();
  // The block that was kept is the newest one, and its first node comes out first.
  EXPECT_EQ(again, newest);
  // A node taken again has been reset, so the 7 written before is gone.
  EXPECT_EQ(again->num_vertices, 0u);  // taken fresh
  pool.Give(again);
}

class SurfaceLifeTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    ASSERT_TRUE(StartDevice());
    // Start-up surfaces are released before the baselines are taken, because TearDown expects no
    // live surface in the pool.
    ReleaseStartUpSurfaces();
    objects_ = d3d9record::LiveObjects();
    vbBytes_ = g_iVertexBufferBytes;
    smBytes_ = g_iSystemCopyBytes;
  }
  void TearDown() override {
    EXPECT_EQ(g_SurfacePool.Live(), 0);
    EXPECT_EQ(g_VBManager.NumDeclarations(), 0);
    EXPECT_EQ(g_iVertexBufferBytes, vbBytes_);
    EXPECT_EQ(g_iSystemCopyBytes, smBytes_);
    // If the counts differ, LiveReport is printed to show which objects are still alive.
    EXPECT_EQ(d3d9record::LiveObjects(), objects_) << d3d9record::LiveReport();
    RendererTest::TearDown();
  }
  // A layout with its own stream of `mode` and `vertices` FLOAT3 positions,
  // and own indices of `indexMode`, as the surface code builds them.
  CSurface* MakeOwn(uint32_t mode, uint32_t vertices, uint32_t indexMode, uint32_t indices) {
    const SStreamElement list[] = {{0, 0, D3DDECLTYPE_FLOAT3, int32_t(mode), SS_POSITION, 0},
                                   SStreamElement::End()};
    // Each call returns a new surface, while the declaration itself is shared and counted by
    // reference, as the next test shows.
    CSurface* s = g_pD3DRenderer->GetVertexDeclaration(list);
    // The stream array comes from new[], and DestroySurface must free it, or the counters checked
    // at TearDown would not return.
    s->streams = new SSurfaceStream[1];
    s->num_streams = 1;
    s->num_vertices = vertices;
    s->streams[0].mode = mode;
    s->streams[0].stride = 12;
    s->streams[0].semantic = SS_POSITION;
    CreateStreamBuffer(&s->streams[0], vertices, true);
    s->indices.mode = indexMode;
    g_IBManager.AllocIndices(&s->indices, indices, 0);
    return s;
  }

  size_t objects_ = 0;
  int64_t vbBytes_ = 0, smBytes_ = 0;
};

// The element list shown has five vertex elements and one SS_VBLEND element.
TEST_F(SurfaceLifeTest, DynamicLayoutsShareTheirInterleavedDeclaration) {
  const SStreamElement list[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_POSITION, 0},
                                 {3, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_NORMAL, 0},
                                 {5, 1, D3DDECLTYPE_FLOAT2, 0x202, SS_TEXCOORD, 0},
                                 {14, 0, DECLTYPE_VBLEND, 0x100, SS_VBLEND, 0},
                                 {10, 0, D3DDECLTYPE_D3DCOLOR, 0x202, SS_DIFFUSE, 0},
                                 {10, 1, D3DDECLTYPE_FLOAT4, 0x202, SS_DIFFUSE, 0},
                                 SStreamElement::End()};
  CSurface* a = g_pD3DRenderer->GetVertexDeclaration(list);
  CSurface* b = g_pD3DRenderer->GetVertexDeclaration(list);
  // The second surface made from the same list reuses the declaration and raises its reference
  // count to 2.
  EXPECT_EQ(a->decl, b->decl);
  EXPECT_EQ(a->decl->refs, 2);
  EXPECT_EQ(a->flags, r_CS_DYNAMIC);
  const SDynamicLayout& l = a->layout;
  // Elements are interleaved in list order: 12 + 12 + 8 + 4 + 16 = 52. The SS_VBLEND element adds
  // no bytes.
  EXPECT_EQ(l.stride, 52u);
  EXPECT_EQ(l.position[1], 0);
  // -1 marks a slot with no element. The position sits at offset 0, but in index [1].
  EXPECT_EQ(l.position[0], -1);
  EXPECT_EQ(l.normal, 12);
  EXPECT_EQ(l.texcoord[0][1], 24);
  EXPECT_EQ(l.texcoord[0][0], -1);
  EXPECT_EQ(l.color[0][0], 32);
  // The FLOAT4 colour follows the D3DCOLOR at 32 + 4 = 36.
  EXPECT_EQ(l.color[1][1], 36);
  EXPECT_EQ(l.tangent, -1);
  g_pD3DRenderer->DestroySurface(a);
  g_pD3DRenderer->DestroySurface(b);
  // Destroying null is accepted.
  g_pD3DRenderer->DestroySurface(nullptr);
}

TEST_F(SurfaceLifeTest, DynamicLayoutsWithStreamsAndIndicesFreeThemAll) {
  // Fifty rounds make a leak in any one round show up in the counters checked at TearDown.
  for (int i = 0; i < 50; ++i)
    g_pD3DRenderer->DestroySurface(MakeOwn(SM_SYSTEM_COPY, 30, SM_SYSTEM_COPY, 12));
  g_pD3DRenderer->DestroySurface(MakeOwn(SM_DEVICE_BUFFER | SM_SYSTEM_COPY, 30, SM_DEVICE_BUFFER, 12));
}

TEST_F(SurfaceLifeTest, ResetRecreatesDefaultPoolBuffersFromTheirSystemCopies) {
  // The dynamic device stream is given SM_DEFAULT_POOL, which is checked below.
  CSurface* s = MakeOwn(SM_DYNAMIC | SM_DEVICE_BUFFER | SM_SYSTEM_COPY, 10,
                        SM_DEVICE_BUFFER | SM_DEFAULT_POOL | SM_SYSTEM_COPY, 6);
  CSurface* managed = MakeOwn(SM_DEVICE_BUFFER | SM_SYSTEM_COPY, 10, SM_DEVICE_BUFFER | SM_DIRECT_LOCK, 6);
  CSurface target;
  // Only s has a morph target, and only s ends up with morph_dirty set after the reset.
  s->morph_target = &target;
  ASSERT_NE(s->streams[0].mode & SM_DEFAULT_POOL, 0u);
  // A known byte pattern lets the recreated buffer be compared with the system copy.
  for (uint32_t i = 0; i < s->streams[0].sm_size; ++i) s->streams[0].sm_data[i] = uint8_t(i * 7);
  for (uint16_t i = 0; i < 6; ++i) s->indices.sm_data[i] = uint16_t(100 + i);
  IDirect3DVertexBuffer9* kept = managed->streams[0].dx_data;

  ASSERT_TRUE(g_pD3DRenderer->ResetRenderer());  // refused while default-pool buffers live

  // The buffer outside the default pool survives the reset as the same object.
  EXPECT_EQ(managed->streams[0].dx_data, kept);
  EXPECT_EQ(s->morph_dirty, 1);
  EXPECT_EQ(managed->morph_dirty, 0);
  ASSERT_NE(s->streams[0].dx_data, nullptr);
  const std::vector<BYTE> vb = d3d9record::Bytes(s->streams[0].dx_data);
  ASSERT_EQ(vb.size(), s->streams[0].sm_size);
  // The recreated vertex buffer holds exactly the system copy.
  EXPECT_EQ(std::memcmp(vb.data(), s->streams[0].sm_data, vb.size()), 0);
  ASSERT_NE(s->indices.dx_data, nullptr);
  const std::vector<BYTE> ib = d3d9record::Bytes(s->indices.dx_data);
  ASSERT_EQ(ib.size(), 12u);
  // Bytes 10 and 11 are index 5, which holds 100 + 5 = 105.
  EXPECT_EQ(ib[10] | ib[11] << 8, 105);

  g_pD3DRenderer->DestroySurface(s);
  g_pD3DRenderer->DestroySurface(managed);
}

}  // namespace
}  // namespace renderer_test
