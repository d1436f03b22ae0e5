// The do-nothing Direct3D 9 device: fixed capabilities and display modes,
// resource objects without data, every state change and draw accepted.
// r_Initialize(true) uses it in place of "d3d9.dll".
#pragma once

#include <cstddef>
#include <new>

#include "platform/d3d9/d3d9.h"

namespace dxwrapper {

// The source name the wrapper's assertions report.
constexpr const char* kSource = ".\\DXWrapper.cpp";

// The fixed capabilities every wrapper object reports: the recording
// device's null configuration, whose display formats and modes the wrapper
// answers too.
const D3DCAPS9& FixedCaps();

// The lock scratch block shared by every buffer and texture of the process:
// at least `size` bytes, grown (never shrunk) as locks ask for more; null
// when the allocation fails. Freed at process exit.
void* Scratch(size_t size);
size_t ScratchSize();

// QueryInterface, AddRef and Release with the one reference count every
// wrapper object holds; the count is 1 after creation and the object is
// deleted when it drops to 0.
template <class Derived, class Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void** ppvObject) override {
    if (ppvObject) *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refCount; }
  ULONG Release() override {
    const ULONG count = --m_refCount;
    if (count == 0) delete static_cast<Derived*>(this);
    return count;
  }

 protected:
  Counted() = default;
  ~Counted() = default;

 private:
  ULONG m_refCount = 1;
};

// Hands a new object out through `out`: S_OK, or E_OUTOFMEMORY and null
// when it cannot be allocated.
template <class T, class Interface, class... Args>
HRESULT Create(Interface** out, Args&&... args) {
  if (!out) return D3DERR_INVALIDCALL;
  T* object = new (std::nothrow) T(static_cast<Args&&>(args)...);
  *out = object;
  return object ? S_OK : E_OUTOFMEMORY;
}

// A Direct3DCreate9 over the wrapper, for tests that register the null
// device as "d3d9.dll"; null when it cannot be allocated.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// Clears an out-pointer the wrapper has nothing to put into.
template <class T>
void Clear(T** out) {
  if (out) *out = nullptr;
}

}  // namespace dxwrapper

class CDirect3D9Wrapper final : public dxwrapper::Counted<CDirect3D9Wrapper, IDirect3D9> {
 public:
  HRESULT RegisterSoftwareDevice(void* pInitializeFunction) override;
  UINT GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
  UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
  HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
  HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
  HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                          D3DFORMAT BackBufferFormat, BOOL bWindowed) override;
  HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                            D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
  HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                     BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                     DWORD* pQualityLevels) override;
  HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                 D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
  HRESULT CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                      D3DFORMAT TargetFormat) override;
  HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
  HMONITOR GetAdapterMonitor(UINT Adapter) override;
  HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                       D3DPRESENT_PARAMETERS* pPresentationParameters,
                       IDirect3DDevice9** ppReturnedDeviceInterface) override;
};
