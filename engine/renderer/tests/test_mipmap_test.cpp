/*
 * Checks GetTestMipmapTexture. It returns null before the renderer starts. After that, 256 and
 * 2048 get slots 8 and 11 of m_pTestMipmaps, while 100, 4096, 1, 0 and -8 all share slot 0. A
 * second request for 256 returns the same texture, so three are made, and Stop leaves nothing on
 * the device.
 */
#include "engine/renderer/test_mipmap.h"

#include <cstdint>
#include <string>

#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/texture.h"

namespace renderer_test {
namespace {

using TestMipmapTest = RendererTest;

TEST_F(TestMipmapTest, OneTexturePerPowerOfTwoSlot) {
  EXPECT_EQ(GetTestMipmapTexture(256), nullptr);  // no renderer yet
  ASSERT_TRUE(StartDevice());
  struct Case {
    int size;
    int slot;
  } cases[] = {{256, 8}, {100, 0}, {2048, 11}, {4096, 0}, {1, 0}, {0, 0}, {-8, 0}, {256, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CTexture* texture = GetTestMipmapTexture(c.size);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, g_pRenderer->m_pTestMipmaps[c.slot]);
    const std::string name = texture->m_szName;  // made unique by the manager
    EXPECT_EQ(name.substr(name.size() - 10), "TestMipmap");
    // The fill argument carries the slot number.
    EXPECT_EQ(reinterpret_cast<intptr_t>(texture->m_pFillArgument), c.slot);
    EXPECT_TRUE(texture->m_bMipmaps);
    EXPECT_EQ(texture->m_iQuality, 5);
  }
  int made = 0;
  for (CTexture* texture : g_pRenderer->m_pTestMipmaps) made += texture != nullptr;
  // Only slots 0, 8 and 11 are filled.
  EXPECT_EQ(made, 3);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
}  // namespace renderer_test
