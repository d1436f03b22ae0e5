/*
 * Implements the adapter side of the null device. Every format, device type, multisample and
 * depth-match check succeeds, while mode counts, mode lists and the desktop mode come from
 * d3d9record's default configuration, and capabilities come from its null-device caps.
 * CreateDevice ignores its parameters and hands out a new device wrapper. Buffers and textures
 * lock into one process-wide scratch block that grows on demand.
 */
#include "engine/renderer/dx_wrapper.h"

#include <cstdlib>
#include <cstring>

#include "engine/renderer/dx_wrapper_device.h"
#include "platform/d3d9record/record.h"

namespace dxwrapper {

namespace {

// The process's one lock block, freed when the process ends.
struct ScratchBlock {
  void* data = nullptr;
  size_t size = 0;
  ~ScratchBlock() { std::free(data); }
};

ScratchBlock& Block() {
  static ScratchBlock block;
  return block;
}

// The null configuration, whose display formats and modes the wrapper answers.
const d3d9record::Config& NullConfig() {
  static const d3d9record::Config config = d3d9record::DefaultConfig();
  return config;
}

}  // namespace

const D3DCAPS9& FixedCaps() {
  static const D3DCAPS9 caps = d3d9record::NullDeviceCaps();
  return caps;
}

// Reallocates only when a larger size is asked for or no block exists, and the old contents are
// not kept, so earlier pointers go stale. Scratch(64) then Scratch(32) returns the same 64-byte
// block, while Scratch(128) frees it and allocates anew. Size 0 allocates one byte but records 0.
void* Scratch(size_t size) {
  ScratchBlock& block = Block();
  if (size > block.size || !block.data) {
    std::free(block.data);
    block.data = std::malloc(size ? size : 1);
    block.size = block.data ? size : 0;
  }
  return block.data;
}

size_t ScratchSize() { return Block().size; }

}  // namespace dxwrapper

IDirect3D9* dxwrapper::Direct3DCreate9(UINT) { return new (std::nothrow) CDirect3D9Wrapper; }

HRESULT CDirect3D9Wrapper::RegisterSoftwareDevice(void*) { return S_OK; }

UINT CDirect3D9Wrapper::GetAdapterCount() { return 1; }

HRESULT CDirect3D9Wrapper::GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier) {
  if (!pIdentifier) return D3DERR_INVALIDCALL;
  std::memset(pIdentifier, 0, sizeof *pIdentifier);
  std::strcpy(pIdentifier->Driver, "DXWrapper");
  std::strcpy(pIdentifier->Description, "DXWrapper v1.0");
  return S_OK;
}

UINT CDirect3D9Wrapper::GetAdapterModeCount(UINT, D3DFORMAT Format) {
  return d3d9record::DisplayModeCount(dxwrapper::NullConfig(), Format);
}

HRESULT CDirect3D9Wrapper::EnumAdapterModes(UINT, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) {
  // A null out-pointer, or an index that d3d9record does not list, gives D3DERR_INVALIDCALL.
  if (!pMode || !d3d9record::DisplayMode(dxwrapper::NullConfig(), Format, Mode, pMode)) return D3DERR_INVALIDCALL;
  return S_OK;
}

HRESULT CDirect3D9Wrapper::GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* pMode) {
  if (!pMode) return D3DERR_INVALIDCALL;
  *pMode = dxwrapper::NullConfig().desktop;
  return S_OK;
}

// Because every check passes, ChooseDepthFormat takes the first format it tries and
// CheckMultiSample takes the plain sample-count type.
HRESULT CDirect3D9Wrapper::CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) { return S_OK; }

HRESULT CDirect3D9Wrapper::CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) {
  return S_OK;
}

HRESULT CDirect3D9Wrapper::CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE,
                                                      DWORD*) {
  return S_OK;
}

HRESULT CDirect3D9Wrapper::CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) {
  return S_OK;
}

HRESULT CDirect3D9Wrapper::CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) {
  return S_OK;
}

HRESULT CDirect3D9Wrapper::GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  *pCaps = dxwrapper::FixedCaps();
  return S_OK;
}

HMONITOR CDirect3D9Wrapper::GetAdapterMonitor(UINT) { return nullptr; }

HRESULT CDirect3D9Wrapper::CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                        IDirect3DDevice9** ppReturnedDeviceInterface) {
  return dxwrapper::Create<CDirect3DDevice9Wrapper>(ppReturnedDeviceInterface);
}
