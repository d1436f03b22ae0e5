// The material grammar walker: Shader, Light and Pass levels.
#include <strings.h>

#include "engine/base/parser_params.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/material_device.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/material_parse_util.h"
#include "platform/d3d9/d3d9types.h"
#include "shared/parser/parse_tree.h"

// Reports a word the grammar does not know; the third part is the word that failed a lookup, or ""
// when the keyword itself is unknown.
void Material_ThrowUnknown(const char* material, const char* keyword, const char* third) {
  MATERIAL_THROW("unknown keyword: '%s: %s: %s'.", material, keyword, third);
}

// Takes the element type and semantic from the usage table, and uses index both as the usage index
// and as the source channel. GetDeclUsageInfo(usage) must be non-null here because info is
// dereferenced; ParseStream checks this before calling.
SStreamElement Material_UsageElement(int usage, int index) {
  const SDeclUsageInfo* info = GetDeclUsageInfo(usage);
  return {usage, index, info->default_type, STREAM_MODE_MATERIAL, info->semantic, index};
}

// Maps a word through one keyword table; a word missing from the table goes to
// Material_ThrowUnknown, so the 0 default is returned only if that call returns.
int32_t Material_Lookup(const MaterialMap& map, const char* material, const char* keyword, const char* word) {
  int32_t value = 0;
  if (!map.Find(word, &value)) Material_ThrowUnknown(material, keyword, word);
  return value;
}

namespace {

// Light groups by type name (compared without case); group 2 has no name.
struct LightType {
  const char* name;
  // Index into material->light_passes and the shift applied to MAT_LIGHT_GROUP_0, so each value
  // must stay below the outer size of light_passes.
  int group;
};
const LightType kLightTypes[] = {
    {"directional", 0}, {"omni", 1}, {"spot_shadowmap", 3}, {"spot_spotmap", 4}, {"spot_spotmap_shadowmap", 5}};

// Case-insensitive linear scan; the -1 for unknown names lets ParseMaterial skip the Light block
// before ParseLight uses the group as an array index.
int LightGroup(const char* name) {
  for (const LightType& t : kLightTypes)
    if (strcasecmp(t.name, name) == 0) return t.group;
  return -1;
}

// Index of the first empty place, or -1.
template <typename T, int N>
int FreePlace(T* (&places)[N]) {
  // N is deduced from the array reference, so callers cannot pass a wrong size; a null pointer
  // marks a free place, so places fill from the front.
  for (int i = 0; i < N; ++i)
    if (!places[i]) return i;
  return -1;
}

// ColorGen targets (compared without case) and their wave places.
struct ColorTarget {
  const char* name;
  // First index of pass->color_waves; a ColorGen target that is not in this table matches nothing
  // and the keyword is ignored without error.
  int wave;
};
const ColorTarget kColorTargets[] = {{"ambient", COLOR_WAVE_AMBIENT},
                                     {"diffuse", COLOR_WAVE_DIFFUSE},
                                     {"specular", COLOR_WAVE_SPECULAR},
                                     {"emissive", COLOR_WAVE_EMISSIVE},
                                     {"tfactor", COLOR_WAVE_TFACTOR}};

// Any positive value sets the bit, and zero or a negative value clears it. For example, RGBAWrite
// 1 0 1 1 gives 1|0|4|8 = 13.
uint32_t MaskBit(int value, uint32_t bit) { return value > 0 ? bit : 0; }

}  // namespace

// Duplicates are matched on usage, usage index, type and mode only (source channel and semantic
// are not compared) and are dropped without error. stream_list is shared by Stream, Lighting,
// TexGen and texture channel binding, so their elements add up, and at most r_MAT_MAX_STREAMS - 1
// fit.
void CMaterialMgr::AddStreamElement(const char* materialName, const SStreamElement& e) {
  for (const SStreamElement& s : stream_list)
    if (s.usage == e.usage && s.usage_index == e.usage_index && s.type == e.type && s.mode == e.mode) return;
  if (stream_list.size() >= r_MAT_MAX_STREAMS - 1)
    MATERIAL_THROW("too many stream elements defined for material '%s', max == %d", materialName,
                   r_MAT_MAX_STREAMS - 1);
  stream_list.push_back(e);
}

void CMaterialMgr::ParseStream(const CTCPARSE_KEYWORD* keyword, SMaterial* material) {
  // Parameter 0 names the declaration usage; parameter 1 becomes both the usage index and the
  // source channel.
  const char* name = Parser_GetStringParam(keyword, 0);
  int usage = map_String2D3DDeclUsage(name);
  if (!GetDeclUsageInfo(usage)) Material_ThrowUnknown(material->name.c_str(), keyword->name, name);
  AddStreamElement(material->name.c_str(), Material_UsageElement(usage, Parser_GetIntParam(keyword, 1)));
}

// lightmapsAllowed is a by-value copy, so NoLightmaps only reaches passes parsed later in this
// call. Keyword order matters: passes take the first free place in the order they appear.
void CMaterialMgr::ParseMaterial(const CTCPARSE_KEYWORD* first, SMaterial* material, bool lightmapsAllowed) {
  const char* mat = material->name.c_str();
  if (!first) MATERIAL_THROW("internal error...");
  // Set by Pass, LightPass and Light blocks of a known type; once it is set, NoLightmaps only logs
  // a message.
  bool passSeen = false;
  for (const CTCPARSE_KEYWORD* kw = first; kw; kw = kw->next) {
    if (kw->IsNamed("Message")) {
      Log_Printf("*** shader(%s): %s\n", mat, Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("ShaderQuality")) {
      // A material asking for a higher quality level than shader_quality is rejected.
      if (Parser_GetIntParam(kw, 0) > shader_quality) MATERIAL_THROW("Shader quality too high");
    } else if (kw->IsNamed("NoLightmaps")) {
      if (passSeen)
        Log_Printf("CMaterialMgr::ParseMaterial(..): keyword: NoLightmap no effect: pass parsed already!\n");
      else
        lightmapsAllowed = false;
    } else if (kw->IsNamed("Cull")) {
      material->cull_mode = Material_Lookup(g_materialMaps.cull, mat, kw->name, Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("Shade")) {
      material->shade_mode = Material_Lookup(g_materialMaps.shade, mat, kw->name, Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("SurfaceID")) {
      material->surface_id = static_cast<uint16_t>(Parser_GetIntParam(kw, 0));
    } else if (kw->IsNamed("SurfaceFlag")) {
      // Flags are ORed, so several SurfaceFlag keywords add up, while SurfaceID overwrites.
      material->surface_flags |= static_cast<uint16_t>(Parser_GetIntParam(kw, 0));
    } else if (kw->IsNamed("SortWeight")) {
      uint32_t weight = static_cast<uint32_t>(
          Material_Lookup(g_materialMaps.sort_weight, mat, kw->name, Parser_GetStringParam(kw, 0)));
      // The old weight bits are cleared first, so the last SortWeight wins; bits of the shifted
      // weight that fall outside SORT_WEIGHT_MASK are dropped.
      material->sort_word = (material->sort_word & ~SORT_WEIGHT_MASK) | ((weight << SORT_WEIGHT_SHIFT) & SORT_WEIGHT_MASK);
    } else if (kw->IsNamed("ClearDepthStencil")) {
      material->sort_word |= SORT_CLEAR_DEPTH_STENCIL;
    } else if (kw->IsNamed("PSVersion") || kw->IsNamed("VSVersion")) {
      const bool pixel = kw->IsNamed("PSVersion");
      const SMaterialDeviceFacts device = Material_DeviceFacts();
      const uint32_t have = (pixel ? device.pixel_shader_version : device.vertex_shader_version) & 0xFFFF;
      // Versions compare as major<<8 | minor in the low 16 bits. For example, PSVersion 2 0 needs
      // 0x200, so a device reporting 0x101 fails.
      const uint32_t need = ((Parser_GetIntParam(kw, 0) & 0xFF) << 8) | (Parser_GetIntParam(kw, 1) & 0xFF);
      if (have < need) {
        if (pixel) MATERIAL_THROW("unsupported pixel shader version '%s', max pass == %d", mat, r_MAT_MAX_PASSES);
        MATERIAL_THROW("unsupported vertex shader version '%s', max pass == %d", mat, r_MAT_MAX_PASSES);
      }
    } else if (kw->IsNamed("RenderTarget")) {
      int target = Parser_GetIntParam(kw, 0);
      // Targets 0..7 are accepted; the number replaces any earlier target in the SORT_TARGET bits.
      if (target < 0 || target > 7) MATERIAL_THROW("wrong render target number '%s'\n", mat);
      material->sort_word = (material->sort_word & ~SORT_TARGET_MASK) | (static_cast<uint32_t>(target) << SORT_TARGET_SHIFT);
    } else if (kw->IsNamed("Null")) {
      material->material_flags |= MAT_NULL;
    } else if (kw->IsNamed("LightPass") || kw->IsNamed("Pass")) {
      passSeen = true;
      // The place also selects the scratch slot, so scratch slots 0..r_MAT_MAX_PASSES-1 belong to
      // plain passes.
      int place = FreePlace(material->passes);
      if (place < 0)
        MATERIAL_THROW("too many passes defined for material '%s', max pass == %d", mat, r_MAT_MAX_PASSES);
      SMaterialPass* pass = new SMaterialPass();
      // The pass is attached to the material before its block is parsed, so it stays in
      // material->passes even if parsing the block throws.
      material->passes[place] = pass;
      // A LightPass gets only the flag; its child keywords are not read.
      if (kw->IsNamed("LightPass"))
        pass->flags |= PASS_LIGHT_PASS;
      else
        ParsePass(kw->child, material, pass, lightmapsAllowed, TakeScratch(place));
    } else if (kw->IsNamed("Light")) {
      // LightGroup is evaluated again inside ParseLight; this check guarantees the group is not -1
      // there.
      if (LightGroup(Parser_GetStringParam(kw, 0)) < 0) continue;  // unknown type: skipped, block and all
      passSeen = true;
      ParseLight(kw, material);
    } else if (kw->IsNamed("Stream")) {
      ParseStream(kw, material);
    } else {
      // Anything else at this level is an error, reported with an empty third part.
      Material_ThrowUnknown(mat, kw->name, "");
    }
  }
}

// Every child must be a Pass. Each one takes the next free place in its light group, sets that
// group's material bit and is parsed with lightmaps off.
void CMaterialMgr::ParseLight(const CTCPARSE_KEYWORD* keyword, SMaterial* material) {
  const char* mat = material->name.c_str();
  const char* light = Parser_GetStringParam(keyword, 0);
  const int group = LightGroup(light);
  for (const CTCPARSE_KEYWORD* kw = keyword->child; kw; kw = kw->next) {
    if (!kw->IsNamed("Pass")) Material_ThrowUnknown(mat, kw->name, "");
    int k = FreePlace(material->light_passes[group]);
    if (k < 0)
      MATERIAL_THROW("too many lightpasses defined for material '%s' for light '%s', max pass == %d", mat, light,
                     r_MAT_MAX_LIGHT_PASSES);
    SMaterialPass* pass = new SMaterialPass();
    material->light_passes[group][k] = pass;
    pass->flags |= PASS_LIGHT_PASS;
    // For example, group 4 sets MAT_LIGHT_GROUP_0 << 4.
    material->material_flags |= MAT_LIGHT_GROUP_0 << group;
    // Light-pass scratch slots come after the plain ones. For example, group 3, place 1 uses
    // r_MAT_MAX_PASSES + 3*r_MAT_MAX_LIGHT_PASSES + 1.
    ParsePass(kw->child, material, pass, false, TakeScratch(r_MAT_MAX_PASSES + r_MAT_MAX_LIGHT_PASSES * group + k));
  }
}

// Writes render state into pass and shader names and per-unit load settings into scratch. Order
// matters: TMU reads PASS_LIT when it is met, so Lighting placed after a TMU does not change that
// unit's default op.
void CMaterialMgr::ParsePass(const CTCPARSE_KEYWORD* first, SMaterial* material, SMaterialPass* pass,
                             bool /*lightmapsAllowed: nothing in a pass depends on it*/, SPassScratch* scratch) {
  const char* mat = material->name.c_str();
  const SMaterialMaps& maps = g_materialMaps;
  for (const CTCPARSE_KEYWORD* kw = first; kw; kw = kw->next) {
    if (kw->IsNamed("AmbientColor")) {
      GetColorParam(pass->ambient, kw);
    } else if (kw->IsNamed("DiffuseColor")) {
      GetColorParam(pass->diffuse, kw);
    } else if (kw->IsNamed("SpecularColor")) {
      GetColorParam(pass->specular, kw);
    } else if (kw->IsNamed("EmissiveColor")) {
      GetColorParam(pass->emissive, kw);
    } else if (kw->IsNamed("TFactor")) {
      GetColorParam(pass->tfactor, kw);
    } else if (kw->IsNamed("SpecularPow")) {
      GetFParam<float>(&pass->specular_power, kw, 0);
    } else if (kw->IsNamed("ColorGen")) {
      const char* target = Parser_GetStringParam(kw, 0);
      for (const ColorTarget& t : kColorTargets) {
        if (strcasecmp(t.name, target) != 0) continue;
        // ColorGen takes nine parameters: the target, then two waves of four parameters each,
        // starting at 1 and at 5.
        ReadWave(mat, kw, 1, &pass->color_waves[t.wave][0]);
        ReadWave(mat, kw, 5, &pass->color_waves[t.wave][1]);
        break;
      }
    } else if (kw->IsNamed("Lighting")) {
      pass->flags |= PASS_LIT;
      // Lit passes need normals; the NORMAL 0 element is added once, and repeats are dropped by
      // AddStreamElement.
      AddStreamElement(mat, Material_UsageElement(D3DDECLUSAGE_NORMAL, 0));
      material->material_flags |= MAT_LIT_GROUPS;
    } else if (kw->IsNamed("DepthBias")) {
      GetFParam<float>(&pass->depth_bias, kw, 0);
      GetFParam<float>(&pass->slope_scale_depth_bias, kw, 1);
    } else if (kw->IsNamed("BlendOp")) {
      pass->blend_op = Material_Lookup(maps.blend_op, mat, kw->name, Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("BlendFunc")) {
      pass->src_blend = Material_Lookup(maps.blend_func, mat, kw->name, Parser_GetStringParam(kw, 0));
      pass->dest_blend = Material_Lookup(maps.blend_func, mat, kw->name, Parser_GetStringParam(kw, 1));
      // Only BlendFunc or UserBlendFunc turns blending on; BlendOp alone sets the operator.
      pass->blend_on = 1;
    } else if (kw->IsNamed("BlendFuncFade")) {
      pass->fade_src_blend = Material_Lookup(maps.blend_func, mat, kw->name, Parser_GetStringParam(kw, 0));
      pass->fade_dest_blend = Material_Lookup(maps.blend_func, mat, kw->name, Parser_GetStringParam(kw, 1));
      pass->fade_blend_on = 1;
      material->material_flags |= MAT_FADE_BLEND;
    } else if (kw->IsNamed("UserBlendFunc")) {
      pass->blend_on = 1;
      pass->user_blend_func = 1;
    } else if (kw->IsNamed("AlphaFunc")) {
      pass->alpha_func = Material_Lookup(maps.compare, mat, kw->name, Parser_GetStringParam(kw, 0));
      pass->alpha_test_on = 1;
      GetFParam<int>(&pass->alpha_ref, kw, 1);
      // The reference is accepted in 0..256 inclusive.
      if (pass->alpha_ref.Int() < 0 || pass->alpha_ref.Int() > 256)
        MATERIAL_THROW("param out of range '%s', material '%s'", kw->name, mat);
    } else if (kw->IsNamed("ColorFunc")) {
      // A positive value writes all four channels (mask 15); anything else writes none.
      pass->color_write_mask = Parser_GetIntParam(kw, 0) > 0 ? 15 : 0;
    } else if (kw->IsNamed("RGBAWrite")) {
      pass->color_write_mask = MaskBit(Parser_GetIntParam(kw, 0), 1) | MaskBit(Parser_GetIntParam(kw, 1), 2) |
                               MaskBit(Parser_GetIntParam(kw, 2), 4) | MaskBit(Parser_GetIntParam(kw, 3), 8);
    } else if (kw->IsNamed("DepthFunc")) {
      pass->depth_func = Material_Lookup(maps.compare, mat, kw->name, Parser_GetStringParam(kw, 0));
      pass->depth_write = Parser_GetIntParam(kw, 1);
      // Only 0 and 1 are accepted for the depth-write flag.
      if (pass->depth_write != 0 && pass->depth_write != 1)
        MATERIAL_THROW("param out of range '%s', material '%s'", kw->name, mat);
    } else if (kw->IsNamed("UserDepthFunc")) {
      pass->user_depth_func = 1;
    } else if (kw->IsNamed("NoFog")) {
      pass->fog_on = 0;
    } else if (kw->IsNamed("BlackFog")) {
      pass->black_fog = 1;
    } else if (kw->IsNamed("VertexShader")) {
      const SMaterialDeviceFacts device = Material_DeviceFacts();
      // Vertex shaders need version 1.0 (0x100) or higher and no disabling tweak flag; pixel
      // shaders below need 1.1 (0x101).
      if ((device.vertex_shader_version & 0xFFFF) < 0x100 || (device.tweak_flags & r_TWEAK_NO_VERTEX_SHADERS))
        MATERIAL_THROW("vertex shaders unsupported!");
      // Only the name is stored, and a later VertexShader replaces it.
      scratch->vertex_shader = Parser_GetStringParam(kw, 0);
    } else if (kw->IsNamed("PixelShader")) {
      const SMaterialDeviceFacts device = Material_DeviceFacts();
      if ((device.pixel_shader_version & 0xFFFF) < 0x101 || (device.tweak_flags & r_TWEAK_NO_PIXEL_SHADERS))
        MATERIAL_THROW("pixel shaders unsupported!");
      scratch->pixel_shader = Parser_GetStringParam(kw, 0);
    } else if (kw->IsNamed("TMU")) {
      int unit = 0;
      while (unit < r_MAT_MAX_TMUS && pass->units[unit].kind != TMU_UNUSED) ++unit;
      if (unit == r_MAT_MAX_TMUS)
        MATERIAL_THROW("too many TMU defined for material '%s', max tmu == %d", mat, r_MAT_MAX_TMUS);
      STmu* tmu = &pass->units[unit];
      // Only unit 0 of a pass that is neither lit nor a light pass selects the texture alone. For
      // example, unit 0 after Lighting, or unit 1 of any pass, modulates with the current colour.
      const bool plainFirst = unit == 0 && !(pass->flags & (PASS_LIT | PASS_LIGHT_PASS));
      const int32_t op = plainFirst ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
      // The unit was never used (kind 0): it still holds its constructed state.
      tmu->kind = TMU_NO_TEXTURE;
      tmu->address[0] = tmu->address[1] = tmu->address[2] = D3DTADDRESS_WRAP;
      tmu->filtering = 3;  // linear_mip_point
      // Anisotropy defaults to the device maximum; Anisotropy in the texture block can only lower
      // it.
      SetFParam(&tmu->max_anisotropy, Material_DeviceFacts().max_anisotropy);
      tmu->color_op = tmu->alpha_op = op;
      tmu->color_arg[1] = tmu->alpha_arg[1] = D3DTA_TEXTURE;
      tmu->color_arg[2] = tmu->alpha_arg[2] = D3DTA_CURRENT;
      tmu->color_arg[0] = tmu->alpha_arg[0] = D3DTA_CURRENT;
      // Elements 0 and 3 form the diagonal of the bump matrix; 1 and 2 keep their constructed
      // values.
      SetFParam(&tmu->bump_matrix[0], 1.0f);
      SetFParam(&tmu->bump_matrix[3], 1.0f);
      // Keywords in the TMU block may override any of the defaults set above.
      ParseTMU(kw->child, material, pass, tmu, scratch);
    } else {
      Material_ThrowUnknown(mat, kw->name, "");
    }
  }
}
