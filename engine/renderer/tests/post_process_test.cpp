/*
 * Tests the post-process manager's buffers and the dynamic cube maps on the recording device. It
 * covers global buffer sizes taken from a divisor of the back buffer, with and without
 * power-of-two rounding, and the container's limit of sixteen buffers. It also covers linkable
 * local buffers shared between effects across a device reset, a failed target that stops
 * CreateBuffers, and the cube maps' once-made targets. The helpers describe buffers and register
 * effects in the manager's list 0, which CreateBuffers walks to find local buffers. Each device
 * test ends with Stop and checks that no D3D9 object is left alive.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/dyn_cube_map.h"
#include "engine/renderer/post_process.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_manager.h"
#include "shared/log/log.h"

namespace renderer_test {
namespace {

using PostProcessTest = RendererTest;

// Reads the size from the texture behind the record, so the target and its texture must both
// exist, as after a successful CreateBuffers.
int TextureWidth(const SRenderTarget* target) { return target->texture->m_iWidth; }
int TextureHeight(const SRenderTarget* target) { return target->texture->m_iHeight; }

// A divisor of 0 keeps the given width and height: Buffer(256, 256, 0, true) is logged as 256x256
// in the link test.
CPPBuffer Buffer(int width, int height, int divisor, bool linkable) {
  CPPBuffer b;
  b.width = width;
  b.height = height;
  b.sizeDivisor = divisor;
  b.colorBits = 32;
  b.alphaBits = 8;
  b.linkable = linkable;
  return b;
}

// Effects are appended to list 0 in call order, so "bloom" added before "blur" is the one whose
// linkable buffer owns the shared target.
CPPEffect* AddEffect(const char* name) {
  CPPEffect* effect = new CPPEffect;
  effect->name = name;
  g_pPPManager->m_Effects[0].push_back(effect);
  return effect;
}

TEST_F(PostProcessTest, GlobalBufferSizeFromTheDivisorWithAndWithoutRounding) {
  ASSERT_TRUE(StartDevice(800, 600));
  CD3DRenderer* r = g_pD3DRenderer;
  // With an 800 x 600 device and divisor 2 the request is 400 x 300; rounding takes each side to
  // the next power of two (400 -> 512, 300 -> 512), while without rounding it stays 400 x 300, as
  // the bracketed size in both log lines shows.
  struct Case {
    bool rounding;
    int width, height;
    const char* line;
  } cases[] = {
      {true, 512, 512, "[CPPManager::CreateBuffers] Create global buffer 512x512 (400x300), rgb:24,a:8\r\n"},
      {false, 400, 300, "[CPPManager::CreateBuffers] Create global buffer 400x300 (400x300), rgb:24,a:8\r\n"},
  };
  for (const Case& c : cases) {
    // Set before CreateBuffers, because the size is worked out when the target is made.
    r->m_bPow2Rounding = c.rounding;
    CPPBuffer wanted = Buffer(0, 0, 2, false);
    wanted.backBufferBits = 1;
    wanted.usesDepth = 1;
    CPPBuffer* b = g_pPPManager->AddBuffer(wanted);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(g_pPPManager->CreateBuffers());
    ASSERT_NE(b->renderTarget, nullptr);
    EXPECT_EQ(TextureWidth(b->renderTarget), c.width);
    EXPECT_EQ(TextureHeight(b->renderTarget), c.height);
    EXPECT_TRUE(b->renderTarget->usesDepth);
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
    // Empties the manager so the next case adds its buffer alone and its own size is checked.
    g_pPPManager->Clear();
  }
  // A size of 0 is made as 1.
  r->m_bPow2Rounding = 0;
  // Divisor 0 takes width 0 and height 5 as given, so the zero width is the case being checked.
  CPPBuffer* tiny = g_pPPManager->AddBuffer(Buffer(0, 5, 0, false));
  ASSERT_TRUE(g_pPPManager->CreateBuffers());
  EXPECT_EQ(TextureWidth(tiny->renderTarget), 1);
  // The tiny buffer is not cleared here; Stop has to release it for D3D9Clean to pass.
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Needs no device: AddBuffer only stores descriptions, and the seventeenth call is refused with
// nullptr while the count stays at 16.
TEST_F(PostProcessTest, ContainerHoldsSixteenBuffers) {
  CPPBufferContainer container;
  for (int i = 0; i < 16; ++i) ASSERT_NE(container.AddBuffer(Buffer(8, 8, 0, false)), nullptr) << i;
  EXPECT_EQ(container.AddBuffer(Buffer(8, 8, 0, false)), nullptr);
  EXPECT_EQ(container.m_iCount, 16);
  container.Clear();
  EXPECT_EQ(container.m_iCount, 0);
}

// Bloom's linkable 256 x 256 buffer owns a target that blur's first linkable buffer of the same
// size takes over. The non-linkable buffer and blur's second linkable one each get targets of
// their own.
TEST_F(PostProcessTest, LinkableLocalBuffersShareOneTargetAcrossAReset) {
  ASSERT_TRUE(StartDevice(800, 600));
  CPPEffect* first = AddEffect("bloom");
  CPPEffect* second = AddEffect("blur");
  CPPBuffer* owner = first->localBuffers.AddBuffer(Buffer(256, 256, 0, true));
  CPPBuffer* other = first->localBuffers.AddBuffer(Buffer(256, 256, 0, false));
  CPPBuffer* linked = second->localBuffers.AddBuffer(Buffer(256, 256, 0, true));
  // The second linkable buffer of the same effect cannot take the same target
  // again and gets its own.
  CPPBuffer* own = second->localBuffers.AddBuffer(Buffer(256, 256, 0, true));

  // Round 1 checks that RestoreDevice rebuilds the buffers and makes the same link again, which is
  // why each log line is counted twice below.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) {
      ASSERT_TRUE(g_pPPManager->CreateBuffers());
    } else {
      ASSERT_TRUE(g_pRenderer->RestoreDevice());
    }
    ASSERT_NE(owner->renderTarget, nullptr);
    EXPECT_EQ(linked->renderTarget, owner->renderTarget);
    EXPECT_TRUE(linked->linked);
    EXPECT_FALSE(owner->linked);
    EXPECT_NE(other->renderTarget, owner->renderTarget);
    EXPECT_NE(own->renderTarget, nullptr);
    EXPECT_NE(own->renderTarget, owner->renderTarget);
    EXPECT_FALSE(own->linked);
  }
  EXPECT_EQ(Count(Log(), "[CPPManager::CreateBuffers] Linking local buffer 256x256, rgb:32,a:8 from 'bloom' to "
                         "'blur'\r\n"),
            2);
  EXPECT_EQ(Count(Log(), "Create local buffer 256x256 (256x256), rgb:32,a:8 in 'blur'\r\n"), 2);
  // Three targets of their own: bloom's two and blur's second.
  EXPECT_EQ(Count(Log(), "Create local buffer"), 6);
  // Only the owners destroy them.
  Log_Open(true);
  // Only three destroy lines are expected, one for each owned target; the linked buffer just loses
  // its pointer.
  testing::internal::CaptureStdout();
  g_pPPManager->ReleaseBuffers();
  EXPECT_EQ(Count(testing::internal::GetCapturedStdout(), "DestroyRenderTarget refcnt"), 3);
  EXPECT_EQ(linked->renderTarget, nullptr);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

TEST_F(PostProcessTest, FailedTargetStopsCreateBuffers) {
  ASSERT_TRUE(StartDevice(800, 600));
  CPPBuffer* a = g_pPPManager->AddBuffer(Buffer(64, 64, 0, false));
  CPPBuffer* b = g_pPPManager->AddBuffer(Buffer(64, 64, 0, false));
  a->usesDepth = 1;
  // Fails the next CreateDepthStencilSurface call with E_OUTOFMEMORY; the depth surface is asked
  // for by a, the only buffer with usesDepth.
  d3d9record::CurrentConfig().faults.push_back(
      {"CreateDepthStencilSurface", static_cast<unsigned>(d3d9record::CallsOf("CreateDepthStencilSurface").size() + 1),
       1, E_OUTOFMEMORY});
  // After the failure neither buffer keeps a target, b included.
  EXPECT_FALSE(g_pPPManager->CreateBuffers());
  EXPECT_EQ(a->renderTarget, nullptr);
  EXPECT_EQ(b->renderTarget, nullptr);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// GetRenderTarget makes the record on the first call and returns the same one afterwards. The
// default size is 256, the format R5G6B5, and a depth surface is used.
TEST_F(PostProcessTest, CubeMapMakesItsTargetOnce) {
  ASSERT_TRUE(StartDevice());
  {
    CDynCubeMap cube;
    EXPECT_EQ(cube.m_iSize, 256);
    EXPECT_EQ(cube.m_Camera.m_fFar, 10000.0f);
    SRenderTarget* t = cube.GetRenderTarget();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cube.GetRenderTarget(), t);
    ASSERT_NE(t->texture->m_pCubeTexture, nullptr);
    EXPECT_EQ(t->texture->m_iWidth, 256);
    EXPECT_EQ(t->texture->m_Format, D3DFMT_R5G6B5);
    EXPECT_TRUE(t->usesDepth);
    // Two cube textures in all: this one and the normalization cube map made when the device
    // started.
    EXPECT_EQ(d3d9record::CallsOf("CreateCubeTexture").size(), 2u);  // with the normalisation cube map

    // Across a reset the record stays and its texture is made again.
    ASSERT_TRUE(g_pRenderer->RestoreDevice());
    EXPECT_EQ(cube.GetRenderTarget(), t);
    EXPECT_NE(t->texture->m_pCubeTexture, nullptr);
  }
  // The cube map is destroyed when the scope closes, and its depth reference must go with it,
  // bringing the count back to 0.
  EXPECT_EQ(g_pD3DRenderer->m_iRTDepthRefs, 0);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// The manager's cube map record wraps the texture manager's normalization cubemap, with no depth
// or multisampling. A second Init adds no reference, and a second Release does nothing more than
// the first, so the count drops by exactly one.
TEST_F(PostProcessTest, CubeMapManagerWrapsTheNormalizationCubemap) {
  ASSERT_TRUE(StartDevice());
  CTexture* normal = g_TextureMgr.GetNormalizationCubemap();
  ASSERT_NE(normal, nullptr);
  SRenderTarget* record = g_DynCubeMapMgr.m_CubeMap.m_pRenderTarget;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->texture, normal);
  EXPECT_FALSE(record->usesDepth);
  EXPECT_FALSE(record->multisampled);
  const int refs = normal->m_iRefCount;
  g_DynCubeMapMgr.Init();
  EXPECT_EQ(normal->m_iRefCount, refs);
  // A reset leaves the record alone.
  record = g_DynCubeMapMgr.m_CubeMap.m_pRenderTarget;
  ASSERT_TRUE(g_pRenderer->RestoreDevice());
  EXPECT_EQ(g_DynCubeMapMgr.m_CubeMap.m_pRenderTarget, record);
  EXPECT_EQ(g_DynCubeMapMgr.m_CubeMap.GetRenderTarget(), record);
  g_DynCubeMapMgr.Release();
  g_DynCubeMapMgr.Release();
  EXPECT_EQ(g_DynCubeMapMgr.m_CubeMap.m_pRenderTarget, nullptr);
  EXPECT_EQ(normal->m_iRefCount, refs - 1);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
}  // namespace renderer_test
