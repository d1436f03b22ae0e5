// The host declarations against the test editor and a test plug-in built on
// them: calls through the interfaces reach the members they name.
#include <gtest/gtest.h>

#include "editorhost/editor_host.h"
#include "editorhost/testplugins/test_requests.h"
#include "testkit/testkit.h"
#include "shared/plugin/editor_host.h"

namespace {

using editorhost::EditorHost;
using editorhost::LoadedPlugin;
using editorhost::LoadResult;

class HostInterfacesTest : public testkit::DataDirTest {};

TEST_F(HostInterfacesTest, SlotsReachTheirMembers) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  host.StartAll();
  LoadedPlugin* loaded = host.Plugins().at(0);
  IPlugin* plugin = loaded->plugin;
  host.Call(loaded, "slots", [&] {
    EXPECT_EQ(plugin->GetType(), TEST_TYPE_FULL);
    int id = -1;
    EXPECT_EQ(plugin->GetID(&id), &id);
    EXPECT_EQ(static_cast<unsigned>(id), loaded->word);
    EXPECT_TRUE(plugin->IsOwnChunk(0, TEST_CHUNK_VALUE));
    EXPECT_FALSE(plugin->IsOwnChunk(0, 1));
    EXPECT_TRUE(plugin->OwnsObjectClass("FullTestObject"));
    EXPECT_FALSE(plugin->OwnsObjectClass("Model"));
  });

  // The mode the plug-in registered through the host's manager is driven
  // through the same interface.
  IEditorApp* app = &host;
  IEditorModeManager* modes = app->GetModeManager();
  ASSERT_NE(modes, nullptr);
  ASSERT_EQ(host.modes().Modes().size(), 1u);
  ASSERT_TRUE(modes->ActivateMode(host.modes().Modes()[0].id, 0));
  EXPECT_EQ(modes->GetActiveModeType(), TEST_TYPE_FULL);
  const POINT at = {3, 4};
  modes->OnMouseDown(0, 1, &at);
  TestPluginReport report = {};
  host.Call(loaded, "OnRequest", [&] { plugin->OnRequest(TEST_REQUEST_REPORT, 0, nullptr, &report); });
  EXPECT_EQ(report.modeMouseDowns, 1);
  host.ShutdownAll();
}

}  // namespace
