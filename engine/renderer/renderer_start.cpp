// r_Initialize and r_Shutdown: Direct3D 9, the renderer and the variable
// manager for the whole run; the current DirectX error text.
#include <cstdio>

#include "engine/base/cpu.h"
#include "engine/base/string_pool.h"
#include "engine/base/var_mgr.h"
#include "engine/renderer/debug_draw.h"
#include "engine/renderer/dx_wrapper.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture_manager.h"
#include "platform/dxerr/dxerr.h"
#include "shared/log/log.h"

// Non-null only between a successful r_Initialize and r_Shutdown, and it also serves as the
// initialised test.
CD3DRenderer* g_pD3DRenderer = nullptr;
IDirect3D9* g_pD3D = nullptr;
HMODULE g_hD3DModule = nullptr;
IDirect3DDevice9* g_pD3DDevice = nullptr;

namespace {

// Each DXFailed call given a failing result overwrites this. Successful calls leave it alone.
char g_szDXError[256] = "";

typedef IDirect3D9*(WINAPI* Direct3DCreate9Func)(UINT sdkVersion);

// Drops the Direct3D object and the module.
void ReleaseDirect3D() {
  if (g_pD3D) g_pD3D->Release();
  g_pD3D = nullptr;
  if (g_hD3DModule) FreeLibrary(g_hD3DModule);
  g_hD3DModule = nullptr;
}

}  // namespace

bool DXFailed(HRESULT hr) {
  if (SUCCEEDED(hr)) return false;
  // Text longer than the buffer is truncated by snprintf.
  std::snprintf(g_szDXError, sizeof g_szDXError, "%s", DXGetErrorString(hr));
  return true;
}

const char* DXErrorText() { return g_szDXError; }

bool r_Initialize(bool nullDevice) {
  // CPU detection runs on every call, repeated ones included.
  DetectCPU();
  // A second call keeps what the first one made.
  if (g_pD3DRenderer) return true;
  // Leftovers of an earlier failed attempt are dropped before a new one.
  ReleaseDirect3D();

  if (nullDevice) {
    g_pD3D = new CDirect3D9Wrapper();
  } else {
    // Loading the DLL at run time turns a missing runtime into a logged false return.
    g_hD3DModule = LoadLibraryA("d3d9.dll");
    const FARPROC entry = g_hD3DModule ? GetProcAddress(g_hD3DModule, "Direct3DCreate9") : nullptr;
    if (!entry) {
      Log_Printf("FATAL ERROR [r_Initialize] No Direct3D9 installed!\n");
      ReleaseDirect3D();
      return false;
    }
    g_pD3D = reinterpret_cast<Direct3DCreate9Func>(entry)(D3D_SDK_VERSION);
  }
  if (!g_pD3D) {
    ReleaseDirect3D();
    return false;
  }

  // The default adapter's HAL caps are required even with the null-device wrapper.
  D3DCAPS9 caps = {};
  if (FAILED(g_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
    Log_Printf("FATAL ERROR [r_Initialize] GetDeviceCaps failed, (no Direct3D9 HAL device?)\n");
    ReleaseDirect3D();
    return false;
  }
  if (!(caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION)) {
    Log_Printf("FATAL ERROR [r_Initialize] D3D device doesn't meet minimum requirements\n");
    ReleaseDirect3D();
    return false;
  }

  g_pD3DRenderer = new CD3DRenderer(caps);
  g_pRenderer = g_pD3DRenderer;
  CVarMgr::Create();
  return true;
}

void r_Shutdown() {
  // Debug lists and the variable manager go before the renderer, then the Direct3D object and
  // module, and the string pool last.
  r_ClearDebugLists();
  CVarMgr::Destroy();
  delete g_pD3DRenderer;
  g_pD3DRenderer = nullptr;
  g_pRenderer = nullptr;
  ReleaseDirect3D();
  StringPool_Free();
}

void SetTextureQuality(int level) {
  // Level 1 and the current level are ignored. Example: with default 0, a call with 2 stores 2 and
  // sets the changed flag, and a call with 1 does nothing.
  if (level == 1 || level == g_TextureMgr.m_iDefaultQuality) return;
  g_TextureMgr.m_iDefaultQuality = level;
  g_TextureMgr.m_bQualityChanged = true;
}
