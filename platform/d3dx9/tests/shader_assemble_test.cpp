/*
 * Checks the shader assembler behind D3DXAssembleShader against exact token words and exact error
 * text. Most cases go through shadertest::Assemble, which returns the token vector, or an empty
 * one with the error text copied out. Include cases use MemoryInclude, which serves texts from a
 * map and records each Open and Close. The cases follow the assembler's stages in turn: the
 * version line, instructions with their modifiers and registers, the preprocessor (#line,
 * #include, #define, conditionals and line joining), error reports with file and line, and the
 * argument checks of the entry point itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/tests/shader_test_util.h"

namespace {

using shadertest::Assemble;
using shadertest::MemoryInclude;
using Words = std::vector<DWORD>;

// Whole streams, with the version word first and the end word last. The second program uses CR LF
// line ends, which assemble the same as LF.
TEST(ShaderAssemble, GoldenPrograms) {
  EXPECT_EQ(Assemble("vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\n"),
            (Words{0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014, 0xC00F0000, 0x90E40000,
                   0xA0E40000, 0x0000FFFF}));
  EXPECT_EQ(Assemble("ps_1_1\r\ntex t0\r\nmov r0, t0\r\n"),
            (Words{0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000001, 0x800F0000, 0xB0E40000, 0x0000FFFF}));
}

// One statement after its version: the words between the version and the end.
TEST(ShaderAssemble, ModifiersRegistersAndSpecialInstructions) {
  // One statement assembled after its version line. The words field lists only what lies between
  // the version word and the end word.
  struct Case {
    const char* version;
    const char* line;
    Words words;
  };
  // Upper-case text (MUL_D8_SAT, R0, A0.X) and a dotted version such as "vs.1.1" assemble like the
  // usual spelling. The order and spacing of terms inside a constant index do not change the word:
  // c[a0.x + 4] and c[ 4+a0.x ] match.
  const Case cases[] = {
      {"ps_1_1", "mul_x2 r0, t0, v0", {0x05, 0x810F0000, 0xB0E40000, 0x90E40000}},
      {"ps_1_1", "mul_d2 r0, t0, v0", {0x05, 0x8F0F0000, 0xB0E40000, 0x90E40000}},
      {"ps_1_4", "mul_x8 r0, r1, r2", {0x05, 0x830F0000, 0x80E40001, 0x80E40002}},
      {"ps_1_4", "MUL_D8_SAT R0, R1, R2", {0x05, 0x8D1F0000, 0x80E40001, 0x80E40002}},
      {"ps_1_1", "add_sat r0, r1, c0", {0x02, 0x801F0000, 0x80E40001, 0xA0E40000}},
      {"ps_1_1", "mov r0, 1-r0", {0x01, 0x800F0000, 0x86E40000}},
      {"ps_1_1", "mov r0, r0_bx2", {0x01, 0x800F0000, 0x84E40000}},
      {"ps_1_1", "mov r0, -r0_bx2", {0x01, 0x800F0000, 0x85E40000}},
      {"ps_1_1", "mov r0, -r1_bias", {0x01, 0x800F0000, 0x83E40001}},
      {"ps_1_1", "mov r0, -t0_x2", {0x01, 0x800F0000, 0xB8E40000}},
      {"ps_1_1", "mov r0, -t0", {0x01, 0x800F0000, 0xB1E40000}},
      {"ps_1_1", "mov r0, r1.a", {0x01, 0x800F0000, 0x80FF0001}},
      {"ps_1_1", "mov r0, r1.b", {0x01, 0x800F0000, 0x80AA0001}},
      {"ps_1_1", "+mov r0.a, t1", {0x40000001, 0x80080000, 0xB0E40001}},
      {"ps_1_1", "mov r0.rgb, t0", {0x01, 0x80070000, 0xB0E40000}},
      {"ps_1_1", "texkill t0", {0x41, 0xB00F0000}},
      {"ps_1_1", "texm3x3spec t3, t1, c0", {0x4C, 0xB00F0003, 0xB0E40001, 0xA0E40000}},
      {"vs_1_1", "mov r0, c[a0.x + 4]", {0x01, 0x800F0000, 0xA0E42004}},
      {"vs_1_1", "mov r0, c[ 4+a0.x ]", {0x01, 0x800F0000, 0xA0E42004}},
      {"vs_1_1", "mov r0, -c[a0.x].wzyx", {0x01, 0x800F0000, 0xA11B2000}},
      {"vs_1_1", "mov r0, c[7]", {0x01, 0x800F0000, 0xA0E40007}},
      {"vs_1_1", "mov r0, c0[a0.x]", {0x01, 0x800F0000, 0xA0E42000}},
      {"vs_1_1", "mov r0, c1[a0.x + 2]", {0x01, 0x800F0000, 0xA0E42003}},
      {"vs_1_1", "mov r0, c[2 + a0.x + 12]", {0x01, 0x800F0000, 0xA0E4200E}},
      {"vs_1_1", "mov r0, c4[ 2 ]", {0x01, 0x800F0000, 0xA0E40006}},
      {"vs_1_1", "mov r0, c[ 2 + 10 + 12 ]", {0x01, 0x800F0000, 0xA0E40018}},
      {"vs_1_1", "add r0, c3[A0.X+1].x, -c[ a0.x ]", {0x02, 0x800F0000, 0xA0002004, 0xA1E42000}},
      {"vs_1_1", "mov oFog, r0.x", {0x01, 0xC00F0001, 0x80000000}},
      {"vs_1_1", "mov oD1, v0", {0x01, 0xD00F0001, 0x90E40000}},
      {"vs_1_1", "mov oT1.xy, v1", {0x01, 0xE0030001, 0x90E40001}},
      {"vs_1_1", "mov a0.x, v1.w", {0x01, 0xB0010000, 0x90FF0001}},
      {"vs_1_1",
       "def c0, 1.0, 0.5, 0, -2",
       {0x51, 0xA00F0000, 0x3F800000, 0x3F000000, 0x00000000, 0xC0000000}},
      {"ps_1_1",
       "def c7, -0.0, 1e2, +.5, 2.",
       {0x51, 0xA00F0007, 0x80000000, 0x42C80000, 0x3F000000, 0x40000000}},
      {"vs_1_1",
       "def c0, 1.0f, 1.0f, 1.0f, 0.5f",
       {0x51, 0xA00F0000, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F000000}},
      {"ps_1_1", "mov r0, 1 - r1", {0x01, 0x800F0000, 0x86E40001}},
      {"ps_1_1", "sub r0, 1 -t0.a, 1- v0", {0x03, 0x800F0000, 0xB6FF0000, 0x96E40000}},
      {"vs_1_1", "dcl_texcoord1 v7", {0x1F, 0x80010005, 0x900F0007}},
      {"vs.1.1", "dcl_blendindices15 v15", {0x1F, 0x800F0002, 0x900F000F}},
      {"ps_1_4", "texld r0, t0", {0x42, 0x800F0000, 0xB0E40000}},
      {"ps_1_4", "texld r1, t0_dz.xyz", {0x42, 0x800F0001, 0xB9A40000}},
      {"ps_1_4", "texcrd r1.xyz, t5_dw.xyw", {0x40, 0x80070001, 0xBAF40005}},
      {"ps_1_4", "texdepth r5", {0x57, 0x800F0005}},
      {"ps_1_4", "phase", {0xFFFD}},
      {"ps_1_1", "nop", {0x00}},
  };
  for (const Case& c : cases) {
    // The cases share one loop, so the trace names the version and statement in any failure
    // message.
    SCOPED_TRACE(std::string(c.version) + " / " + c.line);
    const Words tokens = Assemble(std::string(c.version) + "\n" + c.line + "\n");
    // The version and end words must both be present; otherwise begin()+1 could pass end()-1 and
    // make an invalid range below.
    ASSERT_GE(tokens.size(), 2u);
    // The end word is checked here so the comparison below can drop it. For example, "nop" in
    // ps_1_1 yields three words, and only the middle one is compared with {0x00}.
    EXPECT_EQ(tokens.back(), 0x0000FFFFu);
    EXPECT_EQ(Words(tokens.begin() + 1, tokens.end() - 1), c.words);
  }
}

// Each bad source must fail with no tokens and with error text that starts with the given line, in
// the form name(line): error: message. The name is "memory" for the main text, or the include's
// name, or the file named by #line. A def value such as 1e39, which is beyond float range, is
// refused like a non-number.
TEST(ShaderAssemble, ErrorsNameTheLineAndFile) {
  struct Case {
    const char* source;
    const char* error;  // the first error line
  };
  const Case cases[] = {
      {"mov r0, v0\n", "memory(1): error: no version line: expected vs_1_1 or ps_1_1 to ps_1_4 before 'mov'"},
      {"// nothing\n", "memory(1): error: no version line"},
      {"vs_2_0\nmov r0, v0\n", "memory(1): error: unsupported shader version 'vs_2_0'"},
      {"ps_3_0\n", "memory(1): error: unsupported shader version 'ps_3_0'"},
      {"vs_1_1\n\nfoo r0, v0\n", "memory(3): error: unknown instruction 'foo'"},
      {"ps_1_1\ntexld r0, t0\n", "memory(2): error: instruction 'texld' is not available in ps_1_1"},
      {"ps_1_4\ntex t0\n", "memory(2): error: instruction 'tex' is not available in ps_1_4"},
      {"ps_1_1\ndp4 r0, t0, t1\n", "memory(2): error: instruction 'dp4' is not available in ps_1_1"},
      {"vs_1_1\nmov r12, v0\n", "memory(2): error: register 'r12' is out of range in vs_1_1"},
      {"vs_1_1\nmov r0, c256\n", "memory(2): error: register 'c256' is out of range in vs_1_1"},
      {"ps_1_1\ntex t4\n", "memory(2): error: register 't4' is out of range in ps_1_1"},
      {"ps_1_1\nmov r0, c8\n", "memory(2): error: register 'c8' is out of range in ps_1_1"},
      {"vs_1_1\nmov r0, t0\n", "memory(2): error: unknown register 't0' in vs_1_1"},
      {"vs_1_1\nmov r0, v0.xq\n", "memory(2): error: invalid swizzle '.xq'"},
      {"vs_1_1\nmov r0.yx, v0\n", "memory(2): error: invalid write mask '.yx'"},
      {"vs_1_1\nmov r0.xg, v0\n", "memory(2): error: invalid write mask '.xg'"},
      {"vs_1_1\nmov r0,\n", "memory(2): error: missing operand of 'mov'"},
      {"vs_1_1\nadd r0, v0\n", "memory(2): error: 'add' takes 3 operands, found 2"},
      {"vs_1_1\nmov v0, r0\n",
       "memory(2): error: register 'v0' cannot be the destination of 'mov' in vs_1_1"},
      {"ps_1_4\nmov t0, r0\n",
       "memory(2): error: register 't0' cannot be the destination of 'mov' in ps_1_4"},
      {"ps_1_1\ntexbem t1, r0\n", "memory(2): error: register 'r0' cannot be source 1 of 'texbem' in ps_1_1"},
      {"vs_1_1\nmov_x2 r0, v0\n", "memory(2): error: modifier '_x2' is not available in vs_1_1"},
      {"ps_1_1\nmul_x8 r0, r0, r1\n", "memory(2): error: modifier '_x8' is not available in ps_1_1"},
      {"ps_1_1\nmul_x2_d2 r0, r0, r1\n", "memory(2): error: more than one shift modifier"},
      {"vs_1_1\nmov r0, v0_bx2\n", "memory(2): error: source modifier '_bx2' is not available in vs_1_1"},
      {"ps_1_1\nmov r0, t0_dz\n", "memory(2): error: source modifier '_dz' is not available in ps_1_1"},
      {"ps_1_1\nmov r0, 1-t0_bias\n",
       "memory(2): error: source modifier '_bias' cannot be combined with '1-'"},
      {"vs_1_1\n+mov r0, v0\n", "memory(2): error: co-issue '+' is only available in pixel shaders"},
      {"ps_1_4\n+phase\n", "memory(2): error: co-issue '+' is not allowed on 'phase'"},
      {"ps_1_1\nmov r0, c[1]\n", "memory(2): error: relative addressing is only available in vs_1_1"},
      {"vs_1_1\nmov r0, c[a0.y + 1]\n", "memory(2): error: malformed constant index 'c[a0.y + 1]'"},
      {"vs_1_1\nmov r0, c2[a0.w]\n",
       "memory(2): error: malformed constant index 'c2[a0.w]': constants are addressed by a0.x only, not 'a0.w'"},
      {"vs_1_1\nmov r0, c[a0]\n", "memory(2): error: malformed constant index 'c[a0]': constants are addressed"},
      {"vs_1_1\nmov r0, c[a0.x + a0.x]\n",
       "memory(2): error: malformed constant index 'c[a0.x + a0.x]': a0.x may appear once"},
      {"vs_1_1\nmov r0, c[1 - 2]\n", "memory(2): error: malformed constant index 'c[1 - 2]'"},
      {"vs_1_1\nmov r0, c[]\n", "memory(2): error: malformed constant index 'c[]'"},
      {"vs_1_1\nmov r0, c200[a0.x + 100]\n", "memory(2): error: register 'c200[a0.x + 100]' is out of range"},
      {"ps_1_3\nmul_d8 r0, r0, r1\n", "memory(2): error: modifier '_d8' is not available in ps_1_3"},
      {"ps_1_1\nmul_d4 r0, r0, r1\n", "memory(2): error: modifier '_d4' is not available in ps_1_1"},
      {"ps_1_4\ntexld r5, c0\n", "memory(2): error: register 'c0' cannot be source 1 of 'texld' in ps_1_4"},
      {"vs_1_1\nmov r0, \\\r\n  v0\nfoo\n", "memory(4): error: unknown instruction 'foo'"},
      {"vs_1_1\n#line 40 \"x.vsh\"\n\nfoo\n", "x.vsh(41): error: unknown instruction 'foo'"},
      {"vs_1_1\n#line 7\nfoo\n", "memory(7): error: unknown instruction 'foo'"},
      {"vs_1_1\n#line x.vsh\n", "memory(2): error: #line expects a line number and an optional \"file\""},
      {"ps_1_1\n#include \"line.inc\"\nfoo\n", "line.inc(9): error: register 'r9' is out of range in ps_1_1"},
      {"vs_1_1\ndef c0, 1, 2, x, 4\n", "memory(2): error: def expects a number, not 'x'"},
      {"vs_1_1\ndef c0, 1, 2, 1e39, 4\n", "memory(2): error: def expects a number, not '1e39'"},
      {"vs_1_1\ndcl_bogus v0\n", "memory(2): error: unknown dcl usage 'bogus'"},
      {"vs_1_1\ndcl_texcoord16 v0\n", "memory(2): error: dcl usage index out of range"},
      {"vs_1_1\ndcl_normal r0\n", "memory(2): error: dcl declares an input register, not 'r0'"},
      {"vs_1_1\nmov r0, v0\nvs_1_1\n", "memory(3): error: the version 'vs_1_1' must be the first statement"},
      {"vs_1_1\n#if 1\n#endif\n", "memory(2): error: unsupported preprocessor directive '#if'"},
      {"vs_1_1\n#pragma x\n", "memory(2): error: unsupported preprocessor directive '#pragma'"},
      {"vs_1_1\n#define F(x) x\n", "memory(2): error: unsupported preprocessor directive '#define'"},
      {"vs_1_1\n#ifdef A\n", "memory(2): error: #ifdef or #ifndef without #endif"},
      {"vs_1_1\n#endif\n", "memory(2): error: #endif without #ifdef"},
      {"vs_1_1\n/* open\n", "memory(2): error: unterminated comment"},
      {"vs_1_1\r\n/* two\r\nlines */ foo\r\n", "memory(3): error: unknown instruction 'foo'"},
      {"vs_1_1\n#include \"missing.inc\"\n", "memory(2): error: cannot open include file 'missing.inc'"},
      {"ps_1_1\n#include <bad.inc>\n", "bad.inc(2): error: register 'r9' is out of range in ps_1_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A fresh include object for each case, holding bad.inc and line.inc, so open counts never
    // carry over between cases.
    MemoryInclude include;
    include.files["bad.inc"] = "// fine\nmov r9, t0\n";
    include.files["line.inc"] = "#line 9\nmov r9, t0\n";
    std::string errors;
    EXPECT_TRUE(Assemble(c.source, &include, &errors).empty());
    // Only the prefix is compared, so longer messages and later error lines still pass. Several
    // expectations give only the start of a message.
    EXPECT_EQ(errors.compare(0, std::strlen(c.error), c.error), 0) << errors;
  }
}

// Assembly goes on past a bad line. Both unknown instructions are reported in order, and the valid
// mov between them adds nothing to the text.
TEST(ShaderAssemble, ReportsEveryBadLine) {
  std::string errors;
  EXPECT_TRUE(Assemble("vs_1_1\nfoo\nmov r0, v0\nbar r1\n", nullptr, &errors).empty());
  EXPECT_EQ(errors,
            "memory(2): error: unknown instruction 'foo'\n"
            "memory(4): error: unknown instruction 'bar'\n");
}

TEST(ShaderAssemble, IncludesAreAssembledInPlaceAndClosed) {
  MemoryInclude include;
  // common.inc reaches inner.inc with angle brackets and uses CR LF line ends.
  include.files["common.inc"] = "#include <inner.inc>\r\nmov r0, v0\r\n";
  include.files["inner.inc"] = "dcl_position v0";  // no final line feed
  const Words tokens = Assemble("vs_1_1\n#include \"common.inc\"\nmov oPos, r0\n", &include);
  // The inner dcl comes before common.inc's mov, and both come before the main file's mov, so each
  // include's words land where its #include stood.
  EXPECT_EQ(tokens, (Words{0xFFFE0101, 0x1F, 0x80000000, 0x900F0000, 0x01, 0x800F0000, 0x90E40000, 0x01,
                           0xC00F0000, 0x80E40000, 0xFFFF}));
  // Files are opened in nesting order.
  EXPECT_EQ(include.opened, (std::vector<std::string>{"common.inc", "inner.inc"}));
  // A quoted name opens as D3DXINC_LOCAL, and an angle-bracket name opens as D3DXINC_SYSTEM.
  EXPECT_EQ(include.types, (std::vector<D3DXINCLUDE_TYPE>{D3DXINC_LOCAL, D3DXINC_SYSTEM}));
  // Each opened file is closed once.
  EXPECT_EQ(include.closes, 2);

  // The version may come from an include, as the first statement.
  include.files["version.inc"] = "ps_1_1\n";
  EXPECT_FALSE(Assemble("#include \"version.inc\"\nmov r0, v0\n", &include).empty());
}

// f0.inc includes f1.inc, ... : 16 nested levels assemble, the 17th fails
// in the file that asks for it; a cycle stops at the same depth.
TEST(ShaderAssemble, IncludeDepthAndCycles) {
  MemoryInclude include;
  // Files f1 to f17 each include the next number. f16 is then replaced so that the chain ends
  // there.
  for (int i = 1; i <= 17; ++i)
    include.files["f" + std::to_string(i) + ".inc"] = "#include \"f" + std::to_string(i + 1) + ".inc\"\n";
  include.files["f16.inc"] = "mov r0, v0\n";
  EXPECT_FALSE(Assemble("ps_1_1\n#include \"f1.inc\"\n", &include).empty());
  // f1 through f16 are each opened and closed once, which gives 16 closes.
  EXPECT_EQ(include.closes, 16);

  include.files["f16.inc"] = "#include \"f17.inc\"\n";
  include.files["f17.inc"] = "mov r0, v0\n";
  std::string errors;
  EXPECT_TRUE(Assemble("ps_1_1\n#include \"f1.inc\"\n", &include, &errors).empty());
  EXPECT_EQ(errors, "f16.inc(1): error: #include nested deeper than 16 levels at 'f17.inc'\n");

  // a.inc and b.inc include each other, so only the depth limit ends the chain. a.inc sits at
  // every odd level, so the 17th level that fails is a.inc.
  MemoryInclude cycle;
  cycle.files["a.inc"] = "mov r0, v0\n#include \"b.inc\"\n";
  cycle.files["b.inc"] = "#include \"a.inc\"\n";
  EXPECT_TRUE(Assemble("ps_1_1\n#include \"a.inc\"\n", &cycle, &errors).empty());
  EXPECT_NE(errors.find("error: #include nested deeper than 16 levels at 'a.inc'"), std::string::npos)
      << errors;
  // Every file opened along the failed cycle is still closed.
  EXPECT_EQ(cycle.closes, static_cast<int>(cycle.opened.size()));
}

// A length that counts the terminating NUL, of the text or of an include,
// ends the text there; so does any NUL inside the length.
TEST(ShaderAssemble, TextEndsAtItsFirstNul) {
  MemoryInclude include;
  // The length of 14 takes in the literal's NUL, and a second NUL follows it.
  include.files["body.inc"] = std::string("mov oPos, v0\n", 14);
  include.files["body.inc"] += '\0';
  // The main text ends in a NUL right after the #include line, with no line feed.
  const std::string text = std::string("vs_1_1\n#include \"body.inc\"") + '\0';
  // Both texts stop at their first NUL, so the stream holds the version word, the one mov and the
  // end word.
  EXPECT_EQ(Assemble(text, &include), (Words{0xFFFE0101, 0x01, 0xC00F0000, 0x90E40000, 0xFFFF}));
  std::string errors;
  EXPECT_TRUE(Assemble(std::string("vs_1_1\nfoo\0bar\n", 16), nullptr, &errors).empty());
  EXPECT_EQ(errors, "memory(2): error: unknown instruction 'foo'\n");
}

// Backslash line joining, also inside #define; error lines keep counting
// physical lines.
TEST(ShaderAssemble, JoinedLines) {
  // MOVE's body spans two physical lines joined by a backslash, and the last mov is split between
  // its mnemonic and its operands. Both yield the same words as one-line statements.
  const Words tokens = Assemble("vs_1_1\n#define MOVE mov r0, \\\n  v0\nMOVE\nmov \\\nr1, v1\n");
  EXPECT_EQ(tokens, (Words{0xFFFE0101, 0x01, 0x800F0000, 0x90E40000, 0x01, 0x800F0001, 0x90E40001, 0xFFFF}));
  std::string errors;
  EXPECT_TRUE(Assemble("vs_1_1\n#define A \\\n\\\nr0\nmov A, v0\nbad\n", nullptr, &errors).empty());
  EXPECT_EQ(errors, "memory(6): error: unknown instruction 'bad'\n");
}

TEST(ShaderAssemble, DefinesAndConditionals) {
  // The array ends at an entry of two nulls. SRC is defined only here, not in the text.
  const D3DXMACRO defines[] = {{"SRC", "v1"}, {nullptr, nullptr}};
  const std::string source =
      "vs_1_1\n"
      "#define DST r2 // the target\n"
      "#define MOVE mov DST,\n"
      "#ifdef SRC\n"
      "MOVE SRC.x\n"  // mov r2, v1.x
      "#else\n"
      "nop\n"
      "#endif\n"
      "#ifndef SRC\n"
      "#ifdef DST\n"
      "bogus\n"  // inside a skipped block
      "#endif\n"
      "#endif\n"
      "#undef DST\n"
      "#define R r3\n"
      "mov R, c0\n"     // whole words only: "r3", not "r3" inside "R0"
      "mov DST, R0\n";  // DST is gone: an unknown register
  std::string errors;
  EXPECT_TRUE(Assemble(source, nullptr, &errors, defines).empty());
  EXPECT_EQ(errors, "memory(17): error: unknown register 'DST' in vs_1_1\n");

  // A and B define each other but are never used, so the mov after them assembles unchanged.
  const Words tokens = Assemble("vs_1_1\n#define X mov r2, v1.x\nX\n#define A B\n#define B A\nmov r0, v0\n",
                                nullptr, nullptr, defines);
  // X expands to mov r2, v1.x, which gives the first instruction.
  EXPECT_EQ(tokens, (Words{0xFFFE0101, 0x01, 0x800F0002, 0x90000001, 0x01, 0x800F0000, 0x90E40000, 0xFFFF}));
  // A self-referring pair stays finite.
  EXPECT_TRUE(Assemble("vs_1_1\n#define A B B\n#define B A A\nA\n", nullptr, &errors).empty());
  EXPECT_NE(errors.find("memory(4): error:"), std::string::npos) << errors;
}

TEST(ShaderAssemble, ExponentialMacrosAreBounded) {
  // Each Mi expands to two copies of M(i-1), so M40 would grow to 2^40 copies of r0. The expansion
  // must fail with a length error instead.
  std::string source = "vs_1_1\n#define M0 r0\n";
  for (int i = 1; i <= 40; ++i)
    source +=
        "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
  source += "M40\n";
  std::string errors;
  EXPECT_TRUE(Assemble(source, nullptr, &errors).empty());
  EXPECT_NE(errors.find("macro replacement too long"), std::string::npos) << errors;
}

TEST(ShaderAssemble, ArgumentChecks) {
  ID3DXBuffer* code = nullptr;
  // Without a code pointer the text is checked.
  EXPECT_EQ(D3DXAssembleShader("vs_1_1", 6, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXAssembleShader("vs_1_1\nfoo", 10, nullptr, nullptr, 0, nullptr, &errors), D3DXERR_INVALIDDATA);
  ASSERT_NE(errors, nullptr);
  EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), "memory(2): error: unknown instruction 'foo'\n");
  errors->Release();
  // A null text fails as an invalid call and leaves the code pointer null.
  EXPECT_EQ(D3DXAssembleShader(nullptr, 4, nullptr, nullptr, 0, &code, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(code, nullptr);
  // Without an error buffer the failure still reports.
  EXPECT_EQ(D3DXAssembleShader("foo", 3, nullptr, nullptr, 0, &code, nullptr), D3DXERR_INVALIDDATA);
  // The length bounds the text.
  ASSERT_EQ(D3DXAssembleShader("ps_1_1garbage", 6, nullptr, nullptr, 0, &code, nullptr), S_OK);
  // Only the first 6 characters of "ps_1_1garbage" are read, which leaves a version-only shader:
  // the version word and the end word, 2 × 4 = 8 bytes.
  EXPECT_EQ(code->GetBufferSize(), 8u);
  code->Release();
}

}  // namespace
