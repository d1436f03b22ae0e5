// D3DX shader functions: buffers, the include interface, the assembler for
// vs_1_1 and ps_1_1 to ps_1_4, its disassembler, the input-semantics reader
// and the HLSL entry (no compiler on this platform; tests may install one).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/unknwn.h"

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// A reference-counted block of bytes.
struct ID3DXBuffer : public IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// A zero-filled buffer of NumBytes bytes. Shader functions that take a token
// stream bound their walk by the end of such a buffer when the stream lies
// in one.
HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};
typedef D3DXMACRO* LPD3DXMACRO;

enum D3DXINCLUDE_TYPE {
  D3DXINC_LOCAL = 0,   // #include "name"
  D3DXINC_SYSTEM = 1,  // #include <name>
  D3DXINC_FORCE_DWORD = 0x7fffffff
};

// Implemented by the caller: hands out the text of an included file, which
// stays valid until Close.
struct ID3DXInclude {
  virtual HRESULT Open(D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID* ppData,
                       UINT* pBytes) = 0;
  virtual HRESULT Close(LPCVOID pData) = 0;

 protected:
  ~ID3DXInclude() = default;
};
typedef ID3DXInclude* LPD3DXINCLUDE;

struct D3DXSEMANTIC {
  UINT Usage;
  UINT UsageIndex;
};
typedef D3DXSEMANTIC* LPD3DXSEMANTIC;

typedef LPCSTR D3DXHANDLE;

enum D3DXREGISTER_SET {
  D3DXRS_BOOL,
  D3DXRS_INT4,
  D3DXRS_FLOAT4,
  D3DXRS_SAMPLER,
  D3DXRS_FORCE_DWORD = 0x7fffffff
};

enum D3DXPARAMETER_CLASS {
  D3DXPC_SCALAR,
  D3DXPC_VECTOR,
  D3DXPC_MATRIX_ROWS,
  D3DXPC_MATRIX_COLUMNS,
  D3DXPC_OBJECT,
  D3DXPC_STRUCT,
  D3DXPC_FORCE_DWORD = 0x7fffffff
};

enum D3DXPARAMETER_TYPE {
  D3DXPT_VOID,
  D3DXPT_BOOL,
  D3DXPT_INT,
  D3DXPT_FLOAT,
  D3DXPT_STRING,
  D3DXPT_TEXTURE,
  D3DXPT_TEXTURE1D,
  D3DXPT_TEXTURE2D,
  D3DXPT_TEXTURE3D,
  D3DXPT_TEXTURECUBE,
  D3DXPT_SAMPLER,
  D3DXPT_SAMPLER1D,
  D3DXPT_SAMPLER2D,
  D3DXPT_SAMPLER3D,
  D3DXPT_SAMPLERCUBE,
  D3DXPT_PIXELSHADER,
  D3DXPT_VERTEXSHADER,
  D3DXPT_PIXELFRAGMENT,
  D3DXPT_VERTEXFRAGMENT,
  D3DXPT_UNSUPPORTED,
  D3DXPT_FORCE_DWORD = 0x7fffffff
};

struct D3DXCONSTANTTABLE_DESC {
  LPCSTR Creator;
  DWORD Version;
  UINT Constants;
};

struct D3DXCONSTANT_DESC {
  LPCSTR Name;
  D3DXREGISTER_SET RegisterSet;
  UINT RegisterIndex;
  UINT RegisterCount;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;
  UINT StructMembers;
  UINT Bytes;
  LPCVOID DefaultValue;
};

// The constants of a compiled shader; the reading subset, in the published
// order.
struct ID3DXConstantTable : public IUnknown {
  virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) = 0;
  // *pCount is the room in pDesc on entry and the number written on return;
  // pDesc may be null to ask for the number only.
  virtual HRESULT GetConstantDesc(D3DXHANDLE hConstant, D3DXCONSTANT_DESC* pDesc, UINT* pCount) = 0;
  // Top-level constants only (hConstant null); null past the last one.
  virtual D3DXHANDLE GetConstant(D3DXHANDLE hConstant, UINT Index) = 0;

 protected:
  ~ID3DXConstantTable() = default;
};
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

// Assembles vs_1_1 and ps_1_1 to ps_1_4 source into the Direct3D 9 token
// stream. Flags are ignored. On failure: D3DXERR_INVALIDDATA, *ppShader null
// and, when ppErrorMsgs is given, lines "<source>(<line>): error: <text>"
// where the source is the include's name or "memory". Pairing and read-port
// rules are not checked: a driver may refuse what this accepts.
HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                           LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXBUFFER* ppShader,
                           LPD3DXBUFFER* ppErrorMsgs);

// HLSL. Without a compiler installed through headless::SetShaderCompiler it
// answers E_NOTIMPL with *ppShader and *ppConstantTable null and the text
// "HLSL compilation is not available on this platform (profile p, entry e)".
HRESULT D3DXCompileShader(LPCSTR pSrcData, UINT srcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                          LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER* ppShader,
                          LPD3DXBUFFER* ppErrorMsgs, LPD3DXCONSTANTTABLE* ppConstantTable);

// {usage, usage index} of each dcl of an input register, in stream order;
// pSemantics null asks for the count only, otherwise it has room for
// MAXD3DDECLLENGTH entries. D3DERR_INVALIDCALL for a stream without an end
// token or with an instruction it does not know.
HRESULT D3DXGetShaderInputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount);

// One instruction a line in lower case, the version first, NUL-terminated.
// Reads what D3DXAssembleShader writes; colour coding and comments are not
// supported (EnableColorCode must be FALSE, pComments null).
HRESULT D3DXDisassembleShader(const DWORD* pShader, BOOL EnableColorCode, LPCSTR pComments,
                              LPD3DXBUFFER* ppDisassembly);

namespace headless {

// One constant of a compiled shader, as the installed compiler reports it.
// The description reads as a float4 vector (or rows of them); with
// descriptionFails GetConstantDesc refuses it.
struct ShaderConstant {
  std::string name;
  D3DXREGISTER_SET registerSet = D3DXRS_FLOAT4;
  UINT registerIndex = 0;
  UINT registerCount = 1;
  bool descriptionFails = false;
};

struct ShaderCompileRequest {
  std::string source;
  std::string entry;
  std::string profile;
  DWORD flags = 0;
  const D3DXMACRO* defines = nullptr;
  ID3DXInclude* include = nullptr;
};

// What a compiler answers: S_OK with the tokens (ending in the end token) and
// the constants, or a failure with its error text.
struct ShaderCompileResult {
  HRESULT result = S_OK;
  std::vector<DWORD> tokens;
  std::vector<ShaderConstant> constants;
  std::string errors;
};

using ShaderCompiler = std::function<ShaderCompileResult(const ShaderCompileRequest&)>;

// Installs the compiler behind D3DXCompileShader; an empty function removes
// it (the default).
void SetShaderCompiler(ShaderCompiler compiler);

}  // namespace headless
