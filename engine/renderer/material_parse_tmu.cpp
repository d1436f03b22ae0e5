// The material grammar walker: texture unit and texture levels.
#include <cmath>

#include "engine/base/parser_params.h"
#include "engine/renderer/material_device.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/material_parse_util.h"
#include "platform/d3d9/d3d9types.h"
#include "shared/math/vector3.h"
#include "shared/parser/parse_tree.h"

namespace {

// Projector matrix: world points into the space of a projector at `position`
// looking along `direction`, each axis scaled.
void ProjectorMatrix(Matrix4* out, Vector3 direction, const Vector3& position, const float scale[3]) {
  // direction is taken by value, so normalising it leaves the caller's vector unchanged.
  direction.Normalize();
  // When the direction is within about 0.9999 of the Y axis, Z becomes the up vector so that up
  // and direction are never nearly parallel.
  const Vector3 up = std::fabs(direction.y) > 0.9999f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
  Matrix4 placement;
  placement.LookAlong(&position, &direction, &up);
  // Inverting the projector's placement maps world points into projector space.
  out->SetInverseAffine(&placement);
  for (int r = 0; r < 4; ++r)
    for (int j = 0; j < 3; ++j) out->m[r][j] *= scale[j];
}

Vector3 VectorParam(const CTCPARSE_KEYWORD* kw, int first) {
  // Reads three consecutive float parameters starting at first.
  return {Parser_GetFloatParam(kw, first), Parser_GetFloatParam(kw, first + 1), Parser_GetFloatParam(kw, first + 2)};
}

// Texture keywords that set the unit's kind, and whether they may repeat.
struct MapKeyword {
  const char* name;
  int32_t kind;
  bool frame;  // appends a frame (file name in the scratch)
};
// Each entry appends one frame, so repeated Image keywords build a frame list.
// NormalizationCubemap shares TMU_CUBE_MAP with Cubemap, so the two may be mixed on one unit.
const MapKeyword kFrameKeywords[] = {{"Image", TMU_IMAGE, true},
                                     {"Image3D", TMU_VOLUME_IMAGE, true},
                                     {"ImageAlpha", TMU_ALPHA_IMAGE, true},
                                     {"Cubemap", TMU_CUBE_MAP, true},
                                     {"NormalizationCubemap", TMU_CUBE_MAP, true}};

}  // namespace

int32_t CMaterialMgr::LookupTextureOp(const char* materialName, const char* keywordName, const char* word) {
  return Material_Lookup(g_materialMaps.texture_op, materialName, keywordName, word);
}

int32_t CMaterialMgr::LookupTextureArg(const char* materialName, const char* keywordName, const char* word) {
  return Material_Lookup(g_materialMaps.texture_arg, materialName, keywordName, word);
}

// Each wave takes four parameters: a wave type word, then base, rate and amplitude. For example,
// first = 5 reads parameters 5..8.
void CMaterialMgr::ReadWave(const char* materialName, const CTCPARSE_KEYWORD* keyword, int first, SWave* wave) {
  wave->type = Material_Lookup(g_materialMaps.wave, materialName, keyword->name, Parser_GetStringParam(keyword, first));
  GetFParam<float>(&wave->base, keyword, first + 1);
  GetFParam<float>(&wave->rate, keyword, first + 2);
  GetFParam<float>(&wave->amplitude, keyword, first + 3);
}

// The keyword order among these children is free, except that Texture may appear only once per
// unit.
void CMaterialMgr::ParseTMU(const CTCPARSE_KEYWORD* first, SMaterial* material, SMaterialPass* pass, STmu* tmu,
                            SPassScratch* scratch) {
  const char* mat = material->name.c_str();
  bool textureSeen = false;
  for (const CTCPARSE_KEYWORD* kw = first; kw; kw = kw->next) {
    if (kw->IsNamed("TexGen")) {
      // Generated coordinates need normals, and a non-zero tex_gen makes ParseTexture skip
      // texcoord binding.
      AddStreamElement(mat, Material_UsageElement(D3DDECLUSAGE_NORMAL, 0));
      tmu->tex_gen = Material_Lookup(g_materialMaps.tex_gen, mat, kw->name, Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("UserTexMtx")) {
      int index = Parser_GetIntParam(kw, 0);
      if (index < 0 || index > 7) MATERIAL_THROW("wrong user texture matrix index, material '%s'", mat);
      tmu->user_tex_matrix = index;
    } else if (kw->IsNamed("TexMtxX") || kw->IsNamed("TexMtxY") || kw->IsNamed("TexMtxZ") ||
               kw->IsNamed("TexMtxW")) {
      const int column = kw->IsNamed("TexMtxX") ? 0 : kw->IsNamed("TexMtxY") ? 1 : kw->IsNamed("TexMtxZ") ? 2 : 3;
      // The keyword picks one column; its four parameters fill rows 0..3 of that column.
      for (int r = 0; r < 4; ++r) tmu->tex_matrix.m[r][column] = Parser_GetFloatParam(kw, r);
      tmu->matrix_set = true;
    } else if (kw->IsNamed("TexMtxDirPosScale")) {
      // Parameters 0-2 give the direction, 3-5 the position and 6-8 the per-axis scale.
      const float scale[3] = {Parser_GetFloatParam(kw, 6), Parser_GetFloatParam(kw, 7), Parser_GetFloatParam(kw, 8)};
      ProjectorMatrix(&tmu->tex_matrix, VectorParam(kw, 0), VectorParam(kw, 3), scale);
      tmu->matrix_set = true;
    } else if (kw->IsNamed("TexBemMtx")) {
      // TexBemMtx sets all four elements, while TexBemScale below sets a diagonal with zero
      // off-diagonal elements.
      for (int k = 0; k < 4; ++k) SetFParam(&tmu->bump_matrix[k], Parser_GetFloatParam(kw, k));
    } else if (kw->IsNamed("TexBemScale")) {
      SetFParam(&tmu->bump_matrix[0], Parser_GetFloatParam(kw, 0));
      SetFParam(&tmu->bump_matrix[1], 0.0f);
      SetFParam(&tmu->bump_matrix[2], 0.0f);
      SetFParam(&tmu->bump_matrix[3], Parser_GetFloatParam(kw, 1));
    } else if (kw->IsNamed("TexMod")) {
      STexMod* mod = nullptr;
      // A modifier whose op is 0 counts as free; each TexMod reads its op word at parameter 0 and
      // two waves at 1 and 5.
      for (STexMod& m : tmu->tex_mods)
        if (m.op == 0) {
          mod = &m;
          break;
        }
      if (!mod) MATERIAL_THROW("too many texmods defined, material '%s'", mat);
      mod->op = Material_Lookup(g_materialMaps.tex_mod, mat, kw->name, Parser_GetStringParam(kw, 0));
      ReadWave(mat, kw, 1, &mod->waves[0]);
      ReadWave(mat, kw, 5, &mod->waves[1]);
    } else if (kw->IsNamed("ColorOp") || kw->IsNamed("AlphaOp")) {
      const bool color = kw->IsNamed("ColorOp");
      int32_t* op = color ? &tmu->color_op : &tmu->alpha_op;
      int32_t* arg = color ? tmu->color_arg : tmu->alpha_arg;
      *op = LookupTextureOp(mat, kw->name, Parser_GetStringParam(kw, 0));
      // Parameter 1 goes to arg[1], parameter 2 to arg[2] and parameter 3 to arg[0], matching the
      // defaults where arg[1] is the texture and arg[2] the current colour.
      arg[1] = LookupTextureArg(mat, kw->name, Parser_GetStringParam(kw, 1));
      arg[2] = LookupTextureArg(mat, kw->name, Parser_GetStringParam(kw, 2));
      arg[0] = LookupTextureArg(mat, kw->name, Parser_GetStringParam(kw, 3));
    } else if (kw->IsNamed("Texture")) {
      if (textureSeen) MATERIAL_THROW("texture defined for TMU already, material '%s'", mat);
      textureSeen = true;
      ParseTexture(kw->child, material, pass, tmu, scratch);
    } else {
      // The keyword name is repeated as the third part of the message.
      Material_ThrowUnknown(mat, kw->name, kw->name);
    }
  }
}

void CMaterialMgr::ParseTexture(const CTCPARSE_KEYWORD* first, SMaterial* material, SMaterialPass* pass, STmu* tmu,
                                SPassScratch* scratch) {
  const char* mat = material->name.c_str();
  // The unit number comes from the pointer's offset into pass->units, so tmu must point into this
  // pass's units, as ParsePass ensures.
  const int unit = static_cast<int>(tmu - pass->units);
  SPassScratch::Unit& load = scratch->units[unit];
  // Load settings reset for each texture block.
  load.quality = 1;  // dont_care
  load.force16 = false;
  // The channel defaults to the unit number unless MapChannel overrides it.
  int32_t channel = unit;

  // Sets the unit's kind; another kind already set fails, and so does a
  // repeat of a kind that may not repeat.
  auto setKind = [&](const CTCPARSE_KEYWORD* kw, int32_t kind, bool mayRepeat) {
    // The first kind is accepted while the unit is TMU_NO_TEXTURE. For example, Image then Image
    // is accepted, Image then Cubemap throws, and UserMap twice throws.
    if (tmu->kind != TMU_NO_TEXTURE && (tmu->kind != kind || !mayRepeat))
      MATERIAL_THROW("cannot mix different map types '%s', material '%s'", kw->name, mat);
    tmu->kind = kind;
  };
  auto appendFrame = [&](const char* file) {
    // num_frames indexes the scratch file names and is capped at r_MAT_MAX_FRAMES.
    if (tmu->num_frames >= r_MAT_MAX_FRAMES) MATERIAL_THROW("too many texture frames defined, material '%s'", mat);
    load.textures[tmu->num_frames++] = file;
  };
  auto outOfRange = [&](const CTCPARSE_KEYWORD* kw) {
    MATERIAL_THROW("param out of range '%s', material '%s'", kw->name, mat);
  };

  for (const CTCPARSE_KEYWORD* kw = first; kw; kw = kw->next) {
    const MapKeyword* frameKeyword = nullptr;
    for (const MapKeyword& k : kFrameKeywords)
      if (kw->IsNamed(k.name)) frameKeyword = &k;
    if (frameKeyword) {
      setKind(kw, frameKeyword->kind, true);
      // The built-in normalisation cube map stands in the frame list with an
      // empty file name; the texture manager provides it.
      appendFrame(kw->IsNamed("NormalizationCubemap") ? "" : Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("UserMap")) {
      int index = Parser_GetIntParam(kw, 0);
      if (index < 0 || index > 7) MATERIAL_THROW("wrong user texture index, material '%s'", mat);
      setKind(kw, TMU_USER_MAP, false);
      tmu->user_map_index = index;
    } else if (kw->IsNamed("DynamicCubeEnvMap")) {
      setKind(kw, TMU_DYNAMIC_CUBE_ENV_MAP, false);
      material->material_flags |= MAT_DYNAMIC_CUBE_MAP;
    } else if (kw->IsNamed("Lightmap")) {
      // Returning here also skips the texcoord binding at the end of this function, and the unit's
      // kind stays as it was.
      if (!Material_DeviceFacts().lightmaps_enabled) return;  // the rest of the block is skipped
      setKind(kw, TMU_LIGHTMAP, true);
      material->material_flags |= MAT_LIGHTMAP;
      // A manager-wide flag, set by any material that uses a lightmap.
      lightmap_used = true;
    } else if (kw->IsNamed("ShadowMap")) {
      setKind(kw, TMU_SHADOW_MAP, false);
    } else if (kw->IsNamed("SpotMap")) {
      setKind(kw, TMU_SPOT_MAP, false);
    } else if (kw->IsNamed("MapChannel")) {
      channel = Parser_GetIntParam(kw, 0);
      // Channels 0..3 select the texcoord source the unit reads.
      if (channel < 0 || channel > 3) MATERIAL_THROW("invalid channel index: %d for material: %s", channel, mat);
    } else if (kw->IsNamed("AnimFPS")) {
      GetFParam<float>(&tmu->anim_fps, kw, 0);
      // Written as a negated range test so that NaN is also rejected; the accepted range is [0,
      // 90).
      if (!(tmu->anim_fps.Float() >= 0.0f && tmu->anim_fps.Float() < 90.0f)) outOfRange(kw);
    } else if (kw->IsNamed("LodBias")) {
      GetFParam<float>(&tmu->lod_bias, kw, 0);
      if (!(tmu->lod_bias.Float() >= -10.0f && tmu->lod_bias.Float() <= 10.0f)) outOfRange(kw);
    } else if (kw->IsNamed("AddressFunc")) {
      for (int axis = 0; axis < 3; ++axis)
        tmu->address[axis] =
            Material_Lookup(g_materialMaps.address_func, mat, kw->name, Parser_GetStringParam(kw, axis));
    } else if (kw->IsNamed("Filtering")) {
      tmu->filtering = Material_Lookup(g_materialMaps.filtering, mat, kw->name, Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("Anisotropy")) {
      GetFParam<int>(&tmu->max_anisotropy, kw, 0);
      if (tmu->max_anisotropy.Int() < 0) outOfRange(kw);
      const int32_t maximum = Material_DeviceFacts().max_anisotropy;
      // Negative values throw, while values above the device maximum are lowered to it without
      // error.
      if (tmu->max_anisotropy.Int() > maximum) SetFParam(&tmu->max_anisotropy, maximum);
    } else if (kw->IsNamed("Quality")) {
      load.quality = Material_Lookup(g_materialMaps.quality, mat, kw->name, Parser_GetStringParam(kw, 0));
    } else if (kw->IsNamed("Force16bpp")) {
      load.force16 = true;
    } else {
      Material_ThrowUnknown(mat, kw->name, kw->name);
    }
  }
  // Units with generated coordinates read no texcoord stream.
  if (tmu->tex_gen == 0) BindTexcoordChannel(material, tmu, channel);
}

// Texcoord elements are counted in stream_list order, and one with the same source channel is
// reused. For example, with channels 0 and 2 listed, channel 2 gets index 1, while channel 3
// appends a FLOAT2 element with index 2.
void CMaterialMgr::BindTexcoordChannel(SMaterial* material, STmu* tmu, int32_t channel) {
  int32_t texcoords = 0;
  for (const SStreamElement& e : stream_list) {
    if (e.usage != D3DDECLUSAGE_TEXCOORD) continue;
    if (e.source_channel == channel) {
      tmu->texcoord_index = texcoords;
      return;
    }
    ++texcoords;
  }
  AddStreamElement(material->name.c_str(), {D3DDECLUSAGE_TEXCOORD, texcoords, D3DDECLTYPE_FLOAT2,
                                            STREAM_MODE_MATERIAL, SS_TEXCOORD, channel});
  tmu->texcoord_index = texcoords;
}
