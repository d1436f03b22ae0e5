// The material commit: what its dirty masks let through, camera parking for
// 2D materials, transforms, device lights, the user-state setters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/renderer/camera.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/light.h"
#include "engine/renderer/tests/commit_fixture.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/vs_manager.h"

namespace renderer_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(CommitTest, NothingChangedSendsNothingAndForceAllRunsEveryStep) {
  Start();
  // Right after Start nothing is pending, so both commits send no calls.
  EXPECT_THAT(Commit(), IsEmpty());
  EXPECT_THAT(Commit(), IsEmpty());

  // The setters mark only a change.
  r->SetCurrentMaterial(&material);
  r->SetCurrentPass(&pass);
  r->SetCurrentLight(nullptr);
  // The shader side of the first light-table change waits for a shader pass.
  EXPECT_EQ(r->m_uStateDirty, 0x20u);
  CLight light;
  r->SetCurrentLight(&light);
  // A real light adds 0x40 to the pending 0x20.
  EXPECT_EQ(r->m_uStateDirty, 0x60u);
  r->SetCurrentLight(nullptr);
  // Clearing the light and committing leaves nothing pending before the forced run.
  r->CommitMaterialPass();

  // FORCE_RS_ALL makes every step run whatever the masks say. That covers the material step (cull
  // mode), the projection, world and view transforms, and the light step, which switches light 0
  // off because no lights are set.
  r->m_uTweaks |= r_TWEAK_FORCE_RS_ALL;
  const std::vector<std::string> calls = Commit();
  EXPECT_TRUE(Sent("SetRenderState(D3DRS_CULLMODE, 1)"));  // material step
  EXPECT_THAT(calls, Contains(HasSubstr("SetTransform(D3DTS_PROJECTION")));
  EXPECT_THAT(calls, Contains(HasSubstr("SetTransform(D3DTS_WORLD")));
  EXPECT_THAT(calls, Contains(HasSubstr("SetTransform(D3DTS_VIEW")));
  EXPECT_TRUE(Sent("LightEnable(0, 0)"));  // light step
  // Forced, it runs on every commit.
  EXPECT_TRUE(Sent("SetRenderState(D3DRS_CULLMODE, 1)") && !Commit().empty());
  r->m_uTweaks &= ~r_TWEAK_FORCE_RS_ALL;
  // With the tweak cleared, one commit settles the state, so the next commit sends nothing again.
  r->CommitMaterialPass();
  EXPECT_THAT(Commit(), IsEmpty());
}

// The device state shadow: a state goes to the device only when it
// changes; after a reset, or with FORCE_RS_ALL, every state goes again.
TEST_F(CommitTest, StateShadowSendsChangesOnlyUntilAReset) {
  Start();
  const std::string stage = "TMU() { Texture() { Image(\"a.png\") } ColorOp(\"arg1\", \"texture\", \"diffuse\", \"current\") }";
  SMaterial* first = Use("first.mat", "Pass() { AlphaFunc(\"greater\", 128) " + stage + " }");
  SMaterial* second = Use("second.mat", "Pass() { AlphaFunc(\"greater\", 64) " + stage + " }");
  ASSERT_TRUE(first && second);
  // Gathers the four kinds of device-state calls that the shadow filters; transforms and other
  // calls are left out.
  auto stateSets = [](const std::vector<std::string>& calls) {
    std::vector<std::string> sets;
    for (const std::string& c : calls)
      if (c.rfind("SetRenderState(", 0) == 0 || c.rfind("SetSamplerState(", 0) == 0 ||
          c.rfind("SetTextureStageState(", 0) == 0 || c.rfind("SetTexture(", 0) == 0)
        sets.push_back(c);
    return sets;
  };
  // Commits `m` as the render list does, without forgetting the device states.
  auto commit = [&](SMaterial* m) {
    r->SetCurrentMaterial(m);
    r->SetCurrentPass(m->passes[0]);
    // Every step is marked dirty, so any call that is saved is the shadow's doing, not the masks'.
    r->m_uStateDirty |= r_STATE_ALL;
    Mark();
    r->CommitMaterialPass();
    return stateSets(Since());
  };
  const size_t all = stateSets(Commit()).size();  // first.mat from unknown states
  ASSERT_TRUE(g_pRenderer->RestoreDevice());
  const size_t afterReset = commit(first).size();  // less what the default states set alike
  ASSERT_GT(afterReset, 20u);

  struct Case {
    const char* name;
    SMaterial* material;
    std::function<void()> before;
    size_t sent;
    std::vector<std::string> contains;
  } cases[] = {
      {"the same again", first, [] {}, 0, {}},
      {"one state differs", second, [] {}, 1, {"SetRenderState(D3DRS_ALPHAREF, 64)"}},
      {"back", first, [] {}, 1, {"SetRenderState(D3DRS_ALPHAREF, 128)"}},
      {"after a reset", first, [&] { ASSERT_TRUE(g_pRenderer->RestoreDevice()); }, afterReset, {}},
      {"forced", first, [&] { r->m_uTweaks |= r_TWEAK_FORCE_RS_ALL; }, all, {}},
  };
  // Cases depend on running in order. The shadow already holds first.mat's states, so "the same
  // again" sends nothing. second.mat differs only in the alpha reference (64 against 128), so each
  // switch sends one call. A reset repeats afterReset calls, and the forced tweak repeats all of
  // them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const std::vector<std::string> sets = commit(c.material);
    EXPECT_EQ(sets.size(), c.sent) << ::testing::PrintToString(sets);
    for (const std::string& call : c.contains) EXPECT_THAT(sets, Contains(call));
  }
  r->m_uTweaks &= ~r_TWEAK_FORCE_RS_ALL;
}

TEST_F(CommitTest, LightTableChangeStaysPendingForTheOtherSide) {
  Start();
  SVertexShader vs;
  SMaterialPass shaderPass;
  shaderPass.vertex_shader = &vs;
  std::vector<CLight> lights(1);
  lights[0].m_iKind = r_LIGHT_OMNI;
  CLight* list[] = {&lights[0]};
  r->SetLights(list, 1);
  // 0x30 is the fixed-function bit 0x10 plus the shader-side bit 0x20.
  EXPECT_EQ(r->m_uStateDirty & 0x30u, 0x30u);

  r->SetCurrentPass(&shaderPass);
  // A vertex-shader pass consumes only the shader side. No SetLight is sent, and 0x10 stays
  // pending.
  Commit();
  EXPECT_THAT(Since("SetLight"), IsEmpty());
  EXPECT_EQ(r->m_uStateDirty, 0x10u);  // the shader side is done, the fixed side waits

  r->SetCurrentPass(&pass);
  // A fixed-function pass then sends the one omni light at index 0 and clears the remaining bit.
  Commit();
  EXPECT_EQ(Since("SetLight").size(), 1u);
  EXPECT_TRUE(Sent("LightEnable(0, 1)"));
  EXPECT_EQ(r->m_uStateDirty, 0u);
  r->SetCurrentPass(nullptr);
}

TEST_F(CommitTest, SpriteMaterialsParkTheCameraAndThreeDMaterialsRestoreIt) {
  Start();
  CCamera camera;
  // Committing once with the camera settles its change before the sprite cases start.
  r->m_pCamera = &camera;
  r->m_uMatrixDirty |= r_CAMERA_CHANGED;
  r->CommitMaterialPass();

  SMaterial sprite;
  // This is the sort weight the commit treats as a sprite (2D) material.
  sprite.sort_word = 26u << SORT_WEIGHT_SHIFT;
  sprite.passes[0] = &pass;

  // A world change pending as the commit begins: the transform step runs
  // with the 2D projection and an identity view.
  r->m_uMatrixDirty |= r_WORLD_CHANGED;
  r->SetCurrentMaterial(&sprite);
  Commit();
  EXPECT_EQ(r->m_pCamera, nullptr);
  EXPECT_EQ(r->m_pParkedCamera, &camera);
  // The ortho matrix for 800 × 600 scales by 2/800 = 0.0025 and -2/600 = -0.00333. Its
  // translation, -1 - 1/800 = -1.00125 and 1 + 1/600 = 1.00167, carries the half-pixel offset.
  const std::string ortho = "SetTransform(D3DTS_PROJECTION, [0.0025 0 0 0; 0 -0.00333333 0 0; 0 0 -1 0; "
                            "-1.00125 1.00167 0 1])";
  EXPECT_TRUE(Sent(ortho));
  EXPECT_TRUE(Sent("SetTransform(D3DTS_VIEW, [1 0 0 0; 0 1 0 0; 0 0 1 0; 0 0 0 1])"));

  // No bank bit as the commit begins: parking sets them, the transform step
  // does not run, and the bank is cleared at the end.
  r->m_pCamera = &camera;
  r->m_pParkedCamera = nullptr;
  SMaterial other;
  other.passes[0] = &pass;
  r->SetCurrentMaterial(&other);
  r->CommitMaterialPass();
  r->SetCurrentMaterial(&sprite);
  Commit();
  EXPECT_EQ(r->m_pCamera, nullptr);
  EXPECT_THAT(Since("SetTransform"), IsEmpty());
  // Parking set the camera bits of both banks. The fixed bank is cleared at the end, while the
  // shader bank's camera bit stays for a shader pass.
  EXPECT_EQ(r->m_uMatrixDirty & r_BANK_FIXED, 0u);
  EXPECT_EQ(r->m_uMatrixDirty & r_CAMERA_CHANGED & r_BANK_SHADER, r_CAMERA_CHANGED & r_BANK_SHADER);

  // A 3D material brings the camera back (it also stays parked); its matrix
  // bits are left for the shader side.
  r->m_uMatrixDirty = 0;
  r->SetCurrentMaterial(&other);
  Commit();
  EXPECT_EQ(r->m_pCamera, &camera);
  EXPECT_EQ(r->m_pParkedCamera, &camera);
  // This commit consumes only the fixed bank's part of the camera change.
  EXPECT_EQ(r->m_uMatrixDirty, r_CAMERA_CHANGED & ~r_BANK_FIXED);
  r->m_pCamera = nullptr;
  r->m_pParkedCamera = nullptr;
}

TEST_F(CommitTest, FixedFunctionLightsTakeDirectionalThenOmniIndices) {
  Start();
  std::vector<CLight> lights(12);
  std::vector<CLight*> list;
  // Lights 0-5 are directional, 6-9 omni and 10-11 spot. Each has translation (i, 1, -2) and red
  // 0.5.
  for (int i = 0; i < 12; ++i) {
    CLight& l = lights[i];
    l.m_iKind = i < 6 ? r_LIGHT_DIRECTIONAL : i < 10 ? r_LIGHT_OMNI : r_LIGHT_SPOT_MAP;
    l.m_mWorld.m[3][0] = static_cast<float>(i);
    l.m_mWorld.m[3][1] = 1.0f;
    l.m_mWorld.m[3][2] = -2.0f;
    l.m_fRed = 0.5f;
    list.push_back(&l);
  }
  r->SetLights(list.data(), static_cast<int>(list.size()));
  // With a cap of 8 device lights, the six directional lights take indices 0-5 and omni lights 6
  // and 7 fill the rest. The other two omni lights and both spot lights are not sent.
  ASSERT_EQ(r->m_Caps.MaxActiveLights, 8u);
  Commit();
  const std::vector<std::string> set = Since("SetLight");
  ASSERT_EQ(set.size(), 8u);
  // A directional light's direction is its translation row negated: (0, 1, -2) becomes (-0, -1,
  // 2). Its range is the default sqrt(FLT_MAX) - 1, printed as 1.84467e+19, and its attenuation is
  // a constant 1. The same colour goes to diffuse, specular and ambient.
  EXPECT_EQ(set[0],
            "SetLight(0, {type 3 diffuse (0.5 1 1 1) specular (0.5 1 1 1) ambient (0.5 1 1 1) position (0 0 0) "
            "direction (-0 -1 2) range 1.84467e+19 falloff 0 attenuation 1 0 0 theta 0 phi 0})");
  EXPECT_THAT(set[5], HasSubstr("SetLight(5, {type 3 "));
  EXPECT_THAT(set[5], HasSubstr("direction (-5 -1 2)"));
  EXPECT_THAT(set[6], HasSubstr("SetLight(6, {type 1 "));
  EXPECT_THAT(set[6], HasSubstr("position (6 1 -2)"));
  EXPECT_THAT(set[7], HasSubstr("position (7 1 -2)"));
  EXPECT_EQ(static_cast<float>(std::sqrt(static_cast<double>(FLT_MAX)) - 1.0), 1.8446743e19f);
  EXPECT_EQ(Since("LightEnable").size(), 8u);

  // Fewer lights: the rest of the indices are switched off.
  CLight* one[] = {&lights[6]};
  // The one omni light goes to index 0, and the indices above it up to 7 are switched off.
  r->SetLights(one, 1);
  Commit();
  EXPECT_EQ(Since("SetLight").size(), 1u);
  EXPECT_TRUE(Sent("LightEnable(0, 1)"));
  EXPECT_TRUE(Sent("LightEnable(7, 0)"));

  // A vertex-shader pass gives the device no lights.
  SVertexShader vs;
  SMaterialPass shaderPass;
  shaderPass.vertex_shader = &vs;
  // The shader pass gets neither SetLight nor LightEnable, even with four lights set.
  r->SetCurrentPass(&shaderPass);
  r->SetLights(list.data(), 4);
  Commit();
  EXPECT_THAT(Since("SetLight"), IsEmpty());
  EXPECT_THAT(Since("LightEnable"), IsEmpty());
  r->SetCurrentPass(&pass);
  r->SetLights(nullptr, 0);
  r->CommitMaterialPass();
}

TEST_F(CommitTest, UserStateSettersRefuseIndicesOutsideTheLevels) {
  Start();
  r->m_uStateDirty = 0;
  CTexture texture;
  Matrix4 m = IdentityMatrix;
  r->SetUserMap(8, &texture);
  r->SetUserMap(-1, &texture);
  r->SetUserTexMatrix(8, &m);
  r->SetRenderTargetClearColor(9, 1, 1, 1, 1);
  r->SetRenderTargetClearDepth(8, 0.5f);
  r->SetRenderTargetClearStencil(8, 1);
  r->SetRenderTargetClearSource(8, 1);
  r->SetUserRenderTarget(8, nullptr, 0, 0);
  // None of the out-of-range calls marks anything dirty or stores a map.
  EXPECT_EQ(r->m_uStateDirty, 0u);
  for (const CTexture* map : r->m_UserState.maps) EXPECT_EQ(map, nullptr);
  const std::string log = Log();
  EXPECT_EQ(Count(log, "CD3DRenderer::SetUserMap(..): index 8 outside 0-7, ignored"), 1);
  EXPECT_EQ(Count(log, "CD3DRenderer::SetUserMap(..): index -1 outside 0-7, ignored"), 1);
  // Each of the eight refused calls logs one line, including the clear-colour call with index 9.
  EXPECT_EQ(Count(log, "outside 0-7, ignored"), 8);

  // Each setter and the dirty bit it sets.
  struct Case {
    const char* name;
    void (*set)(CD3DRenderer*, CTexture*, Matrix4*);
    uint32_t state, matrix;
  } cases[] = {
      {"user map", [](CD3DRenderer* d, CTexture* t, Matrix4*) { d->SetUserMap(7, t); }, 0x04, 0},
      {"same user map", [](CD3DRenderer* d, CTexture* t, Matrix4*) { d->SetUserMap(7, t); }, 0, 0},
      {"tex matrix", [](CD3DRenderer* d, CTexture*, Matrix4* x) { d->SetUserTexMatrix(0, x); }, 0x04, 0},
      {"cube map", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetDynamicCubeMap(nullptr); }, 0x04, 0},
      {"colour", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetUserColor(1, 1, 1, 1); }, 0x08, 0},
      {"blend same", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetUserBlendFunc(4, 5); }, 0, 0},
      {"blend", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetUserBlendFunc(2, 1); }, 0x04, 0},
      {"depth same", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetUserDepthFunc(3, 1); }, 0, 0},
      {"depth", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetUserDepthFunc(7, 0); }, 0x04, 0},
      {"target", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetUserRenderTarget(1, nullptr, 0, 3); }, 0x04,
       0x0A00A010},
      {"clear depth", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetRenderTargetClearDepth(0, 1); }, 0x04, 0},
      {"clear stencil", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetRenderTargetClearStencil(0, 1); }, 0x04,
       0},
      {"clear source", [](CD3DRenderer* d, CTexture*, Matrix4*) { d->SetRenderTargetClearSource(0, 1); }, 0x04, 0},
  };
  // Cases share state and run in order. The second SetUserMap(7) repeats the first, so it marks
  // nothing. (4, 5) and (3, 1) are the blend and depth values already held, so they mark nothing
  // either. State changes mark 0x04 and the user colour marks 0x08; of these cases, only the
  // render target also marks matrix bits.
  for (const Case& c : cases) {
    r->m_uStateDirty = 0;
    r->m_uMatrixDirty = 0;
    c.set(r, &texture, &m);
    EXPECT_EQ(r->m_uStateDirty, c.state) << c.name;
    EXPECT_EQ(r->m_uMatrixDirty, c.matrix) << c.name;
  }

  r->SetRenderTargetClearColor(0, 1.0f, 0.5f, 0.25f, 1.0f);
  // Clear colours pack like the texture factor: each channel is multiplied by 255 and truncated,
  // with alpha in the top byte, so 0.5 becomes 0x7F and 0.25 becomes 0x3F.
  EXPECT_EQ(r->m_UserState.targets[0].clearColor, 0xFFFF7F3Fu);

  r->m_uStateDirty = 0;
  r->ResetUserState();
  const SUserState& u = r->m_UserState;
  // The reset marks both bits seen above, 0x04 and 0x08.
  EXPECT_EQ(r->m_uStateDirty, 0x0Cu);
  EXPECT_EQ(u.maps[7], nullptr);
  EXPECT_EQ(u.texMatrices[0], nullptr);
  EXPECT_EQ(u.blendSource, 4u);  // src_alpha, inv_src_alpha
  EXPECT_EQ(u.blendDestination, 5u);
  EXPECT_EQ(u.depthCompare, 3u);  // lequal
  EXPECT_EQ(u.depthWrite, 1u);
  for (float c : u.color) EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(u.targets[1].clearFlags, 63u);
  EXPECT_EQ(u.targets[0].clearColor, 0u);
  EXPECT_EQ(u.targets[0].clearDepth, 1.0f);
  EXPECT_EQ(u.targets[0].clearStencil, 0);
  EXPECT_EQ(u.targets[0].clearSource, 0u);
}

TEST_F(CommitTest, Ortho2DMapsPixelsWithTheHalfPixelOffset) {
  Start();
  // The viewport is 800 × 600 here, so x scales by 2/800 and y by -2/600, which makes pixel y grow
  // downward. The extra 1/800 and 1/600 in the translation are the half-pixel offset.
  const Matrix4& m = *r->SetOrtho2D();
  EXPECT_FLOAT_EQ(m.m[0][0], 2.0f / 800);
  EXPECT_FLOAT_EQ(m.m[1][1], -2.0f / 600);
  EXPECT_FLOAT_EQ(m.m[2][2], -1.0f);
  EXPECT_FLOAT_EQ(m.m[3][0], -1.0f - 1.0f / 800);
  EXPECT_FLOAT_EQ(m.m[3][1], 1.0f + 1.0f / 600);
  EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
  EXPECT_FLOAT_EQ(m.m[0][1], 0.0f);
  // Rebuilt for the viewport of the moment.
  r->SetViewport(0, 0, 400, 300);
  EXPECT_FLOAT_EQ(r->SetOrtho2D()->m[0][0], 2.0f / 400);
}

}  // namespace
}  // namespace renderer_test
