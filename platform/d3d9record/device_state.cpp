// The device's state setters and getters: transforms, lights, material,
// render, sampler and stage states, bindings and shader constants.
#include <algorithm>
#include <cstring>

#include "platform/d3d9record/device.h"
#include "platform/d3d9record/names.h"

namespace d3d9record {

namespace {

// Each of the device's setters logs its call through a CallScope, checks its arguments and writes
// the value into state_ or a binding slot, while each getter copies the recorded value back out.
// Every setter except SetClipStatus first checks call.Injected() and, if so, returns the injected
// result before any validation, while getters never do. Object bindings pass through CoreOf, must
// name a core not marked dead, and go through SetBinding, which updates both a member slot
// (textures_, streams_, and the rest) and the matching state_ field; getters return those members
// through HandOut. The helpers here build the log text, and Multiply forms the row-by-column 4x4
// product used by MultiplyTransform.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

// Accepts view, projection, the eight texture transforms and the 256 world-matrix slots from
// D3DTS_WORLD onward; with D3DTS_WORLD at 256, state 511 passes and 512 fails.
bool ValidTransform(DWORD state) {
  return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
         (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
         (state >= D3DTS_WORLD && state < D3DTS_WORLD + 256);
}

std::string ColorText(const D3DCOLORVALUE& c) {
  return "(" + F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a) + ")";
}

std::string VectorText(const D3DVECTOR& v) { return "(" + F(v.x) + " " + F(v.y) + " " + F(v.z) + ")"; }

// A null light logs as "NULL" rather than being dereferenced, so SetLight can build its log text
// before its own null check rejects the call.
std::string LightText(const D3DLIGHT9* light) {
  if (!light) return "NULL";
  return "{type " + U(light->Type) + " diffuse " + ColorText(light->Diffuse) + " specular " +
         ColorText(light->Specular) + " ambient " + ColorText(light->Ambient) + " position " +
         VectorText(light->Position) + " direction " + VectorText(light->Direction) + " range " +
         F(light->Range) + " falloff " + F(light->Falloff) + " attenuation " + F(light->Attenuation0) + " " +
         F(light->Attenuation1) + " " + F(light->Attenuation2) + " theta " + F(light->Theta) + " phi " +
         F(light->Phi) + "}";
}

// Like LightText, a null pointer logs as "NULL" because SetMaterial formats the argument before
// testing it.
std::string MaterialText(const D3DMATERIAL9* m) {
  if (!m) return "NULL";
  return "{diffuse " + ColorText(m->Diffuse) + " ambient " + ColorText(m->Ambient) + " specular " +
         ColorText(m->Specular) + " emissive " + ColorText(m->Emissive) + " power " + F(m->Power) + "}";
}

// count is the number of floats, not registers: the constant setters pass Count * Width, so two
// float4 registers print eight values.
std::string FloatsText(const float* data, UINT count) {
  if (!data) return "NULL";
  std::string text = "{";
  for (UINT i = 0; i < count; ++i) text += (i ? " " : "") + F(data[i]);
  return text + "}";
}

// Serves both int and BOOL constant files through std::to_string; a null pointer prints "NULL" as
// FloatsText does.
template <class T>
std::string IntsText(const T* data, UINT count) {
  if (!data) return "NULL";
  std::string text = "{";
  for (UINT i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(data[i]);
  return text + "}";
}

// Checks a constant range against a register file of `size` entries.
bool ConstRange(CallScope& call, UINT start, UINT count, UINT size, const void* data) {
  // Null data is a fault only when something would be copied; a count of 0 with null data passes,
  // and the callers skip the memcpy for it.
  if (!data && count) {
    call.Fault("null constant data");
    return false;
  }
  // Testing start first lets count be compared with size - start without wrapping, whereas start +
  // count could overflow UINT; with size 256, start 250 and count 10 gives 10 > 6 and faults,
  // while start 256 with count 0 passes.
  if (start > size || count > size - start) {
    call.Fault("registers " + U(start) + "+" + U(count) + " past " + U(size));
    return false;
  }
  return true;
}

// Float constant registers as the capabilities give them: MaxVertexShaderConst
// for vertex shaders, 8 below pixel shader version 2.0; never past the files.
UINT VsConstLimit() { return std::min<UINT>(kVsConstF, Rec().config.caps.MaxVertexShaderConst); }
// Only the low 16 bits, the major and minor version, are compared; a reported 1.4 gives 0x0104 <
// 0x0200 and so 8 registers, and 2.0 or above gives the full kPsConstF.
UINT PsConstLimit() {
  return (Rec().config.caps.PixelShaderVersion & 0xFFFF) < (D3DPS_VERSION(2, 0) & 0xFFFF) ? 8u : kPsConstF;
}

}  // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  CallScope call(this, "SetTransform", Join({TransformName(State), MatrixText(pMatrix)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Validation follows the injection check, so an injected result is returned even for a null
  // matrix or an invalid state.
  if (!pMatrix || !ValidTransform(State)) return call.Invalid("bad transform or null matrix");
  state_.transforms[State] = *pMatrix;
  return call.Done(S_OK);
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  CallScope call(this, "GetTransform", Join({TransformName(State), Ptr(pMatrix)}));
  // Getters do not consult injection; they always validate and answer from the recorded state.
  if (!pMatrix || !ValidTransform(State)) return call.Invalid("bad transform or null matrix");
  *pMatrix = state_.Transform(State);
  return call.Done(S_OK);
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  CallScope call(this, "MultiplyTransform", Join({TransformName(State), MatrixText(pMatrix)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pMatrix || !ValidTransform(State)) return call.Invalid("bad transform or null matrix");
  // The given matrix is the left operand, so the result is pMatrix times the current transform;
  // the current value is read through state_.Transform before the assignment replaces it.
  state_.transforms[State] = Multiply(*pMatrix, state_.Transform(State));
  return call.Done(S_OK);
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* pViewport) {
  // The text is built before the CallScope because the scope takes its argument text when
  // constructed.
  std::string text = "NULL";
  if (pViewport) {
    text = "{" + U(pViewport->X) + " " + U(pViewport->Y) + " " + U(pViewport->Width) + " " +
           U(pViewport->Height) + " " + F(pViewport->MinZ) + " " + F(pViewport->MaxZ) + "}";
  }
  CallScope call(this, "SetViewport", text);
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pViewport) return call.Invalid("null viewport");
  // The bounds check applies only when render target 0 is a Surface; with no target, or an object
  // of another kind, any viewport is stored.
  const ObjectCore* target = renderTargets_[0];
  const Surface* surface = target ? dynamic_cast<const Surface*>(target) : nullptr;
  // Widening to 64 bits keeps X + Width from wrapping: X 0xFFFFFFF0 with Width 0x20 would wrap to
  // 0x10 in 32 bits and wrongly pass.
  if (surface && (static_cast<uint64_t>(pViewport->X) + pViewport->Width > surface->store.width ||
                  static_cast<uint64_t>(pViewport->Y) + pViewport->Height > surface->store.height))
    return call.Invalid("viewport outside render target " + surface->Id());
  state_.viewport = *pViewport;
  return call.Done(S_OK);
}

HRESULT Device::GetViewport(D3DVIEWPORT9* pViewport) {
  CallScope call(this, "GetViewport", Ptr(pViewport));
  if (!pViewport) return call.Invalid("null viewport");
  *pViewport = state_.viewport;
  return call.Done(S_OK);
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* pMaterial) {
  CallScope call(this, "SetMaterial", MaterialText(pMaterial));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pMaterial) return call.Invalid("null material");
  state_.material = *pMaterial;
  return call.Done(S_OK);
}

HRESULT Device::GetMaterial(D3DMATERIAL9* pMaterial) {
  CallScope call(this, "GetMaterial", Ptr(pMaterial));
  if (!pMaterial) return call.Invalid("null material");
  *pMaterial = state_.material;
  return call.Done(S_OK);
}

HRESULT Device::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  CallScope call(this, "SetLight", Join({U(Index), LightText(pLight)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pLight) return call.Invalid("null light");
  // Only the D3DLIGHTTYPE values from point through directional (point, spot, directional) are
  // accepted; 0 or anything above is rejected.
  if (pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL)
    return call.Invalid("light type " + U(pLight->Type));
  // Indexing the map creates a slot for a new Index; for an existing one only .light is replaced,
  // so its enabled flag survives.
  state_.lights[Index].light = *pLight;
  return call.Done(S_OK);
}

HRESULT Device::GetLight(DWORD Index, D3DLIGHT9* pLight) {
  CallScope call(this, "GetLight", Join({U(Index), Ptr(pLight)}));
  auto found = state_.lights.find(Index);
  // An index that neither SetLight nor LightEnable has touched is reported as never set, and so is
  // a null out pointer.
  if (!pLight || found == state_.lights.end()) return call.Invalid("light " + U(Index) + " was never set");
  *pLight = found->second.light;
  return call.Done(S_OK);
}

HRESULT Device::LightEnable(DWORD Index, BOOL Enable) {
  CallScope call(this, "LightEnable", Join({U(Index), U(static_cast<UINT>(Enable))}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  auto found = state_.lights.find(Index);
  if (found == state_.lights.end()) {
    // Enabling a light never set gives it the default: white, directional,
    // pointing down +Z.
    LightSlot slot;
    // Zeroing first leaves specular, ambient, position, range, attenuation and the cone angles at
    // 0, so only Type, Diffuse and Direction are nonzero; diffuse alpha is 0.
    std::memset(&slot.light, 0, sizeof slot.light);
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1.f, 1.f, 1.f, 0.f};
    slot.light.Direction = {0.f, 0.f, 1.f};
    found = state_.lights.emplace(Index, slot).first;
  }
  // Any nonzero BOOL counts as enabled, so 2 is stored as true and later reads back as TRUE.
  found->second.enabled = Enable != FALSE;
  return call.Done(S_OK);
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable) {
  CallScope call(this, "GetLightEnable", Join({U(Index), Ptr(pEnable)}));
  auto found = state_.lights.find(Index);
  if (!pEnable || found == state_.lights.end()) return call.Invalid("light " + U(Index) + " was never set");
  *pEnable = found->second.enabled ? TRUE : FALSE;
  return call.Done(S_OK);
}

HRESULT Device::SetClipPlane(DWORD Index, const float* pPlane) {
  CallScope call(this, "SetClipPlane", Join({U(Index), FloatsText(pPlane, 4)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Index is bounded by kClipPlanes and the copy size comes from the row type, so no index outside
  // the array is written.
  if (!pPlane || Index >= kClipPlanes) return call.Invalid("bad clip plane");
  std::memcpy(state_.clipPlanes[Index], pPlane, sizeof state_.clipPlanes[Index]);
  return call.Done(S_OK);
}

HRESULT Device::GetClipPlane(DWORD Index, float* pPlane) {
  CallScope call(this, "GetClipPlane", Join({U(Index), Ptr(pPlane)}));
  if (!pPlane || Index >= kClipPlanes) return call.Invalid("bad clip plane");
  std::memcpy(pPlane, state_.clipPlanes[Index], sizeof state_.clipPlanes[Index]);
  return call.Done(S_OK);
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  CallScope call(this, "SetRenderState", Join({RenderStateName(State), U(Value)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Besides the D3DRS_COUNT bound, a state is stored only when the text RenderStateName gives for
  // it begins with 'D'.
  if (static_cast<DWORD>(State) >= D3DRS_COUNT || RenderStateName(State)[0] != 'D')
    return call.Invalid("unknown render state " + U(State));
  state_.renderStates[State] = Value;
  return call.Done(S_OK);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  CallScope call(this, "GetRenderState", Join({RenderStateName(State), Ptr(pValue)}));
  // The getter applies the same name filter as the setter, so exactly the states that can be set
  // can be read.
  if (!pValue || static_cast<DWORD>(State) >= D3DRS_COUNT || RenderStateName(State)[0] != 'D')
    return call.Invalid("unknown render state or null out pointer");
  *pValue = state_.renderStates[State];
  return call.Done(S_OK);
}

HRESULT Device::SetClipStatus(const D3DCLIPSTATUS9* pClipStatus) {
  CallScope call(this, "SetClipStatus", Ptr(pClipStatus));
  // Unlike the other setters, this one has no injection check, and it stores into clipStatus_
  // rather than state_.
  if (!pClipStatus) return call.Invalid("null clip status");
  clipStatus_ = *pClipStatus;
  return call.Done(S_OK);
}

HRESULT Device::GetClipStatus(D3DCLIPSTATUS9* pClipStatus) {
  CallScope call(this, "GetClipStatus", Ptr(pClipStatus));
  if (!pClipStatus) return call.Invalid("null clip status");
  *pClipStatus = clipStatus_;
  return call.Done(S_OK);
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
  CallScope call(this, "GetTexture", Join({U(Stage), Ptr(ppTexture)}));
  // SamplerSlot turns the stage number into an index, negative when there is no such sampler;
  // texture and sampler-state calls share it, so textures_ and samplerStates use the same slots.
  const int slot = SamplerSlot(Stage);
  if (!ppTexture || slot < 0) return call.Invalid("bad sampler or null out pointer");
  return HandOut(call, InterfaceOf<IDirect3DBaseTexture9>(textures_[slot]), ppTexture);
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  CallScope call(this, "SetTexture", Join({U(Stage), IdText(pTexture)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  const int slot = SamplerSlot(Stage);
  if (slot < 0) return call.Invalid("sampler " + U(Stage) + " does not exist");
  ObjectCore* core = CoreOf(pTexture);
  // A null texture unbinds the stage; a non-null one must map to a core of this device that is not
  // dead.
  if (pTexture && (!core || core->dead)) return call.Invalid("texture is not a live object of this device");
  // SetBinding updates textures_ and state_.textures together, keeping the member that GetTexture
  // hands out in step with the recorded state.
  SetBinding(textures_[slot], state_.textures[slot], core);
  return call.Done(S_OK);
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  CallScope call(this, "GetTextureStageState", Join({U(Stage), StageStateName(Type), Ptr(pValue)}));
  // Unlike the setter, the getter does not filter by the 'D' name prefix, so any Type under
  // D3DTSS_COUNT can be read.
  if (!pValue || Stage >= kStages || static_cast<DWORD>(Type) >= D3DTSS_COUNT)
    return call.Invalid("bad stage or state, or null out pointer");
  *pValue = state_.stageStates[Stage][Type];
  return call.Done(S_OK);
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  CallScope call(this, "SetTextureStageState", Join({U(Stage), StageStateName(Type), U(Value)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (Stage >= kStages || static_cast<DWORD>(Type) >= D3DTSS_COUNT || StageStateName(Type)[0] != 'D')
    return call.Invalid("bad stage or state");
  state_.stageStates[Stage][Type] = Value;
  return call.Done(S_OK);
}

HRESULT Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
  CallScope call(this, "GetSamplerState", Join({U(Sampler), SamplerStateName(Type), Ptr(pValue)}));
  const int slot = SamplerSlot(Sampler);
  // As with stage states, reads skip the name filter that SetSamplerState applies.
  if (!pValue || slot < 0 || static_cast<DWORD>(Type) >= D3DSAMP_COUNT)
    return call.Invalid("bad sampler or state, or null out pointer");
  *pValue = state_.samplerStates[slot][Type];
  return call.Done(S_OK);
}

HRESULT Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  CallScope call(this, "SetSamplerState", Join({U(Sampler), SamplerStateName(Type), U(Value)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  const int slot = SamplerSlot(Sampler);
  if (slot < 0 || static_cast<DWORD>(Type) >= D3DSAMP_COUNT || SamplerStateName(Type)[0] != 'D')
    return call.Invalid("bad sampler or state");
  state_.samplerStates[slot][Type] = Value;
  return call.Done(S_OK);
}

HRESULT Device::SetScissorRect(const RECT* pRect) {
  CallScope call(this, "SetScissorRect", RectText(pRect));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!pRect) return call.Invalid("null rectangle");
  state_.scissor = *pRect;
  return call.Done(S_OK);
}

HRESULT Device::GetScissorRect(RECT* pRect) {
  CallScope call(this, "GetScissorRect", Ptr(pRect));
  if (!pRect) return call.Invalid("null rectangle");
  *pRect = state_.scissor;
  return call.Done(S_OK);
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
  CallScope call(this, "SetVertexDeclaration", IdText(pDecl));
  if (call.Injected()) return call.Done(call.InjectedResult());
  ObjectCore* core = CoreOf(pDecl);
  if (pDecl && (!core || core->dead)) return call.Invalid("declaration is not a live object of this device");
  SetBinding(declaration_, state_.declaration, core);
  // Binding a declaration clears the FVF, but binding null leaves the FVF as it was.
  if (core) state_.fvf = 0;
  return call.Done(S_OK);
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
  CallScope call(this, "GetVertexDeclaration", Ptr(ppDecl));
  if (!ppDecl) return call.Invalid("null out pointer");
  return HandOut(call, InterfaceOf<IDirect3DVertexDeclaration9>(declaration_), ppDecl);
}

HRESULT Device::SetFVF(DWORD FVF) {
  CallScope call(this, "SetFVF", X(FVF));
  if (call.Injected()) return call.Done(call.InjectedResult());
  state_.fvf = FVF;
  // A nonzero FVF unbinds the declaration, while SetFVF(0) keeps any bound declaration, so at most
  // one of the two describes the vertices after a nonzero set.
  if (FVF) SetBinding(declaration_, state_.declaration, nullptr);
  return call.Done(S_OK);
}

HRESULT Device::GetFVF(DWORD* pFVF) {
  CallScope call(this, "GetFVF", Ptr(pFVF));
  if (!pFVF) return call.Invalid("null out pointer");
  *pFVF = state_.fvf;
  return call.Done(S_OK);
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* pShader) {
  CallScope call(this, "SetVertexShader", IdText(pShader));
  if (call.Injected()) return call.Done(call.InjectedResult());
  ObjectCore* core = CoreOf(pShader);
  if (pShader && (!core || core->dead)) return call.Invalid("shader is not a live object of this device");
  SetBinding(vertexShader_, state_.vertexShader, core);
  return call.Done(S_OK);
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** ppShader) {
  CallScope call(this, "GetVertexShader", Ptr(ppShader));
  if (!ppShader) return call.Invalid("null out pointer");
  return HandOut(call, InterfaceOf<IDirect3DVertexShader9>(vertexShader_), ppShader);
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* pShader) {
  CallScope call(this, "SetPixelShader", IdText(pShader));
  if (call.Injected()) return call.Done(call.InjectedResult());
  ObjectCore* core = CoreOf(pShader);
  if (pShader && (!core || core->dead)) return call.Invalid("shader is not a live object of this device");
  SetBinding(pixelShader_, state_.pixelShader, core);
  return call.Done(S_OK);
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** ppShader) {
  CallScope call(this, "GetPixelShader", Ptr(ppShader));
  if (!ppShader) return call.Invalid("null out pointer");
  return HandOut(call, InterfaceOf<IDirect3DPixelShader9>(pixelShader_), ppShader);
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                UINT Stride) {
  CallScope call(this, "SetStreamSource",
                 Join({U(StreamNumber), IdText(pStreamData), U(OffsetInBytes), U(Stride)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Software vertex processing has its own fixed 16 streams; the
  // capabilities describe the hardware's.
  const bool software = (creation_.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
  // kStreams bounds every call, and hardware processing is further bounded by caps.MaxStreams;
  // with MaxStreams 8, stream 8 is rejected under hardware processing but accepted under software
  // processing if below kStreams.
  if (StreamNumber >= kStreams || (!software && StreamNumber >= Rec().config.caps.MaxStreams))
    return call.Invalid("stream " + U(StreamNumber) + " does not exist");
  ObjectCore* core = CoreOf(pStreamData);
  if (pStreamData && (!core || core->dead)) return call.Invalid("buffer is not a live object of this device");
  // Offset and stride are recorded even when the buffer is null, so unbinding a stream keeps the
  // values passed with it.
  SetBinding(streams_[StreamNumber], state_.streams[StreamNumber].buffer, core);
  state_.streams[StreamNumber].offset = OffsetInBytes;
  state_.streams[StreamNumber].stride = Stride;
  return call.Done(S_OK);
}

HRESULT Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                UINT* pOffsetInBytes, UINT* pStride) {
  CallScope call(this, "GetStreamSource",
                 Join({U(StreamNumber), Ptr(ppStreamData), Ptr(pOffsetInBytes), Ptr(pStride)}));
  // The getter checks only kStreams, not MaxStreams, so any stream below kStreams can be read
  // whatever the processing mode.
  if (StreamNumber >= kStreams || !ppStreamData || !pOffsetInBytes || !pStride)
    return call.Invalid("bad stream or null out pointer");
  *pOffsetInBytes = state_.streams[StreamNumber].offset;
  *pStride = state_.streams[StreamNumber].stride;
  return HandOut(call, InterfaceOf<IDirect3DVertexBuffer9>(streams_[StreamNumber]), ppStreamData);
}

HRESULT Device::SetStreamSourceFreq(UINT StreamNumber, UINT Setting) {
  CallScope call(this, "SetStreamSourceFreq", Join({U(StreamNumber), X(Setting)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (StreamNumber >= kStreams) return call.Invalid("stream " + U(StreamNumber) + " does not exist");
  // The setting is stored as given; its bits are not checked here.
  state_.streams[StreamNumber].frequency = Setting;
  return call.Done(S_OK);
}

HRESULT Device::GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) {
  CallScope call(this, "GetStreamSourceFreq", Join({U(StreamNumber), Ptr(pSetting)}));
  if (StreamNumber >= kStreams || !pSetting) return call.Invalid("bad stream or null out pointer");
  *pSetting = state_.streams[StreamNumber].frequency;
  return call.Done(S_OK);
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
  CallScope call(this, "SetIndices", IdText(pIndexData));
  if (call.Injected()) return call.Done(call.InjectedResult());
  ObjectCore* core = CoreOf(pIndexData);
  if (pIndexData && (!core || core->dead)) return call.Invalid("buffer is not a live object of this device");
  SetBinding(indices_, state_.indices, core);
  return call.Done(S_OK);
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** ppIndexData) {
  CallScope call(this, "GetIndices", Ptr(ppIndexData));
  if (!ppIndexData) return call.Invalid("null out pointer");
  return HandOut(call, InterfaceOf<IDirect3DIndexBuffer9>(indices_), ppIndexData);
}

// Shader constants: one body for the six register files of each stage.
#define TAVISK_CONSTANTS(Stage, Kind, Type, Field, Size, Width, Text)                                       \
  HRESULT Device::Set##Stage##ShaderConstant##Kind(UINT StartRegister, const Type* pConstantData,           \
                                                   UINT Count) {                                            \
    CallScope call(this, "Set" #Stage "ShaderConstant" #Kind,                                               \
                   Join({U(StartRegister), Text(pConstantData, Count * Width), U(Count)}));                 \
    if (call.Injected()) return call.Done(call.InjectedResult());                                           \
    if (!ConstRange(call, StartRegister, Count, Size, pConstantData)) return call.Done(D3DERR_INVALIDCALL); \
    if (Count) std::memcpy(&state_.Field[StartRegister], pConstantData, sizeof(Type) * Width * Count);      \
    return call.Done(S_OK);                                                                                 \
  }                                                                                                         \
  HRESULT Device::Get##Stage##ShaderConstant##Kind(UINT StartRegister, Type* pConstantData, UINT Count) {   \
    CallScope call(this, "Get" #Stage "ShaderConstant" #Kind,                                               \
                   Join({U(StartRegister), Ptr(pConstantData), U(Count)}));                                 \
    if (!ConstRange(call, StartRegister, Count, Size, pConstantData)) return call.Done(D3DERR_INVALIDCALL); \
    if (Count) std::memcpy(pConstantData, &state_.Field[StartRegister], sizeof(Type) * Width * Count);      \
    return call.Done(S_OK);                                                                                 \
  }

// Width is the number of values per register: 4 for float and int vectors, 1 for BOOL, so the copy
// is sizeof(Type) * Width * Count bytes; three float4 registers copy 48. The float files pass
// VsConstLimit() or PsConstLimit() as Size, evaluated on each call from the current caps, and a
// ConstRange fault returns D3DERR_INVALIDCALL through Done.
TAVISK_CONSTANTS(Vertex, F, float, vsConstF, VsConstLimit(), 4, FloatsText)
TAVISK_CONSTANTS(Vertex, I, int, vsConstI, kConstIB, 4, IntsText)
TAVISK_CONSTANTS(Vertex, B, BOOL, vsConstB, kConstIB, 1, IntsText)
TAVISK_CONSTANTS(Pixel, F, float, psConstF, PsConstLimit(), 4, FloatsText)
TAVISK_CONSTANTS(Pixel, I, int, psConstI, kConstIB, 4, IntsText)
TAVISK_CONSTANTS(Pixel, B, BOOL, psConstB, kConstIB, 1, IntsText)

#undef TAVISK_CONSTANTS

}  // namespace d3d9record
