/*
 * Reads and writes the body of a lightmap file, with all integers little-endian.
 * LightmapFileReader counts the bytes left after its start. It reads either straight from the file
 * or, inside a ReadAhead scope, from a shared buffer whose pieces Take hands out in place.
 * ReadLightmapSubMeshes reads each sub-mesh's vertex and index bytes as one block and lays views
 * over it; ReadLightmapPatches passes each patch record to a callback while its texels lie in the
 * buffer. WriteLightmapFile checks everything first, then builds the whole body in memory and
 * writes it in one call.
 */
#include "engine/renderer/lmap/lightmap_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/model/image3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "shared/log/log.h"

namespace {

// Bytes of one vertex in a stored sub-mesh: positions, normals, four uv sets.
constexpr uint64_t kVertexBytes = 12 + 12 + 4 * 8;
// Material, vertex count and index count, as three U32.
constexpr uint64_t kSubMeshHeadBytes = 12;
// Bytes of a read-ahead buffer, at least.
constexpr size_t kReadAheadBlock = size_t{256} * 1024;
// A patch record without faces and texels.
constexpr uint64_t kPatchHeadBytes = 4 + 4 + 2 + 4;

// The stored per-vertex arrays, in file order.
constexpr int kStoredArrays[] = {ARRAY3DA_POSITIONS, ARRAY3DA_NORMALS, ARRAY3DA_UV0,
                                 ARRAY3DA_UV1,       ARRAY3DA_UV2,     ARRAY3DA_UV3};

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

uint16_t LoadU16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

uint32_t LoadU32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// Always returns false, so a check can return it directly.
bool Refuse(const char* why) {
  Log_Printf("CLightmapMgr::WriteLightmapFile(..): %s\n", why);
  return false;
}

// A stored array of the output mesh: empty (written as zeros) or at least V
// elements of its own size.
bool ArrayStorable(const View3DA& view, int array, uint32_t vertices) {
  if (view.Empty()) return true;
  return view.InRange() && view.ElementSize() == Array3DAElementSize(array) && view.Count() >= vertices;
}

}  // namespace

LightmapFileReader::LightmapFileReader(FILE* file) : file_(file) {
  if (!file_) return;
  const long start = std::ftell(file_);
  // Measured by seeking to the end and back; when a step fails, left_ is not set here.
  if (start < 0 || std::fseek(file_, 0, SEEK_END) != 0) return;
  const long end = std::ftell(file_);
  if (std::fseek(file_, start, SEEK_SET) != 0 || end < start) return;
  left_ = static_cast<uint64_t>(end - start);
}

bool LightmapFileReader::Read(void* out, uint64_t bytes) {
  if (!Fits(bytes)) return false;
  const size_t n = static_cast<size_t>(bytes);
  // Inside a read-ahead the bytes come through Take, so the buffered position stays right.
  if (buffer_) {
    const uint8_t* in = Take(bytes);
    if (!in) return false;
    if (n) std::memcpy(out, in, n);
    return true;
  }
  if (n && std::fread(out, 1, n, file_) != n) {
    // A short read leaves nothing for later reads.
    left_ = 0;
    return false;
  }
  left_ -= bytes;
  return true;
}

uint8_t* LightmapFileReader::Take(uint64_t bytes) {
  if (!buffer_ || !Fits(bytes)) return nullptr;
  const size_t n = static_cast<size_t>(bytes);
  // The returned pointer is valid only until the next Take, since Fill may move the buffered bytes
  // or replace the buffer.
  if ((!buffer_->bytes_ || end_ - at_ < n) && !Fill(n)) return nullptr;
  uint8_t* out = buffer_->bytes_.get() + at_;
  at_ += n;
  left_ -= bytes;
  // position_ follows the bytes handed out, not the file, which has read ahead.
  position_ += static_cast<long>(n);
  return out;
}

bool LightmapFileReader::Fill(size_t n) {
  const size_t have = end_ - at_;
  LightmapReadBuffer& buffer = *buffer_;
  if (!buffer.bytes_ || buffer.size_ - at_ < n) {
    // What is left of the piece goes to the front, of a larger buffer when
    // the piece needs it.
    if (buffer.size_ < n || buffer.size_ < kReadAheadBlock) {
      const size_t size = std::max(n, kReadAheadBlock);
      std::unique_ptr<uint8_t[]> larger(new uint8_t[size]);
      if (have) std::memcpy(larger.get(), buffer.bytes_.get() + at_, have);
      buffer.bytes_ = std::move(larger);
      buffer.size_ = size;
    } else if (have) {
      std::memmove(buffer.bytes_.get(), buffer.bytes_.get() + at_, have);
    }
    at_ = 0;
    end_ = have;
  }
  // Fits(n) holds and left_ counts the bytes read ahead: the file has the
  // rest of the piece, and the buffer room for it.
  const uint64_t unread = left_ - have;
  // left_ includes the bytes already buffered, so left_ − have is what the file still holds; the
  // fetch never reads past it.
  const size_t fetch = static_cast<size_t>(std::min<uint64_t>(buffer.size_ - end_, unread));
  if (fetch) end_ += std::fread(buffer.bytes_.get() + end_, 1, fetch, file_);
  if (end_ - at_ >= n) return true;
  // Short: what came is taken, as a plain read takes it.
  position_ += static_cast<long>(end_ - at_);
  at_ = end_;
  left_ = 0;
  return false;
}

LightmapFileReader::ReadAhead::ReadAhead(LightmapFileReader& in, LightmapReadBuffer& buffer) : in_(in) {
  // A nested scope does nothing; the outer one keeps the buffer.
  if (!in.file_ || in.buffer_) return;
  // The file's position before reading ahead; position_ then advances from it.
  in.position_ = std::ftell(in.file_);
  if (in.position_ < 0) return;
  in.buffer_ = &buffer;
  in.at_ = in.end_ = 0;
  active_ = true;
}

LightmapFileReader::ReadAhead::~ReadAhead() {
  if (!active_) return;
  in_.buffer_ = nullptr;
  // The file goes back to just after the last byte handed out, undoing the read-ahead, so plain
  // reads continue from there.
  std::fseek(in_.file_, in_.position_, SEEK_SET);
  in_.at_ = in_.end_ = 0;
}

bool LightmapFileReader::U16(uint16_t* value) {
  uint8_t b[2];
  if (!Read(b, 2)) return false;
  *value = LoadU16(b);
  return true;
}

bool LightmapFileReader::U32(uint32_t* value) {
  uint8_t b[4];
  if (!Read(b, 4)) return false;
  *value = LoadU32(b);
  return true;
}

bool ReadLightmapSubMeshes(LightmapFileReader& in, S3DANode* node) {
  uint32_t count;
  // A zero count is refused; the fit check bounds the count before resize allocates.
  if (!in.U32(&count) || count == 0 || !in.Fits(uint64_t{count} * kSubMeshHeadBytes)) return false;
  node->subMeshes.resize(count);
  for (S3DASubMesh& mesh : node->subMeshes) {
    uint32_t vertices;
    uint32_t indices;
    if (!in.U32(&mesh.material) || !in.U32(&vertices) || !in.U32(&indices)) return false;
    // For example, 4 vertices and 6 indices make 4 × 56 + 6 × 2 = 236 bytes.
    const uint64_t size = uint64_t{vertices} * kVertexBytes + uint64_t{indices} * 2;
    // Views address their bytes with 32-bit offsets.
    if (!in.Fits(size) || size > std::numeric_limits<uint32_t>::max()) return false;
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
    if (!in.Read(bytes->data(), size)) return false;
    mesh.vertexCount = vertices;
    uint64_t offset = 0;
    for (const int array : kStoredArrays) {
      const uint32_t element = Array3DAElementSize(array);
      // Each array takes element × vertices bytes after the previous one, and all views share the
      // block; the indices come last.
      mesh.arrays[array] = View3DA(bytes, offset, element, vertices, size, Array3DAName(array));
      offset += uint64_t{element} * vertices;
    }
    mesh.listIndices = View3DA(bytes, offset, 2, indices, size, "indices");
  }
  return true;
}

bool ReadLightmapPatches(LightmapFileReader& in, LightmapReadBuffer& buffer, std::vector<SLightmapPatch>* patches,
                         std::vector<uint16_t>* faces, const std::function<void(SLightmapPatch&)>& atHand) {
  uint32_t count;
  // Each record holds at least its head and one texel.
  if (!in.U32(&count) || !in.Fits(uint64_t{count} * (kPatchHeadBytes + 3))) return false;
  patches->assign(count, SLightmapPatch());
  faces->clear();
  // Its destructor puts the file back after the last record taken, on every return.
  const LightmapFileReader::ReadAhead ahead(in, buffer);
  for (SLightmapPatch& patch : *patches) {
    // Width, height and the face count; then the faces and the group; then
    // the texels, used where they lie.
    const uint8_t* head = in.Take(kPatchHeadBytes - 4);
    if (!head) return false;
    patch.width = patch.storedWidth = LoadU32(head);
    patch.height = patch.storedHeight = LoadU32(head + 4);
    patch.faceCount = LoadU16(head + 8);
    if (patch.width == 0 || patch.height == 0) return false;
    // The head was fully loaded first, because this Take may move the buffer.
    const uint8_t* list = in.Take(uint64_t{patch.faceCount} * 2 + 4);
    if (!list) return false;
    patch.firstFace = faces->size();
    faces->resize(patch.firstFace + patch.faceCount);
    uint16_t* face = faces->data() + patch.firstFace;
    // Copied out, since list does not outlive the next Take.
    for (uint16_t i = 0; i < patch.faceCount; ++i) face[i] = LoadU16(list + 2 * i);
    patch.group = LoadU32(list + 2 * size_t{patch.faceCount});
    // Taken before the texels, so it is where they start.
    patch.storedAt = in.Offset();
    patch.texels = in.Take(uint64_t{patch.width} * patch.height * 3);
    if (!patch.texels) return false;
    atHand(patch);
    // The texels are at hand only during atHand; the next Take may overwrite them.
    patch.texels = nullptr;
  }
  return true;
}

bool CLightmapMgr::WriteLightmapHeader(FILE* file, uint32_t objectId) {
  std::vector<uint8_t> bytes;
  // The object id, then the file tag: 8 bytes.
  PutU32(bytes, objectId);
  PutU32(bytes, kLightmapFileTag);
  return file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool CLightmapMgr::WriteLightmapFile(FILE* file, const S3DANode& mesh, const std::vector<SLightmapFilePatch>& patches) {
  // All checks come before anything is written, so a refusal writes nothing.
  if (!file) return Refuse("no file");
  if (mesh.name.size() > kLightmapNameSize) return Refuse("node name longer than 32 bytes");
  if (mesh.subMeshes.empty()) return Refuse("node without sub-meshes");
  for (const S3DASubMesh& sub : mesh.subMeshes) {
    for (const int array : kStoredArrays)
      if (!ArrayStorable(sub.arrays[array], array, sub.vertexCount)) return Refuse("vertex array shorter than V");
    if (!sub.listIndices.Empty() && (!sub.listIndices.InRange() || sub.listIndices.ElementSize() != 2))
      return Refuse("bad index array");
  }
  for (const SLightmapFilePatch& patch : patches) {
    // The stored sizes add a two-texel border and must not wrap.
    if (patch.width > std::numeric_limits<uint32_t>::max() - 2 ||
        patch.height > std::numeric_limits<uint32_t>::max() - 2)
      return Refuse("patch too large");
    // The texels include the border: width 4 and height 2 need 6 × 4 × 3 = 72 bytes.
    if (patch.texels.size() != (uint64_t{patch.width} + 2) * (uint64_t{patch.height} + 2) * 3)
      return Refuse("patch texels do not match its size");
    if (patch.subMesh >= mesh.subMeshes.size()) return Refuse("patch of a sub-mesh the node does not have");
    size_t inner = 0;
    // Only faces with border 0 are written, and their count is stored as a U16.
    for (const SLightmapFileFace& face : patch.faces) inner += face.border == 0;
    if (inner > std::numeric_limits<uint16_t>::max()) return Refuse("patch with more than 65535 faces");
  }

  std::vector<uint8_t> out;
  // Zero-padded to the fixed name size.
  char name[kLightmapNameSize] = {};
  std::memcpy(name, mesh.name.data(), mesh.name.size());
  out.insert(out.end(), name, name + kLightmapNameSize);
  PutU32(out, static_cast<uint32_t>(mesh.subMeshes.size()));
  for (const S3DASubMesh& sub : mesh.subMeshes) {
    const uint32_t indices = sub.listIndices.Count();
    PutU32(out, sub.material);
    PutU32(out, sub.vertexCount);
    PutU32(out, indices);
    for (const int array : kStoredArrays) {
      const View3DA& view = sub.arrays[array];
      // Each element is written as its floats, vertex by vertex, so the arrays lie one after
      // another as the reader lays its views.
      const uint32_t floats = Array3DAElementSize(array) / 4;
      for (uint32_t v = 0; v < sub.vertexCount; ++v)
        for (uint32_t c = 0; c < floats; ++c) PutF32(out, view.F32(v, 4 * c));
    }
    for (uint32_t i = 0; i < indices; ++i) PutU16(out, sub.listIndices.U16(i));
  }
  PutU32(out, static_cast<uint32_t>(patches.size()));
  for (const SLightmapFilePatch& patch : patches) {
    // The stored sizes include the border, as SLightmapPatch sizes do once read.
    PutU32(out, patch.width + 2);
    PutU32(out, patch.height + 2);
    size_t inner = 0;
    for (const SLightmapFileFace& face : patch.faces) inner += face.border == 0;
    PutU16(out, static_cast<uint16_t>(inner));
    for (const SLightmapFileFace& face : patch.faces)
      if (face.border == 0) PutU16(out, face.index);
    PutU32(out, patch.subMesh);
    out.insert(out.end(), patch.texels.begin(), patch.texels.end());
  }
  if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) return Refuse("write error");
  return true;
}
