// Bindable parameters, the keyword maps and the usage table.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/parser_params.h"
#include "engine/renderer/material_maps.h"
#include "engine/renderer/stream_usage.h"
#include "engine/renderer/tests/material_test_util.h"
#include "platform/crt/crt.h"
#include "platform/d3d9/d3d9types.h"

namespace material_test {
namespace {

// Adds three scripted variables to the base fixture so parameter slots have something to bind to:
// float a, int an and float fade.
class MaterialParamsTest : public MaterialTest {
 protected:
  void SetUp() override {
    MaterialTest::SetUp();
    // The script sets a = 0.5, an = 64 and fade = 1.0. The tests below refer to them as %a, %an
    // and %fade.
    Write("vars.scr", "VarFloat(\"a\", 0.5)\r\nVarInt(\"an\", 64)\r\nVarFloat(\"fade\", 1.0)\r\n");
    ASSERT_TRUE(g_pVarMgr->LoadScripted("vars.scr"));
    // The output is cleared after the script loads, so each test's Log() checks see only what that
    // test caused.
    testkit::ClearDebugOutput();
  }
};

// A %name argument binds a slot to the live variable. Reading the slot follows later writes to the
// variable, and once the variable is freed the slot keeps the last value it saw.
TEST_F(MaterialParamsTest, BoundSlotsFollowTheirVariables) {
  SMaterialDeviceFacts device;
  device.max_anisotropy = 16;
  SetDevice(device);
  ASSERT_EQ(WalkShader("Pass() { AmbientColor(%a, 1, 1, 1) TMU() { Texture() { Anisotropy(%an) } } "
                       "ColorGen(\"diffuse\", \"sin\", %fade, 1, 1, \"none\", 0, 0, 0) }"),
            "");
  const SMaterialPass& pass = *material.passes[0];
  EXPECT_TRUE(pass.ambient[0].IsBound());
  // Only AmbientColor's first argument names a variable, so the literal 1s leave their slots
  // unbound.
  EXPECT_FALSE(pass.ambient[1].IsBound());
  EXPECT_EQ(pass.ambient[0].Float(), 0.5f);
  // The variable is changed directly, with no reparse, and the bound slot must show the new value.
  g_pVarMgr->FindFloat("a")->value.f = 0.25f;
  EXPECT_EQ(pass.ambient[0].Float(), 0.25f);

  // The clamp went through the binding into the variable.
  EXPECT_TRUE(pass.units[0].max_anisotropy.IsBound());
  // The variable was 64 and the device allows 16, so the clamp wrote 16 into the variable itself,
  // not only into the slot.
  EXPECT_EQ(g_pVarMgr->FindInt("an")->value.i, 16);
  EXPECT_TRUE(pass.color_waves[COLOR_WAVE_DIFFUSE][0].base.IsBound());

  // Unloading the script frees the variables; the slots keep their values.
  ASSERT_TRUE(g_pVarMgr->UnloadScripted("vars.scr"));
  EXPECT_EQ(g_pVarMgr->FindFloat("a"), nullptr);
  // Unloading drops the binding, so IsBound turns false while Float still returns 0.25, the last
  // value read through it.
  EXPECT_FALSE(pass.ambient[0].IsBound());
  EXPECT_EQ(pass.ambient[0].Float(), 0.25f);
  EXPECT_FALSE(pass.units[0].max_anisotropy.IsBound());
  EXPECT_EQ(pass.units[0].max_anisotropy.Int(), 16);
  // fade stayed at its loaded 1.0, so the wave base keeps 1.0 after the unbinding.
  EXPECT_EQ(pass.color_waves[COLOR_WAVE_DIFFUSE][0].base.Float(), 1.0f);
}

// Literal anisotropy becomes the smaller of the value and the device maximum. 64 becomes 8 and 4
// stays 4. A unit with no Texture block takes the device maximum.
TEST_F(MaterialParamsTest, LiteralAnisotropyIsClampedToTheDevice) {
  SMaterialDeviceFacts device;
  device.max_anisotropy = 8;
  SetDevice(device);
  ASSERT_EQ(WalkShader("Pass() { TMU() { Texture() { Anisotropy(64) } } TMU() { Texture() { Anisotropy(4) } } "
                       "TMU() { } }"),
            "");
  EXPECT_EQ(material.passes[0]->units[0].max_anisotropy.Int(), 8);
  EXPECT_EQ(material.passes[0]->units[1].max_anisotropy.Int(), 4);
  EXPECT_EQ(material.passes[0]->units[2].max_anisotropy.Int(), 8);  // the default
}

// Builds a parse node by hand to call GetFParam directly. Each parameter carries a name, and
// GetFParam looks for a variable of that name before it falls back to the parsed value.
TEST_F(MaterialParamsTest, MissingVariableFallsBackToTheParsedValue) {
  CTCPARSE_KEYWORD node("AmbientColor");
  CTCPARSE_PARAM* f = new CTCPARSE_FLOAT(0.75f);
  f->name = _strdup("gone");
  CTCPARSE_PARAM* i = new CTCPARSE_INT(7);
  // A name with format characters. The expected log line shows it printed as is, not expanded.
  i->name = _strdup("%s%s");
  CTCPARSE_PARAM* s = new CTCPARSE_STRING("text");
  s->name = _strdup("a");  // a float variable, but the argument is no float
  node.params = f;
  f->next = i;
  i->next = s;

  SParamSlot slot;
  // No variable is called "gone", so the slot stays unbound, takes the parsed 0.75, and one line
  // is logged.
  GetFParam<float>(&slot, &node, 0);
  EXPECT_FALSE(slot.IsBound());
  EXPECT_EQ(slot.Float(), 0.75f);
  // Index 1 is reached through the next chain from the first parameter.
  GetFParam<int>(&slot, &node, 1);
  EXPECT_EQ(slot.Int(), 7);
  EXPECT_EQ(Log(),
            "shader.cpp::GetFParam(..): variable gone not found. defaulting to: 0.750000!\r\n"
            "shader.cpp::GetFParam(..): variable %s%s not found. defaulting to: 7!\r\n");

  // A variable of the wrong kind is not found either: an int slot looks up ints.
  testkit::ClearDebugOutput();
  // The int lookup of "a" fails because a is a float. The string argument gives no int either, so
  // the slot falls back to 0.
  GetFParam<int>(&slot, &node, 2);
  EXPECT_FALSE(slot.IsBound());
  EXPECT_EQ(slot.Int(), 0);
  EXPECT_NE(Log().find("variable a not found. defaulting to: 0!"), std::string::npos);

  // A literal argument writes through an existing binding; an absent one writes 0.
  GetFParam<float>(&slot, &node, 2);
  // As a float lookup, index 2 finds variable a and binds the slot. The calls below show how a
  // bound slot treats literals.
  ASSERT_TRUE(slot.IsBound());
  CTCPARSE_KEYWORD literal("SpecularPow");
  literal.params = new CTCPARSE_FLOAT(3.0f);
  // The slot is still bound, so the literal 3.0 lands in variable a itself.
  GetFParam<float>(&slot, &literal, 0);
  EXPECT_EQ(g_pVarMgr->FindFloat("a")->value.f, 3.0f);
  // Index 5 is past the only parameter. The 0 it yields is written through the binding into a.
  GetFParam<float>(&slot, &literal, 5);
  EXPECT_EQ(g_pVarMgr->FindFloat("a")->value.f, 0.0f);
}

// Checks keyword lookups against their numeric values. Matching is case-sensitive: the capitalised
// "Wrap", "Opaque" and "MUL" are absent.
TEST(MaterialMapsTest, MapsHoldThePublishedNumbersAndMatchExactly) {
  MaterialMaps_Fill();
  const SMaterialMaps& m = g_materialMaps;
  struct Case {
    const MaterialMap* map;
    const char* word;
    int32_t value;  // -1: absent
  } cases[] = {
      {&m.address_func, "wrap", 1},         {&m.address_func, "mirror_once", 5},   {&m.address_func, "Wrap", -1},
      {&m.filtering, "no_filtering", 0},    {&m.filtering, "anisotropic_mip_linear", 6},
      {&m.tex_gen, "planar_from_model", 23}, {&m.tex_gen, "world_from_projective", 18}, {&m.tex_gen, "camera_normal", 14},
      {&m.tex_mod, "scale", 3},             {&m.wave, "noise", 7},                {&m.wave, "const", 1},
      {&m.sort_weight, "translucent4", 11}, {&m.sort_weight, "depth_sorted", 12}, {&m.sort_weight, "translucent5", 13},
      {&m.sort_weight, "sprite", 26},       {&m.sort_weight, "Opaque", -1},
      {&m.texture_op, "disable", 1},        {&m.texture_op, "mul", 4},            {&m.texture_op, "bump_env_luminance", 23},
      {&m.texture_op, "lerp", 26},          {&m.texture_op, "MUL", -1},
      {&m.texture_arg, "diffuse", 0},       {&m.texture_arg, "temp", 5},          {&m.texture_arg, "inv_tfactor", 19},
      {&m.texture_arg, "specular_a", 36},   {&m.texture_arg, "inv_temp_a", 53},
      {&m.cull, "ccw", 3},                  {&m.shade, "phong", 3},
      {&m.blend_func, "zero", 0},           {&m.blend_func, "one", 1},            {&m.blend_func, "src_alpha_sat", 10},
      {&m.blend_op, "rev_sub", 3},          {&m.blend_op, "max", 5},
      {&m.compare, "never", 0},             {&m.compare, "lequal", 3},            {&m.compare, "always", 7},
      {&m.quality, "dont_care", 1},         {&m.quality, "high", 5},
      {&m.stream_semantic, "SS_INSTANCE", 9}, {&m.stream_semantic, "SS_VMORPH", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    int32_t value = -1;
    // Find reports whether the word exists. The output value is compared only for cases that
    // expect one.
    EXPECT_EQ(c.map->Find(c.word, &value), c.value >= 0);
    if (c.value >= 0) {
      EXPECT_EQ(value, c.value);
    }
  }
  // The word counts pin each map's size, so an entry added or lost anywhere is caught, not only
  // among the sampled words.
  EXPECT_EQ(m.tex_gen.words.size(), 23u);
  EXPECT_EQ(m.sort_weight.words.size(), 26u);
  EXPECT_EQ(m.texture_op.words.size(), 26u);
  EXPECT_EQ(m.texture_arg.words.size(), 24u);
  // The filter table splits a filtering mode into per-stage filters. Entry 5 pairs anisotropic
  // minification with point mip filtering.
  EXPECT_EQ(g_materialFilters[5].min, D3DTEXF_ANISOTROPIC);
  EXPECT_EQ(g_materialFilters[5].mip, D3DTEXF_POINT);
  EXPECT_EQ(g_materialFilters[0].mip, D3DTEXF_NONE);
  // After Clear the maps are empty, so a word that matched before, such as "cw", is no longer
  // found.
  MaterialMaps_Clear();
  int32_t value;
  EXPECT_FALSE(m.cull.Find("cw", &value));
}

// Unknown usage names return 16, one past the last table row, and log one line each. A name
// differing only in case counts as unknown.
TEST_F(MaterialTest, UsageTableAndNameMap) {
  EXPECT_EQ(map_String2D3DDeclUsage("position"), 0);
  EXPECT_EQ(map_String2D3DDeclUsage("blend_index"), 2);
  EXPECT_EQ(map_String2D3DDeclUsage("vblend"), 14);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(map_String2D3DDeclUsage("vmorph"), 16);
  EXPECT_EQ(map_String2D3DDeclUsage("Position"), 16);
  EXPECT_EQ(Log(),
            "map_String2D3DDeclUsage(..): unknown usage name: vmorph\r\n"
            "map_String2D3DDeclUsage(..): unknown usage name: Position\r\n");

  // Each row gives the usage, its semantic (-1 where the table has none), its default declaration
  // type and its name.
  struct Row {
    int usage, semantic, type;
    const char* name;
  } rows[] = {{0, 0, D3DDECLTYPE_FLOAT3, "position"},  {1, 1, D3DDECLTYPE_FLOAT1, "weight"},
              {2, 2, D3DDECLTYPE_UBYTE4, "blend_index"}, {4, -1, D3DDECLTYPE_FLOAT1, "psize"},
              {5, 7, D3DDECLTYPE_FLOAT2, "texcoord"},    {6, 8, D3DDECLTYPE_FLOAT3, "tangent"},
              {10, 6, D3DDECLTYPE_D3DCOLOR, "color"},    {13, -1, D3DDECLTYPE_FLOAT1, "sample"},
              {14, 4, 17, "vblend"},                     {15, 5, D3DDECLTYPE_FLOAT1, "vmorph"}};
  for (const Row& r : rows) {
    const SDeclUsageInfo* info = GetDeclUsageInfo(r.usage);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->usage, r.usage);
    EXPECT_EQ(info->semantic, r.semantic);
    EXPECT_EQ(info->default_type, r.type);
    EXPECT_STREQ(info->name, r.name);
  }
  // The valid usages run from 0 to 15, so 16 and -1 both fall outside the table and give null.
  EXPECT_EQ(GetDeclUsageInfo(16), nullptr);
  EXPECT_EQ(GetDeclUsageInfo(-1), nullptr);
}

}  // namespace
}  // namespace material_test
