/*
 * Implements the null device. It creates real wrapper objects for textures, volume and cube
 * textures, vertex and index buffers, vertex declarations and shaders, each holding one reference
 * for the caller to release. Surfaces, swap chains, state blocks and queries are never created:
 * those calls return null, with S_OK except for GetBackBuffer and CreateOffscreenPlainSurface,
 * which fail with D3DERR_NOTAVAILABLE. Setters and draws succeed with no effect, getters leave
 * outputs untouched or return null, and calls marked with DXWRAPPER_ASSERT raise an assertion
 * before reporting success.
 */
#include "engine/renderer/dx_wrapper_device.h"

#include "engine/base/assertion.h"
#include "engine/renderer/dx_wrapper_resources.h"

// Calls the renderer is not expected to make: one assertion per site, then S_OK.
#define DXWRAPPER_ASSERT(line) CASSERT_AT(false, dxwrapper::kSource, line)

// Always S_OK, so the device never reports itself lost.
HRESULT CDirect3DDevice9Wrapper::TestCooperativeLevel() { return S_OK; }

// Reports no texture memory at all, so any caller sizing caches from this sees 0.
UINT CDirect3DDevice9Wrapper::GetAvailableTextureMem() { return 0; }

HRESULT CDirect3DDevice9Wrapper::EvictManagedResources() { return S_OK; }

// Returns S_OK with a null pointer, so success here does not mean an object was returned; check
// the pointer.
HRESULT CDirect3DDevice9Wrapper::GetDirect3D(IDirect3D9** ppD3D9) {
  dxwrapper::Clear(ppD3D9);
  return S_OK;
}

// Returns the same caps the IDirect3D9 wrapper reports, so caps read before and after device
// creation agree.
HRESULT CDirect3DDevice9Wrapper::GetDeviceCaps(D3DCAPS9* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  *pCaps = dxwrapper::FixedCaps();
  return S_OK;
}

// Asserts, then reports success while leaving the mode struct untouched.
HRESULT CDirect3DDevice9Wrapper::GetDisplayMode(UINT, D3DDISPLAYMODE*) {
  DXWRAPPER_ASSERT(227);
  return S_OK;
}

// Asserts like GetDisplayMode; the parameter struct is not filled.
HRESULT CDirect3DDevice9Wrapper::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) {
  DXWRAPPER_ASSERT(228);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetCursorProperties(UINT, UINT, IDirect3DSurface9*) { return S_OK; }

void CDirect3DDevice9Wrapper::SetCursorPosition(int, int, DWORD) {}

// Returns FALSE as the previous visibility, whatever is asked.
BOOL CDirect3DDevice9Wrapper::ShowCursor(BOOL) { return FALSE; }

// No swap chain is made; the out-pointer is cleared and success is returned.
HRESULT CDirect3DDevice9Wrapper::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*,
                                                           IDirect3DSwapChain9** pSwapChain) {
  dxwrapper::Clear(pSwapChain);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::GetSwapChain(UINT, IDirect3DSwapChain9** pSwapChain) {
  DXWRAPPER_ASSERT(233);
  dxwrapper::Clear(pSwapChain);
  return S_OK;
}

// Asserts and reports zero swap chains.
UINT CDirect3DDevice9Wrapper::GetNumberOfSwapChains() {
  DXWRAPPER_ASSERT(234);
  return 0;
}

// Accepts any presentation parameters; no wrapper object is lost or recreated, so resources
// created before a reset stay usable.
HRESULT CDirect3DDevice9Wrapper::Reset(D3DPRESENT_PARAMETERS*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::Present(const RECT*, const RECT*, HWND, const RGNDATA*) { return S_OK; }

// Unlike most getters this one fails, with D3DERR_NOTAVAILABLE and a null surface, so a caller
// checking the HRESULT sees that no surface exists.
HRESULT CDirect3DDevice9Wrapper::GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE,
                                               IDirect3DSurface9** ppBackBuffer) {
  dxwrapper::Clear(ppBackBuffer);
  return D3DERR_NOTAVAILABLE;
}

// Asserts; the raster status is not filled.
HRESULT CDirect3DDevice9Wrapper::GetRasterStatus(UINT, D3DRASTER_STATUS*) {
  DXWRAPPER_ASSERT(243);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetDialogBoxMode(BOOL) { return S_OK; }

void CDirect3DDevice9Wrapper::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}

// The ramp is left as given, since SetGammaRamp stores nothing to return.
void CDirect3DDevice9Wrapper::GetGammaRamp(UINT, D3DGAMMARAMP*) {}

// Passes the description on to the texture wrapper and ignores the shared-resource handle. A null
// ppTexture gives D3DERR_INVALIDCALL, and a failed allocation gives E_OUTOFMEMORY with null.
HRESULT CDirect3DDevice9Wrapper::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                               D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture,
                                               HANDLE*) {
  return dxwrapper::Create<CDirect3DTexture9Wrapper>(ppTexture, Width, Height, Levels, Usage, Format, Pool);
}

// Follows the same pattern as CreateTexture, with a depth added.
HRESULT CDirect3DDevice9Wrapper::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels,
                                                     DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                     IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE*) {
  return dxwrapper::Create<CDirect3DVolumeTexture9Wrapper>(ppVolumeTexture, Width, Height, Depth, Levels,
                                                           Usage, Format, Pool);
}

HRESULT CDirect3DDevice9Wrapper::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool,
                                                   IDirect3DCubeTexture9** ppCubeTexture, HANDLE*) {
  return dxwrapper::Create<CDirect3DCubeTexture9Wrapper>(ppCubeTexture, EdgeLength, Levels, Usage, Format,
                                                         Pool);
}

// The buffer keeps length, usage, FVF and pool for GetDesc, and its locks go to the shared scratch
// block.
HRESULT CDirect3DDevice9Wrapper::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                    IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
  return dxwrapper::Create<CDirect3DVertexBuffer9Wrapper>(ppVertexBuffer, Length, Usage, FVF, Pool);
}

HRESULT CDirect3DDevice9Wrapper::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                   IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
  return dxwrapper::Create<CDirect3DIndexBuffer9Wrapper>(ppIndexBuffer, Length, Usage, Format, Pool);
}

// Asserts and hands back null with S_OK.
HRESULT CDirect3DDevice9Wrapper::CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                    IDirect3DSurface9** ppSurface, HANDLE*) {
  DXWRAPPER_ASSERT(277);
  dxwrapper::Clear(ppSurface);
  return S_OK;
}

// No depth surface exists; the call returns null with S_OK.
HRESULT CDirect3DDevice9Wrapper::CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD,
                                                           BOOL, IDirect3DSurface9** ppSurface, HANDLE*) {
  dxwrapper::Clear(ppSurface);
  return S_OK;
}

// Surface and texture copies do nothing, since no data exists to move.
HRESULT CDirect3DDevice9Wrapper::UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*,
                                               const POINT*) {
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) {
  return S_OK;
}

// Asserts; nothing is read back.
HRESULT CDirect3DDevice9Wrapper::GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) {
  DXWRAPPER_ASSERT(286);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::GetFrontBufferData(UINT, IDirect3DSurface9*) {
  DXWRAPPER_ASSERT(287);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*,
                                             D3DTEXTUREFILTERTYPE) {
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR) { return S_OK; }

// Fails with D3DERR_NOTAVAILABLE and a null surface, so offscreen readback cannot be set up on
// this device.
HRESULT CDirect3DDevice9Wrapper::CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL,
                                                             IDirect3DSurface9** ppSurface, HANDLE*) {
  dxwrapper::Clear(ppSurface);
  return D3DERR_NOTAVAILABLE;
}

HRESULT CDirect3DDevice9Wrapper::SetRenderTarget(DWORD, IDirect3DSurface9*) { return S_OK; }

// Returns null with S_OK, like every surface getter except GetBackBuffer.
HRESULT CDirect3DDevice9Wrapper::GetRenderTarget(DWORD, IDirect3DSurface9** ppRenderTarget) {
  dxwrapper::Clear(ppRenderTarget);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetDepthStencilSurface(IDirect3DSurface9*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  dxwrapper::Clear(ppZStencilSurface);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::BeginScene() { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::EndScene() { return S_OK; }

// Clears nothing, because there is no target.
HRESULT CDirect3DDevice9Wrapper::Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return S_OK; }

// Asserts; transforms that were set are not stored, so there is nothing to return.
HRESULT CDirect3DDevice9Wrapper::GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) {
  DXWRAPPER_ASSERT(314);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetViewport(const D3DVIEWPORT9*) { return S_OK; }

// Asserts; the viewport struct is not filled.
HRESULT CDirect3DDevice9Wrapper::GetViewport(D3DVIEWPORT9*) {
  DXWRAPPER_ASSERT(317);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetMaterial(const D3DMATERIAL9*) { return S_OK; }

// Asserts; the material output is untouched.
HRESULT CDirect3DDevice9Wrapper::GetMaterial(D3DMATERIAL9*) {
  DXWRAPPER_ASSERT(319);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetLight(DWORD, const D3DLIGHT9*) { return S_OK; }

// Asserts; the light output is untouched.
HRESULT CDirect3DDevice9Wrapper::GetLight(DWORD, D3DLIGHT9*) {
  DXWRAPPER_ASSERT(321);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::LightEnable(DWORD, BOOL) { return S_OK; }

// Asserts; the enable flag output is untouched.
HRESULT CDirect3DDevice9Wrapper::GetLightEnable(DWORD, BOOL*) {
  DXWRAPPER_ASSERT(323);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetClipPlane(DWORD, const float*) { return S_OK; }

// Asserts; the plane output is untouched.
HRESULT CDirect3DDevice9Wrapper::GetClipPlane(DWORD, float*) {
  DXWRAPPER_ASSERT(325);
  return S_OK;
}

// Every render state is accepted, so the shadow in CD3DRenderer::SetRenderState records each value
// as known, and a repeated value is not sent again.
HRESULT CDirect3DDevice9Wrapper::SetRenderState(D3DRENDERSTATETYPE, DWORD) { return S_OK; }

// Asserts; no render state is kept to return.
HRESULT CDirect3DDevice9Wrapper::GetRenderState(D3DRENDERSTATETYPE, DWORD*) {
  DXWRAPPER_ASSERT(327);
  return S_OK;
}

// No state block is made; the call returns null with S_OK, and EndStateBlock does the same.
HRESULT CDirect3DDevice9Wrapper::CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9** ppSB) {
  dxwrapper::Clear(ppSB);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::BeginStateBlock() { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::EndStateBlock(IDirect3DStateBlock9** ppSB) {
  dxwrapper::Clear(ppSB);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetClipStatus(const D3DCLIPSTATUS9*) { return S_OK; }

// Unlike the getters above, this one has no assertion; the clip status is left untouched.
HRESULT CDirect3DDevice9Wrapper::GetClipStatus(D3DCLIPSTATUS9*) { return S_OK; }

// Returns null with S_OK, because the texture given to SetTexture is not kept.
HRESULT CDirect3DDevice9Wrapper::GetTexture(DWORD, IDirect3DBaseTexture9** ppTexture) {
  dxwrapper::Clear(ppTexture);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetTexture(DWORD, IDirect3DBaseTexture9*) { return S_OK; }

// Has no assertion; the value is left as the caller had it.
HRESULT CDirect3DDevice9Wrapper::GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) {
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) { return S_OK; }

// Accepted like render states, so the renderer's sampler and texture stage shadows fill with known
// values too.
HRESULT CDirect3DDevice9Wrapper::SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) { return S_OK; }

// Reports success without writing the pass count.
HRESULT CDirect3DDevice9Wrapper::ValidateDevice(DWORD*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetPaletteEntries(UINT, const PALETTEENTRY*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetPaletteEntries(UINT, PALETTEENTRY*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetCurrentTexturePalette(UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetCurrentTexturePalette(UINT*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetScissorRect(const RECT*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetScissorRect(RECT*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetSoftwareVertexProcessing(BOOL) { return S_OK; }

// Always FALSE, whatever SetSoftwareVertexProcessing was given, since that setting is not stored.
BOOL CDirect3DDevice9Wrapper::GetSoftwareVertexProcessing() { return FALSE; }

HRESULT CDirect3DDevice9Wrapper::SetNPatchMode(float) { return S_OK; }

float CDirect3DDevice9Wrapper::GetNPatchMode() { return 0.0f; }

// Draw calls discard their arguments and succeed; nothing is read from the bound buffers or the
// user pointers.
HRESULT CDirect3DDevice9Wrapper::DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) {
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*,
                                                        D3DFORMAT, const void*, UINT) {
  return S_OK;
}

// No vertices are processed or written to the destination buffer.
HRESULT CDirect3DDevice9Wrapper::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*,
                                                 IDirect3DVertexDeclaration9*, DWORD) {
  return S_OK;
}

// The element array is not read; the declaration object carries no layout, only its reference
// count.
HRESULT CDirect3DDevice9Wrapper::CreateVertexDeclaration(const D3DVERTEXELEMENT9*,
                                                         IDirect3DVertexDeclaration9** ppDecl) {
  return dxwrapper::Create<CDirect3DVertexDeclaration9Wrapper>(ppDecl);
}

HRESULT CDirect3DDevice9Wrapper::SetVertexDeclaration(IDirect3DVertexDeclaration9*) { return S_OK; }

// Returns null with S_OK, because the declaration set last is not kept.
HRESULT CDirect3DDevice9Wrapper::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
  dxwrapper::Clear(ppDecl);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetFVF(DWORD) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetFVF(DWORD*) { return S_OK; }

// The shader bytecode is not read, so any function pointer, even null, yields a new shader object.
HRESULT CDirect3DDevice9Wrapper::CreateVertexShader(const DWORD*, IDirect3DVertexShader9** ppShader) {
  return dxwrapper::Create<CDirect3DVertexShader9Wrapper>(ppShader);
}

HRESULT CDirect3DDevice9Wrapper::SetVertexShader(IDirect3DVertexShader9*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetVertexShader(IDirect3DVertexShader9** ppShader) {
  dxwrapper::Clear(ppShader);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetVertexShaderConstantF(UINT, const float*, UINT) { return S_OK; }

// The constant getters report success and leave the output array untouched.
HRESULT CDirect3DDevice9Wrapper::GetVertexShaderConstantF(UINT, float*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetVertexShaderConstantI(UINT, const int*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetVertexShaderConstantI(UINT, int*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetVertexShaderConstantB(UINT, const BOOL*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetVertexShaderConstantB(UINT, BOOL*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) { return S_OK; }

// Returns a null buffer with S_OK; the offset and stride outputs are not written.
HRESULT CDirect3DDevice9Wrapper::GetStreamSource(UINT, IDirect3DVertexBuffer9** ppStreamData, UINT*, UINT*) {
  dxwrapper::Clear(ppStreamData);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetStreamSourceFreq(UINT, UINT) { return S_OK; }

// The divider output is not written.
HRESULT CDirect3DDevice9Wrapper::GetStreamSourceFreq(UINT, UINT*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetIndices(IDirect3DIndexBuffer9*) { return S_OK; }

// Returns null with S_OK, because the index buffer set last is not kept.
HRESULT CDirect3DDevice9Wrapper::GetIndices(IDirect3DIndexBuffer9** ppIndexData) {
  dxwrapper::Clear(ppIndexData);
  return S_OK;
}

// Works like CreateVertexShader: a new object is made and the bytecode is not read.
HRESULT CDirect3DDevice9Wrapper::CreatePixelShader(const DWORD*, IDirect3DPixelShader9** ppShader) {
  return dxwrapper::Create<CDirect3DPixelShader9Wrapper>(ppShader);
}

HRESULT CDirect3DDevice9Wrapper::SetPixelShader(IDirect3DPixelShader9*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetPixelShader(IDirect3DPixelShader9** ppShader) {
  dxwrapper::Clear(ppShader);
  return S_OK;
}

HRESULT CDirect3DDevice9Wrapper::SetPixelShaderConstantF(UINT, const float*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetPixelShaderConstantF(UINT, float*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetPixelShaderConstantI(UINT, const int*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetPixelShaderConstantI(UINT, int*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::SetPixelShaderConstantB(UINT, const BOOL*, UINT) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::GetPixelShaderConstantB(UINT, BOOL*, UINT) { return S_OK; }

// Patches are neither drawn nor cached, and DeletePatch succeeds for any handle.
HRESULT CDirect3DDevice9Wrapper::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) { return S_OK; }

HRESULT CDirect3DDevice9Wrapper::DeletePatch(UINT) { return S_OK; }

// No query object is made; the call returns null with S_OK.
HRESULT CDirect3DDevice9Wrapper::CreateQuery(D3DQUERYTYPE, IDirect3DQuery9** ppQuery) {
  dxwrapper::Clear(ppQuery);
  return S_OK;
}
