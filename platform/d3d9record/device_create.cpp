// The device's factories: textures, buffers, surfaces, declarations,
// shaders and queries, with the Direct3D creation rules.
#include <algorithm>

#include "platform/d3d9record/device.h"
#include "platform/d3d9record/names.h"

namespace d3d9record {

namespace {

// Joins the logged arguments and appends the out pointer and shared handle, so every factory's log
// line ends the same way: the call's own parameters, then the pointer text of the out slot and
// then of the shared handle.
std::string CreateArgs(std::initializer_list<std::string> parts, const void* out, const HANDLE* shared) {
  std::string text = Join(parts);
  return text + ", " + Ptr(out) + ", " + Ptr(shared);
}

// The format answer the test scripted for a resource. Scratch resources are
// memory only and take any format the recorder stores.
bool FormatAccepted(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format, D3DPOOL pool = D3DPOOL_DEFAULT) {
  // Scratch resources skip the scripted check entirely, and with no checkDeviceFormat callback
  // scripted every format is accepted; otherwise the callback is asked about the desktop format
  // with the caller's usage and resource type.
  const Config& config = Rec().config;
  return pool == D3DPOOL_SCRATCH || !config.checkDeviceFormat ||
         SUCCEEDED(config.checkDeviceFormat(config.desktop.Format, usage, type, format));
}

}  // namespace

// Pool and usage rules shared by the texture and buffer factories. A failed rule is reported
// through call.Fault and the caller returns D3DERR_INVALIDCALL itself.
bool Device::CheckPool(CallScope& call, D3DPOOL pool, DWORD usage) {
  // D3DPOOL values run DEFAULT, MANAGED, SYSTEMMEM, SCRATCH, so anything above SCRATCH is not a
  // pool at all.
  if (pool > D3DPOOL_SCRATCH) {
    call.Fault("pool " + U(pool));
    return false;
  }
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) {
    call.Fault("render-target and depth-stencil resources must be in D3DPOOL_DEFAULT");
    return false;
  }
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) {
    call.Fault("dynamic resources cannot be managed");
    return false;
  }
  return true;
}

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) {
  // The call scope is opened before any check so that even rejected or injected calls are logged
  // with their arguments.
  CallScope call(this, "CreateTexture",
                 CreateArgs({U(Width), U(Height), U(Levels), X(Usage), FormatName(Format), PoolName(Pool)},
                            ppTexture, pSharedHandle));
  // The out slot is cleared first, so every failing path below leaves the caller holding nullptr
  // rather than a stale pointer.
  if (ppTexture) *ppTexture = nullptr;
  // A scripted injected result wins over all validation, including a null out pointer.
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Shared handles are never supported, so a non-null pSharedHandle fails just like a missing out
  // pointer.
  if (!ppTexture || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  if (!CheckPool(call, Pool, Usage)) return call.Done(D3DERR_INVALIDCALL);
  const D3DCAPS9& caps = Rec().config.caps;
  // Zero extents and extents beyond the scripted caps are rejected before any format work.
  if (Width == 0 || Height == 0 || Width > caps.MaxTextureWidth || Height > caps.MaxTextureHeight)
    return call.Invalid("size " + U(Width) + " x " + U(Height));
  FormatInfo info;
  // Depth formats are allowed in a 2D texture only when the usage asks for a depth-stencil;
  // unknown formats fail here too.
  if (!GetFormatInfo(Format, &info) || (info.depth && !(Usage & D3DUSAGE_DEPTHSTENCIL)))
    return call.Invalid("format " + FormatName(Format));
  // The scripted device-format answer comes after the structural checks, so a bad size is reported
  // as invalid even if the callback would also refuse.
  if (!FormatAccepted(Usage, D3DRTYPE_TEXTURE, Format, Pool)) return call.Done(D3DERR_INVALIDCALL);
  const UINT chain = FullChain(Width, Height, 1);
  // The level count FullChain returns for these extents is the most the caller may ask for; 0 is
  // handled on the next line.
  if (Levels > chain) return call.Invalid(U(Levels) + " levels, at most " + U(chain));
  // Levels 0 means the whole chain, except with AUTOGENMIPMAP, where only the top level is stored:
  // a 0-level autogen texture gets Levels 1.
  if (Levels == 0) Levels = (Usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : chain;
  // Only now, with every check passed, is the object created; its Id is logged as the call's
  // result.
  Texture* texture = Rec().Make<Texture>(this, Width, Height, Levels, Usage, Format, Pool);
  *ppTexture = texture;
  return call.Done(S_OK, texture->Id());
}

HRESULT Device::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                    D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                    HANDLE* pSharedHandle) {
  CallScope call(
      this, "CreateVolumeTexture",
      CreateArgs({U(Width), U(Height), U(Depth), U(Levels), X(Usage), FormatName(Format), PoolName(Pool)},
                 ppVolumeTexture, pSharedHandle));
  // Same order as CreateTexture: clear the out slot, honour injection, then validate.
  if (ppVolumeTexture) *ppVolumeTexture = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppVolumeTexture || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  if (!CheckPool(call, Pool, Usage)) return call.Done(D3DERR_INVALIDCALL);
  // Volume textures cannot be render targets or depth-stencils, on top of the general pool rules.
  if (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return call.Invalid("volume render target");
  // All three extents share one cap, MaxVolumeExtent, rather than separate width and height
  // limits.
  const UINT extent = Rec().config.caps.MaxVolumeExtent;
  if (Width == 0 || Height == 0 || Depth == 0 || Width > extent || Height > extent || Depth > extent)
    return call.Invalid("size " + U(Width) + " x " + U(Height) + " x " + U(Depth));
  FormatInfo info;
  // Unlike 2D textures, volume textures reject depth formats outright, whatever the usage.
  if (!GetFormatInfo(Format, &info) || info.depth) return call.Invalid("format " + FormatName(Format));
  if (!FormatAccepted(Usage, D3DRTYPE_VOLUMETEXTURE, Format, Pool)) return call.Done(D3DERR_INVALIDCALL);
  const UINT chain = FullChain(Width, Height, Depth);
  if (Levels > chain) return call.Invalid(U(Levels) + " levels, at most " + U(chain));
  // No AUTOGENMIPMAP case here: Levels 0 always becomes the full chain.
  if (Levels == 0) Levels = chain;
  VolumeTexture* texture = Rec().Make<VolumeTexture>(this, Width, Height, Depth, Levels, Usage, Format, Pool);
  *ppVolumeTexture = texture;
  return call.Done(S_OK, texture->Id());
}

HRESULT Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) {
  CallScope call(this, "CreateCubeTexture",
                 CreateArgs({U(EdgeLength), U(Levels), X(Usage), FormatName(Format), PoolName(Pool)},
                            ppCubeTexture, pSharedHandle));
  if (ppCubeTexture) *ppCubeTexture = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppCubeTexture || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  if (!CheckPool(call, Pool, Usage)) return call.Done(D3DERR_INVALIDCALL);
  const D3DCAPS9& caps = Rec().config.caps;
  // Without the cube-map texture cap the call is invalid before its arguments are looked at.
  if (!(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return call.Invalid("the device has no cube maps");
  // The edge is limited by MaxTextureWidth, since all six faces are square.
  if (EdgeLength == 0 || EdgeLength > caps.MaxTextureWidth) return call.Invalid("edge " + U(EdgeLength));
  FormatInfo info;
  if (!GetFormatInfo(Format, &info) || info.depth) return call.Invalid("format " + FormatName(Format));
  if (!FormatAccepted(Usage, D3DRTYPE_CUBETEXTURE, Format, Pool)) return call.Done(D3DERR_INVALIDCALL);
  // The chain is computed for a square face of EdgeLength; the Levels rules then match
  // CreateTexture.
  const UINT chain = FullChain(EdgeLength, EdgeLength, 1);
  if (Levels > chain) return call.Invalid(U(Levels) + " levels, at most " + U(chain));
  if (Levels == 0) Levels = (Usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : chain;
  CubeTexture* texture = Rec().Make<CubeTexture>(this, EdgeLength, Levels, Usage, Format, Pool);
  *ppCubeTexture = texture;
  return call.Done(S_OK, texture->Id());
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) {
  CallScope call(this, "CreateVertexBuffer",
                 CreateArgs({U(Length), X(Usage), X(FVF), PoolName(Pool)}, ppVertexBuffer, pSharedHandle));
  if (ppVertexBuffer) *ppVertexBuffer = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppVertexBuffer || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  if (!CheckPool(call, Pool, Usage)) return call.Done(D3DERR_INVALIDCALL);
  // FVF is only recorded, not checked; a zero length is the one size rule for vertex buffers.
  if (Length == 0) return call.Invalid("length 0");
  VertexBuffer* buffer = Rec().Make<VertexBuffer>(this, Length, Usage, FVF, Pool);
  *ppVertexBuffer = buffer;
  return call.Done(S_OK, buffer->Id());
}

HRESULT Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) {
  CallScope call(
      this, "CreateIndexBuffer",
      CreateArgs({U(Length), X(Usage), FormatName(Format), PoolName(Pool)}, ppIndexBuffer, pSharedHandle));
  if (ppIndexBuffer) *ppIndexBuffer = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppIndexBuffer || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  if (!CheckPool(call, Pool, Usage)) return call.Done(D3DERR_INVALIDCALL);
  if (Length == 0) return call.Invalid("length 0");
  // Only 16- and 32-bit index formats are accepted.
  if (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)
    return call.Invalid("format " + FormatName(Format));
  IndexBuffer* buffer = Rec().Make<IndexBuffer>(this, Length, Usage, Format, Pool);
  *ppIndexBuffer = buffer;
  return call.Done(S_OK, buffer->Id());
}

HRESULT Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                   DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                   HANDLE* pSharedHandle) {
  CallScope call(this, "CreateRenderTarget",
                 CreateArgs({U(Width), U(Height), FormatName(Format), MultiSampleName(MultiSample),
                             U(MultisampleQuality), U(static_cast<UINT>(Lockable))},
                            ppSurface, pSharedHandle));
  if (ppSurface) *ppSurface = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppSurface || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  FormatInfo info;
  // Render targets take no pool or usage argument: they are always DEFAULT-pool with RENDERTARGET
  // usage.
  if (Width == 0 || Height == 0) return call.Invalid("size " + U(Width) + " x " + U(Height));
  // Depth formats and block-compressed formats (blockSize above 1) cannot be colour render
  // targets.
  if (!GetFormatInfo(Format, &info) || info.depth || info.blockSize > 1)
    return call.Invalid("format " + FormatName(Format));
  if (!FormatAccepted(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, Format)) return call.Done(D3DERR_INVALIDCALL);
  // MultiSample and its quality are stored as given, without checking them against the caps;
  // Lockable becomes a plain bool.
  Surface* surface = Rec().Make<Surface>(this, Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                         MultiSample, MultisampleQuality, Lockable != FALSE);
  *ppSurface = surface;
  return call.Done(S_OK, surface->Id());
}

HRESULT Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                          D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                          BOOL Discard, IDirect3DSurface9** ppSurface,
                                          HANDLE* pSharedHandle) {
  CallScope call(this, "CreateDepthStencilSurface",
                 CreateArgs({U(Width), U(Height), FormatName(Format), MultiSampleName(MultiSample),
                             U(MultisampleQuality), U(static_cast<UINT>(Discard))},
                            ppSurface, pSharedHandle));
  if (ppSurface) *ppSurface = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppSurface || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  FormatInfo info;
  if (Width == 0 || Height == 0) return call.Invalid("size " + U(Width) + " x " + U(Height));
  // The inverse of CreateRenderTarget: only depth formats are accepted.
  if (!GetFormatInfo(Format, &info) || !info.depth) return call.Invalid("format " + FormatName(Format));
  if (!FormatAccepted(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, Format)) return call.Done(D3DERR_INVALIDCALL);
  // Lockability follows from the format alone; the Discard flag is logged but not stored.
  const bool lockable = Format == D3DFMT_D16_LOCKABLE || Format == D3DFMT_D32F_LOCKABLE;
  Surface* surface = Rec().Make<Surface>(this, Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                         MultiSample, MultisampleQuality, lockable);
  *ppSurface = surface;
  return call.Done(S_OK, surface->Id());
}

HRESULT Device::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) {
  CallScope call(
      this, "CreateOffscreenPlainSurface",
      CreateArgs({U(Width), U(Height), FormatName(Format), PoolName(Pool)}, ppSurface, pSharedHandle));
  if (ppSurface) *ppSurface = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppSurface || pSharedHandle) return call.Invalid("null out pointer or shared handle");
  // Offscreen plain surfaces may use DEFAULT, SYSTEMMEM or SCRATCH, never MANAGED; this check
  // stands in for CheckPool because there is no usage to test.
  if (Pool == D3DPOOL_MANAGED || Pool > D3DPOOL_SCRATCH) return call.Invalid("pool " + PoolName(Pool));
  FormatInfo info;
  if (Width == 0 || Height == 0) return call.Invalid("size " + U(Width) + " x " + U(Height));
  if (!GetFormatInfo(Format, &info) || info.depth) return call.Invalid("format " + FormatName(Format));
  if (!FormatAccepted(0, D3DRTYPE_SURFACE, Format, Pool)) return call.Done(D3DERR_INVALIDCALL);
  // Plain surfaces have no usage and no multisampling, and are always lockable.
  Surface* surface = Rec().Make<Surface>(this, Width, Height, Format, 0, Pool, D3DMULTISAMPLE_NONE, 0, true);
  *ppSurface = surface;
  return call.Done(S_OK, surface->Id());
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                        IDirect3DVertexDeclaration9** ppDecl) {
  // The elements are read and logged before the call scope opens, because the log text of the call
  // is the element list itself.
  std::vector<D3DVERTEXELEMENT9> elements;
  std::string text = "NULL";
  bool terminated = false;
  if (pVertexElements) {
    text = "{";
    // At most MAXD3DDECLLENGTH + 1 entries are read, the last possible one being the end marker;
    // the end marker is kept in elements too.
    for (UINT i = 0; i <= MAXD3DDECLLENGTH; ++i) {
      const D3DVERTEXELEMENT9& e = pVertexElements[i];
      elements.push_back(e);
      // Stream 0xFF marks the end element; the loop stops there and the declaration counts as
      // terminated.
      if (e.Stream == 0xFF) {
        terminated = true;
        text += "END}";
        break;
      }
      text += "(" + U(e.Stream) + " " + U(e.Offset) + " " + U(e.Type) + " " + U(e.Method) + " " + U(e.Usage) +
              " " + U(e.UsageIndex) + ") ";
    }
  }
  CallScope call(this, "CreateVertexDeclaration", Join({text, Ptr(ppDecl)}));
  if (ppDecl) *ppDecl = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pVertexElements || !ppDecl) return call.Invalid("null elements or out pointer");
  // A list that runs MAXD3DDECLLENGTH + 1 entries without an end marker is rejected, even though
  // those entries were logged.
  if (!terminated) return call.Invalid("no D3DDECL_END within " + U(MAXD3DDECLLENGTH) + " elements");
  // The bound i + 1 < size skips the end marker, which was pushed as the final element.
  for (size_t i = 0; i + 1 < elements.size(); ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    // Each real element needs a known type, a stream below kStreams, a usage index within
    // MAXD3DDECLUSAGEINDEX and a usage no higher than D3DDECLUSAGE_SAMPLE.
    if (e.Type >= D3DDECLTYPE_UNUSED || e.Stream >= kStreams || e.UsageIndex > MAXD3DDECLUSAGEINDEX ||
        e.Usage > D3DDECLUSAGE_SAMPLE)
      return call.Invalid("element " + U(static_cast<UINT>(i)) + " is malformed");
    // Each element is compared with every earlier one, so a repeated usage and index pair is
    // caught whatever stream it is in.
    for (size_t j = 0; j < i; ++j) {
      if (elements[j].Usage == e.Usage && elements[j].UsageIndex == e.UsageIndex)
        return call.Invalid("usage " + U(e.Usage) + " index " + U(e.UsageIndex) + " declared twice");
    }
  }
  // The elements, end marker included, move into the declaration; CheckStreams later walks them to
  // find the streams a draw reads.
  VertexDeclaration* declaration = Rec().Make<VertexDeclaration>(this, std::move(elements));
  *ppDecl = declaration;
  return call.Done(S_OK, declaration->Id());
}

namespace {

// Both shader factories: the tokens up to the end token, kept by the shader.
template <class T, class Interface>
HRESULT CreateShader(Device* device, const char* method, DWORD kind, const char* className,
                     const char* prefix, const DWORD* function, Interface** out) {
  // ReadShaderTokens is only reached with a non-null function; tokens stays empty otherwise and
  // the log shows NULL.
  std::vector<DWORD> tokens;
  const bool valid = function && ReadShaderTokens(function, kind, &tokens);
  // The log names the version token and the number of tokens read, before any validation.
  CallScope call(
      device, method,
      Join({function ? X(function[0]) + " (" + U(static_cast<UINT>(tokens.size())) + " tokens)" : "NULL",
            Ptr(out)}));
  if (out) *out = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  // When valid is true tokens holds at least the version token, which the version check below
  // reads as tokens[0].
  if (!out || !valid) return call.Invalid(std::string("null out pointer or not a ") + className);
  // Versions compare as major << 8 | minor, the low word of both tokens.
  const DWORD supported =
      kind == 0xFFFE ? Rec().config.caps.VertexShaderVersion : Rec().config.caps.PixelShaderVersion;
  // Example: a token with version 3.0 has low word 0x0300; against a device version whose low word
  // is 0x0200 the shader is rejected.
  if ((tokens[0] & 0xFFFF) > (supported & 0xFFFF))
    return call.Invalid(std::string(className) + " version " + X(tokens[0]) + " above the device's " +
                        X(supported));
  // The shader takes the token vector by move, so the tokens read for validation are the ones it
  // keeps.
  T* shader = Rec().Make<T>(className, prefix, device, std::move(tokens));
  *out = shader;
  return call.Done(S_OK, shader->Id());
}

}  // namespace

HRESULT Device::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) {
  return CreateShader<VertexShader>(this, "CreateVertexShader", 0xFFFE, "VertexShader", "vs", pFunction,
                                    ppShader);
}

HRESULT Device::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) {
  return CreateShader<PixelShader>(this, "CreatePixelShader", 0xFFFF, "PixelShader", "ps", pFunction,
                                   ppShader);
}

HRESULT Device::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) {
  CallScope call(this, "CreateQuery", Join({QueryTypeName(Type), Ptr(ppQuery)}));
  if (ppQuery) *ppQuery = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Only event queries exist; every other type reports D3DERR_NOTAVAILABLE rather than an invalid
  // call.
  if (Type != D3DQUERYTYPE_EVENT) return call.Done(D3DERR_NOTAVAILABLE);
  // A null out pointer with a supported type only asks whether the type exists: S_OK with no
  // object made.
  if (!ppQuery) return call.Done(S_OK);
  Query* query = Rec().Make<Query>(this, Type);
  *ppQuery = query;
  return call.Done(S_OK, query->Id());
}

}  // namespace d3d9record
