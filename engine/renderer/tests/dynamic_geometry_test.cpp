// Dynamic geometry on the recording device: batch plans and their locks,
// restarts that carry vertices, the discard when the buffer is used up, the
// lock bound for wide vertices, refused batches and dynamic surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/dynamic_geometry.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/vertex_banks.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

class DynamicGeometryTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    ASSERT_TRUE(StartDevice());
    r_ = g_pD3DRenderer;
    vb_ = d3d9record::IdOf(r_->m_pDynamicVB);
    r_->BeginFrame();
    calls_ = d3d9record::Calls().size();
  }
  void TearDown() override {
    for (CSurface* s : made_) r_->DestroySurface(s);
    if (g_pD3DRenderer) g_pD3DRenderer->EndFrame();
    EXPECT_TRUE(testkit::D3D9NoFaults());
    RendererTest::TearDown();
    EXPECT_TRUE(testkit::D3D9Clean());
  }

  // Calls of `method` on the dynamic buffer (or the device) since SetUp.
  std::vector<std::string> Args(const std::string& method, bool onBuffer) const {
    std::vector<std::string> args;
    const auto& calls = d3d9record::Calls();
    for (size_t i = calls_; i < calls.size(); ++i)
      if (calls[i].method == method && (calls[i].object == vb_) == onBuffer) args.push_back(calls[i].args);
    return args;
  }
  std::vector<std::string> Locks() const { return Args("Lock", true); }
  std::vector<std::string> Draws() const { return Args("DrawPrimitive", false); }

  // Writes `count` vertices whose position x is their number from `first`.
  void Put(uint32_t count, float first = 0) {
    const SDynamicStaging& s = g_DynamicStaging;
    for (uint32_t i = 0; i < count; ++i) {
      const float position[3] = {first + float(i), 1, 2};
      if (s.offsets.position[1] >= 0) std::memcpy(s.cursor + s.offsets.position[1], position, sizeof position);
      r_->NextDynamicVertex();
    }
  }
  // Position x of vertex `v` of the buffer with stride `stride`.
  float XOf(uint32_t v, uint32_t stride) const {
    const std::vector<BYTE> bytes = d3d9record::Bytes(vb_);
    float x = -1;
    std::memcpy(&x, &bytes[size_t(v) * stride], 4);
    return x;
  }
  CSurface* Layout(int index) const { return r_->GetDynamicLayout(index); }
  SMaterial* Material() const { return r_->m_pLineMaterial; }
  CSurface* MakeLayout(std::vector<SStreamElement> list) {
    list.push_back(SStreamElement::End());
    made_.push_back(r_->GetVertexDeclaration(list.data()));
    return made_.back();
  }

  CD3DRenderer* r_ = nullptr;
  std::string vb_;
  size_t calls_ = 0;
  std::vector<CSurface*> made_;
};

TEST_F(DynamicGeometryTest, BuiltInLayoutsAndTheBuffer) {
  const uint32_t strides[r_DYN_LAYOUT_COUNT] = {12, 20, 28, 24, 16, 32, 36};
  for (int i = 0; i < r_DYN_LAYOUT_COUNT; ++i) {
    ASSERT_NE(Layout(i), nullptr) << i;
    EXPECT_EQ(Layout(i)->layout.stride, strides[i]) << i;
    EXPECT_EQ(Layout(i)->flags, r_CS_DYNAMIC);
  }
  EXPECT_EQ(Layout(r_DYN_LAYOUT_PNCT)->layout.color[0][0], 24);
  EXPECT_EQ(Layout(r_DYN_LAYOUT_PNCT)->layout.texcoord[0][0], 28);
  const std::vector<d3d9record::Call> creates = d3d9record::CallsOf("CreateVertexBuffer");
  ASSERT_FALSE(creates.empty());
  EXPECT_EQ(creates.front().args, "262144, 0x208, 0x0, D3DPOOL_DEFAULT, ptr, NULL");
}

// Planned vertices by type and count, seen as the size of the first lock
// (the frame's first batch discards at 0); refused types and strides.
TEST_F(DynamicGeometryTest, PlansByTypeAndCount) {
  struct Case {
    int type;
    uint32_t count;
    uint32_t vertices;  // rounded to 8
  } cases[] = {
      {r_DYN_TRIANGLELIST, 0, 768},   {r_DYN_TRIANGLELIST, 5000, 3072}, {r_DYN_TRIANGLELIST, 1, 8},
      {r_DYN_TRIANGLESTRIP, 10, 16},  {r_DYN_LINELIST, 3, 8},           {r_DYN_LINESTRIP, 7, 8},
      {r_DYN_POINTLIST, 9, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10000 + c.count);
    r_->m_uDynamicBufferUsed = r_->m_uDynamicBufferSize;
    calls_ = d3d9record::Calls().size();
    ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), c.type, c.count));
    r_->DrawDynamic();
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_EQ(Locks()[0], "0, " + std::to_string(c.vertices * 16) + ", ptr, 0x2000");
  }
  EXPECT_FALSE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), 5, 1));
  EXPECT_FALSE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), -1, 1));
  EXPECT_FALSE(r_->BeginDynamic(nullptr, Material(), r_DYN_POINTLIST, 1));
  // A stride the staging block cannot hold eight times.
  calls_ = d3d9record::Calls().size();
  std::vector<SStreamElement> wide = {{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT4, 0, SS_POSITION, 0}};
  for (int i = 0; i < 8; ++i) wide.push_back({D3DDECLUSAGE_TEXCOORD, i, D3DDECLTYPE_FLOAT4, 0, SS_TEXCOORD, i});
  for (int i = 0; i < 2; ++i) wide.push_back({D3DDECLUSAGE_COLOR, i, D3DDECLTYPE_FLOAT4, 0, SS_DIFFUSE, 0});
  wide.push_back({D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT4, 0, SS_NORMAL, 0});
  wide.push_back({D3DDECLUSAGE_TANGENT, 0, D3DDECLTYPE_FLOAT4, 0, SS_TANGENT, 0});
  wide.push_back({D3DDECLUSAGE_BINORMAL, 0, D3DDECLTYPE_FLOAT4, 0, -1, 0});
  wide.push_back({D3DDECLUSAGE_PSIZE, 0, D3DDECLTYPE_FLOAT1, 0, -1, 0});
  CSurface* tooWide = MakeLayout(wide);
  ASSERT_EQ(tooWide->layout.stride, 228u);
  EXPECT_FALSE(r_->BeginDynamic(tooWide, Material(), r_DYN_POINTLIST, 1));
  EXPECT_TRUE(Locks().empty());
  EXPECT_NE(Log().find("vertex stride 228 does not fit the staging block"), std::string::npos);
  // One batch at a time; ending a batch that is not open does nothing.
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_POINTLIST, 1));
  EXPECT_FALSE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_POINTLIST, 1));
  r_->DrawDynamic();
  r_->DrawDynamic();
  r_->NextDynamicVertex();
  EXPECT_TRUE(Draws().empty());
}

// Three lines after a batch of another stride: an even first vertex, the
// padding locked with it, and the vertices where the draw reads them.
TEST_F(DynamicGeometryTest, LineListStartsOnAnEvenVertex) {
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_P), Material(), r_DYN_POINTLIST, 1));
  Put(1);
  r_->DrawDynamic();  // 8 vertices x 12 bytes used
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PT), Material(), r_DYN_LINELIST, 3));
  Put(6, 100);
  r_->DrawDynamic();
  const std::vector<std::string> locks = Locks();
  ASSERT_EQ(locks.size(), 2u);
  // first vertex ceil(96 / 40) x 2 = 6, padding 6 x 20 - 96 = 24.
  EXPECT_EQ(locks[1], "96, " + std::to_string(24 + 8 * 20) + ", ptr, 0x1000");
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0], "D3DPT_POINTLIST, 0, 1");
  EXPECT_EQ(Draws()[1], "D3DPT_LINELIST, 6, 3");
  for (uint32_t v = 0; v < 6; ++v) EXPECT_EQ(XOf(6 + v, 20), 100.0f + float(v)) << v;
}

TEST_F(DynamicGeometryTest, RestartsCarryWhatThePrimitiveNeeds) {
  // A list planned for one triangle: the fourth vertex restarts.
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_TRIANGLELIST, 1));
  Put(4);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0], "D3DPT_TRIANGLELIST, 0, 1");
  r_->DrawDynamic();
  EXPECT_EQ(Draws().size(), 1u) << "one vertex makes no triangle";
  EXPECT_EQ(XOf(8, 16), 3.0f) << "the fourth vertex begins the next batch";

  // A strip of ten triangles plans 16 vertices; the 17th restarts with the
  // last two drawn vertices before it.
  r_->m_uDynamicBufferUsed = r_->m_uDynamicBufferSize;
  calls_ = d3d9record::Calls().size();
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_TRIANGLESTRIP, 10));
  Put(17);
  r_->DrawDynamic();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0], "D3DPT_TRIANGLESTRIP, 0, 14");
  EXPECT_EQ(Draws()[1], "D3DPT_TRIANGLESTRIP, 16, 1");
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(XOf(16 + k, 16), 14.0f + float(k)) << k;

  // A line strip planned for two lines carries its last drawn vertex.
  calls_ = d3d9record::Calls().size();
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_LINESTRIP, 2));
  Put(5, 50);
  r_->DrawDynamic();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0], "D3DPT_LINESTRIP, 32, 2");
  EXPECT_EQ(Draws()[1], "D3DPT_LINESTRIP, 40, 2");
  EXPECT_EQ(XOf(40, 16), 52.0f);
  EXPECT_EQ(XOf(41, 16), 53.0f);
  EXPECT_EQ(XOf(42, 16), 54.0f);
}

TEST_F(DynamicGeometryTest, FullBufferDiscardsAndStartsAtVertexZero) {
  // 1024 triangles of 16 bytes lock 49,152 bytes: five batches fit.
  for (int batch = 0; batch < 6; ++batch) {
    ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_TRIANGLELIST, 1024));
    Put(3);
    r_->DrawDynamic();
  }
  const std::vector<std::string> locks = Locks();
  ASSERT_EQ(locks.size(), 6u);
  EXPECT_EQ(locks[0], "0, 49152, ptr, 0x2000");
  EXPECT_EQ(locks[4], "196608, 49152, ptr, 0x1000");
  EXPECT_EQ(locks[5], "0, 49152, ptr, 0x2000");
  EXPECT_EQ(Draws()[4], "D3DPT_TRIANGLELIST, 12288, 1");
  EXPECT_EQ(Draws()[5], "D3DPT_TRIANGLELIST, 0, 1");
}

// 1024 triangles of 200-byte vertices would lock 614,400 bytes: batches are
// capped to the buffer and restart without the writer noticing.
TEST_F(DynamicGeometryTest, WideVerticesNeverLockPastTheBuffer) {
  std::vector<SStreamElement> list = {{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3, 0, SS_POSITION, 0}};
  for (int i = 0; i < 8; ++i) list.push_back({D3DDECLUSAGE_TEXCOORD, i, D3DDECLTYPE_FLOAT4, 0, SS_TEXCOORD, i});
  for (int i = 0; i < 3; ++i) list.push_back({D3DDECLUSAGE_COLOR, i, D3DDECLTYPE_FLOAT4, 0, SS_DIFFUSE, 0});
  list.push_back({D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3, 0, SS_NORMAL, 0});
  CSurface* wide = MakeLayout(list);
  ASSERT_EQ(wide->layout.stride, 200u);
  ASSERT_TRUE(r_->BeginDynamic(wide, Material(), r_DYN_TRIANGLELIST, 1024));
  Put(3 * 1024);
  r_->DrawDynamic();
  uint32_t triangles = 0;
  for (const std::string& draw : Draws()) triangles += uint32_t(std::stoul(draw.substr(draw.rfind(' ') + 1)));
  EXPECT_EQ(triangles, 1024u);
  for (const std::string& lock : Locks()) {
    const uint64_t offset = std::stoull(lock);
    const uint64_t size = std::stoull(lock.substr(lock.find(' ') + 1));
    EXPECT_LE(offset + size, 262144u) << lock;
  }
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(DynamicGeometryTest, FailedRestartLockDropsVerticesUntilTheDraw) {
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_POINTLIST, 8));
  // Every lock from the restart's on fails.
  d3d9record::Fault fault;
  fault.method = "Lock";
  fault.first = unsigned(d3d9record::CallsOf("Lock").size()) + 1;
  fault.count = 0;
  d3d9record::CurrentConfig().faults = {fault};
  Put(20);
  r_->DrawDynamic();
  d3d9record::CurrentConfig().faults.clear();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0], "D3DPT_POINTLIST, 0, 8");
  EXPECT_EQ(Count(Log(), "ERROR: Lock dynamic VB failed!"), 1);
  // The next batch works again.
  ASSERT_TRUE(r_->BeginDynamic(Layout(r_DYN_LAYOUT_PC), Material(), r_DYN_POINTLIST, 8));
  Put(2);
  r_->DrawDynamic();
  EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(DynamicGeometryTest, DynamicSurfacesFromMaterials) {
  Write("nopass.mat", "Shader() { Stream(\"color\", 0) }\r\n");
  Write("lit.mat", "Shader() { Stream(\"texcoord\", 0) Stream(\"texcoord\", 1) Pass() { } }\r\n");
  CSurface* layout = nullptr;
  SMaterial* material = nullptr;
  const struct {
    const char* name;
    const char* text;
  } throws[] = {{"nopass.mat", "CD3DRenderer::CreateDynSurface(..): material without pass 'nopass.mat'"},
                {"missing.mat", "CD3DRenderer::CreateDynSurface(..): cant load material 'missing.mat'"}};
  for (const auto& t : throws) {
    try {
      r_->CreateDynamicSurface(t.name, &layout, &material, nullptr);
      ADD_FAILURE() << t.name;
    } catch (const CEngineException& e) {
      EXPECT_STREQ(e.text, t.text);
    }
    EXPECT_EQ(layout, nullptr);
  }
  EXPECT_FALSE(r_->CreateDynamicSurface("lit.mat", nullptr, &material, nullptr));
  EXPECT_FALSE(r_->CreateDynamicSurface("lit.mat", &layout, nullptr, nullptr));
  EXPECT_NE(Log().find("CD3DRenderer::CreateSurface(..): pSurface null pointer!"), std::string::npos);
  EXPECT_NE(Log().find("CD3DRenderer::CreateSurface(..): pMaterial null pointer!"), std::string::npos);

  // An override matches both texture coordinates by semantic, whatever its
  // usage index says.
  const uint32_t overrides[] = {SS_TEXCOORD, 5, D3DDECLTYPE_FLOAT4, ~0u, ~0u, ~0u};
  ASSERT_TRUE(r_->CreateDynamicSurface("lit.mat", &layout, &material, overrides));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->layout.stride, 12u + 16 + 16);
  EXPECT_EQ(layout->layout.texcoord[2][0], 12);
  EXPECT_EQ(layout->layout.texcoord[2][1], 28);
  EXPECT_EQ(material->name, "lit.mat");
  r_->DestroySurface(layout);
  r_->ReleaseMaterial(material);
}

}  // namespace
}  // namespace renderer_test

namespace renderer_test {
namespace {

// Device refusals: the buffer cannot be made (logged, batches refused), and
// a refused declaration is logged while the draw goes on.
TEST_F(RendererTest, DynamicBufferAndDeclarationRefusals) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  d3d9record::Fault fault;
  fault.method = "CreateVertexBuffer";
  config.faults = {fault};
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  CD3DRenderer* r = g_pD3DRenderer;
  EXPECT_EQ(r->m_pDynamicVB, nullptr);
  EXPECT_EQ(Count(Log(), "ERROR: Create dynamic VB failed!"), 1);
  EXPECT_FALSE(r->BeginDynamic(r->GetDynamicLayout(r_DYN_LAYOUT_PC), r->m_pLineMaterial, r_DYN_POINTLIST, 1));
  EXPECT_EQ(Count(Log(), "ERROR: Lock dynamic VB failed!"), 1);
  ASSERT_TRUE(r->CreateDynamicBuffer());

  r->BeginFrame();
  d3d9record::Fault refused;
  refused.method = "SetVertexDeclaration";
  refused.first = unsigned(d3d9record::CallsOf("SetVertexDeclaration").size()) + 1;
  d3d9record::CurrentConfig().faults = {refused};
  ASSERT_TRUE(r->BeginDynamic(r->GetDynamicLayout(r_DYN_LAYOUT_PC), r->m_pLineMaterial, r_DYN_POINTLIST, 1));
  r->NextDynamicVertex();
  r->DrawDynamic();
  d3d9record::CurrentConfig().faults.clear();
  EXPECT_EQ(Count(Log(), "FATAL ERROR SetVertexDeclaration failed (D3DERR_INVALIDCALL)"), 1);
  EXPECT_EQ(d3d9record::CallsOf("DrawPrimitive").size(), 1u);
  r->EndFrame();
}

}  // namespace
}  // namespace renderer_test
