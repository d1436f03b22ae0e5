// Entry points over files of the virtual file system, and includes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/filesystem/filesystem.h"
#include "shared/log/log.h"
#include "shared/parser/tests/parser_test_util.h"

namespace parser_test {
namespace {

// Mounts the test's own folder as a source of the virtual file system, so every relative path the
// tests write and parse resolves through it. TearDown clears the global include-by-name flag so
// that one test's setting never reaches the next.
class ParserFileTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    FS_init();
    // FS_init has to come before the source is added; the assertion ends setup at once when the
    // folder cannot be mounted, because every later path would fail.
    ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
  }
  void TearDown() override {
    // Cleared before the base teardown, so even a test that failed halfway with the flag set
    // leaves it false.
    Parser_IncludeByName = false;
    ParserTest::TearDown();
  }

  // Writes a file below the data folder, making its folders.
  void Write(const std::string& relative, const std::string& text) {
    // Each '/' gives one prefix, shallowest first: "a/b/c/y.scr" makes "a", "a/b", then "a/b/c".
    // mkdir's result is ignored, so folders that already exist from an earlier Write do no harm.
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
      mkdir(Path(relative.substr(0, slash)).c_str(), 0755);
    testkit::WriteFile(Path(relative), text);
  }

  // The Tree owns the returned root and deletes it; no variable callbacks are passed, so scripts
  // here cannot use '%' variables.
  Tree ParseFile(const char* path) { return Tree(Parser_GetTreeFromTextFile(path)); }

  // Names of a sibling chain, joined by blanks.
  static std::string Names(const CTCPARSE_KEYWORD* first) {
    std::string names;
    // Two top-level calls of "a" give "a a"; an empty chain gives "".
    for (const CTCPARSE_KEYWORD* n : Siblings(first))
      names += (names.empty() ? "" : " ") + std::string(n->name);
    return names;
  }

  // Console sink output of `run` (the log opened with the console on).
  template <typename F>
  std::string Console(F run) {
    // Capture starts only after the log is opened, so the returned text holds what the parse entry
    // points print during `run` and nothing from setup.
    Log_Open(true);
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ParserFileTest, ParsesAFile) {
  // CRLF line ends parse like plain ones; the root is listed in the parsed-tree registry under the
  // path it was read from.
  Write("scripts/main.scr", "!a(i)\r\na(1)\r\na(2)\r\n");
  Tree tree = ParseFile("scripts/main.scr");
  ASSERT_TRUE(tree);
  EXPECT_EQ(Names(tree.get()), "a a");
  EXPECT_STREQ(ParsedTrees_Find(tree.get()), "scripts/main.scr");
  // The raw pointer is kept only as a registry key: deleting the tree must remove its entry, and
  // the pointer is never dereferenced afterwards.
  CTCPARSE_KEYWORD* raw = tree.get();
  tree.reset();
  EXPECT_EQ(ParsedTrees_Find(raw), nullptr);
}

TEST_F(ParserFileTest, FileErrorsNameTheFile) {
  Write("bad.scr", "!a()\na()\nb()\n");
  EXPECT_FALSE(ParseFile("bad.scr"));
  EXPECT_EQ(Log(),
            "[CTCParse] unknown keyword b: in file 'bad.scr' in line 3\r\nb()\n\r\n"
            "Parser: cant parse file 'bad.scr'\r\n");
}

TEST_F(ParserFileTest, UnreadableFilesOnlyWarnOnTheConsole) {
  // 250 characters plus "/x.scr" make 256, one more than the longest accepted path, so the file
  // exists and still cannot be opened.
  const std::string longPath = std::string(250, 'd') + "/x.scr";
  Write(longPath, "!a() a()");
  std::string console = Console([&] {
    EXPECT_FALSE(ParseFile("missing.scr"));
    EXPECT_FALSE(ParseFile(longPath.c_str()));
    EXPECT_FALSE(ParseFile(nullptr));
  });
  EXPECT_NE(console.find("WARNING [CTCParse] cannot open missing.scr\n"), std::string::npos);
  EXPECT_NE(console.find("WARNING [CTCParse] cannot open " + longPath + "\n"), std::string::npos);
  // Neither a missing file, an overlong path nor a null path writes anything to the log; only the
  // console warns, and the null path stays silent.
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserFileTest, DefinitionsGoInFrontOfTheFile) {
  Write("calls.scr", "VarInt(\"a\", 1)\nVarInt(\"b\", 2)");
  Tree tree(Parser_GetTreeFromTextFileDef("calls.scr", "!VarInt(s, i)\n"));
  ASSERT_TRUE(tree);
  // Keyword names come back lowercased ("VarInt" becomes "varint"), and the tree is registered
  // under the file's path, not under a name for the definitions.
  EXPECT_EQ(Names(tree.get()), "varint varint");
  EXPECT_STREQ(ParsedTrees_Find(tree.get()), "calls.scr");

  // Line numbers are the file's own, whether or not the definitions end
  // with a line end; the report is also the last error.
  struct Case {
    const char* definitions;
    const char* file;
    const char* report;
  } cases[] = {
      {"!a(i)\n!b()\n", "zz()\n", "unknown keyword zz: in file 'bad.scr' in line 1"},
      {"!a(i)\r\n!b()\r\n", "a(1)\r\n\r\nzz()\r\n", "unknown keyword zz: in file 'bad.scr' in line 3"},
      {"!a(i)\n!b()", " zz()", "unknown keyword zz: in file 'bad.scr' in line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Emptied per case so the log checks below see only this case's output.
    testkit::ClearDebugOutput();
    Write("bad.scr", c.file);
    EXPECT_FALSE(Parser_GetTreeFromTextFileDef("bad.scr", c.definitions));
    EXPECT_NE(Log().find(std::string("[CTCParse] ") + c.report + "\r\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Parser: cant parse memory buffer!\r\n"), std::string::npos);
    // The last error is the report without its "[CTCParse] " prefix and without the quoted source
    // line that follows it in the log.
    EXPECT_STREQ(Parser_GetLastError(), c.report);
  }
  // A parse that succeeds leaves no last error.
  EXPECT_TRUE(Tree(Parser_GetTreeFromTextFileDef("calls.scr", "!VarInt(s, i)\n")));
  // A successful parse clears the report left by the failures above.
  EXPECT_STREQ(Parser_GetLastError(), "");
}

// Editors may save a UTF-8 byte-order mark in front of a script: files, the
// files behind definitions and included files are read without it.
TEST_F(ParserFileTest, AByteOrderMarkIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  // The mark is on the main file and on the included file alike; both calls of "a" must come
  // through.
  Write("main.scr", mark + "!a()\na()\n!include(\"inc.scr\")\n");
  Write("inc.scr", mark + "a()\n");
  Tree tree = ParseFile("main.scr");
  ASSERT_TRUE(tree);
  EXPECT_EQ(Names(tree.get()), "a a");
  Write("calls.scr", mark + "a()\nzz()\n");
  EXPECT_FALSE(Parser_GetTreeFromTextFileDef("calls.scr", "!a()\n"));
  EXPECT_STREQ(Parser_GetLastError(), "unknown keyword zz: in file 'calls.scr' in line 2");
  // Only a whole mark at the very start: a lone 0xEF is still an error.
  Write("half.scr", "\xEF!a()\na()\n");
  // 0xEF alone is not the three-byte mark, so it stays in the text and fails the parse.
  EXPECT_FALSE(ParseFile("half.scr"));
  EXPECT_STRNE(Parser_GetLastError(), "");
}

TEST_F(ParserFileTest, DefinitionsEntryPointRefusals) {
  Write("calls.scr", "a()");
  // Null path and null definitions return before any output; only the missing file prints, once
  // from the file layer and once from this entry point, in that order.
  std::string console = Console([&] {
    EXPECT_FALSE(Parser_GetTreeFromTextFileDef(nullptr, "!a()"));
    EXPECT_FALSE(Parser_GetTreeFromTextFileDef("calls.scr", nullptr));
    EXPECT_FALSE(Parser_GetTreeFromTextFileDef("missing.scr", "!a()"));
    // Definitions alone give no tree and no message.
    Write("empty.scr", "");
    // The text holds declarations and no calls: the parse succeeds with a null root, so this
    // returns null without any warning.
    EXPECT_FALSE(Parser_GetTreeFromTextFileDef("empty.scr", "!a()"));
  });
  EXPECT_EQ(console,
            "WARNING [file] cannot open file missing.scr\n"
            "WARNING [Parser_GetTreeFromTextFileDef] cannot open missing.scr\n");
  // All four refusals stay out of the log.
  EXPECT_EQ(Log(), "");
}

// A file written whole by a program: a block still open at the end of the
// file, or of a file it includes, fails the parse where the text stopped;
// the ordinary entry point still closes it silently.
TEST_F(ParserFileTest, WholeFilesMustCloseTheirBlocks) {
  struct Case {
    const char* file;
    const char* included;  // "inc.scr", or null
    const char* report;    // empty: a tree of `names`
    const char* names;
  } cases[] = {
      {"!a() !b(i)\na() { b(1) }\na()\n", nullptr, "", "a a"},
      {"!a() !b(i)\na() { b(1) }\na() {\n  b(2)\n", nullptr,
       "closing curly bracket expected: in file 'whole.scr' in line 5", "a a"},
      {"!a() !b(i)\na() { a() { b(1) } }\na() { a() {\n  b(2) }", nullptr,
       "closing curly bracket expected: in file 'whole.scr' in line 4", "a a"},
      {"!a() !b(i)\na() { !include(\"inc.scr\") }\n", "a() { b(3)\n",
       "closing curly bracket expected: in file 'inc.scr' in line 2", "a"},
      {"!a() !b(i)\n!include(\"inc.scr\")\n", "a() { b(3) }\n", "", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write("whole.scr", c.file);
    if (c.included) Write("inc.scr", c.included);
    Tree plain = ParseFile("whole.scr");
    ASSERT_TRUE(plain);
    EXPECT_EQ(Names(plain.get()), c.names);
    // The ordinary parse logged nothing that matters here; emptied so that only the whole-file
    // parse's output is compared.
    testkit::ClearDebugOutput();
    Tree whole(Parser_GetTreeFromWholeTextFile("whole.scr"));
    EXPECT_STREQ(Parser_GetLastError(), c.report);
    if (c.report[0]) {
      EXPECT_FALSE(whole);
      EXPECT_NE(Log().find("Parser: cant parse file 'whole.scr'\r\n"), std::string::npos) << Log();
    } else {
      ASSERT_TRUE(whole);
      EXPECT_EQ(Names(whole.get()), c.names);
      EXPECT_EQ(Log(), "");
    }
  }
  // A null path returns null before any parser is built.
  EXPECT_FALSE(Parser_GetTreeFromWholeTextFile(nullptr));
}

TEST_F(ParserFileTest, IncludeIsRelativeToTheIncludingFileAndSplicesCalls) {
  // "parts/calls.scr" is looked up next to the including file, in "scripts/".
  Write("scripts/main.scr", "!a() a() !include(\"parts/calls.scr\") a() b(k)");
  Write("scripts/parts/calls.scr", "!b(i) $k(i, 7) b(1) b(2)");
  Tree tree = ParseFile("scripts/main.scr");
  ASSERT_TRUE(tree);
  // Declarations and constants of the included file stay known afterwards.
  EXPECT_EQ(Names(tree.get()), "a b b a b");
  // The fifth call, "b(k)", comes after the include, yet reads the constant 7 that the included
  // file declared.
  EXPECT_EQ(IntAt(tree->next->next->next->next, 0), 7);
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserFileTest, IncludedFileSeesScopeAndItsDeclarationsLeaveWithTheBlock) {
  Write("main.scr",
        "$c(s, \"txt\") !a() !s(s)\n"
        "a() { !include(\"inner.scr\") b(3) }\n"
        "b(4)\n");
  Write("inner.scr", "!b(i) s(c) a()");
  EXPECT_FALSE(ParseFile("main.scr"));
  EXPECT_EQ(Errors(Log()), std::vector<std::string>{"unknown keyword b"});
  EXPECT_NE(Log().find("in file 'main.scr' in line 3"), std::string::npos);

  Write("main.scr", "$c(s, \"txt\") !a() !s(s)\na() { !include(\"inner.scr\") b(3) }\n");
  Tree tree = ParseFile("main.scr");
  ASSERT_TRUE(tree);
  EXPECT_EQ(Names(tree->child), "s a b");
  // The included "s(c)" reads the constant declared in main.scr before the include.
  EXPECT_EQ(StringAt(tree->child, 0), "txt");
}

TEST_F(ParserFileTest, MissingIncludeOnlyWarns) {
  Write("main.scr", "!a() a() !include(\"nope.scr\") a()");
  Tree tree;
  // A missing include warns on the console and the parse goes on with the rest of the file.
  std::string console = Console([&] { tree = ParseFile("main.scr"); });
  ASSERT_TRUE(tree);
  EXPECT_EQ(Names(tree.get()), "a a");
  EXPECT_NE(console.find("WARNING [CTCParse] cannot open nope.scr\n"), std::string::npos);
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserFileTest, ErrorInsideAnIncludeFailsTheWholeParse) {
  Write("main.scr", "!a() a()\n!include(\"sub/bad.scr\")\na()");
  Write("sub/bad.scr", "\n\nzz()");
  EXPECT_FALSE(ParseFile("main.scr"));
  EXPECT_EQ(Log(),
            "[CTCParse] unknown keyword zz: in file 'sub/bad.scr' in line 3\r\nzz()\n\r\n"
            "Parser: cant parse file 'main.scr'\r\n");
}

TEST_F(ParserFileTest, IncludeStringFailureIsReportedButNotFatal) {
  Write("main.scr", "!a() !include(nope) a()");
  Tree tree = ParseFile("main.scr");
  ASSERT_TRUE(tree);
  // An unquoted name is read as a constant; the unknown name is logged, yet the tree is still
  // returned and no "cant parse" line follows.
  EXPECT_EQ(Errors(Log()), std::vector<std::string>{"unknown const name 'nope'"});
  EXPECT_EQ(Log().find("cant parse"), std::string::npos);
}

TEST_F(ParserFileTest, ConditionalIncludes) {
  Write("inc.scr", "x()");
  struct Condition {
    const char* directive;
    bool included;
  };
  const Condition cases[] = {
      {"include_if_int(2 >= 3, \"inc.scr\")", false},
      {"include_if_int(3 >= 3, \"inc.scr\")", true},
      {"include_if_int(1 == 1, \"inc.scr\")", true},
      {"include_if_int(1 == 2, \"inc.scr\")", false},
      {"include_if_int(1 != 2, \"inc.scr\")", true},
      {"include_if_int(1 != 1, \"inc.scr\")", false},
      {"include_if_int(-1 > -2, \"inc.scr\")", true},
      {"include_if_int(-2 > -1, \"inc.scr\")", false},
      {"include_if_int(-2 < -1, \"inc.scr\")", true},
      {"include_if_int(2 < 1, \"inc.scr\")", false},
      {"include_if_int(1 <= 1, \"inc.scr\")", true},
      {"include_if_int(2 <= 1, \"inc.scr\")", false},
      {"include_if_int(2 >= 3, \"inc.scr\")", false},
      {"INCLUDE_IF_INT(k == 5, \"inc.scr\")", true},
      {"include_if_float(1.0 == 1.0, \"\")", false},
      {"include_if_float(1.0 == 1.0, \"inc.scr\")", true},
      {"include_if_float(0.5 > 0.25, \"inc.scr\")", true},
      {"include_if_float(0.5 < 0.25, \"inc.scr\")", false},
      {"Include(\"inc.scr\")", true},
      {"include(\"\")", false},
  };
  for (const Condition& c : cases) {
    SCOPED_TRACE(c.directive);
    // The included "x()" is spliced between the two "y()" calls. The constant k is 5 for the
    // uppercase case, an empty file name includes nothing, and directive names match in any case.
    Write("main.scr", std::string("$k(i, 5) !x() !y() y() !") + c.directive + " y()");
    Tree tree = ParseFile("main.scr");
    ASSERT_TRUE(tree);
    EXPECT_EQ(Names(tree.get()), c.included ? "y x y" : "y y");
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserFileTest, DirectiveErrors) {
  const Case cases[] = {
      {"!include \"x\"", "left bracked expected in include"},
      {"!include(\"x\"", "right bracked expected in include"},
      {"!include(\"x\" y", "right bracked expected in include"},
      {"!include_if_int 1", "left bracked expected in 'include_if_int'"},
      {"!include_if_int(1 = 1, \"x\")", "operator expected in 'include_if_int'"},
      {"!include_if_int(1 ! 1, \"x\")", "operator expected in 'include_if_int'"},
      {"!include_if_int(1 == 1 \"x\")", "comma expected in 'include_if_int'"},
      {"!include_if_int(1 == 1, 5)", "unknown const name '5'"},
      {"!include_if_int(1 == 1, \"x\" 2)", "right bracked expected in 'include_if_int'"},
      {"!include_if_float 1", "left bracked expected in 'include_if_float'"},
      {"!include_if_float(1.0 1.0, \"x\")", "operator expected in 'include_if_float'"},
      {"!include_if_float(1.0 < 1.0 \"x\")", "comma expected in 'include_if_float'"},
      {"!include_if_float(1.0 < 1.0, \"x\" 2)", "right bracked expected in 'include_if_float'"},
  };
  for (const Case& c : cases) Check(c);

  // A failing value is reported by its reader, then by the directive.
  const struct {
    const char* text;
    std::vector<std::string> errors;
  } twice[] = {
      {"!include_if_int(x >= 1, \"a\")", {"unknown const name 'x'", "int expected in 'include_if_int'"}},
      {"!include_if_int(1 >= 1.5, \"a\")",
       {"invalid termination of integer", "int expected in 'include_if_int'"}},
      {"!include_if_float(1.0 >= y, \"a\")",
       {"unknown const name 'y'", "int expected in 'include_if_float'"}},
      {"!include_if_int(1 == 1, z)", {"unknown const name 'z'", "string expected in 'include_if_int'"}},
      {"!include_if_float(1 == 1, z)", {"unknown const name 'z'", "string expected in 'include_if_float'"}},
  };
  for (const auto& c : twice) {
    SCOPED_TRACE(c.text);
    // Emptied per text so each comparison holds only that text's errors.
    testkit::ClearDebugOutput();
    EXPECT_FALSE(Parse(c.text));
    EXPECT_EQ(Errors(Log()), c.errors);
  }
}

TEST_F(ParserFileTest, IncludeByNameUsesTheFileNameAlone) {
  Write("sub/x.scr", "x()");
  // "sub" becomes a second source, so "x.scr" is also found at a source root by its bare name.
  ASSERT_TRUE(FS_add_source(Path("sub").c_str(), 0, 0, 0));
  Write("main.scr", "!x() !include(\"elsewhere/x.scr\")");
  // "elsewhere/x.scr" does not exist, so the include only warns; main.scr then has no calls and
  // yields null, not an error.
  EXPECT_FALSE(ParseFile("main.scr"));  // not found by its path: nothing included
  // With the flag set, only "x.scr" is looked up and found through the second source.
  Parser_IncludeByName = true;
  Tree tree = ParseFile("main.scr");
  ASSERT_TRUE(tree);
  EXPECT_STREQ(tree->name, "x");
}

TEST_F(ParserFileTest, IncludesAreBudgetedPerParse) {
  // 21 files, each including the next twice: a million opens without a budget.
  for (int i = 0; i <= 20; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".scr";
    Write("f" + std::to_string(i) + ".scr",
          i < 20 ? "!a() a() !include(\"" + next + "\") !include(\"" + next + "\")" : "!a() a()");
  }
  EXPECT_FALSE(ParseFile("f0.scr"));
  EXPECT_EQ(Errors(Log()), std::vector<std::string>{"too many includes"});

  // 4096 includes are within the budget, one more is not.
  Write("e.scr", "");
  std::string flat = "!a() a()";
  for (int i = 0; i < 4096; ++i) flat += " !include(\"e.scr\")";
  Write("flat.scr", flat);
  Write("over.scr", flat + " !include(\"e.scr\")");
  testkit::ClearDebugOutput();
  // Exactly 4096 includes pass and the 4097th fails; this runs after the failed parse above, so
  // the count starts again for each parse.
  EXPECT_TRUE(ParseFile("flat.scr"));
  EXPECT_FALSE(ParseFile("over.scr"));
  EXPECT_EQ(Errors(Log()), std::vector<std::string>{"too many includes"});
}

// The bytes included are budgeted too, before a file's text is read: a
// small file naming a large block many times, directly or through a fan.
TEST_F(ParserFileTest, IncludedBytesAreBudgetedPerParse) {
  const size_t kBudget = 64 << 20;
  const size_t kBlock = 1 << 20;
  // "a() " plus the padding make the block exactly 1 MiB.
  Write("block.scr", "a() " + std::string(kBlock - 4, ' '));
  Write("one.scr", " ");
  std::string flat = "!a() a()";
  for (size_t i = 0; i < kBudget / kBlock; ++i) flat += " !include(\"block.scr\")";
  Write("budget.scr", flat);
  // budget.scr names the block 64 times, exactly 64 MiB; past.scr adds a one-byte file beyond
  // that.
  Write("past.scr", flat + " !include(\"one.scr\")");
  // substr(8) drops the leading "!a() a()", so many.scr names the block three times 64, 192
  // includes, far below the include count limit; only the byte budget can stop it.
  Write("many.scr", flat + flat.substr(8) + flat.substr(8));
  // Five levels, each naming the next twice, then the block: 32 blocks.
  for (int i = 0; i < 6; ++i) {
    const std::string next = i < 5 ? "fan" + std::to_string(i + 1) + ".scr" : "block.scr";
    Write("fan" + std::to_string(i) + ".scr",
          std::string(i == 0 ? "!a() " : "") + "!include(\"" + next + "\") !include(\"" + next + "\")");
  }
  Write("fans.scr", "!include(\"fan0.scr\") !include(\"fan0.scr\") !include(\"fan1.scr\")");
  const struct {
    const char* file;
    bool parses;
  } cases[] = {
      {"budget.scr", true},  // exactly the budget
      {"past.scr", false},   // one byte more
      {"many.scr", false},
      {"fans.scr", false},  // 80 blocks through the fans
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testkit::ClearDebugOutput();
    Tree tree;
    const int64_t growth = testkit::PeakMemoryGrowth([&] { tree = ParseFile(c.file); });
    EXPECT_EQ(bool(tree), c.parses);
    if (!c.parses) {
      EXPECT_EQ(Errors(Log()), std::vector<std::string>{"too many includes"});
      // The growth check shows the block's text is refused before it is read, not after it has
      // been loaded.
      EXPECT_LT(growth, int64_t(kBudget + (32 << 20)));  // freed texts may stay in ASan's quarantine
    }
  }
}

// Small files of many calls, included many times: the tree they grow is
// budgeted too, long before their bytes run out.
TEST_F(ParserFileTest, TreesGrownFromIncludesAreBudgetedPerParse) {
  const int64_t kBudget = 64 << 20;
  std::string calls;
  // 4096 times "a() " makes 16384 bytes; 4096 includes of it come to exactly 64 MiB and exactly
  // 4096 includes, both within their budgets, so only the tree budget can fail flat.scr.
  for (int i = 0; i < 4096; ++i) calls += "a() ";
  Write("calls.scr", calls);
  std::string flat = "!a() a()";
  for (int i = 0; i < 4096; ++i) flat += " !include(\"calls.scr\")";
  Write("flat.scr", flat);
  Write("few.scr", "!a() a() !include(\"calls.scr\") !include(\"calls.scr\")");
  Tree tree;
  const int64_t growth = testkit::PeakMemoryGrowth([&] { tree = ParseFile("flat.scr"); });
  EXPECT_FALSE(tree);
  EXPECT_EQ(Errors(Log()), std::vector<std::string>{"too many includes"});
  EXPECT_LT(growth, 2 * kBudget);
  tree = ParseFile("few.scr");
  ASSERT_TRUE(tree);
  int count = 0;
  for (const CTCPARSE_KEYWORD* k = tree.get(); k; k = k->next) ++count;
  // Included calls are spliced into the top chain: the first "a()" plus 4096 calls from each of
  // the two includes.
  EXPECT_EQ(count, 1 + 2 * 4096);
}

TEST_F(ParserFileTest, SelfIncludeStopsAtTheNestingLimit) {
  Write("self.scr", "!a() a() !include(\"self.scr\")");
  // A file including itself hits the nesting limit long before the 4096-include budget, and fails
  // the whole parse.
  EXPECT_FALSE(ParseFile("self.scr"));
  EXPECT_EQ(Errors(Log()), std::vector<std::string>{"include nesting too deep"});
  EXPECT_NE(Log().find("Parser: cant parse file 'self.scr'"), std::string::npos);

  // A chain of 32 nested includes is still allowed.
  for (int i = 0; i < 32; ++i)
    Write("c" + std::to_string(i) + ".scr", "!include(\"c" + std::to_string(i + 1) + ".scr\")");
  Write("c32.scr", "!a() a()");
  testkit::ClearDebugOutput();
  Tree tree = ParseFile("c0.scr");
  ASSERT_TRUE(tree);
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserFileTest, OverlongIncludePathIsNeverCut) {
  // Cutting the joined path at 255 characters would name this file.
  const std::string dirName(200, 'd');
  // 200 + 1 + 54 = 255 characters: the include's joined path is 260 characters, and cut to 255 it
  // would be exactly this file.
  Write(dirName + "/" + std::string(54, 'f'), "!a() a()");
  Write(dirName + "/main.scr", "!include(\"" + std::string(54, 'f') + "g.scr\") !b() b()");
  Tree tree;
  std::string console = Console([&] { tree = ParseFile((dirName + "/main.scr").c_str()); });
  ASSERT_TRUE(tree);
  // The include is refused and only warned about, so only "b" remains.
  EXPECT_EQ(Names(tree.get()), "b");
  EXPECT_NE(
      console.find("WARNING [CTCParse] cannot open " + dirName + "/" + std::string(54, 'f') + "g.scr\n"),
      std::string::npos);
}

TEST_F(ParserFileTest, IncludeDirectoryCutsAtTheLastBackslashFirst) {
  Write("a/y.scr", "!r() r()");
  Write("a/b/c/y.scr", "!w() w()");
  Write("a/b/c/x.scr", "!include(\"y.scr\")");
  // The virtual file system finds the file under either separator, as this test relies on. The
  // include directory is taken up to the last backslash first, giving "a/", so "a/y.scr" is read.
  Tree tree = ParseFile("a\\b/c/x.scr");
  ASSERT_TRUE(tree);
  EXPECT_STREQ(tree->name, "r");
  // With no backslash the directory is "a/b/c/", so the neighbouring y.scr is read.
  tree = ParseFile("a/b/c/x.scr");
  ASSERT_TRUE(tree);
  EXPECT_STREQ(tree->name, "w");
}

}  // namespace
}  // namespace parser_test
