// Shader constant values and their uploads, read from the recorded calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/var_mgr.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/light.h"
#include "engine/renderer/shader_constants.h"
#include "engine/renderer/tests/commit_fixture.h"
#include "platform/win32/msgbox.h"

namespace renderer_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Looks up the named engine constant and binds it at register reg with the given index. An unknown
// name records a failure naming it and gets a register count of 0, so the test goes on.
SShaderConstBinding Binding(const char* name, uint32_t reg, uint32_t index = 0) {
  SShaderConstBinding b;
  b.entry = FindShaderConst(name);
  EXPECT_NE(b.entry, nullptr) << name;
  b.first_register = reg;
  b.index = index;
  b.register_count = b.entry ? b.entry->registers : 0;
  return b;
}

class ShaderValuesTest : public CommitTest {
 protected:
  // The vertex uploads of one binding list, from unknown device states.
  std::vector<std::string> Vertex(const std::vector<SShaderConstBinding>& bindings) {
    // Forgetting the cached device states first means every binding in the list is expected as an
    // upload of its own, even when an earlier step already set the same register.
    r->ForgetDeviceStates();
    Mark();
    r->SetShaderConstants(CD3DRenderer::UploadVertexConstants, bindings.data(), bindings.size());
    return Since("SetVertexShaderConstantF");
  }
};

// Without a camera, CAMERA_POS_WS is all zeros. In FRUSTUM_PARAMS the last two values are the
// reciprocals of the first two (1/1000 = 0.001). SCREEN_PARAMS gives 1/800 = 0.00125 and 1/600 =
// 0.00166667, then both negated.
TEST_F(ShaderValuesTest, EngineValuesWithoutACamera) {
  Start();
  r->m_fTime = 2.5f;
  r->m_mWorld.SetTranslation(1, 2, 3);
  // The world matrix is marked changed along with its new translation. MODEL_XFORM then carries 1
  // 2 3 in the fourth column of its rows, and MODEL_XFORM_T carries it in the last row.
  r->m_uMatrixDirty |= r_WORLD_CHANGED;
  r->m_UserConstants[7][0] = 0.0f;
  EXPECT_THAT(Vertex({Binding("TIME", 0), Binding("FRUSTUM_PARAMS", 1), Binding("MODEL_XFORM", 2),
                      Binding("MODEL_XFORM_T", 6), Binding("CAMERA_POS_WS", 10), Binding("CONST", 11, 300),
                      Binding("SCREEN_PARAMS", 12)}),
              ElementsAre("SetVertexShaderConstantF(0, {2.5 0 1 -1}, 1)",
                          "SetVertexShaderConstantF(1, {1 1000 1 0.001}, 1)",
                          "SetVertexShaderConstantF(2, {1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1}, 4)",
                          "SetVertexShaderConstantF(6, {1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1}, 4)",
                          "SetVertexShaderConstantF(10, {0 0 0 0}, 1)", "SetVertexShaderConstantF(11, {0 0 0 0}, 1)",
                          "SetVertexShaderConstantF(12, {0.00125 0.00166667 -0.00125 -0.00166667}, 1)"));
}

// The fog range is 110 - 10 = 100. FOG_PARAMS with flag 0 is {1/100, -10/100}, and with flag 1 it
// is {-1/100, 110/100} = {-0.01, 1.1}. FOG_PARAMS_ES flips the sign of the first value for each
// flag.
TEST_F(ShaderValuesTest, FogParametersAndTheShaderFogStates) {
  Start();
  r->SetFogParams(1.0f, 0.5f, 0.0f, 10.0f, 110.0f, 1.0f, 1);
  r->m_fFogScale = 1.0f;
  struct Case {
    uint8_t flag;
    const char* name;
    std::string value;
  } cases[] = {
      {0, "FOG_PARAMS", "{0.01 -0.1 0 0}"},
      {1, "FOG_PARAMS", "{-0.01 1.1 0 0}"},
      {0, "FOG_PARAMS_ES", "{-0.01 -0.1 0 0}"},
      {1, "FOG_PARAMS_ES", "{0.01 1.1 0 0}"},
  };
  for (const Case& c : cases) {
    r->m_bFogSignShader = c.flag;
    EXPECT_THAT(Vertex({Binding(c.name, 3)}), ElementsAre("SetVertexShaderConstantF(3, " + c.value + ", 1)"))
        << c.name << " " << int(c.flag);
    // The fog render states come out the same in every case, so neither the flag nor the constant
    // name changes them.
    EXPECT_THAT(Since("SetRenderState"),
                ElementsAre("SetRenderState(D3DRS_FOGSTART, 0)", "SetRenderState(D3DRS_FOGEND, 1065353216)",
                            "SetRenderState(D3DRS_FOGVERTEXMODE, 3)", "SetRenderState(D3DRS_FOGDENSITY, 1065353216)"));
  }
  // 0.498039 is 127/255, so the 0.5 passed to SetFogParams is expected after rounding to 8 bits.
  EXPECT_THAT(Vertex({Binding("FOG_COLOR", 0)}), ElementsAre("SetVertexShaderConstantF(0, {1 0.498039 0 0}, 1)"));
}

TEST_F(ShaderValuesTest, LightsArePickedByIndexWithDefaults) {
  Start();
  std::vector<CLight> lights(4);
  std::vector<CLight*> list;
  // The third light is a point light, yet OMNI_POS_WS index 2 finds it, so point lights count in
  // the omni list. Index 3 is past the three such lights and gets the default {0 0 0 1}.
  const int kinds[] = {r_LIGHT_OMNI, r_LIGHT_OMNI, r_LIGHT_POINT, r_LIGHT_DIRECTIONAL};
  for (int i = 0; i < 4; ++i) {
    lights[i].m_iKind = kinds[i];
    lights[i].m_mWorld.SetTranslation(static_cast<float>(i), 10, 20);
    lights[i].m_fRed = 0.5f;
    list.push_back(&lights[i]);
  }
  r->SetLights(list.data(), 4);
  // OMNI_COLOR takes the red 0.5 of light 0 with 1 in the other slots. DIRECTIONAL_DIR_WS index 0
  // is light 3 with w 0, while index 1 has no light and gets {0 0 1 0}. With no spot lights the
  // spot values are defaults, and SHADOW_XFORM_WS is the identity.
  EXPECT_THAT(Vertex({Binding("OMNI_POS_WS", 0, 2), Binding("OMNI_POS_WS", 1, 3), Binding("OMNI_COLOR", 2, 0),
                      Binding("DIRECTIONAL_DIR_WS", 3, 0), Binding("DIRECTIONAL_DIR_WS", 4, 1),
                      Binding("SPOT_COLOR", 5), Binding("SPOT_POS_WS", 6), Binding("SHADOW_XFORM_WS", 7)}),
              ElementsAre("SetVertexShaderConstantF(0, {2 10 20 1}, 1)", "SetVertexShaderConstantF(1, {0 0 0 1}, 1)",
                          "SetVertexShaderConstantF(2, {0.5 1 1 1}, 1)",
                          "SetVertexShaderConstantF(3, {3 10 20 0}, 1)", "SetVertexShaderConstantF(4, {0 0 1 0}, 1)",
                          "SetVertexShaderConstantF(5, {0 0 0 0}, 1)", "SetVertexShaderConstantF(6, {0 0 0 1}, 1)",
                          "SetVertexShaderConstantF(7, {1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1}, 4)"));
  // Model space: through the inverse world.
  r->m_mWorld.SetTranslation(1, 0, 0);
  r->m_uMatrixDirty |= r_WORLD_CHANGED;
  // Light 0 at (0, 10, 20) less the world translation (1, 0, 0) gives -1 10 20. The directional
  // value has w 0, so the translation leaves it at 3 10 20.
  EXPECT_THAT(Vertex({Binding("OMNI_POS_MS", 0, 0), Binding("DIRECTIONAL_DIR_MS", 1, 0)}),
              ElementsAre("SetVertexShaderConstantF(0, {-1 10 20 1}, 1)",
                          "SetVertexShaderConstantF(1, {3 10 20 0}, 1)"));
  // The renderer was handed pointers into the local vector, so the list is cleared before the
  // vector goes away.
  r->SetLights(nullptr, 0);
}

TEST_F(ShaderValuesTest, LiteralsFollowTheirVariable) {
  Start();
  // Rewriting and reloading the script sets the variable to 0.25, the value the bound first slot
  // is expected to upload.
  Write("fade.scr", "VarFloat(\"fade\", 0.25)\n");
  ASSERT_TRUE(g_pVarMgr->LoadScripted("fade.scr"));
  CVar* fade = g_pVarMgr->FindFloat("fade");
  ASSERT_NE(fade, nullptr);
  SShaderConstBinding literal;
  literal.first_register = 9;
  literal.values[0].binding.Bind(fade);
  for (int k = 1; k < 4; ++k) SetFParam(&literal.values[k], 1.0f);
  EXPECT_THAT(Vertex({literal}), ElementsAre("SetVertexShaderConstantF(9, {0.25 1 1 1}, 1)"));
  SetFParam(&literal.values[0], 0.75f);  // writes the variable
  // Writing through the binding changes the value in place, and the lookup still finds the same
  // variable object.
  EXPECT_EQ(g_pVarMgr->FindFloat("fade"), fade);
  EXPECT_THAT(Vertex({literal}), ElementsAre("SetVertexShaderConstantF(9, {0.75 1 1 1}, 1)"));
  // Detaches the binding from the variable before the literal goes out of scope.
  literal.values[0].binding.Bind(nullptr);
}

TEST_F(ShaderValuesTest, SmallPixelValuesAreZeroedOnlyInShortUploads) {
  Start();
  // Only the first four of the twenty floats are set; the rest are zero.
  const float values[5 * 4] = {0.0005f, -2.0f, 0.5f, 1.0f};
  for (uint32_t tweaks : {0u, static_cast<uint32_t>(r_TWEAK_ZERO_SMALL_PS_CONSTS)}) {
    r->m_uTweaks = tweaks;
    Mark();
    CD3DRenderer::UploadPixelConstants(r, 0, values, 1);
    CD3DRenderer::UploadPixelConstants(r, 0, values, 5);
    CD3DRenderer::UploadVertexConstants(r, 0, values, 1);
    const std::vector<std::string> calls = Since();
    ASSERT_EQ(calls.size(), 3u);
    // With the tweak, a one-register pixel upload is expected with both 0.0005 and -2 turned to 0
    // while 0.5 and 1 stay. The five-register pixel upload and the vertex upload keep 0.0005 and
    // -2 either way.
    EXPECT_EQ(calls[0], tweaks ? "SetPixelShaderConstantF(0, {0 0 0.5 1}, 1)"
                               : "SetPixelShaderConstantF(0, {0.0005 -2 0.5 1}, 1)");
    // The first 40 characters cover the first three values, enough to show that 0.0005 and -2 were
    // kept.
    EXPECT_EQ(calls[1].substr(0, 40), "SetPixelShaderConstantF(0, {0.0005 -2 0.");
    EXPECT_EQ(calls[2], "SetVertexShaderConstantF(0, {0.0005 -2 0.5 1}, 1)");
  }
  r->m_uTweaks = 0;
}

TEST_F(ShaderValuesTest, PaletteUploadNeverReadsPastThePalette) {
  Start();
  Matrix4 bones[2];
  bones[0].SetTranslation(1, 2, 3);
  bones[1].SetTranslation(4, 5, 6);
  // With no bone palette set, no upload is expected at all.
  EXPECT_THAT(Vertex({Binding("CONST_PALETTE", 20, 8)}), ElementsAre());  // no palette: nothing
  r->m_pBonePalette = bones;
  // Two matrices of 16 floats fill 2 x 4 = 8 registers.
  r->m_iBoneCount = 8;  // registers
  // Cleared so that only the message boxes of the uploads below are counted.
  headless::ClearMessageBoxes();
  const std::vector<std::string> fits = Vertex({Binding("CONST_PALETTE", 20, 8)});
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_THAT(fits[0], ::testing::EndsWith(", 8)"));
  EXPECT_TRUE(headless::MessageBoxes().empty());

  // Asking for 12 registers from an 8-register palette still uploads 8 and raises the assertion
  // named below.
  const std::vector<std::string> more = Vertex({Binding("CONST_PALETTE", 20, 12)});
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(more[0], fits[0]);  // eight registers, not twelve
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);  // the assertion, then "ignore it from now on?"
  EXPECT_THAT(headless::MessageBoxes()[0].text, ::testing::HasSubstr("c.cnt == m_iNumConsts"));
  EXPECT_THAT(headless::MessageBoxes()[0].text, ::testing::HasSubstr("RD3DMaterial(1981)"));
  // The palette points into the local array, so it is cleared before the array goes away.
  r->m_pBonePalette = nullptr;
  r->m_iBoneCount = 0;
}

}  // namespace
}  // namespace renderer_test
