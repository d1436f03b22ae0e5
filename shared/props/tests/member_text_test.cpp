/*
 * Checks how members and values are written to the text format through fs::file and read back from
 * the parser's keyword tree. Saved writes through a file in the test's data directory and returns
 * the file's bytes. RoundTrip saves one member, prepends kHeader so the parser knows every
 * keyword, parses the result and loads the single node into another member. The tests fix the
 * exact output, the log lines on failure, the limits on indentation and enumeration counts, and
 * the '.' point under a comma locale.
 */
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "shared/file/file.h"
#include "shared/parser/parser.h"
#include "shared/props/member.h"

namespace {

// Lines starting with '!' declare a keyword and its argument kinds, which must come before the
// keywords are used. The saved header must equal this text byte for byte, including its comment
// lines.
const char kHeader[] =
    "!member()\n"
    "!member_name( s )\n"
    "!member_enum( i )\n"
    "!member_enum_string( i, s )\n"
    "!member_value()\n"
    "//only first char of string is taken\n"
    "!char_member_value( s )\n"
    "//valid values: [0, 255]\n"
    "!byte_member_value( n )\n"
    "!int_member_value( n )\n"
    "//values have context meaning - be careful\n"
    "!objectref_member_value( n )\n"
    "!float_member_value( f )\n"
    "!string_member_value( s )\n"
    "!bool_member_value( n )\n"
    "!objectreflist_member_value( s )\n"
    "\n";

// The tree from Parser_GetTreeFromMemory is released by deleting its root.
struct TreeDeleter {
  void operator()(CTCPARSE_KEYWORD* root) const { delete root; }
};
using Tree = std::unique_ptr<CTCPARSE_KEYWORD, TreeDeleter>;

Tree Parse(const std::string& text) {
  return Tree(Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "members.txt"));
}

class MemberTextTest : public testkit::DataDirTest {
 protected:
  // What `write` puts into a file, byte for byte.
  template <typename Write>
  std::string Saved(Write write) {
    std::string path = Path("saved.txt");
    {
      // The inner block ends the file object's life before ReadFile opens the same path, so the
      // bytes are read after the file is finished with.
      fs::file file;
      file.Open(path.c_str(), 1);
      write(file);
    }
    return testkit::ReadFile(path);
  }

  std::string SavedMember(const CMember& member, int indent) {
    return Saved([&](fs::file& file) { EXPECT_TRUE(member.SaveToIniFile(file, indent)); });
  }

  // Saves the member, parses header + block, loads the one node into `out`.
  bool RoundTrip(const CMember& member, CMember& out) {
    Tree tree = Parse(kHeader + SavedMember(member, 2));
    EXPECT_NE(tree, nullptr);
    if (!tree) return false;
    // A saved member yields exactly one top-level node, and the header's declarations add no node
    // of their own.
    EXPECT_EQ(tree->next, nullptr);
    return out.LoadIniFileKey(tree.get());
  }

  // An enumeration member named "Mode" with these names, at `index`.
  static void MakeEnumeration(CMember& member, std::initializer_list<const char*> names, int index) {
    // Kind and count come before the names and the index, because SetEnumString and SetEnumIndex
    // reject indexes outside the count and SetEnumIndex also needs the kind.
    member.SetName("Mode");
    member.SetType(MEMBER_INT);
    member.SetEnumKind(1);
    member.SetEnumCount(static_cast<int>(names.size()));
    int i = 0;
    for (const char* name : names) member.SetEnumString(i++, name);
    member.SetEnumIndex(index);
  }

  bool LogHas(const std::string& text) { return testkit::DebugOutput().find(text) != std::string::npos; }
};

TEST_F(MemberTextTest, HeaderIsByteExact) {
  // Both the header constant and the bytes SaveIniFileHeader writes must equal kHeader.
  EXPECT_STREQ(MEMBER_INI_FILE_HEADER, kHeader);
  EXPECT_EQ(Saved([](fs::file& file) { EXPECT_TRUE(CMember::SaveIniFileHeader(file)); }), kHeader);
}

TEST_F(MemberTextTest, GoldenIntMember) {
  int seven = 7;
  CMember size("Size", MEMBER_INT, &seven, nullptr, 0);
  // Each nesting level adds two spaces after the starting indent of 2, and the name is written
  // quoted.
  EXPECT_EQ(SavedMember(size, 2),
            "  member()\n"
            "  {\n"
            "    member_name( \"Size\" )\n"
            "    member_value()\n"
            "    {\n"
            "      int_member_value( 7 )\n"
            "    }\n"
            "  }\n");
}

TEST_F(MemberTextTest, GoldenEnumerationAtIndentFour) {
  CMember mode;
  MakeEnumeration(mode, {"Add", "Sub", "Set"}, 2);
  const std::string b4(4, ' '), b8(8, ' '), b12(12, ' ');
  // An enumeration writes member_enum with its count, then a block of indexed, quoted names, then
  // the value block, where the value is the index 2 and not the name.
  EXPECT_EQ(SavedMember(mode, 4),
            b4 + "member()\n" + b4 + "{\n" + b8 + "member_name( \"Mode\" )\n" + b8 + "member_enum( 3 )\n" +
                b8 + "{\n" + b12 + "member_enum_string( 0, \"Add\" )\n" + b12 +
                "member_enum_string( 1, \"Sub\" )\n" + b12 + "member_enum_string( 2, \"Set\" )\n" + b8 +
                "}\n" + b8 + "member_value()\n" + b8 + "{\n" + b8 + "int_member_value( 2 )\n" + b8 + "}\n" +
                b4 + "}\n");
}

TEST_F(MemberTextTest, ValueLinesPerType) {
  struct Row {
    int type;
    const char* text;  // set with SetFromText
    const char* line;
  };
  // A char is written as a quoted one-character text with '\\' and '"' escaped, and as "" when
  // empty. Floats get five decimals, so 0.000001 prints as zero. Bools come out as 1 or 0 from
  // words such as "true" and "no". Backslashes in strings are doubled.
  const Row rows[] = {
      {MEMBER_CHAR, "x", "char_member_value( \"x\" )\n"},
      {MEMBER_CHAR, "\"", "char_member_value( \"\\\"\" )\n"},
      {MEMBER_CHAR, "\\", "char_member_value( \"\\\\\" )\n"},
      {MEMBER_CHAR, "", "char_member_value( \"\" )\n"},
      {MEMBER_BYTE, "200", "byte_member_value( 200 )\n"},
      {MEMBER_INT, "-12", "int_member_value( -12 )\n"},
      {MEMBER_FLOAT, "0.5", "float_member_value( 0.50000 )\n"},
      {MEMBER_FLOAT, "-1234.5", "float_member_value( -1234.50000 )\n"},
      {MEMBER_FLOAT, "0.000001", "float_member_value( 0.00000 )\n"},  // lossy by format
      {MEMBER_STRING, "data\\terrain\\new.tga", "string_member_value( \"data\\\\terrain\\\\new.tga\" )\n"},
      {MEMBER_BOOL, "true", "bool_member_value( 1 )\n"},
      {MEMBER_BOOL, "no", "bool_member_value( 0 )\n"},
      {MEMBER_OBJECTREF, "17", "objectref_member_value( 17 )\n"},
      {MEMBER_OBJECTREFLIST, "1;2;3", "objectreflist_member_value( \"1;2;3\" )\n"},
  };
  for (const Row& row : rows) {
    CMemberValue value;
    value.SetType(row.type);
    value.SetFromText(row.text);
    // Indent 3 puts three spaces before the value line.
    EXPECT_EQ(Saved([&](fs::file& file) { EXPECT_TRUE(value.SaveToIniFile(file, 3)); }),
              std::string("   ") + row.line)
        << "type " << row.type;
  }
}

TEST_F(MemberTextTest, ValuesWithoutTextFormAreLoggedAndTheBlockCompleted) {
  struct Row {
    int type;
    const char* log;
  };
  const Row rows[] = {
      {MEMBER_STRING, "[CMemberValue::SaveToIniFile] save string which is NULL"},
      {MEMBER_OBJECTREFLIST, "[CMemberValue::SaveToIniFile] save object ref list which is NULL"},
      {MEMBER_VECTOR, "[CMemberValue::SaveToIniFile] unsupported type"},
      {MEMBER_INT64, "[CMemberValue::SaveToIniFile] unsupported type"},
      {MEMBER_FILEPATH, "[CMemberValue::SaveToIniFile] unsupported type"},
  };
  for (const Row& row : rows) {
    testkit::ClearDebugOutput();
    // Built without data, the string and list members hold no text, and the other three types have
    // no text form. Each case is logged twice, once by the value and once by the member.
    CMember member("Gap", row.type, nullptr, nullptr, 0);
    std::string text = SavedMember(member, 0);
    EXPECT_TRUE(LogHas(row.log)) << row.type;
    EXPECT_TRUE(LogHas("[CMember::SaveToIniFile] member Gap failed to save value")) << row.type;
    // The member still writes the closing braces after the failed value, so the block is complete.
    EXPECT_EQ(text, "member()\n{\nmember_name( \"Gap\" )\nmember_value()\n{\n    }\n}\n") << row.type;
  }
}

TEST_F(MemberTextTest, NonFiniteFloatIsWrittenAsZero) {
  CMemberValue value;
  value.SetType(MEMBER_FLOAT);
  float nan = std::numeric_limits<float>::quiet_NaN();
  value.SetFromData(&nan);
  // NaN is written as zero and logged, and the write still reports success.
  EXPECT_EQ(Saved([&](fs::file& file) { EXPECT_TRUE(value.SaveToIniFile(file, 0)); }),
            "float_member_value( 0.00000 )\n");
  EXPECT_TRUE(LogHas("[CMemberValue::SaveToIniFile] non-finite float"));
}

TEST_F(MemberTextTest, IndentationIsClamped) {
  int one = 1;
  CMember member("I", MEMBER_INT, &one, nullptr, 0);
  // Indentation is capped at 255, so 1000 writes the same bytes. At 255 the name line starts with
  // at least 510 spaces and the value line with 259, and a negative indent counts as 0.
  std::string wide = SavedMember(member, 1000);
  std::string clamped = SavedMember(member, 255);
  EXPECT_EQ(wide, clamped);
  EXPECT_NE(clamped.find(std::string(510, ' ') + "member_name"), std::string::npos);
  EXPECT_NE(clamped.find(std::string(259, ' ') + "int_member_value( 1 )"), std::string::npos);
  EXPECT_EQ(SavedMember(member, -5).substr(0, 9), "member()\n");
}

TEST_F(MemberTextTest, RoundTripKeepsNameTypeValueAndTypeName) {
  struct Row {
    int type;
    const char* text;
    const char* typeName;
  };
  const Row rows[] = {
      {MEMBER_CHAR, "c", "char"},
      {MEMBER_CHAR, "", "char"},
      {MEMBER_CHAR, "\"", "char"},
      {MEMBER_BYTE, "255", "byte"},
      {MEMBER_INT, "-2147483648", "int"},
      {MEMBER_FLOAT, "0.5", "float"},
      {MEMBER_FLOAT, "-3.25", "float"},
      {MEMBER_STRING, "a\\b\"c", "string"},
      {MEMBER_STRING, "data\\terrain\\new.tga", "string"},
      {MEMBER_STRING, "", "string"},
      {MEMBER_BOOL, "true", "bool"},
      {MEMBER_OBJECTREF, "42", "Game Object"},
      {MEMBER_OBJECTREFLIST, "12;7", "string"},
  };
  for (const Row& row : rows) {
    // The name holds a quote and a backslash, so name escaping is checked along with each value.
    CMember member("Name \"q\" \\x", row.type, nullptr, nullptr, 0);
    member.GetValue().SetFromText(row.text);
    CMember loaded;
    loaded.GetDefault().SetFromText("default stays");
    ASSERT_TRUE(RoundTrip(member, loaded)) << row.type;
    EXPECT_EQ(loaded.GetName(), member.GetName());
    EXPECT_EQ(loaded.GetType(), row.type);
    // After loading, the type name comes from the value keyword, for example "Game Object" for an
    // object reference and "string" for a reference list.
    EXPECT_STREQ(loaded.GetTypeName(), row.typeName);
    std::string want, got;
    member.GetValue().GetText(want);
    loaded.GetValue().GetText(got);
    // Values are compared through their text form, which works for every type in the table.
    EXPECT_EQ(got, want) << "type " << row.type;
    // Loading reads only the value, so the default set before loading must survive.
    EXPECT_STREQ(loaded.GetDefault().GetString(), "default stays");  // only the value is read
  }

  float half = 0.5f;
  CMember f("F", MEMBER_FLOAT, &half, nullptr, 0);
  CMember back;
  ASSERT_TRUE(RoundTrip(f, back));
  // Exact comparison holds because 0.5 survives the five-decimal format without loss.
  EXPECT_EQ(back.GetValue().GetFloat(), 0.5f);
}

// Longer than any one formatted write can hold.
TEST_F(MemberTextTest, VeryLongTextIsWrittenWhole) {
  const std::string text(600000, 'r');
  CMember member("Refs", MEMBER_OBJECTREFLIST, nullptr, nullptr, 0);
  member.GetValue().SetFromText(text.c_str());
  CMember loaded;
  ASSERT_TRUE(RoundTrip(member, loaded));
  EXPECT_EQ(loaded.GetType(), MEMBER_OBJECTREFLIST);
  ASSERT_NE(loaded.GetValue().GetString(), nullptr);
  // The loaded text must equal all 600000 characters, so nothing is cut.
  EXPECT_EQ(loaded.GetValue().GetString(), text);
}

TEST_F(MemberTextTest, RoundTripOfAnEnumeration) {
  CMember mode;
  MakeEnumeration(mode, {"a", "b \"quoted\"", "c\\d"}, 1);
  CMember loaded;
  ASSERT_TRUE(RoundTrip(mode, loaded));
  EXPECT_EQ(loaded.GetEnumKind(), 1);
  EXPECT_EQ(loaded.GetType(), MEMBER_INT);
  // A loaded enumeration reports the type name "String" while its type stays int, and its names
  // come back unescaped.
  EXPECT_STREQ(loaded.GetTypeName(), "String");
  ASSERT_EQ(loaded.GetEnumCount(), 3);
  std::string text;
  EXPECT_TRUE(loaded.GetEnumText(text));
  EXPECT_EQ(text, "b \"quoted\"");
  loaded.GetEnumString(2, text);
  EXPECT_EQ(text, "c\\d");
}

TEST_F(MemberTextTest, OldFilesWithoutEscapesReadAsBefore) {
  // A quoted path without backslashes loads unchanged.
  Tree tree = Parse(std::string(kHeader) +
                    "member()\n{\n  member_name( \"Path\" )\n  member_value()\n  {\n"
                    "    string_member_value( \"plain/path.tga\" )\n  }\n}\n");
  ASSERT_NE(tree, nullptr);
  CMember member;
  ASSERT_TRUE(member.LoadIniFileKey(tree.get()));
  EXPECT_STREQ(member.GetValue().GetString(), "plain/path.tga");
}

TEST_F(MemberTextTest, LoadErrors) {
  testkit::ClearDebugOutput();
  CMember member;
  EXPECT_FALSE(member.LoadIniFileKey(nullptr));
  EXPECT_TRUE(LogHas("[CMember::LoadIniFileKey] no key"));

  Tree other = Parse(std::string(kHeader) + "!foo()\nfoo()\n");
  ASSERT_NE(other, nullptr);
  // Any other top-level keyword is skipped with success and leaves the member as it was.
  EXPECT_TRUE(member.LoadIniFileKey(other.get()));  // another keyword is ignored
  EXPECT_EQ(member.GetName(), "<unnamed>");

  CMemberValue value;
  std::string typeName = "untouched";
  testkit::ClearDebugOutput();
  // LoadIni needs a member_value node and logs each way that node can be missing.
  EXPECT_FALSE(value.LoadIni(nullptr, typeName));
  EXPECT_TRUE(LogHas("[CMemberValue::LoadIni] no key"));
  testkit::ClearDebugOutput();
  EXPECT_FALSE(value.LoadIni(other.get(), typeName));
  EXPECT_TRUE(LogHas("[CMemberValue::LoadIni] no member_value key"));

  struct Row {
    const char* body;
    const char* log;
  };
  // A value keyword with no block, an empty block, or an unknown keyword in the block all fail.
  // The name read before the value is kept, and the type stays string.
  const Row rows[] = {
      {"member_value()\n", "[CMemberValue::LoadIni] no value"},
      {"member_value()\n{\n}\n", "[CMemberValue::LoadIni] no value"},
      {"member_value()\n{\n vector_value( 1 )\n}\n", "[CMemberValue::LoadIni] unrecognized type"},
  };
  for (const Row& row : rows) {
    testkit::ClearDebugOutput();
    Tree tree = Parse(std::string(kHeader) + "!vector_value( i )\nmember()\n{\n member_name( \"Kept\" )\n" +
                      row.body + "}\n");
    ASSERT_NE(tree, nullptr) << row.body;
    CMember loaded;
    EXPECT_FALSE(loaded.LoadIniFileKey(tree.get())) << row.body;
    EXPECT_TRUE(LogHas(row.log)) << row.body;
    EXPECT_TRUE(LogHas("[CMember::LoadIniFileKey] failed to load value")) << row.body;
    EXPECT_EQ(loaded.GetName(), "Kept");
    EXPECT_EQ(loaded.GetType(), MEMBER_STRING);  // unchanged by the failed value
  }
}

TEST_F(MemberTextTest, ArgumentsOfTheWrongTypeCountAsZero) {
  // A file may redeclare the value keywords with other argument types.
  Tree tree = Parse(
      "!member()\n!member_name( i )\n!member_value()\n!char_member_value( i )\n!float_member_value( s )\n"
      "member()\n{\n member_name( 5 )\n member_value()\n {\n  char_member_value( 65 )\n }\n}\n"
      "member()\n{\n member_value()\n {\n  float_member_value( \"2.5\" )\n }\n}\n");
  ASSERT_NE(tree, nullptr);
  CMember first;
  ASSERT_TRUE(first.LoadIniFileKey(tree.get()));
  EXPECT_EQ(first.GetName(), "");
  EXPECT_EQ(first.GetType(), MEMBER_CHAR);
  // 65 is not taken as a character code, so the char is 0.
  EXPECT_EQ(first.GetValue().GetChar(), 0);
  CMember second;
  ASSERT_TRUE(second.LoadIniFileKey(tree->next));
  EXPECT_EQ(second.GetType(), MEMBER_FLOAT);
  EXPECT_EQ(second.GetValue().GetFloat(), 0.0f);
}

TEST_F(MemberTextTest, LoadFreesWhatTheOldTypeOwned) {
  Tree tree = Parse(std::string(kHeader) +
                    "member()\n{\n member_value()\n {\n  int_member_value( 3 )\n }\n}\n"
                    "member()\n{\n member_value()\n {\n  string_member_value( \"s\" )\n }\n}\n");
  ASSERT_NE(tree, nullptr);
  CMember member;
  member.GetValue().SetFromText("owned text");
  // The loads change the value from text to int, then to text, then load the same text again; each
  // new value replaces the old one whatever it held.
  ASSERT_TRUE(member.LoadIniFileKey(tree.get()));
  EXPECT_EQ(member.GetValue().GetInt(), 3);
  ASSERT_TRUE(member.LoadIniFileKey(tree->next));
  EXPECT_STREQ(member.GetValue().GetString(), "s");
  ASSERT_TRUE(member.LoadIniFileKey(tree->next));  // text over text
  EXPECT_STREQ(member.GetValue().GetString(), "s");
}

TEST_F(MemberTextTest, HostileEnumerations) {
  struct Row {
    const char* block;
    bool result;
    int count;
  };
  // Counts above 65536 fail, are logged and leave 0, while a negative count loads with count 0.
  // Within a valid count, names at -1 and 9 are skipped and only slot 1 is filled.
  const Row rows[] = {
      {"member_enum( 2000000000 )\n", false, 0},
      {"member_enum( 65537 )\n", false, 0},
      {"member_enum( -4 )\n", true, 0},
      {"member_enum( 3 )\n{\n member_enum_string( -1, \"x\" )\n member_enum_string( 9, \"y\" )\n"
       " member_enum_string( 1, \"ok\" )\n}\n",
       true, 3},
  };
  for (const Row& row : rows) {
    testkit::ClearDebugOutput();
    Tree tree = Parse(std::string(kHeader) + "member()\n{\n" + row.block + "}\n");
    ASSERT_NE(tree, nullptr) << row.block;
    CMember member;
    EXPECT_EQ(member.LoadIniFileKey(tree.get()), row.result) << row.block;
    EXPECT_EQ(member.GetEnumCount(), row.count) << row.block;
    if (!row.result) {
      EXPECT_TRUE(LogHas("[CMember::LoadIniFileKey] enum count out of range")) << row.block;
    }
    std::string text;
    if (row.count == 3) {
      // Slot 0 was never named, so the check accepts either a failed look-up or an empty text.
      EXPECT_FALSE(member.GetEnumString(0, text) && !text.empty());
      EXPECT_TRUE(member.GetEnumString(1, text));
      EXPECT_EQ(text, "ok");
    }
  }
}

TEST_F(MemberTextTest, DeclaredEnumCountsAllocateNothing) {
  // About 40 KB of blocks each declaring the largest count: memory follows
  // the text, not the counts.
  std::string text = kHeader;
  for (int i = 0; i < 1000; ++i) text += "member()\n{\n member_enum( 65536 )\n}\n";
  Tree tree = Parse(text);
  ASSERT_NE(tree, nullptr);
  std::vector<std::unique_ptr<CMember>> members;
  // 65536 is the largest count accepted. 64 MiB over 1000 members each declaring 65536 names is
  // 67108864 / 65536000, about one byte per name, so the names cannot be reserved up front.
  const int64_t growth = testkit::PeakMemoryGrowth([&] {
    for (const CTCPARSE_KEYWORD* node = tree.get(); node; node = node->next) {
      members.push_back(std::make_unique<CMember>());
      EXPECT_TRUE(members.back()->LoadIniFileKey(node));
    }
  });
  EXPECT_EQ(members.size(), 1000u);
  EXPECT_LT(growth, int64_t(64) << 20);
}

TEST_F(MemberTextTest, NumbersUseAPointUnderACommaLocale) {
  testkit::TempDir locales;
  // The test is skipped when no locale with a comma decimal point can be provided.
  if (!testkit::ProvideCommaLocale(locales)) GTEST_SKIP() << "no comma-decimal locale available";
  locale_t comma;
  {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler keep;  // glibc keeps its copy of LOCPATH for good
#endif
    comma = newlocale(LC_ALL_MASK, testkit::kCommaLocale, static_cast<locale_t>(0));
  }
  ASSERT_NE(comma, nullptr);
  // uselocale switches only the calling thread and returns the previous locale, which is restored
  // at the end before the comma locale is freed.
  locale_t previous = uselocale(comma);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  EXPECT_STREQ(probe, "2,5");  // the locale is in force

  CMemberValue value;
  value.SetType(MEMBER_FLOAT);
  value.SetFromText("2.5");
  std::string text;
  value.GetText(text);
  // Both reading and writing use the point: "2.5" parses to 2.5 and prints as 2.50000.
  EXPECT_EQ(text, "2.50000");
  EXPECT_EQ(Saved([&](fs::file& file) { value.SaveToIniFile(file, 0); }), "float_member_value( 2.50000 )\n");
  CMemberValue vector;
  vector.SetType(MEMBER_VECTOR);
  vector.SetFromText("1.5 , 2.25 , 3");
  vector.GetText(text);
  // Vector components are separated by " , " and printed with four decimals each.
  EXPECT_EQ(text, "1.5000 , 2.2500 , 3.0000");

  float half = 0.5f;
  CMember member("F", MEMBER_FLOAT, &half, nullptr, 0);
  CMember loaded;
  // The round trip parses the saved float back while the comma locale is still in force.
  ASSERT_TRUE(RoundTrip(member, loaded));
  EXPECT_EQ(loaded.GetValue().GetFloat(), 0.5f);

  uselocale(previous);
  freelocale(comma);
}

}  // namespace
