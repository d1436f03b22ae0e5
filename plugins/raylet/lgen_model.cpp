/*
 * Converts sub-meshes between the 3DA record, whose arrays are views over byte buffers, and
 * SLGenMesh, whose arrays are plain vectors. SubMeshReadable must pass before ReadSubMesh reads a
 * sub-mesh. WriteSubMesh goes the other way and packs each vector into a new little-endian buffer
 * that the returned view holds.
 */
#include "plugins/raylet/lgen_model.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/model/image3da.h"

namespace lgen {

namespace {

constexpr int kCoordArrays[4] = {ARRAY3DA_UV0, ARRAY3DA_UV1, ARRAY3DA_UV2, ARRAY3DA_UV3};

// An empty array passes. A present one needs the given stride and at least `count` elements inside
// its bytes; for example, 100 positions need 100 elements of 12 bytes.
bool ViewReadable(const View3DA& view, uint32_t elementSize, uint32_t count) {
  return view.Empty() || (view.InRange() && view.ElementSize() == elementSize && view.Count() >= count);
}

// Little-endian floats or 16-bit values in bytes of their own.
template <typename T>
View3DA OwnView(const std::vector<T>& values, uint32_t elementSize) {
  // Each value goes through a 32-bit integer and is written lowest byte first, so 1.0f (bits
  // 0x3F800000) becomes 00 00 80 3F on any host. T must be at most 4 bytes.
  auto bytes = std::make_shared<std::vector<uint8_t>>(values.size() * sizeof(T));
  uint8_t* out = bytes->data();
  for (const T& value : values) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    for (size_t i = 0; i < sizeof value; ++i) *out++ = static_cast<uint8_t>(bits >> (8 * i));
  }
  return View3DA::Whole(bytes, elementSize);
}

View3DA Vectors(const std::vector<Vector3>& values) {
  std::vector<float> floats;
  floats.reserve(values.size() * 3);
  for (const Vector3& v : values) floats.insert(floats.end(), {v.x, v.y, v.z});
  return OwnView(floats, 12);
}

}  // namespace

bool SubMeshReadable(const S3DASubMesh& subMesh) {
  const uint32_t n = subMesh.vertexCount;
  if (!ViewReadable(subMesh.arrays[ARRAY3DA_POSITIONS], 12, n) ||
      !ViewReadable(subMesh.arrays[ARRAY3DA_NORMALS], 12, n))
    return false;
  for (const int array : kCoordArrays)
    if (!ViewReadable(subMesh.arrays[array], 8, n)) return false;
  // Index lists are checked against their own counts, so only stride and range are tested. Strip
  // indices are checked even though ReadSubMesh reads only the list.
  return ViewReadable(subMesh.listIndices, 2, subMesh.listIndices.Count()) &&
         ViewReadable(subMesh.stripIndices, 2, subMesh.stripIndices.Count());
}

void ReadSubMesh(const S3DASubMesh& subMesh, bool texCoords, SLGenMesh* out) {
  const uint32_t n = subMesh.vertexCount;
  out->Free();
  out->vertexCount = n;
  auto vectors = [n](const View3DA& view, std::vector<Vector3>* values) {
    if (view.Empty()) return;
    values->resize(n);
    // Three floats at byte offsets 0, 4 and 8 of element v, matching the 12-byte stride checked
    // above.
    for (uint32_t v = 0; v < n; ++v) (*values)[v] = {view.F32(v, 0), view.F32(v, 4), view.F32(v, 8)};
  };
  vectors(subMesh.arrays[ARRAY3DA_POSITIONS], &out->positions);
  vectors(subMesh.arrays[ARRAY3DA_NORMALS], &out->normals);
  if (texCoords)
    for (int set = 0; set < 4; ++set) {
      const View3DA& view = subMesh.arrays[kCoordArrays[set]];
      if (view.Empty()) continue;
      out->texCoords[set].resize(n);
      for (uint32_t v = 0; v < n; ++v) out->texCoords[set][v] = {view.F32(v, 0), view.F32(v, 4)};
    }
  const View3DA& list = subMesh.listIndices;
  // Only whole triangles are taken: 10 list indices give 9.
  out->indices.resize(list.Count() / 3 * 3);
  for (size_t i = 0; i < out->indices.size(); ++i) out->indices[i] = list.U16(i);
}

S3DASubMesh WriteSubMesh(const SLGenMesh& mesh, uint32_t material) {
  S3DASubMesh sub;
  sub.material = material;
  sub.vertexCount = mesh.vertexCount;
  if (!mesh.positions.empty()) sub.arrays[ARRAY3DA_POSITIONS] = Vectors(mesh.positions);
  if (!mesh.normals.empty()) sub.arrays[ARRAY3DA_NORMALS] = Vectors(mesh.normals);
  for (int set = 0; set < 4; ++set) {
    if (mesh.texCoords[set].empty()) continue;
    std::vector<float> floats;
    floats.reserve(mesh.texCoords[set].size() * 2);
    for (const SLGenTexCoord& t : mesh.texCoords[set]) floats.insert(floats.end(), {t.u, t.v});
    sub.arrays[kCoordArrays[set]] = OwnView(floats, 8);
  }
  // Each index is narrowed to 16 bits, hence the header's limit of 65 536 vertices (indices 0 to
  // 65 535).
  std::vector<uint16_t> indices(mesh.indices.begin(), mesh.indices.end());
  sub.listIndices = OwnView(indices, 2);
  return sub;
}

}  // namespace lgen
