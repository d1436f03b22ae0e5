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

// Where a read-ahead puts a file's bytes: chunks that keep what was read in
// place until the next Reset, so that records are used where they lie. The
// chunks stay for the next file.
class LightmapReadStore {
 public:
  static constexpr size_t kChunkBytes = size_t{1} << 20;

  explicit LightmapReadStore(size_t chunkBytes = kChunkBytes) : chunkBytes_(chunkBytes) {}

  // Forgets the bytes; the chunks are kept.
  void Reset() { next_ = 0; }
  // Frees the chunks.
  void Release();

 private:
  friend class LightmapFileReader;
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
  };
  // A chunk of at least `bytes` (no less than the chunk size) not in use
  // since the last Reset; null when it cannot be had.
  Chunk* Next(size_t bytes);

  size_t chunkBytes_;
  std::vector<Chunk> chunks_;
  size_t next_ = 0;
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
  // store, valid until the store's next Reset; null as Read fails.
  uint8_t* Take(uint64_t bytes);

  // While one lives, reads take the file's bytes in large blocks into the
  // store (Reset first); at its end the file stands at the next byte not
  // read, as if read piece by piece.
  class ReadAhead {
   public:
    ReadAhead(LightmapFileReader& in, LightmapReadStore& store);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

   private:
    LightmapFileReader& in_;
    bool active_ = false;
  };

 private:
  // Makes the next `bytes` bytes lie in one chunk; false on a short read.
  bool Fill(size_t bytes);

  FILE* file_;
  uint64_t left_ = 0;
  // Read-ahead: chunk_[at_, end_) are the next bytes, size_ the chunk's
  // size; position_ the file offset of the next byte not read.
  LightmapReadStore* store_ = nullptr;
  uint8_t* chunk_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
  size_t end_ = 0;
  long position_ = 0;
};

// The rest of a block after its name: sub-meshes into `node` (which owns
// their bytes through its views) and the patches as stored, their faces one
// after another in `faces` and their texels in `store`. False on a short
// read, a count the bytes left cannot hold, a sub-mesh count of 0 and a patch
// side of 0.
bool ReadLightmapSubMeshes(LightmapFileReader& in, S3DANode* node);
bool ReadLightmapPatches(LightmapFileReader& in, LightmapReadStore& store, std::vector<SLightmapPatch>* patches,
                         std::vector<uint16_t>* faces);
