// What the pixel and vertex shader managers share: the build variant, the
// include readers, parsing a shader file, bindings from a compiled shader's
// constant table and the disassembly dump.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/shader_constants.h"
#include "platform/d3dx9/d3dx9shader.h"

class CTCPARSE_KEYWORD;

// Which build of the managers runs. The lightmap plug-in's build reads the
// `profile` and `dump` keywords, binds compiled pixel shaders by their
// constant table, skips compiled constants the table lacks, gives `regc4f`
// of vertex shaders the device's constant limit and throws the vertex
// creation failure from its own line.
struct SShaderMgrOptions {
  bool lightmap_plugin = false;
};

// Releases a COM object when the holder dies.
struct ComRelease {
  void operator()(IUnknown* object) const {
    if (object) object->Release();
  }
};
template <class T>
using ComHolder = std::unique_ptr<T, ComRelease>;

// Reads included files through the virtual file system; `owner` names the
// reader in its message.
class CShaderFileInclude : public ID3DXInclude {
 public:
  explicit CShaderFileInclude(const char* owner) : owner_(owner) {}
  // A missing file logs "<owner>::Open(..): unable open file %s\n" and gives
  // E_FAIL; otherwise the whole file in a new buffer.
  HRESULT Open(D3DXINCLUDE_TYPE type, LPCSTR name, LPCVOID parent, LPCVOID* data, UINT* bytes) override;
  HRESULT Close(LPCVOID data) override;

 private:
  const char* owner_;
};

class IPSInclude : public CShaderFileInclude {
 public:
  IPSInclude() : CShaderFileInclude("IPSInclude") {}
};

class IVSInclude : public CShaderFileInclude {
 public:
  IVSInclude() : CShaderFileInclude("IVSInclude") {}
};

// FS_path_normalize of the whole name.
std::string NormalizeShaderName(const char* name);
// The file parsed after `declarations`, with the script-variable callbacks;
// null when it does not parse.
std::unique_ptr<CTCPARSE_KEYWORD> ParseShaderFile(const char* name, const char* declarations);
// The NUL-terminated text of an error buffer; "" for none.
const char* ShaderErrorText(ID3DXBuffer* errors);

// One binding per constant of `table`, in table order, appended to `out`:
// {entry, first register, register count, index 0}. Fails after logging
// "unable to retreive constant descripition!\n", "unknown const type:
// '%s'\n" (unless `skipUnknown`, which passes over such a constant) or
// "invalid constant binding '%s'\n" (more registers than the entry has).
bool BindCompiledConstants(ID3DXConstantTable* table, bool skipUnknown, std::vector<SShaderConstBinding>* out);

// Writes the disassembly of `code` to the full path of `name` with ".txt"
// appended, without the terminating zero.
void DumpDisassembly(const char* name, ID3DXBuffer* code);

