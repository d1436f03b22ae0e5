// Script variables: the registry, variable scripts and the parser callbacks.
#include "engine/base/var_mgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/parser_params.h"
#include "platform/filesystem/filesystem.h"
#include "testkit/testkit.h"
#include "shared/parser/parser.h"

namespace {

class VarMgrTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    FS_init();
    // The data directory has to be a filesystem source before any LoadScripted call, because the
    // manager finds scripts by name through that source.
    ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
    CVarMgr::Create();
  }
  void TearDown() override {
    CVarMgr::Destroy();
    testkit::DataDirTest::TearDown();
  }

  // Files go to Path(name) inside the data directory, so the bare names given to LoadScripted
  // resolve through the source added in SetUp.
  void Write(const std::string& name, const std::string& text) { testkit::WriteFile(Path(name), text); }
  // Log holds all debug output gathered in this test, so exact comparisons need either nothing
  // logged before or a ClearDebugOutput call first.
  std::string Log() const { return testkit::DebugOutput(); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  // Dereferences g_pVarMgr without a check, so call it only while a manager exists.
  CVarMgr& Mgr() { return *g_pVarMgr; }
};

TEST_F(VarMgrTest, LoadsEveryKind) {
  const std::string seventy(70, 'x');
  // "f" is declared twice, so its later value 2.5 wins and the overwrite notice is logged after
  // the load line.
  Write("varlist.scr",
        "VarInt(\"Gamma\", 3)\r\nVarFloat(\"f\", 1.0)\r\nVarFloat(\"f\", 2.5)\r\n"
        "VarString(\"s\", \"" +
            seventy + "\")\r\nVarVector(\"v\", 1, 2, 3, 4)\r\n");
  ASSERT_TRUE(Mgr().LoadScripted("varlist.scr"));

  // Lookups ignore case and names are stored lowercased, so "Gamma" in the script is found as
  // "GAMMA" and read back as "gamma".
  CVar* gamma = Mgr().FindInt("GAMMA");
  ASSERT_NE(gamma, nullptr);
  EXPECT_EQ(gamma->value.i, 3);
  EXPECT_STREQ(gamma->name, "gamma");
  // Variables the loader creates carry exactly CVAR_SCRIPTED and no other flag.
  EXPECT_EQ(gamma->flags, CVAR_SCRIPTED);
  ASSERT_NE(Mgr().FindFloat("f"), nullptr);
  EXPECT_EQ(Mgr().FindFloat("f")->value.f, 2.5f);
  ASSERT_NE(Mgr().FindString("s"), nullptr);
  EXPECT_EQ(std::string(Mgr().FindString("s")->value.s), seventy.substr(0, 63));
  // Kinds are separate name spaces.
  EXPECT_EQ(Mgr().FindInt("f"), nullptr);
  EXPECT_EQ(Log(), "VarScripted loaded: varlist.scr!\r\nSome variables were overwritten.\r\n");
}

TEST_F(VarMgrTest, VectorValuesAreStoredWhole) {
  // A vector that code made overwritable shows what the loader stores.
  CVar code;
  const float zero[4] = {0, 0, 0, 0};
  // Passing CVAR_SCRIPTED lets a script overwrite this code-made variable, and "DIR" in the script
  // matches "Dir" because names ignore case.
  ASSERT_TRUE(code.InitVector("Dir", zero, CVAR_SCRIPTED, nullptr));
  Write("vec.scr", "VarVector(\"DIR\", 1, -2.5, 3, 4.25)");
  ASSERT_TRUE(Mgr().LoadScripted("vec.scr"));
  EXPECT_EQ(code.value.v[0], 1.0f);
  EXPECT_EQ(code.value.v[1], -2.5f);
  EXPECT_EQ(code.value.v[2], 3.0f);
  EXPECT_EQ(code.value.v[3], 4.25f);
  EXPECT_TRUE(Logged("Some variables were overwritten.\r\n"));
  // Not made by the script: unloading leaves it.
  ASSERT_TRUE(Mgr().UnloadScripted("vec.scr"));
  EXPECT_EQ(code.value.v[3], 4.25f);
}

TEST_F(VarMgrTest, LoadCountsReferences) {
  Write("a.scr", "VarInt(\"x\", 1)");
  ASSERT_TRUE(Mgr().LoadScripted("a.scr"));
  // "A.SCR" normalises to the same path, so the file's count rises and it is not parsed again: the
  // log shows a single load line.
  ASSERT_TRUE(Mgr().LoadScripted("A.SCR"));  // same normalised path: not read again
  EXPECT_EQ(Log(), "VarScripted loaded: a.scr!\r\n");
  // The first unload only lowers the count, so x survives and nothing is logged.
  ASSERT_TRUE(Mgr().UnloadScripted("a.scr"));
  EXPECT_NE(Mgr().FindInt("x"), nullptr);
  EXPECT_FALSE(Logged("unloaded"));
  ASSERT_TRUE(Mgr().UnloadScripted("a.scr"));
  EXPECT_EQ(Mgr().FindInt("x"), nullptr);
  EXPECT_TRUE(Logged("VarScripted unloaded: a.scr!\r\n"));
  // Once the count reaches zero the record is removed, so a further unload fails with "not on
  // list".
  EXPECT_FALSE(Mgr().UnloadScripted("a.scr"));
  EXPECT_TRUE(Logged("CVarMgr::UnloadScripted(..): unable to unload script: 'a.scr' not on list!\r\n"));
}

TEST_F(VarMgrTest, NullUnloadTakesTheLastLoadedPath) {
  Write("a.scr", "VarInt(\"x\", 1)");
  Write("b.scr", "VarInt(\"y\", 2)");
  ASSERT_TRUE(Mgr().LoadScripted("a.scr"));
  ASSERT_TRUE(Mgr().LoadScripted("b.scr"));
  // A null path means the path most recently loaded, here b.scr, so only y goes.
  ASSERT_TRUE(Mgr().UnloadScripted(nullptr));
  EXPECT_EQ(Mgr().FindInt("y"), nullptr);
  EXPECT_NE(Mgr().FindInt("x"), nullptr);
}

TEST_F(VarMgrTest, FailedLoadEmptiesTheLastLoadedPath) {
  Write("a.scr", "VarInt(\"x\", 1)");
  ASSERT_TRUE(Mgr().LoadScripted("a.scr"));
  testkit::ClearDebugOutput();
  // A failed load clears the remembered last path, so the null unload that follows looks for ''
  // and fails; a.scr stays loaded.
  EXPECT_FALSE(Mgr().LoadScripted("missing.scr"));
  EXPECT_EQ(Log(), "CVarMgr::LoadScripted(..): unable to parse file: missing.scr\r\n");
  EXPECT_FALSE(Mgr().UnloadScripted(nullptr));
  EXPECT_TRUE(Logged("CVarMgr::UnloadScripted(..): unable to unload script: '' not on list!\r\n"));
}

TEST_F(VarMgrTest, ParseErrorLineIsTheFilesOwn) {
  // The comma between the name and the value is missing; the parser's error names this file and a
  // line counted within it.
  Write("bad.scr", "VarInt(\"x\" 1)\r\n");
  EXPECT_FALSE(Mgr().LoadScripted("bad.scr"));
  EXPECT_TRUE(Logged("[CTCParse] comma expected: in file 'bad.scr' in line 1\r\n"));
  EXPECT_TRUE(Logged("CVarMgr::LoadScripted(..): unable to parse file: bad.scr\r\n"));
}

TEST_F(VarMgrTest, OverlongPathIsRefused) {
  // A path of more than 300 characters is refused with the same message a missing file gives, and
  // unloading it fails as well.
  const std::string path = std::string(300, 'p') + ".scr";
  EXPECT_FALSE(Mgr().LoadScripted(path.c_str()));
  EXPECT_EQ(Log(), "CVarMgr::LoadScripted(..): unable to parse file: " + path + "\r\n");
  EXPECT_FALSE(Mgr().UnloadScripted(path.c_str()));
}

// A variable belongs to the file that first declared it; later files that redeclare it only
// overwrite its value.
TEST_F(VarMgrTest, VariablesLiveUntilTheirCreatorGoes) {
  Write("a.scr", "VarInt(\"x\", 1)");
  Write("b.scr", "VarInt(\"x\", 2)");

  // A declares x, B overwrites it; B goes first: x stays (A made it).
  ASSERT_TRUE(Mgr().LoadScripted("a.scr"));
  ASSERT_TRUE(Mgr().LoadScripted("b.scr"));
  ASSERT_NE(Mgr().FindInt("x"), nullptr);
  EXPECT_EQ(Mgr().FindInt("x")->value.i, 2);
  // Unloading B keeps x, because A created it.
  ASSERT_TRUE(Mgr().UnloadScripted("b.scr"));
  ASSERT_NE(Mgr().FindInt("x"), nullptr);
  ASSERT_TRUE(Mgr().UnloadScripted("a.scr"));
  EXPECT_EQ(Mgr().FindInt("x"), nullptr);

  // The reverse order: A's unload frees x; B then cannot unload and stays.
  ASSERT_TRUE(Mgr().LoadScripted("a.scr"));
  ASSERT_TRUE(Mgr().LoadScripted("b.scr"));
  // Unloading A frees x even though B, which overwrote it, is still loaded.
  ASSERT_TRUE(Mgr().UnloadScripted("a.scr"));
  EXPECT_EQ(Mgr().FindInt("x"), nullptr);
  testkit::ClearDebugOutput();
  // B's record still lists x, which no longer exists, so its unload logs two lines and returns
  // false.
  EXPECT_FALSE(Mgr().UnloadScripted("b.scr"));
  EXPECT_EQ(Log(),
            "CVarMgr::UnloadScripted(..): unable to unregister int variable: x, not found!\r\n"
            "CVarMgr::UnloadScripted(..): unable to unload script file: b.scr\r\n");
  testkit::ClearDebugOutput();
  // The failed unload keeps B's record, so trying again fails the same way instead of reporting
  // "not on list".
  EXPECT_FALSE(Mgr().UnloadScripted("b.scr"));
  EXPECT_FALSE(Logged("not on list"));
}

TEST_F(VarMgrTest, LastUnloadFreesWhatTheFileMadeAfterItChanged) {
  Write("a.scr", "VarInt(\"x\", 1) VarFloat(\"y\", 2.0)");
  ASSERT_TRUE(Mgr().LoadScripted("a.scr"));
  // The file loses y on disk: y was still made by it and must not outlive
  // its file record.
  Write("a.scr", "VarInt(\"x\", 1)");
  // y goes as well, although the file on disk now declares only x, so what an unload frees follows
  // the load and not the current file.
  ASSERT_TRUE(Mgr().UnloadScripted("a.scr"));
  EXPECT_EQ(Mgr().FindInt("x"), nullptr);
  EXPECT_EQ(Mgr().FindFloat("y"), nullptr);
}

TEST_F(VarMgrTest, LongNames) {
  const std::string name40(40, 'N');
  const std::string prefix = std::string(31, 'n');
  // The 40-character name is stored as its first 31 characters, lowercased; a lookup with the full
  // 40 characters finds nothing.
  Write("long.scr", "VarInt(\"" + name40 + "\", 7)");
  ASSERT_TRUE(Mgr().LoadScripted("long.scr"));
  EXPECT_EQ(Mgr().FindInt(name40.c_str()), nullptr);
  ASSERT_NE(Mgr().FindInt(prefix.c_str()), nullptr);
  EXPECT_EQ(Mgr().FindInt(prefix.c_str())->value.i, 7);
  ASSERT_TRUE(Mgr().UnloadScripted("long.scr"));
  EXPECT_EQ(Mgr().FindInt(prefix.c_str()), nullptr);
}

TEST_F(VarMgrTest, MissingOrMistypedValuesGiveZero) {
  // The "!" entries declare the parameter kinds of each keyword. The next line then gives missing
  // or mistyped values, and each variable gets zero or an empty string.
  Write("odd.scr",
        "!VarInt(s) !VarFloat(s, s) !VarString(s, i) !VarVector(s, f)\r\n"
        "VarInt(\"i\") VarFloat(\"f\", \"x\") VarString(\"s\", 5) VarVector(\"v\", 1.5)\r\n");
  CVar vector;
  const float nine[4] = {9, 9, 9, 9};
  // Prefilled with nines, so the zeros expected below show that the loader writes all four
  // components even when only one value is given.
  ASSERT_TRUE(vector.InitVector("v", nine, CVAR_SCRIPTED, nullptr));
  ASSERT_TRUE(Mgr().LoadScripted("odd.scr"));
  EXPECT_EQ(vector.value.v[0], 1.5f);
  EXPECT_EQ(vector.value.v[1], 0.0f);
  EXPECT_EQ(vector.value.v[3], 0.0f);
  ASSERT_NE(Mgr().FindInt("i"), nullptr);
  EXPECT_EQ(Mgr().FindInt("i")->value.i, 0);
  EXPECT_EQ(Mgr().FindFloat("f")->value.f, 0.0f);
  EXPECT_STREQ(Mgr().FindString("s")->value.s, "");
}

TEST_F(VarMgrTest, ScriptsCannotOverwriteVariablesOfCode) {
  CVar code;
  // Flags of 0 do not include CVAR_SCRIPTED, so the script's "TITLE" cannot replace this value.
  // The load still succeeds, logs the refusal and gives no overwrite notice.
  ASSERT_TRUE(code.InitString("Title", "mine", 0, nullptr));
  Write("s.scr", "VarString(\"TITLE\", \"theirs\")");
  ASSERT_TRUE(Mgr().LoadScripted("s.scr"));
  EXPECT_STREQ(code.value.s, "mine");
  EXPECT_EQ(Mgr().FindString("title"), &code);
  EXPECT_TRUE(Logged("CVarMgr::LoadScripted(..): Unable to overwrite string variable: title\r\n"));
  EXPECT_FALSE(Logged("Some variables were overwritten."));
  // Unloading keeps the code's variable: the script did not make it.
  ASSERT_TRUE(Mgr().UnloadScripted("s.scr"));
  EXPECT_EQ(Mgr().FindString("title"), &code);
}

TEST_F(VarMgrTest, Registry) {
  CVar a;
  ASSERT_TRUE(a.InitString("Name", "first", 0, nullptr));
  {
    // A namesake is not listed, and its end does not unlist the first.
    CVar duplicate;
    // Init of a name that is already listed still succeeds but does not list the namesake, and
    // destroying the namesake leaves the first one listed.
    EXPECT_TRUE(duplicate.InitString("name", "second", 0, nullptr));
    EXPECT_EQ(Mgr().FindString("name"), &a);
  }
  EXPECT_EQ(Mgr().FindString("NAME"), &a);

  CVar hidden;
  // Private variables initialise but are never listed, and an explicit RegisterVar refuses them.
  EXPECT_TRUE(hidden.InitString("hidden", "h", CVAR_PRIVATE, nullptr));
  EXPECT_EQ(Mgr().FindString("hidden"), nullptr);
  EXPECT_FALSE(Mgr().RegisterVar(&hidden));
  EXPECT_TRUE(Logged("CVarMgr::RegisterVar(): invalid param: cannot register PRIVATE variables!"));

  CVar odd;
  // 9 is not a known kind, so both registering and unregistering log an error.
  odd.type = 9;
  EXPECT_FALSE(Mgr().RegisterVar(&odd));
  EXPECT_TRUE(Logged("CVarMgr::RegisterVar(..): unknown variable type!\r\n"));
  Mgr().UnregisterVar(&odd);
  EXPECT_TRUE(Logged("CVarMgr::UnregisterVar(..): unknown variable type!\r\n"));
  odd.type = CVAR_INT;

  // Both a null name and a name longer than any stored name find nothing.
  EXPECT_EQ(Mgr().FindInt(nullptr), nullptr);
  EXPECT_EQ(Mgr().FindString(std::string(40, 'a').c_str()), nullptr);

  // Sorted lists: many names, each found.
  std::unique_ptr<CVar> many[50];
  for (int i = 0; i < 50; ++i) {
    many[i].reset(new CVar());
    // Because 37 and 50 share no factor, (i*37)%50 reaches each of 0 to 49 exactly once, out of
    // order (i=1 gives v37, i=2 gives v24). The uppercase lookups then check each entry.
    ASSERT_TRUE(many[i]->InitString(("v" + std::to_string((i * 37) % 50)).c_str(), "", 0, nullptr));
  }
  for (int i = 0; i < 50; ++i) ASSERT_NE(Mgr().FindString(("V" + std::to_string(i)).c_str()), nullptr) << i;
}

TEST_F(VarMgrTest, SettingUpAgainLeavesTheOldKindsList) {
  const float vector[4] = {1, 2, 3, 4};
  auto v = std::make_unique<CVar>();
  ASSERT_TRUE(v->InitString("alpha", "s", 0, nullptr));
  // Setting the variable up again under another kind takes it off the string list, so only the
  // vector lookup finds it.
  ASSERT_TRUE(v->InitVector("alpha", vector, 0, nullptr));
  EXPECT_EQ(Mgr().FindString("alpha"), nullptr);
  EXPECT_EQ(Mgr().FindVector("alpha"), v.get());
  // A new name under the same kind drops the old name.
  ASSERT_TRUE(v->InitVector("beta", vector, 0, nullptr));
  EXPECT_EQ(Mgr().FindVector("alpha"), nullptr);
  EXPECT_EQ(Mgr().FindVector("beta"), v.get());
  // Destroying the variable takes it off every list it was on.
  v.reset();
  EXPECT_EQ(Mgr().FindString("alpha"), nullptr);
  EXPECT_EQ(Mgr().FindVector("alpha"), nullptr);
  EXPECT_EQ(Mgr().FindVector("beta"), nullptr);
}

TEST_F(VarMgrTest, DestroyFreesOnlyWhatTheLoaderMade) {
  Write("a.scr", "VarInt(\"x\", 1) VarString(\"s\", \"t\")");
  ASSERT_TRUE(Mgr().LoadScripted("a.scr"));
  auto code = std::make_unique<CVar>();
  ASSERT_TRUE(code->InitString("mine", "m", 0, nullptr));
  // Destroy frees the variables the loader created but not the one made in code; that one's own
  // destruction afterwards must still work.
  CVarMgr::Destroy();
  EXPECT_EQ(g_pVarMgr, nullptr);
  CVarMgr::Destroy();  // harmless without a manager
  code.reset();        // its own end, after the manager: no double free
  CVarMgr::Create();
}

TEST_F(VarMgrTest, CreateKeepsTheInstance) {
  CVarMgr* first = g_pVarMgr;
  // Create with a manager present keeps the same instance.
  CVarMgr::Create();
  EXPECT_EQ(g_pVarMgr, first);
  CVarMgr::Destroy();
  CVar v;
  // Init with no manager creates one and registers with it.
  EXPECT_TRUE(v.InitString("made", "on demand", 0, nullptr));  // creates the manager
  ASSERT_NE(g_pVarMgr, nullptr);
  EXPECT_EQ(Mgr().FindString("made"), &v);
}

TEST_F(VarMgrTest, ParserCallbacks) {
  Write("vars.scr", "VarInt(\"Gamma\", 3) VarFloat(\"speed\", 0.5) VarString(\"title\", \"hello\")");
  ASSERT_TRUE(Mgr().LoadScripted("vars.scr"));
  std::string text = "!g(i, f, s) g(%gamma, %SPEED, %title)";
  // The three callbacks resolve each %name argument to the variable of the parameter's kind,
  // ignoring case, and the parameter takes the variable's lowercased name.
  std::unique_ptr<CTCPARSE_KEYWORD> tree(Parser_GetTreeFromMemory(
      text.data(), static_cast<unsigned>(text.size()), "t", ParserVarInt, ParserVarFloat, ParserVarString));
  ASSERT_TRUE(tree);
  const CTCPARSE_PARAM* p = tree->params;
  EXPECT_EQ(static_cast<const CTCPARSE_INT*>(p)->value, 3);
  EXPECT_STREQ(p->name, "gamma");
  EXPECT_EQ(Parser_GetFloatParam(tree.get(), 1), 0.5f);
  EXPECT_STREQ(static_cast<const CTCPARSE_STRING*>(p->next->next)->value, "hello");

  int i = 0;
  float f = 0;
  char small[4];
  EXPECT_FALSE(ParserVarInt(&i, "nope"));
  EXPECT_FALSE(ParserVarInt(&i, nullptr));
  // The copy is cut to the buffer size minus one: four bytes hold "hel" and the terminator, and
  // the call still returns true.
  EXPECT_TRUE(ParserVarString(small, sizeof small, "title"));
  EXPECT_STREQ(small, "hel");
  // With no manager every callback fails.
  CVarMgr::Destroy();
  EXPECT_FALSE(ParserVarInt(&i, "gamma"));
  EXPECT_FALSE(ParserVarFloat(&f, "speed"));
  EXPECT_FALSE(ParserVarString(small, sizeof small, "title"));
}

TEST_F(VarMgrTest, GetFloatParam) {
  std::string text = "!k(f, i, s, f) k(1.5, 2, \"x\", -4)";
  std::unique_ptr<CTCPARSE_KEYWORD> tree(
      Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "t"));
  ASSERT_TRUE(tree);
  EXPECT_EQ(Parser_GetFloatParam(tree.get(), 0), 1.5f);
  // Only float parameters give their value: the int 2 reads as zero, and so do indexes out of
  // range and a null tree. The -4 passed for an f parameter reads as -4.0.
  EXPECT_EQ(Parser_GetFloatParam(tree.get(), 1), 0.0f);  // an int
  EXPECT_EQ(Parser_GetFloatParam(tree.get(), 2), 0.0f);  // a string
  EXPECT_EQ(Parser_GetFloatParam(tree.get(), 3), -4.0f);
  EXPECT_EQ(Parser_GetFloatParam(tree.get(), 4), 0.0f);
  EXPECT_EQ(Parser_GetFloatParam(tree.get(), -1), 0.0f);
  EXPECT_EQ(Parser_GetFloatParam(nullptr, 0), 0.0f);
}

}  // namespace
