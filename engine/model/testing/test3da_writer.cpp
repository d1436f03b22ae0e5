/*
 * Builds a 3DA model file in memory. The file starts with a 68-byte header and a table of 252-byte
 * material names. Then come the 152-byte node records, each node's tracks, 68-byte sub-mesh
 * records and arrays, any tracks no node names, and the collision section chosen by the last
 * SetBlob or SetTrees call. Records get a zero-filled slot first; offsets learned later as bytes
 * are appended are written back into earlier fields with Put or PatchU32. Each placement goes into
 * layout_, which Build resets and which LinkNodes, LinkSubMeshes and tests use to find fields in
 * the built bytes.
 */
#include "engine/model/testing/test3da_writer.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Written at header offset 0 by Build.
constexpr uint32_t kMagic = 0x5F414433;

}  // namespace

// Little-endian appender with patching by offset.
class Test3DAWriter::Out {
 public:
  // Size is the offset the next appended byte will get, which is what later pointer fields store.
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  void U8(uint8_t v) { bytes.push_back(v); }
  // Low byte first: 0x1234 is appended as 34 12.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v & 0xFF));
    U8(static_cast<uint8_t>(v >> 8));
  }
  // Shifts of 0, 8, 16 and 24 bits give little-endian order: 0x11223344 is appended as 44 33 22
  // 11.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  // memcpy reads the float's bit pattern without type punning; 1.0f becomes 0x3F800000 and is
  // appended as 00 00 80 3F.
  void F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  void Fill(size_t count, uint8_t v) { bytes.insert(bytes.end(), count, v); }
  // Goes through PatchU32, so it only overwrites bytes already appended and throws out_of_range
  // for a slot not yet reserved.
  void Put(uint32_t at, uint32_t v) { PatchU32(bytes, at, v); }

  std::vector<uint8_t> bytes;
};

// Builds the stored fields for one key. With type 1 and dimension 3, the value {x,y,z} gives 5
// zeros, x y z, then 6 zeros: 14 floats. With dimension 4 it gives 5 + 4 + 8 = 17 floats. With
// type 2 and dimension 3, the value is repeated three times, giving 9 floats. Any other type, and
// type 2 with dimension 4, stores the value alone.
Test3DAWriter::Key Test3DAWriter::ValueKey(uint32_t type, int dimension, int32_t time,
                                           const std::vector<float>& value) {
  Key key{time, {}};
  std::vector<float>& f = key.fields;
  const std::vector<float> zeros(dimension, 0.0f);
  if (type == 1) {  // TCB: tension, continuity, bias, two unused floats, then the value
    f = {0, 0, 0, 0, 0};
    f.insert(f.end(), value.begin(), value.end());
    const int tail = dimension == 4 ? 8 : 2 * dimension;  // tangents, or two spare quaternions
    f.insert(f.end(), tail, 0.0f);
  } else if (type == 2 && dimension != 4) {  // Bezier: in, out, value
    for (int i = 0; i < 3; ++i) f.insert(f.end(), value.begin(), value.end());
  } else {
    f = value;
  }
  return key;
}

// Keys are stored as given, with no check that their field counts fit the type and dimension. The
// returned id is the track's index in tracks_.
int Test3DAWriter::AddTrack(uint32_t type, int dimension, const std::vector<Key>& keys) {
  tracks_.push_back(Track{type, dimension, keys, {-1, -1, -1}, {0, 1, 2}});
  return static_cast<int>(tracks_.size() - 1);
}

// The angles are ids of other tracks and are only checked when WriteTrack runs. There, a negative
// id converts to a huge size_t and throws out_of_range.
int Test3DAWriter::AddEuler(const int (&angles)[3], const uint32_t (&axes)[3]) {
  Track t{4, 4, {}, {angles[0], angles[1], angles[2]}, {axes[0], axes[1], axes[2]}};
  tracks_.push_back(t);
  return static_cast<int>(tracks_.size() - 1);
}

// Selects collision kind 1. A later SetTrees switches to kind 2, though blob_ keeps its contents.
void Test3DAWriter::SetBlob(const Blob& blob) {
  blob_ = blob;
  collisionKind_ = 1;
}

void Test3DAWriter::SetTrees(const Trees& trees) {
  trees_ = trees;
  collisionKind_ = 2;
}

// Writes a track once (Euler: its angle tracks first); returns its record offset.
uint32_t Test3DAWriter::WriteTrack(Out& out, size_t id, std::vector<uint32_t>* written) {
  // written maps an id to its record offset, with 0 meaning not yet written. No record can sit at
  // 0 because the header fills bytes 0 to 67. So a track shared by nodes or Euler tracks is
  // written once, and every reference gets that one offset.
  if (id >= tracks_.size()) throw std::out_of_range("Test3DAWriter: no such track");
  if ((*written)[id] != 0) return (*written)[id];
  const Track& t = tracks_[id];
  uint32_t at = 0;
  // The angle tracks are written first so their record offsets are known when this record is
  // appended after them.
  if (t.type == 4) {
    uint32_t angles[3];
    for (int k = 0; k < 3; ++k) angles[k] = WriteTrack(out, static_cast<size_t>(t.angles[k]), written);
    // The Euler record takes 4 + 1 + 4 + 4 + 3 bytes, then 12 for the angle offsets, 12 for the
    // axes and 16 for the quaternion (0, 0, 0, 1): 56 bytes in all.
    at = out.Size();
    out.U32(0xDEADBEEF);  // class pointer, ignored
    out.U8(0);
    out.U32(1);
    out.U32(4);
    out.Fill(3, 0);
    for (uint32_t a : angles) out.U32(a);
    for (uint32_t a : t.axes) out.U32(a);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f}) out.F32(f);
    layout_.trackKeys[id] = 0;
  } else {
    // The keys go before their record, so the keys field at record + 13 points backwards. Each key
    // is a 4-byte time plus 4 bytes per field; a type-1, dimension-3 ValueKey takes 4 + 14 × 4 =
    // 60 bytes.
    const uint32_t keys = out.Size();
    for (const Key& k : t.keys) {
      out.U32(static_cast<uint32_t>(k.time));
      for (float f : k.fields) out.F32(f);
    }
    at = out.Size();
    out.U32(0xDEADBEEF);
    out.U8(0);
    // The record holds the key count at +5, the type at +9, the keys offset at +13, and from +17
    // one float per dimension.
    out.U32(static_cast<uint32_t>(t.keys.size()));
    out.U32(t.type);
    out.U32(keys);
    for (int c = 0; c < t.dimension; ++c) out.F32(-7.0f);  // stale value
    layout_.trackKeys[id] = keys;
  }
  layout_.tracks[id] = at;
  (*written)[id] = at;
  return at;
}

std::vector<uint8_t> Test3DAWriter::Build() {
  // The reset stops a second Build from appending to the vectors filled by the first.
  layout_ = Layout();
  Out out;
  // Only the fields written below get values: +0 magic, +4 version, +8 node count, +12 animation
  // length, +16 and +20 material table and count, +32 first node, +60 collision kind, +64 image
  // size. All other header bytes stay 0.
  out.Fill(68, 0);
  out.Put(0, kMagic);
  out.Put(4, version_);
  out.Put(8, static_cast<uint32_t>(nodes_.size()));
  out.Put(12, animationLength_);

  // The table offset is 0 when there are no materials. resize pads a name with zeros to 252 bytes,
  // or cuts a longer one to 252.
  layout_.materialTable = materials_.empty() ? 0 : out.Size();
  for (const std::string& name : materials_) {
    const size_t start = out.bytes.size();
    out.bytes.insert(out.bytes.end(), name.begin(), name.end());
    out.bytes.resize(start + 252, 0);
  }
  out.Put(16, layout_.materialTable);
  out.Put(20, static_cast<uint32_t>(materials_.size()));

  // Node records in file order, then each node's sub-meshes and arrays.
  for (size_t n = 0; n < nodes_.size(); ++n) {
    // All node records are reserved before any node's data, so each next field at +148 can name
    // the following record at once.
    layout_.nodes.push_back(out.Size());
    out.Fill(152, 0);
  }
  out.Put(32, nodes_.empty() ? 0 : layout_.nodes[0]);
  layout_.tracks.assign(tracks_.size(), 0);
  layout_.trackKeys.assign(tracks_.size(), 0);
  layout_.subMeshes.resize(nodes_.size());
  layout_.listIndices.resize(nodes_.size());
  // Zero means not yet written, as WriteTrack expects.
  std::vector<uint32_t> written(tracks_.size(), 0);
  for (size_t n = 0; n < nodes_.size(); ++n) {
    const Node& node = nodes_[n];
    const uint32_t at = layout_.nodes[n];
    out.Put(at, node.type);
    // At most 32 name bytes go at +4, zero-padded. A name of 32 or more bytes has no terminating
    // zero.
    std::vector<uint8_t> name(32, 0);
    std::memcpy(name.data(), node.name.data(), std::min<size_t>(node.name.size(), 32));
    std::copy(name.begin(), name.end(), out.bytes.begin() + at + 4);
    // Bit patterns of boxA go at +36 to +47 and boxB at +48 to +59.
    for (int c = 0; c < 3; ++c) {
      uint32_t bits;
      std::memcpy(&bits, &node.boxA[c], 4);
      out.Put(at + 36 + 4 * c, bits);
      std::memcpy(&bits, &node.boxB[c], 4);
      out.Put(at + 48 + 4 * c, bits);
    }
    // parent is widened to 32 bits; the default 0xFFFF is stored as 0x0000FFFF.
    out.Put(at + 60, node.parent);
    out.Put(at + 68, static_cast<uint32_t>(node.subMeshes.size()));
    // The offset matrix takes +84 to +147, just before the next field at +148.
    for (int i = 0; i < 16; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &node.offsetMatrix[i], 4);
      out.Put(at + 84 + 4 * i, bits);
    }
    // The last node stores lastNodeNext_ (0 unless SetLastNext changed it).
    out.Put(at + 148, n + 1 < nodes_.size() ? layout_.nodes[n + 1] : lastNodeNext_);
    // Position, rotation and scale track offsets go at +72, +76 and +80; an id of -1 leaves the
    // field 0. A node's tracks are appended before its own sub-mesh records.
    const int trackIds[3] = {node.position, node.rotation, node.scale};
    for (int k = 0; k < 3; ++k) {
      if (trackIds[k] >= 0) out.Put(at + 72 + 4 * k, WriteTrack(out, static_cast<size_t>(trackIds[k]), &written));
    }

    // Sub-mesh records are reserved together so each next field at +64 can be set right away.
    std::vector<uint32_t>& subs = layout_.subMeshes[n];
    for (size_t s = 0; s < node.subMeshes.size(); ++s) {
      subs.push_back(out.Size());
      out.Fill(68, 0);
    }
    if (!subs.empty()) out.Put(at + 64, subs[0]);
    for (size_t s = 0; s < node.subMeshes.size(); ++s) {
      const SubMesh& m = node.subMeshes[s];
      const uint32_t sub = subs[s];
      // Each sub-mesh record holds the material at +0, the vertex count at +60, and the next
      // sub-mesh at +64, which for the last one is lastSubMeshNext_.
      out.Put(sub, m.material);
      out.Put(sub + 60, m.vertexCount);
      out.Put(sub + 64, s + 1 < subs.size() ? subs[s + 1] : lastSubMeshNext_);
      // Writes the offset at field and the count at field + 4: the list at +4/+8, the strip at
      // +12/+16. An empty vector leaves both 0 and returns 0, which listIndices then records.
      const auto indices = [&](uint32_t field, const std::vector<uint16_t>& values) {
        if (values.empty()) return 0u;
        const uint32_t offset = out.Size();
        for (uint16_t v : values) out.U16(v);
        out.Put(sub + field, offset);
        out.Put(sub + field + 4, static_cast<uint32_t>(values.size()));
        return offset;
      };
      layout_.listIndices[n].push_back(indices(4, m.list));
      indices(12, m.strip);
      // Only an offset is stored for these arrays, with no count, so their lengths come only from
      // the data given.
      const auto floats = [&](uint32_t field, const std::vector<float>& values) {
        if (values.empty()) return;
        out.Put(sub + field, out.Size());
        for (float f : values) out.F32(f);
      };
      const auto raw = [&](uint32_t field, const std::vector<uint8_t>& values) {
        if (values.empty()) return;
        out.Put(sub + field, out.Size());
        out.bytes.insert(out.bytes.end(), values.begin(), values.end());
      };
      // Arrays are appended with no alignment padding, so a 3-entry index list (6 bytes) leaves
      // the next float array at an offset that is not a multiple of 4.
      floats(20, m.positions);
      floats(24, m.tangents);
      raw(28, m.colours);
      floats(32, m.normals);
      for (int u = 0; u < 4; ++u) floats(36 + 4 * u, m.uv[u]);
      raw(52, m.unread);
      // Each blend entry takes 4 bone bytes and then 4 little-endian weights: 12 bytes.
      if (!m.blend.empty()) {
        out.Put(sub + 56, out.Size());
        for (const Blend& b : m.blend) {
          for (uint8_t bone : b.bones) out.U8(bone);
          for (uint16_t w : b.weights) out.U16(w);
        }
      }
    }
  }
  // Tracks no node names still go into the file.
  for (size_t id = 0; id < tracks_.size(); ++id) WriteTrack(out, id, &written);

  // The image ends here. For kind 0 nothing follows, and the header's kind field stays 0.
  layout_.imageSize = out.Size();
  out.Put(60, collisionKind_);
  out.Put(64, layout_.imageSize);
  if (collisionKind_ == 1) WriteBlob(out);
  if (collisionKind_ == 2) WriteTrees(out);
  return std::move(out.bytes);
}

// The blob is built in its own buffer, so its offsets count from the blob's first byte, and is
// then appended. Its 16-byte header holds rootA, rootB, the first mesh and the mesh count.
void Test3DAWriter::WriteBlob(Out& file) {
  Out out;
  out.Fill(16, 0);
  layout_.octreeNodes.assign(blob_.nodes.size(), 0);
  layout_.octreeTriangles.assign(blob_.nodes.size(), 0);
  for (size_t i = 0; i < blob_.nodes.size(); ++i) {
    const OctreeNode& node = blob_.nodes[i];
    layout_.octreeNodes[i] = out.Size();
    // The 0x5A filler makes unset bytes nonzero. +24 holds the triangle offset (0 when there are
    // none), +28 the count, and +32 to +63 the eight child offsets.
    out.Fill(64, 0x5A);
    out.Put(layout_.octreeNodes[i] + 24, 0);
    out.Put(layout_.octreeNodes[i] + 28, static_cast<uint32_t>(node.materials.size()));
    if (!node.materials.empty()) {
      // A node's 64-byte triangles follow it directly, with the surface word at +36 and the
      // material at +38. A node without triangles keeps 0 in octreeTriangles.
      layout_.octreeTriangles[i] = out.Size();
      out.Put(layout_.octreeNodes[i] + 24, out.Size());
      for (size_t k = 0; k < node.materials.size(); ++k) {
        const uint32_t t = out.Size();
        out.Fill(64, 0x33);
        PatchU16(out.bytes, t + 36, k < node.surfaces.size() ? node.surfaces[k] : 0xEEEE);
        PatchU16(out.bytes, t + 38, node.materials[k]);
      }
    }
  }
  // Children are linked in a second pass because a child may appear later in nodes than its
  // parent. An index of -1 stores 0.
  for (size_t i = 0; i < blob_.nodes.size(); ++i) {
    for (int c = 0; c < 8; ++c) {
      const int child = blob_.nodes[i].children[c];
      out.Put(layout_.octreeNodes[i] + 32 + 4 * c, child >= 0 ? layout_.octreeNodes[child] : 0);
    }
  }
  out.Put(0, blob_.rootA >= 0 ? layout_.octreeNodes[blob_.rootA] : 0);
  out.Put(4, blob_.rootB >= 0 ? layout_.octreeNodes[blob_.rootB] : 0);
  // The mesh record is 36 bytes: +8 materials, +12 surfaces, +24 count, +32 next. +0 and +28 stay
  // 0.
  for (const CollisionMesh& mesh : blob_.meshes) {
    const uint32_t at = out.Size();
    layout_.collisionMeshes.push_back(at);
    out.Fill(36, 0);
    const uint32_t count = static_cast<uint32_t>(mesh.materials.size());
    out.Put(at + 24, count);
    // The three arrays nobody reads hold values that no check may look at.
    out.Put(at + 4, 0xFFFFFFF0);
    out.Put(at + 16, 0xFFFFFFF1);
    out.Put(at + 20, 0xFFFFFFF2);
    layout_.meshMaterials.push_back(out.Size());
    out.Put(at + 8, out.Size());
    for (uint16_t m : mesh.materials) out.U16(m);
    layout_.meshSurfaces.push_back(out.Size());
    out.Put(at + 12, out.Size());
    // The surfaces array always has as many entries as materials: missing ones are 0xEEEE and
    // extra ones are dropped.
    for (size_t k = 0; k < mesh.materials.size(); ++k) out.U16(k < mesh.surfaces.size() ? mesh.surfaces[k] : 0xEEEE);
  }
  // The last mesh's next field is 0.
  for (size_t i = 0; i < layout_.collisionMeshes.size(); ++i) {
    out.Put(layout_.collisionMeshes[i] + 32, i + 1 < layout_.collisionMeshes.size() ? layout_.collisionMeshes[i + 1] : 0);
  }
  out.Put(8, layout_.collisionMeshes.empty() ? 0 : layout_.collisionMeshes[0]);
  out.Put(12, static_cast<uint32_t>(blob_.meshes.size()));
  file.bytes.insert(file.bytes.end(), out.bytes.begin(), out.bytes.end());
}

namespace {

// Writes a sibling list depth first (node, its triangles, its children, then
// the next sibling); `base` turns block offsets into file positions. Returns
// the first node's block offset.
uint32_t WriteTreeList(std::vector<uint8_t>& block, uint32_t base, const std::vector<Test3DAWriter::TreeNode>& list,
                       std::vector<uint32_t>* written) {
  // Each node is 64 bytes of 0x4B filler. It holds the triangle count at +24, and at +28 and +32
  // the absolute positions of its first child and next sibling, or 0. Its 62-byte triangles follow
  // it, with the index at +60, so a first child lands at at + 64 + 62 × count. written receives
  // the positions in preorder. An empty list returns 0, which is also a valid first offset, so
  // callers check for emptiness.
  uint32_t first = 0;
  uint32_t previous = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Test3DAWriter::TreeNode& node = list[i];
    const uint32_t at = static_cast<uint32_t>(block.size());
    written->push_back(base + at);
    block.resize(at + 64, 0x4B);
    Test3DAWriter::PatchU16(block, at + 24, static_cast<uint16_t>(node.indices.size()));
    Test3DAWriter::PatchU16(block, at + 26, 0);
    Test3DAWriter::PatchU32(block, at + 28, 0);
    Test3DAWriter::PatchU32(block, at + 32, 0);
    for (uint16_t index : node.indices) {
      const uint32_t t = static_cast<uint32_t>(block.size());
      block.resize(t + 62, 0x71);
      Test3DAWriter::PatchU16(block, t + 60, index);
    }
    if (!node.children.empty()) {
      // The child subtree is written before the next sibling, so the sibling lands after the whole
      // subtree.
      Test3DAWriter::PatchU32(block, at + 28, base + WriteTreeList(block, base, node.children, written));
    }
    if (i == 0) {
      first = at;
    } else {
      Test3DAWriter::PatchU32(block, previous + 32, base + at);
    }
    previous = at;
  }
  return first;
}

}  // namespace

void Test3DAWriter::WriteTrees(Out& file) {
  // The section starts with a 16-byte header: A's size, B's size, the record count and C's size.
  // Blocks A, B and C follow in that order, so each block's base is position + 16 plus the sizes
  // before it.
  const uint32_t position = file.Size();
  std::vector<uint8_t> a;
  std::vector<uint8_t> b;
  std::vector<uint8_t> c;
  WriteTreeList(a, position + 16, trees_.a, &layout_.treeNodes);
  const uint32_t baseB = position + 16 + static_cast<uint32_t>(a.size());
  WriteTreeList(b, baseB, trees_.b, &layout_.treeNodes);
  const uint32_t baseC = baseB + static_cast<uint32_t>(b.size());
  const size_t records = trees_.records.size();
  // Block C opens with 12 bytes per record: +0 zero, +4 the tree root or 0 for an empty tree, +8
  // the next record. Trees follow the table, so with two records the first tree starts at 24.
  c.resize(12 * records, 0);
  for (size_t r = 0; r < records; ++r) {
    const uint32_t root = WriteTreeList(c, baseC, trees_.records[r], &layout_.treeNodes);
    PatchU32(c, static_cast<uint32_t>(12 * r + 4), trees_.records[r].empty() ? 0 : baseC + root);
    PatchU32(c, static_cast<uint32_t>(12 * r + 8),
             r + 1 < records ? baseC + static_cast<uint32_t>(12 * (r + 1)) : 0xBADC0DE);
  }
  layout_.blockC = baseC;
  file.U32(static_cast<uint32_t>(a.size()));
  file.U32(static_cast<uint32_t>(b.size()));
  file.U32(static_cast<uint32_t>(records));
  file.U32(static_cast<uint32_t>(c.size()));
  for (const std::vector<uint8_t>* block : {&a, &b, &c}) file.bytes.insert(file.bytes.end(), block->begin(), block->end());
}

void Test3DAWriter::PatchU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value) {
  // The sum is taken in 64 bits so that at = 0xFFFFFFFE does not wrap to 2 and pass the check.
  if (uint64_t{at} + 4 > file.size()) throw std::out_of_range("Test3DAWriter: patch outside the file");
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Test3DAWriter::PatchU16(std::vector<uint8_t>& file, uint32_t at, uint16_t value) {
  if (uint64_t{at} + 2 > file.size()) throw std::out_of_range("Test3DAWriter: patch outside the file");
  file[at] = static_cast<uint8_t>(value & 0xFF);
  file[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t Test3DAWriter::ReadU32(const std::vector<uint8_t>& file, uint32_t at) {
  if (uint64_t{at} + 4 > file.size()) throw std::out_of_range("Test3DAWriter: read outside the file");
  // Little-endian: bytes 44 33 22 11 read as 0x11223344.
  return static_cast<uint32_t>(file[at]) | static_cast<uint32_t>(file[at + 1]) << 8 |
         static_cast<uint32_t>(file[at + 2]) << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

void Test3DAWriter::LinkNodes(std::vector<uint8_t>& file, size_t from, size_t to) const {
  // at() throws for an index past the last Build's nodes. The offsets only fit bytes from that
  // Build.
  PatchU32(file, layout_.nodes.at(from) + 148, layout_.nodes.at(to));
}

void Test3DAWriter::LinkSubMeshes(std::vector<uint8_t>& file, size_t node, size_t from, size_t to) const {
  const std::vector<uint32_t>& subs = layout_.subMeshes.at(node);
  PatchU32(file, subs.at(from) + 64, subs.at(to));
}

void Test3DAWriter::WriteFile(const std::vector<uint8_t>& file, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("Test3DAWriter: cannot write " + path);
  // Mode "wb" replaces any existing file. The stream is closed before the short-write check
  // throws.
  const size_t written = std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  if (written != file.size()) throw std::runtime_error("Test3DAWriter: short write to " + path);
}
