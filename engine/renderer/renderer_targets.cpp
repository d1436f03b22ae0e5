// CD3DRenderer render targets: records over render-target textures, the
// shared depth-stencil surface, binding and the multisample resolve; and the
// capture of the back and front buffers into caller memory.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/renderer/device_config.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_manager.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/win32/clock.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace {

// Source named by the capture exceptions.
const char kSourceFile[] = ".\\RendererD3D.cpp";

// Level 0 of a 2D target or one face of a cube target. No texture gives
// E_NOINTERFACE; a face outside 0-5 D3DERR_INVALIDCALL.
HRESULT TargetSurface(const SRenderTarget* target, int face, IDirect3DSurface9** surface) {
  *surface = nullptr;
  const CTexture* texture = target->texture;
  // A 2D texture wins over a cube one, and the face is ignored for it.
  if (texture && texture->m_pTexture) return texture->m_pTexture->GetSurfaceLevel(0, surface);
  if (!texture || !texture->m_pCubeTexture) return E_NOINTERFACE;
  if (face < 0 || face > 5) return D3DERR_INVALIDCALL;
  return texture->m_pCubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, surface);
}

// Nulling the reference makes a second call harmless.
void ReleaseSurface(IDirect3DSurface9*& surface) {
  if (surface) surface->Release();
  surface = nullptr;
}

// Checks the request of a capture; pitch 0 becomes the row size. False with
// a log line.
bool CaptureRequestValid(const char* who, const char* badBpp, int width, int height, int bitsPerPixel,
                         const void* buffer, int* pitch) {
  // The badBpp format string is given the rejected value.
  if (bitsPerPixel != 24 && bitsPerPixel != 32) {
    Log_Printf(badBpp, bitsPerPixel);
    return false;
  }
  // The row size is computed in 64 bits. Example: 32 bpp at width 1920 gives 7680, which replaces
  // a pitch of 0. A row past INT32_MAX leaves pitch 0, and the pitch check then rejects it.
  const int64_t rowBytes = static_cast<int64_t>(bitsPerPixel / 8) * width;
  if (*pitch == 0 && rowBytes <= INT32_MAX) *pitch = static_cast<int>(rowBytes);
  if (width <= 0 || height <= 0 || !buffer || *pitch < rowBytes) {
    Log_Printf("%s(..): bad size %dx%d or pitch %d\n", who, width, height, *pitch);
    return false;
  }
  return true;
}

}  // namespace

bool CD3DRenderer::DeviceMultisamples() const { return m_PresentParams.MultiSampleType != D3DMULTISAMPLE_NONE; }

// --- binding ---

void CD3DRenderer::BeginRenderToTexture(SRenderTarget* target, int cubeFace) {
  // The flag is set even when the binding failed.
  SetRenderTarget(target, cubeFace);
  m_bRenderToTexture = 1;
}

void CD3DRenderer::EndRenderToTexture() { m_bRenderToTexture = 0; }

void CD3DRenderer::SetRenderTarget(SRenderTarget* target, int cubeFace) {
  // The outgoing multisampled target is resolved while the back buffer still holds its image,
  // before any binding changes.
  FinishFSAARenderTarget();
  if (!g_pD3DDevice) return;

  // A target's own texture is bound directly unless the target is multisampled on a multisampling
  // device. That case, and a null target, take the back-buffer path below.
  if (target && (!target->multisampled || !DeviceMultisamples())) {
    IDirect3DSurface9* surface;
    const HRESULT hr = TargetSurface(target, cubeFace, &surface);
    // No DXFailed call runs on this path, so the error text is left unchanged.
    if (hr == E_NOINTERFACE) {
      Log_Printf("ERROR [CD3DRenderer::SetRenderTarget] No texture for SetRenderTarget\n");
      return;
    }
    // The binding stays as it was; the device never gets a null target 0.
    if (DXFailed(hr) || !surface || DXFailed(g_pD3DDevice->SetRenderTarget(0, surface))) {
      Log_Printf("ERROR [CD3DRenderer::SetRenderTarget] %s", DXErrorText());
      ReleaseSurface(surface);
      return;
    }
    // A depth-stencil failure is only logged, and the target is still recorded.
    if (DXFailed(g_pD3DDevice->SetDepthStencilSurface(target->usesDepth ? m_pRTDepthStencil : nullptr)))
      Log_Printf("ERROR [CD3DRenderer::SetRenderTarget] %s", DXErrorText());
    m_pCurrentTarget = target;
    m_iCurrentFace = cubeFace;
    // A stored viewport larger than the target is cut to it.
    D3DSURFACE_DESC desc;
    D3DVIEWPORT9 viewport = m_Viewport;
    if (SUCCEEDED(surface->GetDesc(&desc))) {
      // Example: a 1280x720 viewport on a 512x256 target gives 0,0,512x256. An X of 600 on that
      // target becomes 511 with width 1.
      viewport.X = std::min<DWORD>(viewport.X, desc.Width - 1);
      viewport.Y = std::min<DWORD>(viewport.Y, desc.Height - 1);
      viewport.Width = std::min<DWORD>(viewport.Width, desc.Width - viewport.X);
      viewport.Height = std::min<DWORD>(viewport.Height, desc.Height - viewport.Y);
    }
    ReleaseSurface(surface);
    g_pD3DDevice->SetViewport(&viewport);
    m_bViewportPending = 0;
    ++m_iStatTargetSwitches;
    return;
  }

  // The back buffer, which a multisampled target draws into as well.
  if (m_pCurrentTarget && m_pBackBuffer) {
    g_pD3DDevice->SetRenderTarget(0, m_pBackBuffer);
    g_pD3DDevice->SetDepthStencilSurface(m_pDepthStencil);
    g_pD3DDevice->SetViewport(&m_Viewport);
    m_bViewportPending = 0;
  }
  // The target is recorded on this path too, so FinishFSAARenderTarget later knows which texture
  // gets the back buffer's image.
  m_pCurrentTarget = target;
  m_iCurrentFace = cubeFace;
}

void CD3DRenderer::FinishFSAARenderTarget() {
  // Only a multisampled target on a multisampling device drew into the back buffer, so only that
  // case needs a resolve.
  if (!m_pCurrentTarget || !m_pCurrentTarget->multisampled || !DeviceMultisamples() || !g_pD3DDevice) return;
  IDirect3DSurface9* surface;
  const HRESULT hr = TargetSurface(m_pCurrentTarget, m_iCurrentFace, &surface);
  if (hr == E_NOINTERFACE) {
    Log_Printf("ERROR [CD3DRenderer::FinishFSAARenderTarget] No texture for SetRenderTarget\n");
    return;
  }
  // The whole back buffer is copied into the target's level or face with no filter. A failure is
  // only logged.
  if (DXFailed(hr) || DXFailed(g_pD3DDevice->StretchRect(m_pBackBuffer, nullptr, surface, nullptr, D3DTEXF_NONE)))
    Log_Printf("ERROR [CD3DRenderer::FinishFSAARenderTarget] StretchRect failed (%s)\n", DXErrorText());
  ReleaseSurface(surface);
}

// --- records ---

bool CD3DRenderer::UsesSharedDepth(const SRenderTarget* target) const {
  // A multisampled target on a multisampling device renders into the back buffer, so it does not
  // count toward the shared depth surface.
  return target->usesDepth && !(target->multisampled && DeviceMultisamples());
}

SRenderTarget* CD3DRenderer::CreateRenderTarget(int width, int height, int textureKind, int colorBits,
                                                int alphaBits, int flags) {
  const bool usesDepth = (flags & r_RT_DEPTH) != 0;
  // The tweak makes depth-using targets match the device's colour bits. Alpha is matched only when
  // some alpha was asked for, so 0 stays 0.
  if (usesDepth && (m_uTweaks & r_TWEAK_ZSTENCIL_SAME_BPP)) {
    colorBits = GetColorBits();
    if (alphaBits > 0) alphaBits = GetAlphaBits();
    Log_Printf("RT forced bpp: %i, alpha %i\n", colorBits, alphaBits);
  }
  // The depth and multisample flags are handled here and stripped before the texture manager sees
  // the flags.
  CTexture* texture = g_TextureMgr.CreateRenderTargetTexture("RT", width, height, 1, textureKind == TEXTYPE_CUBE,
                                                             colorBits, alphaBits > 0,
                                                             flags & ~(r_RT_DEPTH | r_RT_MULTISAMPLED));
  if (!texture) return nullptr;
  SRenderTarget* target = new SRenderTarget;
  target->texture = texture;
  target->usesDepth = usesDepth;
  target->multisampled = (flags & r_RT_MULTISAMPLED) != 0;
  if (UsesSharedDepth(target)) {
    // A failure leaves the count of the targets that share the surface as
    // it is; the next creation tries again.
    if (!CreateRTDepthStencil(width, height)) {
      g_TextureMgr.ReleaseTexture(texture);
      delete target;
      return nullptr;
    }
    // The count is the number of live targets that pass UsesSharedDepth, and the surface lives
    // while it is above 0.
    ++m_iRTDepthRefs;
    Console_Printf("CreateRenderTarget refcnt:%i\n", m_iRTDepthRefs);
  }
  return target;
}

void CD3DRenderer::DestroyRenderTarget(SRenderTarget* target) {
  if (!target) return;
  // Never leave the device or the renderer on a freed target.
  if (target == m_pCurrentTarget) SetRenderTarget(nullptr, 0);
  g_TextureMgr.ReleaseTexture(target->texture);
  // The same test as in creation decides the decrement. The guard keeps the count from going below
  // 0, and the last user destroys the surface.
  if (UsesSharedDepth(target) && m_iRTDepthRefs > 0 && --m_iRTDepthRefs == 0) DestroyRTDepthStencil();
  Console_Printf("DestroyRenderTarget refcnt:%i\n", m_iRTDepthRefs);
  delete target;
}

// --- capture ---

bool CD3DRenderer::CopySurfaceToMemory(IDirect3DSurface9* source, int width, int height, int bitsPerPixel,
                                       void* buffer, int pitch, bool front) {
  const char* who = front ? "CD3DRenderer::GetFrontBuffer" : "CD3DRenderer::GetBackBuffer";
  // 24 bits gives a 3-byte R8G8B8 image, so rows match the caller's layout. 32 bits gives
  // A8R8G8B8.
  const D3DFORMAT format = bitsPerPixel == 24 ? D3DFMT_R8G8B8 : D3DFMT_A8R8G8B8;
  D3DSURFACE_DESC sourceDesc;
  if (DXFailed(source->GetDesc(&sourceDesc))) {
    Log_Printf("%s(..): %s\n", who, DXErrorText());
    return false;
  }
  IDirect3DSurface9* image = nullptr;
  // The scratch surface has the caller's size and format. D3DX converts the source into it.
  if (DXFailed(g_pD3DDevice->CreateOffscreenPlainSurface(static_cast<UINT>(width), static_cast<UINT>(height), format,
                                                         D3DPOOL_SCRATCH, &image, nullptr)) ||
      !image) {
    // Here the source is released before the exception, and no false is returned.
    source->Release();
    throw CEngineException(Log_Format("%s(): cant create image surface: %s", who, DXErrorText()), kSourceFile,
                           __LINE__);
  }

  // The top-left corner both have.
  const RECT rect = {0, 0, std::min<LONG>(width, static_cast<LONG>(sourceDesc.Width)),
                     std::min<LONG>(height, static_cast<LONG>(sourceDesc.Height))};
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceCounter(&start);
  // Both sides use the same rect, so nothing is scaled. Example: a 1920x1080 request from a
  // 1280x720 back buffer converts only 1280x720, and the rest of the image is not written by the
  // conversion.
  const HRESULT loaded = D3DXLoadSurfaceFromSurface(image, nullptr, &rect, source, nullptr, &rect, D3DX_FILTER_POINT, 0);
  QueryPerformanceCounter(&end);
  QueryPerformanceFrequency(&frequency);
  Debug_Printf("D3DXLoadSurfaceFromSurface %f\n",
                 static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
  // The source is released once the conversion ran, whatever its result.
  source->Release();
  if (DXFailed(loaded)) {
    Log_Printf("%s(..): cant convert %s buffer data: %s!\n", who, front ? "front" : "back", DXErrorText());
    image->Release();
    return false;
  }

  D3DSURFACE_DESC desc;
  // A format mismatch throws for the front buffer and returns false for the back buffer.
  if (FAILED(image->GetDesc(&desc)) || desc.Format != format) {
    image->Release();
    if (front)
      throw CEngineException("CD3DRenderer::GetFrontBuffer(): cant read front buffer: unknown surface format!",
                             kSourceFile, __LINE__);
    Log_Printf("CD3DRenderer::GetBackBuffer(..): cant convert back buffer data!\n");
    return false;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    Log_Printf("%s(..): cant lock surface!\n", who);
    image->Release();
    return false;
  }
  // Rows are copied one by one, stepping by the caller's pitch on one side and the surface pitch
  // on the other.
  const size_t rowBytes = static_cast<size_t>(bitsPerPixel / 8) * static_cast<size_t>(width);
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<BYTE*>(buffer) + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch),
                rowBytes);
  image->UnlockRect();
  image->Release();
  return true;
}

bool CD3DRenderer::GetBackBuffer(int width, int height, int bitsPerPixel, void* buffer, int pitch) {
  if (!CaptureRequestValid("CD3DRenderer::GetBackBuffer", "CD3DRenderer::GetBackBuffer(..): unknow bpp: %d\n", width,
                           height, bitsPerPixel, buffer, &pitch))
    return false;
  IDirect3DSurface9* back = nullptr;
  // The reference from GetBackBuffer is passed to CopySurfaceToMemory, which releases it.
  if (!g_pD3DDevice || DXFailed(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) {
    Log_Printf("CD3DRenderer::GetBackBuffer(..): cant get back buffer: %s\n",
               g_pD3DDevice ? DXErrorText() : "no device");
    return false;
  }
  return CopySurfaceToMemory(back, width, height, bitsPerPixel, buffer, pitch, false);
}

bool CD3DRenderer::GetFrontBuffer(int width, int height, int bitsPerPixel, void* buffer, int pitch) {
  if (!CaptureRequestValid("CD3DRenderer::GetFrontBuffer", "C3D3RendererL::GetFrontBuffer(..): unknow bpp: %d\n",
                           width, height, bitsPerPixel, buffer, &pitch))
    return false;
  D3DDISPLAYMODE desktop;
  // GetFrontBufferData needs a system-memory A8R8G8B8 surface of the display size, so the desktop
  // mode gives the size.
  if (!g_pD3DDevice || !g_pD3D || DXFailed(g_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
    Log_Printf("CD3DRenderer::GetFrontBuffer(..): cant get desktop size: %s\n",
               g_pD3DDevice && g_pD3D ? DXErrorText() : "no device");
    return false;
  }
  IDirect3DSurface9* front = nullptr;
  if (DXFailed(g_pD3DDevice->CreateOffscreenPlainSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8,
                                                         D3DPOOL_SYSTEMMEM, &front, nullptr)) ||
      !front)
    throw CEngineException(Log_Format("CD3DRenderer::GetFrontBuffer(): cant create image surface: %s", DXErrorText()),
                           kSourceFile, __LINE__);
  if (DXFailed(g_pD3DDevice->GetFrontBufferData(0, front))) {
    front->Release();
    throw CEngineException(Log_Format("CD3DRenderer::GetFrontBuffer(): cant retrieve front buffer: %s", DXErrorText()),
                           kSourceFile, __LINE__);
  }
  // The desktop-sized copy is then converted and cut to the caller's width, height and bits per
  // pixel.
  return CopySurfaceToMemory(front, width, height, bitsPerPixel, buffer, pitch, true);
}
