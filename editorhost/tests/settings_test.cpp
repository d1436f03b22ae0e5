// The test editor's settings text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crt/disk_write.h"
#include "editorhost/editor_host.h"
#include "editorhost/tests/fakes.h"
#include "testkit/testkit.h"
#include "shared/file/file.h"
#include "shared/parser/parse_tree.h"

using editorhost::EditorHost;

namespace {

class SettingsTest : public testkit::DataDirTest {};

// Saves one declared option and notes the keyword names it is handed.
struct OptionPlugin : testfakes::Owner {
  explicit OptionPlugin(std::string option) : name(std::move(option)) {}
  void SaveOptions(fs::file* file) override { file->Printf("!%s( i )\n%s( 3 )\n", name.c_str(), name.c_str()); }
  void LoadOptions(const CTCPARSE_KEYWORD* first) override {
    ++loads;
    for (const CTCPARSE_KEYWORD* k = first; k; k = k->next) seen.push_back(k->name);
  }
  std::string name;
  int loads = 0;
  std::vector<std::string> seen;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SettingsTest, OptionsOfEveryPluginGoOutInLoadOrderAndComeBackToAll) {
  EditorHost host;
  OptionPlugin first("FirstOption"), second("SecondOption");
  host.AddInProcess(&first, "first", 0);
  host.AddInProcess(&second, "second", 1);
  ASSERT_TRUE(host.SaveSettings("editor.cfg"));
  const std::string text = ReadText(Path("editor.cfg"));
  EXPECT_EQ(text.rfind("//", 0), 0u);
  EXPECT_LT(text.find("FirstOption( 3 )"), text.find("SecondOption( 3 )"));

  ASSERT_TRUE(host.LoadSettings("editor.cfg"));
  const std::vector<std::string> both = {"firstoption", "secondoption"};  // names come lowered
  EXPECT_EQ(first.seen, both);
  EXPECT_EQ(second.seen, both);
  EXPECT_TRUE(host.failures.empty());

  // A text that does not parse reaches nobody; neither does a missing file.
  std::ofstream("broken.cfg") << "Undeclared( 1 )\n";
  EXPECT_FALSE(host.LoadSettings("broken.cfg"));
  EXPECT_FALSE(host.LoadSettings("missing.cfg"));
  EXPECT_EQ(first.loads, 1);
  EXPECT_EQ(host.failures.size(), 2u);

  // A save whose final sync fails says so and keeps the old settings.
  headless::FailCommits(true);
  EXPECT_FALSE(host.SaveSettings("broken.cfg"));
  headless::FailCommits(false);
  EXPECT_EQ(ReadText(Path("broken.cfg")), "Undeclared( 1 )\n");
  ASSERT_EQ(host.failures.size(), 3u);
  EXPECT_EQ(host.failures.back(), "SaveSettings: cannot write broken.cfg");
  host.UnloadAll();
}

}  // namespace
