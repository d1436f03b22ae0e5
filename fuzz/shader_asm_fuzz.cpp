// The shader assembler on any source text, with includes served from a small
// in-memory set (one nests, one includes itself). Whatever assembles must
// disassemble and assemble again to the same tokens.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9shader.h"

namespace {

// Serves includes from a fixed in-memory table. open_ counts successful opens minus closes, so the
// target can check that the assembler pairs every Open with a Close.
class Files : public ID3DXInclude {
 public:
  // Looks the name up by exact match. A hit hands back the static text and its length without the
  // terminator, then returns S_OK. An unknown name returns E_FAIL and leaves the counter alone.
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override {
    static const struct {
      const char* name;
      const char* text;
    } kFiles[] = {
        {"common.inc", "#define POS v0\r\nmov r0, POS\r\n"},
        {"nest.inc", "#include <common.inc>\n#ifdef POS\nmov r1, c[a0.x + 2]\n#endif\n"},
        {"self.inc", "#include \"self.inc\"\n"},
        {"ps.inc", "ps_1_4\ntexld r0, t0\nphase\n"},
    };
    for (const auto& file : kFiles) {
      if (std::strcmp(name, file.name) != 0) continue;
      *data = file.text;
      *bytes = static_cast<UINT>(std::strlen(file.text));
      ++open_;
      return S_OK;
    }
    return E_FAIL;
  }
  HRESULT Close(LPCVOID) override {
    --open_;
    return S_OK;
  }
  // Zero after a balanced run; a negative value would mean a Close with no matching successful
  // Open.
  int open_ = 0;
};

// Copies only whole DWORDs, so a 10-byte buffer yields 2 words and the trailing bytes are ignored.
std::vector<DWORD> Words(ID3DXBuffer* buffer) {
  const DWORD* words = static_cast<const DWORD*>(buffer->GetBufferPointer());
  return std::vector<DWORD>(words, words + buffer->GetBufferSize() / sizeof(DWORD));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Files files;
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  const HRESULT hr = D3DXAssembleShader(reinterpret_cast<const char*>(data), static_cast<UINT>(size), nullptr,
                                        &files, 0, &code, &errors);
  // Includes must be balanced whether assembly succeeded or failed.
  if (files.open_ != 0) __builtin_trap();
  // A failure must leave no code buffer and must explain itself with non-empty error text.
  if (FAILED(hr)) {
    if (code || !errors || std::strlen(static_cast<const char*>(errors->GetBufferPointer())) == 0)
      __builtin_trap();
    errors->Release();
    return 0;
  }
  if (errors) __builtin_trap();
  ID3DXBuffer* text = nullptr;
  if (FAILED(
          D3DXDisassembleShader(static_cast<const DWORD*>(code->GetBufferPointer()), FALSE, nullptr, &text)))
    __builtin_trap();
  ID3DXBuffer* again = nullptr;
  const char* listing = static_cast<const char*>(text->GetBufferPointer());
  // Reassembled without an include handler, so the disassembly must stand alone. The tokens must
  // match the first assembly word for word.
  if (FAILED(D3DXAssembleShader(listing, static_cast<UINT>(std::strlen(listing)), nullptr, nullptr, 0, &again,
                                nullptr)) ||
      Words(again) != Words(code))
    __builtin_trap();
  again->Release();
  text->Release();
  code->Release();
  return 0;
}
