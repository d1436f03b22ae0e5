// Whole scenes drawn by the software device, each checked by properties of
// its own and against its golden picture.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3d9soft/tests/soft_scene.h"
#include "testkit/d3d9_record.h"

namespace {

using softtest::ColorVertex;
using softtest::CountColor;
using softtest::FloatBits;
using softtest::MatchesGolden;

class SoftScenes : public softtest::SoftScene {
 protected:
  // No drawing state was reported unsupported and the recorder saw no faults.
  void ExpectClean() {
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    EXPECT_TRUE(testkit::D3D9NoFaults());
  }
};

// One 8-bit channel of a colour: shift 16 is red, 8 is green, 0 is blue.
int Channel(D3DCOLOR c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

TEST_F(SoftScenes, FlatTriangleCoversExactlyThePixelsInsideByTheTopLeftRule) {
  Start();
  // The triangle covers the upper-left half of the target, with its long edge running from top
  // right to bottom left.
  Draw(D3DPT_TRIANGLELIST, {{-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}, {-1, -1, 0.5f, 0xFFFFFFFF}});
  const d3d9record::Image& frame = Finish();
  size_t wrong = 0;
  for (UINT y = 0; y < 64; ++y)
    for (UINT x = 0; x < 64; ++x) wrong += ((frame.At(x, y) & 0xFFFFFF) == 0xFFFFFF) != (x + y <= 62);
  // Pixels with x + y ≤ 62 number 1 + 2 + … + 63 = 63·64/2 = 2016.
  EXPECT_EQ(CountColor(frame, 0xFFFFFF), 2016u);
  EXPECT_EQ(wrong, 0u);
  EXPECT_TRUE(MatchesGolden(frame, "flat_triangle"));
  ExpectClean();
}

// Shared edges are covered exactly once whatever the primitive type, also
// when they fall between pixel centres at an angle.
TEST_F(SoftScenes, SharedEdgesAreCoveredOnceWithoutGaps) {
  // Blending with ONE and ONE adds onto the black clear. A pixel drawn once reads 0x010101 and one
  // drawn twice reads 0x020202, which exposes double cover.
  const D3DCOLOR one = 0x01010101;
  struct Case {
    const char* name;
    D3DPRIMITIVETYPE type;
    std::vector<ColorVertex> vertices;
    size_t covered;  // 0: the whole target
  };
  const std::vector<Case> cases = {
      {"list", D3DPT_TRIANGLELIST, SoftScene::Quad(-1, -1, 1, 1, 0.5f, one), 0},
      {"strip", D3DPT_TRIANGLESTRIP, {{-1, 1, .5f, one}, {1, 1, .5f, one}, {-1, -1, .5f, one}, {1, -1, .5f, one}}, 0},
      {"fan", D3DPT_TRIANGLEFAN, {{-1, 1, .5f, one}, {1, 1, .5f, one}, {1, -1, .5f, one}, {-1, -1, .5f, one}}, 0},
      // A fan of eight slivers around an off-centre point.
      {"slivers", D3DPT_TRIANGLEFAN,
       {{0.013f, -0.071f, .5f, one}, {-0.9f, -0.9f, .5f, one}, {-0.9f, 0.03f, .5f, one}, {-0.9f, 0.9f, .5f, one},
        {0.11f, 0.9f, .5f, one}, {0.9f, 0.9f, .5f, one}, {0.9f, -0.17f, .5f, one}, {0.9f, -0.9f, .5f, one},
        {0.07f, -0.9f, .5f, one}, {-0.9f, -0.9f, .5f, one}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Draw(c.type, c.vertices);
    const d3d9record::Image& frame = Finish();
    EXPECT_EQ(CountColor(frame, 0x020202), 0u) << "double cover";
    if (std::string(c.name) == "slivers") {
      // The covered square's inside has no gap.
      size_t gaps = 0;
      // The slivers span -0.9 to 0.9 in clip space, about pixels 3.2 to 60.8, so the inset square
      // 4..59 lies wholly inside.
      for (UINT y = 4; y < 60; ++y)
        for (UINT x = 4; x < 60; ++x) gaps += (frame.At(x, y) & 0xFFFFFF) != 0x010101;
      EXPECT_EQ(gaps, 0u);
    } else {
      // The three full-target cases must hit every one of the 64·64 pixels exactly once.
      EXPECT_EQ(CountColor(frame, 0x010101), 64u * 64u);
    }
    ExpectClean();
    // Each case gets a new device from Start, so this one is released here rather than left to
    // TearDown.
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }
}

TEST_F(SoftScenes, DepthTestKeepsTheNearerTriangleUnlessDisabled) {
  for (const bool zEnabled : {true, false}) {
    SCOPED_TRACE(zEnabled);
    Start();
    device->SetRenderState(D3DRS_ZENABLE, zEnabled ? D3DZB_TRUE : D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Red at depth 0.3 covers pixel columns 0 to 48. Green, drawn later at depth 0.6, covers
    // columns 16 to 64. Column 32 lies in both, while columns 4 and 60 lie in only one.
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 0.5f, 1, 0.3f, 0xFFFF0000));
    Draw(D3DPT_TRIANGLELIST, Quad(-0.5f, -1, 1, 1, 0.6f, 0xFF00FF00));
    const d3d9record::Image& frame = Finish();
    EXPECT_EQ(frame.At(4, 32) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame.At(60, 32) & 0xFFFFFF, 0x00FF00u);
    // With depth on, the nearer red survives the later green. With depth off, the later draw wins.
    EXPECT_EQ(frame.At(32, 32) & 0xFFFFFF, zEnabled ? 0xFF0000u : 0x00FF00u);
    if (zEnabled) {
      EXPECT_TRUE(MatchesGolden(frame, "depth_overlap"));
    }
    ExpectClean();
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }
}

TEST_F(SoftScenes, CullModesDropFacesByTheirScreenWinding) {
  // Clockwise on screen: top left, top right, bottom left.
  const std::vector<ColorVertex> clockwise = {{-1, 1, .5f, ~0u}, {1, 1, .5f, ~0u}, {-1, -1, .5f, ~0u}};
  // The same triangle with its last two vertices swapped, which reverses its winding on screen.
  const std::vector<ColorVertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    DWORD cull;
    bool clockwiseDrawn, counterDrawn;
  };
  // CCW culling drops counter-clockwise faces, CW drops clockwise ones, and NONE keeps both.
  for (const Case& c : {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_NONE, true, true}}) {
    for (const bool isClockwise : {true, false}) {
      SCOPED_TRACE(std::to_string(c.cull) + (isClockwise ? " clockwise" : " counter-clockwise"));
      Start();
      device->SetRenderState(D3DRS_CULLMODE, c.cull);
      Draw(D3DPT_TRIANGLELIST, isClockwise ? clockwise : counter);
      const size_t drawn = CountColor(Finish(), 0xFFFFFF);
      // A drawn triangle covers the same 2016 pixels as the flat-triangle test.
      EXPECT_EQ(drawn, (isClockwise ? c.clockwiseDrawn : c.counterDrawn) ? 2016u : 0u);
      ExpectClean();
      device->Release();
      d3d->Release();
      device = nullptr;
      d3d = nullptr;
    }
  }
}

// Laid out in the order of D3DFVF_XYZ | D3DFVF_NORMAL.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
};

TEST_F(SoftScenes, DirectionalLightShadesByTheMaterial) {
  Start();
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DMATERIAL9 material = {};
  material.Diffuse = {1, 1, 1, 1};
  device->SetMaterial(&material);
  D3DLIGHT9 light = {};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.f, 0.5f, 0.25f, 1.f};
  // The light shines along +z onto normals pointing -z, so full diffuse applies. White material
  // times light (1, 0.5, 0.25) gives about 255, 127.5 and 63.75; the ranges allow either rounding.
  light.Direction = {0, 0, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  const LitVertex vertices[3] = {{-1, 1, .5f, 0, 0, -1}, {1, 1, .5f, 0, 0, -1}, {-1, -1, .5f, 0, 0, -1}};
  device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(LitVertex)), S_OK);
  const d3d9record::Image& frame = Finish();
  const D3DCOLOR c = frame.At(10, 10);
  EXPECT_EQ(Channel(c, 16), 255);
  EXPECT_GE(Channel(c, 8), 127);
  EXPECT_LE(Channel(c, 8), 128);
  EXPECT_GE(Channel(c, 0), 63);
  EXPECT_LE(Channel(c, 0), 64);
  // The material has no ambient or emissive part, and the corner at (63, 63) is outside the
  // triangle, so it stays black.
  EXPECT_EQ(frame.At(63, 63) & 0xFFFFFF, 0u);
  EXPECT_TRUE(MatchesGolden(frame, "lit_triangle"));
  ExpectClean();
}

// Laid out in the order of D3DFVF_XYZ | D3DFVF_TEX1.
struct TexVertex {
  float x, y, z;
  float u, v;
};

TEST_F(SoftScenes, CheckerTextureByAddressModeAndFilter) {
  struct Case {
    const char* name;
    DWORD address;
    DWORD filter;
    // Texel column (and row) of 16-pixel cell 0..3 for point sampling.
    int cells[4];
  };
  const Case cases[] = {
      {"checker_wrap", D3DTADDRESS_WRAP, D3DTEXF_POINT, {0, 1, 0, 1}},
      {"checker_clamp", D3DTADDRESS_CLAMP, D3DTEXF_POINT, {0, 1, 1, 1}},
      {"checker_mirror", D3DTADDRESS_MIRROR, D3DTEXF_POINT, {0, 1, 1, 0}},
      {"checker_wrap_linear", D3DTADDRESS_WRAP, D3DTEXF_LINEAR, {0, 1, 0, 1}},
  };
  // u and v run from 0 to 2 across 64 pixels, so each texel covers a 16-pixel cell. Wrap repeats
  // texels 0,1,0,1, clamp holds texel 1 past the edge, and mirror gives 0,1,1,0.
  const TexVertex quad[4] = {{-1, 1, .5f, 0, 0}, {1, 1, .5f, 2, 0}, {-1, -1, .5f, 0, 2}, {1, -1, .5f, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    // White on the diagonal, black off it.
    IDirect3DTexture9* checker = MakeTexture(2, 2, D3DFMT_A8R8G8B8,
                                             {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    device->SetTexture(0, checker);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexVertex)), S_OK);
    const d3d9record::Image& frame = Finish();
    if (c.filter == D3DTEXF_POINT) {
      size_t wrong = 0;
      for (UINT y = 0; y < 64; ++y) {
        for (UINT x = 0; x < 64; ++x) {
          // A point-sampled pixel is white when its column texel equals its row texel, which
          // matches the diagonal pattern of the texture.
          const bool white = c.cells[x / 16] == c.cells[y / 16];
          wrong += (frame.At(x, y) & 0xFFFFFF) != (white ? 0xFFFFFFu : 0u);
        }
      }
      EXPECT_EQ(wrong, 0u);
    } else {
      // Texel centres stay pure, cell edges blend.
      EXPECT_GE(Channel(frame.At(8, 8), 0), 240);
      EXPECT_LE(Channel(frame.At(24, 8), 0), 15);
      const int edge = Channel(frame.At(16, 8), 0);
      EXPECT_GT(edge, 100);
      EXPECT_LT(edge, 160);
    }
    EXPECT_TRUE(MatchesGolden(frame, c.name));
    ExpectClean();
    // The texture belongs to this case's device, so it is released before the device.
    checker->Release();
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }
}

TEST_F(SoftScenes, AlphaBlendMixesHalfRedOverBlue) {
  Start();
  // An opaque blue background, drawn before blending is switched on.
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFF0000FF));
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Red at alpha 0x80 over blue with SRCALPHA and INVSRCALPHA: red ≈ 128/255·255 and blue ≈
  // 127/255·255, each 127 or 128, and no green.
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0x80FF0000));
  const d3d9record::Image& frame = Finish();
  const D3DCOLOR c = frame.At(32, 32);
  EXPECT_GE(Channel(c, 16), 127);
  EXPECT_LE(Channel(c, 16), 128);
  EXPECT_EQ(Channel(c, 8), 0);
  EXPECT_GE(Channel(c, 0), 127);
  EXPECT_LE(Channel(c, 0), 128);
  // Every pixel carries the same blended colour, so no part of either quad was missed.
  EXPECT_EQ(CountColor(frame, c), 64u * 64u);
  ExpectClean();
}

TEST_F(SoftScenes, DebugLineIsOnePixelWideAcrossTheTarget) {
  Start();
  // A horizontal line at clip y = 0, from the left edge to the right edge.
  Draw(D3DPT_LINELIST, {{-1, 0, .5f, 0xFFFF0000}, {1, 0, .5f, 0xFFFF0000}});
  const d3d9record::Image& frame = Finish();
  EXPECT_EQ(CountColor(frame, 0xFF0000), 64u);
  // 64 is the "not found" value: no row at x = 0 was red.
  UINT row = 64;
  for (UINT y = 0; y < 64; ++y)
    if ((frame.At(0, y) & 0xFFFFFF) == 0xFF0000) row = y;
  ASSERT_LT(row, 64u);
  for (UINT x = 0; x < 64; ++x) EXPECT_EQ(frame.At(x, row) & 0xFFFFFF, 0xFF0000u) << x;
  EXPECT_TRUE(MatchesGolden(frame, "debug_line"));
  ExpectClean();
}

TEST_F(SoftScenes, LinearVertexFogFromNegativeCameraDepth) {
  Start();
  // Camera space looks down -z: the projection turns z = -0.5 into depth 0.5.
  D3DMATRIX projection = {};
  projection._11 = projection._22 = projection._44 = 1.f;
  // Flips z, so camera-space depth -0.5 maps to depth 0.5 and the quad falls between the near and
  // far planes.
  projection._33 = -1.f;
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // Float render states are passed as their bit patterns.
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.f));
  // Fog runs on camera-space z, which is negative here. With d = -0.5, (end - d)/(end - start) =
  // (-1 + 0.5)/(-1) = 0.5, half the black vertex colour and half the white fog.
  device->SetRenderState(D3DRS_FOGEND, FloatBits(-1.f));
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, -0.5f, 0xFF000000));
  const d3d9record::Image& frame = Finish();
  for (int shift : {0, 8, 16}) {
    EXPECT_GE(Channel(frame.At(20, 40), shift), 127);
    EXPECT_LE(Channel(frame.At(20, 40), shift), 128);
  }
  EXPECT_TRUE(MatchesGolden(frame, "linear_fog"));
  ExpectClean();
}

}  // namespace
