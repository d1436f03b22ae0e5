/*
 * Provides the file plumbing that both shader managers share. It includes a D3DX include reader
 * that loads whole files through the virtual file system into heap buffers, which D3DX hands back
 * to Close for freeing. It also covers name normalization, parsing a shader file into a keyword
 * tree, and reading compiled error text. BindCompiledConstants turns a compiled shader's constant
 * table into SShaderConstBinding records matched to the engine table by name. DumpDisassembly
 * writes a shader's disassembly beside its file.
 */
#include "engine/renderer/shader_files.h"

#include <vector>

#include "engine/base/var_mgr.h"
#include "platform/filesystem/filesystem.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parser.h"

HRESULT CShaderFileInclude::Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) {
  // Any null argument fails before the file system is touched.
  if (!name || !data || !bytes) return E_FAIL;
  if (!FS_exists(name)) {
    Log_Printf("%s::Open(..): unable open file %s\n", owner_, name);
    return E_FAIL;
  }
  try {
    fs::file file;
    file.Open(name, 0);
    const int length = file.GetLength();
    // An empty file still gets a one-byte buffer, so Close always has a new[] pointer to delete;
    // bytes reports 0.
    std::unique_ptr<char[]> buffer(new char[length > 0 ? length : 1]);
    if (length > 0) file.Read(buffer.get(), length);
    *data = buffer.release();
    *bytes = static_cast<UINT>(length);
    return S_OK;
  } catch (const fs::file_exception& e) {
    Log_Printf("%s::Open(..): %s: %s\n", owner_, fs::file_exception::GetText(e), name);
    return E_FAIL;
  }
}

HRESULT CShaderFileInclude::Close(LPCVOID data) {
  // The pointer handed to D3DX came from new char[] in Open, so it must be freed as a char array.
  delete[] static_cast<const char*>(data);
  return S_OK;
}

std::string NormalizeShaderName(const char* name) {
  if (!name) return std::string();
  // The buffer is sized to the name plus its terminator, on the assumption that normalizing never
  // lengthens a path.
  std::vector<char> out(std::char_traits<char>::length(name) + 1);
  FS_path_normalize(out.data(), name);
  return out.data();
}

// The caller owns the returned tree.
std::unique_ptr<CTCPARSE_KEYWORD> ParseShaderFile(const char* name, const char* declarations) {
  return std::unique_ptr<CTCPARSE_KEYWORD>(
      Parser_GetTreeFromTextFileDef(name, declarations, ParserVarInt, ParserVarFloat, ParserVarString));
}

const char* ShaderErrorText(ID3DXBuffer* errors) {
  if (!errors || errors->GetBufferSize() == 0) return "";
  return static_cast<const char*>(errors->GetBufferPointer());
}

bool BindCompiledConstants(ID3DXConstantTable* table, bool skipUnknown, std::vector<SShaderConstBinding>* out) {
  // A shader without a constant table has nothing to bind and counts as success.
  if (!table) return true;
  D3DXCONSTANTTABLE_DESC tableDesc = {};
  if (FAILED(table->GetDesc(&tableDesc))) {
    Log_Printf("unable to retreive constant descripition!\n");
    return false;
  }
  for (UINT i = 0; i < tableDesc.Constants; ++i) {
    D3DXCONSTANT_DESC desc = {};
    // count is in/out: it asks for one description and reports how many were returned.
    UINT count = 1;
    D3DXHANDLE handle = table->GetConstant(nullptr, i);
    if (!handle || FAILED(table->GetConstantDesc(handle, &desc, &count)) || count < 1) {
      Log_Printf("unable to retreive constant descripition!\n");
      return false;
    }
    const char* name = desc.Name ? desc.Name : "";
    const SShaderConst* entry = FindShaderConst(name);
    if (!entry) {
      // A skipped constant gets no binding, so the engine never writes its registers.
      if (skipUnknown) continue;
      Log_Printf("unknown const type: '%s'\n", name);
      return false;
    }
    // A smaller compiled constant is allowed and uploads fewer registers: a 3-register constant
    // named MODEL_XFORM passes, while 5 registers on a 1-register entry fail. Bindings appended
    // before a failure stay in out.
    if (desc.RegisterCount > entry->registers) {
      Log_Printf("invalid constant binding '%s'\n", name);
      return false;
    }
    SShaderConstBinding binding;
    binding.entry = entry;
    binding.first_register = desc.RegisterIndex;
    binding.register_count = desc.RegisterCount;
    // index stays 0, so light and user-constant bindings made here select number 0.
    out->push_back(binding);
  }
  return true;
}

void DumpDisassembly(const char* name, ID3DXBuffer* code) {
  ID3DXBuffer* text = nullptr;
  if (!code || FAILED(D3DXDisassembleShader(static_cast<const DWORD*>(code->GetBufferPointer()), FALSE, nullptr,
                                            &text))) {
    Log_Printf("dump(): cannot disassemble %s\n", name);
    return;
  }
  // The holder releases the disassembly buffer on every return below.
  ComHolder<ID3DXBuffer> hold(text);
  std::vector<char> full(4096);
  if (!FS_full_path(name, full.data(), static_cast<int>(full.size()))) {
    Log_Printf("dump(): no file path for %s\n", name);
    return;
  }
  const std::string path = std::string(full.data()) + ".txt";
  try {
    fs::file file;
    file.Open(path.c_str(), 1);
    const DWORD size = text->GetBufferSize();
    // The text ends in a zero byte, which is left out; a buffer of one byte or none writes
    // nothing, but the file is still committed.
    if (size > 1) file.Write(text->GetBufferPointer(), static_cast<int>(size - 1));
    file.Commit();
  } catch (const fs::file_exception& e) {
    // File errors are only logged; the caller is not told.
    Log_Printf("dump(): %s: %s\n", fs::file_exception::GetText(e), path.c_str());
  }
}
