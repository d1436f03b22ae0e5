// The plug-in object: identity, the state a new level resets, and the
// module in the test editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/rerovide/tests/rerovide_fixture.h"

namespace {

using namespace testing_rerovide;

// OnNew clears the types, the predefined tools, the current tool and both flags, and rebuilds the
// standard tools as the add, single add and remove classes in that order; the values set before it
// give each reset something to undo.
TEST_F(RerovideTest, NewLevelResetsTypesAndTools) {
  int id = 0;
  EXPECT_EQ(*plugin().GetID(&id), 0x4300);
  EXPECT_EQ(plugin().GetType(), 12);
  TreeType("oak", "oak.3da");
  plugin().SetCurrentTool(Tool(0));
  plugin().PredefinedTools().push_back(Tool(0)->Clone());
  plugin().allowOverwrite = 1;
  plugin().busy = 1;
  const std::vector<IRerovideTool*> before(plugin().StandardTools().begin(), plugin().StandardTools().end());
  plugin().OnNew();
  EXPECT_TRUE(plugin().Types().empty());
  EXPECT_TRUE(plugin().PredefinedTools().empty());
  EXPECT_EQ(plugin().GetCurrentTool(), nullptr);
  EXPECT_EQ(plugin().allowOverwrite, 0);
  EXPECT_EQ(plugin().busy, 0);
  std::vector<std::string> classes;
  for (IRerovideTool* tool : plugin().StandardTools()) classes.push_back(tool->GetClassName());
  EXPECT_EQ(classes, (std::vector<std::string>{"RerovideToolAdd", "RerovideToolAddSingle", "RerovideToolRemove"}));
  // With null arguments, CanDeleteObjects answers true.
  EXPECT_TRUE(plugin().CanDeleteObjects(nullptr, nullptr));
}

// A second editor host loads the built module and drives it through start, a new level, shutdown
// and unload; any step's complaint lands in failures.
TEST_F(RerovideTest, ModuleLoadsInTheEditorAndUnloads) {
  EditorHost other;
  other.SetNextIndex(3);
  std::string error;
  ASSERT_EQ(other.Load(REROVIDE_PLUGIN, &error), editorhost::LoadResult::Ok) << error;
  editorhost::LoadedPlugin* loaded = other.Plugins()[0];
  int id = 0;
  EXPECT_EQ(*loaded->plugin->GetID(&id), 0x4300);
  EXPECT_EQ(loaded->plugin->GetType(), 12);
  other.StartAll();
  loaded->plugin->OnNew();
  other.ShutdownAll();
  other.UnloadAll();
  // The streamed message is evaluated only when the expectation fails, so front() is reached only
  // while failures is non-empty.
  EXPECT_TRUE(other.failures.empty()) << other.failures.front();
}

}  // namespace
