// Debug lines and points through the render-list flush, debug models around
// a box, on the recording device.
#include "engine/renderer/debug_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/dynamic_geometry.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

// Starts a recording device and a frame, and keeps the dynamic vertex buffer's id and an index
// into the recorded calls. The global line and point lists are cleared both in SetUp and in
// TearDown, so entries left by one test never reach the next test's flush.
class DebugDrawTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    g_LineList.m_Lines.clear();
    g_PointList.m_Points.clear();
  }
  void Begin() {
    ASSERT_TRUE(StartDevice());
    r_ = g_pD3DRenderer;
    // The id serves two uses: Args skips calls made on this buffer, and the tests read the
    // buffer's bytes back through d3d9record::Bytes.
    vb_ = d3d9record::IdOf(r_->m_pDynamicVB);
    r_->BeginFrame();
    calls_ = d3d9record::Calls().size();
  }
  void TearDown() override {
    // Closes the frame that Begin opened, but only while a renderer exists.
    if (g_pD3DRenderer) g_pD3DRenderer->EndFrame();
    g_LineList.m_Lines.clear();
    g_PointList.m_Points.clear();
    RendererTest::TearDown();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
  // Arguments of the device's `method` calls since Begin (or the last Mark).
  std::vector<std::string> Args(const std::string& method) const {
    std::vector<std::string> args;
    const auto& calls = d3d9record::Calls();
    for (size_t i = calls_; i < calls.size(); ++i)
      if (calls[i].method == method && calls[i].object != vb_) args.push_back(calls[i].args);
    return args;
  }
  void Mark() { calls_ = d3d9record::Calls().size(); }

  CD3DRenderer* r_ = nullptr;
  std::string vb_;
  size_t calls_ = 0;
};

TEST_F(DebugDrawTest, LinesAreDrawnByTheFirstFlushOnly) {
  Begin();
  const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, c[3] = {7, 8, 9}, d[3] = {-1, -2, -3};
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  r_AddDebugLine(a, b, red);
  r_AddDebugLine(c, d, red);
  r_->FlushRenderList(true);
  const std::vector<std::string> draws = Args("DrawPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  unsigned first = 1;
  // The draw's first vertex depends on where the dynamic buffer was written, so it is parsed from
  // the call. Only the count of 2 lines is fixed.
  ASSERT_EQ(std::sscanf(draws[0].c_str(), "D3DPT_LINELIST, %u, 2", &first), 1) << draws[0];
  // An even first vertex keeps each line's two vertices together as a pair.
  EXPECT_EQ(first % 2, 0u);
  // Colour, then position: 16 bytes a vertex in the colour layout.
  const std::vector<BYTE> bytes = d3d9record::Bytes(vb_);
  const float* points[4] = {a, b, c, d};
  const uint32_t stride = g_DynamicStaging.stride;
  ASSERT_EQ(stride, 16u);
  for (uint32_t v = 0; v < 4; ++v) {
    // Vertex v sits at (first + v) * 16 bytes. With first = 0, points a, b, c and d start at bytes
    // 0, 16, 32 and 48.
    const BYTE* vertex = &bytes[(first + v) * stride];
    uint32_t color = 0;
    float position[3];
    // The field offsets come from the colour-position layout rather than being written as fixed
    // numbers.
    std::memcpy(&color, vertex + r_->GetDynamicLayout(r_DYN_LAYOUT_PC)->layout.color[0][0], 4);
    std::memcpy(position, vertex + r_->GetDynamicLayout(r_DYN_LAYOUT_PC)->layout.position[1], 12);
    // Red {1, 0, 0, 1} packed as alpha, red, green, blue bytes gives 0xFFFF0000.
    EXPECT_EQ(color, 0xFFFF0000u) << v;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(position[k], points[v][k]) << v;
  }
  EXPECT_TRUE(g_LineList.m_Lines.empty());

  // A second flush with the now empty list must issue no draw.
  Mark();
  r_->FlushRenderList(true);
  EXPECT_TRUE(Args("DrawPrimitive").empty());
}

TEST_F(DebugDrawTest, ShutdownDropsWhatNoFlushDrew) {
  Begin();
  const float from[3] = {0, 0, 0}, to[3] = {1, 1, 1}, white[4] = {1, 1, 1, 1};
  r_AddDebugLine(from, to, white);
  g_PointList.m_Points.push_back({{2, 2, 2}, 0xFFFFFFFFu});
  r_->EndFrame();
  Stop();
  EXPECT_TRUE(g_LineList.m_Lines.empty());
  EXPECT_TRUE(g_PointList.m_Points.empty());

  // The next renderer's first flush draws nothing of them.
  Begin();
  r_->FlushRenderList(true);
  EXPECT_TRUE(Args("DrawPrimitive").empty());
}

TEST_F(DebugDrawTest, ManyLinesRestartTheBatch) {
  Begin();
  const float from[3] = {0, 0, 0}, to[3] = {1, 1, 1}, white[4] = {1, 1, 1, 1};
  // 1500 lines come out as a draw of 1024 lines, then one of the remaining 1500 - 1024 = 476.
  for (int i = 0; i < 1500; ++i) r_AddDebugLine(from, to, white);
  r_->FlushRenderList(true);
  const std::vector<std::string> draws = Args("DrawPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_NE(draws[0].find(", 1024"), std::string::npos) << draws[0];
  EXPECT_NE(draws[1].find(", 476"), std::string::npos) << draws[1];
}

// Every drawn vertex against the line it came from, over two restarts, with
// colours that change between runs and back.
TEST_F(DebugDrawTest, RestartedBatchesKeepEveryLineInOrder) {
  Begin();
  const float colors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 1, 0, 0.5f}, {1, 0, 0, 1}};
  // Half alpha packs to 0x7F in the top byte.
  const uint32_t packed[4] = {0xFFFF0000u, 0x7F00FF00u, 0x7F00FF00u, 0xFFFF0000u};
  // 2500 lines split at 1024 give three draws of 1024, 1024 and 452 lines.
  constexpr int kLines = 2500;
  const auto run = [](int i) { return i * 4 / kLines; };
  for (int i = 0; i < kLines; ++i) {
    const float from[3] = {float(i), 0.5f, -1.0f}, to[3] = {-2.0f, float(-i), 3.25f};
    r_AddDebugLine(from, to, colors[run(i)]);
  }
  r_->FlushRenderList(true);
  const std::vector<std::string> draws = Args("DrawPrimitive");
  ASSERT_EQ(draws.size(), 3u);
  const std::vector<BYTE> bytes = d3d9record::Bytes(vb_);
  const CSurface* layout = r_->GetDynamicLayout(r_DYN_LAYOUT_PC);
  const uint32_t stride = g_DynamicStaging.stride;
  int line = 0;
  for (const std::string& draw : draws) {
    unsigned first = 0, count = 0;
    ASSERT_EQ(std::sscanf(draw.c_str(), "D3DPT_LINELIST, %u, %u", &first, &count), 2) << draw;
    // Keeps the reads below inside the recorded bytes. The draw's last vertex must end before the
    // buffer does.
    ASSERT_LE(size_t(first + 2 * count) * stride, bytes.size()) << draw;
    // After each vertex v is stepped first, so line grows only once v reaches an even number,
    // which is once per pair. Line carries over between draws, so a dropped or repeated line at a
    // batch boundary shifts every check after it.
    for (unsigned v = 0; v < 2 * count; ++v, line += v % 2 == 0) {
      const BYTE* vertex = &bytes[(first + v) * stride];
      uint32_t color = 0;
      float position[3];
      std::memcpy(&color, vertex + layout->layout.color[0][0], 4);
      std::memcpy(position, vertex + layout->layout.position[1], 12);
      const float from[3] = {float(line), 0.5f, -1.0f}, to[3] = {-2.0f, float(-line), 3.25f};
      // Even vertices are a line's from point and odd vertices its to point.
      const float* expected = v % 2 ? to : from;
      ASSERT_EQ(color, packed[run(line)]) << line;
      for (int k = 0; k < 3; ++k) ASSERT_EQ(position[k], expected[k]) << line << " " << v % 2;
    }
  }
  // Every one of the 2500 lines was seen exactly once across the three draws.
  EXPECT_EQ(line, kLines);
}

TEST_F(DebugDrawTest, PointsSetTheirSizeFirst) {
  Begin();
  g_PointList.m_Points.push_back({{1, 2, 3}, 0xFF00FF00u});
  r_->FlushRenderList(true);
  const auto& calls = d3d9record::Calls();
  size_t size = 0, draw = 0;
  for (size_t i = calls_; i < calls.size(); ++i) {
    // Keeps the first point-size state and the last draw after the mark.
    if (calls[i].method == "SetRenderState" && calls[i].args.rfind("D3DRS_POINTSIZE", 0) == 0 && !size) size = i;
    if (calls[i].method == "DrawPrimitive") draw = i;
  }
  // An index of 0 stands for not found.
  ASSERT_NE(size, 0u);
  ASSERT_NE(draw, 0u);
  EXPECT_LT(size, draw);
  EXPECT_EQ(calls[size].args, "D3DRS_POINTSIZE, 1073741824");  // the bits of 2.0f
  EXPECT_EQ(calls[draw].args.rfind("D3DPT_POINTLIST", 0), 0u);
  EXPECT_TRUE(g_PointList.m_Points.empty());
}

TEST_F(DebugDrawTest, UnknownKindsThrowAndMissingModelsDrawNothing) {
  Begin();
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  // Each kind must throw. Reaching ADD_FAILURE means DebugRender returned instead.
  for (int kind : {6, -1, 1000}) {
    try {
      r_->DebugRender(kind, lo, hi, &IdentityMatrix);
      ADD_FAILURE() << kind;
    } catch (const CEngineException& e) {
      EXPECT_STREQ(e.text, "CD3DRenderer::DebugRender(..): Unknown debug primitive!");
    }
  }
  // Slot 0 holds no model, so rendering kind 0 must queue no draw request.
  ASSERT_EQ(r_->m_pDebugModels[0], nullptr);
  r_->DebugRender(0, lo, hi, &IdentityMatrix);
  EXPECT_EQ(r_->m_uRequestCount, 0u);
}

TEST_F(DebugDrawTest, DebugEntityScalesTheShapeToTheBox) {
  Begin();
  // translate is written into the record matrix's row 3. The expected diagonal is 1.07 times half
  // the box's extent: a box from 0,0,0 to 2,4,6 gives 1.07, 2.14 and 3.21. row3 is the box centre
  // plus the translation: (1, 2, 3) + (10, 0, 0) = (11, 2, 3).
  struct Case {
    float lo[3], hi[3];
    float translate[3];
    float scale[3];
    float row3[3];
  } cases[] = {
      {{-1, -1, -1}, {1, 1, 1}, {0, 0, 0}, {1.07f, 1.07f, 1.07f}, {0, 0, 0}},
      {{0, 0, 0}, {2, 4, 6}, {10, 0, 0}, {1.07f, 2.14f, 3.21f}, {11, 2, 3}},
  };
  for (const Case& c : cases) {
    SDebugModelRecord record;
    std::memcpy(record.boxMin, c.lo, sizeof c.lo);
    std::memcpy(record.boxMax, c.hi, sizeof c.hi);
    record.matrix = IdentityMatrix;
    for (int k = 0; k < 3; ++k) record.matrix.m[3][k] = c.translate[k];
    SDrawRequest request = {};
    request.user = &record;
    // Cleared so that the check below sees the flag set by Render, not one left from earlier.
    r_->m_uMatrixDirty = 0;
    g_DebugEntity.Render(&request);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        EXPECT_NEAR(r_->m_mWorld.m[row][col], row == col ? c.scale[row] : 0.0f, 1e-5) << row << col;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r_->m_mWorld.m[3][k], c.row3[k], 1e-5);
    EXPECT_EQ(r_->m_uMatrixDirty & r_WORLD_CHANGED, r_WORLD_CHANGED);
    // One directional light from the camera side.
    EXPECT_EQ(r_->m_LightCounts[0], 1);
  }
}


// Both meshes of a debug model draw with the one record, freed after the
// flush (ASan checks the second read).
TEST_F(DebugDrawTest, TwoMeshDebugModelSharesItsRecord) {
  // The material declares a normal stream, which matches the normals written for each mesh.
  Write("shape.mat", "Shader() { Stream(\"normal\", 0) Pass() { } }\r\n");
  Test3DAWriter writer;
  writer.AddMaterial("shape.mat");
  // Two nodes with one triangle each give two meshes, and so two draw requests.
  for (const char* name : {"Top_0", "Bottom_0"}) {
    Test3DAWriter::Node node;
    node.name = name;
    Test3DAWriter::SubMesh mesh;
    mesh.vertexCount = 3;
    mesh.positions = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh.list = {0, 1, 2};
    node.subMeshes.push_back(mesh);
    writer.AddNode(node);
  }
  Test3DAWriter::WriteFile(writer.Build(), Path("shape.3da"));
  Begin();
  // Loaded straight into slot 0, the slot read by DebugRender for kind 0.
  r_->m_pDebugModels[0] = g_File3DAMgr.LoadFile("shape.3da", 0, 0, 0, 0);
  ASSERT_NE(r_->m_pDebugModels[0], nullptr);
  const float lo[3] = {0, 0, 0}, hi[3] = {2, 4, 6};
  r_->DebugRender(0, lo, hi, &IdentityMatrix);
  EXPECT_EQ(r_->m_uRequestCount, 2u);
  // Both requests carry the same record pointer, so the flush reads that record once per mesh.
  ASSERT_EQ(r_->m_pRequests[0].user, r_->m_pRequests[1].user);
  EXPECT_EQ(r_->m_pRequests[0].entity, &g_DebugEntity);
  Mark();
  r_->FlushRenderList(true);
  EXPECT_EQ(Args("DrawIndexedPrimitive").size(), 2u);
  // The world of the last draw is the box's: rows scaled 1.07, 2.14, 3.21.
  EXPECT_NEAR(r_->m_mWorld.m[2][2], 3.21f, 1e-5);
  // Under the identity matrix, row 3 is the box centre (1, 2, 3), whose y is 2.
  EXPECT_NEAR(r_->m_mWorld.m[3][1], 2.0f, 1e-5);
}

}  // namespace
}  // namespace renderer_test
