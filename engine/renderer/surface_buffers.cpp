/*
 * Provides low-level stream storage for surfaces: element type sizes, the identity a stream takes
 * from its element, 16-byte-aligned system copies, and the making and freeing of a stream's device
 * vertex buffer and system copy. Sizes are computed in 64 bits and checked against 32 bits before
 * anything is allocated. CreateStreamBuffer adds to the two global byte counters and
 * FreeStreamBuffer takes the same amounts back, so both must be given the same vertex count.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "shared/log/engine_exception.h"

int64_t g_iVertexBufferBytes = 0;
int64_t g_iSystemCopyBytes = 0;

uint32_t GetDeclTypeSize(int type) {
  // Indexed by element type; the last two entries cover the engine-only types 17 and 18.
  static const uint8_t kSizes[19] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 12, 4};
  return type >= 0 && type < 19 ? kSizes[type] : 0;
}

bool IsFixedFunctionStream(int usage, int usageIndex) {
  switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_NORMAL:
    case D3DDECLUSAGE_COLOR:
      return usageIndex == 0;
    case D3DDECLUSAGE_TEXCOORD:
      return true;
    default:
      return false;
  }
}

void SetStreamIdentity(SSurfaceStream* stream, const SStreamElement& element) {
  stream->semantic = element.semantic;
  stream->usage_index = element.usage_index;
  // ffp_ok records whether the fixed-function pipeline can read the stream at all.
  stream->ffp_ok = IsFixedFunctionStream(element.usage, element.usage_index);
}

void SetStreamFromElement(SSurfaceStream* stream, const SStreamElement& element) {
  stream->mode = uint32_t(element.mode);
  stream->stride = GetDeclTypeSize(element.type);
  SetStreamIdentity(stream, element);
}

SSystemCopy AllocSystemCopy(uint32_t size) {
  SSystemCopy copy;
  // The 16 spare bytes let the start move up to an aligned address and still hold `size` bytes.
  copy.raw = std::calloc(1, size_t(size) + 16);
  if (!copy.raw) throw std::bad_alloc();
  uintptr_t address = reinterpret_cast<uintptr_t>(copy.raw);
  // Moves to the next multiple of 16: an address ending in 0x8 moves 8 bytes, and an aligned one
  // moves 0 because of the final mask.
  copy.data = static_cast<uint8_t*>(copy.raw) + ((16 - (address & 15)) & 15);
  copy.size = size;
  return copy;
}

void FreeSystemCopy(void* raw) { std::free(raw); }

void ThrowDeviceError(const char* format, const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof text, format, DXErrorText());
  throw CEngineException(text, file, line);
}

// Rounds up to a multiple of 4, e.g. 5 -> 8, 8 -> 8, 0 -> 0.
uint64_t RoundVertexCount(uint64_t count) { return (count + 3u) & ~uint64_t{3}; }

// The stride is widened by the 64-bit multiply: stride 12 with 5 vertices gives 12 * 8 = 96.
uint64_t StreamBufferBytes(uint32_t stride, uint64_t count) { return stride * RoundVertexCount(count); }

bool VertexCountFits(const SStreamElement* elements, uint64_t count) {
  // The rounded count must itself fit, and so must each element's buffer; a type with no known
  // size counts as 0 bytes.
  if (RoundVertexCount(count) > UINT32_MAX) return false;
  for (const SStreamElement* e = elements; !e->IsEnd(); ++e)
    if (StreamBufferBytes(GetDeclTypeSize(e->type), count) > UINT32_MAX) return false;
  return true;
}

void ThrowVertexCount(uint64_t count, const char* file, int line) {
  char text[160];
  std::snprintf(text, sizeof text, "CD3DRenderer::CreateSurface(..): %llu vertices do not fit one vertex buffer",
                static_cast<unsigned long long>(count));
  throw CEngineException(text, file, line);
}

void CreateStreamBuffer(SSurfaceStream* stream, uint32_t count, bool writeOnly) {
  const uint64_t bytes = StreamBufferBytes(stream->stride, count);
  // Checked before either allocation, so a refused size leaves the stream untouched.
  if (bytes > UINT32_MAX) ThrowVertexCount(count, "VBManager", 67);
  const uint32_t size = static_cast<uint32_t>(bytes);
  if ((stream->mode & SM_DEVICE_BUFFER) && !stream->dx_data) {
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
    // Dynamic streams use the default pool. SM_DEFAULT_POOL is recorded so ReleaseSurfaceBuffers
    // and RestoreSurfaceBuffers know which buffers to drop and rebuild.
    if (stream->mode & SM_DYNAMIC) {
      usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
      pool = D3DPOOL_DEFAULT;
      stream->mode |= SM_DEFAULT_POOL;
    } else {
      // Write-only is requested only for managed streams that are locked directly or kept in a
      // system copy.
      if (writeOnly && (stream->mode & (SM_DIRECT_LOCK | SM_SYSTEM_COPY))) usage = D3DUSAGE_WRITEONLY;
      stream->mode &= ~uint32_t(SM_DEFAULT_POOL);
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    HRESULT hr = g_pD3DDevice ? g_pD3DDevice->CreateVertexBuffer(size, usage, 0, pool, &buffer, nullptr)
                              : D3DERR_INVALIDCALL;
    // On failure dx_data stays null and the counter is unchanged.
    if (DXFailed(hr)) ThrowDeviceError("CD3DRenderer::CreateSurface(..): %s", "VBManager", 67);
    stream->dx_data = buffer;
    g_iVertexBufferBytes += size;
  }
  // Made only when the mode asks for it and none exists yet, so a restore that calls this again
  // rebuilds just the device buffer.
  if ((stream->mode & SM_SYSTEM_COPY) && !stream->sm_raw) {
    SSystemCopy copy = AllocSystemCopy(size);
    stream->sm_raw = copy.raw;
    stream->sm_data = copy.data;
    stream->sm_size = size;
    g_iSystemCopyBytes += size;
  }
}

void FreeStreamBuffer(SSurfaceStream* stream, uint32_t count) {
  const uint64_t size = StreamBufferBytes(stream->stride, count);
  if (stream->dx_data) {
    stream->dx_data->Release();
    stream->dx_data = nullptr;
    // Uses the size recomputed from `count`, matching what CreateStreamBuffer added.
    g_iVertexBufferBytes -= size;
  }
  if (stream->sm_raw) {
    FreeSystemCopy(stream->sm_raw);
    // Uses the recorded sm_size rather than recomputing it.
    g_iSystemCopyBytes -= stream->sm_size;
    stream->sm_raw = nullptr;
    stream->sm_data = nullptr;
    stream->sm_size = 0;
  }
}
