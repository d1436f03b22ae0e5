/*
 * Exercises how the texture manager loads image files into device textures through the texture
 * fixture. Each test writes TGA or DDS files, loads them with Load, and compares the created
 * texture's size, level count, skipped levels and texel readbacks with what the image data
 * implies. The tests cover quality settings that skip levels, device maxima that force scaling
 * down (including maxima of zero), cube, volume and DXT images with their faces and levels, and a
 * CreateTexture fault that leaves the texture without an interface.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/tests/texture_fixture.h"

namespace renderer_test {
namespace {

// L8 DDS whose level k is filled with 10 + k.
Bytes LevelNumberedL8(unsigned size, unsigned levels) {
  Bytes data;
  for (unsigned k = 0; k < levels; ++k) {
    // Each level's side is size >> k, never below 1. For size 128 and 8 levels this gives 128, 64,
    // and so on down to 1.
    const unsigned side = std::max(1u, size >> k);
    data.insert(data.end(), size_t(side) * side, uint8_t(10 + k));
  }
  return fixtures::Dds(DdsL8(size, size, levels), data);
}

bool AllBytes(const std::vector<BYTE>& bytes, BYTE value) {
  // An empty readback counts as a mismatch, so a missing level cannot pass as all-equal.
  if (bytes.empty()) return false;
  for (BYTE b : bytes)
    if (b != value) return false;
  return true;
}

TEST_F(TextureTest, QualitySkipsLevelsOfLargeImagesOnly) {
  Start();
  WriteSolid("tex/256.tga", 256, 256, IMG_L8, {7});
  WriteSolid("tex/32.tga", 32, 32, IMG_L8, {7});
  WriteBytes("tex/dxt.dds", fixtures::Dds(DdsDXT1(64, 8, 0), DXT1Blocks(16 * 2, 0xF800)));
  struct Case {
    const char* name;
    int quality;
    // Lower quality halves the 256 image once or twice but leaves the 32 image whole. The 64 x 8
    // DXT image is halved twice to 16 x 4.
    unsigned width, height;
  } cases[] = {
      {"tex/256.tga", TEXQ_NORMAL, 256, 256}, {"tex/256.tga", TEXQ_LOW, 128, 128},
      {"tex/256.tga", TEXQ_VERY_LOW, 64, 64}, {"tex/32.tga", TEXQ_VERY_LOW, 32, 32},
      {"tex/dxt.dds", TEXQ_VERY_LOW, 16, 4},
  };
  int kind = 10;  // a kind per case keeps the records apart
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " quality " + std::to_string(c.quality));
    CTexture* texture = Load(c.name, false, c.quality, kind++);
    const D3DSURFACE_DESC desc = Desc(texture);
    EXPECT_EQ(desc.Width, c.width);
    EXPECT_EQ(desc.Height, c.height);
    g_TextureMgr.ReleaseTexture(texture);
  }
  EXPECT_EQ(TexErrors(), "");
}

TEST_F(TextureTest, ImagesAboveTheHardwareMaximumAreScaledDown) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  // With a 64 maximum, the 128 images must lose one level to fit.
  config.caps.MaxTextureWidth = config.caps.MaxTextureHeight = 64;
  Start(config);
  WriteBytes("tex/mips.dds", LevelNumberedL8(128, 8));
  // Every channel of pixel (x, y) holds (x % 2) * 100 + (y % 2) * 20.
  Bytes checker(128 * 128 * 4);
  for (unsigned y = 0; y < 128; ++y)
    for (unsigned x = 0; x < 128; ++x)
      for (unsigned c = 0; c < 4; ++c) checker[(y * 128 + x) * 4 + c] = uint8_t((x % 2) * 100 + (y % 2) * 20);
  WriteBytes("tex/flat.dds", fixtures::Dds(DdsOf(128, 128, 0), checker));

  CTexture* mips = Load("tex/mips.dds", true);
  EXPECT_NE(Log().find("WARNING: texture size bigger then max texture size allowed by the hardware (scalling down) "
                       "[128:128:1].\r\n"),
            std::string::npos);
  EXPECT_EQ(Desc(mips).Width, 64u);
  // The one skipped image level moves every level up: texture level L holds image level L + 1,
  // filled with 11 + L, and 7 of the 8 levels remain.
  EXPECT_EQ(mips->m_iSkippedLevels, 1);
  ASSERT_EQ(mips->m_pTexture->GetLevelCount(), 7u);
  for (UINT level = 0; level < 7; ++level) EXPECT_TRUE(AllBytes(Texels(mips, level), BYTE(11 + level))) << level;

  // Without image levels every texture level is level 0 box-filtered.
  CTexture* flat = Load("tex/flat.dds", true);
  EXPECT_EQ(Desc(flat).Width, 64u);
  // The four checker values 0, 100, 20 and 120 average to 60, so each 2 x 2 box filter gives 60 on
  // every level.
  for (UINT level = 0; level < 3; ++level) EXPECT_TRUE(AllBytes(Texels(flat, level), 60)) << level;
  g_TextureMgr.ReleaseTexture(mips);
  g_TextureMgr.ReleaseTexture(flat);
}

TEST_F(TextureTest, ZeroMaximaStopHalvingAtTheMinimumSize) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.caps.MaxTextureWidth = config.caps.MaxTextureHeight = 0;
  config.caps.MaxVolumeExtent = 0;
  Start(config);
  // A zero volume extent leaves a maximum depth of 1.
  EXPECT_EQ(g_TextureMgr.m_iMaxDepth, 1);
  WriteSolid("tex/a.tga", 16, 8, IMG_L8, {7});
  WriteBytes("tex/dxt.dds", fixtures::Dds(DdsDXT1(16, 16, 0), DXT1Blocks(16, 0xF800)));
  // The device refuses every size then; the halving still ends.
  CTexture* plain = Load("tex/a.tga", true);
  CTexture* dxt = Load("tex/dxt.dds", true);
  // Width 16 halves four times to 1 while height 8 stays at 1 after reaching it, so four levels
  // are skipped.
  EXPECT_EQ(plain->m_iWidth, 1);
  EXPECT_EQ(plain->m_iHeight, 1);
  EXPECT_EQ(plain->m_iSkippedLevels, 4);
  // The DXT image stops at 4 x 4, the size of one compressed block, instead of reaching 1 x 1.
  EXPECT_EQ(dxt->m_iWidth, 4);
  EXPECT_EQ(dxt->m_iHeight, 4);
  const std::vector<d3d9record::Call> creates = d3d9record::CallsOf("CreateTexture");
  ASSERT_GE(creates.size(), 2u);
  // The second-to-last CreateTexture is the plain texture's, with one level; the last is the DXT
  // texture's, created with 0 levels.
  EXPECT_EQ(creates[creates.size() - 2].args.substr(0, 9), "1, 1, 1, ");  // 1 x 1 has no mipmaps
  EXPECT_EQ(creates.back().args.substr(0, 9), "4, 4, 0, ");
  g_TextureMgr.ReleaseTexture(plain);
  g_TextureMgr.ReleaseTexture(dxt);
}

TEST_F(TextureTest, CubeVolumeAndDxtImagesFillEveryLevelAndFace) {
  Start();
  // Cube: face f is filled with 30 + f.
  fixtures::DdsHeader cubeHeader = DdsL8(8, 8, 0);
  cubeHeader.caps2 = 0x200 | 0xFC00;
  Bytes faces;
  for (unsigned f = 0; f < 6; ++f) faces.insert(faces.end(), 64, uint8_t(30 + f));
  WriteBytes("tex/cube.dds", fixtures::Dds(cubeHeader, faces));
  // Volume 4 x 4 x 4 with its levels: level k filled with 10 + k.
  fixtures::DdsHeader volumeHeader = DdsL8(4, 4, 3);
  volumeHeader.depth = 4;
  // Level sizes are 4 x 4 x 4 = 64, 2 x 2 x 2 = 8 and 1 texel, matching the three fills below.
  volumeHeader.caps2 = 0x200000;
  Bytes slices;
  slices.insert(slices.end(), 64, 10);
  slices.insert(slices.end(), 8, 11);
  slices.insert(slices.end(), 1, 12);
  WriteBytes("tex/volume.dds", fixtures::Dds(volumeHeader, slices));
  // DXT1 8 x 8 red without levels, loaded with a mip chain.
  WriteBytes("tex/dxt.dds", fixtures::Dds(DdsDXT1(8, 8, 0), DXT1Blocks(4, 0xF800)));

  CTexture* cube = Load("tex/cube.dds");
  ASSERT_NE(cube->m_pCubeTexture, nullptr);
  EXPECT_EQ(cube->m_iType, TEXTYPE_CUBE);
  for (UINT face = 0; face < 6; ++face) EXPECT_TRUE(AllBytes(Texels(cube, 0, face), BYTE(30 + face))) << face;

  CTexture* volume = Load("tex/volume.dds", true);
  ASSERT_NE(volume->m_pVolumeTexture, nullptr);
  EXPECT_EQ(volume->m_iType, TEXTYPE_VOLUME);
  ASSERT_EQ(volume->m_pVolumeTexture->GetLevelCount(), 3u);
  for (UINT level = 0; level < 3; ++level) EXPECT_TRUE(AllBytes(Texels(volume, level), BYTE(10 + level))) << level;

  CTexture* dxt = Load("tex/dxt.dds", true);
  ASSERT_NE(dxt->m_pTexture, nullptr);
  ImagePixel red[16];
  // The reference red comes from decoding one block made with the same colour, so each level is
  // compared with a decoded value rather than raw bytes.
  Image_DecodeDXT1Block(DXT1Blocks(1, 0xF800).data(), red);
  EXPECT_EQ(Desc(dxt).Format, D3DFMT_DXT1);
  // Loading with mipmaps builds the 8, 4, 2, 1 chain: four levels from an image that has one.
  ASSERT_EQ(dxt->m_pTexture->GetLevelCount(), 4u);
  for (UINT level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    const std::vector<BYTE> block = Texels(dxt, level);
    ASSERT_GE(block.size(), 8u);
    ImagePixel pixels[16];
    Image_DecodeDXT1Block(block.data(), pixels);
    EXPECT_EQ(pixels[0].r, red[0].r);
    EXPECT_EQ(pixels[0].g, 0);
    EXPECT_EQ(pixels[0].b, 0);
  }
  for (CTexture* t : {cube, volume, dxt}) g_TextureMgr.ReleaseTexture(t);
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(TextureTest, FailedCreationLeavesTheTextureWithoutInterface) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  // The default texture is the first CreateTexture.
  config.faults.push_back({"CreateTexture", 2, 1, D3DERR_OUTOFVIDEOMEMORY});
  Start(config);
  WriteSolid("tex/a.tga", 4, 4, IMG_L8, {7});
  CTexture* texture = Load("tex/a.tga");
  EXPECT_EQ(texture->GetBaseTexture(), nullptr);
  EXPECT_NE(Log().find("[CTexture::CreateInterfaces] CreateTexture failed: D3DERR_OUTOFVIDEOMEMORY\r\n"),
            std::string::npos);
  // Bind must cope with a texture whose creation failed and bind nothing.
  texture->Bind(0);  // binds nothing, no crash
  g_TextureMgr.ReleaseTexture(texture);
}

}  // namespace
}  // namespace renderer_test
