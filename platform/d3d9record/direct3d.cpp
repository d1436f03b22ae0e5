/*
 * Answers the IDirect3D9 interface from a recorded configuration instead of from hardware. Each
 * method opens a CallScope with its name and formatted arguments. Where the method returns a
 * result code, it first gives way to any injected result, then checks its adapter and pointers,
 * then answers from Rec().config. The config's optional check callbacks decide the capability
 * queries, and its fixed identifier, display mode and caps fill the query methods. CreateDevice
 * validates its flags and windows, completes the present parameters through
 * CompletePresentParameters and builds a Device through Rec().Make.
 */
#include <cstring>

#include "platform/d3d9record/device.h"
#include "platform/d3d9record/names.h"

namespace d3d9record {

namespace {

// Adapters run from 0 to config.adapterCount - 1; with a count of 1, adapter 1 records a fault and
// returns true. Callers still choose their own result code afterwards.
bool BadAdapter(CallScope& call, UINT adapter) {
  if (adapter < Rec().config.adapterCount) return false;
  call.Fault("adapter " + U(adapter) + " does not exist");
  return true;
}

}  // namespace

// Fills in the defaults CreateDevice needs and rejects formats that cannot serve as a back buffer
// or depth buffer. Each rejection records a fault on call and returns false, possibly after
// present was already partly changed, so callers pass a copy.
bool CompletePresentParameters(CallScope& call, D3DPRESENT_PARAMETERS* present) {
  const D3DDISPLAYMODE& desktop = Rec().config.desktop;
  if (present->Windowed) {
    // A windowed device takes the window's client size; headless windows
    // have none, so the desktop size stands in.
    if (present->BackBufferWidth == 0) present->BackBufferWidth = desktop.Width;
    if (present->BackBufferHeight == 0) present->BackBufferHeight = desktop.Height;
  }
  // Only a windowed device may leave the back-buffer format unknown; it then takes the desktop
  // format.
  if (present->BackBufferFormat == D3DFMT_UNKNOWN) {
    if (!present->Windowed) {
      call.Fault("full-screen device without a back-buffer format");
      return false;
    }
    present->BackBufferFormat = desktop.Format;
  }
  // A count of 0 means one back buffer, so later code always sees at least 1.
  if (present->BackBufferCount == 0) present->BackBufferCount = 1;
  FormatInfo info;
  // The back buffer must use a format GetFormatInfo knows, that is not a depth format and not
  // block-compressed (the DXT formats have blockSize 4).
  if (!GetFormatInfo(present->BackBufferFormat, &info) || info.depth || info.blockSize > 1) {
    call.Fault("back-buffer format " + FormatName(present->BackBufferFormat));
    return false;
  }
  // The depth-stencil format is checked only when an automatic depth buffer is asked for;
  // otherwise any value passes. When checked, it must be a known depth format.
  if (present->EnableAutoDepthStencil &&
      (!GetFormatInfo(present->AutoDepthStencilFormat, &info) || !info.depth)) {
    call.Fault("depth-stencil format " + FormatName(present->AutoDepthStencilFormat));
    return false;
  }
  return true;
}

// The object is made before the scope opens because the scope is tied to it. A wrong SDK version
// is recorded as a fault, but the object is still returned, so this never returns null.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  Direct3D* d3d = Rec().Make<Direct3D>();
  CallScope call(d3d, "Direct3DCreate9", U(sdkVersion));
  if (sdkVersion != D3D_SDK_VERSION) call.Fault("SDK version " + U(sdkVersion) + ", expected 31");
  call.Value(d3d->Id());
  return d3d;
}

Direct3D::Direct3D() : Object<IDirect3D9>("Direct3D9", "d3d") {}

HRESULT Direct3D::RegisterSoftwareDevice(void* pInitializeFunction) {
  CallScope call(this, "RegisterSoftwareDevice", Ptr(pInitializeFunction));
  return call.NotImplemented();
}

UINT Direct3D::GetAdapterCount() {
  CallScope call(this, "GetAdapterCount", "");
  // Returns no result code, so no injection applies; the count comes straight from the config.
  call.Value(U(Rec().config.adapterCount));
  return Rec().config.adapterCount;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) {
  CallScope call(this, "GetAdapterIdentifier", Join({U(Adapter), X(Flags), Ptr(pIdentifier)}));
  // An injected result is returned before any argument check, so it wins even for a bad adapter or
  // a null pointer, and the out structure is left untouched.
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter) || !pIdentifier) return call.Invalid("bad adapter or null identifier");
  *pIdentifier = Rec().config.identifier;
  return call.Done(S_OK);
}

UINT Direct3D::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) {
  CallScope call(this, "GetAdapterModeCount", Join({U(Adapter), FormatName(Format)}));
  // An adapter out of range gives 0 modes without recording a fault, unlike the methods that use
  // BadAdapter.
  const UINT count = Adapter < Rec().config.adapterCount ? DisplayModeCount(Rec().config, Format) : 0;
  call.Value(U(count));
  return count;
}

HRESULT Direct3D::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) {
  CallScope call(this, "EnumAdapterModes", Join({U(Adapter), FormatName(Format), U(Mode), Ptr(pMode)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter) || !pMode) return call.Invalid("bad adapter or null mode");
  // DisplayMode fails when Mode is past the count for Format; the message records both, e.g. "mode
  // 5 of 3 of" the format name.
  if (!DisplayMode(Rec().config, Format, Mode, pMode))
    return call.Invalid("mode " + U(Mode) + " of " + U(DisplayModeCount(Rec().config, Format)) + " of " +
                        FormatName(Format));
  return call.Done(S_OK);
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
  CallScope call(this, "GetAdapterDisplayMode", Join({U(Adapter), Ptr(pMode)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter) || !pMode) return call.Invalid("bad adapter or null mode");
  *pMode = Rec().config.desktop;
  return call.Done(S_OK);
}

HRESULT Direct3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                  D3DFORMAT BackBufferFormat, BOOL bWindowed) {
  CallScope call(this, "CheckDeviceType",
                 Join({U(Adapter), DeviceTypeName(DevType), FormatName(AdapterFormat),
                       FormatName(BackBufferFormat), U(static_cast<UINT>(bWindowed))}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter)) return call.Done(D3DERR_INVALIDCALL);
  const auto& check = Rec().config.checkDeviceType;
  // With no callback configured, every combination is reported as supported; the other
  // callback-driven checks follow the same rule.
  return call.Done(check ? check(AdapterFormat, BackBufferFormat, bWindowed) : S_OK);
}

HRESULT Direct3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                    D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
  CallScope call(this, "CheckDeviceFormat",
                 Join({U(Adapter), DeviceTypeName(DeviceType), FormatName(AdapterFormat), X(Usage),
                       ResourceTypeName(RType), FormatName(CheckFormat)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter)) return call.Done(D3DERR_INVALIDCALL);
  const auto& check = Rec().config.checkDeviceFormat;
  return call.Done(check ? check(AdapterFormat, Usage, RType, CheckFormat) : S_OK);
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                             BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                             DWORD* pQualityLevels) {
  CallScope call(
      this, "CheckDeviceMultiSampleType",
      Join({U(Adapter), DeviceTypeName(DeviceType), FormatName(SurfaceFormat), U(static_cast<UINT>(Windowed)),
            MultiSampleName(MultiSampleType), Ptr(pQualityLevels)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter)) return call.Done(D3DERR_INVALIDCALL);
  const auto& check = Rec().config.checkMultiSample;
  const HRESULT hr = check ? check(SurfaceFormat, Windowed, MultiSampleType) : S_OK;
  // The quality count is written only when a pointer is given, and it is 0 whenever the check
  // fails, so a caller never reads a stale count after a failure.
  if (pQualityLevels) *pQualityLevels = SUCCEEDED(hr) ? Rec().config.multiSampleQualities : 0;
  return call.Done(hr);
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                         D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) {
  CallScope call(this, "CheckDepthStencilMatch",
                 Join({U(Adapter), DeviceTypeName(DeviceType), FormatName(AdapterFormat),
                       FormatName(RenderTargetFormat), FormatName(DepthStencilFormat)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter)) return call.Done(D3DERR_INVALIDCALL);
  const auto& check = Rec().config.checkDepthStencilMatch;
  return call.Done(check ? check(AdapterFormat, RenderTargetFormat, DepthStencilFormat) : S_OK);
}

HRESULT Direct3D::CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                              D3DFORMAT TargetFormat) {
  CallScope call(
      this, "CheckDeviceFormatConversion",
      Join({U(Adapter), DeviceTypeName(DeviceType), FormatName(SourceFormat), FormatName(TargetFormat)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter)) return call.Done(D3DERR_INVALIDCALL);
  // There is no callback for conversions, so any valid adapter reports every conversion as
  // supported.
  return call.Done(S_OK);
}

HRESULT Direct3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) {
  CallScope call(this, "GetDeviceCaps", Join({U(Adapter), DeviceTypeName(DeviceType), Ptr(pCaps)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (BadAdapter(call, Adapter) || !pCaps) return call.Invalid("bad adapter or null caps");
  *pCaps = Rec().config.caps;
  // The config holds one caps template for all adapters; these two fields are overwritten so the
  // result names the adapter and device type that were asked about.
  pCaps->AdapterOrdinal = Adapter;
  pCaps->DeviceType = DeviceType;
  return call.Done(S_OK);
}

HMONITOR Direct3D::GetAdapterMonitor(UINT Adapter) {
  CallScope call(this, "GetAdapterMonitor", U(Adapter));
  // A recorded adapter has no monitor handle, so NULL is logged and returned for every adapter,
  // valid or not.
  call.Value("NULL");
  return nullptr;
}

HRESULT Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                               D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** ppReturnedDeviceInterface) {
  // The argument string is built before the scope opens because it expands the present parameters
  // inline as {...} when pp is non-null.
  std::string args = Join({U(Adapter), DeviceTypeName(DeviceType), Ptr(hFocusWindow), X(BehaviorFlags)});
  if (pp) {
    args += ", {" +
            Join({U(pp->BackBufferWidth), U(pp->BackBufferHeight), FormatName(pp->BackBufferFormat),
                  U(pp->BackBufferCount), MultiSampleName(pp->MultiSampleType), U(pp->MultiSampleQuality),
                  U(pp->SwapEffect), Ptr(pp->hDeviceWindow), U(static_cast<UINT>(pp->Windowed)),
                  U(static_cast<UINT>(pp->EnableAutoDepthStencil)), FormatName(pp->AutoDepthStencilFormat),
                  X(pp->Flags), U(pp->FullScreen_RefreshRateInHz), X(pp->PresentationInterval)}) +
            "}";
  } else {
    args += ", NULL";
  }
  args += ", " + Ptr(ppReturnedDeviceInterface);
  CallScope call(this, "CreateDevice", args);
  // The out pointer is cleared first so that every failing path below, injected ones included,
  // leaves the caller holding null.
  if (ppReturnedDeviceInterface) *ppReturnedDeviceInterface = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pp || !ppReturnedDeviceInterface) return call.Invalid("null present parameters or out pointer");
  if (BadAdapter(call, Adapter)) return call.Done(D3DERR_INVALIDCALL);
  // processing keeps only the three vertex-processing bits; the test below accepts it only when
  // exactly one of them is set, so 0 or two flags together fail.
  const DWORD processing =
      BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                       D3DCREATE_MIXED_VERTEXPROCESSING);
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return call.Invalid("exactly one vertex processing flag is needed");
  // D3DCREATE_PUREDEVICE is accepted only together with hardware vertex processing alone.
  if ((BehaviorFlags & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return call.Invalid("a pure device needs hardware vertex processing");
  // At least one of the two windows must be given.
  if (!pp->hDeviceWindow && !hFocusWindow) return call.Invalid("no device window");
  // Completion works on a copy that is written back to pp only on success, so a rejected call
  // leaves the caller's parameters as they were. On success the caller sees the filled-in
  // defaults, e.g. a windowed width of 0 becomes the desktop width.
  D3DPRESENT_PARAMETERS present = *pp;
  if (!CompletePresentParameters(call, &present)) return call.Done(D3DERR_INVALIDCALL);
  *pp = present;
  D3DDEVICE_CREATION_PARAMETERS creation = {Adapter, DeviceType, hFocusWindow, BehaviorFlags};
  // The device receives the completed copy, not the caller's original values.
  Device* device = Rec().Make<Device>(this, creation, present);
  *ppReturnedDeviceInterface = device;
  return call.Done(S_OK, device->Id());
}

}  // namespace d3d9record
