/*
 * Checks D3DXCompileShader, which compiles only through a compiler installed with
 * headless::SetShaderCompiler. With none installed, it returns E_NOTIMPL and an error text. With
 * one installed, it passes the source, profile and entry on as a request, then turns the returned
 * tokens, constants or errors into the code buffer, constant table or error buffer. The fixture
 * holds those three outputs, and TearDown removes any compiler so that each test starts without
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9shader.h"
#include "testkit/testkit.h"

namespace {

class ShaderCompile : public ::testing::Test {
 protected:
  // Removes the compiler so the next test starts without one.
  void TearDown() override { headless::SetShaderCompiler(nullptr); }

  // Always uses the entry "main" and the whole source length. With withTable false, a null table
  // pointer is passed.
  HRESULT Compile(const std::string& source, const char* profile, bool withTable = true) {
    return D3DXCompileShader(source.data(), static_cast<UINT>(source.size()), nullptr, nullptr, "main",
                             profile, 0, &code, &errors, withTable ? &table : nullptr);
  }

  std::string ErrorText() const {
    return errors ? std::string(static_cast<const char*>(errors->GetBufferPointer())) : std::string();
  }

  // Releases whichever outputs are set and clears the pointers, so a later Compile starts from
  // null.
  void Release() {
    for (IUnknown* object :
         {static_cast<IUnknown*>(code), static_cast<IUnknown*>(errors), static_cast<IUnknown*>(table)})
      if (object) object->Release();
    code = errors = nullptr;
    table = nullptr;
  }

  // Non-null initial values, so a test can see a failed call write null into code and table.
  ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* table = reinterpret_cast<ID3DXConstantTable*>(1);
};

TEST_F(ShaderCompile, NotAvailableWithoutACompiler) {
  // With no compiler installed, the call fails, nulls both outputs and puts the profile and entry
  // into the error text.
  EXPECT_EQ(Compile("float4 main() : POSITION { return 0; }", "vs_2_0"), E_NOTIMPL);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(ErrorText(), "HLSL compilation is not available on this platform (profile vs_2_0, entry main)");
  // The buffer size counts the terminating NUL: the text length plus one.
  EXPECT_EQ(errors->GetBufferSize(), ErrorText().size() + 1);
  Release();
}

TEST_F(ShaderCompile, InstalledCompilerAnswersWithTokensAndConstants) {
  std::vector<headless::ShaderCompileRequest> seen;
  headless::SetShaderCompiler([&seen](const headless::ShaderCompileRequest& request) {
    seen.push_back(request);
    headless::ShaderCompileResult result;
    result.tokens = {0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000, 0xFFFF};
    // The second constant has true in its last field. The table counts it but refuses to describe
    // it.
    result.constants = {{"MODEL_XFORM", D3DXRS_FLOAT4, 0, 4, false}, {"broken", D3DXRS_FLOAT4, 4, 1, true}};
    return result;
  });
  ASSERT_EQ(Compile("source text", "vs_3_0"), S_OK);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].source, "source text");
  EXPECT_EQ(seen[0].profile, "vs_3_0");
  EXPECT_EQ(seen[0].entry, "main");
  EXPECT_EQ(errors, nullptr);
  ASSERT_NE(code, nullptr);
  // Five returned tokens at four bytes each make 20 bytes.
  EXPECT_EQ(code->GetBufferSize(), 20u);
  UINT count = 0;
  D3DXSEMANTIC semantics[MAXD3DDECLLENGTH];
  ASSERT_EQ(
      D3DXGetShaderInputSemantics(static_cast<const DWORD*>(code->GetBufferPointer()), semantics, &count),
      S_OK);
  // Walking the returned code finds one input, which shows the buffer holds the compiler's tokens.
  EXPECT_EQ(count, 1u);

  ASSERT_NE(table, nullptr);
  D3DXCONSTANTTABLE_DESC desc{};
  ASSERT_EQ(table->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Constants, 2u);
  // The table's version is the first token of the returned code.
  EXPECT_EQ(desc.Version, 0xFFFE0200u);
  const D3DXHANDLE first = table->GetConstant(nullptr, 0);
  const D3DXHANDLE second = table->GetConstant(nullptr, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(table->GetConstant(nullptr, 2), nullptr);
  // Index 2 is past the two constants, and the first constant has no members.
  EXPECT_EQ(table->GetConstant(first, 0), nullptr);

  D3DXCONSTANT_DESC constant{};
  count = 1;
  ASSERT_EQ(table->GetConstantDesc(first, &constant, &count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(constant.Name, "MODEL_XFORM");
  EXPECT_EQ(constant.RegisterSet, D3DXRS_FLOAT4);
  EXPECT_EQ(constant.RegisterIndex, 0u);
  EXPECT_EQ(constant.RegisterCount, 4u);
  count = 1;
  // The refused description also sets count to 0.
  EXPECT_EQ(table->GetConstantDesc(second, &constant, &count), D3DERR_INVALIDCALL);
  EXPECT_EQ(count, 0u);
  count = 1;
  EXPECT_EQ(table->GetConstantDesc("MODEL_XFORM", &constant, &count), D3DERR_INVALIDCALL);  // not a handle
  Release();

  // Without a table argument the table is simply not made.
  code = nullptr;
  // With no table pointer, compilation still succeeds.
  ASSERT_EQ(Compile("x", "ps_2_0", false), S_OK);
  Release();
}

TEST_F(ShaderCompile, CompilerFailuresPassThrough) {
  headless::SetShaderCompiler([](const headless::ShaderCompileRequest&) {
    headless::ShaderCompileResult result;
    result.result = D3DXERR_INVALIDDATA;
    result.errors = "memory(3): error X3000: syntax error";
    return result;
  });
  EXPECT_EQ(Compile("x", "ps_2_0"), D3DXERR_INVALIDDATA);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(ErrorText(), "memory(3): error X3000: syntax error");
  Release();
}

TEST_F(ShaderCompile, PlatformResetRemovesTheCompiler) {
  headless::SetShaderCompiler([](const headless::ShaderCompileRequest&) {
    headless::ShaderCompileResult result;
    result.tokens = {0xFFFF0200, 0xFFFF};
    return result;
  });
  // A platform reset also removes the installed compiler, so compiling is unavailable again.
  testkit::ResetPlatformState();
  EXPECT_EQ(Compile("x", "ps_2_0"), E_NOTIMPL);
  Release();
}

}  // namespace
