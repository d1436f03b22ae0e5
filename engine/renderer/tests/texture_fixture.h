// Fixture of the texture manager tests: the renderer on the recording device
// in a data folder with "logs", and image files written by the tests.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/texture_manager.h"
#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "shared/ImageLib/tests/image_fixtures.h"

namespace renderer_test {

using fixtures::Bytes;

class TextureTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    ::mkdir(Path("logs").c_str(), 0755);
    ::mkdir(Path("tex").c_str(), 0755);
  }

  void Start(const d3d9record::Config& config = d3d9record::DefaultConfig()) {
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  }

  std::string TexErrors() const {
    const std::string path = Path("logs/TexError.log");
    return testkit::PathExists(path) ? testkit::ReadFile(path) : std::string();
  }

  void WriteBytes(const std::string& name, const Bytes& bytes) {
    testkit::WriteFile(Path(name), std::string(bytes.begin(), bytes.end()));
  }

  // An uncompressed TGA of `format` (A8R8G8B8, R8G8B8 or L8) whose pixel i
  // (row by row) has the bytes pixel(i).
  void WriteTga(const std::string& name, unsigned width, unsigned height, ImageFormat format,
                const std::function<Bytes(unsigned)>& pixel) {
    CRawImage image;
    ASSERT_TRUE(image.Create(format, width, height, 1, false, false));
    const unsigned size = Image_GetBitsPerPixel(format) / 8;
    for (unsigned i = 0; i < width * height; ++i) {
      const Bytes p = pixel(i);
      for (unsigned b = 0; b < size; ++b) image.levels[0][0][i * size + b] = p[b % p.size()];
    }
    ASSERT_TRUE(SaveImage(&image, Path(name).c_str()));
  }

  // A plain colour TGA.
  void WriteSolid(const std::string& name, unsigned width, unsigned height, ImageFormat format, const Bytes& p) {
    WriteTga(name, width, height, format, [&](unsigned) { return p; });
  }

  CTexture* Load(const char* name, bool mips = false, int quality = TEXQ_NORMAL, int kind = 0, bool force16 = false,
                 bool now = true) {
    return g_TextureMgr.LoadTexture(name, mips, quality, kind, force16, now);
  }

  static D3DSURFACE_DESC Desc(CTexture* texture, UINT level = 0) {
    D3DSURFACE_DESC desc = {};
    if (texture->m_pTexture) texture->m_pTexture->GetLevelDesc(level, &desc);
    if (texture->m_pCubeTexture) texture->m_pCubeTexture->GetLevelDesc(level, &desc);
    return desc;
  }

  static std::vector<BYTE> Texels(CTexture* texture, UINT level = 0, UINT face = 0) {
    return d3d9record::Bytes(texture->GetBaseTexture(), level, face);
  }
};

// A DDS header for `format` flags; mips > 0 stores a mip count.
inline fixtures::DdsHeader DdsOf(unsigned width, unsigned height, unsigned mips) {
  fixtures::DdsHeader h;
  h.width = width;
  h.height = height;
  if (mips) {
    h.flags |= 0x20000;
    h.caps |= 0x400000;
    h.mipCount = mips;
  }
  return h;
}

inline fixtures::DdsHeader DdsL8(unsigned width, unsigned height, unsigned mips) {
  fixtures::DdsHeader h = DdsOf(width, height, mips);
  h.pfFlags = 0x20000;
  h.bits = 8;
  h.r = 0xFF;
  h.g = h.b = h.a = 0;
  return h;
}

inline fixtures::DdsHeader DdsDXT1(unsigned width, unsigned height, unsigned mips) {
  fixtures::DdsHeader h = DdsOf(width, height, mips);
  h.pfFlags = 0x4;
  h.fourCC = fixtures::FourCC("DXT1");
  h.bits = 0;
  h.r = h.g = h.b = h.a = 0;
  return h;
}

// `count` DXT1 blocks of one colour (R5G6B5 `color`).
inline Bytes DXT1Blocks(size_t count, uint16_t color) {
  Bytes out;
  for (size_t i = 0; i < count; ++i) {
    const Bytes block = {uint8_t(color), uint8_t(color >> 8), uint8_t(color), uint8_t(color >> 8), 0, 0, 0, 0};
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

}  // namespace renderer_test
