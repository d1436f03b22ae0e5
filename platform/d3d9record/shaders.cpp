// Vertex declarations, shaders and queries of the recording device.
#include "platform/d3d9record/shaders.h"

#include <cstring>

#include "platform/d3d9record/device.h"
#include "platform/d3d9record/names.h"

namespace d3d9record {

namespace {

// A shader longer than this is taken as unterminated.
constexpr size_t kMaxShaderTokens = 1u << 20;

}  // namespace

// The element list is moved in and kept exactly as given.
VertexDeclaration::VertexDeclaration(Device* owner, std::vector<D3DVERTEXELEMENT9> list)
    : Object<IDirect3DVertexDeclaration9>("VertexDeclaration", "decl"),
      device(owner),
      elements(std::move(list)) {}

HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9** ppDevice) {
  CallScope call(this, "GetDevice", Ptr(ppDevice));
  return HandOutDevice(call, device, ppDevice);
}

// Called with a null pElement it reports only the count. Otherwise it copies every stored element,
// so the caller's array must hold at least that many.
HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) {
  CallScope call(this, "GetDeclaration", Join({Ptr(pElement), Ptr(pNumElements)}));
  // A null count is rejected before anything is written.
  if (!pNumElements) return call.Invalid("null element count");
  *pNumElements = static_cast<UINT>(elements.size());
  if (pElement) std::memcpy(pElement, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
  return call.Done(S_OK);
}

// The high 16 bits of the version token must equal kind; for example, 0xFFFE0300 >> 16 gives
// 0xFFFE. On a mismatch, tokens is left empty.
bool ReadShaderTokens(const DWORD* function, DWORD kind, std::vector<DWORD>* tokens) {
  tokens->clear();
  if ((function[0] >> 16) != kind) return false;
  tokens->push_back(function[0]);
  // A missing end token within kMaxShaderTokens ends the loop and falls through to the failure
  // path.
  for (size_t i = 1; i < kMaxShaderTokens; ++i) {
    const DWORD token = function[i];
    tokens->push_back(token);
    if (token == D3DSIO_END) return true;
    // The comment's length field is extracted, that many words are copied verbatim, and i is
    // advanced past them. This way a data word equal to D3DSIO_END cannot end the scan; for
    // example, a comment of size 2 copies two words and resumes after them.
    if ((token & D3DSI_OPCODE_MASK) == D3DSIO_COMMENT) {
      // A comment's words are data: copy them without reading them as code.
      const DWORD words = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
      for (DWORD w = 0; w < words; ++w) tokens->push_back(function[++i]);
    }
  }
  // Cleared so a failed read never leaves a partial token list for the caller.
  tokens->clear();
  return false;
}

template <class Interface>
HRESULT Shader<Interface>::GetDevice(IDirect3DDevice9** ppDevice) {
  CallScope call(this, "GetDevice", Ptr(ppDevice));
  return HandOutDevice(call, device, ppDevice);
}

template <class Interface>
HRESULT Shader<Interface>::GetFunction(void* pData, UINT* pSizeOfData) {
  CallScope call(this, "GetFunction", Join({Ptr(pData), Ptr(pSizeOfData)}));
  if (!pSizeOfData) return call.Invalid("null size");
  const UINT size = static_cast<UINT>(tokens.size() * sizeof(DWORD));
  if (pData) {
    if (*pSizeOfData < size) return call.Invalid("buffer of " + U(*pSizeOfData) + " bytes for " + U(size));
    std::memcpy(pData, tokens.data(), size);
  }
  *pSizeOfData = size;
  return call.Done(S_OK);
}

// Explicit instantiations that match the extern template declarations, since the member
// definitions live only in this file.
template class Shader<IDirect3DVertexShader9>;
template class Shader<IDirect3DPixelShader9>;

Query::Query(Device* owner, D3DQUERYTYPE queryType)
    : Object<IDirect3DQuery9>("Query", "query"), device(owner), type(queryType) {}

HRESULT Query::GetDevice(IDirect3DDevice9** ppDevice) {
  CallScope call(this, "GetDevice", Ptr(ppDevice));
  return HandOutDevice(call, device, ppDevice);
}

D3DQUERYTYPE Query::GetType() {
  CallScope call(this, "GetType", "");
  call.Value(QueryTypeName(type));
  return type;
}

// Always sizeof(BOOL), the size of the single result GetData writes.
DWORD Query::GetDataSize() {
  CallScope call(this, "GetDataSize", "");
  call.Value(U(sizeof(BOOL)));
  return sizeof(BOOL);
}

// Only D3DISSUE_END is accepted. Each successful Issue restarts the countdown from
// config.eventQueryPolls.
HRESULT Query::Issue(DWORD dwIssueFlags) {
  CallScope call(this, "Issue", X(dwIssueFlags));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (dwIssueFlags != D3DISSUE_END) return call.Invalid("an event query is issued with D3DISSUE_END only");
  pollsLeft = Rec().config.eventQueryPolls;
  return call.Done(S_OK);
}

// The size check comes before polling. For example, with eventQueryPolls set to 2 and no injected
// results, GetData returns S_FALSE, S_FALSE, then S_OK with TRUE written. A null pData still
// counts down, and an injected result returns without decrementing.
HRESULT Query::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) {
  CallScope call(this, "GetData", Join({Ptr(pData), U(dwSize), X(dwGetDataFlags)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (pData && dwSize < sizeof(BOOL)) return call.Invalid("room for " + U(dwSize) + " bytes");
  if (pollsLeft > 0) {
    --pollsLeft;
    return call.Done(S_FALSE);
  }
  if (pData) {
    const BOOL done = TRUE;
    std::memcpy(pData, &done, sizeof done);
  }
  return call.Done(S_OK);
}

}  // namespace d3d9record
