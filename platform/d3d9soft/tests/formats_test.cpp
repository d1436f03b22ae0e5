// The formats the software device reads and draws into, and the vertex
// element types it fetches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/d3d9soft/tests/soft_scene.h"
#include "testkit/d3d9_record.h"

namespace {

using softtest::ColorVertex;

// Position plus one 2D texture coordinate, for D3DFVF_XYZ | D3DFVF_TEX1.
struct TexVertex {
  float x, y, z;
  float u, v;
};

// Strip order is top-left, top-right, bottom-left, bottom-right. With u and v running 0 to 1, the
// whole texture covers the whole target.
const TexVertex kQuad[4] = {{-1, 1, .5f, 0, 0}, {1, 1, .5f, 1, 0}, {-1, -1, .5f, 0, 1}, {1, -1, .5f, 1, 1}};

class SoftFormats : public softtest::SoftScene {
 protected:
  // Draws the whole target with the texture's colour and alpha.
  void DrawTextured(IDirect3DBaseTexture9* texture) {
    // Colour and alpha both select the texture, so each drawn pixel is the sampled texel
    // unchanged.
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(TexVertex)), S_OK);
  }
  // Ends a case inside a loop. It releases device before d3d, tolerates either being null, and
  // leaves both null for the next Start.
  void Restart() {
    if (device) device->Release();
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }
};

::testing::AssertionResult Near(D3DCOLOR actual, D3DCOLOR expected) {
  // Each of the four bytes may differ by at most 1 to allow for rounding. For example, 0x80
  // against 0x81 passes and 0x80 against 0x82 fails.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>(actual >> shift & 0xFF), e = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - e) > 1) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X against 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// The software device's configuration without its format answers, so that
// objects of formats it cannot use can be made.
d3d9record::Config AnyFormat() {
  d3d9record::Config config = d3d9soft::SoftConfig();
  // Without the format answers, objects of formats the device does not draw can be created. The
  // V8U8 texture and A2R10G10B10 target tests rely on this.
  config.checkDeviceFormat = nullptr;
  return config;
}

// Every 4 x 4 texel (one block) holds the first texel's code.
TEST_F(SoftFormats, TextureFormatsDecodeToTheirColours) {
  struct Case {
    const char* name;
    D3DFORMAT format;
    std::vector<BYTE> texel;  // one texel, or one block for DXT
    D3DCOLOR expected;
  };
  // Expected values are ARGB words. For A8R8G8B8 the texel bytes are stored blue, green, red,
  // alpha, so 30 20 10 80 gives 0x80102030. X8R8G8B8 ignores the stored alpha and presents 0xFF.
  const std::vector<Case> cases = {
      {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, 0x80102030},
      {"X8R8G8B8", D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xFF102030},
      {"R5G6B5", D3DFMT_R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
      {"X1R5G5B5", D3DFMT_X1R5G5B5, {0x1F, 0x00}, 0xFF0000FF},
      {"A1R5G5B5", D3DFMT_A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
      {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x00, 0x8F}, 0x88FF0000},
      {"L8", D3DFMT_L8, {0x40}, 0xFF404040},
      {"A8L8", D3DFMT_A8L8, {0x40, 0x80}, 0x80404040},
      {"A8", D3DFMT_A8, {0x80}, 0x80000000},
      {"DXT1", D3DFMT_DXT1, {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0xFFFF0000},
      {"DXT3", D3DFMT_DXT3, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0},
       0x88FF0000},
      {"DXT5", D3DFMT_DXT5, {0x80, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0x80FF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(8, 8);
    // One 8- or 16-byte block covers the whole 4 x 4 texture. Other formats repeat their one texel
    // 16 times.
    const bool block = c.texel.size() >= 8 && (c.format == D3DFMT_DXT1 || c.format == D3DFMT_DXT3 ||
                                               c.format == D3DFMT_DXT5);
    std::vector<BYTE> bytes;
    for (int i = 0; i < (block ? 1 : 16); ++i) bytes.insert(bytes.end(), c.texel.begin(), c.texel.end());
    IDirect3DTexture9* texture = MakeTexture(4, 4, c.format, bytes);
    DrawTextured(texture);
    const d3d9record::Image& frame = Finish();
    // Pixel (3, 3) of the 8 x 8 target is compared within Near's tolerance of one per channel.
    EXPECT_TRUE(Near(frame.At(3, 3), c.expected));
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    EXPECT_TRUE(testkit::D3D9NoFaults());
    texture->Release();
    Restart();
  }
}

// DXT texels as native Direct3D draws them: end points widened by repeating
// their high bits, DXT3 alpha n as n x 17.
TEST_F(SoftFormats, DxtTexelsDrawAsNative) {
  // For grey, the endpoint 0x8410 has red and blue 16 of 31 and green 32 of 63. Widening gives 16
  // << 3 | 16 >> 2 = 0x84 and 32 << 2 | 32 >> 4 = 0x82, hence 0xFF848284.
  const std::vector<BYTE> white = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, grey = {0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0};
  // Prepends the 8-byte alpha block to the 8-byte colour block, forming the 16-byte DXT3 or DXT5
  // block.
  const auto withAlpha = [](std::vector<BYTE> alpha, const std::vector<BYTE>& colour) {
    alpha.insert(alpha.end(), colour.begin(), colour.end());
    return alpha;
  };
  struct Case {
    const char* name;
    D3DFORMAT format;
    std::vector<BYTE> block;
    bool blendOverRed;
    D3DCOLOR expected;
  };
  const Case cases[] = {
      {"DXT1 white", D3DFMT_DXT1, white, false, 0xFFFFFFFF},
      {"DXT1 0x8410", D3DFMT_DXT1, grey, false, 0xFF848284},
      {"DXT3 white", D3DFMT_DXT3, withAlpha(std::vector<BYTE>(8, 0xFF), white), false, 0xFFFFFFFF},
      {"DXT3 alpha 0x5", D3DFMT_DXT3, withAlpha(std::vector<BYTE>(8, 0x55), white), false, 0x55FFFFFF},
      {"DXT5 white", D3DFMT_DXT5, withAlpha({0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, white), false, 0xFFFFFFFF},
      {"opaque white DXT3 over red", D3DFMT_DXT3, withAlpha(std::vector<BYTE>(8, 0xFF), white), true, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(8, 8);
    IDirect3DTexture9* texture = MakeTexture(4, 4, c.format, c.block);
    // An opaque texel blended with SRCALPHA and INVSRCALPHA over a red target must replace the red
    // entirely.
    if (c.blendOverRed) {
      ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.f, 0), S_OK);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    DrawTextured(texture);
    const D3DCOLOR drawn = Finish().At(3, 3);
    // In the blended case only the colour is compared, because the stored alpha comes from the
    // blend.
    EXPECT_EQ(c.blendOverRed ? drawn & 0xFFFFFF : drawn, c.blendOverRed ? c.expected & 0xFFFFFF : c.expected)
        << std::hex << drawn;
    texture->Release();
    Restart();
  }
}

// A texture whose contents change is sampled anew: the decoded copy of a
// block-compressed level does not outlive a lock.
TEST_F(SoftFormats, RelockedBlockTextureIsDecodedAgain) {
  Start(8, 8);
  std::vector<BYTE> red = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  IDirect3DTexture9* texture = MakeTexture(4, 4, D3DFMT_DXT1, red);
  DrawTextured(texture);
  D3DLOCKED_RECT locked;
  // Level 0's single block is overwritten with blue between the two draws. The second draw must
  // show blue rather than a decoding kept from the first.
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  const BYTE blue[8] = {0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0};
  std::memcpy(locked.pBits, blue, 8);
  ASSERT_EQ(texture->UnlockRect(0), S_OK);
  DrawTextured(texture);
  EXPECT_TRUE(Near(Finish().At(3, 3), 0xFF0000FF));
  texture->Release();
}

TEST_F(SoftFormats, UnreadableTextureSamplesOpaqueBlackAndIsCounted) {
  Start(8, 8, D3DFMT_A8R8G8B8, AnyFormat());
  // V8U8 can be created only because AnyFormat drops the format check. Sampling it gives opaque
  // black and at least one count.
  IDirect3DTexture9* texture = MakeTexture(4, 4, D3DFMT_V8U8, std::vector<BYTE>(32, 0x7F));
  DrawTextured(texture);
  EXPECT_EQ(Finish().At(3, 3), 0xFF000000u);
  EXPECT_GE(d3d9soft::UnsupportedCount(), 1u);
  texture->Release();
}

// The device answers for the formats it implements only.
TEST_F(SoftFormats, FormatAnswersNameOnlyWhatIsImplemented) {
  Start(8, 8);
  struct Case {
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    bool ok;
  };
  const Case cases[] = {
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, true},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A8L8, true},
      {0, D3DRTYPE_TEXTURE, D3DFMT_V8U8, false},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, false},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, true},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A1R5G5B5, false},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, true},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, false},
  };
  for (const Case& c : cases) {
    // The adapter format is X8R8G8B8. Each format the device does not implement must answer
    // D3DERR_NOTAVAILABLE.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
              c.ok ? S_OK : D3DERR_NOTAVAILABLE)
        << c.format;
  }
  D3DCAPS9 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
  // The caps report no shader versions, four simultaneous textures and a point size of 64.
  EXPECT_EQ(caps.VertexShaderVersion, 0u);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 4u);
  EXPECT_EQ(caps.MaxPointSize, 64.f);
  // The scene is ended without Finish because this test presents nothing.
  device->EndScene();
}

// Scratch resources are memory only (captures convert into them): any stored
// format; a texture the device would sample keeps to the answers above.
TEST_F(SoftFormats, ScratchResourcesTakeFormatsTheDeviceDoesNotDraw) {
  Start(8, 8);
  IDirect3DSurface9* surface = nullptr;
  // R8G8B8 is accepted in the scratch pool but refused in system memory.
  EXPECT_EQ(device->CreateOffscreenPlainSurface(16, 16, D3DFMT_R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr), S_OK);
  if (surface) surface->Release();
  surface = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(16, 16, D3DFMT_R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr),
            D3DERR_INVALIDCALL);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_V8U8, D3DPOOL_SCRATCH, &texture, nullptr), S_OK);
  if (texture) texture->Release();
  texture = nullptr;
  // The same V8U8 texture that is accepted as scratch is refused in the managed pool.
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &texture, nullptr), D3DERR_INVALIDCALL);
  device->EndScene();
}

TEST_F(SoftFormats, RenderTargetFormatsStoreTheDrawnColour) {
  struct Case {
    D3DFORMAT format;
    D3DCOLOR expected;  // as presented
  };
  // R5G6B5 drops low bits. For example, 0x33 becomes 6 of 31, and repeating the high bits gives
  // 0x31. Likewise 0x66 becomes 0x65 and 0x99 becomes 0x9C. X8R8G8B8 presents alpha as 0xFF.
  for (const Case& c : {Case{D3DFMT_A8R8G8B8, 0x80336699}, Case{D3DFMT_X8R8G8B8, 0xFF336699},
                        Case{D3DFMT_R5G6B5, 0xFF31659C}}) {
    SCOPED_TRACE(c.format);
    Start(8, 8, c.format);
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0x80336699));
    EXPECT_TRUE(Near(Finish().At(4, 4), c.expected));
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    Restart();
  }
}

TEST_F(SoftFormats, DrawIntoAnUnsupportedTargetIsSkippedAndCounted) {
  Start(8, 8, D3DFMT_A8R8G8B8, AnyFormat());
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A2R10G10B10, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr),
            S_OK);
  ASSERT_EQ(device->SetRenderTarget(0, target), S_OK);
  // A snapshot of the target's bytes. The skipped draw must leave every byte as it was.
  const std::vector<BYTE> before = d3d9record::Bytes(target);
  Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, .5f, 0xFFFFFFFF));
  EXPECT_EQ(d3d9record::Bytes(target), before);
  EXPECT_GE(d3d9soft::UnsupportedCount(), 1u);
  EXPECT_TRUE(testkit::D3D9NoFaults());
  device->EndScene();
  target->Release();
}

TEST_F(SoftFormats, DepthFormatsAllKeepTheNearerSurface) {
  for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32}) {
    SCOPED_TRACE(format);
    Start(16, 16);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, format, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
              S_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), S_OK);
    // Depth is cleared to 1 so that the first quad passes everywhere.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0), S_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Nearly equal depths still order, and equal ones pass LESSEQUAL.
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 1, 1, 0.5f, 0xFFFF0000));
    Draw(D3DPT_TRIANGLELIST, Quad(-1, -1, 0, 1, 0.52f, 0xFF00FF00));
    Draw(D3DPT_TRIANGLELIST, Quad(0, -1, 1, 1, 0.5f, 0xFF0000FF));
    const d3d9record::Image& frame = Finish();
    // The green quad at 0.52 lies behind the red one at 0.5 and fails, so red stays on the left.
    // The blue quad at the equal depth 0.5 passes, so blue replaces red on the right.
    EXPECT_EQ(frame.At(2, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame.At(12, 8) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    depth->Release();
    Restart();
  }
}

// Texture coordinates of every fetched element type address texel 2 of a
// 4 x 1 ramp.
TEST_F(SoftFormats, VertexElementTypesFetchTheirValues) {
  struct Case {
    const char* name;
    BYTE type;
    std::vector<BYTE> bytes;  // u = 0.625 (and v = 0 where there is a v)
  };
  // Packs each value as a little-endian 16-bit word.
  auto shorts = [](std::initializer_list<int> values) {
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v)), out.push_back(static_cast<BYTE>(v >> 8));
    return out;
  };
  // 0.625 x 4 texels = 2.5, the centre of texel 2. The normalised encodings come close to it: 160
  // / 255 and 40960 / 65535 are about 0.627 and 0.625.
  const float u = 0.625f;
  std::vector<BYTE> f1(4), f2(8, 0);
  std::memcpy(f1.data(), &u, 4);
  std::memcpy(f2.data(), &u, 4);
  const std::vector<Case> cases = {
      {"FLOAT1", D3DDECLTYPE_FLOAT1, f1},
      {"FLOAT2", D3DDECLTYPE_FLOAT2, f2},
      {"D3DCOLOR", D3DDECLTYPE_D3DCOLOR, {0, 0, 160, 0}},
      {"UBYTE4N", D3DDECLTYPE_UBYTE4N, {160, 0, 0, 0}},
      {"SHORT2N", D3DDECLTYPE_SHORT2N, shorts({20480, 0})},
      {"SHORT4N", D3DDECLTYPE_SHORT4N, shorts({20480, 0, 0, 0})},
      {"USHORT2N", D3DDECLTYPE_USHORT2N, shorts({40960, 0})},
      {"USHORT4N", D3DDECLTYPE_USHORT4N, shorts({40960, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(4, 4);
    IDirect3DTexture9* ramp = MakeTexture(4, 1, D3DFMT_A8R8G8B8,
                                          {0, 0, 0, 0xFF, 1, 1, 1, 0xFF, 2, 2, 2, 0xFF, 3, 3, 3, 0xFF});
    // Stream 0: positions; stream 1, after an 8-byte offset: the coordinate.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 4, c.type, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), S_OK);
    const float positions[4][4] = {{-1, 1, .5f, 0}, {1, 1, .5f, 0}, {-1, -1, .5f, 0}, {1, -1, .5f, 0}};
    IDirect3DVertexBuffer9* position = nullptr;
    IDirect3DVertexBuffer9* coords = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof positions, 0, 0, D3DPOOL_MANAGED, &position, nullptr), S_OK);
    // 8 bytes of stream offset plus four vertices of 24-byte stride, with each vertex's coordinate
    // at byte 4 within it.
    ASSERT_EQ(device->CreateVertexBuffer(8 + 4 * 24, 0, 0, D3DPOOL_MANAGED, &coords, nullptr), S_OK);
    void* data = nullptr;
    ASSERT_EQ(position->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, positions, sizeof positions);
    position->Unlock();
    ASSERT_EQ(coords->Lock(0, 0, &data, 0), S_OK);
    // Writes each vertex's coordinate at 8 + 24v + 4, matching the stream offset of 8, the stride
    // of 24 and the element offset of 4.
    for (int v = 0; v < 4; ++v) std::memcpy(static_cast<BYTE*>(data) + 8 + 24 * v + 4, c.bytes.data(), c.bytes.size());
    coords->Unlock();
    device->SetVertexDeclaration(declaration);
    // Four floats per position. The fourth is padding that the FLOAT3 element does not read.
    device->SetStreamSource(0, position, 0, 16);
    device->SetStreamSource(1, coords, 8, 24);
    device->SetTexture(0, ramp);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    // Texel 2 of the ramp is 0x020202.
    EXPECT_EQ(Finish().At(1, 1) & 0xFFFFFF, 0x020202u);
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    EXPECT_TRUE(testkit::D3D9NoFaults());
    // Declaration, streams and texture are unbound before their objects are released.
    device->SetVertexDeclaration(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetTexture(0, nullptr);
    declaration->Release();
    position->Release();
    coords->Release();
    ramp->Release();
    Restart();
  }
}

}  // namespace
