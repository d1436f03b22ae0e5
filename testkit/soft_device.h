// A windowed device on the current software or recording configuration, as
// tests, benchmarks and fuzz targets start one (header-only: no GoogleTest).
#pragma once

#include "platform/d3d9record/record.h"

namespace testkit {

// A new Direct3D object and a hardware-vertex-processing device of
// `width` x `height` with a `backBuffer` back buffer, a `depth` depth
// surface (D3DFMT_UNKNOWN: none) and `window` as its window. The device's
// result; the objects are the caller's to release.
inline HRESULT CreateWindowedDevice(UINT width, UINT height, D3DFORMAT backBuffer, D3DFORMAT depth, HWND window,
                                    IDirect3D9** d3d, IDirect3DDevice9** device) {
  *d3d = d3d9record::Direct3DCreate9(D3D_SDK_VERSION);
  *device = nullptr;
  if (!*d3d) return E_FAIL;
  D3DPRESENT_PARAMETERS present = {};
  present.BackBufferWidth = width;
  present.BackBufferHeight = height;
  present.BackBufferFormat = backBuffer;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.hDeviceWindow = window;
  present.Windowed = TRUE;
  present.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
  present.AutoDepthStencilFormat = depth;
  return (*d3d)->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present, device);
}

}  // namespace testkit
