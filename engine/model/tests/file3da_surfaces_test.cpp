// Surfaces of 3DA nodes: creation flags per node type and load mode, the
// streams each accepted stride gets (instanced copies included), refused
// strides, and the lightmapped build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/model/image3da.h"
#include "engine/model/tests/file3da_fixture.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/lmap/tests/lightmap_fixture.h"
#include "engine/renderer/stream_usage.h"
#include "shared/log/engine_exception.h"

namespace model_test {
namespace {

using Surfaces = ModelLoadTest;

// Only these flags describe how a surface was built, so the test masks every other flag out.
constexpr uint32_t kKindFlags =
    r_CS_VERTEX_BLENDING | r_CS_SOFTWARE_EXPAND | r_CS_VERTEX_MORPHING | r_CS_SYSTEM_ONLY | r_CS_LIGHTMAPPED;

TEST_F(Surfaces, FlagsFollowNodeTypeIndexCountAndMode) {
  Begin();
  Write("skin.mat", "Shader() { Stream(\"weight\", 0) Stream(\"texcoord\", 0) Pass() { } }\r\n");
  // With 128 list indices, skinned nodes blend on the device; with 127 they expand in software.
  // Mode 1 adds morphing and system-only, and mode 2 adds morphing. Morphing together with vertex
  // blending throws.
  struct Case {
    const char* what;
    uint32_t type;
    uint32_t listCount;
    int mode;
    uint32_t flags;
    const char* error;
  } cases[] = {
      {"static", 1, 6, 0, 0, nullptr},
      {"static mode 1", 1, 6, 1, r_CS_VERTEX_MORPHING | r_CS_SYSTEM_ONLY, nullptr},
      {"static mode 2", 1, 6, 2, r_CS_VERTEX_MORPHING, nullptr},
      {"skinned 128", 2, 128, 0, r_CS_VERTEX_BLENDING, nullptr},
      {"skinned 127", 2, 127, 0, r_CS_SOFTWARE_EXPAND, nullptr},
      {"skinned 127 mode 2", 2, 127, 2, r_CS_SOFTWARE_EXPAND | r_CS_VERTEX_MORPHING, nullptr},
      {"skinned 128 mode 1", 2, 128, 1, 0,
       "CFile3DA::CreateSurface(..): cannot apply morphing and vertex blending at the same time!!!"},
      {"skinned 128 mode 2", 2, 128, 2, 0,
       "CFile3DA::CreateSurface(..): cannot apply morphing and vertex blending at the same time!!!"},
  };
  // The counter gives each case its own file name.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Test3DAWriter w;
    // Type 2 is skinned, so it needs skin.mat's weight stream.
    w.AddMaterial(c.type == 2 ? "skin.mat" : "plain.mat");
    Test3DAWriter::Node node = MeshNode("Body_0", c.type);
    node.subMeshes.push_back(Mesh(0, 8, c.listCount));
    w.AddNode(node);
    const std::string name = "m" + std::to_string(n++) + ".3da";
    WriteModel(name, w);
    // The error cases build no model, so the loop moves on after checking the thrown text, file
    // and line.
    if (c.error) {
      try {
        g_File3DAMgr.LoadFile(name.c_str(), c.mode, -1, 0, 0);
        ADD_FAILURE() << "no exception";
      } catch (const CEngineException& e) {
        EXPECT_STREQ(e.text, c.error);
        EXPECT_STREQ(e.file, ".\\File3DA.cpp");
        EXPECT_EQ(e.line, 928);
      }
      continue;
    }
    CFile3DA* model = g_File3DAMgr.LoadFile(name.c_str(), c.mode, -1, 0, 0);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Entities()[0]->bundles.size(), 1u);
    const SMBundle& b = model->Entities()[0]->bundles[0];
    ASSERT_NE(b.surface, nullptr);
    EXPECT_EQ(b.surface->flags & kKindFlags, c.flags);
    // The bundle's material is the one held in slot 0.
    EXPECT_EQ(model->MaterialSlots()[0], b.material);
    g_File3DAMgr.ReleaseFile(model);
  }
}

// Only the upper-case hull name loses its surface, while the mixed-case one keeps it. Point (3),
// Bone (4) and a mesh node without sub-meshes get none, and type 7 gets one.
TEST_F(Surfaces, OnlyMeshNodesWithSubMeshesAndNoHullNameGetSurfaces) {
  Begin();
  Test3DAWriter w;
  w.AddMaterial("plain.mat");
  const struct {
    const char* name;
    uint32_t type;
    bool subMesh;
    size_t bundles;
  } nodes[] = {
      {"COLLISIONHULL_0", 1, true, 0}, {"CollisionHull_1", 1, true, 1}, {"Point", 3, true, 0},
      {"Bone", 4, true, 0},            {"Empty_0", 1, false, 0},        {"Other_0", 7, true, 1},
  };
  for (const auto& n : nodes) {
    Test3DAWriter::Node node = MeshNode(n.name, n.type);
    if (n.subMesh) node.subMeshes.push_back(Mesh(0, 3));
    w.AddNode(node);
  }
  WriteModel("nodes.3da", w);
  CFile3DA* model = g_File3DAMgr.LoadFile("nodes.3da", 0, -1, 0, 0);
  ASSERT_NE(model, nullptr);
  // Every node becomes an entity in file order, even when it has no bundles.
  ASSERT_EQ(model->Entities().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(nodes[i].name);
    EXPECT_STREQ(model->Entities()[i]->name, nodes[i].name);
    EXPECT_EQ(model->Entities()[i]->bundles.size(), nodes[i].bundles);
  }
  g_File3DAMgr.ReleaseFile(model);
}

// A surface made by hand around system-memory streams, so that any stride
// can be tried and the bytes read back.
struct HandSurface {
  struct Stream {
    int semantic, index;
    uint32_t stride;
  };
  HandSurface(const std::vector<Stream>& layout, uint32_t vertices, uint32_t listCount, uint32_t stripCount)
      : records(layout.size()), data(layout.size()), indices(listCount + stripCount, 0xFFFF) {
    for (size_t i = 0; i < layout.size(); ++i) {
      // Stream bytes start at 0xAB for the same reason.
      data[i].assign(size_t(vertices) * layout[i].stride, 0xAB);
      records[i].semantic = layout[i].semantic;
      records[i].usage_index = layout[i].index;
      records[i].stride = layout[i].stride;
      // The records point into `data`, so the HandSurface must stay in place while the surface is
      // used. A copy would still point at the original buffers.
      records[i].sm_data = data[i].data();
    }
    surface.streams = records.data();
    surface.num_streams = static_cast<uint32_t>(records.size());
    surface.num_vertices = vertices;
    surface.indices.sm_data = indices.data();
    surface.indices.num_list_indices = listCount;
    surface.indices.num_strip_indices = stripCount;
  }
  // Detaches the records before the surface itself is destroyed.
  ~HandSurface() { surface.streams = nullptr; }
  // Reads component `component` of `vertex` as a float, `stride` bytes per vertex and four bytes
  // per component.
  float F(size_t stream, size_t vertex, size_t component) const {
    float f;
    std::memcpy(&f, data[stream].data() + vertex * records[stream].stride + 4 * component, 4);
    return f;
  }
  uint16_t U16(size_t stream, size_t vertex, size_t at) const {
    uint16_t v;
    std::memcpy(&v, data[stream].data() + vertex * records[stream].stride + at, 2);
    return v;
  }
  CSurface surface;
  std::vector<SSurfaceStream> records;
  std::vector<std::vector<uint8_t>> data;
  std::vector<uint16_t> indices;
};

class Streams : public ModelLoadTest {
 protected:
  // The model is built and relocated in memory, not loaded. The material asks for 4 instances with
  // a step of 2.
  void SetUp() override {
    ModelLoadTest::SetUp();
    Begin();
    Test3DAWriter w;
    w.AddMaterial("plain.mat");
    Test3DAWriter::Node node = MeshNode("Body_0");
    Test3DAWriter::SubMesh sub = Mesh(0, kV, 3);
    sub.strip = {2, 1, 0, 1};
    node.subMeshes.push_back(sub);
    w.AddNode(node);
    image_ = Image3DA(w.Build());
    // Relocation must succeed before Sub() reads the nodes.
    ASSERT_TRUE(Relocate3DA(image_, 0));
    material_.instance_count = 4;
    material_.instance_step = 2;
  }
  const S3DASubMesh& Sub() const { return image_.nodes()[0].subMeshes[0]; }
  // kV vertices per copy and kN copies.
  static constexpr uint32_t kV = 3;
  static constexpr uint32_t kN = 4;
  Image3DA image_;
  SMaterial material_;
  CFile3DA model_;
};

TEST_F(Streams, AcceptedStridesFillEveryInstance) {
  // The surface holds kV × kN = 12 vertices, 3 × kN list indices and 4 × kN strip indices.
  HandSurface h({{SS_BLENDWEIGHT, 0, 16},
                 {SS_POSITION, 0, 16},
                 {SS_POSITION, 1, 12},
                 {SS_NORMAL, 0, 16},
                 {SS_NORMAL, 1, 12},
                 {SS_TANGENT, 0, 12},
                 {SS_DIFFUSE, 0, 4},
                 {SS_TEXCOORD, 2, 8},
                 {SS_VBLEND, 0, 12},
                 {SS_INSTANCE, 0, 4}},
                kV * kN, 3 * kN, 4 * kN);
  model_.CreateSurfaces(0, &h.surface, Sub(), &material_, 0, false);
  for (uint32_t i = 0; i < kN; ++i) {
    SCOPED_TRACE(i);
    const size_t v = i * kV + 1;  // vertex 1 of copy i
    EXPECT_FLOAT_EQ(h.F(0, v, 0), 0.5f);  // 16384 / 32768
    EXPECT_FLOAT_EQ(h.F(0, v, 2), 0.0f);
    // Positions are v + 0.1c, so vertex 1, component 1 is 1.1. A 16-byte stride also gets w = i ×
    // step.
    EXPECT_FLOAT_EQ(h.F(1, v, 1), 1.1f);
    EXPECT_FLOAT_EQ(h.F(1, v, 3), 2.0f * i);  // w = i x step
    // Component 2 of vertex 1 is 1 + 0.2 = 1.2.
    EXPECT_FLOAT_EQ(h.F(2, v, 2), 1.2f);
    // Normals are v + 0.3c, so component 2 is 1.6. A 16-byte stride gets w = 0.
    EXPECT_FLOAT_EQ(h.F(3, v, 2), 1.6f);
    EXPECT_FLOAT_EQ(h.F(3, v, 3), 0.0f);
    EXPECT_FLOAT_EQ(h.F(4, v, 0), 1.0f);
    // Tangents are v + 0.2c, so component 1 is 1.2.
    EXPECT_FLOAT_EQ(h.F(5, v, 1), 1.2f);
    // Colour bytes are 10v + c, so byte 3 of vertex 1 is 13.
    EXPECT_EQ(h.data[6][v * 4 + 3], 13);
    // uv set u is 0.25u + 0.01v, so set 2 at vertex 1 is 0.51.
    EXPECT_FLOAT_EQ(h.F(7, v, 0), 0.51f);
    // Byte 2 holds the third bone index, 2. The 16-bit value at byte 6 is the second weight,
    // 16384.
    EXPECT_EQ(h.data[8][v * 12 + 2], 2);
    EXPECT_EQ(h.U16(8, v, 6), 16384);
    // Both 16-bit values of the instance stream are i × step.
    EXPECT_EQ(h.U16(9, v, 0), 2 * i);
    EXPECT_EQ(h.U16(9, v, 2), 2 * i);
  }
  // Copy i of the indices is offset by i x V.
  EXPECT_EQ(std::vector<uint16_t>(h.indices.begin() + 9, h.indices.begin() + 12),
            (std::vector<uint16_t>{9, 10, 11}));
  // The strip 2, 1, 0, 1 of copy 3 is offset by 9.
  EXPECT_EQ(std::vector<uint16_t>(h.indices.begin() + 12 + 12, h.indices.end()),
            (std::vector<uint16_t>{11, 10, 9, 10}));
  // 3 list indices × 4 copies.
  EXPECT_EQ(h.surface.indices.draw_list_count, 12u);
}

// With no instances a single copy is written, and w comes out as 1.
TEST_F(Streams, OneCopyWritesWOfOneAndZeroWeights) {
  material_.instance_count = 0;
  HandSurface h({{SS_POSITION, 0, 16}, {SS_BLENDWEIGHT, 0, 4}, {SS_BLENDWEIGHT, 1, 16}, {SS_NORMAL, 0, 12}}, kV, 3,
                4);
  h.records[3].sm_data = nullptr;  // a stream whose lock gives nothing is skipped
  model_.CreateSurfaces(0, &h.surface, Sub(), &material_, 0, false);
  for (uint32_t v = 0; v < kV; ++v) {
    EXPECT_FLOAT_EQ(h.F(0, v, 3), 1.0f);
    EXPECT_FLOAT_EQ(h.F(1, v, 0), 0.0f);
    EXPECT_EQ(h.data[2][v * 16], 0xAB);  // only index 0 is written
  }
  // With one copy the list indices are copied without any offset.
  EXPECT_EQ(h.indices[2], 2);
}

TEST_F(Streams, UnsupportedStridesThrowWithTheirLine) {
  struct Case {
    int semantic, index;
    uint32_t stride;
    const char* text;
    int line;
  } cases[] = {
      {SS_POSITION, 1, 8, "CFile3DA::CreateSurfaces(..): Unsupported position stream stride: 8", 1077},
      {SS_NORMAL, 0, 4, "CFile3DA::CreateSurfaces(..): Unsupported normal stream stride: 4", 1106},
      {SS_TANGENT, 0, 16, "CFile3DA::CreateSurfaces(..): Unsupported tangent stream stride: 16", 1116},
      {SS_DIFFUSE, 0, 16, "CFile3DA::CreateSurfaces(..): Unsupported color stream stride: 16", 1127},
      {SS_TEXCOORD, 3, 12, "CFile3DA::CreateSurfaces(..): Unsupported uv(3) stream stride: 12", 1140},
      {SS_VBLEND, 0, 16, "CFile3DA::CreateSurface(..): Unsupported vblend stream stride: 16", 1157},
      {SS_INSTANCE, 0, 8, "CFile3DA::CreateSurfaces(..): Unsupported instance stream stride: 8", 1168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case puts a single stream with an unsupported stride on an otherwise valid surface.
    HandSurface h({{c.semantic, c.index, c.stride}}, kV * kN, 3 * kN, 4 * kN);
    try {
      model_.CreateSurfaces(0, &h.surface, Sub(), &material_, 0, false);
      ADD_FAILURE() << "no exception";
    } catch (const CEngineException& e) {
      EXPECT_STREQ(e.text, c.text);
      EXPECT_STREQ(e.file, ".\\File3DA.cpp");
      EXPECT_EQ(e.line, c.line);
    }
  }
  // A stride of 8 for blend weights is not written, and no error.
  HandSurface h({{SS_BLENDWEIGHT, 0, 8}}, kV * kN, 3 * kN, 4 * kN);
  model_.CreateSurfaces(0, &h.surface, Sub(), &material_, 0, false);
  EXPECT_EQ(h.data[0][0], 0xAB);
}

TEST_F(Streams, IndicesThatCannotBeLockedThrow) {
  // Fewer list indices on the surface than the copies need: the lock refuses.
  HandSurface list({}, kV * kN, 3, 4 * kN);
  try {
    model_.CreateSurfaces(0, &list.surface, Sub(), &material_, 0, false);
    ADD_FAILURE() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CFile3DA::CreateSurfaces(..): Cant lock indices");
    EXPECT_EQ(e.line, 1187);
  }
  // The strip side is short in the same way: 4 indices where 16 are needed.
  HandSurface strip({}, kV * kN, 3 * kN, 4);
  try {
    model_.CreateSurfaces(0, &strip.surface, Sub(), &material_, 0, false);
    ADD_FAILURE() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_EQ(e.line, 1203);
  }
}

}  // namespace
}  // namespace model_test
