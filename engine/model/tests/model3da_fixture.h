// Shared pieces of the 3DA tests: a model that uses every record, array and
// track class, and a fixture that mounts its folder and reads the log.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/image3da.h"
#include "engine/model/testing/test3da_writer.h"
#include "platform/filesystem/filesystem.h"
#include "testkit/testkit.h"

namespace model3da_test {

// Two materials; nodes of types 1-4 (mesh, skinned, helper, bone) named
// Body_0, Skin_0, Point, Bone. The mesh has two sub-meshes with every array
// (three vertices each); the tracks cover all ten classes: the mesh TCB,
// the skinned node Bezier, the helper linear, the bone an Euler rotation
// over a TCB, a Bezier and a linear angle track.
Test3DAWriter FullModel(uint32_t version = k3DAViewerVersion);

// Sub-mesh with `vertices` vertices, a triangle list and strip, and every
// array filled with values that tell sub-mesh `seed` and vertex apart.
Test3DAWriter::SubMesh FullSubMesh(uint32_t material, uint32_t vertices, float seed);

// Small files that claim much more than they hold (also fuzz seeds): a
// sub-mesh's vertex count far past its arrays, and many sub-meshes over one
// stored index list or one set of vertex arrays.
struct ClaimingModel {
  const char* name;
  std::vector<uint8_t> file;
  const char* log;  // the refusal's log line, or null when it decodes
};
std::vector<ClaimingModel> ClaimingModels();

class Model3DATest : public testkit::DataDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Log() const;
};

inline Test3DAWriter::SubMesh FullSubMesh(uint32_t material, uint32_t vertices, float seed) {
  Test3DAWriter::SubMesh m;
  m.material = material;
  m.vertexCount = vertices;
  m.list = {0, 1, 2};
  m.strip = {2, 1, 0, 1};
  for (uint32_t v = 0; v < vertices; ++v) {
    const float f = seed * 100 + static_cast<float>(v);
    for (int c = 0; c < 3; ++c) {
      m.positions.push_back(f + 0.1f * c);
      m.tangents.push_back(f + 0.2f * c);
      m.normals.push_back(f + 0.3f * c);
    }
    for (int c = 0; c < 4; ++c) m.colours.push_back(static_cast<uint8_t>(10 * v + c + seed));
    for (int u = 0; u < 4; ++u) {
      m.uv[u].push_back(f + u);
      m.uv[u].push_back(f - u);
    }
    for (int c = 0; c < 4; ++c) m.unread.push_back(0xCC);
    m.blend.push_back({{static_cast<uint8_t>(v), 1, 2, 3}, {32768, static_cast<uint16_t>(v), 0, 1}});
  }
  return m;
}

inline Test3DAWriter FullModel(uint32_t version) {
  using W = Test3DAWriter;
  W w(version);
  w.SetAnimationLength(90);
  w.AddMaterial("materials/body.mat");
  w.AddMaterial("materials/skin.mat");
  const float q0[4] = {0.0f, 0.0f, 0.38268343f, 0.92387953f};
  const float q1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const auto keys = [](uint32_t type, int dimension, std::vector<float> first, std::vector<float> second) {
    return std::vector<W::Key>{W::ValueKey(type, dimension, 0, first), W::ValueKey(type, dimension, 30, second)};
  };
  const int tcb3 = w.AddTrack(1, 3, keys(1, 3, {1, 2, 3}, {4, 5, 6}));
  const int tcb4 = w.AddTrack(1, 4, keys(1, 4, {q0[0], q0[1], q0[2], q0[3]}, {q1[0], q1[1], q1[2], q1[3]}));
  const int lin3s = w.AddTrack(3, 3, keys(3, 3, {2, 2, 2}, {1, 1, 1}));
  const int bez3 = w.AddTrack(2, 3, keys(2, 3, {-1, 0, 1}, {0, 0, 0}));
  const int bez4 = w.AddTrack(2, 4, keys(2, 4, {q1[0], q1[1], q1[2], q1[3]}, {q0[0], q0[1], q0[2], q0[3]}));
  const int lin3 = w.AddTrack(3, 3, keys(3, 3, {7, 8, 9}, {0, 0, 0}));
  const int lin4 = w.AddTrack(3, 4, keys(3, 4, {q0[0], q0[1], q0[2], q0[3]}, {q1[0], q1[1], q1[2], q1[3]}));
  const int tcb1 = w.AddTrack(1, 1, keys(1, 1, {0.5f}, {1.0f}));
  const int bez1 = w.AddTrack(2, 1, keys(2, 1, {0.25f}, {0.0f}));
  const int lin1 = w.AddTrack(3, 1, keys(3, 1, {-0.5f}, {0.0f}));
  const int euler = w.AddEuler({tcb1, bez1, lin1}, {0, 1, 2});

  W::Node mesh;
  mesh.type = 1;
  mesh.name = "Body_0";
  mesh.boxA[0] = 1, mesh.boxA[1] = 5, mesh.boxA[2] = 2;
  mesh.boxB[0] = 0, mesh.boxB[1] = 5, mesh.boxB[2] = 7;
  mesh.subMeshes = {FullSubMesh(0, 3, 1), FullSubMesh(1, 3, 2)};
  mesh.position = tcb3;
  mesh.rotation = tcb4;
  mesh.scale = lin3s;
  mesh.offsetMatrix[12] = 4.5f;
  W::Node skinned;
  skinned.type = 2;
  skinned.name = "Skin_0";
  skinned.parent = 0;
  skinned.subMeshes = {FullSubMesh(1, 3, 3)};
  skinned.position = bez3;
  skinned.rotation = bez4;
  skinned.scale = bez3;
  W::Node helper;
  helper.type = 3;
  helper.name = "Point";
  helper.parent = 0;
  helper.position = lin3;
  helper.rotation = lin4;
  W::Node bone;
  bone.type = 4;
  bone.name = "Bone";
  bone.parent = 2;
  bone.position = lin3;
  bone.rotation = euler;
  bone.offsetMatrix[0] = -1.0f;
  for (const W::Node* n : {&mesh, &skinned, &helper, &bone}) w.AddNode(*n);
  return w;
}

// `copies` sub-meshes of one node that all name the index list and the
// vertex arrays of the first one.
inline std::vector<uint8_t> SharedSubMeshes(Test3DAWriter::SubMesh first, uint32_t copies) {
  using W = Test3DAWriter;
  W w;
  w.AddMaterial("m.mat");
  W::Node node;
  node.name = "Shared";
  node.subMeshes.assign(copies, W::SubMesh());
  node.subMeshes[0] = std::move(first);
  w.AddNode(node);
  std::vector<uint8_t> file = w.Build();
  const std::vector<uint32_t>& subs = w.layout().subMeshes[0];
  for (uint32_t s = 1; s < copies; ++s) std::copy_n(file.begin() + subs[0] + 4, 60, file.begin() + subs[s] + 4);
  return file;
}

inline std::vector<ClaimingModel> ClaimingModels() {
  using W = Test3DAWriter;
  const auto claiming = [](uint32_t vertices) {
    W w;
    w.AddMaterial("m.mat");
    W::Node node;
    node.name = "Claim";
    node.subMeshes.resize(1);
    w.AddNode(node);
    std::vector<uint8_t> file = w.Build();
    W::PatchU32(file, w.layout().subMeshes[0][0] + 60, vertices);
    return file;
  };
  W::SubMesh indexed;  // 16384 list indices over three vertices
  indexed.vertexCount = 3;
  for (int i = 0; i < 16384; ++i) indexed.list.push_back(static_cast<uint16_t>(i % 3));
  W::SubMesh vertices;  // 4000 positions, one triangle
  vertices.vertexCount = 4000;
  vertices.list = {0, 1, 2};
  vertices.positions.assign(3 * 4000, 1.0f);
  W::SubMesh small = vertices;
  small.vertexCount = 40;
  small.positions.resize(3 * 40);
  const char* limit = "vertices and indices exceed the limit";
  const char* indices = "more than 16-bit indices address";
  return {
      {"claims_50000000_vertices.3da", claiming(50000000), indices},
      {"claims_300000000_vertices.3da", claiming(300000000), indices},
      {"claims_4294967280_vertices.3da", claiming(0xFFFFFFF0), indices},
      {"claims_65536_vertices.3da", claiming(65536), limit},
      {"shared_index_list.3da", SharedSubMeshes(indexed, 480), limit},
      {"shared_vertices.3da", SharedSubMeshes(vertices, 1000), limit},
      {"shared_within_limit.3da", SharedSubMeshes(small, 4), nullptr},
  };
}

inline void Model3DATest::SetUp() {
  testkit::DataDirTest::SetUp();
  Set3DAProgramVersion(k3DAViewerVersion);
  ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
}

inline void Model3DATest::TearDown() {
  Set3DAProgramVersion(k3DAViewerVersion);
  testkit::DataDirTest::TearDown();
}

inline std::string Model3DATest::Log() const {
  return testkit::PathExists(Path("crash.log")) ? testkit::ReadFile(Path("crash.log")) : std::string();
}

}  // namespace model3da_test
