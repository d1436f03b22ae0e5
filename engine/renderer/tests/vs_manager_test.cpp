// The vertex shader manager on the recording device: keywords, bindings and
// masks, inputs merged into the material's stream list, sharing by name,
// load failures, compiled shaders through a test compiler, the lightmap
// plug-in's build, the device refusing a shader, reloads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/material_mgr.h"
#include "platform/crt/disk_write.h"
#include "engine/renderer/material_parse_util.h"
#include "engine/renderer/vs_manager.h"
#include "engine/renderer/tests/shader_mgr_fixture.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

// Each test loads shaders while "test.mat" is the open material, so shader inputs merge into its
// stream list.
class VertexShaderTest : public ShaderMgrTest {
 protected:
  void SetUp() override {
    ShaderMgrTest::SetUp();
    materials.Init();
    material.name = "test.mat";
    materials.BeginMaterial(&material);
  }
  // The material manager shuts down before the base fixture's teardown.
  void TearDown() override {
    materials.Shutdown();
    ShaderMgrTest::TearDown();
  }

  CMaterialMgr materials;
  SMaterial material;
};

// A minimal vs_1_1 program with one input, position, used as the body of written shader files and
// as the fake compiler's output.
const char kProgram[] = "vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\n";

TEST_F(VertexShaderTest, FileGivesCountsBindingsMasksAndInputs) {
  Start();
  materials.AddStreamElement("test.mat", Material_UsageElement(D3DDECLUSAGE_NORMAL, 0));
  CVSManager vs;
  // Loaded with mixed case. The record name is the lower-cased form, and later lookups must use
  // it.
  SVertexShader* record = vs.LoadVertexShader(&materials, "Basic.vsh", true);
  ASSERT_NE(record, nullptr);
  // An unknown keyword is logged but does not stop the load.
  EXPECT_EQ(NewLog(), "CVSManager::LoadVertexShader(..): unknown keyword: lighting (basic.vsh)\n");
  EXPECT_EQ(record->name, "basic.vsh");
  EXPECT_EQ(record->reference_count, 1);
  EXPECT_EQ(record->instance_counts[0], 2u);
  EXPECT_EQ(record->instance_counts[1], 0u);
  // The program gains declarations for normal in v3 and texcoord1 in v7 alongside its position
  // input.
  EXPECT_EQ(FunctionOf(record->shader),
            Tokens("vs_1_1\ndcl_position v0\ndcl_normal v3\ndcl_texcoord1 v7\nm4x4 oPos, v0, c0\nmov oT0, v7\n"));

  ASSERT_EQ(record->bindings.size(), 3u);
  EXPECT_STREQ(record->bindings[0].entry->name, "COMBINED_XFORM");
  EXPECT_EQ(record->bindings[0].first_register, 0u);
  EXPECT_STREQ(record->bindings[1].entry->name, "OMNI_POS_WS");
  EXPECT_EQ(record->bindings[1].first_register, 4u);
  EXPECT_EQ(record->bindings[1].index, 1u);
  // The third binding has no engine entry. Its four values are literals, and the first is tied to
  // the variable "fade".
  const SShaderConstBinding& literal = record->bindings[2];
  EXPECT_EQ(literal.entry, nullptr);
  EXPECT_EQ(literal.first_register, 8u);
  ASSERT_TRUE(literal.values[0].IsBound());
  EXPECT_EQ(literal.values[0].binding.Var(), g_pVarMgr->FindFloat("fade"));
  EXPECT_FLOAT_EQ(literal.values[0].Float(), 0.25f);
  EXPECT_FLOAT_EQ(literal.values[3].Float(), 1.0f);
  EXPECT_EQ(record->masks.matrix, 0x08000000u);
  EXPECT_EQ(record->masks.state, 0x62u);
  EXPECT_EQ(record->masks.light, 0x60000u);

  // The inputs are position, normal and texcoord index 1, ended by the End marker. memcmp compares
  // them byte for byte, padding included.
  const std::vector<SStreamElement> inputs = {Material_UsageElement(0, 0), Material_UsageElement(3, 0),
                                              Material_UsageElement(5, 1), SStreamElement::End()};
  ASSERT_EQ(record->inputs.size(), inputs.size());
  EXPECT_EQ(std::memcmp(record->inputs.data(), inputs.data(), sizeof(SStreamElement) * inputs.size()), 0);
  // The normal was there already.
  ASSERT_EQ(materials.stream_list.size(), 3u);
  EXPECT_EQ(materials.stream_list[0].usage, D3DDECLUSAGE_NORMAL);
  EXPECT_EQ(materials.stream_list[1].usage, D3DDECLUSAGE_POSITION);
  EXPECT_EQ(materials.stream_list[2].usage_index, 1);

  // The next material shares the record and gets the same inputs.
  materials.BeginMaterial(&material);
  // "./basic.vsh" resolves to the same record, so the second load only raises the reference count
  // and creates no new device shader.
  EXPECT_EQ(vs.LoadVertexShader(&materials, "./basic.vsh", true), record);
  EXPECT_EQ(record->reference_count, 2);
  EXPECT_EQ(materials.stream_list.size(), 3u);
  EXPECT_EQ(vs.FindVS("basic.vsh"), record);
  EXPECT_EQ(d3d9record::CallsOf("CreateVertexShader").size(), 1u);

  // The first release only drops the count. The second removes the record from lookup and frees
  // the device shader.
  vs.ReleaseVS(record);
  EXPECT_EQ(Live("VertexShader"), 1u);
  vs.ReleaseVS(record);
  EXPECT_EQ(vs.FindVS("basic.vsh"), nullptr);
  EXPECT_EQ(Live("VertexShader"), 0u);
}

TEST_F(VertexShaderTest, SecondProgramIsSkippedAndUnsharedLoadsStayUnlisted) {
  Start();
  CVSManager vs;
  // The last argument false loads without listing the record, so FindVS cannot see it and only
  // ReleaseVS frees it.
  SVertexShader* record = vs.LoadVertexShader(&materials, "two_sources.vsh", false);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(NewLog(), "CVManager::LoadVertexShader(..): shader source defined already! (two_sources.vsh)\n");
  // The first program is kept, so the inputs still start with position.
  EXPECT_EQ(record->inputs[0].usage, D3DDECLUSAGE_POSITION);
  EXPECT_EQ(vs.FindVS("two_sources.vsh"), nullptr);
  EXPECT_TRUE(vs.Shaders().empty());
  vs.ReleaseVS(record);
  EXPECT_EQ(Live("VertexShader"), 0u);
}

TEST_F(VertexShaderTest, RecordsStaySortedByteWise) {
  Start();
  for (const char* name : {"b.vsh", "B_upper.vsh", "a.vsh", "c.vsh"})
    Write(name, std::string("vshader(\"") + kProgram + "\")\n");
  CVSManager vs;
  std::vector<SVertexShader*> loaded;
  // A null material manager is allowed, so no stream list is touched.
  for (const char* name : {"c.vsh", "a.vsh", "b.vsh"}) loaded.push_back(vs.LoadVertexShader(nullptr, name, true));
  ASSERT_EQ(vs.Shaders().size(), 3u);
  EXPECT_EQ(vs.Shaders()[0]->name, "a.vsh");
  EXPECT_EQ(vs.Shaders()[2]->name, "c.vsh");
  EXPECT_EQ(vs.FindVS("b.vsh"), loaded[2]);
  // Lookup compares bytes, so an upper-case name does not match the stored lower-case one.
  EXPECT_EQ(vs.FindVS("B.vsh"), nullptr);
  // Inserting a record that is already listed is refused.
  EXPECT_FALSE(vs.InsertVS(loaded[0]));
  for (SVertexShader* record : loaded) vs.ReleaseVS(record);
  EXPECT_TRUE(vs.Shaders().empty());
}

TEST_F(VertexShaderTest, FailuresLogTheirTextsAndLeaveNothing) {
  Start();
  // Register 96 is out of range for both the four-float form and the named form.
  Write("c96.vsh", std::string("regc4f(96, 1, 1, 1, 1)\nvshader(\"") + kProgram + "\")\n");
  Write("regc96.vsh", std::string("regc(96, \"TIME\")\nvshader(\"") + kProgram + "\")\n");
  Write("unknown.vsh", std::string("regcn(0, \"LIGHT\", 2)\nvshader(\"") + kProgram + "\")\n");
  Write("include.vsh", "vshader(\"vs_1_1\n#include <gone.inc>\n\")\n");
  Write("broken.vsh", "vshader(\"vs_1_1\n");
  struct Case {
    const char* file;
    std::vector<std::string> log;
  };
  // Each case lists log pieces that must appear in order. Every failure returns null, lists
  // nothing and merges no inputs.
  const Case cases[] = {
      {"c96.vsh",
       {"ParseShConst4f(..): const register out of range: 96\n",
        "CVSManager::LoadVS(..): unable to parse const def! (c96.vsh)\n"}},
      {"regc96.vsh",
       {"ParseShConst(..): const register out of range: 96\n",
        "CVSManager::LoadVertexShader(..): unable to parse const def! (regc96.vsh)\n"}},
      {"unknown.vsh", {"ParseShConst(..): unknown const name: 'LIGHT'\n"}},
      {"bad_register.vsh",
       {"CVSManager::LoadVertexShader(..): cannot assemble vertex shader '\nvs_1_1\ndcl_position v0\nmov r12, v0\n' : "
        "\nmemory(4): error: register 'r12' is out of range in vs_1_1"}},
      {"include.vsh",
       {"IVSInclude::Open(..): unable open file gone.inc\n", "cannot assemble vertex shader",
        "cannot open include file 'gone.inc'"}},
      {"hlsl_only.vsh",
       {"CVSManager::LoadVertexShader(..): cannot compile vertex shader 'hlsl_only.vsh' : \n"
        "HLSL compilation is not available on this platform (profile vs_2_0, entry main)"}},
      {"no_program.vsh", {"CVSManager::LoadVertexShader(..): no shader source! (no_program.vsh)\n"}},
      {"nothing.vsh", {"[LoadVertexShader] No vertex shader file:nothing.vsh\n"}},
      {"broken.vsh", {"CVSManager::LoadVertexShader(..): no vertex shader file: broken.vsh\n"}},
  };
  CVSManager vs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(vs.LoadVertexShader(&materials, c.file, true), nullptr);
    EXPECT_TRUE(InOrder(NewLog(), c.log));
    EXPECT_TRUE(vs.Shaders().empty());
  }
  // No failed load left inputs in the material or created a device shader.
  EXPECT_TRUE(materials.stream_list.empty());
  EXPECT_EQ(d3d9record::CallsOf("CreateVertexShader").size(), 0u);
}

TEST_F(VertexShaderTest, DeviceRefusalThrowsAfterFreeingTheRecord) {
  Start();
  CVSManager vs;
  // The device's next CreateVertexShader call fails. The exception carries the text, the file and
  // the line of the throw.
  FailNext("CreateVertexShader");
  try {
    vs.LoadVertexShader(&materials, "basic.vsh", true);
    FAIL() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CVSManager::CreateVertexShader(..): cannot create vertex shader!\n");
    EXPECT_STREQ(e.file, ".\\VSManager");
    EXPECT_EQ(e.line, 389);
  }
  // The record is freed before the exception leaves, so nothing is listed and no device shader is
  // alive.
  EXPECT_TRUE(vs.Shaders().empty());
  EXPECT_EQ(Live("VertexShader"), 0u);
}

TEST_F(VertexShaderTest, FullStreamListIsTheMaterialsError) {
  Start();
  // With 14 elements already present, adding basic.vsh's three inputs goes past the limit of 15,
  // and the material manager throws.
  for (int k = 0; k < 14; ++k) materials.AddStreamElement("test.mat", Material_UsageElement(D3DDECLUSAGE_COLOR, k));
  CVSManager vs;
  try {
    vs.LoadVertexShader(&materials, "basic.vsh", true);
    FAIL() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "too many stream elements defined for material 'test.mat', max == 15");
  }
  // The record is discarded on that throw as well.
  EXPECT_TRUE(vs.Shaders().empty());
  EXPECT_EQ(Live("VertexShader"), 0u);
}

TEST_F(VertexShaderTest, CompiledConstantsMustBeEngineValuesThatFit) {
  Start();
  // The fake compiler returns kProgram's tokens and the constant table set for each case.
  FakeCompiler compiler;
  compiler.tokens = Tokens(kProgram);
  compiler.Install();
  struct Case {
    const char* label;
    std::vector<headless::ShaderConstant> constants;
    const char* log;  // "" for a load
  };
  headless::ShaderConstant model{"MODEL_XFORM", D3DXRS_FLOAT4, 0, 4};
  headless::ShaderConstant wide{"model_xform", D3DXRS_FLOAT4, 0, 5};
  headless::ShaderConstant unknown{"Tint", D3DXRS_FLOAT4, 4, 1};
  // The last field makes reading this constant's description fail.
  headless::ShaderConstant unreadable{"TIME", D3DXRS_FLOAT4, 4, 1, true};
  const Case cases[] = {
      {"model", {model}, ""},
      {"unknown", {model, unknown}, "unknown const type: 'Tint'\n"},
      {"too wide", {wide}, "invalid constant binding 'model_xform'\n"},
      {"unreadable", {model, unreadable}, "unable to retreive constant descripition!\n"},
  };
  CVSManager vs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    compiler.constants = c.constants;
    SVertexShader* record = vs.LoadVertexShader(&materials, "hlsl_only.vsh", false);
    // The default profile and entry point are used when the file gives none.
    EXPECT_EQ(compiler.last.profile, "vs_2_0");
    EXPECT_EQ(compiler.last.entry, "main");
    EXPECT_EQ(NewLog(), c.log);
    // An empty log string means the load must succeed.
    if (*c.log) {
      EXPECT_EQ(record, nullptr);
      continue;
    }
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->bindings.size(), 1u);
    EXPECT_STREQ(record->bindings[0].entry->name, "MODEL_XFORM");
    EXPECT_EQ(record->bindings[0].first_register, 0u);
    // A single four-register MODEL_XFORM binding at register 0 sets only this matrix mask.
    EXPECT_EQ(record->masks.matrix, 0x00100000u);
    vs.ReleaseVS(record);
  }
  EXPECT_EQ(Live("VertexShader"), 0u);
}

TEST_F(VertexShaderTest, PluginBuildTakesProfileDumpsAndSkipsUnknownConstants) {
  // The device reports vertex shader 1.1, yet the file's profile line still decides the compile
  // target.
  Start(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), 256);
  FakeCompiler compiler;
  compiler.tokens = Tokens(kProgram);
  // The build option below makes the unknown NOT_ENGINE constant get skipped silently instead of
  // failing the load.
  compiler.constants = {{"NOT_ENGINE", D3DXRS_FLOAT4, 8, 1}, {"MODEL_XFORM", D3DXRS_FLOAT4, 0, 3}};
  compiler.Install();
  Write("plugin.vsh",
        "profile(\"3_0\")\ndump()\nregc4f(120, 1, 2, 3, 4)\nhlsl(\"float4 main() : POSITION { return 0; }\")\n");
  // The true option switches on the build path for the profile, dump and skip behaviour.
  CVSManager vs(SShaderMgrOptions{true});
  SVertexShader* record = vs.LoadVertexShader(&materials, "plugin.vsh", true);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(compiler.last.profile, "vs_3_0");
  EXPECT_EQ(NewLog(), "");
  ASSERT_EQ(record->bindings.size(), 2u);
  // The literal at register 120 comes first with one register, and MODEL_XFORM keeps the three
  // registers the compiler reported.
  EXPECT_EQ(record->bindings[0].first_register, 120u);
  EXPECT_EQ(record->bindings[0].register_count, 1u);
  EXPECT_STREQ(record->bindings[1].entry->name, "MODEL_XFORM");
  EXPECT_EQ(record->bindings[1].register_count, 3u);

  ID3DXBuffer* text = nullptr;
  ASSERT_EQ(D3DXDisassembleShader(compiler.tokens.data(), FALSE, nullptr, &text), S_OK);
  // The disassembly buffer ends in a NUL, which the size minus one drops.
  const std::string expected(static_cast<const char*>(text->GetBufferPointer()), text->GetBufferSize() - 1);
  text->Release();
  char full[4096];
  ASSERT_TRUE(FS_full_path("plugin.vsh", full, sizeof(full)));
  // dump() writes the disassembly beside the source, at its full path plus ".txt".
  EXPECT_EQ(testkit::ReadFile(std::string(full) + ".txt"), expected);
  vs.ReleaseVS(record);

  // A dump whose final sync fails is logged; the old dump stays.
  testkit::WriteFile(std::string(full) + ".txt", "old dump");
  // Failing commits make the dump's final sync fail. The error is logged, the existing file is
  // kept and the load still succeeds.
  headless::FailCommits(true);
  record = vs.LoadVertexShader(&materials, "plugin.vsh", true);
  headless::FailCommits(false);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(NewLog(), "dump(): Error writing file: " + std::string(full) + ".txt\n");
  EXPECT_EQ(testkit::ReadFile(std::string(full) + ".txt"), "old dump");
  vs.ReleaseVS(record);

  // A device refusal on this path throws as well, from a different line.
  FailNext("CreateVertexShader");
  try {
    vs.LoadVertexShader(&materials, "plugin.vsh", true);
    FAIL() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_EQ(e.line, 424);
  }
}

TEST_F(VertexShaderTest, ReloadKeepsTheOldShaderUnlessTheNewOneFits) {
  Start();
  Write("other.vsh", std::string("vshader(\"") + kProgram + "\")\n");
  CVSManager vs;
  SVertexShader* basic = vs.LoadVertexShader(&materials, "basic.vsh", true);
  SVertexShader* other = vs.LoadVertexShader(&materials, "other.vsh", true);
  ASSERT_TRUE(basic && other);
  IDirect3DVertexShader9* otherShader = other->shader;
  IDirect3DVertexShader9* kept = basic->shader;
  // Copied so the reload can be compared with the original inputs.
  const std::vector<SStreamElement> inputs = basic->inputs;
  NewLog();

  // A changed declaration is refused.
  Write("basic.vsh", "vshader(\"vs_1_1\ndcl_position v0\ndcl_texcoord2 v7\nmov oPos, v0\n\")\n");
  // Later write times make ReloadVertexShaders(true) see the file as changed.
  testkit::SetWriteTime(Path("basic.vsh"), 5000000000LL);
  vs.ReloadVertexShaders(true);
  EXPECT_EQ(NewLog(),
            "*** reloading vshader: basic.vsh\n"
            "CVSManager::ReloadVertexShaders(): unable to reload: 'basic.vsh' vertex declaration changed!\n");
  // A refused reload leaves both records on their old device shaders.
  EXPECT_EQ(basic->shader, kept);
  EXPECT_EQ(other->shader, otherShader);

  // The device refusing the new shader is logged; nothing is thrown.
  Write("basic.vsh",
        "vshader(\"vs_1_1\ndcl_position v0\ndcl_normal v3\ndcl_texcoord1 v7\nmov oPos, v0\n\")\n");
  testkit::SetWriteTime(Path("basic.vsh"), 6000000000LL);
  FailNext("CreateVertexShader");
  // Unlike a first load, a device refusal during reload is only logged.
  EXPECT_NO_THROW(vs.ReloadVertexShaders(true));
  EXPECT_EQ(NewLog(),
            "*** reloading vshader: basic.vsh\n"
            "CVSManager::CreateVertexShader(..): cannot create vertex shader!\n");
  EXPECT_EQ(basic->shader, kept);

  // Same inputs: new program and bindings; masks, inputs and counts stay.
  Write("basic.vsh",
        "regc(0, \"TIME\")\n"
        "vshader(\"vs_1_1\ndcl_position v0\ndcl_normal v3\ndcl_texcoord1 v7\nmov oPos, v0\n\")\n");
  testkit::SetWriteTime(Path("basic.vsh"), 7000000000LL);
  vs.ReloadVertexShaders(true);
  EXPECT_EQ(NewLog(), "*** reloading vshader: basic.vsh\n");
  // The old device shader is replaced and released, so two live shaders remain. The bindings come
  // from the new file, while masks, instance counts and inputs stay.
  EXPECT_NE(basic->shader, kept);
  EXPECT_EQ(FunctionOf(basic->shader),
            Tokens("vs_1_1\ndcl_position v0\ndcl_normal v3\ndcl_texcoord1 v7\nmov oPos, v0\n"));
  ASSERT_EQ(basic->bindings.size(), 1u);
  EXPECT_STREQ(basic->bindings[0].entry->name, "TIME");
  EXPECT_EQ(basic->masks.matrix, 0x08000000u);
  EXPECT_EQ(basic->instance_counts[0], 2u);
  EXPECT_EQ(basic->inputs.size(), inputs.size());
  EXPECT_EQ(other->shader, otherShader);
  EXPECT_EQ(Live("VertexShader"), 2u);

  vs.ReleaseVS(basic);
  vs.ReleaseVS(other);
  EXPECT_EQ(Live("VertexShader"), 0u);
}

}  // namespace
}  // namespace renderer_test
