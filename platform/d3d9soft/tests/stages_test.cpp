// The software device's fixed-function stages, one table of cases each:
// texture operations and arguments, blending, alpha test, write mask,
// scissor, fill modes, point sizes, lighting, texture transforms and mip
// levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/d3d9soft/tests/soft_scene.h"
#include "testkit/d3d9_record.h"

namespace {

using softtest::ColorVertex;
using softtest::CountColor;
using softtest::FloatBits;

::testing::AssertionResult NearRgb(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 1) {
  // Checks the blue, green and red bytes at shifts 0, 8 and 16, and never looks at alpha. Each
  // channel may differ from the expected one by at most the tolerance. With the default of 1, 0x7F
  // against 0x80 passes and 0x7E against 0x80 fails.
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>(actual >> shift & 0xFF), e = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[64];
      // The failure message shows only the low 24 bits of each colour, matching the channels that
      // were compared.
      std::snprintf(text, sizeof text, "0x%06X against 0x%06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// Adds one teardown step to the shared scene fixture. Every case in this file calls Start, draws,
// reads the frame with Finish and then calls Restart, so several cases can run inside one test.
class SoftStages : public softtest::SoftScene {
 protected:
  // Before letting go of the objects, checks that the case produced no unsupported-feature reports
  // and no recorded D3D9 faults. A case that expects reports must therefore clear them before it
  // calls this.
  void Restart() {
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    EXPECT_TRUE(testkit::D3D9NoFaults());
    // The device is released before the Direct3D object that created it. Both pointers are then
    // nulled, so a second Restart does not release them again.
    if (device) device->Release();
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }
};

// Stage 0 takes the texture factor or a modified form of it as argument 1 and the diffuse colour
// as argument 2, and each case checks one colour operation or argument modifier.
TEST_F(SoftStages, TextureOperationsCombineFactorAndDiffuse) {
  // Diffuse is alpha 0x80 with RGB (0x40, 0x80, 0xC0), and the factor is alpha 0x40 with RGB
  // (0x80, 0x40, 0x20).
  const D3DCOLOR diffuse = 0x804080C0, factor = 0x40804020;
  struct Case {
    const char* name;
    DWORD op, arg1;
    D3DCOLOR expected;
  };
  // Worked examples from the channels above. MODULATE gives 0x80*0x40/255 ≈ 0x20, 0x40*0x80/255 ≈
  // 0x20 and 0x20*0xC0/255 ≈ 0x18. SUBTRACT clamps the negative green and blue results to 0.
  // BLENDFACTORALPHA uses the factor alpha 0.25: 0.25*0x80 + 0.75*0x40 = 0x50.
  const Case cases[] = {
      {"SELECTARG1", D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0x804020},
      {"SELECTARG2", D3DTOP_SELECTARG2, D3DTA_TFACTOR, 0x4080C0},
      {"MODULATE", D3DTOP_MODULATE, D3DTA_TFACTOR, 0x202018},
      {"MODULATE2X", D3DTOP_MODULATE2X, D3DTA_TFACTOR, 0x404030},
      {"MODULATE4X", D3DTOP_MODULATE4X, D3DTA_TFACTOR, 0x808060},
      {"ADD", D3DTOP_ADD, D3DTA_TFACTOR, 0xC0C0E0},
      {"ADDSIGNED", D3DTOP_ADDSIGNED, D3DTA_TFACTOR, 0x404060},
      {"SUBTRACT", D3DTOP_SUBTRACT, D3DTA_TFACTOR, 0x400000},
      {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TFACTOR, 0x606070},
      {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, D3DTA_TFACTOR, 0x507098},
      {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA, D3DTA_TFACTOR, 0x606070},
      {"DISABLE", D3DTOP_DISABLE, D3DTA_TFACTOR, 0x4080C0},
      {"COMPLEMENT", D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT, 0x7FBFDF},
      {"ALPHAREPLICATE", D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE, 0x404040},
      {"SPECULAR", D3DTOP_SELECTARG1, D3DTA_SPECULAR, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own 4 x 4 target, so no stage state carries over from the previous case.
    Start(4, 4);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, diffuse));
    // Pixel (1, 1) lies inside the full-screen quad, so it shows the stage result for a fragment
    // away from any edge.
    EXPECT_TRUE(NearRgb(Finish().At(1, 1), c.expected));
    Restart();
  }
}

// The operations beyond the basic ones, with argument 1 the factor, 2 the
// diffuse colour and 0 as given; stage 0 has a texture 0xC0FF8000. Expected
// colours from each operation's definition.
TEST_F(SoftStages, EveryOtherOperationByItsDefinition) {
  // The same diffuse and factor colours as in the test above, so the arithmetic in each case's
  // comment uses the same channels.
  const D3DCOLOR diffuse = 0x804080C0, factor = 0x40804020;
  const DWORD inverseDiffuse = D3DTA_DIFFUSE | D3DTA_COMPLEMENT;
  struct Case {
    const char* name;
    DWORD op, arg0, arg1, arg2;
    bool nextTexture;   // stage 1 has a texture 0xFF808080 and passes the current colour on
    bool blendByAlpha;  // the result drawn with SRCALPHA, ZERO blending; alpha op SELECTARG2
    D3DCOLOR expected;
  };
  // Worked example for ADDSIGNED2X on red: 0x80 + 0x40 = 192, then 192 - 127.5 = 64.5, doubled to
  // 129 = 0x81. On blue, 0x20 + 0xC0 = 224 gives 2 * 96.5 = 193 = 0xC1.
  const Case cases[] = {
      // 2 (a1 + a2 - 0.5)
      {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, false, 0x8181C1},
      // a1 + a2 - a1 a2
      {"ADDSMOOTH", D3DTOP_ADDSMOOTH, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, false, 0xA0A0C8},
      // a1 + a2 (1 - texture alpha)
      {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, false, 0x90604F},
      // a1 times the next stage's texture
      {"PREMODULATE", D3DTOP_PREMODULATE, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, true, false, 0x402010},
      // a1.rgb + a1.a a2.rgb
      {"MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, false,
       0x906050},
      // a1.rgb a2.rgb + a1.a
      {"MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, false,
       0x606058},
      // (1 - a1.a) a2.rgb + a1.rgb
      {"MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, false,
       false, 0xB0A0B0},
      // (1 - a1.rgb) a2.rgb + a1.a
      {"MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA, 0, D3DTA_TFACTOR, D3DTA_DIFFUSE, false,
       false, 0x60A0E8},
      // 4 sum((a1 - 0.5)(a2 - 0.5)) in every channel
      {"DOTPRODUCT3", D3DTOP_DOTPRODUCT3, 0, D3DTA_TFACTOR, D3DTA_TEXTURE, false, false, 0xC0C0C0},
      // ... alpha too, whatever the alpha operation: 0.81 x 0.81
      {"DOTPRODUCT3 alpha", D3DTOP_DOTPRODUCT3, 0, D3DTA_TFACTOR, D3DTA_TFACTOR, false, true, 0xA7A7A7},
      // a0 + a1 a2
      {"MULTIPLYADD", D3DTOP_MULTIPLYADD, inverseDiffuse, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, false, 0xDF9F57},
      // a0 a1 + (1 - a0) a2
      {"LERP", D3DTOP_LERP, inverseDiffuse, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, false, 0x706098},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(4, 4);
    // Bytes are given in memory order B, G, R, A, so {0x00, 0x80, 0xFF, 0xC0} is the texel
    // 0xC0FF8000 and its alpha is about 0.75.
    IDirect3DTexture9* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0x00, 0x80, 0xFF, 0xC0});
    // Grey at half intensity is what PREMODULATE multiplies by: 0x80 * 0.5 ≈ 0x40 on red, which is
    // how 0x402010 follows from the factor.
    IDirect3DTexture9* next = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0x80, 0x80, 0x80, 0xFF});
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device->SetTextureStageState(0, D3DTSS_COLORARG0, c.arg0);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    // Stage 1 only passes CURRENT on, colour and alpha both, so the frame shows stage 0's result
    // as modified by the texture bound to stage 1.
    if (c.nextTexture) {
      device->SetTexture(1, next);
      device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
      device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    }
    // Alpha cannot be read from the frame directly, so it is shown through blending. For
    // DOTPRODUCT3 the factor with itself gives 4 * (0.002² + 0.249² + 0.375²) ≈ 0.81. With
    // SRCALPHA against ZERO the pixel is 0.81 * 0.81 * 255 ≈ 0xA7.
    if (c.blendByAlpha) {
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    }
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, diffuse));
    // The tolerance is 3 rather than 1 because several of these operations chain two or three
    // rounded steps, for example DOTPRODUCT3's subtractions, products and factor of four.
    EXPECT_TRUE(NearRgb(Finish().At(1, 1), c.expected, 3));
    texture->Release();
    next->Release();
    Restart();
  }
}

// The capabilities name exactly what the stages draw: every claimed
// operation draws without a report, the bump-mapping ones are not claimed,
// and the TEMP register is.
TEST_F(SoftStages, ClaimedOperationsAreDrawn) {
  Start(4, 4);
  D3DCAPS9 caps = {};
  ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
  // The two bump-mapping operations must not appear among the claimed ones.
  EXPECT_EQ(caps.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE), 0u);
  // Only the 26 bits for DISABLE through LERP may be set, so the capabilities claim no operation
  // beyond those the loop below can test.
  EXPECT_EQ(caps.TextureOpCaps & ~0x03FFFFFFu, 0u);
  EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP, 0u);
  IDirect3DTexture9* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0x00, 0x80, 0xFF, 0xC0});
  device->SetTexture(0, texture);
  device->SetTexture(1, texture);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  int claimed = 0;
  // Walks SELECTARG1 through LERP, 25 operations. The capability bit of an operation is bit (op -
  // 1), so SELECTARG1 (2) is bit 1.
  for (DWORD op = D3DTOP_DISABLE + 1; op <= D3DTOP_LERP; ++op) {
    if (!(caps.TextureOpCaps & (1u << (op - 1)))) continue;
    SCOPED_TRACE(op);
    ++claimed;
    device->SetTextureStageState(0, D3DTSS_COLOROP, op);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    // Argument 0 reads TEMP, so the three-argument operations MULTIPLYADD and LERP also exercise
    // the TEMP register that the capabilities claim.
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TEMP);
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFF808080));
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
  }
  // Removing the two bump-mapping operations from the 25 leaves 23, so this fails if any other
  // operation goes unclaimed.
  EXPECT_EQ(claimed, 23);
  texture->Release();
  Restart();
}

// Stage 0 selects the factor into CURRENT or TEMP (RESULTARG); TEMP leaves
// CURRENT the diffuse colour for the later stages.
TEST_F(SoftStages, LaterStagesReadTheCurrentResultOrTemp) {
  struct Case {
    const char* name;
    DWORD result, arg2;
    bool addTemp;  // stage 2 adds TEMP
    D3DCOLOR expected;
  };
  // In the TEMP case, stage 0 writes the factor to TEMP and CURRENT stays diffuse. Stage 1 then
  // gives diffuse x factor = 0x202018, and stage 2 adds TEMP: 0x20 + 0x80, 0x20 + 0x40, 0x18 +
  // 0x20 = 0xA06038.
  const Case cases[] = {
      {"current: factor x diffuse", D3DTA_CURRENT, D3DTA_DIFFUSE, false, 0x202018},
      {"temp: diffuse x factor + factor", D3DTA_TEMP, D3DTA_TEMP, true, 0xA06038},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(4, 4);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40804020);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    // RESULTARG chooses which register receives stage 0's output, and that choice is the only
    // thing the two cases change at stage 0.
    device->SetTextureStageState(0, D3DTSS_RESULTARG, c.result);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, c.arg2);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    if (c.addTemp) {
      device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
      device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
      device->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_TEMP);
    }
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0x804080C0));
    EXPECT_TRUE(NearRgb(Finish().At(1, 1), c.expected));
    Restart();
  }
}

TEST_F(SoftStages, BlendFactorsAndOperations) {
  // The destination is cleared to alpha 0.5 with RGB 0x40 in each channel. The source is alpha
  // 0.25 with RGB (0xC0, 0x80, 0x00).
  const D3DCOLOR dest = 0x80404040, source = 0x40C08000;
  struct Case {
    const char* name;
    DWORD op, src, dst;
    D3DCOLOR expected;
  };
  // Worked example for "source alpha": 0.25 * 0xC0 + 0.75 * 0x40 = 0x60 on red, and 0.25 * 0 +
  // 0.75 * 0x40 = 0x30 on blue. SRCALPHASAT uses min(0.25, 1 - 0.5) = 0.25. MIN and MAX ignore
  // their factors and compare the colours channel by channel.
  const Case cases[] = {
      {"one zero", D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO, 0xC08000},
      {"zero one", D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ONE, 0x404040},
      {"source alpha", D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x605030},
      {"dest alpha", D3DBLENDOP_ADD, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, 0x806020},
      {"source colour", D3DBLENDOP_ADD, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, 0xA06040},
      {"dest colour", D3DBLENDOP_ADD, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0x302000},
      {"inverse dest colour", D3DBLENDOP_ADD, D3DBLEND_INVDESTCOLOR, D3DBLEND_ONE, 0xD0A040},
      {"saturated alpha", D3DBLENDOP_ADD, D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, 0x706040},
      {"subtract", D3DBLENDOP_SUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE, 0x804000},
      {"reverse subtract", D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, D3DBLEND_ONE, 0x000040},
      {"min", D3DBLENDOP_MIN, D3DBLEND_ZERO, D3DBLEND_ZERO, 0x404000},
      {"max", D3DBLENDOP_MAX, D3DBLEND_ZERO, D3DBLEND_ZERO, 0xC08040},
      // D3DRS_BLENDFACTOR (1, 0.25, 0) and its inverse
      {"blend factor", D3DBLENDOP_ADD, D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, 0xC05040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(4, 4);
    // The clear must come before the draw, because every case reads the destination colour, its
    // alpha, or both.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, dest, 1.f, 0);
    // Set in every case but read only by the blend-factor case. Its red 0xFF, green 0x40 and blue
    // 0x00 are the (1, 0.25, 0) of that case's comment.
    device->SetRenderState(D3DRS_BLENDFACTOR, 0x80FF4000);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_BLENDOP, c.op);
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, source));
    // The tolerance is 2 because each factor and product is rounded per channel.
    EXPECT_TRUE(NearRgb(Finish().At(1, 1), c.expected, 2));
    Restart();
  }
}

// The capabilities claim only what a draw does: every claimed blend factor
// and filter draws without a report, anisotropic filtering, linear mip
// filtering and sRGB are not claimed.
TEST_F(SoftStages, ClaimedBlendFactorsAndFiltersAreDrawn) {
  Start(4, 4);
  D3DCAPS9 caps = {};
  ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
  // 0x27FF sets bits 0 to 10, which are ZERO (value 1) to SRCALPHASAT (value 11), plus bit 13 for
  // BLENDFACTOR (value 14).
  EXPECT_EQ(caps.SrcBlendCaps, 0x27FFu);  // ZERO to SRCALPHASAT, BLENDFACTOR
  EXPECT_EQ(caps.DestBlendCaps, 0x27FFu);
  EXPECT_EQ(caps.TextureFilterCaps, D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                                        D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR);
  EXPECT_EQ(caps.MaxAnisotropy, 1u);
  // 63 is WRAP, MIRROR, CLAMP, BORDER, INDEPENDENTUV and MIRRORONCE, the six address capabilities
  // used by the address-mode test below.
  EXPECT_EQ(caps.TextureAddressCaps, 63u);
  // sRGB reading and writing must be refused for the texture format, so no sRGB conversion is
  // claimed.
  for (DWORD usage : {D3DUSAGE_QUERY_SRGBREAD, D3DUSAGE_QUERY_SRGBWRITE})
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // A blend-factor value is its capability bit plus one: bit 0 is ZERO (1), and bit 10 is
  // SRCALPHASAT (11).
  for (DWORD bit = 0; bit < 32; ++bit) {
    if (!(caps.SrcBlendCaps & (1u << bit))) continue;
    // BLENDFACTOR (bit 13) stands for both blend-factor values.
    const std::vector<DWORD> factors =
        bit == 13 ? std::vector<DWORD>{D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR} : std::vector<DWORD>{bit + 1};
    for (DWORD factor : factors) {
      SCOPED_TRACE(factor);
      device->SetRenderState(D3DRS_SRCBLEND, factor);
      device->SetRenderState(D3DRS_DESTBLEND, factor);
      Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFF808080));
      EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    }
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // 64 bytes make sixteen 4 x 4 texels of 0x80 each, and the texture has two levels, so mip
  // filtering has a level to choose.
  IDirect3DTexture9* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, std::vector<BYTE>(64, 0x80), 2);
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  struct Filter {
    DWORD claim;
    D3DSAMPLERSTATETYPE state;
    DWORD value;
  } filters[] = {{D3DPTFILTERCAPS_MINFPOINT, D3DSAMP_MINFILTER, D3DTEXF_POINT},
                 {D3DPTFILTERCAPS_MINFLINEAR, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                 {D3DPTFILTERCAPS_MINFANISOTROPIC, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
                 {D3DPTFILTERCAPS_MAGFPOINT, D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                 {D3DPTFILTERCAPS_MAGFLINEAR, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                 {D3DPTFILTERCAPS_MAGFANISOTROPIC, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC},
                 {D3DPTFILTERCAPS_MIPFPOINT, D3DSAMP_MIPFILTER, D3DTEXF_POINT},
                 {D3DPTFILTERCAPS_MIPFLINEAR, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}};
  for (const Filter& f : filters) {
    SCOPED_TRACE(f.claim);
    // Reports are cleared before each filter, so the count reflects this draw only.
    d3d9soft::ClearUnsupported();
    device->SetSamplerState(0, f.state, f.value);
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFF808080));
    // Drawn as claimed, or reported when not claimed.
    EXPECT_EQ(d3d9soft::UnsupportedCount() == 0, (caps.TextureFilterCaps & f.claim) != 0);
    // The state is set back to POINT, so a refused filter does not affect the following entries.
    device->SetSamplerState(0, f.state, D3DTEXF_POINT);
  }
  // Unclaimed filters leave reports behind, and Restart expects none, so they are cleared first.
  d3d9soft::ClearUnsupported();
  texture->Release();
  Restart();
}

// Each address mode on a row of four texels A B C D, u from -2 to 2 over 16
// pixels (texel indices -8 to 7), through the general path (SELECTARG1) and
// the specialised one (MODULATE by white diffuse).
TEST_F(SoftStages, AddressModesAsNativeDocumentsThem) {
  // Each texel is fully opaque. The border colour differs from all four texels, so every pixel can
  // be labelled without doubt.
  const D3DCOLOR texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  const D3DCOLOR border = 0xFF00FFFF;
  struct Case {
    const char* name;
    DWORD mode;
    const char* expected;  // per pixel: A to D, or X for the border colour
  } cases[] = {
      {"WRAP", D3DTADDRESS_WRAP, "ABCDABCDABCDABCD"},
      {"MIRROR", D3DTADDRESS_MIRROR, "ABCDDCBAABCDDCBA"},
      {"CLAMP", D3DTADDRESS_CLAMP, "AAAAAAAAABCDDDDD"},
      {"BORDER", D3DTADDRESS_BORDER, "XXXXXXXXABCDXXXX"},
      {"MIRRORONCE", D3DTADDRESS_MIRRORONCE, "DDDDDCBAABCDDDDD"},
  };
  // Packs each colour low byte first, B, G, R, A, in the same memory order that MakeTexture is
  // given elsewhere in this file.
  std::vector<BYTE> bytes;
  for (D3DCOLOR c : texels)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<BYTE>(c >> (8 * b)));
  for (const Case& c : cases) {
    for (const DWORD op : {D3DTOP_SELECTARG1, D3DTOP_MODULATE}) {
      SCOPED_TRACE(std::string(c.name) + (op == D3DTOP_MODULATE ? " modulated" : ""));
      // The target is 16 pixels wide, one per step of 0.25 in u, which is one texel of the 4-texel
      // row.
      Start(16, 2, D3DFMT_X8R8G8B8);
      IDirect3DTexture9* texture = MakeTexture(4, 1, D3DFMT_A8R8G8B8, bytes);
      device->SetTexture(0, texture);
      device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
      device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);  // U and V apart
      device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, border);
      device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
      device->SetTextureStageState(0, D3DTSS_COLOROP, op);
      device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      // U runs from -2 to 2 across the quad. V stays at 0.5, which lies inside the single row, so
      // only the U address mode shapes the result.
      struct Vertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v;
      } quad[4] = {{-1, 1, .5f, 0xFFFFFFFF, -2, 0.5f},
                   {1, 1, .5f, 0xFFFFFFFF, 2, 0.5f},
                   {-1, -1, .5f, 0xFFFFFFFF, -2, 0.5f},
                   {1, -1, .5f, 0xFFFFFFFF, 2, 0.5f}};
      device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), S_OK);
      const d3d9record::Image& frame = Finish();
      std::string shown;
      // Pixel x samples texel index x - 8. Pixel 0 has its centre at u = -2 + 0.5/4, and u * 4 =
      // -7.5 falls in index -8. WRAP maps -8 to A, and CLAMP keeps it at A.
      for (UINT x = 0; x < 16; ++x) {
        const D3DCOLOR rgb = frame.At(x, 0) & 0xFFFFFF;
        char letter = '?';
        for (int i = 0; i < 4; ++i)
          if (rgb == (texels[i] & 0xFFFFFF)) letter = static_cast<char>('A' + i);
        // Checked after the texels, so a border match overrides any earlier letter. A colour that
        // matches nothing shows as '?'.
        if (rgb == (border & 0xFFFFFF)) letter = 'X';
        shown += letter;
      }
      EXPECT_EQ(shown, c.expected);
      texture->Release();
      Restart();
    }
  }
}

TEST_F(SoftStages, AlphaTestComparesWithTheReference) {
  struct Case {
    DWORD func;
    bool passes;  // alpha 0x80 against reference 0x80
  };
  // Alpha 0x80 equals the reference, so only functions that accept equality pass.
  const Case cases[] = {{D3DCMP_NEVER, false}, {D3DCMP_LESS, false},   {D3DCMP_EQUAL, true},
                        {D3DCMP_LESSEQUAL, true}, {D3DCMP_GREATER, false}, {D3DCMP_NOTEQUAL, false},
                        {D3DCMP_GREATEREQUAL, true}, {D3DCMP_ALWAYS, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.func);
    Start(4, 4);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0x80FFFFFF));
    // A passing pixel is white. A failing one is expected to stay black, so a rejected fragment
    // must write nothing.
    EXPECT_EQ(Finish().At(1, 1) & 0xFFFFFF, c.passes ? 0xFFFFFFu : 0u);
    Restart();
  }
}

TEST_F(SoftStages, WriteMaskAndScissorLimitWhatIsWritten) {
  Start();
  device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  // The right and bottom edges are exclusive: columns 8 to 23 and rows 8 to 39 give 16 x 32
  // pixels.
  const RECT scissor = {8, 8, 24, 40};
  device->SetScissorRect(&scissor);
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFFFFFFFF));
  const d3d9record::Image& frame = Finish();
  // Only the red channel is written over the white quad, so every written pixel reads 0xFF0000 and
  // the count equals the scissor area.
  EXPECT_EQ(CountColor(frame, 0xFF0000), 16u * 32u);
  EXPECT_EQ(frame.At(8, 8) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame.At(23, 39) & 0xFFFFFF, 0xFF0000u);
  // Column 24 is the first one outside the scissor, so it must stay black.
  EXPECT_EQ(frame.At(24, 39) & 0xFFFFFF, 0u);
  Restart();
}

TEST_F(SoftStages, FillModesDrawEdgesOrCorners) {
  struct Case {
    DWORD fill;
    size_t atLeast, atMost;
  };
  // The solid count of 48 x 48 matches a 64-pixel target side. For wireframe, four edges plus a
  // diagonal of about 46 to 48 pixels each set the bounds. For point fill, the quad's distinct
  // corners fall between 3 and 6 pixels.
  for (const Case& c : {Case{D3DFILL_SOLID, 48u * 48u, 48u * 48u}, Case{D3DFILL_WIREFRAME, 4 * 46u, 5 * 48u},
                        Case{D3DFILL_POINT, 3u, 6u}}) {
    SCOPED_TRACE(c.fill);
    Start();
    device->SetRenderState(D3DRS_FILLMODE, c.fill);
    Draw(D3DPT_TRIANGLELIST, Quad(-0.75f, -0.75f, 0.75f, 0.75f, .5f, 0xFFFFFFFF));
    const d3d9record::Image& frame = Finish();
    const size_t drawn = CountColor(frame, 0xFFFFFF);
    EXPECT_GE(drawn, c.atLeast);
    EXPECT_LE(drawn, c.atMost);
    if (c.fill != D3DFILL_SOLID) {
      // Pixel (20, 30) lies inside the quad but off its edges and both diagonals, so it is drawn
      // only in solid mode.
      EXPECT_EQ(frame.At(20, 30) & 0xFFFFFF, 0u);
    }
    Restart();
  }
}

TEST_F(SoftStages, PointSizesAreSquaresClampedToOneToSixtyFour) {
  struct Case {
    float size;
    size_t pixels;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Size 4 gives a 4 x 4 square. 1000 is clamped to 64, which gives 64 x 64. Negative, NaN and
  // zero sizes all give a single pixel.
  for (const Case& c : {Case{4.f, 16u}, Case{1000.f, 64u * 64u}, Case{-5.f, 1u}, Case{nan, 1u}, Case{0.f, 1u}}) {
    SCOPED_TRACE(c.size);
    Start();
    // The render state takes a DWORD, so the float is passed as its bit pattern.
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(c.size));
    Draw(D3DPT_POINTLIST, {{0, 0, .5f, 0xFFFFFFFF}});
    EXPECT_EQ(CountColor(Finish(), 0xFFFFFF), c.pixels);
    Restart();
  }
}

// Sprites and point scale change points only: triangles and lines drawn with
// them on are drawn and not counted; a point list with them on is counted.
TEST_F(SoftStages, PointSpriteStatesCountOnlyForPointLists) {
  struct Case {
    D3DPRIMITIVETYPE type;
    std::vector<ColorVertex> vertices;
    unsigned unsupported;
  };
  // The point list expects 2 reports, which matches the two point states turned on. Triangles and
  // lines expect none, although the same states are on.
  const Case cases[] = {
      {D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFFFFFFFF), 0},
      {D3DPT_LINELIST, {{-1, 0, .5f, 0xFFFFFFFF}, {1, 0, .5f, 0xFFFFFFFF}}, 0},
      {D3DPT_POINTLIST, {{0, 0, .5f, 0xFFFFFFFF}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Start();
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    Draw(c.type, c.vertices);
    EXPECT_GT(CountColor(Finish(), 0xFFFFFF), 0u);
    // Whatever the count, the primitive must still be drawn, as the preceding check requires.
    EXPECT_EQ(d3d9soft::UnsupportedCount(), c.unsupported);
    d3d9soft::ClearUnsupported();
    Restart();
  }
}

// Field order is position, normal, then diffuse colour, the order that the FVF set in DrawLitPoint
// declares.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR color;
};

// A material of that diffuse colour (specular white, power 10), one light,
// then a 4-pixel point at the vertex.
void DrawLitPoint(IDirect3DDevice9* device, const D3DCOLORVALUE& diffuse, const D3DLIGHT9& light,
                  const LitVertex& vertex) {
  // The material is zeroed apart from the fields set here, so ambient and emissive add nothing to
  // the lit colour.
  D3DMATERIAL9 material = {};
  material.Diffuse = diffuse;
  material.Specular = {1, 1, 1, 1};
  material.Power = 10.f;
  device->SetMaterial(&material);
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  // A 4-pixel point on the 4 x 4 targets covers the pixel (2, 2) that the lighting tests read.
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(4.f));
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &vertex, sizeof(LitVertex)), S_OK);
}

TEST_F(SoftStages, LightsAttenuateAndTakeTheirColourSources) {
  struct Case {
    const char* name;
    D3DLIGHTTYPE type;
    float range, att0, att1, att2;
    DWORD diffuseSource;
    bool specular;
    D3DCOLOR expected;
  };
  // A point of the triangle 1.5 in front of the light, normal towards it.
  const Case cases[] = {
      {"constant", D3DLIGHT_POINT, 10.f, 1.f, 0.f, 0.f, D3DMCS_MATERIAL, false, 0xFFFFFF},
      {"linear", D3DLIGHT_POINT, 10.f, 0.f, 1.f, 0.f, D3DMCS_MATERIAL, false, 0xAAAAAA},
      {"quadratic", D3DLIGHT_POINT, 10.f, 0.f, 0.f, 1.f, D3DMCS_MATERIAL, false, 0x717171},
      {"out of range", D3DLIGHT_POINT, 1.f, 1.f, 0.f, 0.f, D3DMCS_MATERIAL, false, 0x000000},
      {"vertex colour", D3DLIGHT_DIRECTIONAL, 0.f, 0.f, 0.f, 0.f, D3DMCS_COLOR1, false, 0x336699},
      {"specular", D3DLIGHT_DIRECTIONAL, 0.f, 0.f, 0.f, 0.f, D3DMCS_MATERIAL, true, 0xFFFFFF},
  };
  // The vertex at z 0.5 is 1.5 from the light at z -1. Linear attenuation gives 1/1.5 → 0xAA.
  // Quadratic gives 1/2.25 → 0x71. A range of 1 is shorter than 1.5, so that case is black. In the
  // specular case, material diffuse 0.25 plus light specular 0.75 sums to white.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(4, 4);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // COLOR1 takes the diffuse colour from the vertex (0x336699) instead of the material. The
    // light faces the normal head on, so that colour appears unscaled.
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    D3DLIGHT9 light = {};
    light.Type = c.type;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {0.75f, 0.75f, 0.75f, 1};
    light.Position = {0, 0, -1};
    // Both light types use these fields: point lights use Position, Range and the attenuation
    // factors, and directional lights use Direction.
    light.Direction = {0, 0, 1};
    light.Range = c.range;
    light.Attenuation0 = c.att0, light.Attenuation1 = c.att1, light.Attenuation2 = c.att2;
    // The centre pixel lies at the point straight in front of the light.
    DrawLitPoint(device, c.specular ? D3DCOLORVALUE{0.25f, 0.25f, 0.25f, 1} : D3DCOLORVALUE{1, 1, 1, 1}, light,
                 {0, 0, .5f, 0, 0, -1, 0xFF336699});
    EXPECT_TRUE(NearRgb(Finish().At(2, 2), c.expected, 2));
    Restart();
  }
}

// Lighting cases where the fixed-function rules are easy to get wrong: the
// eye direction without a local viewer, and a world matrix whose last column
// is not (0, 0, 0, 1), which changes the normals' transform.
TEST_F(SoftStages, SpecularWithoutLocalViewerAndProjectiveWorld) {
  struct Case {
    const char* name;
    D3DLIGHTTYPE type;
    D3DVECTOR position;
    bool specular;
    float worldZColumn;  // world._34
    D3DCOLOR expected;
  };
  const Case cases[] = {
      // Half vector (0, 0, -1): full highlight.
      {"directional", D3DLIGHT_DIRECTIONAL, {0, 0, 0}, true, 0.f, 0xFFFFFF},
      // The light 45 degrees off the eye direction: cos(22.5)^10.
      {"point", D3DLIGHT_POINT, {.5f, 0, 0}, true, 0.f, 0x737373},
      // The inverse of the whole world-view matrix turns the normal to +z,
      // away from the light; its 3 x 3 part alone would not.
      {"projective world", D3DLIGHT_DIRECTIONAL, {0, 0, 0}, false, 4.f, 0x000000},
      {"affine world", D3DLIGHT_DIRECTIONAL, {0, 0, 0}, false, 0.f, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(4, 4);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    // An identity matrix moved 0.5 along z through _43. _34 sets the fourth column's z entry, and
    // a non-zero value there makes the world matrix projective.
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1.f;
    world._34 = c.worldZColumn;
    world._43 = .5f;
    device->SetTransform(D3DTS_WORLD, &world);
    D3DLIGHT9 light = {};
    light.Type = c.type;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {1, 1, 1, 1};
    light.Position = c.position;
    light.Direction = {0, 0, 1};
    light.Range = 100.f;
    light.Attenuation0 = 1.f;
    // At camera-space (0, 0, 0.5), facing the eye.
    DrawLitPoint(device, c.specular ? D3DCOLORVALUE{0, 0, 0, 1} : D3DCOLORVALUE{0, 0, 1, 1}, light,
                 {0, 0, 0, 0, 0, -1, 0xFFFFFFFF});
    // The material diffuse is black in the specular cases and blue in the others. The specular
    // cases therefore show only the highlight, and the others only the diffuse term.
    EXPECT_TRUE(NearRgb(Finish().At(2, 2), c.expected, 2));
    Restart();
  }
}

// Linear vertex fog: start equal to end fogs fully, on either side.
TEST_F(SoftStages, LinearFogWithStartAtEnd) {
  struct Case {
    float start, end;
    D3DCOLOR expected;
  };
  // With start 0 and end 1, the fog factor at depth 0.5 is (1 - 0.5) / (1 - 0) = 0.5, so half the
  // blue quad and half the red fog give 0x800080.
  const Case cases[] = {{5.f, 5.f, 0xFF0000}, {0.f, 0.f, 0xFF0000}, {0.f, 1.f, 0x800080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Start(4, 4);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(c.start));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(c.end));
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFF0000FF));
    EXPECT_TRUE(NearRgb(Finish().At(1, 1), c.expected, 2));
    Restart();
  }
}

// Position and one 2D texture coordinate, in the order D3DFVF_XYZ | D3DFVF_TEX1 declares.
struct TexVertex {
  float x, y, z;
  float u, v;
};

TEST_F(SoftStages, TextureMatrixAndMipLevels) {
  struct Case {
    const char* name;
    float uvScale;          // coordinates 0..uvScale over the target
    DWORD transformFlags;   // with a matrix that adds 0.5 to u through the third row
    DWORD mipFilter, maxMipLevel;
    D3DCOLOR expected;      // at pixel (0, 0)
  };
  // Levels: 4 x 4 red, 2 x 2 green, 1 x 1 blue; level 0's left half is red,
  // its right half yellow.
  const Case cases[] = {
      {"level 0", 1.f, D3DTTFF_DISABLE, D3DTEXF_POINT, 0, 0xFF0000},
      {"level 1", 32.f, D3DTTFF_DISABLE, D3DTEXF_POINT, 0, 0x00FF00},
      {"level 2", 64.f, D3DTTFF_DISABLE, D3DTEXF_POINT, 0, 0x0000FF},
      {"no mipmaps", 64.f, D3DTTFF_DISABLE, D3DTEXF_NONE, 0, 0xFFFF00},
      {"max level", 1.f, D3DTTFF_DISABLE, D3DTEXF_POINT, 1, 0x00FF00},
      {"matrix", 1.f, D3DTTFF_COUNT2, D3DTEXF_POINT, 0, 0xFFFF00},
  };
  // Across 64 pixels, a scale of 32 covers two level-0 texels per pixel, which selects level 1. A
  // scale of 64 covers four, which selects level 2. Without mipmaps, pixel (0, 0) samples u = 0.5,
  // which is texel 2 and yellow. The matrix case moves u from about 0 to 0.5, which also gives
  // yellow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    IDirect3DTexture9* texture = nullptr;
    // A managed texture with all three levels, 4 x 4 down to 1 x 1, so every level can be locked
    // and filled below.
    ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    const D3DCOLOR fills[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT level = 0; level < 3; ++level) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), S_OK);
      // Each level's side halves: 4, 2, 1. Rows are reached through the locked pitch, which may be
      // wider than side * 4 bytes.
      const UINT side = 4 >> level;
      for (UINT y = 0; y < side; ++y)
        for (UINT x = 0; x < side; ++x)
          reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
              level == 0 && x >= 2 ? 0xFFFFFF00 : fills[level];
      texture->UnlockRect(level);
    }
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxMipLevel);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.transformFlags);
    // The matrix is always set, but it applies only when the case's transform flags are COUNT2.
    // With DISABLE it leaves the coordinates unchanged.
    D3DMATRIX shift = {};
    shift._11 = shift._22 = shift._33 = shift._44 = 1.f;
    shift._31 = 0.5f;
    device->SetTransform(D3DTS_TEXTURE0, &shift);
    const float s = c.uvScale;
    // Corners run from (0, 0) at the top left to (s, s) at the bottom right, so pixel (0, 0) has
    // coordinates near zero.
    const TexVertex quad[4] = {{-1, 1, .5f, 0, 0}, {1, 1, .5f, s, 0}, {-1, -1, .5f, 0, s}, {1, -1, .5f, s, s}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexVertex)), S_OK);
    // Only pixel (0, 0) is checked, and it must match the expected colour exactly.
    EXPECT_EQ(Finish().At(0, 0) & 0xFFFFFF, c.expected);
    texture->Release();
    Restart();
  }
}

}  // namespace
