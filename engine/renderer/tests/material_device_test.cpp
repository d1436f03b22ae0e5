// The material grammar on a renderer: shader versions, maximum anisotropy,
// tweak word and lightmaps switch come from the running renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/var_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "shared/log/engine_exception.h"
#include "shared/parser/parser.h"

namespace renderer_test {
namespace {

// Each test gets a material manager started on top of the renderer fixture and one material named
// "device.mat", whose name is what the error texts quote.
class MaterialDeviceTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    mgr.Init();
    material.name = "device.mat";
  }
  // Teardown runs in the reverse of SetUp: the material's contents are cleared, then the manager
  // stops, then the renderer.
  void TearDown() override {
    mgr.ClearMaterial(&material);
    mgr.Shutdown();
    RendererTest::TearDown();
  }

  // Only the two shader versions and the maximum anisotropy differ from the recording device's
  // default caps.
  static d3d9record::Config Caps(DWORD vs, DWORD ps, DWORD anisotropy) {
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.caps.VertexShaderVersion = vs;
    config.caps.PixelShaderVersion = ps;
    config.caps.MaxAnisotropy = anisotropy;
    return config;
  }

  // Walks one Shader block; the exception text, or "" when it walks.
  std::string WalkShader(const std::string& body) {
    // The manager's declarations come first so the parser knows the material keywords; the body
    // sits inside one Shader block.
    const std::string text = std::string(CMaterialMgr::kDeclarations) + "Shader() { " + body + " }";
    std::unique_ptr<CTCPARSE_KEYWORD> tree(Parser_GetTreeFromMemory(
        text.data(), static_cast<unsigned>(text.size()), "device.mat", ParserVarInt, ParserVarFloat, ParserVarString));
    if (!tree) return "<no tree>";
    // BeginMaterial is called before every walk, so several walks in one test use the same
    // material object.
    mgr.BeginMaterial(&material);
    try {
      mgr.ParseEntry(tree.get(), &material, 3);
    } catch (const CEngineException& e) {
      // A refused block shows up only as this exception, so tests compare its whole text.
      return e.text;
    }
    return "";
  }

  CMaterialMgr mgr;
  SMaterial material;
};

TEST_F(MaterialDeviceTest, ShaderVersionsAndAnisotropyOfTheDevice) {
  // The device reports vertex shaders 1.1, pixel shaders 1.4 and an anisotropy maximum of 16.
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, Caps(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), 16)));
  // The scripted value 64 is above the device maximum of 16.
  Write("vars.scr", "VarInt(\"an\", 64)\r\n");
  ASSERT_TRUE(g_pVarMgr->LoadScripted("vars.scr"));

  EXPECT_EQ(WalkShader("PSVersion(1, 4) VSVersion(1, 1) Pass() { VertexShader(\"a.vsh\") PixelShader(\"a.psh\") }"),
            "");
  EXPECT_EQ(mgr.scratch[0].pixel_shader, "a.psh");
  // Version 2.0 is above the device's 1.4, so the block is refused and the message names the
  // material.
  EXPECT_EQ(WalkShader("PSVersion(2, 0)"), "unsupported pixel shader version 'device.mat', max pass == 6");
  EXPECT_EQ(WalkShader("VSVersion(1, 2)"), "unsupported vertex shader version 'device.mat', max pass == 6");

  ASSERT_EQ(WalkShader("Pass() { TMU() { Texture() { Anisotropy(%an) } } TMU() { } }"), "");
  // The clamp is written back into the scripted variable itself, not only into the unit.
  EXPECT_EQ(g_pVarMgr->FindInt("an")->value.i, 16);
  EXPECT_EQ(material.passes[0]->units[0].max_anisotropy.Int(), 16);
  EXPECT_EQ(material.passes[0]->units[1].max_anisotropy.Int(), 16);  // the default is the device maximum
  mgr.ClearMaterial(&material);
}

TEST_F(MaterialDeviceTest, TweakWordTurnsShadersOff) {
  // The vendor 0 block sets the NO_PIXEL_SHADERS tweak; the script is written before StartDevice,
  // which is when the renderer reads it here.
  Write("r_device.scr",
        "!Vendor(i)\n!Device(i)\n!Tweak(s)\n"
        "Vendor(0)\n{\n  Tweak(\"NO_PIXEL_SHADERS\")\n}\n");
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, Caps(D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 4)));
  // The caps report pixel shaders 2.0, yet the tweak alone makes a PixelShader line fail; vertex
  // shaders still walk.
  EXPECT_EQ(WalkShader("Pass() { PixelShader(\"a.psh\") }"), "pixel shaders unsupported!");
  EXPECT_EQ(WalkShader("Pass() { VertexShader(\"a.vsh\") }"), "");
}

TEST_F(MaterialDeviceTest, LightmapFollowsTheRenderersSwitch) {
  ASSERT_TRUE(StartDevice());
  // Lightmaps are on once the device is started.
  ASSERT_TRUE(g_pRenderer->LightmapsEnabled());
  ASSERT_EQ(WalkShader("Pass() { TMU() { Texture() { Lightmap() } } }"), "");
  EXPECT_EQ(material.passes[0]->units[0].kind, TMU_LIGHTMAP);
  EXPECT_EQ(material.material_flags, static_cast<uint32_t>(MAT_LIGHTMAP));

  // With lightmaps off, the same Lightmap() unit is left without a texture and MAT_LIGHTMAP is not
  // set.
  g_pRenderer->EnableLightmaps(false);
  ASSERT_EQ(WalkShader("Pass() { TMU() { Texture() { Lightmap() } } }"), "");
  EXPECT_EQ(material.passes[0]->units[0].kind, TMU_NO_TEXTURE);
  EXPECT_EQ(material.material_flags, 0u);
}

}  // namespace
}  // namespace renderer_test
