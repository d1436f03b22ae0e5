#include "engine/renderer/dx_wrapper.h"

#include <cstdlib>
#include <cstring>

#include "engine/renderer/dx_wrapper_device.h"

namespace dxwrapper {

namespace {

D3DCAPS9 MakeCaps() {
  D3DCAPS9 caps;
  std::memset(&caps, 0, sizeof caps);
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_BLENDOP;
  caps.RasterCaps = D3DPRASTERCAPS_MIPMAPLODBIAS;
  caps.SrcBlendCaps = 0xFFFFFFFF;
  caps.DestBlendCaps = 0xFFFFFFFF;
  caps.TextureCaps = D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_PROJECTED;
  caps.TextureFilterCaps = 0x03030700;
  caps.CubeTextureFilterCaps = 0x03030700;
  caps.VolumeTextureFilterCaps = 0x03030700;
  caps.TextureAddressCaps = 63;
  caps.VolumeTextureAddressCaps = 63;
  caps.MaxTextureWidth = 4096;
  caps.MaxTextureHeight = 4096;
  caps.MaxVolumeExtent = 1024;
  caps.MaxAnisotropy = 8;
  caps.TextureOpCaps = 0xFFFFFFFF;
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.MaxActiveLights = 8;
  caps.MaxPointSize = 8192.0f;
  caps.MaxPrimitiveCount = 65535;
  caps.MaxVertexIndex = 65535;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = 255;
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.MaxVertexShaderConst = 96;
  caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
  caps.PixelShader1xMaxValue = 8.0f;
  caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
  caps.NumSimultaneousRTs = 1;
  return caps;
}

const D3DDISPLAYMODE kModes[kModeCount] = {
    {640, 480, 60, D3DFMT_A8R8G8B8},   {720, 576, 60, D3DFMT_A8R8G8B8},   {800, 600, 60, D3DFMT_A8R8G8B8},
    {1024, 768, 60, D3DFMT_A8R8G8B8},  {1152, 864, 60, D3DFMT_A8R8G8B8},  {1280, 960, 60, D3DFMT_A8R8G8B8},
    {1280, 1024, 60, D3DFMT_A8R8G8B8}, {1600, 1024, 60, D3DFMT_A8R8G8B8}, {1600, 1200, 60, D3DFMT_A8R8G8B8},
};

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

}  // namespace

const D3DCAPS9& FixedCaps() {
  static const D3DCAPS9 caps = MakeCaps();
  return caps;
}

const D3DDISPLAYMODE& Mode(UINT index) { return kModes[index]; }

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

UINT CDirect3D9Wrapper::GetAdapterModeCount(UINT, D3DFORMAT) { return dxwrapper::kModeCount; }

HRESULT CDirect3D9Wrapper::EnumAdapterModes(UINT, D3DFORMAT, UINT Mode, D3DDISPLAYMODE* pMode) {
  if (!pMode || Mode >= dxwrapper::kModeCount) return D3DERR_INVALIDCALL;
  *pMode = dxwrapper::Mode(Mode);
  return S_OK;
}

HRESULT CDirect3D9Wrapper::GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* pMode) {
  if (!pMode) return D3DERR_INVALIDCALL;
  *pMode = dxwrapper::Mode(0);
  return S_OK;
}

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
