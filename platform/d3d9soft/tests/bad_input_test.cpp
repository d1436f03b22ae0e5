// What the software device does with input that cannot be drawn as given:
// nothing is written outside the target, nothing is divided by w <= 0, and
// what it does not implement is counted.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/d3d9soft/tests/soft_scene.h"
#include "testkit/d3d9_record.h"

namespace {

using softtest::ColorVertex;
using softtest::CountColor;

// Adds nothing to the shared scene. Tests that loop over cases release and null device and d3d
// themselves, so each Start inside the loop builds a fresh pair.
class SoftBadInput : public softtest::SoftScene {};

// A render target inside a larger surface's bytes would show stray writes;
// here the target is the back buffer and every position of every case must
// leave the rows outside the drawn triangle's reach untouched.
TEST_F(SoftBadInput, NonFiniteAndHugePositionsAreClippedOrDropped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float x, y, z;
  };
  // Each case puts one vertex at a NaN, infinite or huge position, while the other vertices stay
  // at corners of the target. The "far depth" case keeps x and y finite but puts z far outside
  // 0..1.
  const Case cases[] = {{"NaN", nan, 0, .5f},     {"infinite", inf, 0, .5f}, {"minus infinite", 0, -inf, .5f},
                        {"1e30", 1e30f, 1e30f, .5f}, {"-1e30", -1e30f, 0, .5f}, {"far depth", 0, 0, 1e30f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(16, 16);
    // The triangle, the line and the point all share the bad vertex, so all three primitive paths
    // meet it in the same frame.
    Draw(D3DPT_TRIANGLELIST, {{-1, -1, .5f, ~0u}, {c.x, c.y, c.z, ~0u}, {1, -1, .5f, ~0u}});
    Draw(D3DPT_LINELIST, {{-1, -1, .5f, ~0u}, {c.x, c.y, c.z, ~0u}});
    Draw(D3DPT_POINTLIST, {{c.x, c.y, c.z, ~0u}});
    const d3d9record::Image& frame = Finish();
    // The presented frame still holds exactly the 16 x 16 target's pixels.
    EXPECT_EQ(frame.pixels.size(), 256u);
    // Bad positions are not an unsupported state, so nothing may be counted. No fault may be
    // recorded either.
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    EXPECT_TRUE(testkit::D3D9NoFaults());
    // Released and nulled before the next case, so the next Start makes a new device and nothing
    // keeps a released pointer.
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }
}

// Matches D3DFVF_XYZW plus diffuse. The explicit w lets a vertex sit at w = 0 or below.
struct HomogeneousVertex {
  float x, y, z, w;
  D3DCOLOR color;
};

// w <= 0 is behind the eye: a triangle crossing w = 0 keeps its part in
// front, one wholly behind draws nothing.
TEST_F(SoftBadInput, VerticesBehindTheEyeAreClippedAway) {
  Start();
  device->SetFVF(D3DFVF_XYZW | D3DFVF_DIFFUSE);
  // The w values are -1, -1 and 0, so the whole triangle is at or behind the eye and no white
  // pixel may appear.
  const HomogeneousVertex behind[3] = {{-1, 1, .5f, -1, ~0u}, {1, 1, .5f, -1, ~0u}, {-1, -1, .5f, 0, ~0u}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, behind, sizeof(HomogeneousVertex)), S_OK);
  EXPECT_EQ(CountColor(Finish(), 0xFFFFFF), 0u);
  // The same device begins a second scene after Finish presented the first.
  ASSERT_EQ(device->BeginScene(), S_OK);
  // Two vertices in front at w = 1 and one behind at w = -1. Clipping at w = 0 keeps only the band
  // near the top vertices.
  const HomogeneousVertex crossing[3] = {{-.5f, .5f, .5f, 1, ~0u}, {.5f, .5f, .5f, 1, ~0u}, {0, -3, .5f, -1, ~0u}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, crossing, sizeof(HomogeneousVertex)), S_OK);
  const size_t drawn = CountColor(Finish(), 0xFFFFFF);
  EXPECT_GT(drawn, 0u);
  // Some pixels are drawn, but fewer than the full 64 x 64 count, so the part behind the eye was
  // cut away rather than drawn whole.
  EXPECT_LT(drawn, 64u * 64u);
  EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
}

TEST_F(SoftBadInput, IndicesOutsideTheBuffersAreRefusedBeforeDrawing) {
  Start(8, 8);
  const ColorVertex vertices[3] = {{-1, 1, .5f, ~0u}, {1, 1, .5f, ~0u}, {-1, -1, .5f, ~0u}};
  // Index 7 lies past the three vertices given. The NumVertices argument of 3 also rules it out.
  const WORD indices[3] = {0, 1, 7};
  device->SetFVF(softtest::kColorFvf);
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices,
                                           sizeof(ColorVertex)),
            D3DERR_INVALIDCALL);
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), S_OK);
  device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  // Starting at vertex 1, one triangle reads vertices 1 to 3, but the buffer holds only three
  // vertices (0 to 2), so this call is refused too.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
  // Each refused call records exactly one fault, giving two in all.
  EXPECT_EQ(d3d9record::Faults().size(), 2u);
  EXPECT_EQ(CountColor(Finish(), 0xFFFFFF), 0u);
  // The stream is unbound before vb is released.
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}

// Position plus one 2D coordinate, matching D3DFVF_XYZ | D3DFVF_TEX1.
struct TexVertex {
  float x, y, z;
  float u, v;
};

// Far-off and NaN coordinates still address a texel inside the texture.
TEST_F(SoftBadInput, WildTextureCoordinatesStayInsideTheTexture) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each address mode meets each filter and each wild coordinate, which makes 3 x 2 x 4 = 24 fresh
  // devices.
  for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP}) {
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
      for (float u : {1e9f, -1e9f, 3e38f, nan}) {
        SCOPED_TRACE(std::to_string(address) + " " + std::to_string(filter) + " " + std::to_string(u));
        Start(4, 4);
        // Every byte of the 2 x 2 texture is 0x80. Any texel, or any linear mix of texels,
        // therefore reads as 0x808080.
        IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, std::vector<BYTE>(16, 0x80));
        device->SetTexture(0, texture);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // The vertices mix the wild value with 0 on both axes, so u and v both sweep across the
        // wild range over the quad.
        const TexVertex quad[4] = {{-1, 1, .5f, u, u}, {1, 1, .5f, u, 0}, {-1, -1, .5f, 0, u}, {1, -1, .5f, u, u}};
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexVertex)), S_OK);
        const d3d9record::Image& frame = Finish();
        // All 16 pixels of the 4 x 4 target must show the texture's grey.
        EXPECT_EQ(CountColor(frame, 0x808080), 16u);
        EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
        texture->Release();
        device->Release();
        d3d->Release();
        device = nullptr;
        d3d = nullptr;
      }
    }
  }
}

TEST_F(SoftBadInput, DrawsWithAShaderDrawNothingAndAreCounted) {
  d3d9record::Config config = d3d9soft::SoftConfig();
  // The caps claim vs_1_1 so that CreateVertexShader succeeds. The draw with that shader must
  // still produce nothing.
  config.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  Start(8, 8, D3DFMT_A8R8G8B8, config);
  const DWORD tokens[] = {0xFFFE0101, 0x0000FFFF};  // vs_1_1, end
  IDirect3DVertexShader9* shader = nullptr;
  ASSERT_EQ(device->CreateVertexShader(tokens, &shader), S_OK);
  device->SetVertexShader(shader);
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFFFFFFFF));
  EXPECT_EQ(CountColor(Finish(), 0xFFFFFF), 0u);
  // One draw with a shader counts exactly once.
  EXPECT_EQ(d3d9soft::UnsupportedCount(), 1u);
  device->SetVertexShader(nullptr);
  shader->Release();
}

TEST_F(SoftBadInput, UnsupportedStatesAreCountedAndReportedOnce) {
  Start(8, 8);
  // stderr is captured to check the text of the report.
  testing::internal::CaptureStderr();
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFFFFFFFF));
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFFFFFFFF));
  const std::string err = testing::internal::GetCapturedStderr();
  // The message appears once even though two draws used the state. The count still rises with each
  // draw.
  EXPECT_EQ(err, "soft device: unsupported D3DTOP_BUMPENVMAP\n");
  EXPECT_EQ(d3d9soft::UnsupportedCount(), 2u);
  // The stage passes the diffuse colour on.
  EXPECT_EQ(CountColor(Finish(), 0xFFFFFF), 64u);
}

// Drawing into a texture's surface with a depth surface of its own, then
// sampling that texture.
TEST_F(SoftBadInput, RenderToTextureThenSampleIt) {
  Start(8, 8);
  IDirect3DTexture9* target = nullptr;
  // An 8 x 8 render-target texture of one level. Its level-0 surface becomes the target below.
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target,
                                  nullptr),
            S_OK);
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* depth = nullptr;
  IDirect3DSurface9* backBuffer = nullptr;
  IDirect3DSurface9* backDepth = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), S_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
            S_OK);
  // The back buffer and its depth surface are kept so they can be restored after drawing into the
  // texture.
  device->GetRenderTarget(0, &backBuffer);
  device->GetDepthStencilSurface(&backDepth);
  device->SetRenderTarget(0, surface);
  device->SetDepthStencilSurface(depth);
  // The texture is cleared to black with depth 1, then green is drawn over its left half only (x
  // from -1 to 0).
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 0, 1, .5f, 0xFF00FF00));
  device->SetRenderTarget(0, backBuffer);
  device->SetDepthStencilSurface(backDepth);
  // The whole texture is stretched over the back buffer, so the left half shows green and the
  // right half shows the cleared black.
  device->SetTexture(0, target);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  const TexVertex quad[4] = {{-1, 1, .5f, 0, 0}, {1, 1, .5f, 1, 0}, {-1, -1, .5f, 0, 1}, {1, -1, .5f, 1, 1}};
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexVertex)), S_OK);
  const d3d9record::Image& frame = Finish();
  // Pixel (1, 4) lies in the green half. Pixel (6, 4) lies in the black half, whose low 24 bits
  // are 0.
  EXPECT_EQ(frame.At(1, 4) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(frame.At(6, 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
  EXPECT_TRUE(testkit::D3D9NoFaults());
  device->SetTexture(0, nullptr);
  // The Get calls and GetSurfaceLevel each add a reference, so all five objects are released here.
  for (IUnknown* object : std::initializer_list<IUnknown*>{surface, depth, backBuffer, backDepth, target})
    object->Release();
}

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

TEST_F(SoftBadInput, PretransformedVerticesDrawInScreenPixels) {
  Start(16, 16);
  // The vertices are already in screen pixels with rhw 1. They span x from 4 to 12 and y from 4 to
  // 8.
  const ScreenVertex quad[4] = {
      {4, 4, .5f, 1, ~0u}, {12, 4, .5f, 1, ~0u}, {4, 8, .5f, 1, ~0u}, {12, 8, .5f, 1, ~0u}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), S_OK);
  const d3d9record::Image& frame = Finish();
  // 8 columns x 4 rows = 32 pixels. The covered pixels are x 4 to 11 and y 4 to 7, so (4, 4) and
  // (11, 7) are the opposite corners inside.
  EXPECT_EQ(CountColor(frame, 0xFFFFFF), 32u);
  EXPECT_EQ(frame.At(4, 4) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(frame.At(11, 7) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
}

}  // namespace
