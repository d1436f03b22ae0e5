/*
 * Vertex and index buffers that hold only their description. GetDesc echoes what creation passed,
 * and Lock hands out the process-wide scratch block, so written data is not kept and the next lock
 * of any buffer or texture may return the same bytes.
 */
#include <cstring>

#include "engine/renderer/dx_wrapper_resources.h"

namespace {

// Locks hand out the shared scratch block: the offset is not applied, and
// size 0 means the whole buffer.
HRESULT LockScratch(UINT length, UINT size, void** ppbData) {
  if (!ppbData) return D3DERR_INVALIDCALL;
  *ppbData = dxwrapper::Scratch(size ? size : length);
  return *ppbData ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The description fields follow the order of D3DVERTEXBUFFER_DESC: format, type, usage, pool,
// size, FVF.
CDirect3DVertexBuffer9Wrapper::CDirect3DVertexBuffer9Wrapper(UINT length, DWORD usage, DWORD fvf,
                                                             D3DPOOL pool)
    : m_desc{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf} {}

HRESULT CDirect3DVertexBuffer9Wrapper::Lock(UINT, UINT SizeToLock, void** ppbData, DWORD) {
  return LockScratch(m_desc.Size, SizeToLock, ppbData);
}

HRESULT CDirect3DVertexBuffer9Wrapper::Unlock() { return S_OK; }

HRESULT CDirect3DVertexBuffer9Wrapper::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
  // A null pDesc is accepted, and nothing is written.
  if (pDesc) *pDesc = m_desc;
  return S_OK;
}

CDirect3DIndexBuffer9Wrapper::CDirect3DIndexBuffer9Wrapper(UINT length, DWORD usage, D3DFORMAT format,
                                                           D3DPOOL pool)
    : m_desc{format, D3DRTYPE_INDEXBUFFER, usage, pool, length} {}

HRESULT CDirect3DIndexBuffer9Wrapper::Lock(UINT, UINT SizeToLock, void** ppbData, DWORD) {
  return LockScratch(m_desc.Size, SizeToLock, ppbData);
}

HRESULT CDirect3DIndexBuffer9Wrapper::Unlock() { return S_OK; }

HRESULT CDirect3DIndexBuffer9Wrapper::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
  if (pDesc) *pDesc = m_desc;
  return S_OK;
}
