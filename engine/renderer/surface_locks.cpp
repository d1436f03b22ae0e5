/*
 * Gives the CPU pointers into a surface's vertex streams and its index buffer, then pushes the
 * edits back to the device buffers. A stream without SM_DIRECT_LOCK hands out a pointer into its
 * system copy sm_data. Its unlock then copies the surface's whole range into the device buffer
 * dx_data, unless the lock was a read. A stream with SM_DIRECT_LOCK locks dx_data itself, and its
 * unlock only unlocks it. Each lock stores read_locked, which the next unlock of that stream
 * reads; the index buffer holds the list part first and the strip part right after it.
 */
#include <cstdio>
#include <cstring>

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace {

// Returns the first stream that matches both semantic and usage index; it returns null when the
// surface or its stream array is null.
SSurfaceStream* FindStream(CSurface* surface, int semantic, int usageIndex) {
  if (!surface || !surface->streams) return nullptr;
  for (uint32_t i = 0; i < surface->num_streams; ++i)
    if (surface->streams[i].semantic == semantic && surface->streams[i].usage_index == usageIndex)
      return &surface->streams[i];
  return nullptr;
}

// With no renderer this is true, so a read lock of a non-dynamic direct stream is then refused.
bool WriteOnlyStreams() { return !g_pRenderer || g_pRenderer->m_bWriteOnlyStreams; }

const char kVertexReadRefused[] =
    "CSurface::LockSurface(..): cannot lock stream to read. Write only flag set!";

}  // namespace

void* CD3DRenderer::LockSurface(CSurface* surface, int semantic, int usageIndex, int vertexCount,
                                uint32_t firstVertex, bool read) {
  SSurfaceStream* stream = FindStream(surface, semantic, usageIndex);
  if (!stream || (!stream->dx_data && !stream->sm_data)) return nullptr;
  // Below 0: every vertex from `firstVertex` on.
  const uint64_t count =
      vertexCount < 0 ? (firstVertex <= surface->num_vertices ? surface->num_vertices - firstVertex : 0)
                      : uint64_t(vertexCount);
  // The sum is taken in 64 bits so it cannot wrap. With 100 vertices, firstVertex 90 and
  // vertexCount 20 give 110 and the lock is refused, while vertexCount -1 gives a count of 10. A
  // firstVertex past the end with vertexCount -1 gives a count of 0 and still fails here.
  if (uint64_t(firstVertex) + count > surface->num_vertices) {
    Log_Printf("CSurface::LockSurface(..): vertices %u..%llu beyond the surface's %u\n", firstVertex,
               static_cast<unsigned long long>(firstVertex + count), surface->num_vertices);
    return nullptr;
  }
  if (semantic == SS_VMORPH) surface->morph_dirty = 1;
  stream->read_locked = read;
  // Byte offset from the buffer start, computed in 32 bits: base_vertex 10, firstVertex 5 and
  // stride 32 give 480.
  const uint32_t offset = (surface->base_vertex + firstVertex) * stream->stride;
  // The system copy has the same byte layout as the device buffer, so the same offset applies to
  // both.
  if (!(stream->mode & SM_DIRECT_LOCK)) return stream->sm_data ? stream->sm_data + offset : nullptr;

  DWORD flags = D3DLOCK_NOSYSLOCK;
  // A dynamic buffer is always locked with discard, so any read lock of one is refused; other
  // buffers refuse reads only when write-only streams are set.
  if (stream->mode & SM_DYNAMIC) {
    if (read) throw CEngineException(kVertexReadRefused, "RD3DSurfaces", 1552);
    flags |= D3DLOCK_DISCARD;
  } else if (read && WriteOnlyStreams()) {
    throw CEngineException(kVertexReadRefused, "RD3DSurfaces", 1582);
  }
  // This check comes after the read checks, so a refused read throws even when there is no device
  // buffer.
  if (!stream->dx_data) return nullptr;
  void* data = nullptr;
  if (DXFailed(stream->dx_data->Lock(offset, uint32_t(count) * stream->stride, &data, flags)))
    ThrowDeviceError("CSurface::LockSurface(..): %s", "RD3DSurfaces", 1590);
  return data;
}

void CD3DRenderer::UnlockSurface(CSurface* surface, int semantic, int usageIndex) {
  SSurfaceStream* stream = FindStream(surface, semantic, usageIndex);
  if (!stream) return;
  if (stream->mode & SM_DIRECT_LOCK) {
    if (stream->dx_data && DXFailed(stream->dx_data->Unlock()))
      ThrowDeviceError("CSurface::Unlock(..): %s", "RD3DSurfaces", 1610);
    return;
  }
  // A stream that says dynamic but has no buffer uploads nothing either.
  if (stream->read_locked || !stream->dx_data || !stream->sm_data) return;
  // The upload covers every vertex of the surface, not only the locked range: base_vertex 10, 100
  // vertices and stride 32 send 3200 bytes starting at byte 320.
  const uint32_t offset = surface->base_vertex * stream->stride;
  const uint32_t size = surface->num_vertices * stream->stride;
  const DWORD flags = (stream->mode & SM_DYNAMIC) ? D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD : D3DLOCK_NOSYSLOCK;
  void* data = nullptr;
  if (DXFailed(stream->dx_data->Lock(offset, size, &data, flags)))
    ThrowDeviceError("CSurface::Unlock(..): %s", "RD3DSurfaces", 1620);
  std::memcpy(data, stream->sm_data + offset, size);
  if (DXFailed(stream->dx_data->Unlock())) ThrowDeviceError("CSurface::Unlock(..): %s", "RD3DSurfaces", 1624);
}

uint16_t* CSurface::LockIndexPart(const char* name, uint32_t partStart, uint32_t partCount, uint32_t first,
                                  uint32_t count, bool read, DWORD dynamicFlags) {
  if (uint64_t(first) + count > partCount) {
    Log_Printf("CSurface::%s(..): indices %u..%llu beyond the part's %u\n", name, first,
               static_cast<unsigned long long>(uint64_t(first) + count), partCount);
    return nullptr;
  }
  indices.read_locked = read;
  if (!(indices.mode & SM_DIRECT_LOCK))
    return indices.sm_data ? indices.sm_data + partStart + first : nullptr;
  if (read) {
    char text[160];
    std::snprintf(text, sizeof text, "CSurface::%s(..): cannot lock stream to read. Write only flag set!",
                  name);
    // The number depends only on whether partStart is zero, so a strip lock on a surface with no
    // list indices reports the list lock's number.
    throw CEngineException(text, "Surface", partStart ? 105 : 59);
  }
  if (!indices.dx_data) return nullptr;
  const DWORD flags = (indices.mode & SM_DYNAMIC) ? dynamicFlags : 0;
  void* data = nullptr;
  if (DXFailed(
          indices.dx_data->Lock((indices.base_index + partStart + first) * 2, count * 2, &data, flags))) {
    char format[80];
    std::snprintf(format, sizeof format, "CSurface::%s(..): %%s", name);
    ThrowDeviceError(format, "Surface", partStart ? 119 : 75);
  }
  return static_cast<uint16_t*>(data);
}

uint16_t* CSurface::LockTriListIndices(uint32_t first, uint32_t count, bool setDrawCount, bool read) {
  if (setDrawCount) indices.draw_list_count = count;
  return LockIndexPart("LockTriListIndices", 0, indices.num_list_indices, first, count, read,
                       setDrawCount ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
}

uint16_t* CSurface::LockTriStripIndices(uint32_t first, uint32_t count, bool setDrawCount, bool read) {
  if (setDrawCount) indices.draw_strip_count = count;
  return LockIndexPart("LockTriStripIndices", indices.num_list_indices, indices.num_strip_indices, first,
                       count, read, D3DLOCK_NOOVERWRITE);
}

void CSurface::UnlockIndices() {
  // A direct read lock sets read_locked and then throws before locking, so returning here also
  // skips an unlock that has no lock to match.
  if (indices.read_locked) return;
  if (indices.mode & SM_DIRECT_LOCK) {
    if (indices.dx_data && DXFailed(indices.dx_data->Unlock()))
      ThrowDeviceError("CSurface::UnlockIndices(..): %s", "Surface", 145);
    return;
  }
  if (!indices.dx_data || !indices.sm_data) return;
  // The list and strip parts go up in one lock: 60 list and 40 strip indices copy 200 bytes to
  // byte base_index * 2.
  const uint32_t total = indices.num_list_indices + indices.num_strip_indices;
  void* data = nullptr;
  if (DXFailed(indices.dx_data->Lock(indices.base_index * 2, total * 2, &data,
                                     (indices.mode & SM_DYNAMIC) ? D3DLOCK_DISCARD : 0)))
    ThrowDeviceError("CSurface::UnlockIndices(..): %s", "Surface", 162);
  std::memcpy(data, indices.sm_data, size_t(total) * 2);
  if (DXFailed(indices.dx_data->Unlock()))
    ThrowDeviceError("CSurface::UnlockIndices(..): %s", "Surface", 162);
}

// Matches on semantic alone, so the first stream with any usage index wins; returns 0 when no
// stream has the semantic.
uint32_t CSurface::GetStreamStride(int semantic) const {
  for (uint32_t i = 0; i < num_streams; ++i)
    if (streams[i].semantic == semantic) return streams[i].stride;
  return 0;
}
