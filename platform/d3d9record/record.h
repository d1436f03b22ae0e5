// The recording Direct3D 9 device: the interfaces of d3d9.h over real
// storage, with every call recorded, the device state kept for each draw,
// reference and live-object counts, the Direct3D rules that catch faults, and
// failures a test injects. No rasterising: Clear, copies and Present move
// pixels; a draw hook may write more.
//
// One recorder per process. Tests call Reset() first, then hand out
// Direct3DCreate9 through the module table or call it directly.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace d3d9record {

// One injected failure: calls first .. first + count - 1 (1-based, counted
// per method name over all objects) of `method` return `result` without
// doing anything. count 0 means every call from `first` on.
struct Fault {
  std::string method;
  unsigned first = 1;
  unsigned count = 1;
  HRESULT result = D3DERR_INVALIDCALL;
};

// Parses a failure script: entries separated by ';' or new lines, each
// "<method> <call> <result>", where <call> is N, N-M or N+ (from N on) and
// <result> a result name ("D3DERR_DEVICELOST" or "DEVICELOST") or a number.
// Example: "Present 10 DEVICELOST; TestCooperativeLevel 1-3 DEVICELOST".
// False with a message in *error for a malformed script.
bool ParseFaults(const std::string& script, std::vector<Fault>* faults, std::string* error);

struct Config {
  D3DCAPS9 caps;
  D3DADAPTER_IDENTIFIER9 identifier;
  UINT adapterCount = 1;
  D3DDISPLAYMODE desktop;
  // The display formats the adapter offers: only these have modes, each
  // mode with the format asked for. Their modes per format; formats absent
  // from the map get `defaultModes`.
  std::vector<D3DFORMAT> displayFormats;
  std::map<D3DFORMAT, std::vector<D3DDISPLAYMODE>> modes;
  std::vector<D3DDISPLAYMODE> defaultModes;
  // Format answers; each defaults to S_OK for every format.
  std::function<HRESULT(D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, BOOL windowed)> checkDeviceType;
  std::function<HRESULT(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)>
      checkDeviceFormat;
  std::function<HRESULT(D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat)>
      checkDepthStencilMatch;
  std::function<HRESULT(D3DFORMAT surfaceFormat, BOOL windowed, D3DMULTISAMPLE_TYPE type)> checkMultiSample;
  DWORD multiSampleQualities = 1;
  UINT availableTextureMem = 0;
  // GetData polls an event query answers S_FALSE after each Issue.
  UINT eventQueryPolls = 0;
  std::vector<Fault> faults;
  // Calls and draw snapshots kept in memory for Calls() and Draws(). A
  // program running on the device turns this off; its trace still works.
  bool keepRecords = true;
};

// The default configuration: the null device's fixed capabilities, display
// formats and nine 60 Hz modes, a 640 x 480 A8R8G8B8 desktop, every format
// accepted.
Config DefaultConfig();

// The null device's fixed capabilities, its display formats (X8R8G8B8,
// R5G6B5, X1R5G5B5) and its nine 60 Hz display modes from 640 x 480 to
// 1600 x 1200 (format A8R8G8B8, the desktop's); the engine's null Direct3D
// wrapper reports the same.
D3DCAPS9 NullDeviceCaps();
const std::vector<D3DFORMAT>& NullDeviceDisplayFormats();
const std::vector<D3DDISPLAYMODE>& NullDeviceModes();

// Mode `index` of the modes of `format` as an adapter of `config` answers:
// false past the list, which is empty for a format not among its display
// formats.
UINT DisplayModeCount(const Config& config, D3DFORMAT format);
bool DisplayMode(const Config& config, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode);

// Drops every record, object and fault of the previous run and applies the
// configuration. Objects handed out before must no longer be used.
void Reset(const Config& config = DefaultConfig());
Config& CurrentConfig();

// The "d3d9.dll" export: a new Direct3D object on the current configuration.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// One recorded call.
struct Call {
  unsigned seq = 0;
  std::string object;  // "dev#2", "tex#7"
  std::string method;
  std::string args;
  std::string result;  // result name, or the value of a method without one
  HRESULT hr = S_OK;
  bool injected = false;
  // "#812 SetRenderState(D3DRS_ZENABLE, 1) -> S_OK"; calls on objects other
  // than the device name the object: "#813 vb#5->Lock(0, 0, 0x2000) -> S_OK".
  std::string Text() const;
};

constexpr UINT kSamplerSlots = 21;  // 0-15, the displacement sampler, 4 vertex samplers
constexpr UINT kStages = 8;
constexpr UINT kStreams = 16;
constexpr UINT kRenderTargets = 4;
constexpr UINT kVsConstF = 256;
constexpr UINT kPsConstF = 224;
constexpr UINT kConstIB = 16;
constexpr UINT kClipPlanes = 32;

struct LightSlot {
  D3DLIGHT9 light;
  bool enabled = false;
};

struct StreamSlot {
  std::string buffer;  // object id, "" when none
  UINT offset = 0;
  UINT stride = 0;
  UINT frequency = 1;
};

// The device state in force; object bindings are ids.
struct StateSnapshot {
  DWORD renderStates[D3DRS_COUNT];
  DWORD samplerStates[kSamplerSlots][D3DSAMP_COUNT];
  DWORD stageStates[kStages][D3DTSS_COUNT];
  std::map<DWORD, D3DMATRIX> transforms;  // absent: identity
  std::map<DWORD, LightSlot> lights;
  D3DMATERIAL9 material;
  std::string textures[kSamplerSlots];
  StreamSlot streams[kStreams];
  std::string indices;
  std::string declaration;
  DWORD fvf = 0;
  std::string vertexShader;
  std::string pixelShader;
  D3DVIEWPORT9 viewport;
  RECT scissor;
  std::string renderTargets[kRenderTargets];
  std::string depthStencil;
  float vsConstF[kVsConstF][4];
  int vsConstI[kConstIB][4];
  BOOL vsConstB[kConstIB];
  float psConstF[kPsConstF][4];
  int psConstI[kConstIB][4];
  BOOL psConstB[kConstIB];
  float clipPlanes[kClipPlanes][4];

  DWORD RenderState(D3DRENDERSTATETYPE state) const { return renderStates[state]; }
  float RenderStateFloat(D3DRENDERSTATETYPE state) const;
  // Sampler 0-15, D3DDMAPSAMPLER or D3DVERTEXTEXTURESAMPLER0-3.
  DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;
  const std::string& Texture(DWORD sampler) const;
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const { return stageStates[stage][type]; }
  D3DMATRIX Transform(D3DTRANSFORMSTATETYPE state) const;
};

// Maps a sampler number to its slot in the snapshot; -1 when invalid.
int SamplerSlot(DWORD sampler);

struct DrawCall {
  unsigned seq = 0;
  std::string method;
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitives = 0;
  StateSnapshot state;
  // The draw's own parameters: DrawPrimitive sets startVertex; the indexed
  // draws set baseVertexIndex, minIndex, numVertices and startIndex; the
  // user-pointer draws point at the caller's data, valid during the call.
  UINT startVertex = 0;
  INT baseVertexIndex = 0;
  UINT minIndex = 0;
  UINT numVertices = 0;
  UINT startIndex = 0;
  const void* userVertices = nullptr;
  UINT userStride = 0;
  const void* userIndices = nullptr;
  D3DFORMAT userIndexFormat = D3DFMT_UNKNOWN;
};

// The pixels of a surface for a draw hook; pitch in bytes.
struct SurfaceView {
  UINT width = 0;
  UINT height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  INT pitch = 0;
  BYTE* bits = nullptr;
};

// Called at each draw with its state; `target` is render target 0 and
// `depth` the depth-stencil surface (null when none is bound).
using DrawHook = std::function<void(const DrawCall& draw, SurfaceView* target, SurfaceView* depth)>;
void SetDrawHook(DrawHook hook);

const std::vector<Call>& Calls();
std::vector<Call> CallsOf(const std::string& method);
const std::vector<DrawCall>& Draws();
// Rule violations (lock past the end, Release below 0, Reset with live
// default-pool objects, ...), each naming the call.
const std::vector<std::string>& Faults();
// Calls of methods this device does not implement.
const std::vector<std::string>& Unexpected();

// Objects alive now, by class ("Texture", "VertexBuffer", ...), and a text
// listing them ("vb#5 VertexBuffer refs 1").
size_t LiveObjects();
std::map<std::string, size_t> LiveObjectsByClass();
std::string LiveReport();

// The id of an object of this device ("tex#7"), "" for anything else.
std::string IdOf(IUnknown* object);
// The bytes of a buffer, a surface, or a level (and face) of a texture,
// found by object or by id; empty when there is no such storage.
std::vector<BYTE> Bytes(IUnknown* object, UINT level = 0, UINT face = 0);
std::vector<BYTE> Bytes(const std::string& id, UINT level = 0, UINT face = 0);

// The last presented frame, as A8R8G8B8 pixels row by row.
struct Image {
  UINT width = 0;
  UINT height = 0;
  std::vector<D3DCOLOR> pixels;
  D3DCOLOR At(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
const Image& FrontImage();

// Reads PLATFORM_D3D9_TRACE and PLATFORM_D3D9_FAULTS into the current
// configuration; false with a message when the fault script is malformed.
bool ApplyEnvironment(std::string* error);

}  // namespace d3d9record
