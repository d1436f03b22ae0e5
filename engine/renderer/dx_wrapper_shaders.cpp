/*
 * Implements the null device's vertex declaration and shader objects. Each GetDevice only runs the
 * out pointer through Clear and succeeds, and each content query fires a false assertion tagged
 * with dxwrapper::kSource and a fixed number, then returns S_OK without writing its outputs.
 */
#include "engine/base/assertion.h"
#include "engine/renderer/dx_wrapper_resources.h"

// The condition is false, so every use fires; the number only tells the call sites apart.
#define DXWRAPPER_ASSERT(line) CASSERT_AT(false, dxwrapper::kSource, line)

HRESULT CDirect3DVertexDeclaration9Wrapper::GetDevice(IDirect3DDevice9** ppDevice) {
  dxwrapper::Clear(ppDevice);
  return S_OK;
}

HRESULT CDirect3DVertexDeclaration9Wrapper::GetDeclaration(D3DVERTEXELEMENT9*, UINT*) {
  DXWRAPPER_ASSERT(441);
  return S_OK;
}

HRESULT CDirect3DVertexShader9Wrapper::GetDevice(IDirect3DDevice9** ppDevice) {
  dxwrapper::Clear(ppDevice);
  return S_OK;
}

HRESULT CDirect3DVertexShader9Wrapper::GetFunction(void*, UINT*) {
  DXWRAPPER_ASSERT(480);
  return S_OK;
}

HRESULT CDirect3DPixelShader9Wrapper::GetDevice(IDirect3DDevice9** ppDevice) {
  dxwrapper::Clear(ppDevice);
  return S_OK;
}

HRESULT CDirect3DPixelShader9Wrapper::GetFunction(void*, UINT*) {
  DXWRAPPER_ASSERT(519);
  return S_OK;
}
