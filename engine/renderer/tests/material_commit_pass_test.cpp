// The pass and colour steps on loaded materials: render states, stage order,
// texture binding by kind, sampler states, colours and blending.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/renderer/light.h"
#include "engine/renderer/tests/commit_fixture.h"
#include "engine/renderer/texture.h"

namespace renderer_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Render-state calls of a commit.
std::vector<std::string> States(const std::vector<std::string>& calls) {
  // Keeps only the SetRenderState calls, in the order they were sent, by matching the 15-character
  // prefix.
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.compare(0, 15, "SetRenderState(") == 0) out.push_back(c);
  return out;
}

TEST_F(CommitTest, PassStepStatesFollowThePass) {
  Start();
  // Fog is configured and enabled first, so the fog cases have fog state to switch off, recolour
  // or move.
  r->SetFogParams(0.0f, 0.0f, 1.0f, 10.0f, 110.0f, 1.0f, 1);
  r->SetFogEnabled(true);
  struct Case {
    const char* name;
    const char* pass;
    bool lighting;
    std::vector<std::string> sent, notSent;
  } cases[] = {
      {"depth off", "DepthFunc(\"always\", 0) DepthBias(1, 2)", true,
       {"SetRenderState(D3DRS_ZENABLE, 0)"}, {"D3DRS_ZFUNC", "D3DRS_ZWRITEENABLE", "D3DRS_DEPTHBIAS"}},
      {"depth always", "DepthFunc(\"always\", 1) DepthBias(1, 2)", true,
       {"SetRenderState(D3DRS_ZENABLE, 1)", "SetRenderState(D3DRS_ZFUNC, 8)",
        "SetRenderState(D3DRS_ZWRITEENABLE, 1)", "SetRenderState(D3DRS_DEPTHBIAS, 1065353216)",
        "SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 1073741824)"},
       {}},
      {"user blend off", "UserBlendFunc() BlendFunc(\"one\", \"zero\")", true,
       {"SetRenderState(D3DRS_ALPHABLENDENABLE, 0)"}, {"D3DRS_SRCBLEND"}},
      {"user blend", "UserBlendFunc()", true,
       {"SetRenderState(D3DRS_ALPHABLENDENABLE, 1)", "SetRenderState(D3DRS_SRCBLEND, 5)",
        "SetRenderState(D3DRS_DESTBLEND, 6)", "SetRenderState(D3DRS_BLENDOP, 1)"},
       {}},
      {"no fog", "NoFog()", true, {"SetRenderState(D3DRS_FOGENABLE, 0)"}, {"D3DRS_FOGCOLOR"}},
      {"black fog", "BlackFog()", true,
       {"SetRenderState(D3DRS_FOGENABLE, 1)", "SetRenderState(D3DRS_FOGCOLOR, 0)",
        "SetRenderState(D3DRS_FOGSTART, 3240099840)"},  // -10: the fixed-function sign flag is clear
       {}},
      {"fog colour", "", true, {"SetRenderState(D3DRS_FOGCOLOR, 255)"}, {}},
      {"lit", "Lighting()", true,
       {"SetRenderState(D3DRS_LIGHTING, 1)", "SetRenderState(D3DRS_SPECULARENABLE, 1)"}, {}},
      // After the lit case: the switch off turns the device's lighting off.
      {"lighting off", "Lighting()", false,
       {"SetRenderState(D3DRS_LIGHTING, 0)", "SetRenderState(D3DRS_SPECULARENABLE, 0)"}, {}},
      {"alpha test", "AlphaFunc(\"greater\", 128) RGBAWrite(1, 1, 1, 0)", true,
       {"SetRenderState(D3DRS_ALPHATESTENABLE, 1)", "SetRenderState(D3DRS_ALPHAREF, 128)",
        "SetRenderState(D3DRS_ALPHAFUNC, 5)", "SetRenderState(D3DRS_COLORWRITEENABLE, 7)"},
       {}},
  };
  // Cases run in order on the same renderer, and each commits its own material name (p0.mat,
  // p1.mat and so on). A notSent entry fails on any render-state call that contains it as a
  // substring. Float-valued states travel as their bit patterns: DepthBias(1, 2) appears as
  // 1065353216 and 1073741824, the values the bump matrix below marks as 1 and 2.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r->EnableLighting(c.lighting);
    const std::vector<std::string> states =
        States(CommitText("p" + std::to_string(n++) + ".mat", std::string("Pass() { ") + c.pass + " }"));
    for (const std::string& s : c.sent) EXPECT_THAT(states, Contains(s));
    for (const std::string& s : c.notSent) EXPECT_THAT(states, Not(Contains(HasSubstr(s))));
  }
  // Restores the lighting switch that the last cases toggled.
  r->EnableLighting(true);
}

TEST_F(CommitTest, StagesAreSetInTheirOrderWithTheBumpMatrixAndFilters) {
  Start();
  // A maximum filter of 4 is what caps the first stage's anisotropic filtering, as the expected
  // list below shows.
  r->m_iMaxFilter = 4;
  Use("stages.mat",
      "Pass() { TMU() { Texture() { Image(\"a.png\") AddressFunc(\"clamp\", \"wrap\", \"mirror\") "
      "Filtering(\"anisotropic_mip_linear\") Anisotropy(4) LodBias(0.5) } "
      "ColorOp(\"mul\", \"texture\", \"diffuse\", \"current\") AlphaOp(\"arg1\", \"texture\", "
      "\"current\", \"current\") TexBemMtx(1, 2, 3, 4) } "
      "TMU() { Texture() { Image(\"a.png\") Filtering(\"anisotropic_no_mip\") } TexBemScale(5, 6) } }");
  const std::vector<std::string> calls = Commit();
  // The pass step's stage calls, from the first binding on.
  size_t first = 0;
  while (first < calls.size() && calls[first].compare(0, 13, "SetTexture(0,") != 0) ++first;
  ASSERT_LT(first, calls.size());
  // The texture's printed form is not fixed in advance, so it is read from the first stage-0
  // binding. It is the text after the 14-character "SetTexture(0, " prefix, less the closing
  // parenthesis.
  const std::string tex = calls[first].substr(14, calls[first].size() - 15);
  // Each stage sends its texture, then the LOD bias (0.5 as its bit pattern), then U/V/W
  // addressing in AddressFunc's argument order, then the filters. Next come the colour and alpha
  // ops, whose three arguments go to ARG1, ARG2 and ARG0 in that order. TexBemMtx(1, 2, 3, 4)
  // lands as 00 = 1, 10 = 2, 01 = 3, 11 = 4.
  const std::vector<std::string> expected = {
      "SetTexture(0, " + tex + ")",
      "SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 1056964608)",
      "SetSamplerState(0, D3DSAMP_ADDRESSU, 3)",
      "SetSamplerState(0, D3DSAMP_ADDRESSV, 1)",
      "SetSamplerState(0, D3DSAMP_ADDRESSW, 2)",
      // anisotropic_mip_linear capped at linear_mip_linear: no MAXANISOTROPY
      "SetSamplerState(0, D3DSAMP_MAGFILTER, 2)",
      "SetSamplerState(0, D3DSAMP_MINFILTER, 2)",
      "SetSamplerState(0, D3DSAMP_MIPFILTER, 2)",
      "SetTextureStageState(0, D3DTSS_COLOROP, 4)",
      "SetTextureStageState(0, D3DTSS_COLORARG1, 2)",
      "SetTextureStageState(0, D3DTSS_COLORARG2, 0)",
      "SetTextureStageState(0, D3DTSS_COLORARG0, 1)",
      "SetTextureStageState(0, D3DTSS_ALPHAOP, 2)",
      "SetTextureStageState(0, D3DTSS_ALPHAARG1, 2)",
      "SetTextureStageState(0, D3DTSS_ALPHAARG2, 1)",
      "SetTextureStageState(0, D3DTSS_ALPHAARG0, 1)",
      "SetTextureStageState(0, D3DTSS_BUMPENVMAT00, 1065353216)",  // 1
      "SetTextureStageState(0, D3DTSS_BUMPENVMAT01, 1077936128)",  // 3
      "SetTextureStageState(0, D3DTSS_BUMPENVMAT10, 1073741824)",  // 2
      "SetTextureStageState(0, D3DTSS_BUMPENVMAT11, 1082130432)",  // 4
      "SetTexture(1, " + tex + ")",
      "SetSamplerState(1, D3DSAMP_MIPMAPLODBIAS, 0)",
      "SetSamplerState(1, D3DSAMP_ADDRESSU, 1)",
      "SetSamplerState(1, D3DSAMP_ADDRESSV, 1)",
      "SetSamplerState(1, D3DSAMP_ADDRESSW, 1)",
      "SetSamplerState(1, D3DSAMP_MAGFILTER, 2)",
      "SetSamplerState(1, D3DSAMP_MINFILTER, 3)",
      "SetSamplerState(1, D3DSAMP_MIPFILTER, 0)",
      "SetSamplerState(1, D3DSAMP_MAXANISOTROPY, 8)",  // the default Anisotropy
  };
  // Clipping to expected.size() ignores calls after the compared run. A shorter log yields a
  // shorter vector, which the matcher reports as a mismatch.
  const std::vector<std::string> got(calls.begin() + static_cast<long>(first),
                                     calls.begin() + static_cast<long>(std::min(calls.size(), first + expected.size())));
  EXPECT_THAT(got, ElementsAreArray(expected));
  // TexBemScale(a, b): 00 = a, 11 = b, the others 0; unused stages are
  // unbound and disabled.
  EXPECT_TRUE(Sent("SetTextureStageState(1, D3DTSS_BUMPENVMAT00, 1084227584)"));
  EXPECT_TRUE(Sent("SetTextureStageState(1, D3DTSS_BUMPENVMAT01, 0)"));
  EXPECT_TRUE(Sent("SetTextureStageState(1, D3DTSS_BUMPENVMAT10, 0)"));
  EXPECT_TRUE(Sent("SetTextureStageState(1, D3DTSS_BUMPENVMAT11, 1086324736)"));
  EXPECT_TRUE(Sent("SetTexture(2, NULL)"));
  EXPECT_TRUE(Sent("SetTextureStageState(2, D3DTSS_COLOROP, 1)"));
  EXPECT_TRUE(Sent("SetTextureStageState(7, D3DTSS_ALPHAOP, 1)"));

  // The stage cache: the same texture is not bound again.
  r->m_uStateDirty |= r_STATE_PASS;
  EXPECT_THAT(Commit(), Not(Contains("SetTexture(0, " + tex + ")")));
}

TEST_F(CommitTest, TextureBindingByKind) {
  Start();
  Use("user.mat", "Pass() { TMU() { Texture() { UserMap(3) } } }");
  Commit();
  // The user map at index 3 resolves to no texture here, so stage 0 gets NULL and both ops are
  // disabled. No argument states are sent.
  EXPECT_TRUE(Sent("SetTexture(0, NULL)"));
  EXPECT_TRUE(Sent("SetTextureStageState(0, D3DTSS_COLOROP, 1)"));
  EXPECT_TRUE(Sent("SetTextureStageState(0, D3DTSS_ALPHAOP, 1)"));
  EXPECT_THAT(Since(), Not(Contains(HasSubstr("D3DTSS_COLORARG1"))));

  Use("shadow.mat", "Pass() { TMU() { Texture() { ShadowMap() } } }");
  CLight spot;
  spot.m_iKind = r_LIGHT_SPOT_SHADOW;
  r->SetCurrentLight(&spot);
  // A spot light of the shadow kind with no shadow texture also binds NULL and disables the stage.
  Commit();
  EXPECT_TRUE(Sent("SetTexture(0, NULL)"));
  EXPECT_TRUE(Sent("SetTextureStageState(0, D3DTSS_COLOROP, 1)"));
  r->SetCurrentLight(nullptr);

  Use("alpha.mat", "Pass() { TMU() { Texture() { ImageAlpha(\"a.png\") } } }");
  Commit();
  // Marking the pass again makes the second commit reach the unimplemented ImageAlpha kind too.
  // The message is therefore logged once per commit, twice in all.
  r->m_uStateDirty |= r_STATE_PASS;
  Commit();
  EXPECT_TRUE(Sent("SetTexture(0, NULL)"));
  EXPECT_EQ(Count(Log(), "CD3DRenderer::SetMaterialPass(..): texture map type: not implemented yet! (513)"), 2);

  // A light-pass lightmap unit keeps no frame: null is bound, never Bind.
  SMaterialPass lightPass;
  lightPass.units[0].kind = TMU_LIGHTMAP;
  r->SetCurrentPass(&lightPass);
  Commit();
  EXPECT_TRUE(Sent("SetTexture(0, NULL)"));
  EXPECT_EQ(r->m_pStageTextures[0], nullptr);
  r->SetCurrentPass(&pass);
}

TEST_F(CommitTest, AnimatedFramesStayInRangeForAnyRate) {
  Start();
  STmu unit;
  unit.num_frames = 3;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float time, fps;
    int frame;
  } cases[] = {
      {1.6f, 2.0f, 0},   // trunc(3.2) = 3, 3 mod 3
      {1.0f, 2.0f, 2},
      {0.4f, 5.0f, 2},
      {1.0f, nan, 0},
      {1.0f, -4.0f, 0},
      {1.0f, inf, 0},
      {1e30f, 1e8f, static_cast<int>(std::fmod(std::trunc(1e30 * 1e8), 3.0))},
  };
  // The expected frame is trunc(time × fps) mod frames: 1.0 × 2 = 2 gives 2, and 0.4 × 5 = 2 gives
  // 2. NaN, negative and infinite rates all give frame 0. The huge product is computed in double
  // for the expectation.
  for (const Case& c : cases) {
    r->m_fTime = c.time;
    SetFParam(&unit.anim_fps, c.fps);
    EXPECT_EQ(r->UnitFrame(unit), c.frame) << c.time << " x " << c.fps;
  }
  // With a single frame the result is 0.
  unit.num_frames = 1;
  EXPECT_EQ(r->UnitFrame(unit), 0);
}

TEST_F(CommitTest, ColourStepFactorMaterialAndBlending) {
  Start();
  CommitText("tf.mat", "Pass() { TFactor(1, 0.5, 0.25, 1) Lighting() DiffuseColor(0.5, 0.5, 0.5, 1) SpecularPow(8) }");
  // Channels are scaled by 255 and truncated. Green 0.5 becomes 127 (0x7F), blue 0.25 becomes 63
  // (0x3F), and red and alpha become 255.
  EXPECT_TRUE(Sent("SetRenderState(D3DRS_TEXTUREFACTOR, 4294934335)"));  // 0xFFFF7F3F
  ASSERT_EQ(Since("SetMaterial").size(), 1u);
  EXPECT_THAT(Since("SetMaterial")[0], HasSubstr("{diffuse (0.5 0.5 0.5 1) ambient (0.1 0.1 0.1 0.1)"));
  EXPECT_THAT(Since("SetMaterial")[0], HasSubstr("power 8}"));

  CommitText("wrap.mat", "Pass() { TFactor(1.5, 0, 0, 0) }");
  EXPECT_TRUE(Sent("SetRenderState(D3DRS_TEXTUREFACTOR, 8257536)"));  // red 382 & 0xFF = 126
  EXPECT_THAT(Since(), Not(Contains(HasSubstr("SetMaterial"))));  // not lit

  Use("fade.mat", "Pass() { BlendFunc(\"src_alpha\", \"one\") BlendFuncFade(\"one\", \"inv_src_alpha\") }");
  // A user alpha below 1 switches to the BlendFuncFade factors. One and inv_src_alpha go out as
  // SRCBLEND 2 and DESTBLEND 6.
  r->SetUserColor(1, 1, 1, 0.999f);
  Commit();
  // The fade factors come last, after the texture factor.
  const std::vector<std::string> states = States(Since());
  ASSERT_GE(states.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(states.end() - 5, states.end()),
              ElementsAreArray({std::string("SetRenderState(D3DRS_TEXTUREFACTOR, 4294967295)"),
                                std::string("SetRenderState(D3DRS_ALPHABLENDENABLE, 1)"),
                                std::string("SetRenderState(D3DRS_SRCBLEND, 2)"),
                                std::string("SetRenderState(D3DRS_DESTBLEND, 6)"),
                                std::string("SetRenderState(D3DRS_BLENDOP, 1)")}));
  // At alpha 1 the plain BlendFunc applies again, so src_alpha and one go out as 5 and 2.
  r->SetUserColor(1, 1, 1, 1.0f);
  Commit();
  EXPECT_TRUE(Sent("SetRenderState(D3DRS_SRCBLEND, 5)"));
  EXPECT_TRUE(Sent("SetRenderState(D3DRS_DESTBLEND, 2)"));

  // The user wave multiplies by the user colour; alpha follows its own wave.
  Use("user.mat", "Pass() { TFactor(0.5, 1, 1, 0.5) ColorGen(\"tfactor\", \"user\", 0, 0, 0, \"none\", 0, 0, 0) }");
  // Expected values: red 0.5 × 0.5 = 0.25, green 1 × 0.25 = 0.25, blue 1 × 1 = 1. The alpha wave
  // is none, so alpha keeps the TFactor 0.5 rather than the user 0.1.
  r->SetUserColor(0.5f, 0.25f, 1, 0.1f);
  Commit();
  EXPECT_FLOAT_EQ(r->m_TextureFactor[0], 0.25f);
  EXPECT_FLOAT_EQ(r->m_TextureFactor[1], 0.25f);
  EXPECT_FLOAT_EQ(r->m_TextureFactor[2], 1.0f);
  EXPECT_FLOAT_EQ(r->m_TextureFactor[3], 0.5f);

  // Other waves wrap with fmod, keeping the sign.
  Use("lin.mat", "Pass() { TFactor(0.8, 0.8, 0.8, 1) ColorGen(\"tfactor\", \"lin\", 0, 1, 0, \"const\", 0.5, 0, 0) }");
  // The lin wave at time 1.25 gives fmod(1.25, 1) = 0.25, and at -0.25 it stays -0.25. Red is that
  // value times the TFactor 0.8, while the const alpha wave holds 0.5. The pass is marked each
  // round so the commit reruns at the new time.
  for (const auto& c : {std::pair<float, float>{1.25f, 0.25f}, {-0.25f, -0.25f}}) {
    r->m_fTime = c.first;
    r->m_uStateDirty |= r_STATE_PASS;
    Commit();
    EXPECT_FLOAT_EQ(r->m_TextureFactor[0], c.second * 0.8f) << c.first;
    EXPECT_FLOAT_EQ(r->m_TextureFactor[3], 0.5f);
  }
}

}  // namespace
}  // namespace renderer_test
