/*
 * Exercises the texture manager's render-target and dynamic-texture paths against the recording
 * D3D9 device. Each test starts the fixture, creates textures through g_TextureMgr, checks their
 * surface descriptions, texels, log lines or recorded device calls, and releases every texture it
 * made. Render targets are checked for format, usage, pool, the black fill that flag 4 asks for,
 * the dynamic-usage capability, the exit taken when no render-target format is accepted, and
 * re-creation across a device reset. UpdateTexture is checked for converting 24-bit pixels into an
 * R5G6B5 texture and for the rectangles it refuses.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/tests/texture_fixture.h"
#include "platform/win32/process.h"

namespace renderer_test {
namespace {

TEST_F(TextureTest, RenderTargetFormatsUsagesAndBlackFill) {
  Start();
  // Bits and alpha choose the expected format: 32 with alpha gives A8R8G8B8, 16 with alpha gives
  // A4R4G4B4, and 24 gives R8G8B8. The "black RT" case shows that 32 bits without alpha also gives
  // R8G8B8. Flag 1 expects render-target usage and flag 2 expects dynamic usage.
  struct Case {
    const char* name;
    int width, height, depth;
    bool cube;
    int bits;
    bool alpha;
    int flags;
    D3DFORMAT format;
    DWORD usage;
  } cases[] = {
      {"32 bits alpha, RT", 64, 32, 1, false, 32, true, 1, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
      {"16 bits, dynamic", 64, 32, 1, false, 16, false, 2, D3DFMT_R5G6B5, D3DUSAGE_DYNAMIC},
      {"24 bits, plain", 16, 16, 1, false, 24, false, 0, D3DFMT_R8G8B8, 0},
      {"16 bits alpha cube", 32, 8, 1, true, 16, true, 1 | 4, D3DFMT_A4R4G4B4, D3DUSAGE_RENDERTARGET},
      {"black RT", 8, 8, 1, false, 32, false, 1 | 4, D3DFMT_R8G8B8, D3DUSAGE_RENDERTARGET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ColorFill count is taken before creation, so the difference below counts only the fills
    // this texture's creation made.
    const size_t fills = d3d9record::CallsOf("ColorFill").size();
    CTexture* texture = g_TextureMgr.CreateRenderTargetTexture("RT", c.width, c.height, c.depth, c.cube, c.bits,
                                                               c.alpha, c.flags);
    ASSERT_NE(texture->GetBaseTexture(), nullptr);
    const D3DSURFACE_DESC desc = Desc(texture);
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Usage, c.usage);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Width, UINT(c.width));
    // A cube render target is square, so its height is the width: the 32 x 8 cube case expects 32
    // x 32.
    EXPECT_EQ(desc.Height, UINT(c.cube ? c.width : c.height));
    EXPECT_EQ(texture->GetBaseTexture()->GetLevelCount(), 1u);
    EXPECT_TRUE(texture->m_bRenderTarget);
    // With flag 4 a plain target gets one ColorFill and a cube gets one per face, six in all;
    // without flag 4 it gets none.
    EXPECT_EQ(d3d9record::CallsOf("ColorFill").size() - fills, (c.flags & 4) ? (c.cube ? 6u : 1u) : 0u);
    if (c.flags & 4) {
      // For a cube only face 5, the last face, is read back, which shows the fill reached every
      // face up to the end.
      for (BYTE b : Texels(texture, 0, c.cube ? 5 : 0)) ASSERT_EQ(b, 0);
    }
    g_TextureMgr.ReleaseTexture(texture);
  }
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(TextureTest, DynamicUsageNeedsTheDeviceCap) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  // Clearing the dynamic-textures bit from the device caps makes flag 2 ask for something the
  // device cannot give.
  config.caps.Caps2 &= ~DWORD(D3DCAPS2_DYNAMICTEXTURES);
  Start(config);
  CTexture* texture = g_TextureMgr.CreateRenderTargetTexture("RT", 16, 16, 1, false, 32, true, 2);
  // The dynamic usage is dropped silently rather than failing: the texture is still created, with
  // usage 0 both on the device and in m_dwUsage.
  EXPECT_EQ(Desc(texture).Usage, 0u);
  EXPECT_EQ(texture->m_dwUsage, 0u);
  g_TextureMgr.ReleaseTexture(texture);
}

TEST_F(TextureTest, RenderTargetWithoutFormatEndsTheProgram) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  // The device accepts every format except for render-target usage, so no render-target format can
  // be found.
  config.checkDeviceFormat = [](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT) {
    return (usage & D3DUSAGE_RENDERTARGET) ? D3DERR_NOTAVAILABLE : S_OK;
  };
  Start(config);
  struct Exited {};
  // The exit hook throws instead of ending the process, so EXPECT_THROW can observe the exit and
  // the test can continue.
  headless::SetExitHook([](int) { throw Exited{}; });
  CTexture* before = g_TextureMgr.GetFirstTexture();
  EXPECT_THROW(g_TextureMgr.CreateRenderTargetTexture("RT", 16, 16, 1, false, 32, true, 1), Exited);
  // The first texture in the manager's list is unchanged, so the failed creation left no half-made
  // texture in the list.
  EXPECT_EQ(g_TextureMgr.GetFirstTexture(), before);
  EXPECT_NE(Log().find("[DynamicTexture] No render target format\r\n"), std::string::npos);
}

TEST_F(TextureTest, RenderTargetsAreReleasedAndMadeAgainAroundAReset) {
  Start();
  CTexture* target = g_TextureMgr.CreateRenderTargetTexture("RT", 32, 32, 1, false, 32, true, 1);
  CTexture* cube = g_TextureMgr.CreateRenderTargetTexture("RT", 16, 16, 1, true, 32, true, 1);
  // The device object's identity is recorded before the reset, so the test can show afterwards
  // that a new texture object replaced it.
  const std::string before = d3d9record::IdOf(target->m_pTexture);
  ASSERT_TRUE(g_pD3DRenderer->ResetRenderer());
  ASSERT_NE(target->m_pTexture, nullptr);
  ASSERT_NE(cube->m_pCubeTexture, nullptr);
  // The render target was released and created again on reset, yet the description below keeps its
  // usage, format and size.
  EXPECT_NE(d3d9record::IdOf(target->m_pTexture), before);
  const D3DSURFACE_DESC desc = Desc(target);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(Desc(cube).Width, 16u);
  // Managed textures keep their interfaces.
  EXPECT_NE(g_TextureMgr.GetDefaultTexture()->m_pTexture, nullptr);
  EXPECT_TRUE(testkit::D3D9NoFaults());
  g_TextureMgr.ReleaseTexture(target);
  g_TextureMgr.ReleaseTexture(cube);
}

TEST_F(TextureTest, UpdateTextureConvertsABlockAndRefusesRectanglesOutside) {
  Start();
  // A 16 x 16 R5G6B5 texture holding 0x1234 everywhere.
  auto fill = [](CTexture* texture, void*) {
    CRawImage image;
    ASSERT_TRUE(image.Create(IMG_R5G6B5, 16, 16, 1, false, false));
    // Each texel is 0x1234 stored low byte first, so every 16-bit word reads back as 0x1234.
    for (unsigned i = 0; i < 256; ++i) image.levels[0][0][2 * i] = 0x34, image.levels[0][0][2 * i + 1] = 0x12;
    g_TextureMgr.LoadAndConvert(texture, &image);
  };
  // The fill callback gives the dynamic texture its contents and its R5G6B5 format through
  // LoadAndConvert.
  CTexture* texture = g_TextureMgr.CreateDynamicTexture("Block", fill, nullptr, false, TEXQ_NORMAL, 0, false);
  ASSERT_EQ(Desc(texture).Format, D3DFMT_R5G6B5);

  // A 6 x 4 block of 24-bit pixels (B, G, R); its 4 x 4 part from column 1
  // goes to (8, 8). Pixel (x, y) is R = 8 x, G = 4 y, B = 8.
  Bytes block(6 * 4 * 3);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 6; ++x) {
      uint8_t* p = &block[(y * 6 + x) * 3];
      p[0] = 8, p[1] = uint8_t(4 * y), p[2] = uint8_t(8 * x);
    }
  // Arguments are the destination (8, 8), the source corner (1, 0), a 4 x 4 size, an 18-byte pitch
  // (6 pixels x 3 bytes) and 24 bits per pixel.
  ASSERT_TRUE(g_TextureMgr.UpdateTexture(texture, block.data(), 8, 8, 1, 0, 4, 4, 18, 24));
  const std::vector<BYTE> texels = Texels(texture);
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 16; ++x) {
      const unsigned word = texels[(y * 16 + x) * 2] | texels[(y * 16 + x) * 2 + 1] << 8;
      unsigned expect = 0x1234;
      // Conversion keeps the top bits of each channel. For example, destination (9, 10) reads
      // source column 2, row 2, which is R = 16, G = 8, B = 8. That becomes 2 << 11 | 2 << 5 | 1 =
      // 0x1041. Every texel outside the 4 x 4 block keeps 0x1234.
      if (x >= 8 && x < 12 && y >= 8 && y < 12) expect = (x - 8 + 1) << 11 | (y - 8) << 5 | 1;
      ASSERT_EQ(word, expect) << x << ", " << y;
    }

  struct Refused {
    const char* name;
    int destX, destY, srcX, srcY, width, height, pitch;
  } refused[] = {
      {"past the right edge", 14, 0, 0, 0, 4, 4, 18},
      {"past the bottom", 0, 13, 0, 0, 4, 4, 18},
      {"negative destination", -1, 0, 0, 0, 4, 4, 18},
      {"source past its rows", 0, 0, 3, 0, 4, 4, 18},
      {"empty", 0, 0, 0, 0, 0, 4, 18},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(g_TextureMgr.UpdateTexture(texture, block.data(), r.destX, r.destY, r.srcX, r.srcY, r.width,
                                            r.height, r.pitch, 24));
  }
  // Refused updates write nothing: the texels match the readback taken before them.
  EXPECT_EQ(Texels(texture), texels);
  EXPECT_EQ(Count(Log(), "outside the texture or the source, refused"), 5);

  // With no fill callback the texture has no device texture, so UpdateTexture fails and logs the
  // reason instead of writing.
  CTexture* empty = g_TextureMgr.CreateDynamicTexture("Empty", nullptr, nullptr, false, TEXQ_NORMAL, 0, false);
  EXPECT_FALSE(g_TextureMgr.UpdateTexture(empty, block.data(), 0, 0, 0, 0, 1, 1, 18, 24));
  EXPECT_NE(Log().find("[CTextureManger::UpdateTexture] update failed! no d3d texture!\r\n"), std::string::npos);
  g_TextureMgr.ReleaseTexture(texture);
  g_TextureMgr.ReleaseTexture(empty);
}

}  // namespace
}  // namespace renderer_test
