// Waves, texture modifiers and the texture-coordinate step with its texture
// generation on the fixed-function and the vertex-shader path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/renderer/camera.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/tests/commit_fixture.h"
#include "engine/renderer/texture_transforms.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds a wave of the given type, with its base, rate and amplitude set through SetFParam.
SWave Wave(int type, float base, float rate, float amplitude) {
  SWave w;
  w.type = type;
  SetFParam(&w.base, base);
  SetFParam(&w.rate, rate);
  SetFParam(&w.amplitude, amplitude);
  return w;
}

TEST(WaveTest, ValuesOverTime) {
  struct Case {
    int type;
    float base, rate, amplitude, t, value;
  } cases[] = {
      {WAVE_SIN, 0.5f, 3.14159f, 0.5f, 0.0f, 0.5f},
      {WAVE_SIN, 0.5f, 3.14159f, 0.5f, 0.5f, 1.0f},
      {WAVE_COS, 0.5f, 3.14159f, 0.5f, 0.0f, 1.0f},
      {WAVE_STEP, 0.0f, 2.0f, 0.25f, 0.2f, 0.0f},
      {WAVE_STEP, 0.0f, 2.0f, 0.25f, 0.6f, 0.25f},
      {WAVE_STEP, 0.0f, 2.0f, 0.25f, 1.1f, 0.5f},
      {WAVE_CONST, 0.7f, 5.0f, 5.0f, 3.0f, 0.7f},
      {WAVE_LIN, 0.5f, 2.0f, 9.0f, 1.5f, 3.5f},
      {WAVE_NONE, 0.7f, 5.0f, 5.0f, 3.0f, 0.0f},
      {WAVE_USER, 0.7f, 5.0f, 5.0f, 3.0f, 0.0f},
      {42, 0.7f, 5.0f, 5.0f, 3.0f, 0.0f},
  };
  // The cases show how each type is evaluated. Sin and cos give base + amplitude x sin or cos of
  // rate x t; at rate pi and t 0.5, sin gives 0.5 + 0.5 = 1. Step gives base + amplitude x
  // floor(rate x t); at t 1.1 this is floor(2.2) = 2, so 0.5. Linear gives base + rate x t, 0.5 +
  // 2 x 1.5 = 3.5, ignoring the amplitude. Const gives the base. None, user and an unknown type
  // give 0.
  for (const Case& c : cases)
    EXPECT_NEAR(EvalWave(Wave(c.type, c.base, c.rate, c.amplitude), c.t), c.value, 1e-5f) << c.type << " " << c.t;

  // A fixed seed for the C library generator makes the thousand draws repeat on every run.
  std::srand(7);
  const SWave noise = Wave(WAVE_NOISE, 0.2f, 0.8f, 0.0f);
  float low = 1, high = 0;
  for (int i = 0; i < 1000; ++i) {
    const float v = EvalWave(noise, 0.0f);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // Noise stays between the base 0.2 and the rate 0.8, and the outer checks show it comes near
  // both ends.
  EXPECT_GE(low, 0.2f);
  EXPECT_LE(high, 0.8f);
  EXPECT_LT(low, 0.3f);  // it does move
  EXPECT_GT(high, 0.7f);
}

// (u, v) through a unit's modifiers at time t.
std::pair<float, float> Through(const STmu& unit, float t, float u, float v) {
  Matrix4 m = IdentityMatrix;
  CalcTexMods(unit, t, &m);
  // The point is a row vector times the matrix: u' = u m00 + v m10 + m30, with v' taken the same
  // way from column 1.
  return {u * m.m[0][0] + v * m.m[1][0] + m.m[3][0], u * m.m[0][1] + v * m.m[1][1] + m.m[3][1]};
}

// The expected points show op 2 rotating by the given degrees, op 1 translating and op 3 scaling,
// each applied in slot order.
TEST(TexModTest, ModifiersActInFileOrderAboutTheOrigin) {
  STmu rotateThenMove;
  rotateThenMove.tex_mods[0] = {2, {Wave(WAVE_CONST, 90, 0, 0), Wave(WAVE_NONE, 0, 0, 0)}};
  rotateThenMove.tex_mods[1] = {1, {Wave(WAVE_CONST, 1, 0, 0), Wave(WAVE_NONE, 0, 0, 0)}};
  STmu moveThenRotate;
  moveThenRotate.tex_mods[0] = rotateThenMove.tex_mods[1];
  moveThenRotate.tex_mods[1] = rotateThenMove.tex_mods[0];
  STmu scaleThenScroll;
  scaleThenScroll.tex_mods[0] = {3, {Wave(WAVE_CONST, 2, 0, 0), Wave(WAVE_CONST, 2, 0, 0)}};
  scaleThenScroll.tex_mods[1] = {1, {Wave(WAVE_LIN, 0, 1, 0), Wave(WAVE_NONE, 0, 0, 0)}};
  struct Case {
    const char* name;
    const STmu* unit;
    float t, u, v, u2, v2;
  } cases[] = {
      {"rotate, translate", &rotateThenMove, 0, 1, 0, 1, 1},
      {"translate, rotate", &moveThenRotate, 0, 1, 0, 0, 2},
      {"scale, scroll", &scaleThenScroll, 0.25f, 1, 1, 2.25f, 2},
      {"scale, scroll later", &scaleThenScroll, 3.0f, 0.5f, 0, 4, 0},
  };
  for (const Case& c : cases) {
    const auto p = Through(*c.unit, c.t, c.u, c.v);
    EXPECT_NEAR(p.first, c.u2, 1e-5f) << c.name;
    EXPECT_NEAR(p.second, c.v2, 1e-5f) << c.name;
  }
  Matrix4 m = IdentityMatrix;
  // A unit with no modifiers reports false, meaning nothing was applied.
  EXPECT_FALSE(CalcTexMods(STmu(), 1.0f, &m));
  STmu unknown;
  // An op that no branch handles throws CEngineException instead of being skipped.
  unknown.tex_mods[2].op = 9;
  try {
    CalcTexMods(unknown, 0.0f, &m);
    ADD_FAILURE() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CalcTexMods(..): unknown texmod!");
    EXPECT_EQ(e.line, 211);
  }
}

// A constant scroll of 0.25 in u and 0.5 in v, used by both commit tests.
const char kTranslate[] = "TexMod(\"translate\", \"const\", 0.25, 0, 0, \"const\", 0.5, 0, 0)";

TEST_F(CommitTest, FixedFunctionCoordinateStatesByTexGen) {
  Start();
  CCamera camera;
  // The camera lives on this test's stack, so it is cleared from the renderer at the end of the
  // test.
  r->m_pCamera = &camera;
  const std::string identity = "[1 0 0 0; 0 1 0 0; 0 0 1 0; 0 0 0 1]";
  struct Case {
    const char* name;
    std::string unit;
    uint32_t tweaks;
    std::vector<std::string> sent;
  } cases[] = {
      {"translate only", std::string("TMU() { Texture() { Image(\"a.png\") } ") + kTranslate + " }", 0,
       {"SetTransform(D3DTS_TEXTURE0, [1 0 0 0; 0 1 0 0; 0.25 0.5 0 0; 0.25 0.5 0 1])",
        "SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2)", "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0)"}},
      {"planar", "TMU() { Texture() { Image(\"a.png\") } TexGen(\"planar\") }", 0,
       {"SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2)",
        "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 131072)"}},
      {"envmap", "TMU() { Texture() { Image(\"a.png\") } TexGen(\"envmap\") }", 0,
       {"SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2)",
        "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 65536)",
        "SetTransform(D3DTS_TEXTURE0, [0.5 0 0 0; 0 0.5 0 0; 0 0 0 0; 0.5 0.5 0 1])"}},
      {"camera position, volume", "TMU() { Texture() { Image3D(\"v.dds\") } TexGen(\"camera_position\") }", 0,
       {"SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 3)",
        "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 131072)", "SetTransform(D3DTS_TEXTURE0, " + identity + ")"}},
      {"spotlight, no light", "TMU() { Texture() { Image(\"a.png\") } TexGen(\"spotlight\") }", 0,
       {"SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 260)",
        "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 131072)", "SetTransform(D3DTS_TEXTURE0, " + identity + ")"}},
      {"identity transform", "TMU() { Texture() { Image(\"a.png\") } }", r_TWEAK_TEXCOORD_ID_XFORM,
       {"SetTransform(D3DTS_TEXTURE0, " + identity + ")", "SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2)",
        "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0)"}},
      {"plain", "TMU() { Texture() { Image(\"a.png\") } }", 0,
       {"SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0)", "SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0)",
        "SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1)"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r->m_uTweaks = c.tweaks;
    // Each case commits a material under its own file name, g0.mat, g1.mat and so on, so no case
    // reuses an earlier case's material.
    const std::vector<std::string> calls = CommitText("g" + std::to_string(n++) + ".mat", "Pass() { " + c.unit + " }");
    for (const std::string& s : c.sent) EXPECT_THAT(calls, Contains(s));
    // A unit with no tweak, TexGen or TexMod sends no texture transform at all.
    if (!c.tweaks && c.unit.find("TexGen") == std::string::npos && c.unit.find("TexMod") == std::string::npos) {
      EXPECT_THAT(calls, Not(Contains(HasSubstr("SetTransform(D3DTS_TEXTURE0"))));
    }
  }
  // The tweaks are reset so the identity-transform tweak does not carry into later tests.
  r->m_uTweaks = 0;
  r->m_pCamera = nullptr;
}

TEST_F(CommitTest, ShaderPassFeedsTheStageMatrixToItsConstants) {
  Start();
  // The shader binds constant register 0 to the TEXTURE0_XFORM matrix.
  Write("w.vsh", "regc(0, \"TEXTURE0_XFORM\")\nvshader(\"\nvs_1_1\ndcl_position v0\nmov oPos, v0\n\")\n");
  // The world matrix scales x by 2 and translates by (3, 4, 5), so the product below has visible
  // numbers.
  r->m_mWorld.SetTranslation(3, 4, 5);
  r->m_mWorld.m[0][0] = 2;
  Use("w.mat", std::string("Pass() { VertexShader(\"w.vsh\") TMU() { Texture() { Image(\"a.png\") } "
                           "TexGen(\"world_from_model\") ") + kTranslate + " } }");
  ASSERT_NE(r->m_pCurrentPass->vertex_shader, nullptr);
  const std::vector<std::string> calls = Commit();
  // On the shader path the stage states stay plain and no fixed-function texture transform is set;
  // the matrix reaches the shader through constants instead.
  EXPECT_THAT(calls, Contains("SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0)"));
  EXPECT_THAT(calls, Contains("SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0)"));
  EXPECT_THAT(calls, Contains("SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1)"));
  EXPECT_THAT(calls, Not(Contains(HasSubstr("SetTransform(D3DTS_TEXTURE0"))));
  // transpose(W x translation): columns of the product in the registers.
  Matrix4 unit = IdentityMatrix;
  unit.m[3][0] = 0.25f;
  unit.m[3][1] = 0.5f;
  // The world matrix is followed by the unit's translation, so its translation row becomes (3 +
  // 0.25, 4 + 0.5, 5, 1).
  const Matrix4 expected = Product(r->m_mWorld, unit);
  EXPECT_FLOAT_EQ(r->m_mTextureMatrices[0].m[3][0], expected.m[3][0]);
  // The four constant registers hold the product transposed: each register is a column, so 3.25,
  // 4.5 and 5 end the first three.
  EXPECT_THAT(calls, Contains("SetVertexShaderConstantF(0, {2 0 0 3.25 0 1 0 4.5 0 0 1 5 0 0 0 1}, 4)"));
  EXPECT_FLOAT_EQ(expected.m[3][0], 3.25f);
}

}  // namespace
}  // namespace renderer_test
