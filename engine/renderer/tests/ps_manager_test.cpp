// The pixel shader manager on the recording device: sharing by name,
// bindings and masks, load failures with their log texts, device shaders
// never left behind, reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/ps_manager.h"
#include "engine/renderer/tests/shader_mgr_fixture.h"

namespace renderer_test {
namespace {

using PixelShaderTest = ShaderMgrTest;

// Names are lower-cased and a leading "./" is dropped, so "./BASIC.psh" finds the same record. The
// second GetPS only raises reference_count to 2 and makes no new device shader.
TEST_F(PixelShaderTest, SameFileLoadsOnceAndTheLastReleaseFreesIt) {
  Start();
  CPSManager ps;
  SPixelShader* record = ps.GetPS("Basic.psh");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(ps.GetPS("./BASIC.psh"), record);
  EXPECT_EQ(record->name, "basic.psh");
  EXPECT_EQ(record->reference_count, 2);
  EXPECT_EQ(d3d9record::CallsOf("CreatePixelShader").size(), 1u);
  // common.inc came in through the include reader.
  EXPECT_EQ(FunctionOf(record->shader), Tokens("ps_1_1\ntex t0\nmul r0, t0, c0\n"));

  ASSERT_EQ(record->bindings.size(), 1u);
  EXPECT_STREQ(record->bindings[0].entry->name, "TFACTOR");
  EXPECT_EQ(record->bindings[0].first_register, 0u);
  EXPECT_EQ(record->masks.matrix, 0u);
  EXPECT_EQ(record->masks.state, 0x0Au);
  EXPECT_EQ(record->masks.light, 0u);

  // The first release leaves the record findable with its device shader alive. The second frees
  // both, and a null pointer is ignored.
  ps.ReleasePS(record);
  EXPECT_EQ(ps.FindPS("basic.psh"), record);
  EXPECT_EQ(Live("PixelShader"), 1u);
  ps.ReleasePS(record);
  ps.ReleasePS(nullptr);
  EXPECT_EQ(ps.FindPS("basic.psh"), nullptr);
  EXPECT_EQ(Live("PixelShader"), 0u);
}

TEST_F(PixelShaderTest, FailuresLogTheirTextsAndLeaveNothing) {
  Start();
  // A negative register, an unterminated shader string and a file with constants but no program
  // are written for this test.
  Write("negative.psh", "regc(-1, \"TIME\")\npshader(\"ps_1_1\nmov r0, v0\n\")\n");
  Write("broken.psh", "pshader(\"ps_1_1\n");
  Write("empty.psh", "regc(0, \"TIME\")\n");
  // A device shader made before the failure is released.
  Write("late_failure.psh", "pshader(\"ps_1_1\nmov r0, v0\n\")\nregc4f(9, 1, 1, 1, 1)\n");
  struct Case {
    const char* file;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"out_of_range.psh",
       {"ParseShConst(..): const register out of range: 8\n",
        "CPSManager::LoadPS(..): unable to parse const def! (out_of_range.psh)\n"}},
      {"negative.psh", {"ParseShConst(..): const register out of range: -1\n"}},
      {"unknown_name.psh",
       {"ParseShConst(..): unknown const name: 'MODEL'\n", "unable to parse const def! (unknown_name.psh)"}},
      {"late_failure.psh",
       {"ParseShConst4f(..): const register out of range: 9\n", "unable to parse const def! (late_failure.psh)"}},
      {"hlsl_only.psh",
       {"[LoadPixelShader] Compile failed: 'hlsl_only.psh'\n"
        "HLSL compilation is not available on this platform (profile ps_2_0, entry main)"}},
      {"missing_include.psh",
       {"IPSInclude::Open(..): unable open file nothere.inc\n",
        "[LoadPixelShader] Assembly failed: 'missing_include.psh'\n",
        "memory(3): error: cannot open include file 'nothere.inc'"}},
      {"syntax_error.psh", {"[LoadPixelShader] Assembly failed: 'syntax_error.psh'\n", "memory(4): error: "}},
      {"cycle.psh", {"Assembly failed: 'cycle.psh'\n", "#include nested deeper than 16 levels"}},
      {"nothing.psh", {"CPSManager::LoadPS(..): no pixel shader file: nothing.psh\n"}},
      {"broken.psh", {"CPSManager::LoadPS(..): no pixel shader file: broken.psh\n"}},
      {"empty.psh", {"CPSManager::LoadPS(..): no shader source! (empty.psh)\n"}},
  };
  CPSManager ps;
  // NewLog returns only the text logged since it was last called, so each case is checked against
  // its own messages, in order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ps.GetPS(c.file), nullptr);
    EXPECT_TRUE(InOrder(NewLog(), c.log));
    EXPECT_TRUE(ps.Shaders().empty());
    EXPECT_TRUE(ps.ScratchBindings().empty());
    // After every failure the manager holds no record, no scratch bindings and no live device
    // shader.
    EXPECT_EQ(Live("PixelShader"), 0u);
  }
  EXPECT_EQ(d3d9record::CallsOf("CreatePixelShader").size(), 1u);  // late_failure.psh's
}

TEST_F(PixelShaderTest, DeviceRefusalIsLoggedWithTheErrorName) {
  // The device reports vertex and pixel shader version 1.1, so it refuses the shader in ps14.psh,
  // and the load logs the error's name.
  Start(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1));
  CPSManager ps;
  EXPECT_EQ(ps.GetPS("ps14.psh"), nullptr);
  EXPECT_TRUE(InOrder(NewLog(), {"[LoadPixelShader] Create PS failed 'ps14.psh': D3DERR_INVALIDCALL\n"}));
  EXPECT_EQ(Live("PixelShader"), 0u);
}

// Both programs are created, but only the last one is kept: one shader stays live after two
// creations and is gone after one release.
TEST_F(PixelShaderTest, LaterProgramReplacesAndReleasesTheEarlierOne) {
  Start();
  Write("two.psh", "pshader(\"ps_1_1\nmov r0, v0\n\")\npshader(\"ps_1_4\ntexld r0, t0\n\")\n");
  CPSManager ps;
  SPixelShader* record = ps.GetPS("two.psh");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(FunctionOf(record->shader), Tokens("ps_1_4\ntexld r0, t0\n"));
  EXPECT_EQ(d3d9record::CallsOf("CreatePixelShader").size(), 2u);
  EXPECT_EQ(Live("PixelShader"), 1u);
  ps.ReleasePS(record);
  EXPECT_EQ(Live("PixelShader"), 0u);
}

// ReloadPS(true) loads again only the files whose write time changed, which is why each rewrite
// moves the time forward. The other shader keeps its device object.
TEST_F(PixelShaderTest, ReloadTakesChangedFilesAndKeepsTheOldShaderOnFailure) {
  Start();
  CPSManager ps;
  SPixelShader* basic = ps.GetPS("basic.psh");
  SPixelShader* other = ps.GetPS("ps14.psh");
  ASSERT_TRUE(basic && other);
  IDirect3DPixelShader9* otherShader = other->shader;
  NewLog();

  Write("basic.psh", "regc(1, \"TIME\")\nregcn(2, \"spot_color\", 3)\npshader(\"ps_1_1\nmov r0, v1\n\")\n");
  testkit::SetWriteTime(Path("basic.psh"), 5000000000LL);
  ps.ReloadPS(true);
  EXPECT_EQ(NewLog(), "*** reloading pshader: basic.psh\n");
  EXPECT_EQ(other->shader, otherShader);
  EXPECT_EQ(FunctionOf(basic->shader), Tokens("ps_1_1\nmov r0, v1\n"));
  ASSERT_EQ(basic->bindings.size(), 2u);
  EXPECT_STREQ(basic->bindings[0].entry->name, "TIME");
  EXPECT_EQ(basic->bindings[1].index, 3u);
  // The new regc and regcn lines replace the bindings and change the masks compared with the first
  // load.
  EXPECT_EQ(basic->masks.state, 0x62u);
  EXPECT_EQ(basic->masks.light, 0x100000u);
  EXPECT_EQ(Live("PixelShader"), 2u);

  // Unchanged files are skipped.
  ps.ReloadPS(true);
  EXPECT_EQ(NewLog(), "");

  IDirect3DPixelShader9* kept = basic->shader;
  // "mvo" does not assemble, so the reload fails; the old shader and bindings are kept, but
  // write_time takes the file's new time, so the same broken file is not tried again.
  Write("basic.psh", "pshader(\"ps_1_1\nmvo r0, v1\n\")\n");
  testkit::SetWriteTime(Path("basic.psh"), 6000000000LL);
  ps.ReloadPS(true);
  EXPECT_TRUE(InOrder(NewLog(), {"*** reloading pshader: basic.psh\n", "Assembly failed: 'basic.psh'"}));
  EXPECT_EQ(basic->shader, kept);
  EXPECT_EQ(basic->bindings.size(), 2u);
  EXPECT_EQ(basic->write_time, FS_write_time("basic.psh"));

  // Without the flag every file is loaded again, without the log line.
  Write("basic.psh", "pshader(\"ps_1_1\nmov r0, v0\n\")\n");
  // A full reload makes a new device shader even for the unchanged ps14.psh. The rewritten
  // basic.psh has no constant lines, so its bindings empty.
  ps.ReloadPS(false);
  EXPECT_EQ(NewLog(), "");
  EXPECT_NE(other->shader, otherShader);
  EXPECT_TRUE(basic->bindings.empty());
  EXPECT_EQ(basic->masks.state, 0x02u);

  ps.ReleasePS(basic);
  ps.ReleasePS(other);
  EXPECT_EQ(Live("PixelShader"), 0u);
}

// With the plugin option the installed compiler receives the file's profile as "ps_1_4" and the
// entry "main". Its constant "tfactor" binds to the engine's TFACTOR entry at register 2 after the
// regc binding, and the unknown NOT_ENGINE is skipped without a log line.
TEST_F(PixelShaderTest, PluginBuildBindsCompiledConstantsWithItsProfile) {
  Start();
  FakeCompiler compiler;
  compiler.tokens = Tokens("ps_1_1\nmov r0, v0\n");
  compiler.constants = {{"tfactor", D3DXRS_FLOAT4, 2, 1}, {"NOT_ENGINE", D3DXRS_FLOAT4, 3, 1}};
  compiler.Install();
  Write("plugin.psh", "profile(\"1_4\")\nregc(0, \"TIME\")\nhlsl(\"float4 main() : COLOR { return 0; }\")\n");
  CPSManager ps(SShaderMgrOptions{true});
  SPixelShader* record = ps.GetPS("plugin.psh");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(compiler.last.profile, "ps_1_4");
  EXPECT_EQ(compiler.last.entry, "main");
  ASSERT_EQ(record->bindings.size(), 2u);
  EXPECT_STREQ(record->bindings[1].entry->name, "TFACTOR");
  EXPECT_EQ(record->bindings[1].first_register, 2u);
  EXPECT_EQ(record->bindings[1].register_count, 1u);
  EXPECT_EQ(NewLog().find("unknown const"), std::string::npos);
  ps.ReleasePS(record);

  // The viewer build binds nothing from the table.
  CPSManager viewer;
  record = viewer.GetPS("hlsl_only.psh");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(compiler.last.profile, "ps_2_0");
  EXPECT_TRUE(record->bindings.empty());
  viewer.ReleasePS(record);
}

}  // namespace
}  // namespace renderer_test
