// Collision data behind a 3DA image (from header word 16 on). Kind 1 is a
// blob of octrees and collision meshes that fills the rest of the file, its
// offsets counted from the blob's first byte; kind 2 is three blocks of trees
// whose offsets are absolute positions in the file. Both are kept as owned
// bytes plus an index that validation builds; nothing is read or written
// outside the bytes, and only at positions the index holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct S3DAHeader;
namespace fs {
class file;
}

constexpr uint32_t k3DACollisionNone = 0xFFFFFFFF;

// Kind 1.
class CollisionBlob3DA {
 public:
  // Octree node: triangles of 64 bytes (surface word at 36, material index
  // at 38), eight children (node indices or k3DACollisionNone).
  struct Node {
    uint32_t offset;
    uint32_t triangles;  // offset of the triangle array
    uint32_t triangleCount;
    uint32_t children[8];
  };
  // Collision mesh: five array offsets (bytes 4-20), of which the material
  // indices (1) and the surface words (2) are 16-bit per triangle.
  struct Mesh {
    uint32_t offset;
    uint32_t arrays[5];
    uint32_t triangleCount;
  };

  CollisionBlob3DA() = default;
  explicit CollisionBlob3DA(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Nodes depth first, tree A then tree B; the roots' indices.
  const std::vector<Node>& nodes() const { return nodes_; }
  uint32_t rootA() const { return rootA_; }
  uint32_t rootB() const { return rootB_; }
  const std::vector<Mesh>& meshes() const { return meshes_; }

 private:
  friend bool Relocate3DACollision(CollisionBlob3DA& blob);
  friend bool Remap3DACollisionSurfaces(CollisionBlob3DA& blob, const uint16_t* surfaceWords, unsigned count);

  std::vector<uint8_t> bytes_;
  std::vector<Node> nodes_;
  std::vector<Mesh> meshes_;
  uint32_t rootA_ = k3DACollisionNone;
  uint32_t rootB_ = k3DACollisionNone;
};

// Validates the blob and builds its index. False when the header, a node, a
// triangle array, a mesh or one of its two 16-bit arrays lies outside the
// blob, or a node or mesh is reached twice; the index is then empty.
bool Relocate3DACollision(CollisionBlob3DA& blob);

// Per triangle of every mesh, then of tree A and tree B depth first, with
// material index m: 65535 is left alone; m < count sets the surface word to
// surfaceWords[m]; otherwise the material index becomes 0 and the result is
// false. Every triangle is handled even after a failure.
bool Remap3DACollisionSurfaces(CollisionBlob3DA& blob, const uint16_t* surfaceWords, unsigned count);

// Kind 2.
struct CollisionTreeSizes3DA {
  uint32_t sizeA = 0;
  uint32_t sizeB = 0;
  uint32_t recordCount = 0;
  uint32_t sizeC = 0;
};

class CollisionTrees3DA {
 public:
  // Tree node of 64 bytes followed by its triangles (62 bytes each).
  struct Node {
    uint32_t block;   // 0 A, 1 B, 2 C
    uint32_t offset;  // in its block
    uint32_t triangleCount;
    uint32_t firstTriangle;  // offset in the block; k3DACollisionNone without triangles
    uint32_t child;          // node index or k3DACollisionNone
    uint32_t sibling;
  };

  const std::vector<uint8_t>& block(int b) const { return blocks_[b]; }
  const std::vector<Node>& nodes() const { return nodes_; }
  uint32_t rootA() const { return rootA_; }
  uint32_t rootB() const { return rootB_; }
  // The tree root of each block-C record.
  const std::vector<uint32_t>& records() const { return records_; }
  bool Empty() const { return nodes_.empty() && records_.empty(); }
  // Replaces the blocks (as Load3DACollision reads them) and drops the index.
  void SetBlocks(std::vector<uint8_t> a, std::vector<uint8_t> b, std::vector<uint8_t> c);

 private:
  friend bool Load3DACollision(CollisionTrees3DA* object, fs::file& file);
  friend bool Relocate3DACollisionTrees(CollisionTrees3DA* object, const CollisionTreeSizes3DA& sizes,
                                        uint32_t position);
  friend void Free3DACollision(CollisionTrees3DA* object);
  void ClearIndex();

  std::vector<uint8_t> blocks_[3];
  std::vector<Node> nodes_;
  std::vector<uint32_t> records_;
  uint32_t rootA_ = k3DACollisionNone;
  uint32_t rootB_ = k3DACollisionNone;
};

// Reads the 16-byte header {size A, size B, record count, size C} and the
// blocks from the file's current position, then relocates. A read past the
// file's end (block sizes included, checked before allocating) throws
// fs::file_exception code 1. False when the trees do not validate.
bool Load3DACollision(CollisionTrees3DA* object, fs::file& file);

// Validates the trees of the object's blocks, for a section that began at
// file offset `position`, and resets each triangle index 65535 to 0. False
// when a node or its triangles lie outside its block, a child, sibling or
// record lies outside its block, the records have no room in block C, or a
// node is reached twice; the index is then empty.
bool Relocate3DACollisionTrees(CollisionTrees3DA* object, const CollisionTreeSizes3DA& sizes, uint32_t position);

void Free3DACollision(CollisionTrees3DA* object);

// The collision data of one model.
struct Collision3DA {
  uint32_t kind = 0;
  CollisionBlob3DA blob;
  CollisionTrees3DA trees;
};

// Logs "Mesh: <model>. Broken collision data. Please reexport."
void Log3DABrokenCollision(const char* modelName);

// Reads the section that header word 15 names from header word 16 of the
// file on. Null without one, and, after the broken-data line, for a section
// that does not validate. Read faults of kind 2 throw fs::file_exception.
std::shared_ptr<Collision3DA> Read3DACollision(fs::file& file, const S3DAHeader& header, const char* modelName);
