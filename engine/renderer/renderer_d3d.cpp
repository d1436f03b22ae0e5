// CD3DRenderer: construction, device creation, default states, device loss
// and reset, shutdown.
#include "engine/renderer/renderer_d3d.h"

#include <cmath>
#include <cstring>

#include "engine/renderer/d3d_formats.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/dyn_cube_map.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/post_process.h"
#include "engine/renderer/texture_manager.h"
#include "engine/renderer/vertex_banks.h"
#include "platform/win32/window.h"
#include "shared/log/log.h"

// The qualified ResetState call runs this class's version, which also resets the CRenderer base
// state and the user state. The caps are copied after it, and display modes are enumerated last.
CD3DRenderer::CD3DRenderer(const D3DCAPS9& caps) {
  for (Matrix4& m : m_mTextureMatrices) m = IdentityMatrix;
  m_mOrtho2D = IdentityMatrix;
  std::memset(&m_PresentParams, 0, sizeof m_PresentParams);
  std::memset(&m_GammaRamp, 0, sizeof m_GammaRamp);
  std::memset(&m_Viewport, 0, sizeof m_Viewport);
  CD3DRenderer::ResetState();
  AllocRenderList();
  m_Caps = caps;
  EnumerateDisplayModes();
}

// Shutdown is called qualified, so this class's version runs. The render list arrays are freed
// only after the device and its resources are gone.
CD3DRenderer::~CD3DRenderer() {
  CD3DRenderer::Shutdown();
  FreeRenderList();
}

void CD3DRenderer::ResetState() {
  CRenderer::ResetState();
  m_ClearColor = 0;
  m_fClearDepth = 1.0f;
  m_iClearStencil = 0;
  m_bPow2Rounding = 1;
  // Initialize switches this to 0x103 when the r_TWEAK_PROJECTIVE_COUNT3 tweak is set.
  m_dwProjectiveFlags = 0x104;
  m_fFogScale = 1.0f;
  m_bFogSignFixed = 0;
  m_bFogSignShader = 0;
  ResetUserState();
  // Releases any pacing queries still held and clears the query index and the failed flag.
  ReleaseQueries();
  for (CFile3DA*& model : m_pDebugModels) model = nullptr;
  m_sExcludeFilter.clear();
  m_sIncludeFilter.clear();
  m_iSkipPass = m_iPassLimit = -1;
  m_bNoLightPasses = m_bNoLightmapPasses = m_bOutline = 0;
  m_bSRGBTexture = m_bSRGBWrite = m_bNoIndexedDraws = m_bNoPlainDraws = 0;
}

void CD3DRenderer::ResetUserState() {
  SUserState& u = m_UserState;
  // Eight matches the size of the texMatrices and maps arrays.
  for (int i = 0; i < 8; ++i) {
    u.texMatrices[i] = nullptr;
    u.maps[i] = nullptr;
  }
  u.cubeMap = nullptr;
  for (float& c : u.color) c = 1.0f;
  // Compare and blend words are the material maps' values (Direct3D's - 1).
  u.depthCompare = D3DCMP_LESSEQUAL - 1;
  u.depthWrite = 1;
  u.blendSource = D3DBLEND_SRCALPHA - 1;
  u.blendDestination = D3DBLEND_INVSRCALPHA - 1;
  for (SUserRenderTarget& level : u.targets) {
    level.target = nullptr;
    level.cubeFace = 0;
    level.clearColor = 0;
    level.clearDepth = 1.0f;
    level.clearStencil = 0;
    // 63 is 0x0F (all four colour channels), plus 0x10 (depth), plus 0x20 (stencil). Every level
    // therefore clears everything by default.
    level.clearFlags = 63;
    level.currentClearFlags = 63;
    // With no clear-source bits set, ClearTarget takes every clear value from the renderer
    // defaults rather than from the level.
    level.clearSource = 0;
  }
  // 0x0C is r_STATE_USER | r_STATE_USER_COLOR, so the next commit re-sends the user values and the
  // user colour.
  m_uStateDirty |= 0x0C;
}

bool CD3DRenderer::Initialize(HWND window, int width, int height, int bitsPerPixel, int multiSample,
                              int modeFlags) {
  // A nonzero buffer mask means a device already exists, so the call becomes a mode change.
  // Shutdown and a failed CreateDevice reset the mask to 0, which forces full creation next time.
  if (m_uAvailableBuffers != 0) return ChangeMode(width, height, bitsPerPixel, multiSample, modeFlags);

  ResetState();
  // The caps are re-read from the adapter, replacing the copy given to the constructor. A missing
  // Direct3D object counts as a failure here.
  if (!g_pD3D || DXFailed(g_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_Caps))) {
    Log_Printf("FATAL ERROR: Cannot get device caps!\n");
    return false;
  }
  // Must run before the tweak checks below, because they read the tweak word it fills.
  SetupDeviceInformation();

  if (m_uTweaks & r_TWEAK_NO_PROJECTIVE_TEXTURES) m_Caps.TextureCaps &= ~D3DPTEXTURECAPS_PROJECTED;
  if (m_uTweaks & r_TWEAK_PROJECTIVE_COUNT3) m_dwProjectiveFlags = 0x103;
  // Rounding is forced when the device supports only power-of-two textures with no conditional
  // exception, or when a tweak forbids non-power-of-two textures.
  const bool onlyPow2 = (m_Caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
                        !(m_Caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
  m_bPow2Rounding = onlyPow2 || (m_uTweaks & r_TWEAK_NO_NON_POW2_TEXTURES);

  D3DDISPLAYMODE desktop = {};
  if (DXFailed(g_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
    Log_Printf("FATAL ERROR: Cannot get desktop format!\n");
    return false;
  }
  m_DesktopFormat = desktop.Format;

  // The present parameters are zeroed before setting the window, so nothing from an earlier
  // attempt reaches SetupPresentParameters.
  std::memset(&m_PresentParams, 0, sizeof m_PresentParams);
  m_PresentParams.hDeviceWindow = window;
  if (!SetupPresentParameters(width, height, bitsPerPixel, multiSample, modeFlags)) return false;

  DWORD behaviour;
  // Hardware vertex processing needs hardware transform and lighting and at least 8 streams; a
  // pure device is added when offered. Otherwise the caps are patched to the software limits. The
  // loops over MaxActiveLights in SetDefaultStates and over MaxStreams in Shutdown then use 8 and
  // 16.
  if ((m_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && m_Caps.MaxStreams >= 8) {
    behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (m_Caps.DevCaps & D3DDEVCAPS_PUREDEVICE) behaviour |= D3DCREATE_PUREDEVICE;
  } else {
    behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    m_Caps.MaxActiveLights = 8;
    m_Caps.MaxUserClipPlanes = 6;
    m_Caps.MaxStreams = 16;
  }

  if (DXFailed(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, &m_PresentParams,
                                    &g_pD3DDevice))) {
    // The mode fields and the buffer mask are cleared, so the next call does full creation again
    // instead of ChangeMode.
    g_pD3DDevice = nullptr;
    Log_Printf("[CD3DRenderer::Initialize] Create device error %s\n", DXErrorText());
    m_iWidth = m_iHeight = m_iBitsPerPixel = m_iMultiSample = 0;
    m_bFullScreen = 0;
    m_uAvailableBuffers = 0;
    Log_Printf("FATAL ERROR: cannot initialize Direct3D device!\n%s\n", DXErrorText());
    return false;
  }

  // Surfaces and the viewport come first. SetViewport clips against the back-buffer size already
  // in the present parameters.
  AcquireDeviceSurfaces();
  SetViewport(0, 0, width, height);

  CreateDynamicBuffer();
  CreateDynamicLayouts();
  SetDefaultStates();
  g_TextureMgr.Init();
  g_LightmapMgr.Init((modeFlags & r_MODE_LIGHTMAPS) != 0);
  g_MaterialMgr.Init();
  // The post-process manager is made once and lives until Shutdown deletes it.
  if (!g_pPPManager) g_pPPManager = new CPPManager();
  g_DynCubeMapMgr.Init();
  // This saves the start-up gamma ramp. ApplyGammaRamp restores it in full screen, including
  // during Shutdown.
  g_pD3DDevice->GetGammaRamp(0, &m_GammaRamp);

  // The base initialisation runs only after the device and every manager exist.
  return CRenderer::Initialize(window, width, height, bitsPerPixel, multiSample, modeFlags);
}

bool CD3DRenderer::ChangeMode(int width, int height, int bitsPerPixel, int multiSample, int modeFlags) {
  if (!SetupPresentParameters(width, height, bitsPerPixel, multiSample, modeFlags)) return false;
  const bool reset = ResetRenderer();
  // In full screen the ramp is rebuilt from the stored gamma after the reset.
  if (m_bFullScreen)
    SetGamma(m_fGamma);
  else
    ApplyGammaRamp();
  // For a styled window, the rectangle is grown by the caption frame, so the client area is
  // exactly width x height. For example, 800x600 becomes 800x600 plus the frame sizes.
  if (!(modeFlags & (r_MODE_FULLSCREEN | r_MODE_KEEP_WINDOW_STYLE))) {
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, WS_POPUP | WS_VISIBLE | WS_CAPTION, FALSE, WS_EX_APPWINDOW);
    SetWindowPos(m_PresentParams.hDeviceWindow, HWND_NOTOPMOST, 0, 0, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_SHOWWINDOW);
  }
  // The result is the reset's own; the gamma and window steps run even when the reset failed.
  return reset;
}

void CD3DRenderer::SetDefaultStates() {
  if (!g_pD3DDevice) return;
  g_pD3DDevice->ShowCursor(FALSE);
  ClearStreamCaches();
  // The shadow is forgotten first; otherwise SetRenderState could skip values the reset device no
  // longer holds.
  ForgetDeviceStates();
  SetRenderState(D3DRS_DITHERENABLE, TRUE);
  SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  SetRenderState(D3DRS_LOCALVIEWER, TRUE);
  SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  // Lights are disabled up to MaxActiveLights, which is 8 under software vertex processing.
  for (DWORD i = 0; i < m_Caps.MaxActiveLights; ++i) g_pD3DDevice->LightEnable(i, FALSE);
  ResetUserState();
  // 0xFFF00 is the r_BANK_FIXED bits.
  m_uMatrixDirty |= 0xFFF00;
  // r_STATE_ALL replaces the 0x0C that ResetUserState just set, so the first commit sends every
  // area.
  m_uStateDirty = 0x7F;
  m_pCachedVS = nullptr;
  m_pCachedPS = nullptr;
  for (CTexture*& texture : m_pStageTextures) texture = nullptr;
  m_bClearDepthStencilLatch = 0;
  m_pCurrentMaterial = nullptr;
  m_pCurrentPass = nullptr;
  m_pCurrentLight = nullptr;
  std::memset(m_pLightTable, 0, sizeof m_pLightTable);
  std::memset(m_LightCounts, 0, sizeof m_LightCounts);
  // Marking the viewport pending makes the commit apply m_Viewport to the reset device.
  m_bViewportPending = 1;
  for (SUserRenderTarget& level : m_UserState.targets) level.clearFlags = level.currentClearFlags = 63;
}

bool CD3DRenderer::RestoreDevice() {
  if (!g_pD3DDevice) return false;
  // While the device reports lost, it cannot be reset yet, so the caller gets false and can try
  // later. Any other result, including not-reset, goes on to the reset.
  if (g_pD3DDevice->TestCooperativeLevel() == D3DERR_DEVICELOST) return false;
  return ResetRenderer();
}

bool CD3DRenderer::ResetRenderer() {
  if (!g_pD3DDevice) return false;
  // Direct3D 9 refuses Reset while default-pool resources or references to device surfaces remain.
  // Everything of that kind is therefore released first.
  ReleaseQueries();
  ReleaseDeviceSurfaces();
  g_TextureMgr.ReleaseRenderTargets();
  ReleaseSurfaceBuffers();
  g_DynCubeMapMgr.ReleaseRenderTarget();
  if (g_pPPManager) g_pPPManager->ReleaseBuffers();
  // The dynamic vertex buffer lives in the default pool too.
  ReleaseDynamicBuffer();
  // The size stays, so that the surface is made again after the reset.
  Console_Printf("DestroyRTDepthStencil\n");
  // This releases the surface directly; DestroyRTDepthStencil would also zero the size and the ref
  // count.
  if (m_pRTDepthStencil) {
    m_pRTDepthStencil->Release();
    m_pRTDepthStencil = nullptr;
  }

  // On failure, everything released above stays released.
  if (DXFailed(g_pD3DDevice->Reset(&m_PresentParams))) {
    Log_Printf("[CD3DRenderer::ResetRenderer] Reset failed %s\n", DXErrorText());
    return false;
  }

  AcquireDeviceSurfaces();
  // The reset device draws into its back buffer.
  m_pCurrentTarget = nullptr;
  // The surface is remade at its stored size, since CreateRTDepthStencil keeps the larger of the
  // stored and requested sizes.
  if (m_iRTDepthWidth > 0 && m_iRTDepthHeight > 0) CreateRTDepthStencil(m_iRTDepthWidth, m_iRTDepthHeight);
  // A failed eviction is only logged; the reset still returns true.
  if (DXFailed(g_pD3DDevice->EvictManagedResources()))
    Log_Printf("[CD3DRenderer::ResetRenderer] Reset failed %s\n", DXErrorText());

  g_TextureMgr.RestoreRenderTargets();
  if (g_pPPManager) g_pPPManager->CreateBuffers();
  RestoreSurfaceBuffers();
  CreateDynamicBuffer();
  // Default states come last, once every resource exists again.
  SetDefaultStates();
  return true;
}

void CD3DRenderer::Shutdown() {
  // Streams, indices, the declaration, shaders and textures are unbound so the device holds no
  // references to the objects released below. The start-up gamma ramp is restored first.
  if (g_pD3DDevice) {
    ApplyGammaRamp();
    for (DWORD i = 0; i < m_Caps.MaxStreams; ++i) g_pD3DDevice->SetStreamSource(i, nullptr, 0, 0);
    g_pD3DDevice->SetIndices(nullptr);
    m_pIndexCache = nullptr;
    g_pD3DDevice->SetVertexDeclaration(nullptr);
    g_pD3DDevice->SetVertexShader(nullptr);
    g_pD3DDevice->SetPixelShader(nullptr);
    for (DWORD i = 0; i < m_Caps.MaxSimultaneousTextures; ++i) g_pD3DDevice->SetTexture(i, nullptr);
  }

  // The next Initialize makes a new manager.
  if (g_pPPManager) {
    g_pPPManager->ReleaseBuffers();
    g_pPPManager->Reset();
    delete g_pPPManager;
    g_pPPManager = nullptr;
  }

  ReleaseDeviceSurfaces();
  ReleaseDynamicBuffer();
  ReleaseDynamicLayouts();
  DestroyRTDepthStencil();
  // The pacing queries hold the device too.
  ReleaseQueries();
  DestroyQuadSurface(&m_pPrecacheSurface, &m_pPrecacheMaterial);

  // The base shutdown runs after this class's resources are released and before the device is
  // released.
  CRenderer::Shutdown();

  Console_Printf("[CD3DRenderer::Shutdown] VB summary size %i\n", g_VBManager.GetSummarySize());
  Console_Printf("[CD3DRenderer::Shutdown] IB summary size %i\n", g_IBManager.GetSummarySize());

  if (g_pD3DDevice) {
    g_pD3DDevice->Release();
    g_pD3DDevice = nullptr;
  }
  // Without a device the next Initialize creates one again.
  m_uAvailableBuffers = 0;
}

void CD3DRenderer::ReleaseQueries() {
  // Null entries are skipped. Clearing the failed flag lets pacing be attempted again.
  for (IDirect3DQuery9*& query : m_pQueries) {
    if (query) query->Release();
    query = nullptr;
  }
  m_iCurrentQuery = 0;
  m_bQueryFailed = 0;
}

void CD3DRenderer::AcquireDeviceSurfaces() {
  // Releasing first keeps a repeat call from holding two references. Each successful get adds one
  // reference, kept until ReleaseDeviceSurfaces.
  ReleaseDeviceSurfaces();
  if (DXFailed(g_pD3DDevice->GetRenderTarget(0, &m_pBackBuffer))) m_pBackBuffer = nullptr;
  if (DXFailed(g_pD3DDevice->GetDepthStencilSurface(&m_pDepthStencil))) m_pDepthStencil = nullptr;
}

void CD3DRenderer::ReleaseDeviceSurfaces() {
  if (m_pBackBuffer) m_pBackBuffer->Release();
  if (m_pDepthStencil) m_pDepthStencil->Release();
  m_pBackBuffer = nullptr;
  m_pDepthStencil = nullptr;
}

bool CD3DRenderer::CreateRTDepthStencil(int width, int height) {
  // The surface only grows. It is kept if it covers the request; otherwise it is remade at the
  // larger size in each dimension. For example, stored 512x512 and requested 1024x256 gives
  // 1024x512.
  if (m_pRTDepthStencil && (m_iRTDepthWidth < width || m_iRTDepthHeight < height)) {
    m_pRTDepthStencil->Release();
    m_pRTDepthStencil = nullptr;
  }
  if (m_pRTDepthStencil) return true;
  const int w = m_iRTDepthWidth > width ? m_iRTDepthWidth : width;
  const int h = m_iRTDepthHeight > height ? m_iRTDepthHeight : height;
  Console_Printf("CreateRTDepthStencil\n");
  // The size is stored before creation, so after a failed create a later reset still tries that
  // size.
  m_iRTDepthWidth = w;
  m_iRTDepthHeight = h;
  // Without a device this fails with D3DERR_INVALIDCALL and logs. Passing TRUE lets Direct3D
  // discard the surface's contents once another depth-stencil is set.
  const HRESULT hr = g_pD3DDevice ? g_pD3DDevice->CreateDepthStencilSurface(
                                        static_cast<UINT>(w), static_cast<UINT>(h), m_DepthFormat,
                                        D3DMULTISAMPLE_NONE, 0, TRUE, &m_pRTDepthStencil, nullptr)
                                  : D3DERR_INVALIDCALL;
  if (DXFailed(hr)) {
    m_pRTDepthStencil = nullptr;
    Log_Printf("FATAL ERROR [CD3DRenderer::CreateRTDepthStencil] create failed %s\n", DXErrorText());
    return false;
  }
  return true;
}

void CD3DRenderer::DestroyRTDepthStencil() {
  Console_Printf("DestroyRTDepthStencil\n");
  if (m_pRTDepthStencil) m_pRTDepthStencil->Release();
  m_pRTDepthStencil = nullptr;
  // Unlike ResetRenderer, this forgets the size, so no later reset recreates the surface.
  m_iRTDepthWidth = 0;
  m_iRTDepthHeight = 0;
  m_iRTDepthRefs = 0;
}

// --- capability and format queries ---

int CD3DRenderer::GetMaxTextureWidth() { return static_cast<int>(m_Caps.MaxTextureWidth); }

int CD3DRenderer::GetMaxTextureHeight() { return static_cast<int>(m_Caps.MaxTextureHeight); }

int CD3DRenderer::GetMaxCubeTextureSize() {
  // When cube maps are supported, this reports the maximum texture width; otherwise 0.
  return (m_Caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) ? static_cast<int>(m_Caps.MaxTextureWidth) : 0;
}

int CD3DRenderer::GetMaxAnisotropy() { return static_cast<int>(m_Caps.MaxAnisotropy); }

int CD3DRenderer::GetMaxSimultaneousTextures() { return static_cast<int>(m_Caps.MaxSimultaneousTextures); }

// The low 16 bits hold the major and minor version. For example, vs_2_0, which is 0xFFFE0200,
// gives 0x0200.
int CD3DRenderer::GetVertexShaderVersion() { return static_cast<int>(m_Caps.VertexShaderVersion & 0xFFFF); }

int CD3DRenderer::GetPixelShaderVersion() { return static_cast<int>(m_Caps.PixelShaderVersion & 0xFFFF); }

int CD3DRenderer::GetColorBits() { return D3DFormatColorBits(m_BackFormat); }

int CD3DRenderer::GetAlphaBits() { return D3DFormatAlphaBits(m_BackFormat); }

// --- viewport and gamma ---

void CD3DRenderer::SetViewport(int x, int y, int width, int height) {
  // A negative origin is moved to 0 and the overhang is taken off the size. For example, x = -10
  // with width 100 gives x 0 and width 90; against an 800-wide back buffer, x 750 with width 100
  // gives width 50.
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  const int right = static_cast<int>(m_PresentParams.BackBufferWidth);
  const int bottom = static_cast<int>(m_PresentParams.BackBufferHeight);
  if (x + width > right) width = right - x;
  if (y + height > bottom) height = bottom - y;
  // Nothing left to draw falls back to 1x1 at the origin. For example, x 850 with width 100 on 800
  // gives width -50. A width of 0 stays 0.
  if (width < 0 || height < 0) {
    x = y = 0;
    width = height = 1;
  }
  m_Viewport.X = static_cast<DWORD>(x);
  m_Viewport.Y = static_cast<DWORD>(y);
  m_Viewport.Width = static_cast<DWORD>(width);
  m_Viewport.Height = static_cast<DWORD>(height);
  m_Viewport.MinZ = 0.0f;
  m_Viewport.MaxZ = 1.0f;
  // The 2D projection follows the viewport.
  SetOrtho2D();
  // The viewport reaches the device at once only while rendering to a texture; otherwise the
  // commit applies it later.
  if (m_bRenderToTexture && g_pD3DDevice) {
    g_pD3DDevice->SetViewport(&m_Viewport);
    m_bViewportPending = 0;
  } else {
    m_bViewportPending = 1;
  }
}

void CD3DRenderer::SetGamma(float gamma) {
  // Windowed calls return without storing the gamma.
  if (!m_bFullScreen) return;
  D3DGAMMARAMP ramp;
  // Entry i is (i/256)^(1/gamma) x 65535. For gamma 2 and i = 128, that is 0.5^0.5 x 65535, about
  // 46340.
  for (int i = 0; i < 256; ++i) {
    // A gamma of 0 or below, or NaN, would leave the range of a ramp entry.
    const double value = std::pow(i * 0.00390625, 1.0 / gamma) * 65535.0;
    const WORD entry = !(value > 0.0) ? 0 : value >= 65535.0 ? 65535 : static_cast<WORD>(value);
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
  }
  if (g_pD3DDevice) g_pD3DDevice->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
  // The gamma is stored even without a device, so ChangeMode can rebuild the ramp later.
  m_fGamma = gamma;
}

void CD3DRenderer::ApplyGammaRamp() {
  // This restores the ramp read at creation; windowed, it does nothing.
  if (m_bFullScreen && g_pD3DDevice) g_pD3DDevice->SetGammaRamp(0, D3DSGR_CALIBRATE, &m_GammaRamp);
}
