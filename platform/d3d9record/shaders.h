// The recording device's vertex declarations, shaders and queries: they keep
// what they were created with.
#pragma once

#include <vector>

#include "platform/d3d9record/core.h"

namespace d3d9record {

class Device;

class VertexDeclaration : public Object<IDirect3DVertexDeclaration9> {
 public:
  VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements);

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

  Device* device;
  std::vector<D3DVERTEXELEMENT9> elements;  // the end marker included
};

// The tokens of a shader up to and including its end token; false when the
// version token is not of the expected kind (0xFFFE vertex, 0xFFFF pixel).
bool ReadShaderTokens(const DWORD* function, DWORD kind, std::vector<DWORD>* tokens);

template <class Interface>
class Shader : public Object<Interface> {
 public:
  Shader(const char* className, const char* prefix, Device* owner, std::vector<DWORD> code)
      : Object<Interface>(className, prefix), device(owner), tokens(std::move(code)) {}

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT GetFunction(void* pData, UINT* pSizeOfData) override;

  Device* device;
  std::vector<DWORD> tokens;
};

extern template class Shader<IDirect3DVertexShader9>;
extern template class Shader<IDirect3DPixelShader9>;
using VertexShader = Shader<IDirect3DVertexShader9>;
using PixelShader = Shader<IDirect3DPixelShader9>;

class Query : public Object<IDirect3DQuery9> {
 public:
  Query(Device* device, D3DQUERYTYPE type);

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  D3DQUERYTYPE GetType() override;
  DWORD GetDataSize() override;
  HRESULT Issue(DWORD dwIssueFlags) override;
  HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;

  Device* device;
  D3DQUERYTYPE type;
  UINT pollsLeft = 0;
};

}  // namespace d3d9record
