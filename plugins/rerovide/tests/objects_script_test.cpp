// Vegetation types through objects scripts and the engine's type records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/crt/disk_write.h"
#include "platform/win32/msgbox.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"
#include "shared/parser/parser.h"

namespace {

using namespace testing_rerovide;

std::vector<std::string> Names(const std::list<IRerovideObject*>& types) {
  std::vector<std::string> names;
  for (const IRerovideObject* type : types) names.push_back(type->GetName());
  return names;
}

TEST_F(RerovideTest, ScriptsExportLinkedTypesAndImportThemBack) {
  std::filesystem::create_directory("data");
  host->dataPath = "data/";
  IRerovideObject* oak = TreeType("oak \"old\"", "trees\\oak.3da");
  SetMember(oak, "priority", 7);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));
  IRerovideObject* meadow = GrassType("meadow", "grass.mat");
  SetMember(meadow, "tex coord right", 0.5f);
  ASSERT_TRUE(plugin().UpdateGrassTypeInEngine(meadow));
  TreeType("loose", "", false);  // unlinked: named in the message
  headless::ClearMessageBoxes();
  ASSERT_TRUE(plugin().SaveObjectsScript("types.fscr"));
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "Following objects were not exported, because they have wrong parameters:\nloose\n");
  const std::string text = testkit::ReadFile("data/types.fscr");
  EXPECT_EQ(text.rfind("!rerovide_object_tree()\n!rerovide_object_grass()\n!rerovide_object_name( s )\n\n!member()\n", 0),
            0u);
  EXPECT_NE(text.find("rerovide_object_tree()\n{\n  rerovide_object_name( \"oak \\\"old\\\"\" )\n"), std::string::npos);
  EXPECT_NE(text.find("rerovide_object_grass()\n{\n  rerovide_object_name( \"meadow\" )\n"), std::string::npos);
  EXPECT_EQ(text.find("loose"), std::string::npos);

  // Into a new level: both come back and link to new engine types.
  host->NewLevel();
  ASSERT_TRUE(plugin().LoadObjectsScript("data/types.fscr"));
  EXPECT_EQ(Names(plugin().Types()), (std::vector<std::string>{"oak \"old\"", "meadow"}));
  IRerovideObject* back = plugin().Types().front();
  EXPECT_EQ(back->FindMember("priority")->GetValue().GetInt(), 7);
  EXPECT_EQ(back->GetEngineIndex(), 0);
  EXPECT_EQ(plugin().Types().back()->GetEngineIndex(), 0);
  // Again: the same mesh and the same grass update the types in place.
  SetMember(back, "priority", 1);
  ASSERT_TRUE(plugin().LoadObjectsScript("data/types.fscr"));
  EXPECT_EQ(plugin().Types().size(), 2u);
  EXPECT_EQ(back->FindMember("priority")->GetValue().GetInt(), 7);
  EXPECT_EQ(trees().types[0].priority, 7);
  // The load path is not joined with the data path.
  EXPECT_FALSE(plugin().LoadObjectsScript("types.fscr"));
  EXPECT_FALSE(plugin().SaveObjectsScript(nullptr));
  EXPECT_FALSE(plugin().SaveObjectsScript(std::string(300, 'n').c_str()));
  // A failed final sync is a failed export; the old script stays.
  testkit::WriteFile("data/types.fscr", "old script\n");
  headless::FailCommits(true);
  EXPECT_FALSE(plugin().SaveObjectsScript("types.fscr"));
  headless::FailCommits(false);
  EXPECT_EQ(testkit::ReadFile("data/types.fscr"), "old script\n");
}

TEST_F(RerovideTest, BadScriptsLeaveTheListAlone) {
  TreeType("kept", "kept.3da");
  const struct {
    const char* what;
    const char* text;  // null: no file
  } cases[] = {
      {"missing", nullptr},
      {"unparsable", "rerovide_object_tree( {"},
      {"garbage", "\x01\x02\xff\xfe\x00\x7f"},
  };
  for (const auto& c : cases) {
    if (c.text) testkit::WriteFile("bad.fscr", c.text);
    EXPECT_FALSE(plugin().LoadObjectsScript("bad.fscr")) << c.what;
    EXPECT_EQ(Names(plugin().Types()), std::vector<std::string>{"kept"}) << c.what;
  }
  EXPECT_FALSE(plugin().LoadObjectsScript(nullptr));
  // Unknown keywords and members are skipped; a number name gives
  // "<noname>"; a member of another value type keeps its own.
  testkit::WriteFile("odd.fscr",
                     std::string("!rerovide_object_tree()\n!rerovide_object_name( n )\n!other()\n") +
                         MEMBER_INI_FILE_HEADER +
                         "other()\n"
                         "rerovide_object_tree()\n{\n  rerovide_object_name( 5 )\n  other()\n"
                         "  member()\n  {\n    member_name( \"priority\" )\n    member_value()\n    {\n"
                         "      string_member_value( \"high\" )\n    }\n  }\n"
                         "  member()\n  {\n    member_name( \"mesh\" )\n    member_value()\n    {\n"
                         "      string_member_value( \"odd.3da\" )\n    }\n  }\n"
                         "  member()\n  {\n    member_name( \"unknown\" )\n    member_value()\n    {\n"
                         "      int_member_value( 3 )\n    }\n  }\n}\n");
  Log_Open(true);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(plugin().LoadObjectsScript("odd.fscr"));
  const std::string out = testing::internal::GetCapturedStdout();
  Log_ResetForTest();
  EXPECT_NE(out.find("priority"), std::string::npos);
  ASSERT_EQ(plugin().Types().size(), 2u);
  IRerovideObject* odd = plugin().Types().back();
  EXPECT_STREQ(odd->GetName(), "<noname>");
  EXPECT_EQ(odd->FindMember("priority")->GetType(), MEMBER_INT);
  EXPECT_EQ(odd->FindMember("priority")->GetValue().GetInt(), 1000);
  EXPECT_STREQ(odd->FindMember("mesh")->GetValue().GetString(), "odd.3da");
}

// An exported script cut short (a download that stopped, a full disk): a
// cut inside a value or inside a block refuses the whole script and leaves
// the types in force; a cut between blocks is a shorter whole script.
TEST_F(RerovideTest, ScriptsCutShortAreRefusedWhole) {
  std::filesystem::create_directory("data");
  host->dataPath = "data/";
  SetMember(TreeType("oak", "oak.3da"), "priority", 7);
  SetMember(TreeType("pine", "pine.3da"), "priority", 600);
  for (IRerovideObject* type : plugin().Types()) ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(type));
  ASSERT_TRUE(plugin().SaveObjectsScript("types.fscr"));
  const std::string text = testkit::ReadFile("data/types.fscr");
  ASSERT_NE(text.find("int_member_value( 600 )"), std::string::npos) << text;
  const size_t pineStart = text.rfind("rerovide_object_tree()", text.find("\"pine\""));
  const struct {
    const char* what;
    size_t cut;
    const char* error;  // the parse's report starts so; null: imported
    std::vector<int> priorities;  // of the list's types after the import
  } cases[] = {
      {"inside the name", text.find("\"pine\"") + 3, "expected ending \"", {1}},
      {"inside the priority", text.find("int_member_value( 600 )") + 19, "invalid termination of integer", {1}},
      {"inside the block, before the priority's value",
       text.find("member_name( \"priority\" )\n", pineStart) + 26, "closing curly bracket expected", {1}},
      {"inside the block, before its end", text.rfind('}'), "closing curly bracket expected", {1}},
      {"between the blocks", pineStart, nullptr, {7}},
      {"after the last block", text.size(), nullptr, {7, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->NewLevel();
    SetMember(TreeType("oak", "oak.3da"), "priority", 1);  // the type in force
    ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(plugin().Types().front()));
    ASSERT_LE(c.cut, text.size());
    testkit::WriteFile("cut.fscr", text.substr(0, c.cut));
    EXPECT_EQ(plugin().LoadObjectsScript("cut.fscr"), c.error == nullptr);
    const std::string error = Parser_GetLastError();
    EXPECT_EQ(error.rfind(c.error ? c.error : "", 0), 0u) << error;
    if (c.error) {
      EXPECT_NE(error.find("in file 'cut.fscr' in line "), std::string::npos) << error;
    }
    std::vector<int> priorities, engine;
    for (IRerovideObject* type : plugin().Types()) {
      priorities.push_back(type->FindMember("priority")->GetValue().GetInt());
      const uint8_t index = type->GetEngineIndex();
      engine.push_back(index == Rerovide::kNoEngineIndex ? -1 : trees().types[index].priority);
    }
    EXPECT_EQ(priorities, c.priorities);
    EXPECT_EQ(engine, c.priorities);
    EXPECT_EQ(trees().typesInUse, static_cast<int>(c.priorities.size()));
  }
}

TEST_F(RerovideTest, TypesComeFromTheEngineAndGoBack) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  SetMember(oak, "size top", 4);
  SetMember(oak, "collision", 0);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));
  trees().FindTreeType("hidden.3da", true);
  trees().types[1].flags |= 2;  // not listed
  IRerovideObject* g1 = GrassType("g1", "a.mat");
  IRerovideObject* g2 = GrassType("g2", "b.mat");
  IRerovideObject* g3 = GrassType("g3", "c.mat");
  SetMember(g3, "width", 3);
  ASSERT_TRUE(plugin().UpdateGrassTypeInEngine(g3));
  TreeType("elm", "elm.3da");
  trees().FindTreeType("gone.3da", true);
  TreeType("late", "late.3da");
  trees().RemoveTreeType(3);  // a gap below "late"
  plugin().OnNew();
  plugin().LoadTypesFromEngine();
  EXPECT_EQ(Names(plugin().Types()), (std::vector<std::string>{"oak", "elm", "late", "g1", "g2", "g3"}));
  IRerovideObject* tree = plugin().Types().front();
  EXPECT_STREQ(tree->FindMember("mesh")->GetValue().GetString(), "oak.3da");
  EXPECT_EQ(tree->FindMember("size top")->GetValue().GetFloat(), 4.0f);
  EXPECT_FALSE(tree->FindMember("collision")->GetValue().GetBool());
  EXPECT_EQ(plugin().Types().back()->FindMember("width")->GetValue().GetFloat(), 3.0f);
  (void)g1;
  (void)g2;

  // Deleting two grass types: the engine fills each freed index with its
  // last type, and the plug-in's types follow.
  std::list<IRerovideObject*> doomed;
  for (IRerovideObject* type : plugin().Types())
    if (std::string(type->GetName()) == "g1" || std::string(type->GetName()) == "g2") doomed.push_back(type);
  IRerovideObject* survivor = plugin().Types().back();
  Tool(0)->AddType(doomed.front());
  Tool(0)->AddType(survivor);
  plugin().DeleteVegetationTypes(nullptr, &doomed);
  EXPECT_EQ(Names(plugin().Types()), (std::vector<std::string>{"oak", "elm", "late", "g3"}));
  ASSERT_EQ(grass().typeCount, 1);
  EXPECT_EQ(survivor->GetEngineIndex(), 0);
  EXPECT_STREQ(grass().types[0].material, "c.mat");
  EXPECT_EQ(Tool(0)->GetTypes(), std::vector<IRerovideObject*>{survivor});
  plugin().DeleteVegetationTypes(plugin().Types().front(), nullptr);
  EXPECT_FALSE(trees().types[0].inUse);
  // A changed type reaches the engine.
  SetMember(survivor, "priority", 3);
  plugin().OnObjectChanged(survivor, true);
  EXPECT_EQ(grass().types[0].priority, 3);
}

}  // namespace
