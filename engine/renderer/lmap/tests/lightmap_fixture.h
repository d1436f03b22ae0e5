// Shared pieces of the lightmap tests: output meshes and patches for the
// writer, a byte builder for blocks the writer would never make, and a
// fixture with a fresh manager in a fresh data folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/image3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "testkit/testkit.h"
#include "platform/win32/msgbox.h"

namespace lightmap_test {

// A view of its own bytes holding `values` (floats or uint16).
template <typename T>
View3DA OwnedView(const std::vector<T>& values, uint32_t elementSize) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(values.size() * sizeof(T));
  if (!values.empty()) std::memcpy(bytes->data(), values.data(), bytes->size());
  return View3DA::Whole(bytes, elementSize);
}

// A sub-mesh of `vertices` vertices whose values tell `seed`, the array and
// the vertex apart; triangle-list `indices`.
inline S3DASubMesh MakeSubMesh(uint32_t material, uint32_t vertices, std::vector<uint16_t> indices, float seed) {
  S3DASubMesh mesh;
  mesh.material = material;
  mesh.vertexCount = vertices;
  const int arrays[] = {ARRAY3DA_POSITIONS, ARRAY3DA_NORMALS, ARRAY3DA_UV0, ARRAY3DA_UV1, ARRAY3DA_UV2, ARRAY3DA_UV3};
  for (const int array : arrays) {
    const uint32_t floats = Array3DAElementSize(array) / 4;
    std::vector<float> values;
    for (uint32_t v = 0; v < vertices; ++v)
      for (uint32_t c = 0; c < floats; ++c) values.push_back(seed * 1000 + array * 100 + v + 0.25f * c);
    mesh.arrays[array] = OwnedView(values, floats * 4);
  }
  mesh.listIndices = OwnedView(indices, 2);
  return mesh;
}

inline S3DANode MakeNode(const std::string& name, std::vector<S3DASubMesh> subMeshes) {
  S3DANode node;
  node.name = name;
  node.subMeshes = std::move(subMeshes);
  return node;
}

// A generated patch of inner size w x h: every texel (bordered coordinates
// x, y) is (x + 16y, seed, 7) as blue, green, red; `uniform` gives every
// texel the same colour. Faces with border flag 0, then one with flag 1.
inline SLightmapFilePatch MakePatch(uint32_t w, uint32_t h, uint32_t subMesh, std::vector<uint16_t> faces,
                                    uint8_t seed, bool uniform = false) {
  SLightmapFilePatch patch;
  patch.width = w;
  patch.height = h;
  patch.subMesh = subMesh;
  for (const uint16_t f : faces) patch.faces.push_back({f, 0});
  patch.faces.push_back({999, 1});
  for (uint32_t y = 0; y < h + 2; ++y)
    for (uint32_t x = 0; x < w + 2; ++x) {
      patch.texels.push_back(uniform ? 40 : static_cast<uint8_t>(x + 16 * y));
      patch.texels.push_back(seed);
      patch.texels.push_back(7);
    }
  return patch;
}

// Little-endian bytes of a hand-made block.
struct Bytes {
  std::string data;
  Bytes& U16(uint16_t v) {
    data.push_back(static_cast<char>(v));
    data.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  Bytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Bytes& Name(const std::string& name) {
    std::string padded = name;
    padded.resize(kLightmapNameSize, '\0');
    data += padded;
    return *this;
  }
  Bytes& Header(uint32_t id, uint32_t tag = kLightmapFileTag) { return U32(id).U32(tag); }
  // One sub-mesh of one triangle (3 vertices, indices 0 1 2) with
  // positions (v, 0, 0) and set 3 (0.5, 0.5).
  Bytes& Triangle(uint32_t material = 0) {
    U32(material).U32(3).U32(3);
    for (int v = 0; v < 3; ++v) F32(static_cast<float>(v)).F32(0).F32(0);  // positions
    for (int v = 0; v < 3; ++v) F32(0).F32(0).F32(1);                      // normals
    for (int set = 0; set < 4; ++set)
      for (int v = 0; v < 3; ++v) F32(0.5f).F32(0.5f);
    return U16(0).U16(1).U16(2);
  }
  // A stored patch: W x H texels of `texel(x, y)` (3 bytes each).
  template <typename F>
  Bytes& Patch(uint32_t w, uint32_t h, std::vector<uint16_t> faces, uint32_t group, F texel) {
    U32(w).U32(h).U16(static_cast<uint16_t>(faces.size()));
    for (const uint16_t f : faces) U16(f);
    U32(group);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) data += texel(x, y);
    return *this;
  }
  Bytes& Patch(uint32_t w, uint32_t h, uint32_t group = 0, std::vector<uint16_t> faces = {0}) {
    return Patch(w, h, faces, group, [](uint32_t, uint32_t) { return std::string("\x10\x20\x30", 3); });
  }
};

// Block bodies that claim far more bank space than their bytes (also fuzz
// seeds): thin patches that turn across and along in turn, each its own run,
// so that no two share a bank; and a patch one texel wider than a bank.
// Texels that differ along both sides, so that no patch is uniform.
inline std::string Varied(uint32_t x, uint32_t y) { return std::string{char(x), char(y), 9}; }
inline Bytes TurningPatches(uint32_t count) {
  Bytes body;
  body.U32(2).Triangle().Triangle().U32(count);
  for (uint32_t i = 0; i < count; ++i) body.Patch(i % 2 ? 3 : 1024, i % 2 ? 1024 : 3, {0}, i % 2, Varied);
  return body;
}
inline Bytes WidePatch(uint32_t width, uint32_t height) {
  return Bytes().U32(1).Triangle().U32(1).Patch(width, height, {0}, 0, Varied);
}

// A node's output mesh and its patches, as the plug-in hands them over.
struct Block {
  S3DANode node;
  std::vector<SLightmapFilePatch> patches;
};

inline std::vector<Block> OneBlock(S3DANode node, std::vector<SLightmapFilePatch> patches) {
  std::vector<Block> blocks(1);
  blocks[0].node = std::move(node);
  blocks[0].patches = std::move(patches);
  return blocks;
}

class LightmapTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    headless::ClearMessageBoxes();
    mgr.Init(false);
  }
  void TearDown() override {
    mgr.Shutdown();
    headless::ClearMessageBoxes();
    testkit::DataDirTest::TearDown();
  }

  std::string Log() const {
    return testkit::PathExists(Path("crash.log")) ? testkit::ReadFile(Path("crash.log")) : std::string();
  }

  // Writes a file of header `id` and one block per node.
  void WriteLmap(const std::string& name, uint32_t id, const std::vector<Block>& blocks) {
    FILE* file = std::fopen(Path(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(CLightmapMgr::WriteLightmapHeader(file, id));
    for (const Block& block : blocks) ASSERT_TRUE(CLightmapMgr::WriteLightmapFile(file, block.node, block.patches));
    ASSERT_EQ(std::fclose(file), 0);
  }

  // Opens `name` of the data folder for reading; closed by the fixture.
  FILE* Open(const std::string& name) {
    files_.emplace_back(std::fopen(Path(name).c_str(), "rb"), &std::fclose);
    return files_.back().get();
  }
  FILE* OpenBytes(const std::string& name, const std::string& bytes) {
    testkit::WriteFile(Path(name), bytes);
    return Open(name);
  }

  // Header, then one node "Box" with the given block body.
  std::unique_ptr<S3DANode> LoadBody(const Bytes& body, const char* node = "Box") {
    Bytes file;
    file.Header(7).Name("Box");
    file.data += body.data;
    FILE* f = OpenBytes("body.lmap", file.data);
    EXPECT_EQ(mgr.LoadHeader(f), 7);
    return mgr.LoadEntity(f, "models/box.3da", node);
  }

  CLightmapMgr mgr;

 private:
  std::vector<std::unique_ptr<FILE, int (*)(FILE*)>> files_;
};

}  // namespace lightmap_test
