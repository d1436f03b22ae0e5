// Decoding of 3DA model images into records.
#include "engine/model/image3da.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <unordered_set>

#include "engine/base/byte_view.h"
#include "shared/file/file.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/math/quaternion.h"

namespace {

// Shared by every decode: Relocate3DA accepts a header version equal to this one, and
// Set3DAProgramVersion replaces it for all later calls.
uint32_t g_programVersion = k3DAViewerVersion;

// Decoded keys may take at most this many times the image's size in all.
constexpr uint64_t kKeyBytesPerImageByte = 16;
// So may the vertices and indices the sub-meshes declare, which may share
// their stored bytes: a vertex counts as its position at least.
constexpr uint64_t kMeshBytesPerImageByte = 16;
constexpr uint64_t kBytesPerVertex = 12;

// Logs "Relocate3DA(..): <fault>" and answers false.
bool Fault(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Answers false so that callers can write "return Fault(...)" and pass the failure straight up;
// vsnprintf cuts any message longer than 255 characters.
bool Fault(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log_Printf("Relocate3DA(..): %s\n", text);
  return false;
}

// Size of one stored key by key type and dimension; 0 for none.
uint32_t StoredKeySize(uint32_t type, int dimension) {
  // Rows follow the key types TRACK_TCB to TRACK_LINEAR in order, and columns the dimensions 1, 3
  // and 4.
  static const uint32_t kSizes[3][3] = {
      {36, 60, 72},  // TCB
      {16, 40, 20},  // Bezier
      {8, 16, 20},   // linear
  };
  if (type < TRACK_TCB || type > TRACK_LINEAR) return 0;
  // Any other dimension, such as 2, gives column -1 and so size 0. For example, a linear type with
  // dimension 3 gives row 2, column 1, which is 16.
  const int column = dimension == 1 ? 0 : dimension == 3 ? 1 : dimension == 4 ? 2 : -1;
  return column < 0 ? 0 : kSizes[type - 1][column];
}

// Decodes one image. Materials must run before Nodes, because SubMesh checks each material index
// against materialCount_, which only Materials sets. The running totals and the set of seen
// sub-mesh offsets persist across all nodes, so their limits apply to the whole image.
class Decoder {
 public:
  Decoder(const Bytes3DA& bytes, uint32_t imageSize)
      : bytes_(bytes), image_(bytes->data(), imageSize), size_(imageSize) {}

  bool Materials(const S3DAHeader& header, std::vector<S3DAMaterial>* materials) {
    if (header.materialCount == 0) return true;
    // The product is widened to 64 bits so that a huge count cannot wrap around and pass the range
    // check.
    if (!image_.Has(header.materialOffset, uint64_t{header.materialCount} * k3DAMaterialSize)) {
      return Fault("material table outside the image");
    }
    materials->resize(header.materialCount);
    for (uint32_t m = 0; m < header.materialCount; ++m) {
      // Each name takes up to the first zero byte of its fixed-size slot. strnlen stops at the
      // slot's end, so an unterminated name never reads past it.
      const char* name = reinterpret_cast<const char*>(bytes_->data()) + header.materialOffset +
                         size_t{m} * k3DAMaterialSize;
      (*materials)[m].name.assign(name, strnlen(name, k3DAMaterialSize));
    }
    materialCount_ = header.materialCount;
    return true;
  }

  bool Nodes(const S3DAHeader& header, std::vector<S3DANode>* nodes) {
    // Bounds the count by how many nodes the image could hold, before resize allocates for it.
    if (header.nodeCount > size_ / k3DANodeSize) return Fault("%u nodes cannot fit the image", header.nodeCount);
    nodes->resize(header.nodeCount);
    std::unordered_set<uint32_t> seen;
    uint32_t at = header.firstNode;
    for (uint32_t n = 0; n < header.nodeCount; ++n) {
      if (!image_.Has(at, k3DANodeSize)) return Fault("node %u outside the image", n);
      // Nodes form a chain linked by offsets. A repeated offset would make the walk loop, so it
      // fails.
      if (!seen.insert(at).second) return Fault("node %u reached twice", n);
      if (!Node(n, at, &(*nodes)[n])) return false;
      // The word at offset 148 of each node gives the offset of the next node.
      at = image_.U32At(at + 148);
    }
    return true;
  }

 private:
  bool Node(uint32_t n, uint32_t at, S3DANode* node) {
    node->type = image_.U32At(at);
    const char* name = reinterpret_cast<const char*>(bytes_->data()) + at + 4;
    node->name.assign(name, strnlen(name, 32));
    for (int c = 0; c < 3; ++c) {
      node->boxA[c] = image_.F32At(at + 36 + 4 * size_t(c));
      node->boxB[c] = image_.F32At(at + 48 + 4 * size_t(c));
    }
    // Only the low 16 bits of the stored word are kept. k3DANoParent (0xFFFF) marks a root.
    node->parent = static_cast<uint16_t>(image_.U32At(at + 60) & 0xFFFF);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) node->offsetMatrix.m[r][c] = image_.F32At(at + 84 + 16 * size_t(r) + 4 * size_t(c));
    }
    if (!Track(n, "position", image_.U32At(at + 72), 3, &node->position) ||
        !Track(n, "rotation", image_.U32At(at + 76), 4, &node->rotation) ||
        !Track(n, "scale", image_.U32At(at + 80), 3, &node->scale)) {
      return false;
    }
    const uint32_t count = image_.U32At(at + 68);
    if (count == 0) return true;
    // The total counts sub-meshes across all nodes, so many small nodes cannot together exceed
    // what the image could hold.
    subMeshTotal_ += count;
    if (subMeshTotal_ > size_ / k3DASubMeshSize) return Fault("node %u: too many sub-meshes for the image", n);
    node->subMeshes.resize(count);
    uint32_t sub = image_.U32At(at + 64);
    for (uint32_t s = 0; s < count; ++s) {
      if (!image_.Has(sub, k3DASubMeshSize)) return Fault("node %u: sub-mesh %u outside the image", n, s);
      // seenSubMeshes_ is shared across nodes, so a sub-mesh reached from two nodes also fails,
      // not only a loop within one chain.
      if (!seenSubMeshes_.insert(sub).second) return Fault("node %u: sub-mesh %u reached twice", n, s);
      if (!SubMesh(n, s, sub, &node->subMeshes[s])) return false;
      sub = image_.U32At(sub + 64);
    }
    return true;
  }

  bool SubMesh(uint32_t n, uint32_t s, uint32_t at, S3DASubMesh* mesh) {
    mesh->material = image_.U32At(at);
    if (mesh->material >= materialCount_) {
      return Fault("node %u: sub-mesh %u: material %u not below the material count %u", n, s, mesh->material,
                   materialCount_);
    }
    mesh->vertexCount = image_.U32At(at + 60);
    // Exactly 0x10000 vertices passes, because indices 0 to 0xFFFF address them all.
    if (mesh->vertexCount > k3DAMaxSubMeshVertices)
      return Fault("node %u: sub-mesh %u: %u vertices, more than 16-bit indices address", n, s, mesh->vertexCount);
    // Vertices count 12 bytes each and indices 2 each. For example, 100 vertices with 30 list and
    // 0 strip indices add 1200 + 60 = 1260.
    meshBytes_ += uint64_t{mesh->vertexCount} * kBytesPerVertex +
                  (uint64_t{image_.U32At(at + 8)} + image_.U32At(at + 16)) * 2;
    if (meshBytes_ > kMeshBytesPerImageByte * size_) {
      return Fault("node %u: sub-mesh %u: vertices and indices exceed the limit", n, s);
    }
    if (!Indices(n, s, "list", image_.U32At(at + 4), image_.U32At(at + 8), mesh->vertexCount, &mesh->listIndices) ||
        !Indices(n, s, "strip", image_.U32At(at + 12), image_.U32At(at + 16), mesh->vertexCount,
                 &mesh->stripIndices)) {
      return false;
    }
    // Array offsets are not range-checked here. Each view receives the image size, and range
    // handling is left to View3DA.
    for (int a = 0; a < ARRAY3DA_COUNT; ++a) {
      mesh->arrays[a] = View3DA(bytes_, image_.U32At(at + 20 + 4 * size_t(a)), Array3DAElementSize(a),
                                mesh->vertexCount, size_, Array3DAName(a));
    }
    return true;
  }

  bool Indices(uint32_t n, uint32_t s, const char* kind, uint32_t offset, uint32_t count, uint32_t vertices,
               View3DA* view) {
    // Offset 0 means the sub-mesh has no indices of this kind, and the view stays empty. A nonzero
    // count with offset 0 is refused.
    if (offset == 0) {
      if (count != 0) return Fault("node %u: sub-mesh %u: %s indices at offset 0", n, s, kind);
      return true;
    }
    if (!image_.Has(offset, uint64_t{count} * 2)) {
      return Fault("node %u: sub-mesh %u: %s indices outside the image", n, s, kind);
    }
    const uint8_t* p = bytes_->data() + offset;
    for (uint32_t i = 0; i < count; ++i) {
      // Little-endian. For example, bytes 0x34, 0x12 give index 0x1234.
      const uint32_t index = p[2 * size_t(i)] | p[2 * size_t(i) + 1] << 8;
      if (index >= vertices) {
        return Fault("node %u: sub-mesh %u: %s index %u not below the vertex count %u", n, s, kind, index,
                     vertices);
      }
    }
    *view = View3DA(bytes_, offset, 2, count, size_);
    return true;
  }

  // Key bytes the record at `offset` would decode to; 0 when it cannot be
  // read (decoding then refuses it).
  uint64_t KeyBytes(uint32_t offset, int dimension, bool inEuler) const {
    uint32_t count = 0;
    uint32_t type = 0;
    // The record's count sits at byte 5 and its type at byte 9. A record whose words lie outside
    // the image contributes 0 here, and Create3DATrack then decides whether it is refused.
    if (!image_.ReadU32(uint64_t{offset} + 5, &count) || !image_.ReadU32(uint64_t{offset} + 9, &type)) return 0;
    if (type == TRACK_EULER) {
      // An Euler record sums its three component records, each of dimension 1. inEuler stops
      // recursion at one level, so an Euler record nested inside another counts 0.
      if (inEuler || !image_.Has(offset, 28)) return 0;
      uint64_t total = 0;
      for (int k = 0; k < 3; ++k) total += KeyBytes(image_.U32At(offset + 16 + 4 * size_t(k)), 1, true);
      return total;
    }
    // Each key counts 4 bytes on top of its stored size. For example, 10 linear keys of dimension
    // 3 give 10 × (16 + 4) = 200.
    return uint64_t{count} * (StoredKeySize(type, dimension) + 4);
  }

  bool Track(uint32_t n, const char* which, uint32_t offset, int dimension, std::unique_ptr<Track_c>* track) {
    if (offset == 0) return true;
    keyBytes_ += KeyBytes(offset, dimension, false);
    // The sum runs over every track of every node, and is checked before Create3DATrack allocates.
    // For example, a 1000-byte image allows 16000 key bytes.
    if (keyBytes_ > kKeyBytesPerImageByte * size_) return Fault("node %u: track keys exceed the limit", n);
    *track = Create3DATrack(image_, offset, dimension);
    if (!*track) return Fault("node %u: bad %s track", n, which);
    return true;
  }

  const Bytes3DA& bytes_;
  const ByteView image_;
  const uint32_t size_;
  uint32_t materialCount_ = 0;
  uint64_t subMeshTotal_ = 0;
  uint64_t keyBytes_ = 0;
  uint64_t meshBytes_ = 0;
  std::unordered_set<uint32_t> seenSubMeshes_;
};

S3DAHeader DecodeHeader(const ByteView& bytes) {
  // 17 words are 68 bytes, which is k3DAHeaderSize. Callers must make sure that many bytes exist.
  uint32_t word[17];
  for (int w = 0; w < 17; ++w) word[w] = bytes.U32At(4 * size_t(w));
  S3DAHeader h;
  h.magic = word[0];
  h.version = word[1];
  h.nodeCount = word[2];
  h.animationLength = word[3];
  h.materialOffset = word[4];
  h.materialCount = word[5];
  h.unused6 = word[6];
  h.unused7 = word[7];
  h.firstNode = word[8];
  for (int w = 9; w < 15; ++w) h.unused9[w - 9] = word[w];
  h.collisionKind = word[15];
  h.imageSize = word[16];
  return h;
}

}  // namespace

void Set3DAProgramVersion(uint32_t version) { g_programVersion = version; }

uint32_t Get3DAProgramVersion() { return g_programVersion; }

uint32_t Array3DAElementSize(int array) {
  // An index outside 0 to ARRAY3DA_COUNT - 1 gives 0.
  static const uint32_t kSizes[ARRAY3DA_COUNT] = {12, 12, 4, 12, 8, 8, 8, 8, 0, k3DABlendSize};
  return array >= 0 && array < ARRAY3DA_COUNT ? kSizes[array] : 0;
}

const char* Array3DAName(int array) {
  static const char* const kNames[ARRAY3DA_COUNT] = {"positions", "tangents", "colours",  "normals", "uv set 0",
                                                     "uv set 1",  "uv set 2", "uv set 3", "unread",  "blend records"};
  return array >= 0 && array < ARRAY3DA_COUNT ? kNames[array] : "";
}

bool Relocate3DA(Image3DA& image, uint32_t acceptedVersion) {
  // Clearing first leaves no records from an earlier decode if an early check fails.
  image.materials_.clear();
  image.nodes_.clear();
  const std::vector<uint8_t>& bytes = *image.bytes_;
  if (bytes.size() < k3DAHeaderSize) return Fault("file too short for a header (%zu bytes)", bytes.size());
  image.header_ = DecodeHeader(ByteView(bytes.data(), bytes.size()));
  const S3DAHeader& header = image.header_;
  if (header.magic != k3DAMagic) return Fault("not a 3DA file");
  // For example, with program version 519 and acceptedVersion 521, both 519 and 521 pass. With
  // acceptedVersion 0, only 519 passes.
  if (header.version != g_programVersion && (acceptedVersion == 0 || header.version != acceptedVersion)) {
    return Fault("version %u not accepted", header.version);
  }
  // The image may be shorter than the file but never longer. Bytes past imageSize are never
  // decoded here.
  if (header.imageSize < k3DAHeaderSize || header.imageSize > bytes.size()) {
    return Fault("image size %u does not fit the file (%zu bytes)", header.imageSize, bytes.size());
  }
  bool ok = false;
  try {
    Decoder decoder(image.bytes_, header.imageSize);
    ok = decoder.Materials(header, &image.materials_) && decoder.Nodes(header, &image.nodes_);
  } catch (const std::bad_alloc&) {
    // An allocation failure while decoding is reported like any other failure instead of
    // propagating.
    ok = Fault("out of memory");
  }
  if (!ok) {
    // Swapping with empty vectors frees the capacity of partly decoded records, which clear()
    // would keep.
    std::vector<S3DAMaterial>().swap(image.materials_);
    std::vector<S3DANode>().swap(image.nodes_);
  }
  return ok;
}

Matrix4 Compute3DABoneMatrix(const Image3DA& image, size_t index) {
  const std::vector<S3DANode>& nodes = image.nodes();
  std::vector<size_t> chain;
  // Walks from the node up to its root. Because every parent must be below its child, each step
  // lowers the index, so the walk always ends.
  for (size_t n = index;;) {
    if (n >= nodes.size()) throw CEngineException("CFile3DA::Initialize(..): 3da file format internal error!",
                                                  __FILE__, __LINE__);
    chain.push_back(n);
    const uint16_t parent = nodes[n].parent;
    if (parent == k3DANoParent) break;
    if (parent >= n) {
      throw CEngineException("CFile3DA::Initialize(..): 3da file format internal error!", __FILE__, __LINE__);
    }
    n = parent;
  }
  const MatrixMulFunc multiply = MatrixMulTable[MATMUL_AFFINE_AFFINE];
  Matrix4 pose = IdentityMatrix;
  // Runs from the root down, so each node's local matrix is multiplied by its parent's accumulated
  // pose.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const S3DANode& node = nodes[*it];
    Matrix4 m = IdentityMatrix;
    // A missing track leaves that part as identity.
    if (node.scale) {
      const float* s = node.scale->GetValue();
      for (int c = 0; c < 3; ++c) m.m[c][c] = s[c];
    }
    Matrix4 r = IdentityMatrix;
    if (node.rotation) {
      const float* q = node.rotation->GetValue();
      const Quaternion quaternion = {q[0], q[1], q[2], q[3]};
      quaternion.ToMatrix(&r);
    }
    Matrix4 t = IdentityMatrix;
    if (node.position) {
      const float* p = node.position->GetValue();
      t.SetTranslation(p[0], p[1], p[2]);
    }
    multiply(&m, &r, &m);  // S × R
    multiply(&m, &t, &m);  // × T
    multiply(&m, &pose, &m);  // × P
    pose = m;
  }
  return pose;
}

void Compute3DABox(const S3DANode& node, float minimum[3], float maximum[3]) {
  for (int c = 0; c < 3; ++c) {
    minimum[c] = std::min(node.boxA[c], node.boxB[c]);
    maximum[c] = std::max(node.boxA[c], node.boxB[c]);
    // For example, corners 2 and 2 give an extent of 0, which becomes 1.9995 to 2.0005.
    if (maximum[c] - minimum[c] < 0.001f) {
      const float centre = (minimum[c] + maximum[c]) * 0.5f;
      minimum[c] = centre - 0.0005f;
      maximum[c] = centre + 0.0005f;
    }
  }
}

bool Read3DAImage(fs::file& file, std::vector<uint8_t>* image) {
  // Only the bytes from the current position onward count.
  const int length = file.GetLength() - file.Tell();
  if (length < static_cast<int>(k3DAHeaderSize)) {
    Log_Printf("Read3DAImage(..): file too short for a header (%d bytes)\n", length);
    return false;
  }
  uint8_t header[k3DAHeaderSize];
  file.Read(header, k3DAHeaderSize);
  // Header word 16, at byte 64, gives the image size.
  const uint32_t size = ByteView(header, sizeof header).U32At(64);
  // Checked before resize, so the allocation never exceeds the bytes left in the file.
  if (size < k3DAHeaderSize || size > static_cast<uint32_t>(length)) {
    Log_Printf("Read3DAImage(..): image size %u does not fit the file (%d bytes)\n", size, length);
    return false;
  }
  image->resize(size);
  std::copy(header, header + k3DAHeaderSize, image->begin());
  // For a size of exactly 68, this reads 0 further bytes.
  file.Read(image->data() + k3DAHeaderSize, static_cast<int>(size - k3DAHeaderSize));
  return true;
}
