// Fog sign calibration and the precache pass on the recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/tests/texture_fixture.h"
#include "platform/d3d9soft/soft.h"
#include "shared/log/log.h"

namespace renderer_test {
namespace {

const char kFogMaterial[] = "Shader() { Stream(\"color\", 0) Pass() { } }\r\n";
const char kPrecacheMaterial[] = "Shader() { Stream(\"texcoord\", 0) Pass() { NoFog() } }\r\n";

class CalibrateTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    Write("fog.mat", kFogMaterial);
    Write("precache.mat", kPrecacheMaterial);
  }
  void TearDown() override {
    d3d9record::SetDrawHook(nullptr);
    TextureTest::TearDown();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
  // What the log gained since `from`, line ends as "\n".
  std::string LogFrom(size_t from) const {
    std::string text;
    const std::string all = Log();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i] != '\r') text += all[i];
    return text;
  }
  // Calls since `from` of the device method.
  static std::vector<d3d9record::Call> CallsFrom(size_t from, const std::string& method) {
    std::vector<d3d9record::Call> out;
    const auto& calls = d3d9record::Calls();
    for (size_t i = from; i < calls.size(); ++i)
      if (calls[i].method == method) out.push_back(calls[i]);
    return out;
  }
};

// The device shows the quad unfogged (red) whenever the fog end is negative;
// otherwise the white clear stays.
void PaintRedWhenFogEndIsNegative() {
  d3d9record::SetDrawHook([](const d3d9record::DrawCall& draw, d3d9record::SurfaceView* target,
                             d3d9record::SurfaceView*) {
    if (!target || draw.state.RenderStateFloat(D3DRS_FOGEND) >= 0.0f) return;
    for (UINT y = 0; y < target->height; ++y)
      for (UINT x = 0; x < target->width; ++x) {
        BYTE* p = target->bits + y * target->pitch + x * 4;
        p[0] = 0;    // blue
        p[1] = 0;    // green
        p[2] = 255;  // red
        p[3] = 255;
      }
  });
}

TEST_F(CalibrateTest, FogSignFollowsWhatTheDeviceShows) {
  struct Case {
    const char* name;
    bool failCapture;
    const char* line;
  } cases[] = {
      {"red only with a negative end", false, "[Renderer] fog: 1 : 0\n"},
      {"failed capture", true, "[Renderer] fog: 0 : 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.caps.VertexShaderVersion = 0;
    if (c.failCapture) {
      d3d9record::Fault fault;
      fault.method = "GetRenderTargetData";
      fault.count = 1000;
      config.faults.push_back(fault);
    }
    Start(config);
    PaintRedWhenFogEndIsNegative();
    const size_t log = Log().size();
    const size_t from = d3d9record::Calls().size();
    g_pD3DRenderer->SetupFog();
    EXPECT_NE(LogFrom(log).find(c.line), std::string::npos) << LogFrom(log);
    EXPECT_EQ(g_pD3DRenderer->m_bFogSignFixed, c.failCapture ? 0 : 1);
    // Four rounds of one quad, then two black presents; no camera is left.
    EXPECT_EQ(CallsFrom(from, "DrawIndexedPrimitive").size(), 4u);
    EXPECT_EQ(CallsFrom(from, "Present").size(), 2u);
    EXPECT_EQ(g_pD3DRenderer->m_pCamera, nullptr);
    d3d9record::SetDrawHook(nullptr);
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// On the software device the quad sits at camera-space z -100: with the fog
// end at -100 it comes out fully fogged (black), with +100 unfogged (red).
// Whatever the flag starts as, the rounds leave it at 0.
TEST_F(CalibrateTest, SoftDeviceFogsTheQuadWhenTheFogEndIsNegative) {
  for (const uint8_t start : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(start));
    testkit::UseSoftD3D9(d3d9soft::SoftConfig());
    ASSERT_TRUE(r_Initialize(false));
    ASSERT_TRUE(g_pD3DRenderer->Initialize(Window(), 800, 600, 32, 0, 0));
    g_pD3DRenderer->m_bFogSignFixed = start;
    const size_t log = Log().size();
    g_pD3DRenderer->SetupFog();
    EXPECT_NE(LogFrom(log).find("[Renderer] fog: 0 : 0\n"), std::string::npos) << LogFrom(log);
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    EXPECT_TRUE(testkit::D3D9NoFaults());
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

TEST_F(CalibrateTest, MissingFogMaterialIsLoggedAndNothingDrawn) {
  std::remove(Path("fog.mat").c_str());
  Start();
  const size_t log = Log().size();
  const size_t from = d3d9record::Calls().size();
  g_pD3DRenderer->SetupFog();
  EXPECT_NE(LogFrom(log).find("Unable to create fog test surface!\n"), std::string::npos) << LogFrom(log);
  EXPECT_NE(LogFrom(log).find("[Renderer] fog: 0 : 0\n"), std::string::npos);
  EXPECT_TRUE(CallsFrom(from, "DrawIndexedPrimitive").empty());
}

TEST_F(CalibrateTest, PrecacheDrawsEveryDeviceTextureOnceWithoutPresent) {
  Start();
  for (const char* name : {"tex/a.tga", "tex/b.tga", "tex/c.tga"}) {
    WriteSolid(name, 4, 4, IMG_R8G8B8, {10, 20, 30});
    ASSERT_NE(Load(name), nullptr);
  }
  int deviceTextures = 0;
  for (CTexture* t = g_TextureMgr.GetFirstTexture(); t; t = t->m_pNext) deviceTextures += t->GetBaseTexture() != nullptr;
  ASSERT_EQ(deviceTextures, 5);  // the two built-in textures and the three loaded

  testkit::ClearDebugOutput();
  const size_t from = d3d9record::Calls().size();
  g_pD3DRenderer->Precache();
  EXPECT_NE(testkit::DebugOutput().find("PRECACHE\n"), std::string::npos);
  const auto& calls = d3d9record::Calls();
  int scenes = 0, draws = 0, drawsInScene = 0, inScene = 0, preloads = 0;
  for (size_t i = from; i < calls.size(); ++i) {
    const std::string& m = calls[i].method;
    if (m == "BeginScene") ++scenes, inScene = 1;
    if (m == "EndScene") inScene = 0;
    if (m == "DrawIndexedPrimitive") ++draws, drawsInScene += inScene;
    if (m == "PreLoad") ++preloads;
  }
  EXPECT_EQ(scenes, 1);
  EXPECT_EQ(draws, 5);
  EXPECT_EQ(drawsInScene, 5);
  // Five textures and at least the quad's vertex and index buffers.
  EXPECT_GE(preloads, 7);
  EXPECT_TRUE(CallsFrom(from, "Present").empty());

  // The quad is made once; Stop destroys it with the renderer.
  CSurface* quad = g_pD3DRenderer->m_pPrecacheSurface;
  ASSERT_NE(quad, nullptr);
  g_pD3DRenderer->Precache();
  EXPECT_EQ(g_pD3DRenderer->m_pPrecacheSurface, quad);
  Stop();
}

}  // namespace
}  // namespace renderer_test
