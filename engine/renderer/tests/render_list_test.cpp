// The render list on the recording device: sort keys and the draw order,
// entity results, instanced gathering, passes and light passes, growth,
// indexed draws, stream binding through the caches and the name filters.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/renderer/camera.h"
#include "engine/renderer/dynamic_geometry.h"
#include "engine/renderer/light.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/render_list.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/vertex_banks.h"
#include "platform/win32/msgbox.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

// Packs a small number into the user pointer so that the draw order can be read back from
// Entity::seen.
void* User(uintptr_t k) { return reinterpret_cast<void*>(k); }

// Records the user values it is called with; answers its scripted results.
struct Entity : CEntity {
  // Reads up to `gather` consecutive requests from the one handed in. It returns the scripted
  // results in call order, and 0 once they run out. With gather 4 and six instanced requests, the
  // calls see {1, 2, 3, 4} and then {5, 6, 0}, the 0 marking the short batch's end.
  uint32_t Render(SDrawRequest* request) override {
    std::vector<uintptr_t> users;
    for (uint32_t i = 0; i < gather; ++i) {
      // A copy with neither entity nor user value ends a short batch.
      if (i > 0 && !request[i].entity && !request[i].user) {
        users.push_back(0);
        break;
      }
      users.push_back(reinterpret_cast<uintptr_t>(request[i].user));
    }
    seen.push_back(users);
    return seen.size() <= results.size() ? results[seen.size() - 1] : 0;
  }
  // The first user value of each call, which is the order in which the batches were drawn.
  std::vector<uintptr_t> Firsts() const {
    std::vector<uintptr_t> firsts;
    for (const auto& s : seen) firsts.push_back(s[0]);
    return firsts;
  }
  uint32_t gather = 1;
  std::vector<uint32_t> results;
  std::vector<std::vector<uintptr_t>> seen;
};

class RenderListTest : public RendererTest {
 protected:
  // Every material the tests use is written before the device starts. The frame stays open for the
  // whole test, and the mark makes Args ignore the calls made while starting.
  void SetUp() override {
    RendererTest::SetUp();
    for (const char* name : {"plain.mat", "a.mat", "b.mat", "c.mat", "wall.mat", "glass_wall.mat", "floor.mat"})
      Write(name, "Shader() { Pass() { } }\r\n");
    Write("passes.mat", "Shader() { Pass() { } Pass() { } LightPass() Light(\"omni\") { Pass() { } } }\r\n");
    Write("streams.mat",
          "Shader() { Stream(\"normal\", 0) Stream(\"texcoord\", 0) Stream(\"tangent\", 0) Stream(\"color\", 0) "
          "Pass() { } }\r\n");
    ASSERT_TRUE(StartDevice());
    r_ = g_pD3DRenderer;
    r_->BeginFrame();
    Mark();
  }
  // Runs in this order for a reason: the camera may point at a test's local, and surfaces and
  // materials are released before EndFrame and the fixture's teardown, so D3D9Clean sees nothing
  // left alive.
  void TearDown() override {
    d3d9record::SetDrawHook(nullptr);
    r_->m_pCamera = nullptr;
    for (SMBundle& b : bundles_) {
      r_->DestroySurface(b.surface);
      r_->ReleaseMaterial(b.material);
    }
    r_->EndFrame();
    EXPECT_TRUE(testkit::D3D9NoFaults());
    RendererTest::TearDown();
    EXPECT_TRUE(testkit::D3D9Clean());
  }

  // A surface of 8 vertices whose list (and strip) indices are all drawn;
  // banked unless `flags` says otherwise.
  SMBundle& Surface(const char* material, uint32_t list = 6, uint32_t strip = 0, uint32_t flags = r_CS_BANKED) {
    SMBundle b;
    EXPECT_TRUE(r_->CreateSurface(material, 8, list, strip, 0, flags, -1, 0, &b, nullptr));
    b.surface->indices.draw_list_count = list;
    b.surface->indices.draw_strip_count = strip;
    bundles_.push_back(b);
    return bundles_.back();
  }
  void Mark() { mark_ = d3d9record::Calls().size(); }
  // Arguments of the device's calls of `method` since the mark.
  std::vector<std::string> Args(const std::string& method) const {
    std::vector<std::string> args;
    const auto& calls = d3d9record::Calls();
    for (size_t i = mark_; i < calls.size(); ++i)
      if (calls[i].method == method && calls[i].object.rfind("dev", 0) == 0) args.push_back(calls[i].args);
    return args;
  }

  CD3DRenderer* r_ = nullptr;
  std::deque<SMBundle> bundles_;
  size_t mark_ = 0;
};

// Clears the target and weight fields of sort_word before writing the new values, so a second call
// replaces them instead of OR-ing into them.
void SetKeyBits(SMaterial* m, uint32_t target, uint32_t weight) {
  m->sort_word = (m->sort_word & ~(SORT_TARGET_MASK | SORT_WEIGHT_MASK)) | (target << SORT_TARGET_SHIFT) |
                 (weight << SORT_WEIGHT_SHIFT);
}

TEST_F(RenderListTest, KeysOrderTheFlush) {
  SMBundle& a = Surface("a.mat");
  SMBundle& b = Surface("b.mat");
  SMBundle& c = Surface("c.mat");
  SetKeyBits(a.material, 0, 31);
  SetKeyBits(b.material, 1, 0);
  Entity e;
  r_->AddToRenderList(b.surface, b.material, &e, User(1), false);
  r_->AddToRenderList(a.surface, a.material, &e, User(2), false);
  // Passing true returns a key made only of r_KEY_FLAG and the material's own key bits, which is
  // why this request sorts last.
  const RadixRecord* flagged = r_->AddToRenderList(c.surface, c.material, &e, User(3), true);
  ASSERT_NE(flagged, nullptr);
  EXPECT_EQ(flagged->key, r_KEY_FLAG | (c.material->sort_word & r_KEY_MATERIAL_BITS));
  r_->AddToRenderList(c.surface, c.material, &e, User(4), false);
  r_->AddToRenderList(c.surface, c.material, &e, User(5), false);
  EXPECT_GT(r_->FlushRenderList(true), 0);
  // Equal keys keep their order; render target 1 after any weight of target
  // 0; the flag last.
  EXPECT_EQ(e.Firsts(), (std::vector<uintptr_t>{4, 5, 2, 1, 3}));

  // Instanced materials take 8 bits from the surface's address.
  c.material->material_flags |= MAT_INSTANCED;
  // For an address 0x1234 the low byte is (0x12 ^ 0x34) = 0x26.
  const uintptr_t address = reinterpret_cast<uintptr_t>(c.surface);
  EXPECT_EQ(r_->AddToRenderList(c.surface, c.material, nullptr, nullptr, false)->key & 0xFF,
            ((address >> 8) ^ address) & 0xFF);
  c.material->material_flags &= ~MAT_INSTANCED;
  r_->FlushRenderList(false);
}

// With a far plane of 350 the depth bits run from 4194303 at depth 0 down to 0 at the far plane,
// clamped on both sides. Depth 175, half the range, gives 2097152, while -5 and 400 clamp to the
// two ends. Each user value is depth + 10.
TEST_F(RenderListTest, DepthKeysFromTheCameraFarPlane) {
  SMBundle& a = Surface("a.mat");
  CCamera camera;
  camera.m_fFar = 350.0f;
  r_->m_pCamera = &camera;
  struct Case {
    float depth;
    uint32_t bits;
  } cases[] = {{350, 0}, {175, 2097152}, {0, 4194303}, {-5, 4194303}, {400, 0}};
  Entity e;
  for (const Case& c : cases) {
    const uint32_t key = r_->AddToRenderList(a.surface, a.material, &e, User(uintptr_t(c.depth + 10)), c.depth, false);
    EXPECT_EQ(key & r_KEY_DEPTH_MAX, c.bits) << c.depth;
    EXPECT_EQ(key & r_KEY_DEPTH_KEEP, a.material->sort_word & r_KEY_DEPTH_KEEP);
  }
  // Equal keys keep their order: 360 and 410 share bits 0, and 10 and 5 share 4194303.
  r_->FlushRenderList(true);
  // Far to near: the nearer ones later.
  EXPECT_EQ(e.Firsts(), (std::vector<uintptr_t>{360, 410, 185, 10, 5}));
  // The parked camera when there is no current one; neither: 0.
  r_->m_pCamera = nullptr;
  r_->m_pParkedCamera = &camera;
  EXPECT_EQ(r_->AddToRenderList(a.surface, a.material, &e, nullptr, 175.0f, false) & r_KEY_DEPTH_MAX, 2097152u);
  r_->m_pParkedCamera = nullptr;
  EXPECT_EQ(r_->AddToRenderList(a.surface, a.material, &e, nullptr, 175.0f, false) & r_KEY_DEPTH_MAX, 0u);
  r_->FlushRenderList(false);
}

// The entity gathers four requests at a time. The low part of 0x40004 consumes all four, so the
// second call starts at request 5, and 0x40002 consumes the last two: two calls and two indexed
// draws for six requests.
TEST_F(RenderListTest, InstancedRequestsAreGatheredAndConsumed) {
  SMBundle& s = Surface("plain.mat");
  s.material->instance_count = 4;
  s.material->material_flags |= MAT_INSTANCED;
  Entity e;
  e.gather = 4;
  e.results = {0x40004, 0x40002};
  for (uintptr_t k = 1; k <= 6; ++k) r_->AddToRenderList(s.surface, s.material, &e, User(k), false);
  r_->FlushRenderList(true);
  ASSERT_EQ(e.seen.size(), 2u);
  EXPECT_EQ(e.seen[0], (std::vector<uintptr_t>{1, 2, 3, 4}));
  EXPECT_EQ(e.seen[1], (std::vector<uintptr_t>{5, 6, 0}));
  EXPECT_EQ(Args("DrawIndexedPrimitive").size(), 2u);

  // Without an entity: the assertion, and nothing is called or drawn.
  headless::QueueMessageBoxAnswer(IDIGNORE);
  headless::QueueMessageBoxAnswer(IDNO);
  Mark();
  r_->AddToRenderList(s.surface, s.material, nullptr, User(7), false);
  r_->FlushRenderList(true);
  ASSERT_FALSE(headless::MessageBoxes().empty());
  const std::string& text = headless::MessageBoxes()[0].text;
  EXPECT_NE(text.find("Condition: m_pEntity"), std::string::npos) << text;
  EXPECT_NE(text.find("RD3DSurfaces(1321)"), std::string::npos) << text;
  EXPECT_TRUE(Args("DrawIndexedPrimitive").empty());
  s.material->instance_count = 0;
  s.material->material_flags &= ~MAT_INSTANCED;
}

// The consumer's count of 2 covers its own request and the next one, so other never sees user 2.
// The request with no entity is still drawn, giving three draws: 1, 3 and 4.
TEST_F(RenderListTest, EntityResultsRepeatAndSkip) {
  SMBundle& s = Surface("plain.mat");
  // A consumed count of 2 skips the next request only; the plain request
  // after it does not inherit the result.
  Entity consumer, other;
  consumer.results = {0x40002};
  r_->AddToRenderList(s.surface, s.material, &consumer, User(1), false);
  r_->AddToRenderList(s.surface, s.material, &other, User(2), false);
  r_->AddToRenderList(s.surface, s.material, nullptr, User(3), false);
  r_->AddToRenderList(s.surface, s.material, &other, User(4), false);
  r_->FlushRenderList(false);
  EXPECT_EQ(other.Firsts(), (std::vector<uintptr_t>{4}));
  EXPECT_EQ(Args("DrawIndexedPrimitive").size(), 3u);

  // "Again" draws twice; a consumed count of 0 or past the end ends the flush.
  Entity again, zero, far;
  again.results = {0x10000, 0};
  zero.results = {0x40000};
  far.results = {0x4FFFF};
  Mark();
  r_->AddToRenderList(s.surface, s.material, &again, User(1), false);
  r_->AddToRenderList(s.surface, s.material, &zero, User(2), false);
  r_->AddToRenderList(s.surface, s.material, &other, User(3), false);
  r_->AddToRenderList(s.surface, s.material, &far, User(4), false);
  r_->AddToRenderList(s.surface, s.material, &other, User(5), false);
  r_->FlushRenderList(false);
  EXPECT_EQ(again.seen.size(), 2u);
  EXPECT_EQ(other.Firsts(), (std::vector<uintptr_t>{4, 3}));
  EXPECT_EQ(Args("DrawIndexedPrimitive").size(), 5u);
}

// passes.mat has two plain passes and one omni light pass, which is drawn once for each of the
// three lights: 2 + 3 = 5 draws. The hook records the user colour at each draw.
TEST_F(RenderListTest, PassesAndLightPasses) {
  SMBundle& s = Surface("passes.mat");
  CLight lights[3];
  const float colors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}};
  CLight* table[3];
  for (int i = 0; i < 3; ++i) {
    lights[i].m_iKind = r_LIGHT_OMNI;
    lights[i].m_fRed = colors[i][0];
    lights[i].m_fGreen = colors[i][1];
    lights[i].m_fBlue = colors[i][2];
    lights[i].m_fAlpha = 0.25f;
    table[i] = &lights[i];
  }
  std::vector<std::vector<float>> seen;
  d3d9record::SetDrawHook([&](const d3d9record::DrawCall&, d3d9record::SurfaceView*, d3d9record::SurfaceView*) {
    const float* c = g_pD3DRenderer->m_UserState.color;
    seen.push_back({c[0], c[1], c[2], c[3]});
  });
  struct Case {
    const char* what;
    int skip, limit;
    uint8_t noLightPasses;
    size_t draws;
  } cases[] = {{"all", -1, -1, 0, 5}, {"no light passes", -1, -1, 1, 2}, {"pass 1 skipped", 1, -1, 0, 4},
               {"limit 1", -1, 1, 0, 1}, {"limit 2", -1, 2, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    r_->m_iSkipPass = c.skip;
    r_->m_iPassLimit = c.limit;
    r_->m_bNoLightPasses = c.noLightPasses;
    r_->SetLights(table, 3);
    r_->SetUserColor(0.1f, 0.2f, 0.3f, 0.4f);
    r_->AddToRenderList(s.surface, s.material, nullptr, nullptr, false);
    r_->FlushRenderList(true);
    ASSERT_EQ(seen.size(), c.draws);
    // The second pass sees the colour set by SetUserColor. Each light pass sees its light's red,
    // green and blue with alpha 1.0 rather than the light's 0.25, and the check after the loop
    // shows the user alpha is 0.4 again.
    if (c.draws == 5) {
      EXPECT_EQ(seen[1], (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seen[2 + size_t(i)], (std::vector<float>{colors[i][0], colors[i][1], colors[i][2], 1.0f})) << i;
    }
    EXPECT_EQ(r_->m_UserState.color[3], 0.4f);
  }
}

// Even an empty flush returns 0 and resets the light state. The counts are zeroed, the table is
// cleared, the current key is 0, and each of the device's MaxActiveLights lights is disabled.
TEST_F(RenderListTest, FlushResetsEvenWhenEmpty) {
  CLight light;
  CLight* table[] = {&light};
  r_->SetLights(table, 1);
  r_->m_bWireframe = 1;
  const int triangles = r_->m_iStatTriangles;
  EXPECT_EQ(r_->FlushRenderList(true), 0);
  EXPECT_EQ(r_->m_iStatTriangles, triangles);
  for (int count : r_->m_LightCounts) EXPECT_EQ(count, 0);
  EXPECT_EQ(r_->m_pLightTable[1][0], nullptr);
  EXPECT_EQ(r_->m_uCurrentKey, 0u);
  const std::vector<std::string> enables = Args("LightEnable");
  ASSERT_EQ(enables.size(), r_->m_Caps.MaxActiveLights);
  for (size_t i = 0; i < enables.size(); ++i) EXPECT_EQ(enables[i], std::to_string(i) + ", 0");
  // Fill mode 2 is D3DFILL_WIREFRAME, from m_bWireframe.
  EXPECT_EQ(Args("SetRenderState")[0], "D3DRS_FILLMODE, 2");

  // Without sort: submission order.
  SMBundle& a = Surface("a.mat");
  SMBundle& b = Surface("b.mat");
  SetKeyBits(a.material, 0, 20);
  Entity e;
  r_->AddToRenderList(a.surface, a.material, &e, User(1), false);
  r_->AddToRenderList(b.surface, b.material, &e, User(2), false);
  // Unsorted, a's weight of 20 does not move it, and the result is the triangle count: two 6-index
  // lists give 2 triangles each, 4 in all.
  EXPECT_EQ(r_->FlushRenderList(false), 4);
  EXPECT_EQ(e.Firsts(), (std::vector<uintptr_t>{1, 2}));
  EXPECT_EQ(r_->m_iStatTriangles, triangles + 4);
}

TEST_F(RenderListTest, ArraysGrowAndKeepTheirRoom) {
  SMBundle& s = Surface("plain.mat");
  // Call records are switched off so that thousands of draws do not fill the recorder.
  d3d9record::CurrentConfig().keepRecords = false;
  for (int round = 0; round < 2; ++round) {
    const SDrawRequest* requests = r_->m_pRequests;
    for (int i = 0; i < 2049; ++i) r_->AddToRenderList(s.surface, s.material, nullptr, nullptr, false);
    EXPECT_EQ(r_->FlushRenderList(true), 2049 * 2);
    // 2049 requests leave 3072 slots after two growths. In the second round there is no further
    // growth and the array is not moved.
    EXPECT_EQ(r_->m_iRenderListGrowths, 2);
    EXPECT_EQ(r_->m_uRequestCapacity, 3072u);
    if (round == 1) {
      EXPECT_EQ(r_->m_pRequests, requests);
    }
  }
  d3d9record::CurrentConfig().keepRecords = true;
}

// 36 list and 8 strip indices over 8 vertices. The list draw starts 6 indices in and covers 30
// indices, which is 10 triangles. The strip starts after the 36 list indices and gives 8 - 2 = 6
// triangles, so the flush returns 16.
TEST_F(RenderListTest, IndexedDrawsOfTheListAndStripParts) {
  SMBundle& s = Surface("plain.mat", 36, 8);
  s.surface->indices.first_list_index = 6;
  s.surface->indices.draw_list_count = 30;
  r_->AddToRenderList(s.surface, s.material, nullptr, nullptr, false);
  EXPECT_EQ(r_->FlushRenderList(true), 16);
  const std::string common = std::to_string(s.surface->base_vertex) + ", 0, 8, ";
  const uint32_t base = s.surface->indices.base_index;
  EXPECT_EQ(Args("DrawIndexedPrimitive"),
            (std::vector<std::string>{"D3DPT_TRIANGLELIST, " + common + std::to_string(base + 6) + ", 10",
                                      "D3DPT_TRIANGLESTRIP, " + common + std::to_string(base + 36) + ", 6"}));
  // Suppressed draws still count.
  r_->m_bNoIndexedDraws = 1;
  Mark();
  r_->AddToRenderList(s.surface, s.material, nullptr, nullptr, false);
  EXPECT_EQ(r_->FlushRenderList(true), 16);
  EXPECT_TRUE(Args("DrawIndexedPrimitive").empty());
}

TEST_F(RenderListTest, FixedFunctionStreamsBindOnConsecutiveNumbersOnce) {
  // Flags 0 makes the surface unbanked, and it gets five streams: position plus the four named
  // ones.
  SMBundle& s = Surface("streams.mat", 6, 0, 0);
  ASSERT_EQ(s.surface->num_streams, 5u);
  r_->AddToRenderList(s.surface, s.material, nullptr, nullptr, false);
  r_->FlushRenderList(true);
  const std::vector<std::string> binds = Args("SetStreamSource");
  ASSERT_EQ(binds.size(), 4u);
  // Bound streams take slots 0 to 3 in order, offset 0 with their own stride, so the skipped
  // tangent leaves no gap.
  const int order[4] = {0, 1, 2, 4};  // position, normal, texcoord, colour: the tangent is not read
  for (int i = 0; i < 4; ++i) {
    const SSurfaceStream& stream = s.surface->streams[order[i]];
    EXPECT_EQ(binds[size_t(i)], std::to_string(i) + ", " + d3d9record::IdOf(stream.dx_data) + ", 0, " +
                                    std::to_string(stream.stride));
  }
  EXPECT_EQ(Args("SetVertexDeclaration"),
            (std::vector<std::string>{d3d9record::IdOf(s.surface->decl->fixed)}));
  // The same surface drawn again finds the streams and the declaration already set, so the caches
  // make no calls and the change count stays the same.
  const int streamChanges = r_->m_iStatStreamChanges;
  Mark();
  r_->AddToRenderList(s.surface, s.material, nullptr, nullptr, false);
  r_->FlushRenderList(true);
  EXPECT_TRUE(Args("SetStreamSource").empty());
  EXPECT_TRUE(Args("SetVertexDeclaration").empty());
  EXPECT_EQ(r_->m_iStatStreamChanges, streamChanges);
}

// "glass" excluded beats "wall" included, so glass_wall is dropped; floor fails the include
// filter. Only user 1 is drawn.
TEST_F(RenderListTest, MaterialNameFiltersAndNullMaterials) {
  SMBundle& wall = Surface("wall.mat");
  SMBundle& glass = Surface("glass_wall.mat");
  SMBundle& floor = Surface("floor.mat");
  r_->m_sExcludeFilter = "glass";
  r_->m_sIncludeFilter = "wall";
  Entity e;
  r_->AddToRenderList(wall.surface, wall.material, &e, User(1), false);
  r_->AddToRenderList(glass.surface, glass.material, &e, User(2), false);
  r_->AddToRenderList(floor.surface, floor.material, &e, User(3), false);
  r_->FlushRenderList(true);
  EXPECT_EQ(e.Firsts(), (std::vector<uintptr_t>{1}));
  r_->m_sExcludeFilter.clear();
  r_->m_sIncludeFilter.clear();
  // A MAT_NULL material is not drawn, so the entity sees no fourth call.
  floor.material->material_flags |= MAT_NULL;
  r_->AddToRenderList(floor.surface, floor.material, &e, User(4), false);
  r_->FlushRenderList(true);
  EXPECT_EQ(e.seen.size(), 1u);
  floor.material->material_flags &= ~MAT_NULL;
}

// A dynamic-layout request is drawn by its entity through a batch; without
// an entity it is skipped with a log line.
TEST_F(RenderListTest, DynamicLayoutRequestsDrawThroughTheirEntity) {
  // Draws one line list primitive from two vertices through the dynamic batch, which gives the
  // single DrawPrimitive "D3DPT_LINELIST, 0, 1". The second request, with no entity, only logs.
  struct Lines : CEntity {
    uint32_t Render(SDrawRequest* request) override {
      CD3DRenderer* r = g_pD3DRenderer;
      if (!r->BeginDynamic(request->surface, request->material, r_DYN_LINELIST, 1)) return 0;
      for (int v = 0; v < 2; ++v) r->NextDynamicVertex();
      r->DrawDynamic();
      return 0;
    }
  } lines;
  r_->AddToRenderList(r_->m_pLineSurface, r_->m_pLineMaterial, &lines, nullptr, false);
  r_->AddToRenderList(r_->m_pLineSurface, r_->m_pLineMaterial, nullptr, nullptr, false);
  r_->FlushRenderList(true);
  EXPECT_EQ(Args("DrawPrimitive"), (std::vector<std::string>{"D3DPT_LINELIST, 0, 1"}));
  EXPECT_NE(Log().find("dynamic surface without entity"), std::string::npos);
}

// Requests an entity queues while the list is drawn are dropped with the
// list; a refused stream binding throws with the device's error.
TEST_F(RenderListTest, RequestsQueuedDuringTheFlushAndRefusedStreams) {
  SMBundle& s = Surface("plain.mat");
  // Queues 1500 requests on each call. They go with the list, so the flush returns only the two
  // plain draws' 4 triangles and the count is 0 after it.
  struct Queuer : Entity {
    uint32_t Render(SDrawRequest* request) override {
      for (int i = 0; i < 1500; ++i)
        g_pD3DRenderer->AddToRenderList(request->surface, request->material, this, nullptr, false);
      return Entity::Render(request);
    }
  } queuer;
  r_->AddToRenderList(s.surface, s.material, &queuer, User(1), false);
  r_->AddToRenderList(s.surface, s.material, &queuer, User(2), false);
  EXPECT_EQ(r_->FlushRenderList(true), 4);
  EXPECT_EQ(queuer.Firsts(), (std::vector<uintptr_t>{1, 2}));
  EXPECT_EQ(r_->m_uRequestCount, 0u);

  // Clearing the caches forces the next draw to call SetStreamSource, and that call is the one
  // made to fail.
  r_->ClearStreamCaches();
  d3d9record::Fault refused;
  refused.method = "SetStreamSource";
  refused.first = unsigned(d3d9record::CallsOf("SetStreamSource").size()) + 1;
  d3d9record::CurrentConfig().faults = {refused};
  r_->AddToRenderList(s.surface, s.material, nullptr, nullptr, false);
  try {
    r_->FlushRenderList(true);
    ADD_FAILURE();
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CD3DRenderer::SetStreamSource(..): D3DERR_INVALIDCALL");
    EXPECT_EQ(e.line, 1202);
  }
  d3d9record::CurrentConfig().faults.clear();
  // Both counts are zeroed here, so the list left by the interrupted flush is not carried into
  // TearDown's EndFrame.
  r_->m_uRequestCount = r_->m_uSortCount = 0;
}

}  // namespace
}  // namespace renderer_test
