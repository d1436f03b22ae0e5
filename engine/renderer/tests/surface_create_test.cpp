// CreateSurface on the recording device: the instanced slot, instance
// products, the element list and memory modes each flag gives, refused
// flag pairs and software-expanded surfaces. Every test must leave no
// surface, bank, declaration, byte or material behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/renderer/material_mgr.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/surface_pool.h"
#include "engine/renderer/tests/shader_mgr_fixture.h"
#include "engine/renderer/vertex_banks.h"
#include "platform/win32/msgbox.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

// Script for an instanced vertex shader with count instances: a vs_1_1 body that reads position
// from v0 and texcoord from v7, each line ended with \r\n.
std::string InstancedShader(int count) {
  return "instances(" + std::to_string(count) +
         ", 0)\r\nvshader(\"\r\nvs_1_1\r\ndcl_position v0\r\ndcl_texcoord v7\r\nmov oPos, v0\r\nmov oT0, v7\r\n\")\r\n";
}

class SurfaceCreateTest : public ShaderMgrTest {
 protected:
  // Writes the materials the tests share, then starts the device; withDefault decides whether the
  // init script names default.mat as the default material. The start-up surfaces are released and
  // the log mark is moved, so TearDown's counts and NewLog see only what the test itself makes.
  void Begin(bool withDefault = true) {
    Write("default.mat", "Shader() { Pass() { } }\r\n");
    Write("r_init.scr", std::string(kInitScript) + (withDefault ? "DefaultMaterial(\"default.mat\")\n" : ""));
    Write("plain.mat", "Shader() { Stream(\"texcoord\", 0) Pass() { } }\r\n");
    // skin.mat puts a weight stream before the texcoord; the blending and morphing cases below use
    // it.
    Write("skin.mat", "Shader() { Stream(\"weight\", 0) Stream(\"texcoord\", 0) Pass() { } }\r\n");
    Write("inst16.vsh", InstancedShader(16));
    // inst.mat's shader asks for 16 instances, so its vertex and index counts are multiplied by
    // 16.
    Write("inst.mat", "Shader() { Pass() { VertexShader(\"inst16.vsh\") } }\r\n");
    ASSERT_TRUE(StartDevice());
    ReleaseStartUpSurfaces();
    logMark_ = Log().size();
  }
  // Checked before the base teardown: no live surface, bank, declaration or counted byte, and no
  // material held except the default.
  void TearDown() override {
    EXPECT_EQ(g_SurfacePool.Live(), 0);
    EXPECT_EQ(g_VBManager.NumBanks(), 0);
    EXPECT_EQ(g_VBManager.NumDeclarations(), 0);
    EXPECT_EQ(g_IBManager.NumBanks(), 0);
    EXPECT_EQ(g_iVertexBufferBytes, 0);
    EXPECT_EQ(g_iSystemCopyBytes, 0);
    for (const SMaterial* m : g_MaterialMgr.Materials())
      EXPECT_TRUE(m == g_MaterialMgr.DefaultMaterial()) << m->name << " still held";
    ShaderMgrTest::TearDown();
  }
  // Every surface has 64 vertices; list and strip are index counts, and variant -1 is the default
  // the cases compare against a set variant.
  static bool Create(SMBundle* bundle, const char* material, uint32_t list, uint32_t flags = 0, uint32_t strip = 0,
                     int variant = -1, const uint32_t* overrides = nullptr) {
    return g_pD3DRenderer->CreateSurface(material, 64, list, strip, 0, flags, variant, 0, bundle, overrides);
  }
  // Undoes both slots of a bundle and resets it, so the same bundle can take the next Create.
  static void Release(SMBundle* bundle) {
    g_pD3DRenderer->DestroySurface(bundle->surface);
    g_pD3DRenderer->DestroySurface(bundle->instanced_surface);
    g_MaterialMgr.ReleaseMaterial(bundle->material);
    g_MaterialMgr.ReleaseMaterial(bundle->instanced_material);
    *bundle = SMBundle();
  }
  // The default-pool bit is masked out so the mode tables stay the same whatever the pool; the
  // pool is checked against the dynamic bit separately.
  static std::vector<uint32_t> Modes(const CSurface* s) {
    std::vector<uint32_t> modes;
    for (uint32_t i = 0; i < s->num_streams; ++i) modes.push_back(s->streams[i].mode & ~SM_DEFAULT_POOL);
    return modes;
  }
  static std::vector<int> Semantics(const CSurface* s) {
    std::vector<int> semantics;
    for (uint32_t i = 0; i < s->num_streams; ++i) semantics.push_back(s->streams[i].semantic);
    return semantics;
  }
};

// Only the file name's last extension is replaced: the dot in the directory a.b and the one inside
// wall.x stay.
TEST(InstancedMaterialName, ReplacesTheLastExtensionOrAppends) {
  EXPECT_EQ(InstancedMaterialName("models/a/wall.mat"), "models/a/wallInst.mat");
  EXPECT_EQ(InstancedMaterialName("wall"), "wallInst.mat");
  EXPECT_EQ(InstancedMaterialName("a.b/wall.x.mat"), "a.b/wall.xInst.mat");
}

TEST_F(SurfaceCreateTest, NullBundleAssertsAndReturnsFalse) {
  Begin();
  // Answers are used in the order the boxes appear: ignore for the assertion, then no for the box
  // that follows it.
  headless::QueueMessageBoxAnswer(IDIGNORE);
  headless::QueueMessageBoxAnswer(IDNO);
  EXPECT_FALSE(Create(nullptr, "plain.mat", 6));
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  const std::string& text = headless::MessageBoxes()[0].text;
  EXPECT_NE(text.find("Condition: pSMBundle"), std::string::npos) << text;
  EXPECT_NE(text.find("CreateSurface: null pointer!"), std::string::npos) << text;
}

TEST_F(SurfaceCreateTest, InstancedSlotOnlyWhenAllowed) {
  Begin();
  // plainInst.mat is the instanced name of plain.mat, so writing it offers plain.mat an instanced
  // slot.
  Write("plainInst.mat", "Shader() { Pass() { VertexShader(\"inst16.vsh\") } }\r\n");
  struct Case {
    const char* what;
    uint32_t list, flags;
    int variant;
    bool instanced;
  } cases[] = {
      {"192 list indices", 192, 0, -1, true},          {"193 list indices", 193, 0, -1, false},
      {"a variant", 6, 0, 3, false},                   {"blending", 6, r_CS_VERTEX_BLENDING, -1, false},
      {"software expand", 6, r_CS_SOFTWARE_EXPAND, -1, false}, {"morphing", 6, r_CS_VERTEX_MORPHING, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SMBundle b;
    ASSERT_TRUE(Create(&b, "plain.mat", c.list, c.flags, 0, c.variant));
    ASSERT_NE(b.surface, nullptr);
    EXPECT_EQ(b.instanced_surface != nullptr, c.instanced);
    EXPECT_EQ(b.instanced_material != nullptr, c.instanced);
    if (c.instanced) {
      // The instanced slot multiplies: 64 x 16 vertices, 192 x 16 indices.
      EXPECT_EQ(b.instanced_surface->num_vertices, 1024u);
      EXPECT_EQ(b.instanced_surface->indices.num_list_indices, 3072u);
      EXPECT_EQ(b.surface->num_vertices, 64u);
    }
    Release(&b);
  }
  // An instanced file the manager cannot use gives its default: no slot 1.
  Write("plainInst.mat", "Shader( {\r\n");
  // The broken file is loaded once and released again, so it leaves no extra hold for TearDown to
  // find.
  g_MaterialMgr.ReleaseMaterial(g_MaterialMgr.LoadMaterial("plainInst.mat", -1, false));
  SMBundle b;
  ASSERT_TRUE(Create(&b, "plain.mat", 6));
  EXPECT_EQ(b.instanced_surface, nullptr);
  EXPECT_EQ(b.instanced_material, nullptr);
  Release(&b);
}

TEST_F(SurfaceCreateTest, InstanceProductsReaching16BitsSkipTheSlot) {
  Begin();
  // The plain slot: refused with a log line, the bundle untouched.
  SMBundle b;
  // inst.mat multiplies by 16: 4096 x 16 = 65536 list indices reaches 16 bits and is refused,
  // while 4095 x 16 = 65520 fits.
  EXPECT_FALSE(Create(&b, "inst.mat", 4096));
  EXPECT_EQ(b.surface, nullptr);
  EXPECT_EQ(b.material, nullptr);
  EXPECT_NE(NewLog().find("too many for 16 bits, 'inst.mat'"), std::string::npos);
  ASSERT_TRUE(Create(&b, "inst.mat", 4095));
  ASSERT_NE(b.surface, nullptr);
  EXPECT_EQ(b.surface->indices.num_list_indices, 65520u);
  EXPECT_EQ(b.surface->streams[0].stride, 16u);  // instanced position is FLOAT4
  Release(&b);

  // The instanced slot (list counts there stay <= 192, so strips reach it).
  Write("plainInst.mat", "Shader() { Pass() { VertexShader(\"inst16.vsh\") } }\r\n");
  // Strips of 4096 indices would give the instanced slot 4096 x 16 = 65536, so only that slot is
  // dropped and the plain surface is still made; 4095 gives 65520.
  ASSERT_TRUE(Create(&b, "plain.mat", 6, 0, 4096));
  EXPECT_NE(b.surface, nullptr);
  EXPECT_EQ(b.instanced_surface, nullptr);
  EXPECT_EQ(b.instanced_material, nullptr);
  Release(&b);
  ASSERT_TRUE(Create(&b, "plain.mat", 6, 0, 4095));
  ASSERT_NE(b.instanced_surface, nullptr);
  EXPECT_EQ(b.instanced_surface->indices.num_strip_indices, 65520u);
  Release(&b);
}

// Vertex counts, times the instance count, in 64 bits: past a 32-bit
// buffer size they are refused with a log line and nothing held, never
// wrapped into a small buffer.
TEST_F(SurfaceCreateTest, ProductsThatDoNotFitAreRefusedNotWrapped) {
  // plain.mat takes 20 bytes a vertex, so 1073741825 x 20 passes 2^32 bytes. For inst.mat,
  // 0x10000000 vertices times 16 instances is 4294967296, a count that itself needs more than 32
  // bits, with 3 x 16 = 48 list indices.
  Begin();
  struct Case {
    const char* material;
    uint32_t vertices, list;
    const char* log;
  } cases[] = {
      {"plain.mat", 0x40000001, 3, "1073741825 vertices (3 list / 0 strip indices) do not fit one vertex buffer, "
                                   "'plain.mat'"},
      {"plain.mat", 0xFFFFFFFF, 3, "4294967295 vertices (3 list / 0 strip indices) do not fit"},
      {"inst.mat", 0x10000000, 3, "4294967296 vertices (48 list / 0 strip indices) do not fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material + std::string(" ") + std::to_string(c.vertices));
    SMBundle b;
    EXPECT_FALSE(g_pD3DRenderer->CreateSurface(c.material, c.vertices, c.list, 0, 0, 0, -1, 0, &b, nullptr));
    // A refusal leaves the bundle empty, and TearDown checks that no bank or byte stayed held.
    EXPECT_EQ(b.surface, nullptr);
    EXPECT_EQ(b.material, nullptr);
    const std::string log = NewLog();
    EXPECT_NE(log.find("CD3DRenderer::CreateSurface(..): "), std::string::npos) << log;
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

// The buffer makers refuse what does not fit 32 bits whoever calls them.
TEST_F(SurfaceCreateTest, BufferMakersRefuseSizesPast32Bits) {
  Begin();
  const SStreamElement elements[] = {{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT4, 0x202, SS_POSITION, 0},
                                     SStreamElement::End()};
  // 0x0FFFFFFC x 16 bytes = 0xFFFFFFC0, just under 2^32.
  EXPECT_TRUE(VertexCountFits(elements, 0x0FFFFFFC));
  EXPECT_FALSE(VertexCountFits(elements, 0x0FFFFFFD));  // rounds up to 2^28 x 16 bytes
  EXPECT_FALSE(VertexCountFits(&elements[1], 0xFFFFFFFD));  // no element, but the count rounds past 32 bits
  // Passes only if the call throws CEngineException with the CreateSurface refusal text; any other
  // exception type is not caught here.
  const auto expectRefusal = [](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const CEngineException& e) {
      EXPECT_NE(std::string(e.text).find("CD3DRenderer::CreateSurface(..): "), std::string::npos) << e.text;
      EXPECT_NE(std::string(e.text).find("do not fit one vertex buffer"), std::string::npos) << e.text;
    }
  };
  // A 16-byte stride times 0x10000000 vertices is exactly 2^32 bytes.
  expectRefusal([] {
    SSurfaceStream stream;
    stream.mode = SM_SYSTEM_COPY;
    stream.stride = 16;
    CreateStreamBuffer(&stream, 0x10000000, false);
  });
  // The FLOAT4 position list times 0xFFFFFFFF vertices must be refused, and no bank may be left
  // afterwards.
  expectRefusal([&] {
    CSurface surface;
    g_VBManager.AllocVertices(&surface, elements, 0xFFFFFFFF, 0);
  });
  EXPECT_EQ(g_VBManager.NumBanks(), 0);
}

TEST_F(SurfaceCreateTest, FlagsGiveElementsModesAndIndexModes) {
  Begin();
  Write("morph.vsh", "vshader(\"\r\nvs_1_1\r\ndcl_position v0\r\ndcl_blendweight v1\r\nmov oPos, v0\r\n\")\r\n");
  Write("morph.mat", "Shader() { Pass() { VertexShader(\"morph.vsh\") } }\r\n");
  const int P = SS_POSITION, W = SS_BLENDWEIGHT, N = SS_NORMAL, T = SS_TEXCOORD;
  // Each case gives the streams' semantics, their modes with the pool bit masked, the index mode,
  // the flags kept on the surface and whether it sits in a bank. Reading the table: write-only off
  // adds a normal, and dynamic and blended surfaces are not banked. Software expand adds
  // r_CS_DYNAMIC, and morphing with a shader that reads a weight becomes r_CS_VERTEX_MORPHING_HW.
  // The extra 0x10 bit next to r_CS_LIGHTMAPPED is not kept.
  struct Case {
    const char* what;
    const char* material;
    uint32_t flags;
    bool writeOnly;
    std::vector<int> semantics;
    std::vector<uint32_t> modes;
    uint32_t indexMode, surfaceFlags;
    bool banked;
  } cases[] = {
      {"static", "plain.mat", 0, true, {P, T}, {0x202, 0x202}, 0xa02, 0, true},
      {"write-only off", "plain.mat", 0, false, {P, N, T}, {0x202, 0x202, 0x202}, 0xa02, 0, true},
      {"dynamic", "plain.mat", r_CS_DYNAMIC, true, {P, T}, {0x203, 0x203}, 0xa02, 0, false},
      {"blending", "skin.mat", r_CS_VERTEX_BLENDING, true, {P, W, T, SS_VBLEND}, {0x301, 0x301, 0x301, 0x100},
       0xb00, r_CS_VERTEX_BLENDING, false},
      {"software expand", "plain.mat", r_CS_SOFTWARE_EXPAND, true, {P, T, SS_VBLEND}, {0x100, 0x100, 0x100}, 0x100,
       r_CS_SOFTWARE_EXPAND | r_CS_DYNAMIC, false},
      {"morphing", "skin.mat", r_CS_VERTEX_MORPHING, true, {P, W, T, SS_VMORPH}, {0x301, 0x301, 0x301, 0x100},
       0xb00, r_CS_VERTEX_MORPHING, false},
      {"morphing, shaders and a weight", "morph.mat", r_CS_VERTEX_MORPHING, true, {P, W, SS_VMORPH},
       {0x300, 0x203, 0x100}, 0xa02, r_CS_VERTEX_MORPHING_HW, false},
      {"system only", "plain.mat", r_CS_SYSTEM_ONLY, true, {P, T}, {0x100, 0x100}, 0xa02, r_CS_SYSTEM_ONLY, true},
      {"lightmapped", "plain.mat", r_CS_LIGHTMAPPED | 0x10, true, {P, T}, {0x202, 0x202}, 0xa02, r_CS_LIGHTMAPPED,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whether streams are write-only decides if a normal stream is added; after the loop the flag
    // goes back to 1, the value the other tests start from.
    g_pD3DRenderer->m_bWriteOnlyStreams = c.writeOnly;
    SMBundle b;
    ASSERT_TRUE(Create(&b, c.material, 6, c.flags));
    ASSERT_NE(b.surface, nullptr);
    EXPECT_EQ(Semantics(b.surface), c.semantics);
    EXPECT_EQ(Modes(b.surface), c.modes);
    EXPECT_EQ(b.surface->indices.mode, c.indexMode);
    EXPECT_EQ(b.surface->flags, c.surfaceFlags);
    EXPECT_EQ(b.surface->bank != nullptr, c.banked);
    // Dynamic streams sit in the default pool.
    for (uint32_t i = 0; i < b.surface->num_streams; ++i)
      EXPECT_EQ((b.surface->streams[i].mode & SM_DEFAULT_POOL) != 0, (b.surface->streams[i].mode & SM_DYNAMIC) != 0);
    if (c.flags & r_CS_VERTEX_BLENDING) {
      // Blending turns the weight of the material, shared by every surface made from it, into
      // FLOAT4, so the surface's weight stream is 16 bytes wide.
      EXPECT_EQ(b.material->streams[1].type, D3DDECLTYPE_FLOAT4);  // the shared material's weight
      EXPECT_EQ(b.surface->streams[1].stride, 16u);
    }
    Release(&b);
  }
  g_pD3DRenderer->m_bWriteOnlyStreams = 1;
}

TEST_F(SurfaceCreateTest, TypeOverridesReplaceTheFirstMatch) {
  Begin();
  // Overrides are triples of semantic, index and type, ended by ~0u. The texcoord becomes FLOAT4
  // (16 bytes), the tangent triple finds no stream in plain.mat, and the position keeps its 12
  // bytes.
  const uint32_t overrides[] = {SS_TEXCOORD, 0, D3DDECLTYPE_FLOAT4, SS_TANGENT, 0, D3DDECLTYPE_FLOAT1, ~0u};
  SMBundle b;
  ASSERT_TRUE(Create(&b, "plain.mat", 6, 0, 0, -1, overrides));
  EXPECT_EQ(b.surface->GetStreamStride(SS_TEXCOORD), 16u);
  EXPECT_EQ(b.surface->GetStreamStride(SS_POSITION), 12u);
  Release(&b);
}

TEST_F(SurfaceCreateTest, RefusedPairsAndMissingMaterialsThrowHoldingNothing) {
  Begin();
  const struct {
    uint32_t flags;
    const char* text;
  } cases[] = {
      {r_CS_DYNAMIC | r_CS_VERTEX_BLENDING | r_CS_VERTEX_MORPHING, "r_CS_DYNAMIC with r_CS_VERTEX_BLENDING"},
      {r_CS_DYNAMIC | r_CS_VERTEX_MORPHING, "r_CS_DYNAMIC with r_CS_VERTEX_MORPHING"},
      {r_CS_VERTEX_MORPHING | r_CS_VERTEX_BLENDING, "r_CS_VERTEX_MORPHING with r_CS_VERTEX_BLENDING"},
      {r_CS_VERTEX_MORPHING_HW | r_CS_VERTEX_BLENDING, "r_CS_VERTEX_MORPHING_HW with r_CS_VERTEX_BLENDING"},
      {r_CS_VERTEX_MORPHING_HW | r_CS_VERTEX_MORPHING, "r_CS_VERTEX_MORPHING_HW with r_CS_VERTEX_MORPHING"},
  };
  // Each refused pair throws one text naming the pair and the material, and leaves nothing in the
  // bundle or held for TearDown.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SMBundle b;
    try {
      Create(&b, "plain.mat", 6, c.flags);
      ADD_FAILURE() << "no exception";
    } catch (const CEngineException& e) {
      EXPECT_EQ(std::string(e.text),
                std::string("CD3DRenderer::CreateSurface(..): inclusive use of ") + c.text + " flags. 'plain.mat'");
    }
    EXPECT_EQ(b.material, nullptr);
  }
}

TEST_F(SurfaceCreateTest, MissingMaterialThrows) {
  // Started without a default material, so the missing file has no fallback and is expected to
  // throw.
  Begin(false);
  SMBundle b;
  try {
    Create(&b, "missing.mat", 6);
    ADD_FAILURE() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_EQ(std::string(e.text), "CD3DRenderer::CreateSurface(..): cant load material 'missing.mat'");
  }
}

TEST_F(SurfaceCreateTest, RefusedBufferOfTheInstancedSlotUndoesBoth) {
  Begin();
  Write("pos.mat", "Shader() { Pass() { } }\r\n");
  Write("posInst.mat", "Shader() { Pass() { VertexShader(\"inst16.vsh\") } }\r\n");
  // CreateVertexBuffer calls are counted from here, both to place the fault and to check
  // afterwards how many calls were made.
  const size_t before = d3d9record::CallsOf("CreateVertexBuffer").size();
  d3d9record::Fault fault;
  fault.method = "CreateVertexBuffer";
  fault.first = unsigned(before) + 2;  // counted from 1: the plain slot's bank is made, the instanced one's refused
  d3d9record::CurrentConfig().faults = {fault};
  SMBundle b;
  try {
    Create(&b, "pos.mat", 6);
    ADD_FAILURE() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_EQ(std::string(e.text).rfind("CD3DRenderer::CreateSurface(..): ", 0), 0u) << e.text;
  }
  // Faults are cleared before the checks, so later device calls, including those of TearDown,
  // succeed.
  d3d9record::CurrentConfig().faults.clear();
  // Exactly the two calls were made, and the empty surface shows the plain slot was undone too;
  // TearDown checks that its bank is gone.
  EXPECT_EQ(d3d9record::CallsOf("CreateVertexBuffer").size(), before + 2);
  EXPECT_EQ(b.surface, nullptr);
}

TEST_F(SurfaceCreateTest, ListTooLongForADeclarationThrowsHoldingNothing) {
  Begin();
  // Fourteen texcoord streams plus the position make 15 elements before the normal is added.
  std::string fourteen;
  for (int i = 0; i < 14; ++i) fourteen += "Stream(\"texcoord\", " + std::to_string(i) + ") ";
  Write("wide.mat", "Shader() { " + fourteen + "Pass() { } }\r\n");
  g_pD3DRenderer->m_bWriteOnlyStreams = 0;  // the normal makes 16 device elements
  // Both the static and the dynamic path are expected to fail with the same declaration text, and
  // TearDown checks that nothing stays held.
  for (uint32_t flags : {0u, uint32_t(r_CS_DYNAMIC)}) {
    SMBundle b;
    try {
      Create(&b, "wide.mat", 6, flags);
      ADD_FAILURE() << "no exception";
    } catch (const CEngineException& e) {
      EXPECT_EQ(std::string(e.text), "CVBManager::CreateDeclaration(..): cannot create vertex declaration!\n");
    }
  }
  // Restores the write-only value the other tests start from.
  g_pD3DRenderer->m_bWriteOnlyStreams = 1;
}

TEST_F(SurfaceCreateTest, SoftwareExpandedSurfacesFreeEverything) {
  Begin();
  // Held here so that the loop does not parse the file each time.
  SMaterial* held = g_MaterialMgr.LoadMaterial("plain.mat", -1, false);
  for (int i = 0; i < 1000; ++i) {  // leaks show under LeakSanitizer
    SMBundle b;
    // Each pass makes a software-expanded surface with 30 list and 8 strip indices, whose index
    // data is expected at indices.sm_data.
    ASSERT_TRUE(Create(&b, "plain.mat", 30, r_CS_SOFTWARE_EXPAND, 8));
    ASSERT_NE(b.surface->indices.sm_data, nullptr);
    ASSERT_EQ(b.surface->layout.stride, 20u);  // FLOAT3 + FLOAT2, vblend not counted
    Release(&b);
    // Each release must bring the system-copy byte count back to zero, so nothing builds up over
    // the 1000 passes.
    ASSERT_EQ(g_iSystemCopyBytes, 0);
  }
  g_MaterialMgr.ReleaseMaterial(held);
}

}  // namespace
}  // namespace renderer_test
