// The script language read from memory: calls, scopes, numbers, strings,
// constants and the syntax errors with their lines.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shared/parser/tests/parser_test_util.h"

namespace parser_test {
namespace {

// Script texts are parsed from memory through the ParserTest fixture, and the tests check either
// the returned keyword tree or the log text. '!' declares a keyword and the types of its
// parameters, a call becomes a node linked to later calls by next and to the calls in its { }
// block by child, and '$' defines a typed constant that later arguments can name. Check clears the
// log before each case and compares only the first "[CTCParse]" message. Tests that call Parse
// directly read everything logged since the fixture started, so some of them clear the log first.
TEST_F(ParserTest, BuildsTreeOfCallsWithBlocks) {
  // Calls match their declarations without regard to case, so Pass() and Stream() find !pass and
  // !stream, and "- 2" is read as -2 even with the space.
  Tree tree = Parse("!pass() !stream(s, i)\nPass() { Stream(\"pos\", - 2) }");
  ASSERT_TRUE(tree);
  EXPECT_STREQ(tree->name, "pass");
  // Only top-level calls carry root; the stream call inside the block does not.
  EXPECT_TRUE(tree->root);
  EXPECT_EQ(tree->params, nullptr);
  EXPECT_EQ(tree->next, nullptr);
  const CTCPARSE_KEYWORD* stream = tree->child;
  ASSERT_NE(stream, nullptr);
  EXPECT_STREQ(stream->name, "stream");
  EXPECT_FALSE(stream->root);
  auto params = Params(stream);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0]->type, CTCPARSE_TYPE_STRING);
  // A literal argument has no name; only %variables fill name.
  EXPECT_EQ(params[0]->name, nullptr);
  EXPECT_EQ(StringAt(stream, 0), "pos");
  EXPECT_EQ(params[1]->type, CTCPARSE_TYPE_INT);
  EXPECT_EQ(IntAt(stream, 1), -2);
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserTest, SiblingsKeepSourceOrder) {
  // Declarations and the "// two" line comment make no nodes, so only the three calls form the
  // chain.
  Tree tree = Parse("!a(i) a(1) a(2) // two\n a(3)");
  ASSERT_TRUE(tree);
  auto nodes = Siblings(tree.get());
  ASSERT_EQ(nodes.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(IntAt(nodes[i], 0), i + 1);
}

// A declaration is only visible after it and, inside a block, only until that block closes, nested
// blocks included. A later declaration of the same name replaces the earlier one, so in "!a(i)
// !a(s) a(1)" the 1 is read as a string argument and looked up as a constant name. A call with no
// name reports an empty keyword.
TEST_F(ParserTest, KeywordScope) {
  const Case cases[] = {
      {"a(1) !a(i)", "unknown keyword a"},
      {"!a(i) a(1)", ""},
      {"!a() a() { !b() b() } b()", "unknown keyword b"},
      {"!a() a() { !b() b() { b() } }", ""},
      {"!Pass() pASS() PASS() pass()", ""},
      {"!a(i) !a(s) a(\"x\")", ""},
      {"!a(i) !a(s) a(1)", "unknown const name '1'"},
      {"!a(i) !b() b() { !a(s) a(\"x\") } a(3)", ""},
      {"!x() X() !Y() y()", ""},
      {"!a() (1)", "unknown keyword "},
  };
  for (const Case& c : cases) Check(c);
}

// Whitespace, newlines and comments may sit between the minus sign and the digits. Integers wrap
// modulo 2^32: 4294967297 = 2^32 + 1 becomes 1, and 2147483648 becomes INT_MIN.
TEST_F(ParserTest, NumbersAgainstFloatIntFloat) {
  struct NumberCase {
    const char* args;
    float f0;
    int i1;
    float f2;
  };
  const NumberCase cases[] = {
      {"1.5, -2, 0", 1.5f, -2, 0.0f},
      {"1.5,-2,0", 1.5f, -2, 0.0f},
      {" 1.5 , -2 , 0 ", 1.5f, -2, 0.0f},
      {"1.5,\n-\n2\n,\n0", 1.5f, -2, 0.0f},
      {"0, - /*c*/ 7, 0", 0.0f, -7, 0.0f},
      {"5., 1, -0.25", 5.0f, 1, -0.25f},
      {"- 3.75, 0, 12", -3.75f, 0, 12.0f},
      {"0.1, 4294967297, 0", static_cast<float>(0.1L), 1, 0.0f},
      {"0, -2147483648, 0", 0.0f, INT_MIN, 0.0f},
      {"0, 2147483648, 0", 0.0f, INT_MIN, 0.0f},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.args);
    Tree tree = Parse(std::string("!n(f, i, f) n(") + c.args + ")");
    ASSERT_TRUE(tree);
    EXPECT_EQ(FloatAt(tree.get(), 0), c.f0);
    EXPECT_EQ(IntAt(tree.get(), 1), c.i1);
    EXPECT_EQ(FloatAt(tree.get(), 2), c.f2);
  }
  EXPECT_EQ(Log(), "");
}

// An exponent, a ';', a '}', a comment or a '.' right after the digits is rejected, and so is the
// end of the text. A leading '.' or '+' does not start a number, so the argument is looked up as a
// constant, and its name comes out empty.
TEST_F(ParserTest, NumberErrors) {
  const Case cases[] = {
      {"!f(f) f(1e5)", "invalid termination of float"},
      {"!f(f) f(1.5;)", "invalid termination of float"},
      {"!f(f) f(2", "invalid termination of float"},
      {"!i(i) i(7;)", "invalid termination of integer"},
      {"!i(i) i(7})", "invalid termination of integer"},
      {"!i(i) i(7", "invalid termination of integer"},
      {"!i(i) i(7/**/)", "invalid termination of integer"},
      {"!i(i) i(7.5)", "invalid termination of integer"},
      {"!i(i) i(-x)", "expected number"},
      {"!f(f) f(-x)", "expected number"},
      {"!f(f) f(- .5)", "expected number"},
      {"!f(f) f(.5)", "unknown const name ''"},
      {"!f(f) f(+1)", "unknown const name ''"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(ParserTest, FloatAccumulatesAllDigitsThenScales) {
  // 123456789 * 0.1^4 in extended precision, then stored as a float.
  Tree tree = Parse("!f(f) f(12345.6789) f(-0) f(0.000)");
  ASSERT_TRUE(tree);
  // Expected value traced the same way: 123456789, times 0.1 four times in long double, then
  // converted to float.
  long double expected = 123456789.0L;
  for (int i = 0; i < 4; ++i) expected *= 0.1L;
  EXPECT_EQ(FloatAt(tree.get(), 0), static_cast<float>(expected));
  // "-0" keeps its sign, which gives a negative zero.
  EXPECT_TRUE(std::signbit(FloatAt(tree->next, 0)));
  EXPECT_EQ(FloatAt(tree->next->next, 0), 0.0f);
}

// Literals on and next to the halfway points between two floats, where the
// extended-precision result decides the rounding: every digit in one number,
// 0.1 per fraction digit, the sign, then float.
TEST_F(ParserTest, FloatsAtHalfwayPointsRoundAsTheExtendedScaling) {
  std::vector<std::string> literals = {"16777217", "16777219", "8388608.5", "8388609.5", "4194304.25",
                                       "4194304.75", "0.5", "0.1", "0.3", "2.675", "33554434", "1.00000005960464477"};
  // Halfway points m * 2^e (m odd, 25 bits) written out exactly, and their
  // neighbours in the last digit.
  uint32_t seed = 12345;
  // A linear congruential sequence with a fixed seed keeps the generated literals the same on
  // every run.
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Bit 24 and bit 0 are set and seed >> 8 adds 24 bits, so m is an odd 25-bit mantissa, one bit
    // more than a float holds. That places m * 2^e exactly halfway between two floats.
    long double m = static_cast<long double>((1u << 24) | (seed >> 8) | 1u);
    int e = static_cast<int>(seed % 40) - 35;
    char text[64];
    // With e < 0, printing -e fraction digits writes m * 2^e exactly, because 2^-k has exactly k
    // decimal digits.
    std::snprintf(text, sizeof text, "%.*Lf", e < 0 ? -e : 0, std::ldexp(m, e));
    std::string s = text;
    // Literals with more than 19 digits, the point not counted, are dropped. For example, e = -35
    // prints 35 fraction digits and is skipped.
    if (s.size() - (s.find('.') == std::string::npos ? 0 : 1) > 19) continue;
    literals.push_back(s);
    // The last digit is changed by one in each direction, but only where that needs no carry,
    // which is why a trailing '9' or '0' is left alone.
    if (s.back() < '9') literals.push_back(s.substr(0, s.size() - 1) + static_cast<char>(s.back() + 1));
    if (s.back() > '0') literals.push_back(s.substr(0, s.size() - 1) + static_cast<char>(s.back() - 1));
  }
  std::string text = "!f(f)";
  // Each literal appears twice, positive and then negated, so the nodes come in pairs.
  for (const std::string& l : literals) text += " f(" + l + ") f(-" + l + ")";
  Tree tree = Parse(text);
  ASSERT_TRUE(tree);
  const CTCPARSE_KEYWORD* node = tree.get();
  for (const std::string& l : literals) {
    long double scaled = 0;
    size_t fraction = 0;
    bool afterPoint = false;
    // The check rebuilds the expected value the same way: all digits go into one long double, and
    // each digit after the point adds one multiplication by 0.1.
    for (char c : l) {
      if (c == '.') {
        afterPoint = true;
      } else {
        scaled = scaled * 10 + (c - '0');
        fraction += afterPoint;
      }
    }
    for (size_t i = 0; i < fraction; ++i) scaled *= 0.1L;
    SCOPED_TRACE(l);
    ASSERT_TRUE(node && node->next);
    EXPECT_EQ(FloatAt(node, 0), static_cast<float>(scaled));
    EXPECT_EQ(FloatAt(node->next, 0), static_cast<float>(-scaled));
    node = node->next->next;
  }
  // After all the pairs are read, the chain must end, with no extra nodes left over.
  EXPECT_EQ(node, nullptr);
}

TEST_F(ParserTest, HugeFloatLiteralsBecomeInfinity) {
  std::string digits(100000, '9');
  // 100000 nines, and 1 followed by 40 zeros, both exceed the largest float (about 3.4e38), so
  // each one must become an infinity of its sign.
  Tree tree = Parse("!f(f) f(" + digits + ") f(-" + digits + ".5) f(1" + std::string(40, '0') + ")");
  ASSERT_TRUE(tree);
  EXPECT_EQ(FloatAt(tree.get(), 0), INFINITY);
  EXPECT_EQ(FloatAt(tree->next, 0), -INFINITY);
  EXPECT_EQ(FloatAt(tree->next->next, 0), INFINITY);
}

TEST_F(ParserTest, QuotedStrings) {
  struct StringCase {
    const char* literal;
    const char* value;
  };
  // "\n" becomes CR LF, an unknown escape drops the backslash, a backslash before any line break
  // (\r\n, \r, \n\r or \n) removes both, and a raw newline is kept.
  const StringCase cases[] = {
      {"\"a\\nb\"", "a\r\nb"}, {"\"a\\tb\"", "a\tb"},  {"\"a\\\"b\"", "a\"b"}, {"\"a\\\\b\"", "a\\b"},
      {"\"a\\qb\"", "aqb"},    {"\"a\\\r\nb\"", "ab"}, {"\"a\\\rb\"", "ab"},   {"\"a\\\n\rb\"", "ab"},
      {"\"a\\\nb\"", "ab"},    {"\"\"", ""},           {"\"a\nb\"", "a\nb"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.literal);
    Tree tree = Parse(std::string("!s(s) s(") + c.literal + ")");
    ASSERT_TRUE(tree);
    EXPECT_EQ(StringAt(tree.get(), 0), c.value);
  }
}

TEST_F(ParserTest, StringErrorsNeverReadPastTheEnd) {
  // An escaped quote does not close the string, and a backslash as the last byte still ends in the
  // same report. A bare word is looked up as a constant.
  const Case cases[] = {
      {"!s(s) s(\"abc", "expected ending \""},        {"!s(s) s(\"abc\\", "expected ending \""},
      {"!s(s) s(\"abc\\\"", "expected ending \""},    {"!s(s) s(\"", "expected ending \""},
      {"!s(s) s(nope)", "unknown const name 'nope'"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(ParserTest, LineCountInsideStringsAndContinuations) {
  Tree tree = Parse("!s(s)\ns(\"a\\\nb\nc\")\nzz()");
  EXPECT_FALSE(tree);
  EXPECT_NE(Log().find("unknown keyword zz: in file 't' in line 5\r\nzz()"), std::string::npos);
}

TEST_F(ParserTest, Constants) {
  // Constant names and type letters ignore case (B, S), a constant may take its value from an
  // earlier one ($b from a), and "n" is accepted as a type letter whose value reads back as an
  // int.
  Tree tree = Parse(
      "$a(i,4) $b(i, a) $F(f, 2.5) $s(S, \"text\") $n(n, -3)\n"
      "!v(i, i, f, s, i) v(a, B, f, S, n)");
  ASSERT_TRUE(tree);
  EXPECT_EQ(IntAt(tree.get(), 0), 4);
  EXPECT_EQ(IntAt(tree.get(), 1), 4);
  EXPECT_EQ(FloatAt(tree.get(), 2), 2.5f);
  EXPECT_EQ(StringAt(tree.get(), 3), "text");
  EXPECT_EQ(IntAt(tree.get(), 4), -3);
  // A constant's value carries no variable name.
  for (const CTCPARSE_PARAM* p : Params(tree.get())) EXPECT_EQ(p->name, nullptr);
}

TEST_F(ParserTest, ConstantsOutliveTheirBlockAndNewerHidesOlder) {
  // The k defined inside b's block is still known after the block, and the later $k hides it from
  // that point on.
  Tree tree = Parse("!b() !n(i) b() { $k(i, 9) } n(k) $k(i, 10) n(k)");
  ASSERT_TRUE(tree);
  EXPECT_EQ(IntAt(tree->next, 0), 9);
  EXPECT_EQ(IntAt(tree->next->next, 0), 10);
}

TEST_F(ParserTest, ConstantErrors) {
  const Case cases[] = {
      {"$x(int,4)", "unexpected character in typedef"},
      {"$x(i 4)", "unexpected character in typedef"},
      {"$x(q,4)", "unexpected character in typedef"},
      {"$x(i,4 ", "unexpected character in typedef"},
      {"$x(i,4", "invalid termination of integer"},
      {"$x(i,4 5)", "unexpected character in typedef"},
      {"$x(", "unexpected character in typedef"},
      {"$x i,4)", "left bracked expected in const def"},
      {"$ x(i,4)", "left bracked expected in const def"},
      {"$abc", "error in const def"},
      {"$a(i,1) !f(f) f(a)", "'a' const type != 'float'"},
      {"$a(f,1) !i(i) i(a)", "'a' const type != 'int'"},
      {"$a(i,1) !s(s) s(a)", "'a' const type != 'string'"},
      {"$a(i,b)", "unknown const name 'b'"},
      {"$a(i,x;)", "unknown const name 'x'"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(ParserTest, ConstantsNamedLikeNumbers) {
  // A number argument is read as a number even where a constant of that
  // name exists; a string argument looks such names up.
  const Case cases[] = {
      {"$1x(i,7) !a(i) a(1x)", "invalid termination of integer"},
      {"$1x(i,7) !a(f) a(-1x)", "invalid termination of float"},
      {"$1x(i,7) !s(s) s(1x)", "'1x' const type != 'string'"},
      {"$2(s,\"q\") !s(s) s(2)", ""},
      {"$x(f,2) !a(f) a(- x)", "expected number"},
  };
  for (const Case& c : cases) Check(c);
  // X1 is found as x1, and "- 2.5" with a space is accepted inside a constant value.
  Tree tree = Parse("$2(s,\"q\") $X1(f,- 2.5) !v(s, f) v(2, x1)");
  ASSERT_TRUE(tree);
  EXPECT_EQ(StringAt(tree.get(), 0), "q");
  EXPECT_EQ(FloatAt(tree.get(), 1), -2.5f);
}

TEST_F(ParserTest, SemicolonIsReportedButKeepsTheTree) {
  // A ';' is reported, but the parse goes on. The report gives the message, the file name, the
  // line number, "\r\n", the source line and "\n\r\n", and no "cant parse" line follows.
  Tree tree = Parse("!a(i)\na(5);", "n");
  ASSERT_TRUE(tree);
  EXPECT_EQ(IntAt(tree.get(), 0), 5);
  EXPECT_EQ(Log(), "[CTCParse] its not c!: in file 'n' in line 2\r\na(5);\n\r\n");
}

TEST_F(ParserTest, EachReportShowsTheWholeLineOfItsPosition) {
  Tree tree = Parse("!a() a();\na(); a();\r\n  a() ;", "n");
  ASSERT_TRUE(tree);
  EXPECT_EQ(Log(),
            "[CTCParse] its not c!: in file 'n' in line 1\r\n!a() a();\n\r\n"
            "[CTCParse] its not c!: in file 'n' in line 2\r\na(); a();\n\r\n"
            "[CTCParse] its not c!: in file 'n' in line 2\r\na(); a();\n\r\n"
            "[CTCParse] its not c!: in file 'n' in line 3\r\n  a() ;\n\r\n");
}

TEST_F(ParserTest, SemicolonAfterBlockAndBeforeNextCall) {
  // The ';' inside the block, the one after it and the call that follows still give a tree with
  // two top-level calls. The log holds only the "its not c!" reports.
  Tree tree = Parse("!a() a() { a(); } ; a()");
  ASSERT_TRUE(tree);
  EXPECT_EQ(Siblings(tree.get()).size(), 2u);
  EXPECT_EQ(Siblings(tree->child).size(), 1u);
  EXPECT_EQ(FirstError(Log()), "its not c!");
  EXPECT_EQ(Log().find("cant parse"), std::string::npos);
}

TEST_F(ParserTest, ErrorReportFormat) {
  // A CRLF counts as one line. One unknown keyword fails the whole parse, and the "cant parse
  // memory buffer" line follows the report.
  Tree tree = Parse("!a(i)\r\na(1)\r\nfoo(1)\r\na(2)", "t.scr");
  EXPECT_FALSE(tree);
  EXPECT_EQ(Log(),
            "[CTCParse] unknown keyword foo: in file 't.scr' in line 3\r\nfoo(1)\n\r\n"
            "Parser: cant parse memory buffer!\r\n");
}

TEST_F(ParserTest, SyntaxErrors) {
  // A name of 39 characters is accepted, while 40 characters is over the limit, in a call as well
  // as in a declaration.
  const std::string word39(39, 'w');
  const std::string word40(40, 'w');
  const std::string ok39 = "!" + word39 + "() " + word39 + "()";
  const std::string call40 = "!a() " + word40 + "()";
  const std::string decl40 = "!" + word40 + "()";
  const Case cases[] = {
      {ok39.c_str(), ""},
      {call40.c_str(), "word limit exceeded"},
      {decl40.c_str(), "word limit exceeded"},
      {"}", "unexpected closing curly bracket"},
      {"!a() a() { } }", "unexpected closing curly bracket"},
      {"!a() a() { a()", ""},
      {"!a() a", "error in call"},
      {"!abc", "error in typedef"},
      {"!a(i) a 5", "opening bracket expected"},
      {"!a(i, i) a(1 2)", "comma expected"},
      {"!a(i) a(1 2)", "closing bracket expected"},
      {"!a() a(1)", "closing bracket expected"},
      {"!a(i) a()", "unknown const name ''"},
      {"!a i", "left bracked expected in typedef"},
      {"!a(i, s", "unexpected characted in typedef"},
      {"!a(int x, string", "unexpected characted in typedef"},
      {"!a(x)", "unexpected characted in typedef"},
      {"!a(,)", "unexpected characted in typedef"},
      {"!a(i,)", "unexpected characted in typedef"},
      {"!a(i,,s)", "unexpected characted in typedef"},
      {"!a(", "unexpected characted in typedef"},
      {"/", "unknown keyword "},
  };
  for (const Case& c : cases) Check(c);
  // Parse is called directly here, so the log is cleared by hand; a lone zero byte is reported as
  // a keyword with an empty name.
  testkit::ClearDebugOutput();
  EXPECT_FALSE(Parse(std::string("\0", 1)));
  EXPECT_EQ(FirstError(Log()), "unknown keyword ");
}

TEST_F(ParserTest, DeclarationTypeWordsAndParameterNames) {
  // Full type words, with or without a parameter name and in any case, give the same types as the
  // letters.
  Tree tree = Parse(
      "!Stream(string name, int n, FLOAT scale)\n"
      "!Other(S, I, F)\n"
      "stream(\"a\", 1, 2.5) other(\"b\", 2, 3.5)");
  ASSERT_TRUE(tree);
  for (const CTCPARSE_KEYWORD* node : Siblings(tree.get())) {
    auto params = Params(node);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0]->type, CTCPARSE_TYPE_STRING);
    EXPECT_EQ(params[1]->type, CTCPARSE_TYPE_INT);
    EXPECT_EQ(params[2]->type, CTCPARSE_TYPE_FLOAT);
  }
}

TEST_F(ParserTest, LineNumbers) {
  struct LineCase {
    const char* text;
    const char* location;
  };
  // Each text fails, and the report must show the right line number together with the whole source
  // line of the failing position.
  const LineCase cases[] = {
      {"!a()\r\na()\r\nb()", "line 3\r\nb()"},
      {"!a()\na()\n\n\n  b()", "line 5\r\n  b()"},
      {"// x\n/* y\n z */ b()", "line 3\r\n z */ b()"},
      {"!a(i)\na(1\n;)", "line 3\r\n;)"},
      // Line feeds that end a float or follow a one-character operator
      // are read ahead and counted once.
      {"!f(f)\nf(1.5\n)\nf(5.\n)\nzz()", "line 6\r\nzz()"},
      {"!include_if_int(2 >\n3, \"\")\n!include_if_int(2 <\n3, \"\")\nzz()", "line 5\r\nzz()"},
      {"b()", "line 1\r\nb()"},
      // Lines inside the arguments of one call.
      {"!a(f, i)\na(-\n/* c\n*/ 1.5, 2\n)\nzz()", "line 6\r\nzz()"},
      {"!s(s, i)\ns(\"a\nb\", -\n2)\nzz()", "line 5\r\nzz()"},
      {"!s(s, i)\ns(\"a\nb\" 2)", "line 3\r\nb\" 2)"},
      {"!s(s, i)\ns(\"a\\\nb\" , // c\n 2 /* d\n */ x)", "line 5\r\n */ x)"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    testkit::ClearDebugOutput();
    EXPECT_FALSE(Parse(c.text));
    EXPECT_NE(Log().find(c.location), std::string::npos) << Log();
  }
}

TEST_F(ParserTest, EmptyAndDeclarationOnlyTextsGiveNullSilently) {
  // Empty texts, texts holding only comments or only declarations, and an unclosed comment all
  // give null without any log, so a null result alone does not mean an error.
  for (const char* text : {"", "   \r\n\t", "// only a comment", "/* open comment", "!a(i) $c(i, 1)"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Parse(text));
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(ParserTest, NullNameAndNullData) {
  std::string text = "!a() b()";
  EXPECT_EQ(Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), nullptr), nullptr);
  // A null name is reported as an empty file name.
  EXPECT_NE(Log().find("in file '' in line 1"), std::string::npos);
  EXPECT_EQ(Parser_GetTreeFromMemory(nullptr, 10, "x"), nullptr);
}

TEST_F(ParserTest, BlockNestingLimit) {
  // depth "a() {" openings hold one innermost a(), so the chain of child links is exactly depth
  // long.
  auto nested = [](int depth) {
    std::string text = "!a() ";
    for (int i = 0; i < depth; ++i) text += "a() { ";
    text += "a()";
    for (int i = 0; i < depth; ++i) text += " }";
    return text;
  };
  Tree deep = Parse(nested(256));
  ASSERT_TRUE(deep);
  int depth = 0;
  for (const CTCPARSE_KEYWORD* n = deep.get(); n->child; n = n->child) ++depth;
  EXPECT_EQ(depth, 256);
  EXPECT_EQ(Log(), "");

  // One level more than 256 fails the whole parse.
  EXPECT_FALSE(Parse(nested(257)));
  EXPECT_EQ(FirstError(Log()), "block nesting too deep");
}

TEST_F(ParserTest, ZeroBytesInsideStrings) {
  // The explicit length keeps the zero byte in the text. The parse still succeeds, and the stored
  // value, read as a C string, stops at that byte.
  std::string text("!s(s) s(\"x\0y\")", 14);
  Tree tree = Parse(text);
  ASSERT_TRUE(tree);
  EXPECT_EQ(StringAt(tree.get(), 0), "x");
}

}  // namespace
}  // namespace parser_test
