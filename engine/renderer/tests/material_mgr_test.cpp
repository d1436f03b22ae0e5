// The material manager on the recording device: sharing, the default
// material, validation against scripted caps, finishing, reloads and
// shutdown. Log lines are read from the data folder's crash log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/var_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/ps_manager.h"
#include "engine/renderer/tests/shader_mgr_fixture.h"
#include "engine/renderer/texture_manager.h"
#include "engine/renderer/vs_manager.h"
#include "platform/filesystem/filesystem_testing.h"

namespace renderer_test {
namespace {

// The smallest usable material: one Shader block holding one empty pass.
const char kPlain[] = "Shader() { Pass() { } }\r\n";

class MaterialMgrTest : public ShaderMgrTest {
 protected:
  // The device with `config`; "default.mat" the default material unless
  // `withDefault` is false.
  void Begin(const d3d9record::Config& config = d3d9record::DefaultConfig(), bool withDefault = true) {
    Write("default.mat", kPlain);
    // The DefaultMaterial line is appended only when asked; without it the manager has no default
    // material.
    Write("r_init.scr", std::string(kInitScript) + (withDefault ? "DefaultMaterial(\"default.mat\")\n" : ""));
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    ReleaseStartUpSurfaces();
    // The log length is noted once the device is up, so start-up lines are set apart from what a
    // test produces.
    logMark_ = Log().size();
  }

  // Variant -1 is the plain material; any other variant becomes a separate material in the same
  // name group.
  static SMaterial* Load(const char* name, int variant = -1) { return g_MaterialMgr.LoadMaterial(name, variant, false); }
  static SMaterial* Default() { return g_MaterialMgr.DefaultMaterial(); }
  // By name: a freed material's address may be the next one's.
  static bool Listed(const std::string& name) {
    for (const SMaterial* m : g_MaterialMgr.Materials())
      if (m->name == name) return true;
    return false;
  }
  // Bits 8 to 21 of the sort word, 14 bits; for sort_word 0x00012345, 0x12345 >> 8 = 0x123 and
  // 0x123 & 0x3FFF = 0x123, which the tests expect to equal material_id.
  static uint32_t IdBits(const SMaterial* material) { return (material->sort_word >> 8) & 0x3FFF; }

  // The file changed on disk: new text, a later write time, noticed at the
  // next frame.
  void Change(const std::string& name, const std::string& text) {
    Write(name, text);
    // Each call moves the time one second past the last; the first is 2000000001 * 10^9 ns, well
    // inside int64.
    testkit::SetWriteTime(Path(name), ++clock_ * 1000000000LL);
    // One frame is run right away, so any reload has already happened when Change returns.
    FS_allow_frame_check_for_test();
    FS_on_frame();
  }

  int64_t clock_ = 2000000000;
};

TEST_F(MaterialMgrTest, MaterialsAreSharedByNameAndVariant) {
  Begin();
  Write("a.mat", kPlain);
  SMaterial* a = Load("a.mat");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a, Default());
  // A second load of the same name and variant returns the same object and adds a reference.
  EXPECT_EQ(Load("a.mat"), a);
  EXPECT_EQ(a->reference_count, 2u);
  EXPECT_EQ(IdBits(a), a->material_id);

  SMaterial* a7 = Load("a.mat", 7);
  ASSERT_NE(a7, nullptr);
  EXPECT_NE(a7, a);
  EXPECT_NE(a7->material_id, a->material_id);
  // The variant gets its own id, but its name group is the plain material's id.
  EXPECT_EQ(a7->name_group_id, a->material_id);
  EXPECT_EQ(a->name_group_id, a->material_id);
  EXPECT_EQ(IdBits(a7), a7->material_id);

  // Lookup ignores case and resolves "." and ".." in the path, so both loads hit the same
  // material, bringing its count to 4.
  EXPECT_EQ(Load("A.MAT"), a);
  EXPECT_EQ(Load("./x/../a.mat"), a);
  EXPECT_EQ(a->reference_count, 4u);
  EXPECT_EQ(g_MaterialMgr.FindMaterialByName("a.mat"), a);

  // All four references plus the variant's must be released before the material leaves the list.
  for (int i = 0; i < 4; ++i) g_MaterialMgr.ReleaseMaterial(a);
  g_MaterialMgr.ReleaseMaterial(a7);
  EXPECT_FALSE(Listed("a.mat"));
  EXPECT_EQ(g_MaterialMgr.FindMaterialByName("a.mat"), nullptr);
  EXPECT_EQ(NewLog(), "");
}

TEST_F(MaterialMgrTest, UnusableFilesGiveTheDefaultEachTime) {
  Begin();
  // broken.mat has an unclosed Pass bracket; in none.mat the one Shader block has an unknown cull
  // value and the Pass stands outside any block, so no block is usable.
  Write("broken.mat", "Shader() { Pass( }\r\n");
  Write("none.mat", "Shader() { Cull(\"sideways\") }\r\nPass() { }\r\n");
  SMaterial* fallback = Default();
  ASSERT_NE(fallback, nullptr);
  const uint32_t before = fallback->reference_count;
  for (const char* name : {"missing.mat", "broken.mat", "none.mat"}) {
    SCOPED_TRACE(name);
    // Every load falls back to the default and logs the replacement again, adding one default
    // reference each time: 3 names times 3 loads is 9.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Load(name), fallback);
    EXPECT_EQ(Count(NewLog(), std::string("[LoadMaterial] Default mat used instead of ") + name + "\n"), 3);
  }
  EXPECT_EQ(fallback->reference_count, before + 9);
  // A failed name leaves no entry of its own behind.
  EXPECT_EQ(g_MaterialMgr.Materials().size(), 1u);  // the default alone
  for (int i = 0; i < 9; ++i) g_MaterialMgr.ReleaseMaterial(fallback);
}

// The line that replaces a material is followed, the first time, by why:
// the file is missing, the parser's report with the line in the file, or
// per Shader block the walker's, the device check's or a texture's text.
TEST_F(MaterialMgrTest, TheFirstReplacementOfAMaterialSaysWhy) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  // Removing the blend op cap is what makes caps.mat's BlendOp("max") refused.
  config.caps.PrimitiveMiscCaps &= ~DWORD(D3DPMISCCAPS_BLENDOP);
  Begin(config);
  // A PNG cut short after its header: the image library throws.
  Write("cut.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x01\x02", 18));
  struct Case {
    const char* name;
    const char* text;  // null: the file is missing
    std::vector<std::string> reasons;
  } cases[] = {
      {"missing.mat", nullptr, {"no such file"}},
      {"broken.mat", "// comment\r\nShader()\r\n{\r\n  Pass( }\r\n",
       {"closing bracket expected: in file 'broken.mat' in line 4"}},
      {"two.mat", "Shader() { Cull(\"sideways\") }\r\nPass() { }\r\n",
       {"Shader block 1: unknown keyword: 'two.mat: cull: sideways'.",
        "Shader block 2: unknown keyword: 'global: : pass'."}},
      {"caps.mat", "Shader() { Pass() { BlendOp(\"max\") } }\r\n", {"the device cannot draw it: unsupported blend op for pass: 0"}},
      {"texture.mat", "Shader() { Pass() { TMU() { Texture() { Image(\"cut.png\") } } } }\r\n",
       {"read_png(..): read error."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text) Write(c.name, c.text);
    // Each file is loaded and released twice; the reasons must follow only the first replacement.
    for (int i = 0; i < 2; ++i) g_MaterialMgr.ReleaseMaterial(Load(c.name));
    // The replacement line each time, the reasons right after the first.
    const std::string replaced = std::string("[LoadMaterial] Default mat used instead of ") + c.name + "\n";
    std::string explained = replaced;
    for (const std::string& reason : c.reasons) explained += std::string("[LoadMaterial] ") + c.name + ": " + reason + "\n";
    const std::string log = NewLog();
    EXPECT_EQ(Count(log, replaced), 2) << log;
    EXPECT_NE(log.find(explained), std::string::npos) << log;
    // Loaded twice, yet each reason line appears exactly once.
    EXPECT_EQ(Count(log, std::string("[LoadMaterial] ") + c.name + ": "), static_cast<int>(c.reasons.size())) << log;
  }
}

TEST_F(MaterialMgrTest, WithoutADefaultUnusableFilesGiveNull) {
  Begin(d3d9record::DefaultConfig(), false);
  EXPECT_EQ(Default(), nullptr);
  EXPECT_EQ(Load("missing.mat"), nullptr);
  // A default whose own file is unusable leaves no default.
  Write("broken.mat", "Shader() { Pass( }\r\n");
  // ReplaceMaterial installs the named file as default; an unusable file leaves no default. The
  // count of 3 is the two loads plus the failed replacement.
  g_MaterialMgr.ReplaceMaterial("broken.mat");
  EXPECT_EQ(Default(), nullptr);
  EXPECT_EQ(Load("missing.mat"), nullptr);
  EXPECT_EQ(Count(NewLog(), "[LoadMaterial] Default mat used instead of "), 3);
}

TEST_F(MaterialMgrTest, FirstBlockTheDeviceCanDrawIsTaken) {
  // Block 1 needs pixel shader 1.4 and names a pixel shader; block 2 is a fallback with clockwise
  // culling. first_taken is checked through whether pass 0 holds a pixel shader.
  struct Case {
    const char* name;
    DWORD ps;
    const char* device_script;  // null: the fixture's
    const char* first_extra;    // added to block 1
    const char* pixel_shader;
    bool first_taken;
  };
  const Case cases[] = {
      {"ps 1.4", D3DPS_VERSION(1, 4), nullptr, "", "ps14.psh", true},
      {"ps 0", 0, nullptr, "", "ps14.psh", false},
      {"tweak", D3DPS_VERSION(1, 4), "!Vendor(i)\n!Device(i)\n!Tweak(s)\nVendor(0)\n{\n  Tweak(\"NO_PIXEL_SHADERS\")\n}\n",
       "", "ps14.psh", false},
      {"quality", D3DPS_VERSION(1, 4), nullptr, "ShaderQuality(4) ", "ps14.psh", false},
      {"hlsl", D3DPS_VERSION(1, 4), nullptr, "", "hlsl_only.psh", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The device script is written before each Begin, and Stop ends every case, so each case
    // starts a fresh device with its own script.
    Write("r_device.scr", c.device_script ? c.device_script : kDeviceScript);
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.caps.PixelShaderVersion = c.ps;
    Begin(config);
    Write("two.mat", std::string("Shader() { ") + c.first_extra + "PSVersion(1, 4) Pass() { PixelShader(\"" +
                         c.pixel_shader + "\") } }\r\nShader() { Cull(\"cw\") Pass() { } }\r\n");
    SMaterial* m = Load("two.mat");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m, Default());
    ASSERT_NE(m->passes[0], nullptr);
    EXPECT_EQ(m->passes[0]->pixel_shader != nullptr, c.first_taken);
    const std::string log = NewLog();
    // Falling back to block 2 is not a replacement, so no default line is logged, not even when
    // the shader fails to compile.
    EXPECT_EQ(Count(log, "Default mat used"), 0);
    if (std::string(c.name) == "hlsl") {
      EXPECT_NE(log.find("[LoadPixelShader] Compile failed"), std::string::npos);
    }
    g_MaterialMgr.ReleaseMaterial(m);
    Stop();
  }
}

TEST_F(MaterialMgrTest, ValidationRefusesWhatTheDeviceLacks) {
  // "lb" is the value the lod bias case feeds to LodBias.
  Write("vars.scr", "VarFloat(\"lb\", 0.5)\r\n");
  struct Case {
    const char* name;
    const char* pass;  // block 1's pass body
    // Each script removes from the default caps a feature that block 1 needs.
    void (*script)(D3DCAPS9*);
  };
  const Case cases[] = {
      {"anisotropic", "TMU() { Texture() { Image(\"t.png\") Filtering(\"anisotropic_mip_linear\") } }",
       [](D3DCAPS9* caps) { caps->TextureFilterCaps &= ~D3DPTFILTERCAPS_MINFANISOTROPIC; }},
      {"dot3", "TMU() { ColorOp(\"dot3\", \"texture\", \"current\", \"current\") }",
       [](D3DCAPS9* caps) { caps->TextureOpCaps &= ~(1u << (D3DTOP_DOTPRODUCT3 - 1)); }},
      {"textures", "TMU() { Texture() { Image(\"t.png\") } } TMU() { Texture() { Image(\"t.png\") } } "
                   "TMU() { Texture() { Image(\"t.png\") } }",
       [](D3DCAPS9* caps) { caps->MaxSimultaneousTextures = 2; }},
      {"blend op", "BlendOp(\"max\")", [](D3DCAPS9* caps) { caps->PrimitiveMiscCaps &= ~D3DPMISCCAPS_BLENDOP; }},
      {"src blend", "BlendFunc(\"src_alpha_sat\", \"zero\")",
       [](D3DCAPS9* caps) { caps->SrcBlendCaps &= ~D3DPBLENDCAPS_SRCALPHASAT; }},
      {"lod bias", "TMU() { Texture() { LodBias(%lb) } } BlendOp(\"max\")",
       [](D3DCAPS9* caps) {
         caps->RasterCaps &= ~D3DPRASTERCAPS_MIPMAPLODBIAS;
         caps->PrimitiveMiscCaps &= ~D3DPMISCCAPS_BLENDOP;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = d3d9record::DefaultConfig();
    c.script(&config.caps);
    Begin(config);
    ASSERT_TRUE(g_pVarMgr->LoadScripted("vars.scr"));
    const std::string text = std::string("Shader() { Pass() { ") + c.pass +
                             " } }\r\nShader() { Cull(\"cw\") Pass() { } }\r\n";
    Write("v.mat", text);
    SMaterial* m = Load("v.mat");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m, Default());
    // Block 2 was taken: its pass has no used unit and blend op 1, D3DBLENDOP_ADD.
    EXPECT_EQ(m->passes[0]->units[0].kind, TMU_UNUSED);
    EXPECT_EQ(m->passes[0]->blend_op, 1);
    if (std::string(c.name) == "lod bias") {
      // A refused block leaves the scripted "lb" at 0, not the 0.5 loaded above.
      EXPECT_EQ(g_pVarMgr->FindFloat("lb")->value.f, 0.0f);
    }
    g_MaterialMgr.ReleaseMaterial(m);

    // The same block on the default caps is taken.
    Stop();
    Begin();
    ASSERT_TRUE(g_pVarMgr->LoadScripted("vars.scr"));
    m = Load("v.mat");
    ASSERT_NE(m, nullptr);
    // On the default caps block 1 is taken, shown by a used unit, another blend op or a nonzero
    // source blend, whichever the case's pass sets.
    EXPECT_TRUE(m->passes[0]->units[0].kind != TMU_UNUSED || m->passes[0]->blend_op != 1 ||
                m->passes[0]->src_blend != 0);
    g_MaterialMgr.ReleaseMaterial(m);
    Stop();
  }
}

TEST_F(MaterialMgrTest, FailedBlockGivesItsShadersBack) {
  Begin();
  // Pass 1 of block 1 loads a pixel shader, then pass 2 names a missing vertex shader, so block 1
  // fails after acquiring a shader.
  Write("iso.mat",
        "Shader() { Pass() { PixelShader(\"basic.psh\") } Pass() { VertexShader(\"missing.vsh\") } }\r\n"
        "Shader() { Cull(\"cw\") Pass() { } }\r\n");
  SMaterial* m = Load("iso.mat");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->passes[1], nullptr);
  EXPECT_EQ(m->cull_mode, D3DCULL_CW);
  // The pixel shader taken for the failed block is given back: the manager lists none and no
  // device pixel shader is live.
  EXPECT_TRUE(g_MaterialMgr.PSManager()->Shaders().empty());
  EXPECT_EQ(Live("IDirect3DPixelShader9"), 0u);
  g_MaterialMgr.ReleaseMaterial(m);
}

TEST_F(MaterialMgrTest, InstanceCountsPastTheGatherBufferAreRefused) {
  Begin();
  // Neither 65 nor -1 is accepted, so block 1 fails and block 2 is taken with no instances and no
  // vertex shader held.
  for (const char* count : {"65", "-1"}) {
    SCOPED_TRACE(count);
    Write("inst.vsh", std::string("instances(") + count +
                          ", 0)\r\nvshader(\"\r\nvs_1_1\r\ndcl_position v0\r\nmov oPos, v0\r\n\")\r\n");
    Write("inst.mat",
          "Shader() { Pass() { VertexShader(\"inst.vsh\") } }\r\nShader() { Cull(\"cw\") Pass() { } }\r\n");
    SMaterial* m = Load("inst.mat");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m, Default());
    EXPECT_EQ(m->cull_mode, D3DCULL_CW);
    EXPECT_EQ(m->instance_count, 0u);
    EXPECT_TRUE(g_MaterialMgr.VSManager()->Shaders().empty());
    g_MaterialMgr.ReleaseMaterial(m);
  }
}

// A vs_1_1 shader reading position, normal and texcoord1 with the given instance count.
std::string InstancedShader(int count) {
  return "instances(" + std::to_string(count) +
         ", 0)\r\nvshader(\"\r\nvs_1_1\r\ndcl_position v0\r\ndcl_normal v3\r\ndcl_texcoord1 v7\r\n"
         "mov oPos, v0\r\nmov oT0, v7\r\n\")\r\n";
}

TEST_F(MaterialMgrTest, FinishBuildsStreamsInstancesAndFlags) {
  Begin();
  Write("inst.vsh", InstancedShader(4));
  Write("fin.mat",
        "Shader() { SortWeight(\"depth_sorted\") Stream(\"color\", 0) Pass() { VertexShader(\"inst.vsh\") "
        "TMU() { Texture() { MapChannel(3) } } } }\r\n");
  // Console output during the load is captured only to keep it out of the test output.
  testing::internal::CaptureStdout();
  SMaterial* m = Load("fin.mat");
  const std::string console = testing::internal::GetCapturedStdout();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m, Default());
  // The shader's inputs replace the block's list; position first, then by usage.
  ASSERT_EQ(m->num_streams, 3);
  EXPECT_EQ(m->streams[0].usage, D3DDECLUSAGE_POSITION);
  EXPECT_EQ(m->streams[1].usage, D3DDECLUSAGE_NORMAL);
  EXPECT_EQ(m->streams[2].usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(m->streams[2].usage_index, 1);
  // The entry after the last stream is the end marker.
  EXPECT_TRUE(m->streams[3].IsEnd());
  EXPECT_EQ(m->instance_count, 4u);
  // The depth_sorted sort weight and the shader's instance count each set their flag.
  EXPECT_EQ(m->material_flags & (MAT_INSTANCED | MAT_DEPTH_SORTED), MAT_INSTANCED | MAT_DEPTH_SORTED);
  (void)console;
  g_MaterialMgr.ReleaseMaterial(m);
  // Releasing the only user of inst.vsh gives the vertex shader back.
  EXPECT_TRUE(g_MaterialMgr.VSManager()->Shaders().empty());
}

// A 4 x 4 32-bit TGA of one colour.
std::string Tga4x4(uint8_t value) {
  std::string bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
  bytes.append(4 * 4 * 4, static_cast<char>(value));
  return bytes;
}

// 1 x 1, white, RGB.
const unsigned char kWhitePng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xFF, 0xFF, 0x3F, 0x00, 0x05, 0xFE, 0x02, 0xFE, 0x0D,
    0xEF, 0x46, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Four units: a colour image at high quality, an alpha image, the shared normalization cube map,
// and a lightmap.
TEST_F(MaterialMgrTest, TexturesAndLightmapsOfTheTakenBlock) {
  Begin();
  Write("a.tga", Tga4x4(0x40));
  Write("b.tga", Tga4x4(0x80));
  Write("white.png", std::string(reinterpret_cast<const char*>(kWhitePng), sizeof(kWhitePng)));
  Write("tex.mat",
        "Shader() { Pass() {\r\n"
        " TMU() { Texture() { Image(\"a.tga\") Quality(\"high\") } }\r\n"
        " TMU() { Texture() { ImageAlpha(\"b.tga\") } }\r\n"
        " TMU() { Texture() { NormalizationCubemap() } }\r\n"
        " TMU() { Texture() { Lightmap() } }\r\n"
        "} }\r\n");
  CTexture* cube = g_TextureMgr.GetNormalizationCubemap();
  ASSERT_NE(cube, nullptr);
  // The cube map's count is noted so the material's one added reference can be checked.
  const int cubeRefs = cube->m_iRefCount;

  // There is no lightmap file for this material, so unit 3 gets white.png with one frame and the
  // log says so once.
  SMaterial* m = Load("tex.mat", 3);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m, Default());
  const STmu* units = m->passes[0]->units;
  ASSERT_NE(units[0].frames[0], nullptr);
  EXPECT_STREQ(units[0].frames[0]->m_szName, "a.tga");
  EXPECT_EQ(units[0].frames[0]->m_iKind, 0);
  EXPECT_EQ(units[0].frames[0]->m_iQuality, TEXQ_HIGH);
  ASSERT_NE(units[1].frames[0], nullptr);
  EXPECT_STREQ(units[1].frames[0]->m_szName, "b.tga");
  EXPECT_EQ(units[1].frames[0]->m_iKind, 2);
  EXPECT_EQ(units[2].frames[0], cube);
  EXPECT_EQ(cube->m_iRefCount, cubeRefs + 1);
  ASSERT_NE(units[3].frames[0], nullptr);
  EXPECT_STREQ(units[3].frames[0]->m_szName, "white.png");
  EXPECT_EQ(units[3].num_frames, 1);
  EXPECT_EQ(Count(NewLog(), "no lightmap file for material: 'tex.mat'\n"), 1);

  // A second user of a.tga keeps it when the material goes; the cube map
  // outlives the material.
  CTexture* a = g_TextureMgr.LoadTexture("a.tga", true, TEXQ_HIGH, 0, false, true);
  const int aRefs = a->m_iRefCount;
  g_MaterialMgr.ReleaseMaterial(m);
  // Releasing the material drops only its own reference to a.tga.
  EXPECT_EQ(a->m_iRefCount, aRefs - 1);
  EXPECT_EQ(g_TextureMgr.GetNormalizationCubemap(), cube);
  EXPECT_EQ(cube->m_iRefCount, cubeRefs);
  g_TextureMgr.ReleaseTexture(a);
}

TEST_F(MaterialMgrTest, ChangedFilesReloadInPlace) {
  Begin();
  Write("inst.vsh", InstancedShader(2));
  Write("r.mat", "Shader() { Pass() { VertexShader(\"inst.vsh\") } }\r\n");
  testkit::SetWriteTime(Path("r.mat"), ++clock_ * 1000000000LL);
  testkit::SetWriteTime(Path("inst.vsh"), ++clock_ * 1000000000LL);
  // Two loads of one name share the material; `held` keeps the count at 2 through the reloads.
  SMaterial* m = Load("r.mat");
  SMaterial* held = Load("r.mat");
  ASSERT_EQ(m, held);
  ASSERT_NE(m, Default());
  const uint32_t id = IdBits(m);
  EXPECT_EQ(m->instance_count, 2u);
  NewLog();

  // The reload keeps the same object, id and reference count while taking the new cull mode and
  // reloading the shader.
  Change("r.mat", "Shader() { Cull(\"cw\") Pass() { VertexShader(\"inst.vsh\") } }\r\n");
  EXPECT_EQ(NewLog(), "Reloading material 'r.mat'\n");
  EXPECT_EQ(m->cull_mode, D3DCULL_CW);
  EXPECT_EQ(IdBits(m), id);
  EXPECT_EQ(m->reference_count, 2u);
  ASSERT_NE(m->passes[0], nullptr);
  EXPECT_NE(m->passes[0]->vertex_shader, nullptr);
  EXPECT_EQ(g_MaterialMgr.VSManager()->Shaders().size(), 1u);

  // A broken file, and one without an acceptable block, keep the material.
  for (const char* text : {"Shader() { Pass( }\r\n", "Shader() { Cull(\"sideways\") }\r\n"}) {
    SCOPED_TRACE(text);
    const int64_t written = m->write_time;
    SMaterialPass* pass = m->passes[0];
    Change("r.mat", text);
    const std::string log = NewLog();
    // rfind with position 0 checks that the log begins with the reload line.
    EXPECT_EQ(log.rfind("Reloading material 'r.mat'\n", 0), 0u) << log;
    EXPECT_EQ(Count(log, "Reloading material 'r.mat' failed, kept old\n"), 1) << log;
    EXPECT_EQ(m->passes[0], pass);
    EXPECT_EQ(m->cull_mode, D3DCULL_CW);
    EXPECT_EQ(m->write_time, written);
    EXPECT_EQ(m->reference_count, 2u);
    EXPECT_EQ(IdBits(m), id);
  }
  // The good text is restored without a new write time; only inst.vsh changes after this.
  Write("r.mat", "Shader() { Cull(\"cw\") Pass() { VertexShader(\"inst.vsh\") } }\r\n");
  Change("inst.vsh", InstancedShader(4));
  EXPECT_EQ(m->instance_count, 4u);
  // A second shader change, to a count of 1, leaves the instance count at 4.
  Change("inst.vsh", InstancedShader(1));
  EXPECT_EQ(m->instance_count, 4u);
  g_MaterialMgr.ReleaseMaterial(m);
  g_MaterialMgr.ReleaseMaterial(held);
}

TEST_F(MaterialMgrTest, ReplaceAndShutdown) {
  // Started without a default, so the default comes only from ReplaceMaterial.
  Begin(d3d9record::DefaultConfig(), false);
  for (const char* name : {"a.mat", "b.mat", "c.mat", "d1.mat", "d2.mat"}) Write(name, kPlain);
  g_MaterialMgr.ReplaceMaterial("d1.mat");
  SMaterial* first = Default();
  ASSERT_NE(first, nullptr);
  g_MaterialMgr.ReplaceMaterial("d2.mat");
  // Replacing the default with d2 removes d1 from the list.
  EXPECT_FALSE(Listed("d1.mat"));
  ASSERT_NE(Default(), nullptr);
  EXPECT_EQ(Default()->name, "d2.mat");
  // The fallback adds a reference to the default, released on the next line.
  EXPECT_EQ(Load("missing.mat"), Default());
  g_MaterialMgr.ReleaseMaterial(Default());

  SMaterial* held[] = {Load("a.mat"), Load("b.mat"), Load("c.mat")};
  NewLog();
  // Shutdown logs one line per material still held, here in the order they were loaded, and
  // empties the list.
  g_MaterialMgr.Shutdown();
  EXPECT_EQ(NewLog(),
            "[CMaterialMgr::Shutdown] Material not freed! (a.mat)\n"
            "[CMaterialMgr::Shutdown] Material not freed! (b.mat)\n"
            "[CMaterialMgr::Shutdown] Material not freed! (c.mat)\n");
  EXPECT_TRUE(g_MaterialMgr.Materials().empty());
  // The pixel shader manager is gone after shutdown.
  EXPECT_EQ(g_MaterialMgr.PSManager(), nullptr);
  // Stale pointers are ignored after shutdown; the renderer's own shutdown
  // runs it once more.
  for (SMaterial* m : held) g_MaterialMgr.ReleaseMaterial(m);
}

}  // namespace
}  // namespace renderer_test
