// The material grammar walker and the file-level loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/material_maps.h"
#include "engine/renderer/tests/material_test_util.h"
#include "platform/d3d9/d3d9types.h"
#include "shared/math/vector3.h"

namespace material_test {
namespace {

// Two blocks: the first asks for pixel shaders, the second is the rich
// fixed-function fallback.
const char kRich[] =
    "// rich material\r\n"
    "Shader()\r\n"
    "{\r\n"
    "\tPSVersion(1, 1)\r\n"
    "\tPass() { PixelShader(\"water.psh\") }\r\n"
    "}\r\n"
    "Shader()\r\n"
    "{\r\n"
    "\tSortWeight(\"depth_sorted\")\r\n"
    "\tRenderTarget(1)\r\n"
    "\tClearDepthStencil()\r\n"
    "\tPass()\r\n"
    "\t{\r\n"
    "\t\tTMU()\r\n"
    "\t\t{\r\n"
    "\t\t\tTexture()\r\n"
    "\t\t\t{\r\n"
    "\t\t\t\tImage(\"stone.png\")\r\n"
    "\t\t\t}\r\n"
    "\t\t}\r\n"
    "\t\tTMU() { }\r\n"
    "\t}\r\n"
    "}\r\n";

// Asserts a slot holds a plain literal: unbound, and equal to the value within float tolerance.
void ExpectSlot(const SParamSlot& slot, float value) {
  EXPECT_FALSE(slot.IsBound());
  EXPECT_FLOAT_EQ(slot.Float(), value);
}

// slots points at four consecutive slots read as r, g, b, a, the layout of the pass colour arrays.
void ExpectColor(const SParamSlot* slots, float r, float g, float b, float a) {
  const float want[4] = {r, g, b, a};
  for (int k = 0; k < 4; ++k) ExpectSlot(slots[k], want[k]);
}

// Loads a two-block file with no device set. The first block needs pixel shader 1.1 and is
// refused, so the second block fills the material and every field it leaves unset shows its
// default.
TEST_F(MaterialTest, RichFileTakesTheFallbackBlockWithItsDefaults) {
  Write("rich.mat", kRich);
  // material_id is packed into bits 8 to 21 of the sort word, which the checks below read back.
  material.material_id = 5;
  ASSERT_TRUE(mgr.LoadMaterialFile(&material, "rich.mat", -1));

  const uint32_t sort = material.sort_word;
  // Bits 22 to 26 hold the sort weight. depth_sorted maps to 12 in the sort_weight map.
  EXPECT_EQ((sort >> 22) & 0x1F, 12u);
  // Bits 27 to 30 hold the render target number, 1 from RenderTarget(1). The top bit is also set,
  // and the low byte stays 0.
  EXPECT_EQ((sort >> 27) & 0xF, 1u);
  EXPECT_TRUE(sort & 0x80000000u);
  EXPECT_EQ((sort >> 8) & 0x3FFF, 5u);
  EXPECT_EQ(sort & 0xFF, 0u);
  EXPECT_EQ(material.cull_mode, 1);
  EXPECT_EQ(material.shade_mode, 2);
  EXPECT_EQ(material.material_flags, static_cast<uint32_t>(MAT_DEPTH_SORTED));
  EXPECT_EQ(material.surface_flags, 0);
  EXPECT_EQ(mgr.scratch[0].pixel_shader, "");  // the first block left nothing

  ASSERT_NE(material.passes[0], nullptr);
  EXPECT_EQ(material.passes[1], nullptr);
  const SMaterialPass& pass = *material.passes[0];
  // Defaults for a pass that sets no colours: ambient 0.1 on all four channels, diffuse and
  // tfactor white, specular and emissive zero.
  ExpectColor(pass.ambient, 0.1f, 0.1f, 0.1f, 0.1f);
  ExpectColor(pass.diffuse, 1, 1, 1, 1);
  ExpectColor(pass.specular, 0, 0, 0, 0);
  ExpectColor(pass.emissive, 0, 0, 0, 0);
  ExpectColor(pass.tfactor, 1, 1, 1, 1);
  ExpectSlot(pass.specular_power, 0);
  EXPECT_EQ(pass.blend_op, 1);
  EXPECT_EQ(pass.blend_on, 0);
  EXPECT_EQ(pass.fade_blend_on, 0);
  EXPECT_EQ(pass.alpha_test_on, 0);
  EXPECT_EQ(pass.depth_func, 3);
  EXPECT_EQ(pass.depth_write, 1);
  EXPECT_EQ(pass.color_write_mask, 15u);
  EXPECT_EQ(pass.fog_on, 1);
  EXPECT_EQ(pass.black_fog, 0);
  EXPECT_EQ(pass.flags, 0u);

  const STmu& u0 = pass.units[0];
  EXPECT_EQ(u0.kind, TMU_IMAGE);
  EXPECT_EQ(u0.num_frames, 1);
  EXPECT_EQ(mgr.scratch[0].units[0].textures[0], "stone.png");
  EXPECT_EQ(mgr.scratch[0].units[0].quality, 1);
  EXPECT_EQ(u0.color_op, D3DTOP_SELECTARG1);  // first unit of an unlit pass
  EXPECT_EQ(u0.alpha_op, D3DTOP_SELECTARG1);
  const STmu& u1 = pass.units[1];
  EXPECT_EQ(u1.kind, TMU_NO_TEXTURE);
  // The textured unit and the empty one share the same texture-stage defaults.
  for (const STmu* u : {&u0, &u1}) {
    EXPECT_EQ(u->address[0], D3DTADDRESS_WRAP);
    EXPECT_EQ(u->address[1], D3DTADDRESS_WRAP);
    EXPECT_EQ(u->address[2], D3DTADDRESS_WRAP);
    EXPECT_EQ(u->filtering, 3);
    EXPECT_EQ(u->max_anisotropy.Int(), 0);  // no renderer
    EXPECT_EQ(u->color_arg[1], D3DTA_TEXTURE);
    EXPECT_EQ(u->color_arg[2], D3DTA_CURRENT);
    EXPECT_EQ(u->color_arg[0], D3DTA_CURRENT);
    EXPECT_EQ(u->alpha_arg[1], D3DTA_TEXTURE);
    EXPECT_FALSE(u->matrix_set);
    EXPECT_EQ(std::memcmp(&u->tex_matrix, &IdentityMatrix, sizeof(Matrix4)), 0);
    EXPECT_EQ(u->user_tex_matrix, -1);
    EXPECT_EQ(u->tex_gen, 0);
    ExpectSlot(u->bump_matrix[0], 1);
    ExpectSlot(u->bump_matrix[1], 0);
    ExpectSlot(u->bump_matrix[2], 0);
    ExpectSlot(u->bump_matrix[3], 1);
    // Every tex_mods entry has op 0, the state of an unused slot.
    for (const STexMod& mod : u->tex_mods) EXPECT_EQ(mod.op, 0);
  }
  // Only the first unit of an unlit pass selects its argument. Later units modulate with the
  // current result.
  EXPECT_EQ(u1.color_op, D3DTOP_MODULATE);
  // A pass has eight units. Those after the last TMU block stay unused.
  for (int u = 2; u < 8; ++u) EXPECT_EQ(pass.units[u].kind, TMU_UNUSED);

  // Position and the texture unit's channel, ordered by usage.
  ASSERT_EQ(material.num_streams, 2);
  // num_streams counts the real elements, while streams also holds a closing end marker, hence
  // three entries.
  ASSERT_EQ(material.streams.size(), 3u);
  EXPECT_EQ(material.streams[0].usage, D3DDECLUSAGE_POSITION);
  EXPECT_EQ(material.streams[1].usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_TRUE(material.streams[2].IsEnd());
  // The end marker's mode is 0, unlike the 514 that every element in the walker's list carries.
  EXPECT_EQ(material.streams[2].mode, 0);
}

// These device facts let Walk accept the pixel-shader block. The file load afterwards still ends
// on the fallback block.
TEST_F(MaterialTest, ShaderBlockIsTakenOnADeviceWithPixelShaders) {
  Write("rich.mat", kRich);
  SMaterialDeviceFacts device;
  device.pixel_shader_version = D3DPS_VERSION(1, 1);
  SetDevice(device);
  ASSERT_EQ(WalkShader("PSVersion(1, 1) Pass() { PixelShader(\"water.psh\") }"), "");
  EXPECT_EQ(mgr.scratch[0].pixel_shader, "water.psh");
  EXPECT_EQ((material.sort_word >> 22) & 0x1F, 3u);  // opaque
  // Without a device no shader can be made: the file falls back to block 2.
  ASSERT_TRUE(mgr.LoadMaterialFile(&material, "rich.mat", -1));
  // The fallback pass has no pixel shader, and its sort weight is depth_sorted's 12 again.
  EXPECT_EQ(material.passes[0]->pixel_shader, nullptr);
  EXPECT_EQ((material.sort_word >> 22) & 0x1F, 12u);
}

// Null() alone leaves a material with no passes, an empty stream list and a sort word holding only
// the default weight 3 in bits 22 to 26.
TEST_F(MaterialTest, NewMaterialDefaults) {
  ASSERT_EQ(WalkShader("Null()"), "");
  EXPECT_EQ(material.sort_word, 3u << 22);
  EXPECT_EQ(material.material_flags, static_cast<uint32_t>(MAT_NULL));
  EXPECT_TRUE(mgr.stream_list.empty());
  for (SMaterialPass* p : material.passes) EXPECT_EQ(p, nullptr);
}

// Keyword names match in any case, and so do light names. Map words such as "CW" must match
// exactly. A spot light block walks without error.
TEST_F(MaterialTest, CaseRules) {
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"CULL(\"cw\")", ""},
      {"cull(\"cw\")", ""},
      {"Cull(\"CW\")", "unknown keyword: 'test.mat: cull: CW'."},
      {"Light(\"OMNI\") { Pass() { } }", ""},
      {"Light(\"spot\") { Pass() { } Pass() { } }", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(WalkShader(c.body), c.error);
  }
  // Reruns the first case to read the cull mode it stored.
  EXPECT_EQ(WalkShader("CULL(\"cw\")"), "");
  EXPECT_EQ(material.cull_mode, D3DCULL_CW);

  ASSERT_EQ(WalkShader("Light(\"OMNI\") { Pass() { } }"), "");
  // An omni light's passes go into group 1 of light_passes. The directional test below uses group
  // 0.
  ASSERT_NE(material.light_passes[1][0], nullptr);
  EXPECT_EQ(material.light_passes[1][0]->flags, static_cast<uint32_t>(PASS_LIGHT_PASS));
  EXPECT_EQ(material.material_flags, 0x20000u);

  testkit::ClearDebugOutput();
  ASSERT_EQ(WalkShader("Light(\"spot\") { Pass() { } Pass() { } }"), "");
  // The spot block is accepted, yet it stores no light pass, sets no material flag and logs
  // nothing.
  for (auto& group : material.light_passes)
    for (SMaterialPass* p : group) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(material.material_flags, 0u);
  EXPECT_EQ(Log(), "");
}

// The message gives the file, the lower-cased keyword and a word. For an unknown map word, that
// word is the bad value. For a keyword out of place, it is either empty or the keyword again,
// depending on the level. A top-level entry that is not a Shader reports 'global' with no keyword,
// and an empty Shader gives "internal error...".
TEST_F(MaterialTest, UnknownKeywordsNameTheirLevel) {
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"Shader() { Pass() { Stream(\"normal\", 0) } }", "unknown keyword: 'test.mat: stream: '."},
      {"Shader() { Pass() { TMU() { MapChannel(1) } } }", "unknown keyword: 'test.mat: mapchannel: mapchannel'."},
      {"Shader() { Texture() { } }", "unknown keyword: 'test.mat: texture: '."},
      {"Shader() { Pass() { Image(\"a\") } }", "unknown keyword: 'test.mat: image: '."},
      {"Shader() { Light(\"omni\") { TMU() { } } }", "unknown keyword: 'test.mat: tmu: '."},
      {"Shader() { Pass() { TMU() { Image(\"a\") } } }", "unknown keyword: 'test.mat: image: image'."},
      {"Shader() { Pass() { TMU() { Texture() { TMU() { } } } } }", "unknown keyword: 'test.mat: tmu: tmu'."},
      {"Pass() { }", "unknown keyword: 'global: : pass'."},
      {"Shader() { }", "internal error..."},
      {"Shader() { Shade(\"smooth\") }", "unknown keyword: 'test.mat: shade: smooth'."},
      {"Shader() { SortWeight(\"Opaque\") }", "unknown keyword: 'test.mat: sortweight: Opaque'."},
      {"Shader() { Stream(\"vmorph\", 0) }", "unknown keyword: 'test.mat: stream: vmorph'."},
      {"Shader() { Pass() { BlendOp(\"plus\") } }", "unknown keyword: 'test.mat: blendop: plus'."},
      {"Shader() { Pass() { BlendFunc(\"one\", \"none\") } }", "unknown keyword: 'test.mat: blendfunc: none'."},
      {"Shader() { Pass() { BlendFuncFade(\"x\", \"one\") } }", "unknown keyword: 'test.mat: blendfuncfade: x'."},
      {"Shader() { Pass() { AlphaFunc(\"more\", 1) } }", "unknown keyword: 'test.mat: alphafunc: more'."},
      {"Shader() { Pass() { DepthFunc(\"LEQUAL\", 1) } }", "unknown keyword: 'test.mat: depthfunc: LEQUAL'."},
      {"Shader() { Pass() { ColorGen(\"diffuse\", \"square\", 0, 1, 1, \"sin\", 0, 1, 1) } }",
       "unknown keyword: 'test.mat: colorgen: square'."},
      {"Shader() { Pass() { TMU() { TexGen(\"sphere\") } } }", "unknown keyword: 'test.mat: texgen: sphere'."},
      {"Shader() { Pass() { TMU() { TexMod(\"shear\", \"sin\", 0, 1, 1, \"sin\", 0, 1, 1) } } }",
       "unknown keyword: 'test.mat: texmod: shear'."},
      {"Shader() { Pass() { TMU() { ColorOp(\"MUL\", \"texture\", \"current\", \"current\") } } }",
       "unknown keyword: 'test.mat: colorop: MUL'."},
      {"Shader() { Pass() { TMU() { AlphaOp(\"mul\", \"texture\", \"cur\", \"current\") } } }",
       "unknown keyword: 'test.mat: alphaop: cur'."},
      {"Shader() { Pass() { TMU() { Texture() { AddressFunc(\"wrap\", \"clamp\", \"Wrap\") } } } }",
       "unknown keyword: 'test.mat: addressfunc: Wrap'."},
      {"Shader() { Pass() { TMU() { Texture() { Filtering(\"bilinear\") } } } }",
       "unknown keyword: 'test.mat: filtering: bilinear'."},
      {"Shader() { Pass() { TMU() { Texture() { Quality(\"best\") } } } }",
       "unknown keyword: 'test.mat: quality: best'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(Walk(c.body), c.error);
  }
}

// Repeats `item` n times.
std::string Times(int n, const std::string& item) {
  std::string out;
  // Each copy is followed by a space so that the pieces parse as separate keywords.
  for (int i = 0; i < n; ++i) out += item + " ";
  return out;
}

// Each limit is tried at its largest accepted value and one past it. Five Pass blocks plus a
// LightPass make six and pass; one more Pass makes seven and exceeds the maximum of 6. Other
// ranges: render target and user map 0 to 7, map channel 0 to 3, AnimFPS from 0 up to but not
// including 90, LodBias -10 to 10, alpha reference 0 to 256, depth write 0 or 1.
TEST_F(MaterialTest, LimitsAcceptTheBoundaryAndRefuseTheNext) {
  // Opens a Pass, a TMU and a Texture. Each case that uses it closes all three with "} } }".
  const std::string tmu = "Pass() { TMU() { Texture() { ";
  struct Case {
    std::string body;
    const char* error;
  } cases[] = {
      {Times(5, "Pass() { }") + "LightPass()", ""},
      {Times(5, "Pass() { }") + "LightPass() Pass() { }", "too many passes defined for material 'test.mat', max pass == 6"},
      {"Light(\"omni\") { Pass() { } Pass() { } }", ""},
      {"Light(\"omni\") { Pass() { } Pass() { } Pass() { } }",
       "too many lightpasses defined for material 'test.mat' for light 'omni', max pass == 2"},
      {"Pass() { " + Times(8, "TMU() { }") + "}", ""},
      {"Pass() { " + Times(9, "TMU() { }") + "}", "too many TMU defined for material 'test.mat', max tmu == 8"},
      {tmu + Times(8, "Image(\"a.png\")") + "} } }", ""},
      {tmu + Times(9, "Image(\"a.png\")") + "} } }", "too many texture frames defined, material 'test.mat'"},
      {"Pass() { TMU() { " + Times(4, "TexMod(\"rotate\", \"lin\", 0, 1, 1, \"none\", 0, 0, 0)") + "} }", ""},
      {"Pass() { TMU() { " + Times(5, "TexMod(\"rotate\", \"lin\", 0, 1, 1, \"none\", 0, 0, 0)") + "} }",
       "too many texmods defined, material 'test.mat'"},
      {"Pass() { TMU() { Texture() { } Texture() { } } }", "texture defined for TMU already, material 'test.mat'"},
      {"RenderTarget(7)", ""},
      {"RenderTarget(8)", "wrong render target number 'test.mat'\n"},
      {"RenderTarget(-1)", "wrong render target number 'test.mat'\n"},
      {tmu + "UserMap(7) } } }", ""},
      {tmu + "UserMap(8) } } }", "wrong user texture index, material 'test.mat'"},
      {tmu + "UserMap(-1) } } }", "wrong user texture index, material 'test.mat'"},
      {"Pass() { TMU() { UserTexMtx(0) } }", ""},
      {"Pass() { TMU() { UserTexMtx(8) } }", "wrong user texture matrix index, material 'test.mat'"},
      {tmu + "MapChannel(3) } } }", ""},
      {tmu + "MapChannel(4) } } }", "invalid channel index: 4 for material: test.mat"},
      {tmu + "MapChannel(-1) } } }", "invalid channel index: -1 for material: test.mat"},
      {tmu + "AnimFPS(0) } } }", ""},
      {tmu + "AnimFPS(89.9) } } }", ""},
      {tmu + "AnimFPS(90) } } }", "param out of range 'animfps', material 'test.mat'"},
      {tmu + "AnimFPS(-0.5) } } }", "param out of range 'animfps', material 'test.mat'"},
      {tmu + "LodBias(10) } } }", ""},
      {tmu + "LodBias(-10) } } }", ""},
      {tmu + "LodBias(10.5) } } }", "param out of range 'lodbias', material 'test.mat'"},
      {"Pass() { AlphaFunc(\"greater\", 256) }", ""},
      {"Pass() { AlphaFunc(\"greater\", 257) }", "param out of range 'alphafunc', material 'test.mat'"},
      {"Pass() { AlphaFunc(\"greater\", -1) }", "param out of range 'alphafunc', material 'test.mat'"},
      {"Pass() { DepthFunc(\"lequal\", 1) }", ""},
      {"Pass() { DepthFunc(\"lequal\", 0) }", ""},
      {"Pass() { DepthFunc(\"lequal\", 2) }", "param out of range 'depthfunc', material 'test.mat'"},
      {"Pass() { DepthFunc(\"lequal\", -1) }", "param out of range 'depthfunc', material 'test.mat'"},
      {tmu + "Anisotropy(0) } } }", ""},
      {tmu + "Anisotropy(-1) } } }", "param out of range 'anisotropy', material 'test.mat'"},
      {"ShaderQuality(3)", ""},
      {"ShaderQuality(4)", "Shader quality too high"},
      {tmu + "Image(\"a.png\") Cubemap(\"c.dds\") } } }", "cannot mix different map types 'cubemap', material 'test.mat'"},
      {tmu + "Cubemap(\"c.dds\") NormalizationCubemap() } } }", ""},
      {tmu + "Lightmap() ShadowMap() } } }", ""},  // lightmaps off: the rest is skipped
      {tmu + "ShadowMap() ShadowMap() } } }", "cannot mix different map types 'shadowmap', material 'test.mat'"},
      {tmu + "SpotMap() Image(\"a\") } } }", "cannot mix different map types 'image', material 'test.mat'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(WalkShader(c.body), c.error);
  }
}

// With no device facts, every shader keyword fails. Vertex shader 1.1 accepts VertexShader and
// VSVersion up to 1.1. Pixel shader 1.0 allows PSVersion(1, 0), but PixelShader needs 1.1. A tweak
// flag turns either kind off even when the version is high enough.
TEST_F(MaterialTest, ShaderKeywordsFollowTheDevice) {
  const std::string vs = "Pass() { VertexShader(\"a.vsh\") }";
  const std::string ps = "Pass() { PixelShader(\"a.psh\") }";
  EXPECT_EQ(WalkShader(vs), "vertex shaders unsupported!");
  EXPECT_EQ(WalkShader(ps), "pixel shaders unsupported!");
  EXPECT_EQ(WalkShader("PSVersion(1, 1)"), "unsupported pixel shader version 'test.mat', max pass == 6");
  EXPECT_EQ(WalkShader("VSVersion(1, 0)"), "unsupported vertex shader version 'test.mat', max pass == 6");

  SMaterialDeviceFacts device;
  device.vertex_shader_version = D3DVS_VERSION(1, 1);
  device.pixel_shader_version = D3DPS_VERSION(1, 0);
  SetDevice(device);
  EXPECT_EQ(WalkShader(vs), "");
  EXPECT_EQ(mgr.scratch[0].vertex_shader, "a.vsh");
  EXPECT_EQ(WalkShader(ps), "pixel shaders unsupported!");  // 1.1 needed
  EXPECT_EQ(WalkShader("VSVersion(1, 1)"), "");
  EXPECT_EQ(WalkShader("VSVersion(1, 2)"), "unsupported vertex shader version 'test.mat', max pass == 6");
  EXPECT_EQ(WalkShader("PSVersion(1, 0)"), "");

  device.pixel_shader_version = D3DPS_VERSION(2, 0);
  device.tweak_flags = 0x4000;  // NO_VERTEX_SHADERS
  SetDevice(device);
  EXPECT_EQ(WalkShader(vs), "vertex shaders unsupported!");
  EXPECT_EQ(WalkShader(ps), "");
  // The device reports pixel shader 2.0, so a request for 1.4 is below it and accepted.
  EXPECT_EQ(WalkShader("PSVersion(1, 4)"), "");
  device.tweak_flags = 0x2000;  // NO_PIXEL_SHADERS
  SetDevice(device);
  EXPECT_EQ(WalkShader(ps), "pixel shaders unsupported!");
  EXPECT_EQ(WalkShader(vs), "");
}

// The first unit's op depends on lighting. Unlit it selects its argument; lit, both colour and
// alpha modulate. The second unit modulates either way.
TEST_F(MaterialTest, FirstUnitOperationDependsOnLighting) {
  ASSERT_EQ(WalkShader("Pass() { TMU() { } TMU() { } }"), "");
  EXPECT_EQ(material.passes[0]->units[0].color_op, D3DTOP_SELECTARG1);
  EXPECT_EQ(material.passes[0]->units[1].color_op, D3DTOP_MODULATE);
  EXPECT_EQ(material.material_flags, 0u);

  ASSERT_EQ(WalkShader("Pass() { Lighting() TMU() { } TMU() { } }"), "");
  EXPECT_EQ(material.passes[0]->units[0].color_op, D3DTOP_MODULATE);
  EXPECT_EQ(material.passes[0]->units[0].alpha_op, D3DTOP_MODULATE);
  EXPECT_EQ(material.passes[0]->units[1].color_op, D3DTOP_MODULATE);
  EXPECT_EQ(material.passes[0]->flags, static_cast<uint32_t>(PASS_LIT));
  EXPECT_EQ(material.material_flags, 0x170000u);

  // A light pass's first unit also multiplies.
  ASSERT_EQ(WalkShader("Light(\"directional\") { Pass() { TMU() { } } }"), "");
  // A directional light's passes go into group 0. Their first unit modulates even without
  // Lighting().
  EXPECT_EQ(material.light_passes[0][0]->units[0].color_op, D3DTOP_MODULATE);
}

// The stream list as {usage, index, source channel} triples.
std::vector<std::vector<int>> Streams(const CMaterialMgr& mgr) {
  std::vector<std::vector<int>> out;
  for (const SStreamElement& e : mgr.stream_list) {
    // Every element the walker adds must carry mode 514. The check runs once per element.
    EXPECT_EQ(e.mode, 514);
    // Only usage, usage index and source channel are kept, so whole lists compare in one
    // expectation.
    out.push_back({e.usage, e.usage_index, e.source_channel});
  }
  return out;
}

using Triples = std::vector<std::vector<int>>;

TEST_F(MaterialTest, StreamList) {
  // The explicit normal stream and the envmap TexGen both need the normal, yet the list holds one
  // element. Duplicates are merged.
  ASSERT_EQ(WalkShader("Stream(\"normal\", 0) Pass() { Lighting() TMU() { TexGen(\"envmap\") } }"), "");
  EXPECT_EQ(Streams(mgr), (Triples{{3, 0, 0}}));
  EXPECT_EQ(mgr.stream_list[0].type, D3DDECLTYPE_FLOAT3);
  EXPECT_EQ(mgr.stream_list[0].semantic, 3);

  const std::string channel1 = "TMU() { Texture() { MapChannel(1) } } ";
  // Two units reading channel 1 share one texture-coordinate element, so the second unit's
  // texcoord_index is 0.
  ASSERT_EQ(WalkShader("Pass() { " + channel1 + channel1 + "}"), "");
  EXPECT_EQ(Streams(mgr), (Triples{{5, 0, 1}}));
  EXPECT_EQ(mgr.stream_list[0].type, D3DDECLTYPE_FLOAT2);
  EXPECT_EQ(mgr.stream_list[0].semantic, 7);
  EXPECT_EQ(material.passes[0]->units[1].texcoord_index, 0);

  ASSERT_EQ(WalkShader("Pass() { TMU() { Texture() { MapChannel(2) } } TMU() { Texture() { MapChannel(0) } } }"), "");
  // Usage indices follow order of first use: channel 2 gets index 0 and channel 0 gets index 1.
  // Each unit's texcoord_index is the usage index it was given.
  EXPECT_EQ(Streams(mgr), (Triples{{5, 0, 2}, {5, 1, 0}}));
  EXPECT_EQ(material.passes[0]->units[0].texcoord_index, 0);
  EXPECT_EQ(material.passes[0]->units[1].texcoord_index, 1);

  // Without MapChannel the channel is the unit's index; a TexGen unit adds
  // the normal and no texture coordinates.
  ASSERT_EQ(WalkShader("Pass() { TMU() { TexGen(\"reflection\") Texture() { MapChannel(1) } } TMU() { Texture() { } } }"),
            "");
  EXPECT_EQ(Streams(mgr), (Triples{{3, 0, 0}, {5, 0, 1}}));
  // The reflection TexGen is stored as 4.
  EXPECT_EQ(material.passes[0]->units[0].tex_gen, 4);

  // Lightmaps off: nothing after Lightmap counts, and no texture coordinates.
  ASSERT_EQ(WalkShader("Pass() { TMU() { Texture() { Lightmap() MapChannel(9) TMU() { } } } }"), "");
  // MapChannel(9) is outside 0 to 3, and a TMU inside a Texture is an error elsewhere, yet neither
  // is reported. The rest of the block after Lightmap is not read.
  EXPECT_TRUE(mgr.stream_list.empty());
  EXPECT_EQ(material.passes[0]->units[0].kind, TMU_NO_TEXTURE);
  EXPECT_EQ(material.passes[0]->units[0].num_frames, 0);
  EXPECT_EQ(material.material_flags & MAT_LIGHTMAP, 0u);
  EXPECT_FALSE(mgr.lightmap_used);

  // Fifteen elements fit; a sixteenth throws.
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "Stream(\"texcoord\", " + std::to_string(i) + ") ";
  // The sixteenth Stream repeats texcoord 3, so it merges with an existing element and the count
  // stays 15.
  ASSERT_EQ(WalkShader(fifteen + "Stream(\"texcoord\", 3)"), "");
  EXPECT_EQ(mgr.stream_list.size(), 15u);
  EXPECT_EQ(WalkShader(fifteen + "Stream(\"color\", 0)"),
            "too many stream elements defined for material 'test.mat', max == 15");
  // The refused color element is not added, and the list keeps its 15 entries.
  EXPECT_EQ(mgr.stream_list.size(), 15u);
}

// With lightmaps on, Lightmap marks the unit as a lightmap, sets MAT_LIGHTMAP and lightmap_used. A
// second Lightmap is allowed as the same map type, and the MapChannel after it takes effect.
TEST_F(MaterialTest, LightmapWithLightmapsOn) {
  SMaterialDeviceFacts device;
  device.lightmaps_enabled = true;
  SetDevice(device);
  ASSERT_EQ(WalkShader("Pass() { TMU() { Texture() { Lightmap() Lightmap() MapChannel(1) } } }"), "");
  EXPECT_EQ(material.passes[0]->units[0].kind, TMU_LIGHTMAP);
  EXPECT_EQ(material.material_flags, static_cast<uint32_t>(MAT_LIGHTMAP));
  EXPECT_TRUE(mgr.lightmap_used);
  EXPECT_EQ(Streams(mgr), (Triples{{5, 0, 1}}));
  // An Image followed by a Lightmap mixes map types and is refused.
  EXPECT_EQ(WalkShader("Pass() { TMU() { Texture() { Image(\"a\") Lightmap() } } }"),
            "cannot mix different map types 'lightmap', material 'test.mat'");
}

TEST_F(MaterialTest, ShaderAndPassKeywordsStoreTheirValues) {
  // Message writes its text to the log as is, without expanding format characters. SurfaceFlag
  // values are ORed: 1 | 4 = 5. ColorGen matches its target in any case ("TFACTOR"). With an
  // unknown target, ColorGen is accepted with no error even though its wave words are bogus.
  ASSERT_EQ(WalkShader("Message(\"%s%n\") SurfaceFlag(1) SurfaceFlag(4) SurfaceID(7) SurfaceID(70001) "
                       "Shade(\"flat\") SortWeight(\"sprite\") "
                       "Pass() { BlendFunc(\"one\", \"zero\") BlendFuncFade(\"src_alpha\", \"inv_src_alpha\") "
                       "BlendOp(\"max\") DepthFunc(\"lequal\", 0) AlphaFunc(\"greater\", 128) RGBAWrite(1, 0, 1, 0) "
                       "NoFog() BlackFog() UserDepthFunc() DepthBias(0.5, 2) SpecularPow(8) "
                       "EmissiveColor(0.25, 0.5, 0.75, 1) "
                       "ColorGen(\"TFACTOR\", \"sin\", 0.5, 2, 0.25, \"const\", 1, 0, 0) "
                       "ColorGen(\"nothing\", \"bogus\", 0, 0, 0, \"bogus\", 0, 0, 0) } "
                       "Pass() { ColorFunc(0) UserBlendFunc() }"),
            "");
  EXPECT_NE(Log().find("*** shader(test.mat): %s%n\r\n"), std::string::npos);
  EXPECT_EQ(material.surface_flags, 5);
  // Only the low 16 bits of the last SurfaceID are kept: 70001 & 0xFFFF = 4465.
  EXPECT_EQ(material.surface_id, 70001 & 0xFFFF);
  EXPECT_EQ(material.shade_mode, D3DSHADE_FLAT);
  EXPECT_EQ(material.sort_word, 26u << 22);
  EXPECT_EQ(material.material_flags, static_cast<uint32_t>(MAT_FADE_BLEND));
  const SMaterialPass& p = *material.passes[0];
  EXPECT_EQ(p.src_blend, 1);
  EXPECT_EQ(p.dest_blend, 0);
  EXPECT_EQ(p.blend_on, 1);
  EXPECT_EQ(p.fade_src_blend, 4);
  EXPECT_EQ(p.fade_dest_blend, 5);
  EXPECT_EQ(p.fade_blend_on, 1);
  EXPECT_EQ(p.blend_op, D3DBLENDOP_MAX);
  // DepthFunc("lequal", 0) stores lequal's 3 from the compare map, and its second argument 0 turns
  // depth writes off.
  EXPECT_EQ(p.depth_func, 3);
  EXPECT_EQ(p.depth_write, 0);
  EXPECT_EQ(p.alpha_func, 4);
  EXPECT_EQ(p.alpha_ref.Int(), 128);
  EXPECT_EQ(p.alpha_test_on, 1);
  // RGBAWrite(1, 0, 1, 0) enables the first and third channels, bits 1 and 4, for a mask of 5.
  EXPECT_EQ(p.color_write_mask, 5u);
  EXPECT_EQ(p.fog_on, 0);
  EXPECT_EQ(p.black_fog, 1);
  EXPECT_EQ(p.user_depth_func, 1);
  ExpectSlot(p.depth_bias, 0.5f);
  ExpectSlot(p.slope_scale_depth_bias, 2);
  ExpectSlot(p.specular_power, 8);
  ExpectColor(p.emissive, 0.25f, 0.5f, 0.75f, 1);
  const SWave& colour = p.color_waves[COLOR_WAVE_TFACTOR][0];
  EXPECT_EQ(colour.type, WAVE_SIN);
  ExpectSlot(colour.base, 0.5f);
  ExpectSlot(colour.rate, 2);
  ExpectSlot(colour.amplitude, 0.25f);
  // A ColorGen's second wave comes from its last four arguments, here "const".
  EXPECT_EQ(p.color_waves[COLOR_WAVE_TFACTOR][1].type, WAVE_CONST);
  EXPECT_EQ(p.color_waves[COLOR_WAVE_DIFFUSE][0].type, WAVE_NONE);
  const SMaterialPass& q = *material.passes[1];
  // ColorFunc(0) clears the whole write mask, and the pass shows blend_on set along with
  // UserBlendFunc.
  EXPECT_EQ(q.color_write_mask, 0u);
  EXPECT_EQ(q.blend_on, 1);
  EXPECT_EQ(q.user_blend_func, 1);
}

TEST_F(MaterialTest, UnitKeywordsStoreTheirValues) {
  ASSERT_EQ(WalkShader("Pass() { TMU() { ColorOp(\"mul\", \"diffuse\", \"tfactor\", \"current\") "
                       "AlphaOp(\"lerp\", \"texture_a\", \"inv_tfactor_a\", \"temp\") UserTexMtx(3) "
                       "TexMtxY(1, 2, 3, 4) TexBemScale(0.5, 0.25) "
                       "TexMod(\"scale\", \"cos\", 1, 2, 3, \"noise\", 4, 5, 6) "
                       "Texture() { Image3D(\"v.dds\") AddressFunc(\"clamp\", \"mirror_once\", \"border\") "
                       "Filtering(\"anisotropic_mip_linear\") Quality(\"high\") Force16bpp() AnimFPS(24) } } }"),
            "");
  const STmu& u = material.passes[0]->units[0];
  EXPECT_EQ(u.color_op, D3DTOP_MODULATE);
  EXPECT_EQ(u.color_arg[1], D3DTA_DIFFUSE);
  EXPECT_EQ(u.color_arg[2], D3DTA_TFACTOR);
  EXPECT_EQ(u.color_arg[0], D3DTA_CURRENT);
  EXPECT_EQ(u.alpha_op, D3DTOP_LERP);
  // The texture_arg map gives texture_a 34, inv_tfactor_a 51 and temp 5. The first argument is
  // stored in index 1, the second in index 2 and the third in index 0.
  EXPECT_EQ(u.alpha_arg[1], 34);
  EXPECT_EQ(u.alpha_arg[2], 51);
  EXPECT_EQ(u.alpha_arg[0], 5);
  EXPECT_EQ(u.user_tex_matrix, 3);
  EXPECT_TRUE(u.matrix_set);
  // TexMtxY writes its four values down column 1 of an identity matrix and marks the matrix as
  // set.
  Matrix4 want = IdentityMatrix;
  want.m[0][1] = 1;
  want.m[1][1] = 2;
  want.m[2][1] = 3;
  want.m[3][1] = 4;
  EXPECT_EQ(std::memcmp(&u.tex_matrix, &want, sizeof want), 0);
  // TexBemScale fills bump entries 0 and 3 with its two values. Entries 1 and 2 keep their default
  // 0.
  ExpectSlot(u.bump_matrix[0], 0.5f);
  ExpectSlot(u.bump_matrix[3], 0.25f);
  EXPECT_EQ(u.tex_mods[0].op, 3);
  EXPECT_EQ(u.tex_mods[0].waves[0].type, WAVE_COS);
  EXPECT_EQ(u.tex_mods[0].waves[1].type, WAVE_NOISE);
  ExpectSlot(u.tex_mods[0].waves[1].amplitude, 6);
  // Image3D makes the unit a volume image, and its file name goes to the scratch unit's first
  // texture.
  EXPECT_EQ(u.kind, TMU_VOLUME_IMAGE);
  EXPECT_EQ(u.address[0], D3DTADDRESS_CLAMP);
  EXPECT_EQ(u.address[1], D3DTADDRESS_MIRRORONCE);
  EXPECT_EQ(u.address[2], D3DTADDRESS_BORDER);
  EXPECT_EQ(u.filtering, 6);
  ExpectSlot(u.anim_fps, 24);
  EXPECT_EQ(mgr.scratch[0].units[0].quality, 5);
  EXPECT_TRUE(mgr.scratch[0].units[0].force16);
  EXPECT_EQ(mgr.scratch[0].units[0].textures[0], "v.dds");
}

// NoLightmaps before any pass logs nothing. After a pass it has no effect and logs a notice.
TEST_F(MaterialTest, NoLightmapsBeforeAndAfterAPass) {
  ASSERT_EQ(WalkShader("NoLightmaps() Pass() { }"), "");
  EXPECT_EQ(Log().find("NoLightmap no effect"), std::string::npos);
  ASSERT_EQ(WalkShader("Pass() { } NoLightmaps()"), "");
  EXPECT_NE(Log().find("CMaterialMgr::ParseMaterial(..): keyword: NoLightmap no effect: pass parsed already!\r\n"),
            std::string::npos);
}

TEST_F(MaterialTest, ProjectorMatrix) {
  ASSERT_EQ(WalkShader("Pass() { TMU() { TexMtxDirPosScale(0, 0, -2, 1, 2, 3, 0.5, 0.5, 1) } "
                       "TMU() { TexMtxDirPosScale(0, 1, 0, 0, 0, 0, 1, 1, 1) } }"),
            "");
  // Looking down -z with up +y: the placement's axes are x' = (-1, 0, 0),
  // y' = (0, 1, 0), z' = (0, 0, -1) at (1, 2, 3); its inverse maps the
  // position to the origin, then the columns are scaled.
  const float want[4][4] = {{-0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, -1, 0}, {0.5f, -1, 3, 1}};
  // Worked translation: the inverse gives -(pos·x') = 1, -(pos·y') = -2 and -(pos·z') = 3. Scaling
  // by (0.5, 0.5, 1) turns these into 0.5, -1 and 3.
  const STmu& u = material.passes[0]->units[0];
  EXPECT_TRUE(u.matrix_set);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(u.tex_matrix.m[r][c], want[r][c], 1e-6f) << r << "," << c;

  // Straight up: the up vector becomes +z, so the placement stays finite.
  Matrix4 placement;
  // The second unit points along +y. The expected matrix is rebuilt by hand with up set to +z, and
  // since the scale is 1 it must equal the plain inverse.
  const Vector3 pos{0, 0, 0}, dir{0, 1, 0}, up{0, 0, 1};
  placement.LookAlong(&pos, &dir, &up);
  Matrix4 inverse;
  inverse.SetInverseAffine(&placement);
  const STmu& v = material.passes[0]->units[1];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_TRUE(std::isfinite(v.tex_matrix.m[r][c]));
      EXPECT_NEAR(v.tex_matrix.m[r][c], inverse.m[r][c], 1e-6f);
    }
}

// The first block sets a surface flag, a color stream and a lit pass, then fails on
// Cull("sideways"). The checks show none of these survive into the material built from the second
// block.
TEST_F(MaterialTest, FailedBlockLeavesNoTrace) {
  Write("two.mat",
        "Shader() { SurfaceFlag(4) Stream(\"color\", 0) Pass() { Lighting() } Cull(\"sideways\") }\r\n"
        "Shader() { Pass() { TMU() { Texture() { Image(\"b.png\") } } } }\r\n");
  ASSERT_TRUE(mgr.LoadMaterialFile(&material, "two.mat", -1));
  EXPECT_EQ(material.surface_flags, 0);
  EXPECT_EQ(material.material_flags, 0u);
  EXPECT_EQ(material.passes[0]->flags, 0u);
  ASSERT_EQ(material.num_streams, 2);
  EXPECT_EQ(material.streams[0].usage, D3DDECLUSAGE_POSITION);
  EXPECT_EQ(material.streams[1].usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(mgr.scratch[0].units[0].textures[0], "b.png");

  // No usable block, a bad top-level entry, or a file that does not parse.
  Write("none.mat", "Pass() { }\r\nShader() { }\r\n");
  // A top-level Pass is a bad entry and the only Shader is empty, so the file yields no usable
  // block.
  EXPECT_FALSE(mgr.LoadMaterialFile(&material, "none.mat", -1));
  Write("broken.mat", "Shader() { Pass( }\r\n");
  EXPECT_FALSE(mgr.LoadMaterialFile(&material, "broken.mat", -1));
  // The include-by-name flag is false again after a file that fails to parse.
  EXPECT_FALSE(Parser_IncludeByName);
  EXPECT_FALSE(mgr.LoadMaterialFile(&material, "missing.mat", -1));
}

// The include names elsewhere/base.inc, which does not exist. It still resolves by file name
// through the second source, which holds base.inc at its root.
TEST_F(MaterialTest, IncludesAreFoundByName) {
  Write("shared/passes/base.inc", "Pass() { TMU() { Texture() { Image(\"inc.png\") } } }\r\n");
  ASSERT_TRUE(FS_add_source(Path("shared/passes").c_str(), 0, 0, 0));
  Write("models/rock.mat", "Shader() {\r\n!include(\"elsewhere/base.inc\")\r\n}\r\n");
  ASSERT_TRUE(mgr.LoadMaterialFile(&material, "models/rock.mat", -1));
  EXPECT_FALSE(Parser_IncludeByName);
  EXPECT_EQ(mgr.scratch[0].units[0].textures[0], "inc.png");

  Write("models/bad.mat", "Shader() {\r\n!include(\"base.inc\")\r\n Pass( }\r\n");
  // A parse error after a successful include still fails the load, and the include flag ends
  // false.
  EXPECT_FALSE(mgr.LoadMaterialFile(&material, "models/bad.mat", -1));
  EXPECT_FALSE(Parser_IncludeByName);
}

}  // namespace
}  // namespace material_test
