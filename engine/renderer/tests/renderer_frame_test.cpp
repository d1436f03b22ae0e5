/*
 * Checks per-frame state of CD3DRenderer against a recording Direct3D 9 device. Covered are
 * clear-colour packing and clear flags per target level, viewport clipping, the query pacing of
 * Present, present rectangles, frame statistics, the gamma ramp, fog render states and the light
 * table. Tests read the recorder's log by method through Args or in order through MethodsFrom.
 * They set renderer fields directly to reach states a frame would produce, and push faults into
 * the configuration before StartDevice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/renderer/light.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"

namespace renderer_test {
namespace {

using FrameTest = RendererTest;

// Argument strings of every recorded call of `method`, in recorded order.
std::vector<std::string> Args(const std::string& method) {
  std::vector<std::string> args;
  for (const d3d9record::Call& call : d3d9record::CallsOf(method)) args.push_back(call.args);
  return args;
}

// The method names of the calls from `first` on that are in `methods`.
std::vector<std::string> MethodsFrom(size_t first, const std::vector<std::string>& methods) {
  std::vector<std::string> out;
  const std::vector<d3d9record::Call>& calls = d3d9record::Calls();
  for (size_t i = first; i < calls.size(); ++i)
    for (const std::string& m : methods)
      if (calls[i].method == m) out.push_back(m == "Issue" || m == "GetData" ? m + "@" + calls[i].object : m);
  return out;
}

// A frame with no drawing; later checks assume BeginFrame returned S_OK.
void RunFrame() {
  ASSERT_EQ(g_pRenderer->BeginFrame(), S_OK);
  g_pRenderer->EndFrame();
}

// Worked through: 0.2 * 255 = 51 = 0x33 and 0.23 * 255 = 58.65, kept as 58 = 0x3A, packed alpha,
// red, green, blue. In the second case 1.5 gives 382 = 0x17E (byte 0x7E), -0.1 gives -25 (byte
// 0xE7), 2.0 gives 510 (byte 0xFE) and NaN gives 0, hence 0xFE7EE700.
TEST_F(FrameTest, ClearColourPacksEachChannelIntoItsByte) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float r, g, b, a;
    D3DCOLOR packed;
  } cases[] = {
      {0.2f, 0.23f, 0.2f, 1.0f, 0xFF333A33},
      // Out of range: low 8 bits of trunc(x * 255), non-finite 0.
      {1.5f, -0.1f, nan, 2.0f, 0xFE7EE700},
      {inf, -inf, 0.5f, 0.0f, 0x0000007F},
  };
  for (const Case& c : cases) {
    r->SetClearColor(c.r, c.g, c.b, c.a);
    EXPECT_EQ(r->m_ClearColor, c.packed) << c.r << " " << c.g << " " << c.b << " " << c.a;
  }
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// ClearTarget builds the clear flags from the level's mask, limited by m_uAvailableBuffers. Mask
// 0x3F with only 0x1F available gives target and depth (0x3), adding 0x20 adds stencil (0x4), and
// mask 0x01 alone clears the target only. Colour, depth and stencil are the renderer's defaults
// unless the level's source bits select the level's own values.
TEST_F(FrameTest, ClearTargetTakesFlagsFromTheLevelAndTheAvailableBuffers) {
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, r_MODE_STENCIL));
  CD3DRenderer* r = g_pD3DRenderer;
  // With r_MODE_STENCIL the start-up reports 0x3F; each case then overrides the field.
  ASSERT_EQ(r->m_uAvailableBuffers, 0x3Fu);
  r->SetClearColor(0.0f, 0.2f, 0.4f, 1.0f);  // 0xFF003366
  r->SetClearDepth(1.0f);
  r->SetClearStencil(7);
  struct Case {
    uint32_t mask, available, source;
    std::string clear;
  } cases[] = {
      {0x1F, 0x1F, 0, "0, NULL, 0x3, 0xFF003366, 1, 7"},
      {0x3F, 0x1F, 0, "0, NULL, 0x3, 0xFF003366, 1, 7"},
      {0x3F, 0x3F, 0, "0, NULL, 0x7, 0xFF003366, 1, 7"},
      {0x20, 0x3F, 0, "0, NULL, 0x4, 0xFF003366, 1, 7"},
      {0x01, 0x3F, 0, "0, NULL, 0x1, 0xFF003366, 1, 7"},
      // Red from the level, depth from the level, the rest the defaults.
      {0x3F, 0x3F, 0x11, "0, NULL, 0x7, 0xFFFF3366, 0.5, 7"},
      {0x3F, 0x3F, 0x2F, "0, NULL, 0x7, 0x7FFF0000, 1, 3"},
  };
  SUserRenderTarget& level = r->m_UserState.targets[2];
  for (const Case& c : cases) {
    r->m_uAvailableBuffers = c.available;
    // The level's values are set again before each case, so every case starts from colour
    // 0x7FFF0000 (0.5 * 255 = 127.5 gives alpha 0x7F), depth 0.5 and stencil 3.
    r->SetRenderTargetClearColor(2, 1.0f, 0.0f, 0.0f, 0.5f);
    r->SetRenderTargetClearDepth(2, 0.5f);
    r->SetRenderTargetClearStencil(2, 3);
    r->SetRenderTargetClearSource(2, c.source);
    r->SetClearMask(c.mask);
    // The test expects the level's current flags to hold only the mask's low six bits.
    EXPECT_EQ(level.currentClearFlags, 63u & c.mask);
    const int clears = r->m_iStatClears;
    const size_t before = d3d9record::CallsOf("Clear").size();
    // Each clear adds one to m_iStatClears and makes exactly one device Clear call.
    r->ClearTarget(2);
    EXPECT_EQ(r->m_iStatClears, clears + 1);
    const std::vector<std::string> calls = Args("Clear");
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), c.clear) << std::hex << c.mask << " " << c.available << " " << c.source;
  }
  // Levels outside 0-7 clear nothing.
  const size_t before = d3d9record::CallsOf("Clear").size();
  r->ClearTarget(8);
  r->ClearTarget(-1);
  EXPECT_EQ(d3d9record::CallsOf("Clear").size(), before);
  EXPECT_TRUE(testkit::D3D9NoFaults());
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// SetViewport clips to the 800x600 back buffer. An x of -10 moves to 0 and width 100 shrinks to
// 90; 700 + 200 is cut to 100 wide; a rectangle wholly outside becomes 0, 0, 1x1; depth is 0 to 1.
// While rendering to a texture the viewport reaches the device at once, otherwise it is only
// marked pending.
TEST_F(FrameTest, ViewportIsCutToTheBackBufferAndAppliedWhenRenderingToATexture) {
  ASSERT_TRUE(StartDevice(800, 600));
  CD3DRenderer* r = g_pD3DRenderer;
  struct Case {
    int x, y, w, h;
    DWORD vx, vy, vw, vh;
  } cases[] = {
      {-10, 0, 100, 50, 0, 0, 90, 50},    {700, 500, 200, 200, 700, 500, 100, 100},
      {900, 0, 10, 10, 0, 0, 1, 1},       {0, -700, 10, 10, 0, 0, 1, 1},
      {0, 0, 800, 600, 0, 0, 800, 600},
  };
  for (bool toTexture : {false, true}) {
    r->m_bRenderToTexture = toTexture;
    for (const Case& c : cases) {
      const size_t before = d3d9record::CallsOf("SetViewport").size();
      // The pending flag is cleared per case so the check sees only what this call set.
      r->m_bViewportPending = 0;
      r->SetViewport(c.x, c.y, c.w, c.h);
      const D3DVIEWPORT9& v = r->m_Viewport;
      EXPECT_EQ(v.X, c.vx);
      EXPECT_EQ(v.Y, c.vy);
      EXPECT_EQ(v.Width, c.vw);
      EXPECT_EQ(v.Height, c.vh);
      EXPECT_EQ(v.MinZ, 0.0f);
      EXPECT_EQ(v.MaxZ, 1.0f);
      EXPECT_EQ(r->m_bViewportPending, toTexture ? 0 : 1);
      EXPECT_EQ(d3d9record::CallsOf("SetViewport").size(), before + (toTexture ? 1 : 0));
    }
  }
  r->m_bRenderToTexture = 0;
  EXPECT_TRUE(testkit::D3D9NoFaults());
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Two event queries are created once and used in turn. Each frame issues one after EndScene and,
// after Present, polls the other, issued the frame before. Frame 1 issues b and polls a, frame 2
// issues a and polls b, and frame 3 repeats frame 1.
TEST_F(FrameTest, FramesAlternateTheTwoQueriesCreatedOnce) {
  ASSERT_TRUE(StartDevice());
  const size_t first = d3d9record::Calls().size();
  for (int i = 0; i < 3; ++i) {
    RunFrame();
    ASSERT_TRUE(g_pRenderer->Present(nullptr));
  }
  EXPECT_EQ(d3d9record::CallsOf("CreateQuery").size(), 2u);
  const std::string a = d3d9record::IdOf(g_pD3DRenderer->m_pQueries[0]);
  const std::string b = d3d9record::IdOf(g_pD3DRenderer->m_pQueries[1]);
  const std::vector<std::string> frame1 = {"BeginScene", "EndScene", "Issue@" + b, "Present", "GetData@" + a};
  const std::vector<std::string> frame2 = {"BeginScene", "EndScene", "Issue@" + a, "Present", "GetData@" + b};
  std::vector<std::string> expected;
  for (const auto* frame : {&frame1, &frame2, &frame1}) expected.insert(expected.end(), frame->begin(), frame->end());
  EXPECT_EQ(MethodsFrom(first, {"BeginScene", "EndScene", "Issue", "Present", "GetData"}), expected);
  // Both rectangles null without a target window.
  EXPECT_EQ(Args("Present").back(), "NULL, NULL, NULL, NULL");
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// The recorder answers three polls as not ready, and the manual clock never moves on reads, so
// elapsed time is only the renderer's waits. The first Present polls a never-issued query and
// takes 0 ns; the second waits 3,000,000 ns, 1 ms per not-ready poll. Five GetData calls are made
// in all, the last passing 0x1, the flush flag.
TEST_F(FrameTest, PresentWaitsForTheEarlierFrameOneMillisecondPerPoll) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.eventQueryPolls = 3;
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  headless::SetClockMode(headless::ClockMode::Manual);
  headless::SetClockStepPerRead(0);
  // The first frame waits on a query never issued.
  RunFrame();
  int64_t start = headless::ClockNanoseconds();
  ASSERT_TRUE(g_pRenderer->Present(nullptr));
  EXPECT_EQ(headless::ClockNanoseconds() - start, 0);
  RunFrame();
  start = headless::ClockNanoseconds();
  ASSERT_TRUE(g_pRenderer->Present(nullptr));
  EXPECT_EQ(headless::ClockNanoseconds() - start, 3000000);
  const std::vector<std::string> polls = Args("GetData");
  ASSERT_EQ(polls.size(), 5u);
  EXPECT_EQ(polls.back(), "NULL, 0, 0x1");
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// A lost device from Present or from the poll makes Present return false, and a Present failure is
// logged. An invalid-call poll still presents but sets m_bQueryFailed, after which frames skip
// polling, so no further GetData is recorded.
TEST_F(FrameTest, PresentFailuresEndTheFrame) {
  struct Case {
    const char* method;
    HRESULT result;
    bool presented;
    const char* log;
    bool pacingAfter;
  } cases[] = {
      {"Present", D3DERR_DEVICELOST, false, "[CD3DRenderer::Present] D3DERR_DEVICELOST\r\n", true},
      {"GetData", D3DERR_DEVICELOST, false, nullptr, true},
      {"GetData", D3DERR_INVALIDCALL, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.result));
    d3d9record::Config config = d3d9record::DefaultConfig();
    // The fault hits the first call of the method, for one call only.
    config.faults.push_back({c.method, 1, 1, c.result});
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    RunFrame();
    EXPECT_EQ(g_pRenderer->Present(nullptr), c.presented);
    if (c.log) {
      EXPECT_NE(Log().find(c.log), std::string::npos) << Log();
    }
    EXPECT_EQ(g_pD3DRenderer->m_bQueryFailed == 0, c.pacingAfter);
    // A failed wait leaves the frames unpaced, and nothing loops.
    if (!c.pacingAfter) {
      const size_t polls = d3d9record::CallsOf("GetData").size();
      RunFrame();
      EXPECT_TRUE(g_pRenderer->Present(nullptr));
      EXPECT_EQ(d3d9record::CallsOf("GetData").size(), polls);
    }
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// When the second CreateQuery returns S_OK or an error without a usable query, the first query is
// released and m_pQueries[0] is null. Frames then run and present without any Issue or GetData.
TEST_F(FrameTest, FailedQueryCreationRunsFramesWithoutPacing) {
  struct Case {
    const char* name;
    bool nullQuery;
  } cases[] = {{"creation fails", false}, {"device gives no query", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = d3d9record::DefaultConfig();
    // The second creation fails, so the first query is given back.
    config.faults.push_back({"CreateQuery", 2, 1, c.nullQuery ? S_OK : D3DERR_NOTAVAILABLE});
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    for (int i = 0; i < 3; ++i) {
      RunFrame();
      EXPECT_TRUE(g_pRenderer->Present(nullptr));
    }
    // Two creations in all: later frames make no new attempt.
    EXPECT_EQ(d3d9record::CallsOf("CreateQuery").size(), 2u);
    EXPECT_TRUE(d3d9record::CallsOf("Issue").empty());
    EXPECT_TRUE(d3d9record::CallsOf("GetData").empty());
    EXPECT_EQ(g_pD3DRenderer->m_pQueries[0], nullptr);
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// Presenting to another window uses the viewport as the source rectangle, right and bottom being x
// + width and y + height (10, 20, 310, 220). The destination is the target window's screen corners
// (300, 200) and (460, 320), converted into the device window's client coordinates.
TEST_F(FrameTest, PresentToATargetWindowUsesTheViewportAndTheWindowInClientCoordinates) {
  ASSERT_TRUE(StartDevice());
  MoveWindow(Window(), 100, 50, 800, 600, FALSE);
  HWND target = CreateWindowExA(0, "RendererTest", "target", WS_OVERLAPPEDWINDOW, 300, 200, 160, 120, nullptr,
                                nullptr, nullptr, nullptr);
  g_pRenderer->SetViewport(10, 20, 300, 200);
  POINT corners[2] = {{300, 200}, {460, 320}};
  for (POINT& corner : corners) ScreenToClient(Window(), &corner);
  RunFrame();
  ASSERT_TRUE(g_pRenderer->Present(target));
  EXPECT_EQ(Args("Present").back(), "{10 20 310 220}, {" + std::to_string(corners[0].x) + " " +
                                        std::to_string(corners[0].y) + " " + std::to_string(corners[1].x) + " " +
                                        std::to_string(corners[1].y) + "}, NULL, NULL");
  DestroyWindow(target);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// BeginFrame zeroes the clear, batch and triangle counters and sets the dynamic buffer's used
// amount to its full size, 4096 here.
TEST_F(FrameTest, BeginFrameRestartsStatisticsAndTheDynamicBuffer) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  r->m_iStatClears = r->m_iStatBatches = r->m_iStatTriangles = 5;
  r->m_uDynamicBufferSize = 4096;
  r->m_uDynamicBufferUsed = 12;
  EXPECT_EQ(r->BeginFrame(), S_OK);
  EXPECT_EQ(r->m_iStatClears + r->m_iStatBatches + r->m_iStatTriangles, 0);
  EXPECT_EQ(r->m_uDynamicBufferUsed, 4096u);
  r->EndFrame();
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Only on a full-screen device does SetGamma send the ramp through SetGammaRamp, on swap chain 0
// with flag 0x1 (D3DSGR_CALIBRATE). Gamma 1 gives 32767 at entry 128 and 65279 at 255; gamma 0 and
// NaN give 0 and -1 gives 65535. On a windowed device neither SetGamma nor ApplyGammaRamp reaches
// the device.
TEST_F(FrameTest, GammaRampInFullScreenOnly) {
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, r_MODE_FULLSCREEN));
  CD3DRenderer* r = g_pD3DRenderer;
  struct Case {
    float gamma;
    WORD entry0, entry128, entry255;
  } cases[] = {
      {1.0f, 0, 32767, 65279},
      {2.0f, 0, 46340, 65406},
      // Out of range gammas keep every entry within 0-65535.
      {0.0f, 0, 0, 0},
      {-1.0f, 65535, 65535, 65535},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
  };
  for (const Case& c : cases) {
    const size_t before = d3d9record::CallsOf("SetGammaRamp").size();
    r->SetGamma(c.gamma);
    ASSERT_EQ(d3d9record::CallsOf("SetGammaRamp").size(), before + 1);
    EXPECT_EQ(Args("SetGammaRamp").back(), "0, 0x1, ptr");
    D3DGAMMARAMP ramp;
    g_pD3DDevice->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[0], c.entry0) << c.gamma;
    EXPECT_EQ(ramp.green[128], c.entry128) << c.gamma;
    EXPECT_EQ(ramp.blue[255], c.entry255) << c.gamma;
  }
  Stop();

  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0));
  const size_t before = d3d9record::CallsOf("SetGammaRamp").size();
  g_pRenderer->SetGamma(1.0f);
  g_pRenderer->ApplyGammaRamp();
  EXPECT_EQ(d3d9record::CallsOf("SetGammaRamp").size(), before);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

TEST_F(FrameTest, FogParametersFollowTheSignFlagAndTheMode) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  // Values recorded for one render state, taken from argument strings that begin with its name and
  // a comma.
  auto state = [](const char* name) {
    std::vector<std::string> values;
    for (const std::string& args : Args("SetRenderState"))
      if (args.rfind(std::string(name) + ", ", 0) == 0) values.push_back(args.substr(std::strlen(name) + 2));
    return values;
  };
  // Float states are recorded as the DWORD holding the float's bits, so expected values are
  // converted the same way.
  auto floatBits = [](float f) {
    DWORD bits;
    std::memcpy(&bits, &f, 4);
    return std::to_string(bits);
  };
  for (bool sign : {false, true}) {
    r->m_bFogSignFixed = sign;
    // With m_bFogSignFixed false, start, end and density are stored and sent negated; with it true
    // they keep their sign.
    const float s = sign ? 1.0f : -1.0f;
    r->SetFogEnabled(true);
    r->SetFogParams(1.0f, 0.5f, 0.0f, 10.0f, 100.0f, 0.25f, 1);
    // Colour 1, 0.5, 0 packs to red 0xFF, green 0x7F (127.5 truncated) and blue 0.
    EXPECT_EQ(r->m_FogColor & 0xFFFFFF, 0xFF7F00u);
    EXPECT_EQ(r->m_fFogStart, 10.0f * s);
    EXPECT_EQ(r->m_fFogEnd, 100.0f * s);
    EXPECT_EQ(r->m_fFogDensity, 0.25f * s);
    EXPECT_EQ(state("D3DRS_FOGSTART").back(), floatBits(10.0f * s));
    EXPECT_EQ(state("D3DRS_FOGEND").back(), floatBits(100.0f * s));
    // Mode 1 sends vertex fog mode 3 (D3DFOG_LINEAR); below, mode 2 sends 1 (EXP), mode 3 sends 2
    // (EXP2), and mode 0 sends FOGENABLE 0 and clears m_bFogEnabled.
    EXPECT_EQ(state("D3DRS_FOGVERTEXMODE").back(), "3");
    EXPECT_TRUE(r->m_bFogEnabled);
  }
  // The sign loop ended with the flag set, so the values from here on keep their sign.
  r->SetFogParams(0, 0, 0, 10.0f, 100.0f, 0.25f, 2);
  EXPECT_EQ(state("D3DRS_FOGDENSITY").back(), floatBits(0.25f));
  EXPECT_EQ(state("D3DRS_FOGVERTEXMODE").back(), "1");
  // ApplyFogScale multiplies the density: 0.25 * 4 = 1.0. Further down it divides the linear
  // start: 10 / 2 = 5.
  r->ApplyFogScale(4.0f);
  EXPECT_EQ(state("D3DRS_FOGDENSITY").back(), floatBits(1.0f));
  r->SetFogParams(0, 0, 0, 10.0f, 100.0f, 0.25f, 3);
  EXPECT_EQ(state("D3DRS_FOGVERTEXMODE").back(), "2");
  r->SetFogParams(0, 0, 0, 10.0f, 100.0f, 0.25f, 1);
  r->ApplyFogScale(2.0f);
  EXPECT_EQ(state("D3DRS_FOGSTART").back(), floatBits(5.0f));
  EXPECT_EQ(r->m_fFogScale, 2.0f);
  const size_t enables = state("D3DRS_FOGENABLE").size();
  r->SetFogParams(0, 0, 0, 10.0f, 100.0f, 0.25f, 0);
  ASSERT_EQ(state("D3DRS_FOGENABLE").size(), enables + 1);
  EXPECT_EQ(state("D3DRS_FOGENABLE").back(), "0");
  EXPECT_FALSE(r->m_bFogEnabled);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// SetLights sorts lights into m_pLightTable rows by kind and counts them in m_LightCounts. Of nine
// directional lights only the first eight are kept, and the spot-map light lands first in its own
// row, past a kind-7 light and a null entry. m_uStateDirty gains 0x30 when the table or counts
// change; the same list again leaves it 0.
TEST_F(FrameTest, LightsFillTheTableByKindAndMarkOnlyChanges) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  std::vector<CLight> lights(11);
  std::vector<CLight*> list;
  for (int i = 0; i < 9; ++i) {
    lights[i].m_iKind = r_LIGHT_DIRECTIONAL;
    list.push_back(&lights[i]);
  }
  lights[9].m_iKind = 7;
  lights[10].m_iKind = r_LIGHT_SPOT_MAP;
  list.push_back(&lights[9]);
  list.push_back(nullptr);
  list.push_back(&lights[10]);

  r->m_uStateDirty = 0;
  r->SetLights(list.data(), static_cast<int>(list.size()));
  EXPECT_EQ(r->m_uStateDirty, 0x30u);
  EXPECT_EQ(r->m_LightCounts[r_LIGHT_DIRECTIONAL], 8);
  EXPECT_EQ(r->m_LightCounts[r_LIGHT_SPOT_MAP], 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r->m_pLightTable[0][i], &lights[i]);
  EXPECT_EQ(r->m_pLightTable[r_LIGHT_SPOT_MAP][0], &lights[10]);

  r->m_uStateDirty = 0;
  r->SetLights(list.data(), static_cast<int>(list.size()));
  EXPECT_EQ(r->m_uStateDirty, 0u);

  // One entry replaced; then fewer lights.
  list[3] = &lights[8];
  // Swapping the fourth entry for the ninth light changes slot 3 and marks the state dirty though
  // no count changes.
  r->SetLights(list.data(), static_cast<int>(list.size()));
  EXPECT_EQ(r->m_uStateDirty, 0x30u);
  EXPECT_EQ(r->m_pLightTable[0][3], &lights[8]);
  r->m_uStateDirty = 0;
  // Passing only the first two entries drops the directional count to 2 and the spot-map count to
  // 0.
  r->SetLights(list.data(), 2);
  EXPECT_EQ(r->m_uStateDirty, 0x30u);
  EXPECT_EQ(r->m_LightCounts[0], 2);
  EXPECT_EQ(r->m_LightCounts[r_LIGHT_SPOT_MAP], 0);
  // A null list with count 0 empties the directional count.
  r->SetLights(nullptr, 0);
  EXPECT_EQ(r->m_LightCounts[0], 0);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
}  // namespace renderer_test
