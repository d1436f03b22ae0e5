// The device's life: creation, default state, cooperative level, Reset,
// Present and the swap chain.
#include "platform/d3d9record/device.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/d3d9record/names.h"

namespace d3d9record {

namespace {

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

// A null device is handed out as null and no count changes. Otherwise the count of the object that
// Counted picks goes up by one for the caller's reference.
HRESULT HandOutDevice(CallScope& call, Device* device, IDirect3DDevice9** out) {
  if (!out) return call.Invalid("null out pointer");
  *out = device;
  if (device) ++Counted(*device).refs;
  return call.Done(S_OK, device ? device->Id() : "NULL");
}

Device::Device(Direct3D* parent, const D3DDEVICE_CREATION_PARAMETERS& creation,
               const D3DPRESENT_PARAMETERS& present)
    : Object<IDirect3DDevice9>("Device", "dev"), parent_(parent), creation_(creation), present_(present) {
  // The device holds its Direct3D object through a binding until OnDeath unbinds it.
  Bind(parent_);
  for (int i = 0; i < 256; ++i) {
    // An identity ramp: i * 257 spreads 0..255 over 0..65535, for example 255 * 257 = 65535.
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<WORD>(i * 257);
  }
  // The swap-chain surfaces must exist first, because ResetState binds them as render target and
  // depth stencil.
  CreateSwapChainSurfaces();
  ResetState();
}

void Device::CreateSwapChainSurfaces() {
  // Each surface is made once and only resized at later Resets, so its object and id stay the same
  // across Reset.
  if (!backBuffer_) {
    backBuffer_ = Rec().Make<Surface>(this, present_.BackBufferWidth, present_.BackBufferHeight,
                                      present_.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                      present_.MultiSampleType, present_.MultiSampleQuality,
                                      (present_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    // The surface has no application reference at birth, so ResetState's binding gives it its only
    // count, and implicit marks it as the device's. defaultPool stays false because Reset looks
    // for these two surfaces by pointer.
    backBuffer_->refs = 0;
    backBuffer_->implicit = true;
    backBuffer_->defaultPool = false;
  } else {
    backBuffer_->Resize(present_.BackBufferWidth, present_.BackBufferHeight, present_.BackBufferFormat);
  }
  // Without an automatic depth stencil, no depth surface is made here. One left over from earlier
  // parameters is dropped by Reset, not here.
  if (present_.EnableAutoDepthStencil) {
    if (!autoDepth_) {
      autoDepth_ =
          Rec().Make<Surface>(this, present_.BackBufferWidth, present_.BackBufferHeight,
                              present_.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                              present_.MultiSampleType, present_.MultiSampleQuality, false);
      autoDepth_->refs = 0;
      autoDepth_->implicit = true;
      autoDepth_->defaultPool = false;
    } else {
      autoDepth_->Resize(present_.BackBufferWidth, present_.BackBufferHeight,
                         present_.AutoDepthStencilFormat);
    }
  }
}

void Device::SetBinding(ObjectCore*& slot, std::string& id, ObjectCore* object) {
  // Binding the same object again changes nothing, so its counts are not touched.
  if (slot == object) return;
  Bind(object);
  // The new object is bound before the old one is unbound. The slot and its id already name the
  // new object when the old reference goes.
  ObjectCore* old = slot;
  slot = object;
  id = object ? object->Id() : "";
  Unbind(old);
}

// Empties every slot the device binds and clears each id in the state snapshot, so all of the
// device's binding references are given back.
void Device::UnbindAll() {
  for (UINT i = 0; i < kSamplerSlots; ++i) SetBinding(textures_[i], state_.textures[i], nullptr);
  for (UINT i = 0; i < kStreams; ++i) SetBinding(streams_[i], state_.streams[i].buffer, nullptr);
  SetBinding(indices_, state_.indices, nullptr);
  SetBinding(declaration_, state_.declaration, nullptr);
  SetBinding(vertexShader_, state_.vertexShader, nullptr);
  SetBinding(pixelShader_, state_.pixelShader, nullptr);
  for (UINT i = 0; i < kRenderTargets; ++i) SetBinding(renderTargets_[i], state_.renderTargets[i], nullptr);
  SetBinding(depthStencil_, state_.depthStencil, nullptr);
}

void Device::ResetState() {
  // Bindings go first, so the old state's references are released before that state is
  // overwritten.
  UnbindAll();
  StateSnapshot& s = state_;
  // Every render state starts at zero; only the ones below have other defaults.
  std::memset(s.renderStates, 0, sizeof s.renderStates);
  DWORD* rs = s.renderStates;
  // Depth testing is on by default only when the device has an automatic depth stencil.
  rs[D3DRS_ZENABLE] = present_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = FloatBits(1.f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_POINTSIZE] = FloatBits(1.f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
  rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
  rs[D3DRS_MINTESSELLATIONLEVEL] = FloatBits(1.f);
  rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.f);
  rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.f);
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_COLORWRITEENABLE1] = 0xF;
  rs[D3DRS_COLORWRITEENABLE2] = 0xF;
  rs[D3DRS_COLORWRITEENABLE3] = 0xF;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (UINT i = 0; i < kSamplerSlots; ++i) {
    DWORD* ss = s.samplerStates[i];
    // Each sampler is zeroed first, then gets wrap addressing and point filtering with no mip
    // filter.
    std::memset(ss, 0, sizeof s.samplerStates[i]);
    ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
    ss[D3DSAMP_DMAPOFFSET] = 0;
  }
  for (UINT i = 0; i < kStages; ++i) {
    DWORD* ts = s.stageStates[i];
    std::memset(ts, 0, sizeof s.stageStates[i]);
    // Only stage 0 is active by default: it modulates the texture by the current colour and takes
    // alpha from the texture. Stage i reads texture coordinate set i.
    ts[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_TEXCOORDINDEX] = i;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  s.transforms.clear();
  s.lights.clear();
  std::memset(&s.material, 0, sizeof s.material);
  for (StreamSlot& stream : s.streams) stream = StreamSlot();
  s.fvf = 0;
  // Viewport and scissor cover the whole back buffer, the viewport with a depth range of 0 to 1.
  s.viewport = {0, 0, present_.BackBufferWidth, present_.BackBufferHeight, 0.f, 1.f};
  s.scissor = {0, 0, static_cast<LONG>(present_.BackBufferWidth),
               static_cast<LONG>(present_.BackBufferHeight)};
  std::memset(s.vsConstF, 0, sizeof s.vsConstF);
  std::memset(s.vsConstI, 0, sizeof s.vsConstI);
  std::memset(s.vsConstB, 0, sizeof s.vsConstB);
  std::memset(s.psConstF, 0, sizeof s.psConstF);
  std::memset(s.psConstI, 0, sizeof s.psConstI);
  std::memset(s.psConstB, 0, sizeof s.psConstB);
  std::memset(s.clipPlanes, 0, sizeof s.clipPlanes);
  // These bindings give the swap-chain surfaces their counts. When autoDepth_ is null, the
  // depth-stencil slot is left empty.
  SetBinding(renderTargets_[0], s.renderTargets[0], backBuffer_);
  SetBinding(depthStencil_, s.depthStencil, autoDepth_);
}

void Device::OnDeath() {
  // Bindings are dropped first, so the swap-chain surfaces' counts fall to what the application
  // still holds.
  UnbindAll();
  for (Surface* surface : {backBuffer_, autoDepth_}) {
    if (!surface) continue;
    // A surface the application still references is left alive and recorded as a fault; the others
    // die here.
    if (AppRefs(*surface) > 0) {
      Rec().faults.push_back(Id() + " destroyed while " + surface->Id() + " is still referenced");
      continue;
    }
    surface->dead = true;
    surface->OnDeath();
  }
  // Kept buffer storage is freed with the device.
  spareBuffers_.Clear();
  // The Direct3D object is unbound last, after everything else the device holds is released.
  Unbind(parent_);
}

HRESULT Device::TestCooperativeLevel() {
  CallScope call(this, "TestCooperativeLevel", "");
  if (call.Injected()) {
    // An injected loss loses the device until Reset, as on Present.
    if (call.InjectedResult() == D3DERR_DEVICELOST) lost_ = true;
    return call.Done(call.InjectedResult());
  }
  // After a loss the device reports DEVICENOTRESET until Reset clears lost_.
  return call.Done(lost_ ? D3DERR_DEVICENOTRESET : S_OK);
}

UINT Device::GetAvailableTextureMem() {
  CallScope call(this, "GetAvailableTextureMem", "");
  // A method without a result code records its value instead.
  call.Value(U(Rec().config.availableTextureMem));
  return Rec().config.availableTextureMem;
}

HRESULT Device::EvictManagedResources() {
  CallScope call(this, "EvictManagedResources", "");
  if (call.Injected()) return call.Done(call.InjectedResult());
  return call.Done(S_OK);
}

HRESULT Device::GetDirect3D(IDirect3D9** ppD3D9) {
  CallScope call(this, "GetDirect3D", Ptr(ppD3D9));
  if (!ppD3D9) return call.Invalid("null out pointer");
  *ppD3D9 = parent_;
  // The caller's reference is counted directly on the Direct3D object.
  ++parent_->refs;
  return call.Done(S_OK, parent_->Id());
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* pCaps) {
  CallScope call(this, "GetDeviceCaps", Ptr(pCaps));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pCaps) return call.Invalid("null caps");
  *pCaps = Rec().config.caps;
  // The configured caps are reported with this device's adapter and device type.
  pCaps->AdapterOrdinal = creation_.AdapterOrdinal;
  pCaps->DeviceType = creation_.DeviceType;
  return call.Done(S_OK);
}

HRESULT Device::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) {
  CallScope call(this, "GetDisplayMode", Join({U(iSwapChain), Ptr(pMode)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (iSwapChain != 0 || !pMode) return call.Invalid("bad swap chain or null mode");
  // A windowed device reports the configured desktop mode. A full-screen device reports its back
  // buffer's size, refresh rate and format.
  if (present_.Windowed) {
    *pMode = Rec().config.desktop;
  } else {
    *pMode = {present_.BackBufferWidth, present_.BackBufferHeight, present_.FullScreen_RefreshRateInHz,
              present_.BackBufferFormat};
  }
  return call.Done(S_OK);
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) {
  CallScope call(this, "GetCreationParameters", Ptr(pParameters));
  if (!pParameters) return call.Invalid("null out pointer");
  *pParameters = creation_;
  return call.Done(S_OK);
}

HRESULT Device::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) {
  CallScope call(this, "SetCursorProperties", Join({U(XHotSpot), U(YHotSpot), IdText(pCursorBitmap)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pCursorBitmap) return call.Invalid("null cursor bitmap");
  return call.Done(S_OK);
}

void Device::SetCursorPosition(int X, int Y, DWORD Flags) {
  // Only recorded; the position is not kept.
  CallScope call(this, "SetCursorPosition", Join({I(X), I(Y), d3d9record::X(Flags)}));
}

BOOL Device::ShowCursor(BOOL bShow) {
  CallScope call(this, "ShowCursor", U(static_cast<UINT>(bShow)));
  // Returns the previous setting, as TRUE or FALSE.
  const BOOL old = cursorShown_ ? TRUE : FALSE;
  cursorShown_ = bShow != FALSE;
  call.Value(U(static_cast<UINT>(old)));
  return old;
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pp, IDirect3DSwapChain9** pSwapChain) {
  CallScope call(this, "CreateAdditionalSwapChain", Join({Ptr(pp), Ptr(pSwapChain)}));
  // The out pointer is nulled before any result, so a failed call leaves no stale pointer.
  if (pSwapChain) *pSwapChain = nullptr;
  return call.NotImplemented();
}

HRESULT Device::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) {
  CallScope call(this, "GetSwapChain", Join({U(iSwapChain), Ptr(pSwapChain)}));
  if (pSwapChain) *pSwapChain = nullptr;
  return call.NotImplemented();
}

UINT Device::GetNumberOfSwapChains() {
  CallScope call(this, "GetNumberOfSwapChains", "");
  // Only the implicit swap chain exists.
  call.Value("1");
  return 1;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
  CallScope call(this, "Reset", Ptr(pp));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pp) return call.Invalid("null present parameters");
  // Reset is refused inside a scene, before any object is checked.
  if (inScene_) return call.Invalid("Reset inside BeginScene/EndScene");
  std::string alive;
  // Collects the objects the application still references that Reset needs gone: default-pool
  // objects and the two swap-chain surfaces. Dead objects are skipped, and so are level surfaces,
  // whose references count on their container.
  for (const auto& object : Rec().objects) {
    const bool held = object->defaultPool || object.get() == backBuffer_ || object.get() == autoDepth_;
    if (!held || object->dead || object->container || AppRefs(*object) <= 0) continue;
    alive += (alive.empty() ? "" : ", ") + object->Id();
  }
  // The refusal names each such object, comma-separated, and changes nothing.
  if (!alive.empty()) return call.Invalid("Reset refused, still alive: " + alive);
  // The parameters are completed on a copy. The caller's struct gets the completed values only
  // once they pass.
  D3DPRESENT_PARAMETERS present = *pp;
  if (!CompletePresentParameters(call, &present)) return call.Done(D3DERR_INVALIDCALL);
  *pp = present;
  // Bindings are released before the surfaces are dropped or resized.
  UnbindAll();
  // When the new parameters turn auto depth off, the old depth surface is dropped. Turning it on
  // again later makes a new one.
  if (!present.EnableAutoDepthStencil && autoDepth_) {
    autoDepth_->dead = true;
    autoDepth_->OnDeath();
    autoDepth_ = nullptr;
  }
  present_ = present;
  CreateSwapChainSurfaces();
  // ResetState rebinds the back buffer, and any depth surface, at the new size. After this the
  // device is no longer lost or inside a scene.
  ResetState();
  lost_ = false;
  inScene_ = false;
  return call.Done(S_OK);
}

HRESULT Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                        const RGNDATA* pDirtyRegion) {
  CallScope call(
      this, "Present",
      Join({RectText(pSourceRect), RectText(pDestRect), Ptr(hDestWindowOverride), Ptr(pDirtyRegion)}));
  // An injected DEVICELOST loses the device until Reset, and every later Present returns
  // DEVICELOST.
  if (call.Injected()) {
    if (call.InjectedResult() == D3DERR_DEVICELOST) lost_ = true;
    return call.Done(call.InjectedResult());
  }
  if (lost_) return call.Done(D3DERR_DEVICELOST);
  if (inScene_) return call.Invalid("Present inside BeginScene/EndScene");
  // Copies the back buffer into the recorder's front image as one D3DCOLOR per pixel. The image is
  // packed at the frame width, whatever the row pitch.
  Image& front = Rec().front;
  PixelStore& store = backBuffer_->store;
  front.width = store.width;
  front.height = store.height;
  front.pixels.resize(static_cast<size_t>(store.width) * store.height);
  // 32-bit colour words are the frame's words already (X8 reads as opaque).
  const bool words = store.format == D3DFMT_A8R8G8B8 || store.format == D3DFMT_X8R8G8B8;
  const D3DCOLOR opaque = store.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
  // The four bytes are assembled low byte first, so the word is already the colour. X8 bytes 0x10
  // 0x20 0x30 0x00 give 0xFF302010 after the alpha OR.
  for (UINT y = 0; y < store.height && words; ++y) {
    // Source rows are found by rowPitch, output rows by width.
    const BYTE* row = store.bytes.data() + static_cast<size_t>(y) * store.rowPitch;
    D3DCOLOR* out = front.pixels.data() + static_cast<size_t>(y) * store.width;
    UINT x = 0;
#ifdef __SSE2__
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(opaque));
    // Each step handles four pixels, 16 bytes, with the alpha OR. The scalar loop takes what is
    // left, for example pixels 4 and 5 of a 6-wide row.
    for (; x + 4 <= store.width; x += 4, row += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                       _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), alpha));
#endif
    for (; x < store.width; ++x, row += 4)
      out[x] = opaque | (D3DCOLOR(row[0]) | D3DCOLOR(row[1]) << 8 | D3DCOLOR(row[2]) << 16 | D3DCOLOR(row[3]) << 24);
  }
  // Other formats go through DecodeColor pixel by pixel; a pixel it cannot decode becomes 0.
  for (UINT y = 0; y < store.height && !words; ++y) {
    for (UINT x = 0; x < store.width; ++x) {
      Rgba color;
      const BYTE* pixel =
          store.bytes.data() + static_cast<size_t>(y) * store.rowPitch + x * store.info.bitsPerPixel / 8;
      front.pixels[static_cast<size_t>(y) * store.width + x] =
          DecodeColor(store.format, pixel, &color) ? ToD3DColor(color) : 0;
    }
  }
  // The presenter gets the override window if one is given, else the device window, else the focus
  // window.
  if (Rec().presenter)
    Rec().presenter(front, hDestWindowOverride ? hDestWindowOverride
                           : present_.hDeviceWindow ? present_.hDeviceWindow
                                                     : creation_.hFocusWindow);
  return call.Done(S_OK);
}

HRESULT Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                              IDirect3DSurface9** ppBackBuffer) {
  CallScope call(this, "GetBackBuffer",
                 Join({U(iSwapChain), U(iBackBuffer), BackBufferTypeName(Type), Ptr(ppBackBuffer)}));
  // The out pointer is nulled before injection and the checks, so any failure leaves a given
  // pointer null.
  if (ppBackBuffer) *ppBackBuffer = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Any back-buffer index below BackBufferCount gets the same single back-buffer surface.
  if (!ppBackBuffer || iSwapChain != 0 || iBackBuffer >= present_.BackBufferCount)
    return call.Invalid("bad swap chain, back buffer or null out pointer");
  return HandOut(call, static_cast<IDirect3DSurface9*>(backBuffer_), ppBackBuffer);
}

HRESULT Device::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) {
  CallScope call(this, "GetRasterStatus", Join({U(iSwapChain), Ptr(pRasterStatus)}));
  if (!pRasterStatus) return call.Invalid("null out pointer");
  pRasterStatus->InVBlank = TRUE;
  pRasterStatus->ScanLine = 0;
  return call.Done(S_OK);
}

HRESULT Device::SetDialogBoxMode(BOOL bEnableDialogs) {
  CallScope call(this, "SetDialogBoxMode", U(static_cast<UINT>(bEnableDialogs)));
  return call.Done(S_OK);
}

void Device::SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) {
  CallScope call(this, "SetGammaRamp", Join({U(iSwapChain), X(Flags), Ptr(pRamp)}));
  // This method has no result code, so a null ramp is reported only as a fault.
  if (!pRamp) {
    call.Fault("null gamma ramp");
    return;
  }
  gamma_ = *pRamp;
}

void Device::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) {
  CallScope call(this, "GetGammaRamp", Join({U(iSwapChain), Ptr(pRamp)}));
  if (!pRamp) {
    call.Fault("null gamma ramp");
    return;
  }
  *pRamp = gamma_;
}

HRESULT Device::BeginScene() {
  CallScope call(this, "BeginScene", "");
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Scenes do not nest: a second BeginScene is refused, as is an EndScene outside a scene.
  if (inScene_) return call.Invalid("BeginScene inside a scene");
  inScene_ = true;
  return call.Done(S_OK);
}

HRESULT Device::EndScene() {
  CallScope call(this, "EndScene", "");
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!inScene_) return call.Invalid("EndScene without BeginScene");
  inScene_ = false;
  return call.Done(S_OK);
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) {
  CallScope call(this, "CreateStateBlock", Join({StateBlockTypeName(Type), Ptr(ppSB)}));
  if (ppSB) *ppSB = nullptr;
  return call.NotImplemented();
}

HRESULT Device::BeginStateBlock() {
  CallScope call(this, "BeginStateBlock", "");
  return call.NotImplemented();
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** ppSB) {
  CallScope call(this, "EndStateBlock", Ptr(ppSB));
  if (ppSB) *ppSB = nullptr;
  return call.NotImplemented();
}

HRESULT Device::ValidateDevice(DWORD* pNumPasses) {
  CallScope call(this, "ValidateDevice", Ptr(pNumPasses));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Every device validates in one pass; a null pointer is accepted.
  if (pNumPasses) *pNumPasses = 1;
  return call.Done(S_OK);
}

HRESULT Device::SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) {
  CallScope call(this, "SetPaletteEntries", Join({U(PaletteNumber), Ptr(pEntries)}));
  return call.NotImplemented();
}

HRESULT Device::GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) {
  CallScope call(this, "GetPaletteEntries", Join({U(PaletteNumber), Ptr(pEntries)}));
  return call.NotImplemented();
}

HRESULT Device::SetCurrentTexturePalette(UINT PaletteNumber) {
  CallScope call(this, "SetCurrentTexturePalette", U(PaletteNumber));
  // Any palette number is stored as given.
  palette_ = PaletteNumber;
  return call.Done(S_OK);
}

HRESULT Device::GetCurrentTexturePalette(UINT* PaletteNumber) {
  CallScope call(this, "GetCurrentTexturePalette", Ptr(PaletteNumber));
  if (!PaletteNumber) return call.Invalid("null out pointer");
  *PaletteNumber = palette_;
  return call.Done(S_OK);
}

HRESULT Device::SetSoftwareVertexProcessing(BOOL bSoftware) {
  CallScope call(this, "SetSoftwareVertexProcessing", U(static_cast<UINT>(bSoftware)));
  // Only a mixed-processing device can switch. Any other accepts only its creation mode: for
  // example, one created with software processing accepts TRUE and refuses FALSE.
  if (!(creation_.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) &&
      bSoftware != ((creation_.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE))
    return call.Invalid("vertex processing can only be switched on a mixed device");
  softwareVertexProcessing_ = bSoftware;
  return call.Done(S_OK);
}

BOOL Device::GetSoftwareVertexProcessing() {
  CallScope call(this, "GetSoftwareVertexProcessing", "");
  call.Value(U(static_cast<UINT>(softwareVertexProcessing_)));
  return softwareVertexProcessing_;
}

HRESULT Device::SetNPatchMode(float nSegments) {
  CallScope call(this, "SetNPatchMode", F(nSegments));
  // Stored as given; GetNPatchMode returns it.
  nPatchSegments_ = nSegments;
  return call.Done(S_OK);
}

float Device::GetNPatchMode() {
  CallScope call(this, "GetNPatchMode", "");
  call.Value(F(nPatchSegments_));
  return nPatchSegments_;
}

HRESULT Device::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl,
                                DWORD Flags) {
  CallScope call(this, "ProcessVertices",
                 Join({U(SrcStartIndex), U(DestIndex), U(VertexCount), IdText(pDestBuffer),
                       IdText(pVertexDecl), X(Flags)}));
  // Unimplemented methods still record their arguments.
  return call.NotImplemented();
}

HRESULT Device::DrawRectPatch(UINT Handle, const float* pNumSegs, const D3DRECTPATCH_INFO* pRectPatchInfo) {
  CallScope call(this, "DrawRectPatch", Join({U(Handle), Ptr(pNumSegs), Ptr(pRectPatchInfo)}));
  return call.NotImplemented();
}

HRESULT Device::DrawTriPatch(UINT Handle, const float* pNumSegs, const D3DTRIPATCH_INFO* pTriPatchInfo) {
  CallScope call(this, "DrawTriPatch", Join({U(Handle), Ptr(pNumSegs), Ptr(pTriPatchInfo)}));
  return call.NotImplemented();
}

HRESULT Device::DeletePatch(UINT Handle) {
  CallScope call(this, "DeletePatch", U(Handle));
  return call.NotImplemented();
}

}  // namespace d3d9record
