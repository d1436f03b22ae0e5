// Fixture of the shader manager tests (header only): the renderer on the
// recording device with scripted shader caps, the shader fixture files
// copied into the data folder, the "fade" variable loaded, and helpers to
// read what the log gained and which device shaders live.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/var_mgr.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "platform/d3dx9/d3dx9shader.h"

namespace renderer_test {

class ShaderMgrTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    const char* root = std::getenv("TAVISK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path fixtures = std::filesystem::path(root) / "engine/renderer/tests/shaders";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
      std::filesystem::copy_file(entry.path(), Path(entry.path().filename().string()));
  }
  void TearDown() override {
    headless::SetShaderCompiler(nullptr);
    RendererTest::TearDown();
  }

  // The device with vertex and pixel shader versions and the vertex
  // constant count; the "fade" variable loaded.
  void Start(DWORD vs = D3DVS_VERSION(1, 1), DWORD ps = D3DPS_VERSION(1, 4), DWORD vsConsts = 96) {
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.caps.VertexShaderVersion = vs;
    config.caps.PixelShaderVersion = ps;
    config.caps.MaxVertexShaderConst = vsConsts;
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    ASSERT_TRUE(g_pVarMgr->LoadScripted("fade.scr"));
    logMark_ = Log().size();
  }

  // What the log gained since the last call (or Start), line ends as "\n".
  std::string NewLog() {
    const std::string all = Log();
    std::string text;
    for (size_t i = logMark_; i < all.size(); ++i)
      if (all[i] != '\r') text += all[i];
    logMark_ = all.size();
    return text;
  }

  static size_t Live(const char* className) {
    const auto counts = d3d9record::LiveObjectsByClass();
    const auto at = counts.find(className);
    return at == counts.end() ? 0 : at->second;
  }

  // The next `method` call of the device fails.
  static void FailNext(const std::string& method) {
    d3d9record::Fault fault;
    fault.method = method;
    fault.first = static_cast<unsigned>(d3d9record::CallsOf(method).size()) + 1;
    d3d9record::CurrentConfig().faults.push_back(fault);
  }

  // The tokens of assembling `text`.
  static std::vector<DWORD> Tokens(const std::string& text) {
    ID3DXBuffer* code = nullptr;
    EXPECT_EQ(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, nullptr),
              S_OK);
    if (!code) return {};
    const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
    std::vector<DWORD> tokens(words, words + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
    return tokens;
  }

  // The tokens a device shader was made from.
  template <class Shader>
  static std::vector<DWORD> FunctionOf(Shader* shader) {
    UINT size = 0;
    EXPECT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    std::vector<DWORD> tokens(size / sizeof(DWORD));
    EXPECT_EQ(shader->GetFunction(tokens.data(), &size), D3D_OK);
    return tokens;
  }

  size_t logMark_ = 0;
};

// `needles` occur in `text` in this order.
inline ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& needles) {
  size_t at = 0;
  for (const std::string& needle : needles) {
    const size_t found = text.find(needle, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "'" << needle << "' missing (in order) from:\n" << text;
    at = found + needle.size();
  }
  return ::testing::AssertionSuccess();
}

// A compiler that answers every request with `tokens` and `constants`, and
// keeps the last request.
struct FakeCompiler {
  std::vector<DWORD> tokens;
  std::vector<headless::ShaderConstant> constants;
  headless::ShaderCompileRequest last;
  int calls = 0;

  void Install() {
    headless::SetShaderCompiler([this](const headless::ShaderCompileRequest& request) {
      last = request;
      ++calls;
      headless::ShaderCompileResult result;
      result.tokens = tokens;
      result.constants = constants;
      return result;
    });
  }
};

}  // namespace renderer_test
