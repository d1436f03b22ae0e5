// The recording device and the Direct3D object that creates it.
#pragma once

#include "platform/d3d9record/buffers.h"
#include "platform/d3d9record/core.h"
#include "platform/d3d9record/resources.h"
#include "platform/d3d9record/shaders.h"

namespace d3d9record {

// Fills what a windowed device may leave 0 (size and format from the
// desktop, one back buffer) and checks the formats; false with a recorded
// fault when they cannot be used.
bool CompletePresentParameters(CallScope& call, D3DPRESENT_PARAMETERS* present);

// Implements IDirect3D9 on top of Object<IDirect3D9>; a Device made from it keeps a pointer back
// to it in the parent_ field.
class Direct3D : public Object<IDirect3D9> {
 public:
  Direct3D();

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
  // The presentation parameters come in through a non-const pointer, the same pointer type
  // CompletePresentParameters takes, so the fields a windowed caller left as 0 can be filled in
  // place.
  HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                       D3DPRESENT_PARAMETERS* pPresentationParameters,
                       IDirect3DDevice9** ppReturnedDeviceInterface) override;
};

// Implements IDirect3DDevice9 by keeping its own record of bindings and state: textures, streams,
// index buffer, declaration, shaders and targets are held as ObjectCore pointers in the fields
// below, not as the COM interfaces the caller passed.
class Device : public Object<IDirect3DDevice9> {
 public:
  // creation_ and present_ are held by value, so they never alias the structures passed here and
  // later writes to those structures do not reach the device.
  Device(Direct3D* parent, const D3DDEVICE_CREATION_PARAMETERS& creation,
         const D3DPRESENT_PARAMETERS& present);

  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT EvictManagedResources() override;
  HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
  HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
  HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
  HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
  void SetCursorPosition(int X, int Y, DWORD Flags) override;
  BOOL ShowCursor(BOOL bShow) override;
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                    IDirect3DSwapChain9** pSwapChain) override;
  HRESULT GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override;
  UINT GetNumberOfSwapChains() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                  const RGNDATA* pDirtyRegion) override;
  HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                        IDirect3DSurface9** ppBackBuffer) override;
  HRESULT GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
  HRESULT SetDialogBoxMode(BOOL bEnableDialogs) override;
  // D3DGAMMARAMP holds 256 WORD entries for each of red, green and blue, and the device keeps one
  // such ramp in gamma_.
  void SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override;
  void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                        IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
  HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                              HANDLE* pSharedHandle) override;
  HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
  HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                             IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
  HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
  HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                             DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                             HANDLE* pSharedHandle) override;
  HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                    D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard,
                                    IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
  HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                        IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                        IDirect3DBaseTexture9* pDestinationTexture) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
  HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
  HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                      IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                      D3DTEXTUREFILTERTYPE Filter) override;
  HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;
  HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
  HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
  HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  // Count and pRects go together: Count 0 with a null pRects means the whole viewport, while Count
  // 2 reads two D3DRECTs.
  HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                DWORD Stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
  HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
  HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
  HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
  HRESULT LightEnable(DWORD Index, BOOL Enable) override;
  HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
  // pPlane points to four floats, the a, b, c and d of the plane equation.
  HRESULT SetClipPlane(DWORD Index, const float* pPlane) override;
  HRESULT GetClipPlane(DWORD Index, float* pPlane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB) override;
  HRESULT SetClipStatus(const D3DCLIPSTATUS9* pClipStatus) override;
  HRESULT GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override;
  HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
  HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
  HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
  HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  HRESULT ValidateDevice(DWORD* pNumPasses) override;
  HRESULT SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) override;
  HRESULT GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
  HRESULT SetCurrentTexturePalette(UINT PaletteNumber) override;
  HRESULT GetCurrentTexturePalette(UINT* PaletteNumber) override;
  HRESULT SetScissorRect(const RECT* pRect) override;
  HRESULT GetScissorRect(RECT* pRect) override;
  HRESULT SetSoftwareVertexProcessing(BOOL bSoftware) override;
  BOOL GetSoftwareVertexProcessing() override;
  HRESULT SetNPatchMode(float nSegments) override;
  float GetNPatchMode() override;
  // PrimitiveCount counts primitives, not vertices: with D3DPT_TRIANGLELIST, 2 primitives read 6
  // vertices from StartVertex, and with D3DPT_TRIANGLESTRIP they read 4.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
  // BaseVertexIndex is signed and is added to every index read from the index buffer, so with a
  // base of -10 an index of 12 fetches vertex 2; MinVertexIndex and NumVertices bound the range
  // those fetches may reach.
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                               UINT NumVertices, UINT startIndex, UINT primCount) override;
  // Vertices come from pVertexStreamZeroData, VertexStreamZeroStride bytes apart, not from a
  // buffer bound with SetStreamSource; a 2-triangle list with stride 32 reads 6 × 32 = 192 bytes.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                          const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
  // Index data also comes from caller memory; IndexDataFormat is D3DFMT_INDEX16 or D3DFMT_INDEX32,
  // which gives 2 or 4 bytes per index.
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                 UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                 const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
  HRESULT ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                          IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl,
                          DWORD Flags) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                  IDirect3DVertexDeclaration9** ppDecl) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
  HRESULT SetFVF(DWORD FVF) override;
  HRESULT GetFVF(DWORD* pFVF) override;
  HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override;
  // Counts are in four-component registers: StartRegister 3 with Vector4fCount 2 covers registers
  // 3 and 4 and reads 8 floats from pConstantData.
  HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                   UINT Vector4fCount) override;
  HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
  // Each Vector4iCount unit is four ints, so a count of 3 reads 12 ints.
  HRESULT SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
  HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
  HRESULT SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
  HRESULT GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;
  // Both values are in bytes, so vertex n of this stream starts at OffsetInBytes + n × Stride;
  // with offset 64 and stride 24, vertex 2 starts at byte 112.
  HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                          UINT Stride) override;
  HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                          UINT* pStride) override;
  HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Setting) override;
  HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
  HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override;
  HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                  UINT Vector4fCount) override;
  HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
  HRESULT SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
  HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
  HRESULT SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
  HRESULT GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;
  HRESULT DrawRectPatch(UINT Handle, const float* pNumSegs, const D3DRECTPATCH_INFO* pRectPatchInfo) override;
  HRESULT DrawTriPatch(UINT Handle, const float* pNumSegs, const D3DTRIPATCH_INFO* pTriPatchInfo) override;
  HRESULT DeletePatch(UINT Handle) override;
  HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;

  void OnDeath() override;
  // The reference points into this Device, so it is valid only while the device itself is alive.
  SpareBufferStorage& SpareBuffers() { return spareBuffers_; }

 private:
  void ResetState();
  void UnbindAll();
  void CreateSwapChainSurfaces();
  // The slot and its id string are both taken by reference, so one call changes the bound pointer
  // and the matching text together; a slot must be passed with its own id string, or the two fall
  // out of step.
  void SetBinding(ObjectCore*& slot, std::string& id, ObjectCore* object);
  // Creation checks shared by the resource factories.
  bool CheckPool(CallScope& call, D3DPOOL pool, DWORD usage);
  // Returns an HRESULT rather than a bool like CheckPool, so a failed draw check carries a
  // specific code.
  HRESULT DrawChecks(CallScope& call, D3DPRIMITIVETYPE type, UINT primitives);
  // Works in vertices rather than primitives, unlike DrawChecks; for a triangle list, 3 primitives
  // span 9 vertices.
  HRESULT CheckStreams(CallScope& call, UINT firstVertex, UINT vertexCount);
  // Records a draw that passed the checks (its method, type, primitives and
  // parameters set) and hands it to the hooks.
  void RecordDraw(CallScope& call, DrawCall draw);
  Surface* SurfaceOf(CallScope& call, IDirect3DSurface9* surface, const char* role);
  // A template, so one helper serves every interface type a getter hands back; its definition
  // follows the class.
  template <class T>
  HRESULT HandOut(CallScope& call, T* object, T** out);

  // Set from the constructor's parent argument and held as a plain pointer.
  Direct3D* parent_;
  D3DDEVICE_CREATION_PARAMETERS creation_;
  D3DPRESENT_PARAMETERS present_;
  StateSnapshot state_;
  // The = {} initializer starts every one of the kSamplerSlots entries as null, so an unbound slot
  // reads as nullptr.
  ObjectCore* textures_[kSamplerSlots] = {};
  // One entry per stream, kStreams in all, each null until something is bound.
  ObjectCore* streams_[kStreams] = {};
  // These single bindings, like the arrays, start as nullptr.
  ObjectCore* indices_ = nullptr;
  ObjectCore* declaration_ = nullptr;
  ObjectCore* vertexShader_ = nullptr;
  ObjectCore* pixelShader_ = nullptr;
  // Room for kRenderTargets simultaneous targets, all null when the device is built.
  ObjectCore* renderTargets_[kRenderTargets] = {};
  ObjectCore* depthStencil_ = nullptr;
  // These two are typed as Surface rather than the generic ObjectCore the binding slots use.
  Surface* backBuffer_ = nullptr;
  Surface* autoDepth_ = nullptr;
  // Zero-initialized by = {}.
  D3DCLIPSTATUS9 clipStatus_ = {};
  // Unlike the neighbouring fields, gamma_ has no default member initializer, so its contents are
  // indeterminate until something writes them.
  D3DGAMMARAMP gamma_;
  // These three flags start false: no scene open, the device not lost, and the cursor not shown.
  bool inScene_ = false;
  bool lost_ = false;
  bool cursorShown_ = false;
  // Declared as BOOL rather than bool, the same type that GetSoftwareVertexProcessing returns.
  BOOL softwareVertexProcessing_ = FALSE;
  // A float like the SetNPatchMode argument; it starts at 0.
  float nPatchSegments_ = 0.f;
  // A UINT like the palette numbers in the palette methods; it starts at palette 0.
  UINT palette_ = 0;
  // Lives inside the device; SpareBuffers() hands out a reference to it.
  SpareBufferStorage spareBuffers_;
};

// Hands an object to the caller in the COM getter style: *out is always written, even with null,
// and a non-null object gains one reference before the call is closed with its id.
template <class T>
HRESULT Device::HandOut(CallScope& call, T* object, T** out) {
  *out = object;
  // A null object still counts as success: the out parameter ends up null and the call is recorded
  // with the text "NULL" where an id would go.
  if (!object) return call.Done(S_OK, "NULL");
  // CoreOf maps the interface pointer to its ObjectCore, which carries both the count bumped below
  // and the id that is returned.
  ObjectCore* core = CoreOf(object);
  // The count is raised directly on Counted(*core), so a core at 1 reference goes to 2; that new
  // reference belongs to the caller, who must Release it as COM getters require.
  ++Counted(*core).refs;
  // Done closes the call with S_OK and the object's id, and HandOut returns whatever Done returns.
  return call.Done(S_OK, core->Id());
}

}  // namespace d3d9record
