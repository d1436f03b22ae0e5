// Input semantics and disassembly of any token stream, held in a D3DX buffer
// so the walks are bounded by it. A listing that assembles again must
// disassemble to the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/d3dx9/d3dx9shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ID3DXBuffer* stream = nullptr;
  // Rounds the size down to whole 4-byte tokens, so 10 input bytes give an 8-byte buffer. A
  // zero-length buffer is still created and walked.
  const DWORD bytes = static_cast<DWORD>(size & ~static_cast<size_t>(3));
  if (FAILED(D3DXCreateBuffer(bytes, &stream))) __builtin_trap();
  if (bytes) std::memcpy(stream->GetBufferPointer(), data, bytes);
  const DWORD* tokens = static_cast<const DWORD*>(stream->GetBufferPointer());

  D3DXSEMANTIC semantics[MAXD3DDECLLENGTH];
  UINT count = 0, countOnly = 0;
  // The same query runs once with an array and once counting only. Both calls must agree in result
  // and count, and the count must fit the MAXD3DDECLLENGTH array.
  const HRESULT withArray = D3DXGetShaderInputSemantics(tokens, semantics, &count);
  const HRESULT counted = D3DXGetShaderInputSemantics(tokens, nullptr, &countOnly);
  if (withArray != counted || count != countOnly || count > MAXD3DDECLLENGTH) __builtin_trap();

  ID3DXBuffer* text = nullptr;
  if (SUCCEEDED(D3DXDisassembleShader(tokens, FALSE, nullptr, &text))) {
    const char* listing = static_cast<const char*>(text->GetBufferPointer());
    // The buffer size must be exactly the text length plus its terminator.
    if (std::strlen(listing) + 1 != text->GetBufferSize()) __builtin_trap();
    ID3DXBuffer* code = nullptr;
    // Only listings that assemble are checked further. Their reassembled tokens must disassemble
    // to the same text, which makes the text form a fixed point.
    if (SUCCEEDED(D3DXAssembleShader(listing, static_cast<UINT>(std::strlen(listing)), nullptr, nullptr, 0,
                                     &code, nullptr))) {
      ID3DXBuffer* again = nullptr;
      if (FAILED(D3DXDisassembleShader(static_cast<const DWORD*>(code->GetBufferPointer()), FALSE, nullptr,
                                       &again)) ||
          std::string(static_cast<const char*>(again->GetBufferPointer())) != listing)
        __builtin_trap();
      again->Release();
      code->Release();
    }
    text->Release();
  }
  stream->Release();
  return 0;
}
