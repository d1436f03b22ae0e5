// The lightmap file (".lmap"): little-endian, fields packed one after another.
//   header: object id (uint32), tag kLightmapFileTag (uint32);
//   per lightmapped node, no block count:
//     name char[32] (zero-padded), sub-mesh count (uint32, at least 1),
//     sub-meshes: material, V, I (uint32 each), V x float3 positions,
//       V x float3 normals, uv sets 0 to 3 (V x float2 each; set 3 local to
//       the vertex's patch), I x uint16 triangle-list indices;
//     patch count (uint32), patches: W, H (uint32, a one-texel border on
//       every side included), face count n (uint16), n face indices
//       (uint16), group (uint32: the sub-mesh's index in the block),
//       W x H x 3 texel bytes (blue, green, red).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "engine/renderer/lmap/lightmap_bank.h"

struct S3DANode;
struct S3DASubMesh;

constexpr uint32_t kLightmapFileTag = 0x12FE1001;
constexpr uint32_t kLightmapHeaderSize = 8;
constexpr uint32_t kLightmapNameSize = 32;

// A face of a generated patch as the writer takes it: the triangle's index in
// its sub-mesh and the border flag (1: a neighbour outside the patch, not
// stored).
struct SLightmapFileFace {
  uint16_t index = 0;
  uint16_t border = 0;
};

// A generated patch as the writer takes it.
struct SLightmapFilePatch {
  // Inner size in texels; the stored size adds the border.
  uint32_t width = 0;
  uint32_t height = 0;
  // Index of the sub-mesh of the output mesh the patch belongs to.
  uint32_t subMesh = 0;
  std::vector<SLightmapFileFace> faces;
  // (width + 2) x (height + 2) x 3 bytes, blue, green, red, border included.
  std::vector<uint8_t> texels;
};

// The buffer a read-ahead reads a file's bytes into, kept for the next file.
class LightmapReadBuffer {
 public:
  // Frees the bytes.
  void Release() {
    bytes_.reset();
    size_ = 0;
  }

 private:
  friend class LightmapFileReader;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

// Reads from the current position of a C run-time file, knowing how many
// bytes are left, so that every count is checked before anything is
// allocated.
class LightmapFileReader {
 public:
  explicit LightmapFileReader(FILE* file);

  // True when `bytes` more bytes are in the file.
  bool Fits(uint64_t bytes) const { return bytes <= left_; }
  // False, without reading, when fewer bytes are left; false on a short read.
  bool Read(void* out, uint64_t bytes);
  bool U16(uint16_t* value);
  bool U32(uint32_t* value);
  // While a read-ahead lives: the next `bytes` bytes where they lie in its
  // buffer, the caller's to change until the next read; null as Read fails.
  uint8_t* Take(uint64_t bytes);
  // While a read-ahead lives: the file offset of the next byte.
  long Offset() const { return position_; }

  // While one lives, reads take the file's bytes in large blocks into the
  // buffer; at its end the file stands at the next byte not read, as if
  // read piece by piece.
  class ReadAhead {
   public:
    ReadAhead(LightmapFileReader& in, LightmapReadBuffer& buffer);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

   private:
    LightmapFileReader& in_;
    bool active_ = false;
  };

 private:
  // Makes the next `bytes` bytes lie in the buffer; false on a short read.
  bool Fill(size_t bytes);

  FILE* file_;
  uint64_t left_ = 0;
  // Read-ahead: the buffer's bytes [at_, end_) are the next bytes; position_
  // the file offset of the next byte not read.
  LightmapReadBuffer* buffer_ = nullptr;
  size_t at_ = 0;
  size_t end_ = 0;
  long position_ = 0;
};

// The rest of a block after its name: sub-meshes into `node` (which owns
// their bytes through its views) and the patches, their faces one after
// another in `faces`; each patch is handed to `atHand` with its texels and
// storedAt, storedWidth and storedHeight set, its texels null after. False
// on a short read, a count the bytes left cannot hold, a sub-mesh count of 0
// and a patch side of 0.
bool ReadLightmapSubMeshes(LightmapFileReader& in, S3DANode* node);
bool ReadLightmapPatches(LightmapFileReader& in, LightmapReadBuffer& buffer, std::vector<SLightmapPatch>* patches,
                         std::vector<uint16_t>* faces, const std::function<void(SLightmapPatch&)>& atHand);
