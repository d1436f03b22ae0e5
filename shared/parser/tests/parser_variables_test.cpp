// Variables of the program named in scripts as %name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/parser/tests/parser_test_util.h"

namespace parser_test {
namespace {

// Callbacks answer the "%name" arguments of a script: each one writes a value for a single known
// name and returns false for any other name, which the parser reports as a variable that was not
// found. ParserVariableTest hands all three callbacks to Parser_GetTreeFromMemory, while the plain
// Parse passes none, which gives the "callback not specified" reports. A value read this way keeps
// the variable's name in its parameter, but when it goes into a constant, the name is not kept.
bool IntVar(int* value, const char* name) {
  if (std::strcmp(name, "Gamma") != 0) return false;
  *value = 3;
  return true;
}

bool FloatVar(float* value, const char* name) {
  if (std::strcmp(name, "speed") != 0) return false;
  *value = 0.75f;
  return true;
}

// "long" gives 255 characters, "over" fills the whole buffer without a
// terminator, "short" gives a short text.
bool StringVar(char* buffer, size_t capacity, const char* name) {
  // The parser offers a 256-byte buffer for every string variable.
  EXPECT_EQ(capacity, 256u);
  if (std::strcmp(name, "long") == 0) {
    std::memset(buffer, 'L', 255);
    buffer[255] = 0;
  } else if (std::strcmp(name, "over") == 0) {
    // "over" fills all 256 bytes with no terminator; the parser still stores only 255 characters.
    std::memset(buffer, 'O', capacity);
  } else if (std::strcmp(name, "short") == 0) {
    std::strcpy(buffer, "abc");
  } else {
    return false;
  }
  return true;
}

class ParserVariableTest : public ParserTest {
 protected:
  Tree ParseWithVariables(const std::string& text) {
    return Tree(Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "t", IntVar,
                                         FloatVar, StringVar));
  }
};

TEST_F(ParserVariableTest, ValuesAndNamesComeFromTheCallbacks) {
  Tree tree = ParseWithVariables("!v(i, f, s, i) v(%Gamma, %speed, %short, 4)");
  ASSERT_TRUE(tree);
  auto params = Params(tree.get());
  EXPECT_EQ(IntAt(tree.get(), 0), 3);
  EXPECT_STREQ(params[0]->name, "Gamma");
  EXPECT_EQ(FloatAt(tree.get(), 1), 0.75f);
  EXPECT_STREQ(params[1]->name, "speed");
  EXPECT_EQ(StringAt(tree.get(), 2), "abc");
  EXPECT_STREQ(params[2]->name, "short");
  EXPECT_EQ(params[3]->name, nullptr);
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserVariableTest, StringVariablesKeepAtMost255Characters) {
  Tree tree = ParseWithVariables("!s(s) s(%long) s(%over)");
  ASSERT_TRUE(tree);
  EXPECT_EQ(StringAt(tree.get(), 0), std::string(255, 'L'));
  EXPECT_EQ(StringAt(tree->next, 0), std::string(255, 'O'));
}

TEST_F(ParserVariableTest, VariablesInConstantsAndConditionalIncludes) {
  // A variable may give a constant its value and may appear in an include_if_int condition.
  Tree tree = ParseWithVariables("$g(i, %Gamma) !include_if_int(%Gamma == 3, \"\") !i(i) i(g)");
  ASSERT_TRUE(tree);
  EXPECT_EQ(IntAt(tree.get(), 0), 3);
  // A constant keeps the value, not the variable's name.
  EXPECT_EQ(tree->params->name, nullptr);
}

TEST_F(ParserVariableTest, UnknownVariableMessagesEndTheirLine) {
  Tree tree = ParseWithVariables("!i(i)\ni(%v)");
  EXPECT_FALSE(tree);
  // The "not found" message carries its own "\r\n" before ": in file".
  EXPECT_EQ(Log(),
            "[CTCParse] int variable 'v' not found!\r\n: in file 't' in line 2\r\ni(%v)\n\r\n"
            "Parser: cant parse memory buffer!\r\n");

  const Case cases[] = {
      {"!f(f) f(%v)", "float variable 'v' not found!\n"},
      {"!s(s) s(%v)", "string variable 'v' not found!\n"},
      {"!i(i) i(%)", "int variable '' not found!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testkit::ClearDebugOutput();
    EXPECT_FALSE(ParseWithVariables(c.text));
    // Each expected message is written ending in "\n", and the check replaces that last character
    // with "\r\n" to match the log.
    EXPECT_EQ(FirstError(Log()), std::string(c.error).substr(0, std::strlen(c.error) - 1) + "\r\n");
  }
}

TEST_F(ParserVariableTest, NoCallbackInstalled) {
  const Case cases[] = {
      {"!i(i) i(%Gamma)", "variable callback not specified: unable to read 'Gamma' variable!\r\n"},
      {"!f(f) f(%speed)", "variable callback not specified: unable to read 'speed' variable!\r\n"},
      {"!s(s) s(%short)", "variable callback not specified: unable to read 'short' variable!\r\n"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(ParserVariableTest, VariableNameRunningIntoTheEndFailsSilently) {
  // With no closing ')', the name runs into the end of the text: no "[CTCParse]" report is made,
  // and only the "cant parse" line appears.
  EXPECT_FALSE(ParseWithVariables("!i(i) i(%Gamma"));
  EXPECT_EQ(FirstError(Log()), "");
  EXPECT_NE(Log().find("Parser: cant parse memory buffer!"), std::string::npos);
}

}  // namespace
}  // namespace parser_test
