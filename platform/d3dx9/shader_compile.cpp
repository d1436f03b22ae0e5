// D3DXCompileShader: there is no HLSL compiler on this platform. Tests may
// install one (headless::SetShaderCompiler) that answers with prepared
// tokens and constants; this file wraps its answer in a code buffer and a
// constant table.
#include <cstdio>
#include <mutex>
#include <new>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/ref_counted.h"
#include "platform/d3dx9/shader_buffer.h"

namespace d3dx9 {

namespace {

// Holds the installed compiler; the mutex guards every read and write of it, because
// SetShaderCompiler and D3DXCompileShader may run on different threads.
struct CompilerHook {
  std::mutex mutex;
  headless::ShaderCompiler compiler;
};

CompilerHook& Hook() {
  // Allocated once and never deleted, so the hook stays usable even while other statics are being
  // destroyed.
  static CompilerHook* hook = new CompilerHook;
  return *hook;
}

class ConstantTable final : public RefCounted<ID3DXConstantTable> {
 public:
  // version is the first token of the compiled stream, and GetDesc reports it back unchanged.
  ConstantTable(DWORD version, std::vector<headless::ShaderConstant> constants)
      : version_(version), constants_(std::move(constants)) {}

  HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Creator = "headless shader compiler";
    pDesc->Version = version_;
    pDesc->Constants = static_cast<UINT>(constants_.size());
    return S_OK;
  }

  // A handle is the address of the constant's name.
  D3DXHANDLE GetConstant(D3DXHANDLE hConstant, UINT Index) override {
    // Only top-level constants exist here: any parent handle, or an index past the end, yields
    // null.
    if (hConstant || Index >= constants_.size()) return nullptr;
    return constants_[Index].name.c_str();
  }

  HRESULT GetConstantDesc(D3DXHANDLE hConstant, D3DXCONSTANT_DESC* pDesc, UINT* pCount) override {
    if (!pCount) return D3DERR_INVALIDCALL;
    const headless::ShaderConstant* constant = nullptr;
    // Handles are compared by pointer, not by text, so only a handle that GetConstant returned
    // from this table matches; a separate string with the same name finds nothing.
    for (const headless::ShaderConstant& candidate : constants_)
      if (hConstant && hConstant == candidate.name.c_str()) constant = &candidate;
    // An unknown handle, or a constant marked descriptionFails, reports zero descriptions and
    // fails.
    if (!constant || constant->descriptionFails) {
      *pCount = 0;
      return D3DERR_INVALIDCALL;
    }
    // With a null pDesc the call only reports a count of one; otherwise the caller's *pCount must
    // make room for at least one description.
    if (pDesc) {
      if (*pCount < 1) return D3DERR_INVALIDCALL;
      D3DXCONSTANT_DESC desc{};
      desc.Name = constant->name.c_str();
      desc.RegisterSet = constant->registerSet;
      desc.RegisterIndex = constant->registerIndex;
      desc.RegisterCount = constant->registerCount;
      // More than one register is described as a float matrix with one row per register, so
      // registerCount 4 gives Rows 4 and Bytes 64; zero or one register gives a single float4
      // vector of 16 bytes.
      desc.Class = constant->registerCount > 1 ? D3DXPC_MATRIX_ROWS : D3DXPC_VECTOR;
      desc.Type = D3DXPT_FLOAT;
      desc.Rows = constant->registerCount ? constant->registerCount : 1;
      desc.Columns = 4;
      desc.Elements = 1;
      desc.Bytes = 16 * desc.Rows;
      *pDesc = desc;
    }
    *pCount = 1;
    return S_OK;
  }

 private:
  DWORD version_;
  std::vector<headless::ShaderConstant> constants_;
};

std::string Text(LPCSTR text) { return text ? text : "(null)"; }

}  // namespace

}  // namespace d3dx9

namespace headless {

void SetShaderCompiler(ShaderCompiler compiler) {
  d3dx9::CompilerHook& hook = d3dx9::Hook();
  std::lock_guard<std::mutex> lock(hook.mutex);
  hook.compiler = std::move(compiler);
}

}  // namespace headless

HRESULT D3DXCompileShader(LPCSTR pSrcData, UINT srcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                          LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER* ppShader,
                          LPD3DXBUFFER* ppErrorMsgs, LPD3DXCONSTANTTABLE* ppConstantTable) {
  // Every output is cleared first, so each failure path leaves null in all of them.
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  if (ppConstantTable) *ppConstantTable = nullptr;
  headless::ShaderCompiler compiler;
  {
    d3dx9::CompilerHook& hook = d3dx9::Hook();
    std::lock_guard<std::mutex> lock(hook.mutex);
    // The compiler is copied under the lock and called outside it, so a slow compiler never blocks
    // SetShaderCompiler, and a compiler that installs another one cannot deadlock.
    compiler = hook.compiler;
  }
  try {
    // With no compiler installed, the call fails with E_NOTIMPL before any argument is checked,
    // and the message names the profile and entry.
    if (!compiler) {
      if (ppErrorMsgs) {
        *ppErrorMsgs =
            d3dx9::NewTextBuffer("HLSL compilation is not available on this platform (profile " +
                                 d3dx9::Text(pProfile) + ", entry " + d3dx9::Text(pFunctionName) + ")");
      }
      return E_NOTIMPL;
    }
    // A null source is accepted only with length zero; the entry, profile and shader output are
    // required.
    if ((!pSrcData && srcDataLen) || !pFunctionName || !pProfile || !ppShader) return D3DERR_INVALIDCALL;
    headless::ShaderCompileRequest request;
    request.source.assign(pSrcData ? pSrcData : "", srcDataLen);
    request.entry = pFunctionName;
    request.profile = pProfile;
    request.flags = Flags;
    request.defines = pDefines;
    request.include = pInclude;
    headless::ShaderCompileResult result = compiler(request);
    // A compiler that answers success with no tokens still fails, as D3DXERR_INVALIDDATA.
    if (FAILED(result.result) || result.tokens.empty()) {
      if (ppErrorMsgs) *ppErrorMsgs = d3dx9::NewTextBuffer(result.errors);
      return FAILED(result.result) ? result.result : D3DXERR_INVALIDDATA;
    }
    // The table is built only when the caller asks for it, and it takes its version from the first
    // token.
    ID3DXConstantTable* table =
        ppConstantTable ? new d3dx9::ConstantTable(result.tokens[0], std::move(result.constants)) : nullptr;
    *ppShader = d3dx9::NewBuffer(result.tokens.data(), result.tokens.size() * sizeof(DWORD));
    if (ppConstantTable) *ppConstantTable = table;
    return S_OK;
  } catch (const std::bad_alloc&) {
    // Allocation failure returns with the outputs still null from the clearing above.
    return E_OUTOFMEMORY;
  }
}
