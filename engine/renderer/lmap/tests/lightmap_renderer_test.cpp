// The renderer starts the global lightmap manager switched off and stops it.
#include <gtest/gtest.h>

#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/tests/renderer_fixture.h"

namespace renderer_test {
namespace {

TEST_F(RendererTest, LightmapManagerStartsSwitchedOff) {
  // Set before the start, so the checks below show that starting the device switches them off.
  g_LightmapMgr.SetEnabled(true);
  g_LightmapMgr.SetObjectIds({4});
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, r_MODE_LIGHTMAPS));
  // The mode flag follows r_MODE_LIGHTMAPS while the manager stays disabled, its cache off and its
  // object ids cleared.
  EXPECT_TRUE(g_LightmapMgr.ModeFlag());
  EXPECT_FALSE(g_LightmapMgr.Enabled());
  EXPECT_FALSE(g_LightmapMgr.CacheOn());
  EXPECT_TRUE(g_LightmapMgr.ObjectIds().empty());
  EXPECT_EQ(g_LightmapMgr.SortBufferCapacity(), 256u);
  char name[260] = "untouched";
  // Switched off, the lookup fails and leaves the name buffer untouched.
  EXPECT_FALSE(g_LightmapMgr.GetLightmapFileName(name, sizeof name, "models\\box.3da", 4));
  EXPECT_STREQ(name, "untouched");
  Stop();
  // Stopping releases the sort buffer and every bank.
  EXPECT_EQ(g_LightmapMgr.SortBufferCapacity(), 0u);
  EXPECT_TRUE(g_LightmapMgr.Banks().empty());
}

}  // namespace
}  // namespace renderer_test
