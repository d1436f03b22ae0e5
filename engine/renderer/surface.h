// Surface records: the memory modes of streams and index data, the creation
// flags, the stream and index records and the surface itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/renderer/stream_usage.h"
#include "platform/d3d9/d3d9.h"

// Memory mode bits of a stream or of index data.
enum : uint32_t {
  SM_DYNAMIC = 0x1,
  SM_DIRECT_LOCK = 0x2,
  SM_SYSTEM_COPY = 0x100,
  SM_DEVICE_BUFFER = 0x200,
  SM_DEFAULT_POOL = 0x400,
  SM_BANKED = 0x800,
};

// Surface creation flags.
enum : uint32_t {
  r_CS_BANKED = 0x1,
  r_CS_VERTEX_BLENDING = 0x20000,
  r_CS_VERTEX_MORPHING = 0x40000,
  r_CS_VERTEX_MORPHING_HW = 0x80000,
  r_CS_LIGHTMAPPED = 0x100000,
  r_CS_DYNAMIC = 0x200000,
  r_CS_SOFTWARE_EXPAND = 0x400000,
  r_CS_SYSTEM_ONLY = 0x800000,
};

// A system-memory block: the allocation, its 16-byte-aligned data, the size.
struct SSystemCopy {
  void* raw = nullptr;
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

struct SSurfaceStream {
  IDirect3DVertexBuffer9* dx_data = nullptr;
  void* sm_raw = nullptr;
  uint8_t* sm_data = nullptr;
  uint32_t sm_size = 0;
  uint32_t stride = 0;
  uint32_t mode = 0;
  int32_t semantic = -1;
  int32_t usage_index = 0;
  uint8_t ffp_ok = 0;
  uint8_t read_locked = 0;
};

struct SIndexData {
  IDirect3DIndexBuffer9* dx_data = nullptr;
  uint16_t* sm_data = nullptr;
  void* sm_raw = nullptr;
  uint32_t base_index = 0;
  uint8_t read_locked = 0;
  uint32_t num_list_indices = 0;
  uint32_t num_strip_indices = 0;
  uint32_t mode = 0;
  uint32_t draw_list_count = 0;
  uint32_t draw_strip_count = 0;
  uint32_t first_list_index = 0;
};

struct SDeclaration;
struct SVertexBank;

// Interleaved layout of a dynamic surface: the stride and the byte offset of
// each attribute it knows, -1 where the layout has none.
struct SDynamicLayout {
  uint32_t stride = 0;
  int position[3] = {-1, -1, -1};          // FLOAT2, FLOAT3, FLOAT4
  int normal = -1;                         // FLOAT3
  int tangent = -1;                        // FLOAT3
  int texcoord[3][8];                      // FLOAT2, FLOAT3, FLOAT4 by usage index
  int color[2][2] = {{-1, -1}, {-1, -1}};  // [D3DCOLOR, FLOAT4][index 0, any other]

  SDynamicLayout();
  explicit SDynamicLayout(const SStreamElement* elements);
};

class CSurface {
 public:
  SSurfaceStream* streams = nullptr;
  uint32_t num_streams = 0;
  uint32_t base_vertex = 0;
  uint32_t num_vertices = 0;
  SVertexBank* bank = nullptr;
  SIndexData indices;
  uint32_t flags = 0;
  SDeclaration* decl = nullptr;
  SDynamicLayout layout;
  CSurface* morph_target = nullptr;
  uint8_t morph_dirty = 0;

  // Index locks: `count` indices from `first` of the list part or of the
  // strip part behind it. Null (and a log line) for a range beyond the part
  // or data that has neither buffer nor system copy; throws CEngineException
  // for a refused read lock or a device failure.
  uint16_t* LockTriListIndices(uint32_t first, uint32_t count, bool setDrawCount, bool read);
  uint16_t* LockTriStripIndices(uint32_t first, uint32_t count, bool setDrawCount, bool read);
  // Unlocks, uploading the system copy of all indices after a write lock.
  void UnlockIndices();
  // Stride of the first stream of `semantic`, 0 for none.
  uint32_t GetStreamStride(int semantic) const;

 private:
  uint16_t* LockIndexPart(const char* name, uint32_t partStart, uint32_t partCount, uint32_t first,
                          uint32_t count, bool read, DWORD dynamicFlags);
};

struct SMaterial;

// What CreateSurface fills: the surface and its instanced variant with
// their materials; null entries where a slot was not made.
struct SMBundle {
  CSurface* surface = nullptr;
  CSurface* instanced_surface = nullptr;
  SMaterial* material = nullptr;
  SMaterial* instanced_material = nullptr;
};

// "dir/wall.mat" -> "dir/wallInst.mat"; a name without '.' gets "Inst.mat".
std::string InstancedMaterialName(const char* name);

// Byte sizes of an element type 0-18; 0 outside.
uint32_t GetDeclTypeSize(int type);
// True for the elements the fixed-function pipeline reads: position, normal
// and colour at index 0, texture coordinates at any index.
bool IsFixedFunctionStream(int usage, int usageIndex);
// A stream's semantic, usage index and fixed-function flag from its element.
void SetStreamIdentity(SSurfaceStream* stream, const SStreamElement& element);
// The identity above plus the element's memory mode and its type's stride.
void SetStreamFromElement(SSurfaceStream* stream, const SStreamElement& element);

// Allocates a zero-filled, 16-byte-aligned block of `size` bytes
// (std::bad_alloc on failure) and frees one.
SSystemCopy AllocSystemCopy(uint32_t size);
void FreeSystemCopy(void* raw);

// Bytes held by surfaces in device vertex buffers and in system copies.
extern int64_t g_iVertexBufferBytes;
extern int64_t g_iSystemCopyBytes;

// Throws CEngineException with `format` given the last device error text.
[[noreturn]] void ThrowDeviceError(const char* format, const char* file, int line);

// `count` rounded up to a multiple of 4, and the bytes of a stream buffer of
// that many vertices of `stride` bytes; 64-bit, so no count wraps.
uint64_t RoundVertexCount(uint64_t count);
uint64_t StreamBufferBytes(uint32_t stride, uint64_t count);
// Whether buffers of `count` vertices of every element of the list (ended by
// its end record) fit the 32-bit sizes of the device and of the surface.
bool VertexCountFits(const SStreamElement* elements, uint64_t count);
// Throws the buffer-creation failure for a vertex count that does not fit.
[[noreturn]] void ThrowVertexCount(uint64_t count, const char* file, int line);

// Creates the device buffer and the system copy the stream's mode asks for
// and does not have yet, for `count` vertices rounded up to 4. Dynamic
// buffers go to the default pool (SM_DEFAULT_POOL set), others to the
// managed pool (cleared). Throws CEngineException when the device refuses
// or the size does not fit 32 bits.
void CreateStreamBuffer(SSurfaceStream* stream, uint32_t count, bool writeOnly);
// Releases the stream's device buffer and system copy made for `count`
// vertices, taking back from the byte counters what was added.
void FreeStreamBuffer(SSurfaceStream* stream, uint32_t count);
