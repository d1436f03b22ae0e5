// Bank textures on the recording device: creation, uploads, references held
// by materials, shutdown.
#include <gtest/gtest.h>

#include "engine/renderer/lmap/tests/lightmap_fixture.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_manager.h"

namespace renderer_test {
namespace {

using lightmap_test::Bytes;

class LightmapTextureTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    ASSERT_TRUE(StartDevice());
    mgr.Init(false);
  }
  void TearDown() override {
    mgr.Shutdown();
    RendererTest::TearDown();
  }

  // One block "Box" with one patch of w x h texels (x, y, 9).
  void LoadPatch(uint32_t w, uint32_t h) {
    Bytes file;
    file.Header(7).Name("Box").U32(1).Triangle().U32(1);
    file.Patch(w, h, {0}, 0, [](uint32_t x, uint32_t y) { return std::string{char(x), char(y), char(9)}; });
    const std::string name = "patch" + std::to_string(loads_++) + ".lmap";
    testkit::WriteFile(Path(name), file.data);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(Path(name).c_str(), "rb"), &std::fclose);
    ASSERT_EQ(mgr.LoadHeader(f.get()), 7);
    ASSERT_NE(mgr.LoadEntity(f.get(), "models/box.3da", "Box"), nullptr);
  }

  // Texel (x, y) of the bank's texture, a 16-bit word.
  uint16_t TextureTexel(int bank, int x, int y) const {
    const std::vector<BYTE> bytes = d3d9record::Bytes(mgr.Banks()[bank]->texture->m_pTexture);
    const size_t at = (size_t(y) * 1024 + x) * 2;
    return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
  }

  CLightmapMgr mgr;
  int loads_ = 0;
};

// A lightmap texel as D3DX narrows it: each channel rounded to 5 or 6 bits.
uint16_t R5G6B5(int b, int g, int r) {
  const auto narrow = [](int v, int max) { return (v * max + 127) / 255; };
  return static_cast<uint16_t>(narrow(r, 31) << 11 | narrow(g, 63) << 5 | narrow(b, 31));
}

TEST_F(LightmapTextureTest, BanksGetSixteenBitLightmapTextures) {
  LoadPatch(40, 30);
  ASSERT_EQ(mgr.Banks().size(), 1u);
  CTexture* texture = mgr.Banks()[0]->texture;
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(std::string(texture->m_szName).find("Lightmap"), std::string::npos);
  EXPECT_EQ(texture->m_iQuality, 5);
  EXPECT_EQ(texture->m_iKind, 0);
  EXPECT_FALSE(texture->m_bMipmaps);
  EXPECT_TRUE(texture->m_bForce16);
  EXPECT_EQ(texture->m_Format, D3DFMT_R5G6B5);
  EXPECT_EQ(texture->m_iRefCount, 1);

  EXPECT_EQ(mgr.GetLightmapTexture(0), texture);
  EXPECT_EQ(texture->m_iRefCount, 2);
  EXPECT_EQ(mgr.GetLightmapTexture(1), nullptr);
  EXPECT_EQ(mgr.GetLightmapTexture(-1), nullptr);
  g_TextureMgr.ReleaseTexture(texture);
}

TEST_F(LightmapTextureTest, FlushBanksUploadsDirtyBanksOnce) {
  // Bank 0 closes when the second block's run does not fit; bank 1 stays open.
  LoadPatch(1000, 1000);
  LoadPatch(50, 30);
  ASSERT_EQ(mgr.Banks().size(), 2u);
  const SLightmapPatch placed = mgr.Patches()[0];
  ASSERT_EQ(placed.bank, 1);
  EXPECT_EQ(TextureTexel(0, 5, 3), 0);  // the fill at creation: all 0

  mgr.FlushBanks();
  EXPECT_EQ(TextureTexel(0, 5, 3), R5G6B5(5, 3, 9));
  EXPECT_EQ(TextureTexel(0, 999, 999), R5G6B5(999 & 255, 999 & 255, 9));
  EXPECT_EQ(TextureTexel(1, placed.x + 49, placed.y + 29), R5G6B5(49, 29, 9));
  EXPECT_TRUE(mgr.Banks()[0]->texels.empty());
  EXPECT_FALSE(mgr.Banks()[1]->texels.empty());

  // Nothing pending: no upload.
  const size_t calls = d3d9record::CallsOf("GetSurfaceLevel").size();
  mgr.FlushBanks();
  EXPECT_EQ(d3d9record::CallsOf("GetSurfaceLevel").size(), calls);
  // A reload of the full bank keeps what it shows.
  g_TextureMgr.ReloadTexture(mgr.Banks()[0]->texture);
  EXPECT_EQ(TextureTexel(0, 5, 3), R5G6B5(5, 3, 9));

  // The next load uploads its own bank only.
  LoadPatch(20, 20);
  ASSERT_EQ(mgr.Patches()[0].bank, 1);
  mgr.FlushBanks();
  EXPECT_EQ(d3d9record::CallsOf("GetSurfaceLevel").size(), calls + 1);
  EXPECT_EQ(TextureTexel(1, mgr.Patches()[0].x + 7, mgr.Patches()[0].y + 2), R5G6B5(7, 2, 9));
}

TEST_F(LightmapTextureTest, ShutdownReleasesEveryBankTexture) {
  LoadPatch(1000, 1000);
  LoadPatch(50, 30);
  mgr.Shutdown();
  EXPECT_TRUE(mgr.Banks().empty());
  Stop();
  EXPECT_EQ(Log().find("Texture not freed"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("some lightmaps still referenced"), std::string::npos);
}

TEST_F(LightmapTextureTest, ShutdownWithATextureAMaterialHolds) {
  LoadPatch(1000, 1000);
  LoadPatch(50, 30);
  CTexture* held = mgr.GetLightmapTexture(1);
  mgr.Shutdown();
  EXPECT_NE(Log().find("CLightmapMgr::Shutdown(): some lightmaps still referenced! (materials not freed)\r\n"),
            std::string::npos);
  EXPECT_TRUE(mgr.Banks().empty());
  // The material's reference is the last one; the freed bank is out of reach.
  EXPECT_EQ(held->m_iRefCount, 1);
  EXPECT_EQ(held->m_pFillCallback, nullptr);
  EXPECT_EQ(held->m_pFillArgument, nullptr);
  g_TextureMgr.ReloadTexture(held);
  EXPECT_TRUE(g_TextureMgr.ReleaseTexture(held));
  Stop();
  EXPECT_EQ(Log().find("Texture not freed"), std::string::npos) << Log();
}

}  // namespace
}  // namespace renderer_test
