/*
 * Fills the process-wide keyword maps that turn the word arguments of material files into numbers,
 * and holds the filter table that the filtering numbers index. MaterialMaps_Fill rebuilds every
 * map from a fixed list, MaterialMaps_Clear empties them all, and MaterialMap::Find answers one
 * word at a time. Lookups fail until a fill has run.
 */
#include "engine/renderer/material_maps.h"

#include <initializer_list>
#include <utility>

#include "engine/renderer/stream_usage.h"
#include "platform/d3d9/d3d9types.h"

SMaterialMaps g_materialMaps;

// Row i holds the mag, min and mip filter of filtering value i, so the rows must stay in the order
// of the filtering map's numbers 0 to 6.
const SMaterialFilter g_materialFilters[MATERIAL_FILTER_COUNT] = {
    {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE},         // no_filtering
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE},       // linear_no_mip
    {D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_NONE},  // anisotropic_no_mip
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT},      // linear_mip_point
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},     // linear_mip_linear
    {D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT},   // anisotropic_mip_point
    {D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},  // anisotropic_mip_linear
};

// The map's transparent comparator lets a C string be looked up without building a std::string; on
// a miss or a null word, *value is left unchanged.
bool MaterialMap::Find(const char* word, int32_t* value) const {
  if (!word) return false;
  auto it = words.find(word);
  if (it == words.end()) return false;
  *value = it->second;
  return true;
}

namespace {

using Entries = std::initializer_list<std::pair<const char*, int32_t>>;

void Fill(MaterialMap& map, Entries entries) {
  // Clearing first lets a second fill replace a map instead of adding to it.
  map.words.clear();
  // If a word were listed twice, emplace would keep the first value.
  for (const auto& e : entries) map.words.emplace(e.first, e.second);
}

}  // namespace

void MaterialMaps_Fill() {
  SMaterialMaps& m = g_materialMaps;
  Fill(m.address_func, {{"wrap", D3DTADDRESS_WRAP},
                        {"clamp", D3DTADDRESS_CLAMP},
                        {"mirror", D3DTADDRESS_MIRROR},
                        {"mirror_once", D3DTADDRESS_MIRRORONCE},
                        {"border", D3DTADDRESS_BORDER}});
  // Values index g_materialFilters: "anisotropic_mip_point" gives 5, the row with linear mag,
  // anisotropic min and point mip.
  Fill(m.filtering, {{"no_filtering", 0},
                     {"linear_no_mip", 1},
                     {"anisotropic_no_mip", 2},
                     {"linear_mip_point", 3},
                     {"linear_mip_linear", 4},
                     {"anisotropic_mip_point", 5},
                     {"anisotropic_mip_linear", 6}});
  // Codes are not in list order and no word maps to 0; lookup goes by word, so the order of this
  // listing has no effect.
  Fill(m.tex_gen, {{"planar", 1},          {"planar_from_projective", 21},
                   {"planar_from_world", 22}, {"planar_from_model", 23},
                   {"envmap", 2},          {"reflection", 4},
                   {"normal", 3},          {"projected", 5},
                   {"spotlight", 6},       {"spotlight_z", 7},
                   {"spotlight_z_att", 8}, {"shadowmap_z", 9},
                   {"dynlight2d", 10},     {"dynlight1d", 11},
                   {"camera_position", 12}, {"camera_normal", 14},
                   {"camera_reflection", 16}, {"world_position", 13},
                   {"world_normal", 15},   {"world_reflection", 17},
                   {"world_from_camera", 19}, {"world_from_model", 20},
                   {"world_from_projective", 18}});
  Fill(m.tex_mod, {{"translate", 1}, {"rotate", 2}, {"scale", 3}});
  Fill(m.wave, {{"none", 0}, {"sin", 3}, {"cos", 4}, {"lin", 2}, {"const", 1}, {"user", 5}, {"step", 6}, {"noise", 7}});
  // Weights run from 1 to 26. depth_sorted takes SORT_WEIGHT_DEPTH_SORTED and sits between
  // translucent4 and translucent5; FinishMaterial compares the weight field with that constant to
  // set MAT_DEPTH_SORTED.
  Fill(m.sort_weight, {{"background", 1},     {"preopaque", 2},     {"opaque", 3},
                       {"decal", 4},          {"preblended", 5},    {"blended_alphatest", 6},
                       {"translucent0", 7},   {"translucent1", 8},  {"translucent2", 9},
                       {"translucent3", 10},  {"translucent4", 11}, {"depth_sorted", SORT_WEIGHT_DEPTH_SORTED},
                       {"translucent5", 13},  {"translucent6", 14}, {"translucent7", 15},
                       {"translucent8", 16},  {"translucent9", 17}, {"translucent10", 18},
                       {"translucent11", 19}, {"translucent12", 20}, {"translucent13", 21},
                       {"translucent14", 22}, {"foreground", 23},   {"foreground2d", 24},
                       {"visionfx", 25},      {"sprite", 26}});
  // The D3DTEXTUREOP constants are stored unchanged, unlike the blend_func and compare values.
  Fill(m.texture_op, {{"disable", D3DTOP_DISABLE},
                      {"arg1", D3DTOP_SELECTARG1},
                      {"arg2", D3DTOP_SELECTARG2},
                      {"mul", D3DTOP_MODULATE},
                      {"mul2", D3DTOP_MODULATE2X},
                      {"mul4", D3DTOP_MODULATE4X},
                      {"add", D3DTOP_ADD},
                      {"add_signed", D3DTOP_ADDSIGNED},
                      {"add_signed2", D3DTOP_ADDSIGNED2X},
                      {"sub", D3DTOP_SUBTRACT},
                      {"add_smooth", D3DTOP_ADDSMOOTH},
                      {"blend_diffuse_alpha", D3DTOP_BLENDDIFFUSEALPHA},
                      {"blend_tex_alpha", D3DTOP_BLENDTEXTUREALPHA},
                      {"blend_factor_alpha", D3DTOP_BLENDFACTORALPHA},
                      {"blend_tex_alpha_pm", D3DTOP_BLENDTEXTUREALPHAPM},
                      {"blend_current_alpha", D3DTOP_BLENDCURRENTALPHA},
                      {"pre_mul", D3DTOP_PREMODULATE},
                      {"mul_alpha_add_color", D3DTOP_MODULATEALPHA_ADDCOLOR},
                      {"mul_color_add_alpha", D3DTOP_MODULATECOLOR_ADDALPHA},
                      {"mul_invalpha_add_color", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
                      {"mul_invcolor_add_alpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
                      {"bump_env", D3DTOP_BUMPENVMAP},
                      {"bump_env_luminance", D3DTOP_BUMPENVMAPLUMINANCE},
                      {"dot3", D3DTOP_DOTPRODUCT3},
                      {"mul_add", D3DTOP_MULTIPLYADD},
                      {"lerp", D3DTOP_LERP}});
  // Modifier bits are ORed onto an argument: "inv_texture_a" is D3DTA_COMPLEMENT |
  // D3DTA_ALPHAREPLICATE | D3DTA_TEXTURE, that is 0x10 | 0x20 | 0x2 = 0x32.
  const int32_t inv = D3DTA_COMPLEMENT, alpha = D3DTA_ALPHAREPLICATE;
  Fill(m.texture_arg, {{"current", D3DTA_CURRENT},
                       {"diffuse", D3DTA_DIFFUSE},
                       {"specular", D3DTA_SPECULAR},
                       {"temp", D3DTA_TEMP},
                       {"texture", D3DTA_TEXTURE},
                       {"tfactor", D3DTA_TFACTOR},
                       {"inv_current", inv | D3DTA_CURRENT},
                       {"inv_diffuse", inv | D3DTA_DIFFUSE},
                       {"inv_specular", inv | D3DTA_SPECULAR},
                       {"inv_temp", inv | D3DTA_TEMP},
                       {"inv_texture", inv | D3DTA_TEXTURE},
                       {"inv_tfactor", inv | D3DTA_TFACTOR},
                       {"current_a", alpha | D3DTA_CURRENT},
                       {"diffuse_a", alpha | D3DTA_DIFFUSE},
                       {"specular_a", alpha | D3DTA_SPECULAR},
                       {"temp_a", alpha | D3DTA_TEMP},
                       {"texture_a", alpha | D3DTA_TEXTURE},
                       {"tfactor_a", alpha | D3DTA_TFACTOR},
                       {"inv_current_a", inv | alpha | D3DTA_CURRENT},
                       {"inv_diffuse_a", inv | alpha | D3DTA_DIFFUSE},
                       {"inv_specular_a", inv | alpha | D3DTA_SPECULAR},
                       {"inv_temp_a", inv | alpha | D3DTA_TEMP},
                       {"inv_texture_a", inv | alpha | D3DTA_TEXTURE},
                       {"inv_tfactor_a", inv | alpha | D3DTA_TFACTOR}});
  // cull and shade hold the D3DCULL and D3DSHADEMODE constants unchanged; the "none" here is
  // separate from the wave map's "none".
  Fill(m.cull, {{"none", D3DCULL_NONE}, {"cw", D3DCULL_CW}, {"ccw", D3DCULL_CCW}});
  Fill(m.shade, {{"flat", D3DSHADE_FLAT}, {"gouraud", D3DSHADE_GOURAUD}, {"phong", D3DSHADE_PHONG}});
  // Each value is the D3DBLEND constant less one: D3DBLEND_ZERO is 1, so "zero" stores 0, and
  // "src_alpha_sat" (11) stores 10. Adding one gives back the D3D value.
  Fill(m.blend_func, {{"zero", D3DBLEND_ZERO - 1},
                      {"one", D3DBLEND_ONE - 1},
                      {"src_color", D3DBLEND_SRCCOLOR - 1},
                      {"inv_src_color", D3DBLEND_INVSRCCOLOR - 1},
                      {"src_alpha", D3DBLEND_SRCALPHA - 1},
                      {"inv_src_alpha", D3DBLEND_INVSRCALPHA - 1},
                      {"dest_alpha", D3DBLEND_DESTALPHA - 1},
                      {"inv_dest_alpha", D3DBLEND_INVDESTALPHA - 1},
                      {"dest_color", D3DBLEND_DESTCOLOR - 1},
                      {"inv_dest_color", D3DBLEND_INVDESTCOLOR - 1},
                      {"src_alpha_sat", D3DBLEND_SRCALPHASAT - 1}});
  // Unlike blend_func, these are the D3DBLENDOP values as they stand.
  Fill(m.blend_op, {{"add", D3DBLENDOP_ADD},
                    {"sub", D3DBLENDOP_SUBTRACT},
                    {"rev_sub", D3DBLENDOP_REVSUBTRACT},
                    {"min", D3DBLENDOP_MIN},
                    {"max", D3DBLENDOP_MAX}});
  // These are also less one: D3DCMP_NEVER (1) stores 0 and D3DCMP_ALWAYS (8) stores 7, so the
  // eight words take the values 0 to 7.
  Fill(m.compare, {{"never", D3DCMP_NEVER - 1},
                   {"less", D3DCMP_LESS - 1},
                   {"equal", D3DCMP_EQUAL - 1},
                   {"lequal", D3DCMP_LESSEQUAL - 1},
                   {"greater", D3DCMP_GREATER - 1},
                   {"not_equal", D3DCMP_NOTEQUAL - 1},
                   {"gequal", D3DCMP_GREATEREQUAL - 1},
                   {"always", D3DCMP_ALWAYS - 1}});
  // Quality runs from 1 to 5; 1, "dont_care", is also the default quality of a pass scratch unit.
  Fill(m.quality, {{"dont_care", 1}, {"very_low", 2}, {"low", 3}, {"normal", 4}, {"high", 5}});
  Fill(m.stream_semantic, {{"SS_POSITION", SS_POSITION},
                           {"SS_BLENDWEIGHT", SS_BLENDWEIGHT},
                           {"SS_BLENDINDICES", SS_BLENDINDICES},
                           {"SS_NORMAL", SS_NORMAL},
                           {"SS_VBLEND", SS_VBLEND},
                           {"SS_DIFFUSE", SS_DIFFUSE},
                           {"SS_TEXCOORD", SS_TEXCOORD},
                           {"SS_TANGENT", SS_TANGENT},
                           {"SS_INSTANCE", SS_INSTANCE}});
}

// Assigning a fresh SMaterialMaps empties every map at once; Find then fails for all words until
// the next fill.
void MaterialMaps_Clear() { g_materialMaps = SMaterialMaps(); }
