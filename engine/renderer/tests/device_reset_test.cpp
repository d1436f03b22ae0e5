/*
 * Exercises device creation, RestoreDevice, ResetRenderer and the render-target depth surface on
 * the recording device, with faults injected into chosen device calls. The recorded calls are
 * turned into "Method(args)" texts, and after creation and after a reset the tests check that the
 * default states reached the device again. The same check confirms that the renderer's dirty
 * flags, user colour and user targets are back at their starting values. Most cases end by
 * stopping or shutting down and expecting testkit::D3D9Clean.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"

namespace renderer_test {
namespace {

using DeviceResetTest = RendererTest;

// The calls from `first` on, as "Method(args)" texts.
std::vector<std::string> CallsFrom(size_t first) {
  std::vector<std::string> texts;
  const std::vector<d3d9record::Call>& calls = d3d9record::Calls();
  for (size_t i = first; i < calls.size(); ++i) texts.push_back(calls[i].method + "(" + calls[i].args + ")");
  return texts;
}

// Returns the index of the first exact match, or npos when there is none.
size_t Find(const std::vector<std::string>& calls, const std::string& call) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == call) return i;
  return std::string::npos;
}

// The default states as they reach the device, from call `first` on.
void ExpectDefaultStates(size_t first) {
  const std::vector<std::string> calls = CallsFrom(first);
  EXPECT_NE(Find(calls, "ShowCursor(0)"), std::string::npos);
  for (const char* state : {"D3DRS_DITHERENABLE", "D3DRS_SPECULARENABLE", "D3DRS_LOCALVIEWER",
                            "D3DRS_NORMALIZENORMALS", "D3DRS_POINTSPRITEENABLE"})
    EXPECT_NE(Find(calls, std::string("SetRenderState(") + state + ", 1)"), std::string::npos) << state;
  EXPECT_NE(Find(calls, "SetRenderState(D3DRS_TEXTUREFACTOR, 4294967295)"), std::string::npos);
  // Lights 0 through 7 are disabled, and light 8 is never touched.
  for (int i = 0; i < 8; ++i)
    EXPECT_NE(Find(calls, "LightEnable(" + std::to_string(i) + ", 0)"), std::string::npos) << i;
  EXPECT_EQ(Find(calls, "LightEnable(8, 0)"), std::string::npos);

  const CD3DRenderer* r = g_pD3DRenderer;
  // All seven low state-dirty bits are set, as are matrix bits 8 through 19.
  EXPECT_EQ(r->m_uStateDirty, 0x7Fu);
  EXPECT_EQ(r->m_uMatrixDirty & 0xFFF00u, 0xFFF00u);
  EXPECT_TRUE(r->m_bViewportPending);
  for (const SUserRenderTarget& level : r->m_UserState.targets) {
    // 63 is the six low clear-flag bits.
    EXPECT_EQ(level.clearFlags, 63u);
    EXPECT_EQ(level.currentClearFlags, 63u);
    EXPECT_EQ(level.target, nullptr);
  }
  EXPECT_EQ(r->m_UserState.color[3], 1.0f);
}

TEST_F(DeviceResetTest, DefaultStatesAfterCreationAndAfterAReset) {
  ASSERT_TRUE(StartDevice());
  ExpectDefaultStates(0);

  // The dirty flags, the user colour and one user target are changed first, so the second check
  // shows that the reset brought them back rather than leaving them as they were.
  g_pD3DRenderer->m_uStateDirty = 0;
  g_pD3DRenderer->m_uMatrixDirty = 0;
  g_pD3DRenderer->SetUserColor(0.5f, 0.5f, 0.5f, 0.5f);
  g_pD3DRenderer->SetUserRenderTarget(3, nullptr, 2, 0x10);
  // Only calls after this index count, so calls made at creation cannot satisfy the post-reset
  // check.
  const size_t before = d3d9record::Calls().size();
  ASSERT_TRUE(g_pRenderer->RestoreDevice());
  ExpectDefaultStates(before);
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(DeviceResetTest, RestoreDeviceWaitsWhileTheDeviceIsLost) {
  struct Case {
    const char* name;
    HRESULT answer;
    bool result;
    size_t resets;
  } cases[] = {
      {"lost", D3DERR_DEVICELOST, false, 0},
      {"not reset", D3DERR_DEVICENOTRESET, true, 1},
      {"fine", S_OK, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = d3d9record::DefaultConfig();
    // The case's answer is injected into TestCooperativeLevel; the fine case adds no fault.
    if (c.answer != S_OK) config.faults.push_back({"TestCooperativeLevel", 1, 1, c.answer});
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    // A lost device returns false with no Reset. Both "not reset" and "fine" lead to one Reset and
    // true.
    EXPECT_EQ(g_pRenderer->RestoreDevice(), c.result);
    EXPECT_EQ(d3d9record::CallsOf("TestCooperativeLevel").size(), 1u);
    EXPECT_EQ(d3d9record::CallsOf("Reset").size(), c.resets);
    if (c.resets) {
      EXPECT_NE(g_pD3DRenderer->m_pBackBuffer, nullptr);
      EXPECT_NE(g_pD3DRenderer->m_pDepthStencil, nullptr);
      // Each reset also evicts managed resources exactly once.
      EXPECT_EQ(d3d9record::CallsOf("EvictManagedResources").size(), 1u);
    }
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

TEST_F(DeviceResetTest, FailedResetsCanBeRetriedAndBringTheRenderTargetDepthBack) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  // As the loop below shows, the first two resets fail with DEVICELOST and the third succeeds.
  config.faults.push_back({"Reset", 1, 2, D3DERR_DEVICELOST});
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  ASSERT_TRUE(g_pD3DRenderer->CreateRTDepthStencil(256, 128));
  ASSERT_NE(g_pD3DRenderer->m_pRTDepthStencil, nullptr);

  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_FALSE(g_pD3DRenderer->ResetRenderer());
    // A failed reset leaves all three surface pointers null, so the next attempt starts with
    // nothing to release.
    EXPECT_EQ(g_pD3DRenderer->m_pRTDepthStencil, nullptr);
    EXPECT_EQ(g_pD3DRenderer->m_pBackBuffer, nullptr);
    EXPECT_EQ(g_pD3DRenderer->m_pDepthStencil, nullptr);
  }
  // Each failure is a line of its own.
  EXPECT_EQ(Count(Log(), "[CD3DRenderer::ResetRenderer] Reset failed D3DERR_DEVICELOST\r\n"), 2);

  // A successful retry recreates the render-target depth at its remembered 256x128 size. The
  // second CreateDepthStencilSurface shows the D32 format.
  EXPECT_TRUE(g_pD3DRenderer->ResetRenderer());
  ASSERT_NE(g_pD3DRenderer->m_pRTDepthStencil, nullptr);
  const std::vector<d3d9record::Call> creates = d3d9record::CallsOf("CreateDepthStencilSurface");
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_EQ(creates[1].args.rfind("256, 128, D3DFMT_D32", 0), 0u) << creates[1].args;
  EXPECT_TRUE(testkit::D3D9NoFaults());
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

TEST_F(DeviceResetTest, RenderTargetDepthGrowsToTheLargerSize) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  ASSERT_TRUE(r->CreateRTDepthStencil(256, 64));
  IDirect3DSurface9* first = r->m_pRTDepthStencil;
  // A request no larger than the current surface keeps it. A taller request rebuilds it at the
  // larger of each side: max(256, 128) by max(64, 512) = 256x512.
  ASSERT_TRUE(r->CreateRTDepthStencil(128, 64));
  EXPECT_EQ(r->m_pRTDepthStencil, first);
  ASSERT_TRUE(r->CreateRTDepthStencil(128, 512));
  EXPECT_EQ(r->m_iRTDepthWidth, 256);
  EXPECT_EQ(r->m_iRTDepthHeight, 512);
  r->DestroyRTDepthStencil();
  EXPECT_EQ(r->m_pRTDepthStencil, nullptr);
  // Destroying the surface also zeroes the stored size.
  EXPECT_EQ(r->m_iRTDepthWidth, 0);

  // Out-of-memory from CreateDepthStencilSurface makes the create return false and log a fatal
  // line.
  d3d9record::CurrentConfig().faults.push_back({"CreateDepthStencilSurface", 3, 1, E_OUTOFMEMORY});
  EXPECT_FALSE(r->CreateRTDepthStencil(64, 64));
  EXPECT_NE(Log().find("FATAL ERROR [CD3DRenderer::CreateRTDepthStencil] create failed E_OUTOFMEMORY\r\n"),
            std::string::npos)
      << Log();
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

TEST_F(DeviceResetTest, ShutdownAfterALostDeviceReleasesEverythingOnce) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  // With the reset failing, Shutdown is called twice and then r_Shutdown, and nothing may be
  // released twice.
  config.faults.push_back({"Reset", 1, 0, D3DERR_DEVICELOST});
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  ASSERT_TRUE(g_pD3DRenderer->CreateRTDepthStencil(64, 64));
  EXPECT_FALSE(g_pD3DRenderer->ResetRenderer());
  g_pRenderer->Shutdown();
  g_pRenderer->Shutdown();
  r_Shutdown();
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
}  // namespace renderer_test
