/*
 * Checks D3DXDisassembleShader and D3DXGetShaderInputSemantics on 1.x token streams. It builds
 * streams with the assembler and copies them into a layer buffer with TokenBuffer. Disassembly
 * must give one canonical text that assembles back to the same tokens. It must refuse streams that
 * text cannot express, with D3DERR_INVALIDCALL or D3DXERR_INVALIDDATA depending on the case. The
 * semantics walk must list declared inputs in stream order and step over def literals and
 * comments. On a malformed stream it must fail and set the count to 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/tests/shader_test_util.h"

namespace {

using shadertest::Assemble;
using shadertest::Disassemble;
using shadertest::TokenBuffer;
using Words = std::vector<DWORD>;

// Fixtures are read from under TAVISK_SOURCE_DIR when it is set, and from under the working
// directory otherwise.
std::string FixtureDir() {
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  return std::string(root ? root : ".") + "/platform/d3dx9/tests/shaders";
}

// Canonical text is lower case and uses '_' in the version: "VS.1.1" becomes "vs_1_1" and "oPos"
// becomes "opos".
TEST(ShaderDisassemble, CanonicalText) {
  EXPECT_EQ(Disassemble(Assemble("VS.1.1\nDCL_POSITION V0\nM4x4 oPos, V0, C0\n")),
            "vs_1_1\ndcl_position v0\nm4x4 opos, v0, c0\n");
  // Masks and swizzles are written with xyzw: .rgb prints as .xyz, .bgra as .zyxw and .a as .w.
  EXPECT_EQ(Disassemble(Assemble("ps_1_4\ntexld r1, t0_dz.xyz\n+mul_x2_sat r0.rgb, 1-r1.bgra, -c0_bx2.a\n"
                                 "phase\ncmp_d2 r0, -r0_bias, v0.zw, c1_x2\n")),
            "ps_1_4\ntexld r1, t0_dz.xyz\n+mul_x2_sat r0.xyz, 1-r1.zyxw, -c0_bx2.w\nphase\n"
            "cmp_d2 r0, -r0_bias, v0.zw, c1_x2\n");
  // def literals print with enough digits to read back the same float, so 0.1 prints as
  // 0.100000001.
  EXPECT_EQ(Disassemble(Assemble("vs_1_1\ndcl_texcoord3 v2\ndef c4, 0.1, -1e-10, 3e+38, 0\n"
                                 "add oT7.xw, -c[a0.x + 12], c[a0.x]\n")),
            "vs_1_1\ndcl_texcoord3 v2\ndef c4, 0.100000001, -1.00000001e-10, 3.00000001e+38, 0\n"
            "add ot7.xw, -c[a0.x + 12], c[a0.x]\n");
}

// assemble(disassemble(tokens)) == tokens over every fixture, and the text
// is a fixed point.
TEST(ShaderDisassemble, RoundTripsEveryFixture) {
  int fixtures = 0;
  // Each file in the fixture directory is one program.
  for (const auto& entry : std::filesystem::directory_iterator(FixtureDir())) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string errors;
    const Words tokens = Assemble(text.str(), nullptr, &errors);
    ASSERT_FALSE(tokens.empty()) << errors;
    const std::string listing = Disassemble(tokens);
    ASSERT_FALSE(listing.empty());
    const Words again = Assemble(listing, nullptr, &errors);
    // Reassembling the listing must give the same words, and disassembling those words must give
    // the same text again.
    EXPECT_EQ(again, tokens) << listing << errors;
    EXPECT_EQ(Disassemble(again), listing);
    ++fixtures;
  }
  // Guards against an empty or wrong directory, where the loop would pass without checking
  // anything.
  EXPECT_GE(fixtures, 8);
}

TEST(ShaderDisassemble, RefusesWhatTextCannotCarry) {
  struct Case {
    const char* what;
    Words tokens;
    HRESULT result;
  };
  // Problems with the stream as a whole give D3DERR_INVALIDCALL: a missing end, an unknown or
  // misplaced opcode, or a version other than 1.x. Bad fields inside a known instruction give
  // D3DXERR_INVALIDDATA.
  const Case cases[] = {
      {"no end", {0xFFFE0101, 0x01, 0x800F0000, 0x90E40000}, D3DERR_INVALIDCALL},
      {"unknown opcode", {0xFFFE0101, 0x19, 0xFFFF}, D3DERR_INVALIDCALL},
      {"ps opcode in vs", {0xFFFE0101, 0x42, 0xB00F0000, 0xFFFF}, D3DERR_INVALIDCALL},
      {"2.0 stream", {0xFFFE0200, 0xFFFF}, D3DERR_INVALIDCALL},
      {"not a version", {0x00000001, 0xFFFF}, D3DERR_INVALIDCALL},
      {"register out of range", {0xFFFE0101, 0x01, 0x800F000C, 0x90E40000, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"reserved bits", {0xFFFE0101, 0x01, 0x800F4000, 0x90E40000, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"shift in vs", {0xFFFE0101, 0x01, 0x810F0000, 0x90E40000, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"bias in vs", {0xFFFE0101, 0x01, 0x800F0000, 0x92E40000, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"relative in ps", {0xFFFF0101, 0x01, 0x800F0000, 0xA0E42000, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"no parameter bit", {0xFFFE0101, 0x01, 0x000F0000, 0x90E40000, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"nan literal", {0xFFFE0101, 0x51, 0xA00F0000, 0x7FC00000, 0, 0, 0, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"co-issued def", {0xFFFF0101, 0x40000051, 0xA00F0000, 0, 0, 0, 0, 0xFFFF}, D3DXERR_INVALIDDATA},
      {"length bits below 2.0",
       {0xFFFE0101, 0x02000001, 0x800F0000, 0x90E40000, 0xFFFF},
       D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HRESULT hr = S_OK;
    // Every refusal returns empty text.
    EXPECT_EQ(Disassemble(c.tokens, &hr), "");
    EXPECT_EQ(hr, c.result);
  }
  ID3DXBuffer* text = nullptr;
  const Words tokens = Assemble("vs_1_1\n");
  // A TRUE color flag is refused, and so are a null stream and a null output pointer.
  EXPECT_EQ(D3DXDisassembleShader(tokens.data(), TRUE, nullptr, &text), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXDisassembleShader(nullptr, FALSE, nullptr, &text), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXDisassembleShader(tokens.data(), FALSE, nullptr, nullptr), D3DERR_INVALIDCALL);
  // A comment block is skipped, even one holding an end token.
  EXPECT_EQ(Disassemble({0xFFFF0101, 0x0002FFFE, 0x0000FFFF, 0x42, 0x00000000, 0xFFFF}), "ps_1_1\nnop\n");
}

TEST(ShaderSemantics, InputsInStreamOrder) {
  const Words tokens = Assemble(
      "vs_1_1\ndcl_position v0\ndcl_normal v3\ndef c0, 0, 0, 0, 0\ndcl_texcoord1 v7\nmov oPos, v0\n");
  D3DXSEMANTIC semantics[MAXD3DDECLLENGTH] = {};
  // The value 99 must be overwritten. The first call passes a null array and gets only the count.
  UINT count = 99;
  ASSERT_EQ(D3DXGetShaderInputSemantics(tokens.data(), nullptr, &count), S_OK);
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(D3DXGetShaderInputSemantics(tokens.data(), semantics, &count), S_OK);
  ASSERT_EQ(count, 3u);
  // Usage and index for each declaration: position 0, normal 3, and texcoord 5 with index 1. The
  // def between them adds nothing.
  const UINT expected[3][2] = {{0, 0}, {3, 0}, {5, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(semantics[i].Usage, expected[i][0]);
    EXPECT_EQ(semantics[i].UsageIndex, expected[i][1]);
  }
  // Pixel shaders 1.x declare nothing.
  ASSERT_EQ(D3DXGetShaderInputSemantics(Assemble("ps_1_1\ntex t0\n").data(), semantics, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

// def literals whose bits read as a dcl instruction are skipped by count.
TEST(ShaderSemantics, DefLiteralsAreNotInstructions) {
  // The def and its destination are followed by four literal words. Only the dcl after them
  // counts, which gives one semantic with usage 3.
  const TokenBuffer stream({0xFFFE0101, 0x51, 0xA00F0000, 0x1F, 0x80000000, 0x900F0000, 0x00000000, 0x1F,
                            0x80000003, 0x900F0003, 0xFFFF});
  D3DXSEMANTIC semantics[MAXD3DDECLLENGTH];
  UINT count = 0;
  ASSERT_EQ(D3DXGetShaderInputSemantics(stream.get(), semantics, &count), S_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(semantics[0].Usage, 3u);
}

// Later models are walked by their instruction length, past comments.
TEST(ShaderSemantics, WalksModelTwoStreams) {
  const TokenBuffer stream({0xFFFE0200, 0x0002FFFE, 0x0200001F, 0x0000FFFF, 0x0200001F, 0x80010005,
                            0x900F0002, 0x02000001, 0xC00F0000, 0x90E40002, 0xFFFF});
  D3DXSEMANTIC semantics[MAXD3DDECLLENGTH];
  UINT count = 0;
  ASSERT_EQ(D3DXGetShaderInputSemantics(stream.get(), semantics, &count), S_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(semantics[0].Usage, 5u);
  EXPECT_EQ(semantics[0].UsageIndex, 1u);
}

// Streams held in layer buffers: every malformed one fails without reading
// past the buffer (AddressSanitizer watches the reads).
TEST(ShaderSemantics, MalformedStreamsFail) {
  // good holds the version, two three-word dcls, a three-word mov and the end word.
  const Words good = Assemble("vs_1_1\ndcl_position v0\ndcl_normal v3\nmov oPos, v0\n");
  struct Case {
    const char* what;
    Words tokens;
  };
  // "truncated parameters" keeps 6 words: the version, the first dcl and two words of the second.
  const Case cases[] = {
      {"empty", {}},
      {"version only", {good[0]}},
      {"without end", Words(good.begin(), good.end() - 1)},
      {"truncated parameters", Words(good.begin(), good.begin() + 6)},
      {"end inside parameters", {0xFFFE0101, 0x1F, 0x80000000, 0xFFFF}},
      {"comment past the end", {0xFFFE0101, 0x0005FFFE, 0x1, 0xFFFF}},
      {"unknown opcode", {0xFFFE0101, 0x1F, 0x80000000, 0x900F0000, 0x4321, 0xFFFF}},
      {"model 2 length past the end", {0xFFFE0200, 0x0500001F, 0x80000000, 0xFFFF}},
      {"unknown version", {0xFFFE0400, 0xFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TokenBuffer stream(c.tokens);
    D3DXSEMANTIC semantics[MAXD3DDECLLENGTH];
    // Starting at 7 shows that each failure writes 0.
    UINT count = 7;
    EXPECT_EQ(D3DXGetShaderInputSemantics(stream.get(), semantics, &count), D3DERR_INVALIDCALL);
    EXPECT_EQ(count, 0u);
  }
  UINT count = 0;
  // A null stream or a null count is an invalid call.
  EXPECT_EQ(D3DXGetShaderInputSemantics(nullptr, nullptr, &count), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetShaderInputSemantics(good.data(), nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(ShaderSemantics, MoreDeclarationsThanTheArrayHoldsFail) {
  Words tokens{0xFFFE0101};
  // The loop writes MAXD3DDECLLENGTH + 1 declarations, one more than a semantics array holds. The
  // call fails even when it is only counting.
  for (UINT i = 0; i <= MAXD3DDECLLENGTH; ++i) tokens.insert(tokens.end(), {0x1F, 0x80000005, 0x900F0000});
  tokens.push_back(0xFFFF);
  const TokenBuffer stream(tokens);
  UINT count = 0;
  EXPECT_EQ(D3DXGetShaderInputSemantics(stream.get(), nullptr, &count), D3DERR_INVALIDCALL);
}

}  // namespace
