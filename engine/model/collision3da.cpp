// Validation, relocation and surface remapping of 3DA collision data.
#include "engine/model/collision3da.h"

#include <unordered_set>

#include "engine/base/byte_view.h"
#include "engine/model/image3da.h"
#include "shared/file/file.h"
#include "shared/log/log.h"

namespace {

// Kind-1 header words: tree A root, tree B root, first mesh offset, mesh count.
constexpr uint32_t kBlobHeaderSize = 16;
constexpr uint32_t kOctreeNodeSize = 64;
constexpr uint32_t kOctreeTriangleSize = 64;
constexpr uint32_t kMeshSize = 36;
constexpr uint32_t kTreeNodeSize = 64;
constexpr uint32_t kTreeTriangleSize = 62;
constexpr uint32_t kRecordSize = 12;
constexpr uint16_t kNoMaterial = 0xFFFF;

// Little-endian read with no bounds check; positions come from the validated index.
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Builds the kind-1 index. Every triangle a node or mesh names counts towards
// a budget of one per blob byte, so shared arrays cannot multiply the work
// without bound.
class BlobIndexer {
 public:
  // The budget starts at the blob size, so all nodes and meshes together may name at most
  // bytes.size() triangles.
  explicit BlobIndexer(const std::vector<uint8_t>& bytes)
      : bytes_(bytes), view_(bytes.data(), bytes.size()), budget_(bytes.size()) {}

  // Adds the tree under `root` depth first; its index in *root. False when broken.
  bool Tree(uint32_t offset, std::vector<CollisionBlob3DA::Node>* nodes, uint32_t* root) {
    // Offset 0 means no tree; the root stays k3DACollisionNone.
    if (offset == 0) return true;
    // Pending children: (parent index, slot, offset), last in first out.
    struct Pending {
      uint32_t parent;
      int slot;
      uint32_t offset;
    };
    // An explicit stack keeps depth limited by memory rather than by the call stack.
    std::vector<Pending> stack = {{k3DACollisionNone, 0, offset}};
    while (!stack.empty()) {
      const Pending p = stack.back();
      stack.pop_back();
      // seen_ lives as long as the indexer, so a cycle, or a node reachable from both tree A and
      // tree B, fails validation.
      if (!view_.Has(p.offset, kOctreeNodeSize) || !seen_.insert(p.offset).second) return false;
      CollisionBlob3DA::Node node;
      node.offset = p.offset;
      // Node layout: triangle array offset at 24, count at 28, eight child offsets from 32 to 60.
      node.triangles = view_.U32At(p.offset + 24);
      node.triangleCount = view_.U32At(p.offset + 28);
      if (!Triangles(node.triangles, node.triangleCount, kOctreeTriangleSize)) return false;
      const uint32_t index = static_cast<uint32_t>(nodes->size());
      for (int c = 0; c < 8; ++c) node.children[c] = k3DACollisionNone;
      nodes->push_back(node);
      // The parent is kept as an index rather than a pointer, because push_back may reallocate
      // nodes.
      if (p.parent == k3DACollisionNone) {
        *root = index;
      } else {
        (*nodes)[p.parent].children[p.slot] = index;
      }
      // Children are pushed in reverse so slot 0 pops first, giving depth-first order by slot; for
      // example, with children in slots 2 and 5, slot 5 is pushed first and slot 2 is handled
      // next.
      for (int c = 7; c >= 0; --c) {
        const uint32_t child = view_.U32At(p.offset + 32 + 4 * size_t(c));
        if (child != 0) stack.push_back({index, c, child});
      }
    }
    return true;
  }

  bool Meshes(uint32_t first, uint32_t count, std::vector<CollisionBlob3DA::Mesh>* meshes) {
    if (first == 0) return true;
    // Distinct meshes occupy distinct 36-byte spans, so a count above size / 36 cannot be valid;
    // for example, a 360-byte blob allows 10.
    if (count > bytes_.size() / kMeshSize) return false;
    std::unordered_set<uint32_t> seen;
    uint32_t at = first;
    for (uint32_t i = 0; i < count; ++i) {
      // Meshes form a chain through the word at 32; a repeated offset means a loop.
      if (!view_.Has(at, kMeshSize) || !seen.insert(at).second) return false;
      CollisionBlob3DA::Mesh mesh;
      mesh.offset = at;
      for (int a = 0; a < 5; ++a) mesh.arrays[a] = view_.U32At(at + 4 + 4 * size_t(a));
      mesh.triangleCount = view_.U32At(at + 24);
      // Only arrays 1 and 2 are range-checked, since they are the only ones
      // Remap3DACollisionSurfaces touches.
      if (!Spend(mesh.triangleCount) || !view_.Has(mesh.arrays[1], uint64_t{mesh.triangleCount} * 2) ||
          !view_.Has(mesh.arrays[2], uint64_t{mesh.triangleCount} * 2)) {
        return false;
      }
      meshes->push_back(mesh);
      at = view_.U32At(at + 32);
    }
    return true;
  }

 private:
  bool Spend(uint64_t triangles) {
    if (triangles > budget_) return false;
    budget_ -= triangles;
    return true;
  }

  bool Triangles(uint32_t offset, uint32_t count, uint32_t size) {
    if (count == 0) return true;
    // A non-empty array at offset 0 is rejected, because 0 stands for no array.
    return offset != 0 && Spend(count) && view_.Has(offset, uint64_t{count} * size);
  }

  const std::vector<uint8_t>& bytes_;
  const ByteView view_;
  uint64_t budget_;
  std::unordered_set<uint32_t> seen_;
};

// Builds the kind-2 index of one block whose stored offsets are file
// positions from `base` on.
class TreeIndexer {
 public:
  // Each block gets its own budget equal to its size; seen is shared across the blocks' indexers.
  TreeIndexer(uint32_t block, const std::vector<uint8_t>& bytes, uint64_t base,
              std::vector<CollisionTrees3DA::Node>* nodes, std::unordered_set<uint64_t>* seen)
      : block_(block), view_(bytes.data(), bytes.size()), base_(base), budget_(bytes.size()), nodes_(nodes),
        seen_(seen) {}

  // The block offset of a stored position, or false when it lies before the block.
  bool Local(uint32_t stored, uint32_t* local) const {
    // Stored values are absolute file positions; for example, base 116 and stored 180 give local
    // 64. The block's end itself passes here, and Has then rejects it.
    if (stored < base_ || stored - base_ > view_.size()) return false;
    *local = static_cast<uint32_t>(stored - base_);
    return true;
  }

  bool Has(uint32_t local, uint32_t length) const { return view_.Has(local, length); }
  uint32_t U32At(uint32_t local) const { return view_.U32At(local); }

  // Adds the tree whose first node is at `local`; its index in *root.
  bool Tree(uint32_t local, uint32_t* root) {
    struct Pending {
      uint32_t from;  // node that links here, or none for the root
      bool asChild;
      uint32_t local;
    };
    std::vector<Pending> stack = {{k3DACollisionNone, false, local}};
    while (!stack.empty()) {
      const Pending p = stack.back();
      stack.pop_back();
      // The key joins block and offset, so equal offsets in different blocks stay distinct.
      const uint64_t key = uint64_t{block_} << 32 | p.local;
      if (!view_.Has(p.local, kTreeNodeSize) || !seen_->insert(key).second) return false;
      CollisionTrees3DA::Node node;
      node.block = block_;
      node.offset = p.local;
      // Only the low 16 bits of the word at 24 are the triangle count.
      node.triangleCount = view_.U32At(p.local + 24) & 0xFFFF;
      node.firstTriangle = k3DACollisionNone;
      node.child = k3DACollisionNone;
      node.sibling = k3DACollisionNone;
      if (node.triangleCount != 0) {
        if (node.triangleCount > budget_) return false;
        budget_ -= node.triangleCount;
        // A node's triangles follow it directly.
        node.firstTriangle = p.local + kTreeNodeSize;
        if (!view_.Has(node.firstTriangle, uint64_t{node.triangleCount} * kTreeTriangleSize)) return false;
      }
      const uint32_t index = static_cast<uint32_t>(nodes_->size());
      nodes_->push_back(node);
      if (p.from == k3DACollisionNone) {
        *root = index;
      } else if (p.asChild) {
        (*nodes_)[p.from].child = index;
      } else {
        (*nodes_)[p.from].sibling = index;
      }
      // The sibling is pushed before the child, so the child's subtree is indexed before the
      // sibling.
      uint32_t target = 0;
      const uint32_t sibling = view_.U32At(p.local + 32);
      if (sibling != 0) {
        if (!Local(sibling, &target)) return false;
        stack.push_back({index, false, target});
      }
      const uint32_t child = view_.U32At(p.local + 28);
      if (child != 0) {
        if (!Local(child, &target)) return false;
        stack.push_back({index, true, target});
      }
    }
    return true;
  }

 private:
  const uint32_t block_;
  const ByteView view_;
  const uint64_t base_;
  uint64_t budget_;
  std::vector<CollisionTrees3DA::Node>* nodes_;
  std::unordered_set<uint64_t>* seen_;
};

}  // namespace

// The index is cleared first, so a failure leaves nothing stale.
bool Relocate3DACollision(CollisionBlob3DA& blob) {
  blob.nodes_.clear();
  blob.meshes_.clear();
  blob.rootA_ = blob.rootB_ = k3DACollisionNone;
  const ByteView view(blob.bytes_.data(), blob.bytes_.size());
  bool ok = view.Has(0, kBlobHeaderSize);
  if (ok) {
    BlobIndexer indexer(blob.bytes_);
    // Both trees and the meshes share one indexer, and so one budget and one seen set.
    ok = indexer.Tree(view.U32At(0), &blob.nodes_, &blob.rootA_) &&
         indexer.Tree(view.U32At(4), &blob.nodes_, &blob.rootB_) &&
         indexer.Meshes(view.U32At(8), view.U32At(12), &blob.meshes_);
  }
  if (!ok) {
    blob.nodes_.clear();
    blob.meshes_.clear();
    blob.rootA_ = blob.rootB_ = k3DACollisionNone;
  }
  return ok;
}

bool Remap3DACollisionSurfaces(CollisionBlob3DA& blob, const uint16_t* surfaceWords, unsigned count) {
  std::vector<uint8_t>& bytes = blob.bytes_;
  bool ok = true;
  for (const CollisionBlob3DA::Mesh& mesh : blob.meshes_) {
    for (uint32_t k = 0; k < mesh.triangleCount; ++k) {
      // The material index is at arrays[1] + 2k; the surface word goes to arrays[2] + 2k.
      const size_t material = mesh.arrays[1] + 2 * size_t{k};
      const uint16_t m = U16At(bytes, material);
      if (m == kNoMaterial) continue;
      // An index at or beyond count is overwritten with 0 and the surface word is left unchanged.
      if (m < count) {
        PutU16(bytes, mesh.arrays[2] + 2 * size_t{k}, surfaceWords[m]);
      } else {
        PutU16(bytes, material, 0);
        ok = false;
      }
    }
  }
  // The nodes are stored depth first, tree A before tree B.
  for (const CollisionBlob3DA::Node& node : blob.nodes_) {
    for (uint32_t k = 0; k < node.triangleCount; ++k) {
      const size_t triangle = node.triangles + size_t{k} * kOctreeTriangleSize;
      // Octree triangles keep the material index at byte 38 and the surface word at byte 36.
      const uint16_t m = U16At(bytes, triangle + 38);
      if (m == kNoMaterial) continue;
      if (m < count) {
        PutU16(bytes, triangle + 36, surfaceWords[m]);
      } else {
        PutU16(bytes, triangle + 38, 0);
        ok = false;
      }
    }
  }
  return ok;
}

void CollisionTrees3DA::ClearIndex() {
  nodes_.clear();
  records_.clear();
  rootA_ = rootB_ = k3DACollisionNone;
}

void CollisionTrees3DA::SetBlocks(std::vector<uint8_t> a, std::vector<uint8_t> b, std::vector<uint8_t> c) {
  blocks_[0] = std::move(a);
  blocks_[1] = std::move(b);
  blocks_[2] = std::move(c);
  ClearIndex();
}

bool Relocate3DACollisionTrees(CollisionTrees3DA* object, const CollisionTreeSizes3DA& sizes, uint32_t position) {
  object->ClearIndex();
  std::unordered_set<uint64_t> seen;
  // position + 16 skips the header, and each block starts where the previous one ends; for
  // example, position 100 and sizeA 200 give bases 116, 316 and 316 + sizeB.
  const uint64_t baseA = uint64_t{position} + 16;
  const uint64_t bases[3] = {baseA, baseA + sizes.sizeA, baseA + sizes.sizeA + sizes.sizeB};
  bool ok = true;
  // An empty block is skipped and its root stays k3DACollisionNone; a tree always starts at local
  // 0.
  if (!object->blocks_[0].empty()) {
    ok = TreeIndexer(0, object->blocks_[0], bases[0], &object->nodes_, &seen).Tree(0, &object->rootA_);
  }
  if (ok && !object->blocks_[1].empty()) {
    ok = TreeIndexer(1, object->blocks_[1], bases[1], &object->nodes_, &seen).Tree(0, &object->rootB_);
  }
  if (ok && sizes.recordCount != 0) {
    TreeIndexer c(2, object->blocks_[2], bases[2], &object->nodes_, &seen);
    // The 64-bit product cannot overflow, and all records must fit in block C before the walk.
    ok = uint64_t{sizes.recordCount} * kRecordSize <= object->blocks_[2].size();
    // Records form a chain from local 0: the tree position is at +4 and the next record at +8.
    uint32_t record = 0;
    for (uint32_t r = 0; ok && r < sizes.recordCount; ++r) {
      ok = c.Has(record, kRecordSize);
      if (!ok) break;
      uint32_t root = k3DACollisionNone;
      const uint32_t stored = c.U32At(record + 4);
      uint32_t local = 0;
      // A record without a tree keeps no root.
      if (stored != 0) ok = c.Local(stored, &local) && c.Tree(local, &root);
      object->records_.push_back(root);
      // The link is followed only when another record is needed, so the last record's link is
      // never checked.
      if (ok && r + 1 < sizes.recordCount) ok = c.Local(c.U32At(record + 8), &record);
    }
  }
  if (!ok) {
    object->ClearIndex();
    return false;
  }
  // Runs only after full validation, on triangles the index holds: each word at byte 60 equal to
  // 65535 becomes 0.
  for (const CollisionTrees3DA::Node& node : object->nodes_) {
    std::vector<uint8_t>& bytes = object->blocks_[node.block];
    for (uint32_t t = 0; t < node.triangleCount; ++t) {
      const size_t at = node.firstTriangle + size_t{t} * kTreeTriangleSize + 60;
      if (U16At(bytes, at) == 0xFFFF) PutU16(bytes, at, 0);
    }
  }
  return true;
}

bool Load3DACollision(CollisionTrees3DA* object, fs::file& file) {
  // The position before the header is the base that Relocate3DACollisionTrees adds 16 to.
  const int position = file.Tell();
  uint8_t header[16];
  file.Read(header, sizeof header);
  const ByteView view(header, sizeof header);
  CollisionTreeSizes3DA sizes;
  sizes.sizeA = view.U32At(0);
  sizes.sizeB = view.U32At(4);
  sizes.recordCount = view.U32At(8);
  sizes.sizeC = view.U32At(12);
  const uint64_t rest = static_cast<uint64_t>(file.GetLength() - file.Tell());
  // sizeC counts only when there are records, just as in lengths below.
  const uint64_t needed = uint64_t{sizes.sizeA} + sizes.sizeB + (sizes.recordCount != 0 ? sizes.sizeC : 0);
  // The check comes before any resize, so a huge declared size cannot trigger an allocation.
  if (needed > rest) throw fs::file_exception(1);
  std::vector<uint8_t> blocks[3];
  const uint32_t lengths[3] = {sizes.sizeA, sizes.sizeB, sizes.recordCount != 0 ? sizes.sizeC : 0};
  for (int b = 0; b < 3; ++b) {
    if (lengths[b] == 0) continue;
    blocks[b].resize(lengths[b]);
    file.Read(blocks[b].data(), static_cast<int>(lengths[b]));
  }
  // SetBlocks also clears the index, which Relocate3DACollisionTrees then rebuilds.
  object->SetBlocks(std::move(blocks[0]), std::move(blocks[1]), std::move(blocks[2]));
  return Relocate3DACollisionTrees(object, sizes, static_cast<uint32_t>(position));
}

void Free3DACollision(CollisionTrees3DA* object) {
  // Swapping in empty vectors frees the bytes and clears the index.
  object->SetBlocks({}, {}, {});
}

void Log3DABrokenCollision(const char* modelName) {
  Log_Printf("Mesh: %s. Broken collision data. Please reexport.\n", modelName ? modelName : "");
}

std::shared_ptr<Collision3DA> Read3DACollision(fs::file& file, const S3DAHeader& header, const char* modelName) {
  const uint32_t kind = header.CollisionKind();
  // Kind 0 returns null without touching the file.
  if (kind == 0) return nullptr;
  auto collision = std::make_shared<Collision3DA>();
  collision->kind = kind;
  // The section starts right after the image, at header.imageSize.
  file.Seek(static_cast<int>(header.imageSize), 0);
  bool ok = false;
  if (kind == 1) {
    // Kind 1 takes the rest of the file; a negative length gives an empty blob, which then fails
    // the header check.
    const int length = file.GetLength() - static_cast<int>(header.imageSize);
    std::vector<uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    if (!bytes.empty()) file.Read(bytes.data(), length);
    collision->blob = CollisionBlob3DA(std::move(bytes));
    ok = Relocate3DACollision(collision->blob);
  } else {
    ok = Load3DACollision(&collision->trees, file);
  }
  if (!ok) {
    Log3DABrokenCollision(modelName);
    return nullptr;
  }
  return collision;
}
