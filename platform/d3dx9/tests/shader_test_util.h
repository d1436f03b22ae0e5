// Helpers of the shader toolkit tests: an include interface over named
// texts, assembling to a token vector, and token streams held in buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9shader.h"

namespace shadertest {

// Serves named texts; counts every Open and Close.
class MemoryInclude : public ID3DXInclude {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;
  std::vector<D3DXINCLUDE_TYPE> types;
  int closes = 0;

  HRESULT Open(D3DXINCLUDE_TYPE type, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override {
    auto it = files.find(name);
    if (it == files.end()) return E_FAIL;
    opened.push_back(name);
    types.push_back(type);
    *data = it->second.data();
    *bytes = static_cast<UINT>(it->second.size());
    return S_OK;
  }
  HRESULT Close(LPCVOID) override {
    ++closes;
    return S_OK;
  }
};

// The tokens, or empty with *errors set when assembly fails (then the code
// pointer must be null and the errors NUL-terminated).
inline std::vector<DWORD> Assemble(const std::string& text, ID3DXInclude* include = nullptr,
                                   std::string* errors = nullptr, const D3DXMACRO* defines = nullptr) {
  ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXBuffer* messages = nullptr;
  const HRESULT hr =
      D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), defines, include, 0, &code, &messages);
  std::vector<DWORD> tokens;
  if (SUCCEEDED(hr)) {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(messages, nullptr);
    const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
    tokens.assign(words, words + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
    return tokens;
  }
  EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
  EXPECT_EQ(code, nullptr);
  if (messages) {
    const char* text = static_cast<const char*>(messages->GetBufferPointer());
    EXPECT_EQ(std::strlen(text) + 1, messages->GetBufferSize());
    if (errors) *errors = text;
    messages->Release();
  } else {
    ADD_FAILURE() << "no error text";
  }
  return tokens;
}

// A token stream copied into a layer buffer, so walks are bounded by it.
class TokenBuffer {
 public:
  explicit TokenBuffer(const std::vector<DWORD>& tokens) {
    EXPECT_EQ(D3DXCreateBuffer(static_cast<DWORD>(tokens.size() * sizeof(DWORD)), &buffer_), S_OK);
    if (!tokens.empty())
      std::memcpy(buffer_->GetBufferPointer(), tokens.data(), tokens.size() * sizeof(DWORD));
  }
  ~TokenBuffer() { buffer_->Release(); }
  const DWORD* get() const { return static_cast<const DWORD*>(buffer_->GetBufferPointer()); }

 private:
  ID3DXBuffer* buffer_ = nullptr;
};

// The disassembly text, or "" when refused.
inline std::string Disassemble(const std::vector<DWORD>& tokens, HRESULT* result = nullptr) {
  TokenBuffer stream(tokens);
  ID3DXBuffer* text = nullptr;
  const HRESULT hr = D3DXDisassembleShader(stream.get(), FALSE, nullptr, &text);
  if (result) *result = hr;
  if (FAILED(hr)) {
    EXPECT_EQ(text, nullptr);
    return std::string();
  }
  const char* chars = static_cast<const char*>(text->GetBufferPointer());
  EXPECT_EQ(std::strlen(chars) + 1, text->GetBufferSize());
  std::string out(chars);
  text->Release();
  return out;
}

}  // namespace shadertest
