/*
 * Parses a fault-injection script into Fault records, each naming a method, the calls it applies
 * to and the result to force. The script is split into entries on ';' or newlines, and each entry
 * is trimmed and read as three words. The method must be in kMethods, the call range is read by
 * ParseCalls and the result by ParseResult. Parsing is all-or-nothing: the first bad entry sets
 * error and leaves faults unchanged.
 */
#include <cstdlib>
#include <cstring>

#include "platform/d3d9record/record.h"
#include "platform/dxerr/dxerr.h"

namespace d3d9record {
namespace {

// Methods with a result code, the ones a failure can be injected into.
const char* const kMethods[] = {
    "AddDirtyBox",
    "AddDirtyRect",
    "Apply",
    "BeginScene",
    "BeginStateBlock",
    "Capture",
    "CheckDepthStencilMatch",
    "CheckDeviceFormat",
    "CheckDeviceFormatConversion",
    "CheckDeviceMultiSampleType",
    "CheckDeviceType",
    "Clear",
    "ColorFill",
    "CreateAdditionalSwapChain",
    "CreateCubeTexture",
    "CreateDepthStencilSurface",
    "CreateDevice",
    "CreateIndexBuffer",
    "CreateOffscreenPlainSurface",
    "CreatePixelShader",
    "CreateQuery",
    "CreateRenderTarget",
    "CreateStateBlock",
    "CreateTexture",
    "CreateVertexBuffer",
    "CreateVertexDeclaration",
    "CreateVertexShader",
    "CreateVolumeTexture",
    "DeletePatch",
    "DrawIndexedPrimitive",
    "DrawIndexedPrimitiveUP",
    "DrawPrimitive",
    "DrawPrimitiveUP",
    "DrawRectPatch",
    "DrawTriPatch",
    "EndScene",
    "EndStateBlock",
    "EnumAdapterModes",
    "EvictManagedResources",
    "FreePrivateData",
    "GetAdapterDisplayMode",
    "GetAdapterIdentifier",
    "GetBackBuffer",
    "GetClipPlane",
    "GetClipStatus",
    "GetContainer",
    "GetCreationParameters",
    "GetCubeMapSurface",
    "GetCurrentTexturePalette",
    "GetDC",
    "GetData",
    "GetDeclaration",
    "GetDepthStencilSurface",
    "GetDesc",
    "GetDevice",
    "GetDeviceCaps",
    "GetDirect3D",
    "GetDisplayMode",
    "GetFVF",
    "GetFrontBufferData",
    "GetFunction",
    "GetIndices",
    "GetLevelDesc",
    "GetLight",
    "GetLightEnable",
    "GetMaterial",
    "GetPaletteEntries",
    "GetPixelShader",
    "GetPixelShaderConstantB",
    "GetPixelShaderConstantF",
    "GetPixelShaderConstantI",
    "GetPresentParameters",
    "GetPrivateData",
    "GetRasterStatus",
    "GetRenderState",
    "GetRenderTarget",
    "GetRenderTargetData",
    "GetSamplerState",
    "GetScissorRect",
    "GetStreamSource",
    "GetStreamSourceFreq",
    "GetSurfaceLevel",
    "GetSwapChain",
    "GetTexture",
    "GetTextureStageState",
    "GetTransform",
    "GetVertexDeclaration",
    "GetVertexShader",
    "GetVertexShaderConstantB",
    "GetVertexShaderConstantF",
    "GetVertexShaderConstantI",
    "GetViewport",
    "GetVolumeLevel",
    "Issue",
    "LightEnable",
    "Lock",
    "LockBox",
    "LockRect",
    "MultiplyTransform",
    "Present",
    "ProcessVertices",
    "RegisterSoftwareDevice",
    "ReleaseDC",
    "Reset",
    "SetAutoGenFilterType",
    "SetClipPlane",
    "SetClipStatus",
    "SetCurrentTexturePalette",
    "SetCursorProperties",
    "SetDepthStencilSurface",
    "SetDialogBoxMode",
    "SetFVF",
    "SetIndices",
    "SetLight",
    "SetMaterial",
    "SetNPatchMode",
    "SetPaletteEntries",
    "SetPixelShader",
    "SetPixelShaderConstantB",
    "SetPixelShaderConstantF",
    "SetPixelShaderConstantI",
    "SetPrivateData",
    "SetRenderState",
    "SetRenderTarget",
    "SetSamplerState",
    "SetScissorRect",
    "SetSoftwareVertexProcessing",
    "SetStreamSource",
    "SetStreamSourceFreq",
    "SetTexture",
    "SetTextureStageState",
    "SetTransform",
    "SetVertexDeclaration",
    "SetVertexShader",
    "SetVertexShaderConstantB",
    "SetVertexShaderConstantF",
    "SetVertexShaderConstantI",
    "SetViewport",
    "StretchRect",
    "TestCooperativeLevel",
    "Unlock",
    "UnlockBox",
    "UnlockRect",
    "UpdateSurface",
    "UpdateTexture",
    "ValidateDevice",
};

// A plain linear scan that does not rely on the list's alphabetical order. Names are compared
// case-sensitively, so "present" is rejected.
bool KnownMethod(const std::string& name) {
  for (const char* method : kMethods) {
    if (name == method) return true;
  }
  return false;
}

// Strips spaces, tabs and carriage returns from both ends, so CRLF line endings leave no trailing
// carriage return; text with nothing else gives an empty string.
std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Base 0 lets strtoul read decimal, 0x-prefixed hex or 0-prefixed octal. The whole string must be
// consumed, so "12x" fails. The empty check is needed because strtoul on an empty string stops at
// the terminator and would otherwise report success with 0.
bool ParseNumber(const std::string& text, unsigned long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoul(text.c_str(), &end, 0);
  return end && *end == '\0';
}

// A name is tried as given and then with D3DERR_ prepended, so a script may leave that prefix off.
// Failing both, the text must be a number starting with a digit, which keeps signs and names out.
// It must also fit in 32 bits before it is stored bit for bit as an HRESULT.
bool ParseResult(const std::string& text, HRESULT* result) {
  if (DXGetErrorFromStringA(text.c_str(), result)) return true;
  if (DXGetErrorFromStringA(("D3DERR_" + text).c_str(), result)) return true;
  unsigned long value = 0;
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9') || !ParseNumber(text, &value) ||
      value > 0xFFFFFFFFul)
    return false;
  *result = static_cast<HRESULT>(static_cast<DWORD>(value));
  return true;
}

// Call numbers count from 1. "N" gives first N and count 1, and "N-M" gives count M - N + 1 (e.g.
// "3-5" gives first 3, count 3). "N+" gives count 0, which marks a range with no end. A 0 or a
// reversed range is rejected.
bool ParseCalls(const std::string& text, Fault* fault) {
  unsigned long first = 0;
  unsigned long last = 0;
  if (!text.empty() && text.back() == '+') {
    if (!ParseNumber(text.substr(0, text.size() - 1), &first) || first == 0) return false;
    fault->first = static_cast<unsigned>(first);
    fault->count = 0;
    return true;
  }
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!ParseNumber(text, &first) || first == 0 || first > 0xFFFFFFFFul) return false;
    last = first;
  } else if (!ParseNumber(text.substr(0, dash), &first) || !ParseNumber(text.substr(dash + 1), &last) ||
             first == 0 || last < first || last > 0xFFFFFFFFul) {
    return false;
  }
  fault->first = static_cast<unsigned>(first);
  fault->count = static_cast<unsigned>(last - first + 1);
  return true;
}

}  // namespace

// error is written only on failure and only when a pointer is given; faults is replaced only after
// every entry has parsed.
bool ParseFaults(const std::string& script, std::vector<Fault>* faults, std::string* error) {
  std::vector<Fault> parsed;
  size_t start = 0;
  // The <= test lets the last entry, which has no separator after it, still be read; once end
  // reaches the size, start passes it and the loop stops. Empty entries from blank lines or a
  // trailing ';' are skipped.
  while (start <= script.size()) {
    size_t end = script.find_first_of(";\n", start);
    if (end == std::string::npos) end = script.size();
    const std::string entry = Trim(script.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    char method[64] = {};
    char calls[32] = {};
    char result[64] = {};
    char extra = 0;
    Fault fault;
    // The trailing %c catches any fourth word. Because the count must be exactly 3, both too few
    // words and extra text are rejected. The field widths keep each word within its buffer.
    if (std::sscanf(entry.c_str(), "%63s %31s %63s %c", method, calls, result, &extra) != 3) {
      if (error) *error = "expected \"<method> <call> <result>\": \"" + entry + "\"";
      return false;
    }
    fault.method = method;
    if (!KnownMethod(fault.method)) {
      if (error) *error = "no method with a result is called \"" + fault.method + "\"";
      return false;
    }
    if (!ParseCalls(calls, &fault)) {
      if (error) *error = "bad call number \"" + std::string(calls) + "\" (N, N-M or N+)";
      return false;
    }
    if (!ParseResult(result, &fault.result)) {
      if (error) *error = "unknown result \"" + std::string(result) + "\"";
      return false;
    }
    parsed.push_back(fault);
  }
  if (faults) *faults = std::move(parsed);
  return true;
}

}  // namespace d3d9record
