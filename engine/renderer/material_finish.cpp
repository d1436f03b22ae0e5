// Completing an accepted block: shaders, the stream array, textures,
// lightmaps, the instance count and depth sorting.
#include <algorithm>
#include <string>

#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/material_maps.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/material_parse_util.h"
#include "engine/renderer/ps_manager.h"
#include "engine/renderer/texture_manager.h"
#include "engine/renderer/vs_manager.h"
#include "shared/log/log.h"

namespace {

// Scratch place of light pass k of light group g.
int LightPlace(int group, int k) { return r_MAT_MAX_PASSES + r_MAT_MAX_LIGHT_PASSES * group + k; }

// Runs `visit(pass, place)` for each pass up to the first empty place
// (light-pass markers skipped), then for each light pass.
template <class Visit>
void ForEachPass(SMaterial* material, Visit visit) {
  // Stops at the first null pass, but a pass flagged PASS_LIGHT_PASS is only skipped; light passes
  // are reached through light_passes instead.
  for (int p = 0; p < r_MAT_MAX_PASSES && material->passes[p]; ++p)
    if (!(material->passes[p]->flags & PASS_LIGHT_PASS)) visit(material->passes[p], p);
  // Each light group stops at its own first null. Light pass k of group g uses scratch place
  // r_MAT_MAX_PASSES + r_MAT_MAX_LIGHT_PASSES * g + k.
  for (int g = 0; g < r_MAT_MAX_LIGHT_GROUPS; ++g)
    for (int k = 0; k < r_MAT_MAX_LIGHT_PASSES && material->light_passes[g][k]; ++k)
      visit(material->light_passes[g][k], LightPlace(g, k));
}

}  // namespace

void CMaterialMgr::LoadPassShaders(SMaterial* material, SMaterialPass* pass, const SPassScratch& scratch) {
  if (!scratch.vertex_shader.empty()) {
    // FinishMaterial resets stream_list_replaced, so only the first vertex shader of the block
    // empties the list gathered while parsing; later shaders leave it as it is.
    if (!stream_list_replaced) {
      stream_list.clear();
      stream_list_replaced = true;
    }
    SVertexShader* shader = vs_mgr_ ? vs_mgr_->LoadVertexShader(this, scratch.vertex_shader.c_str(), true) : nullptr;
    // A missing shader manager counts as a failed load and throws, which abandons the block.
    if (!shader) MATERIAL_THROW("unable to load vertex shader: %s", scratch.vertex_shader.c_str());
    pass->vertex_shader = shader;
    material->material_flags |= shader->masks.light;
  }
  if (!scratch.pixel_shader.empty()) {
    SPixelShader* shader = ps_mgr_ ? ps_mgr_->GetPS(scratch.pixel_shader.c_str()) : nullptr;
    if (!shader) MATERIAL_THROW("unable to load pixel shader: %s", scratch.pixel_shader.c_str());
    pass->pixel_shader = shader;
    material->material_flags |= shader->masks.light;
  }
}

void CMaterialMgr::LoadPassTextures(SMaterialPass* pass, const SPassScratch& scratch) {
  for (int u = 0; u < r_MAT_MAX_TMUS && pass->units[u].kind != TMU_UNUSED; ++u) {
    STmu& unit = pass->units[u];
    int textureKind;
    // Image, cube map and volume units load as texture kind 0 and alpha images as kind 2; any
    // other kind, such as a lightmap unit, loads nothing here.
    if (unit.kind == TMU_IMAGE || unit.kind == TMU_CUBE_MAP || unit.kind == TMU_VOLUME_IMAGE)
      textureKind = 0;
    else if (unit.kind == TMU_ALPHA_IMAGE)
      textureKind = 2;
    else
      continue;
    const SPassScratch::Unit& load = scratch.units[u];
    // Frames run up to num_frames but never past r_MAT_MAX_FRAMES; a frame that already holds a
    // texture is not loaded again.
    for (int f = 0; f < unit.num_frames && f < r_MAT_MAX_FRAMES; ++f) {
      if (unit.frames[f]) continue;
      const std::string& file = load.textures[f];
      if (file.empty() && unit.kind == TMU_CUBE_MAP) {
        // NormalizationCubemap: the built-in, one reference per frame.
        CTexture* cube = g_TextureMgr.GetNormalizationCubemap();
        // FreePass releases every non-null frame, so each frame that takes the cubemap adds a
        // reference for it.
        if (cube) ++cube->m_iRefCount;
        unit.frames[f] = cube;
        continue;
      }
      // The last argument is false when the current LoadMaterial call asked to defer textures; an
      // empty name on a non-cube unit is still passed on.
      unit.frames[f] = g_TextureMgr.LoadTexture(file.c_str(), true, load.quality, textureKind, load.force16,
                                                !defer_textures);
    }
  }
}

// Only regular passes count, and only element 0 of each vertex shader's instance counts; light
// passes never raise it.
uint32_t CMaterialMgr::ShaderInstanceCount(const SMaterial* material) {
  uint32_t count = 0;
  for (int p = 0; p < r_MAT_MAX_PASSES && material->passes[p]; ++p)
    if (const SVertexShader* shader = material->passes[p]->vertex_shader)
      count = std::max(count, shader->instance_counts[0]);
  return count;
}

void CMaterialMgr::RaiseInstanceCount(SMaterial* material, uint32_t count) {
  if (count > material->instance_count) material->instance_count = count;
  if (material->instance_count > 0) material->material_flags |= MAT_INSTANCED;
}

void CMaterialMgr::FinishMaterial(SMaterial* material) {
  const char* name = material->name.c_str();
  stream_list_replaced = false;
  ForEachPass(material, [&](SMaterialPass* pass, int place) { LoadPassShaders(material, pass, scratch[place]); });

  // Position is always added after the shader loads; a duplicate is skipped, and the call can
  // still throw when the list is already full.
  AddStreamElement(name, Material_UsageElement(D3DDECLUSAGE_POSITION, 0));
  std::vector<SStreamElement> ordered = stream_list;
  // stable_sort keeps elements of equal usage in the order they were added, such as several
  // texture-coordinate channels.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SStreamElement& a, const SStreamElement& b) { return a.usage < b.usage; });
  // num_streams leaves out the end record: three elements give num_streams 3 and a four-entry
  // array.
  material->num_streams = static_cast<int32_t>(ordered.size());
  ordered.push_back(SStreamElement::End());
  material->streams = std::move(ordered);

  // Textures load only after every shader has loaded, so a missing shader throws before any
  // texture is taken.
  ForEachPass(material, [&](SMaterialPass* pass, int place) { LoadPassTextures(pass, scratch[place]); });

  if (lightmap_used) {
    for (int p = 0; p < r_MAT_MAX_PASSES && material->passes[p]; ++p)
      for (STmu& unit : material->passes[p]->units) {
        if (unit.kind != TMU_LIGHTMAP) continue;
        // A frame already in a lightmap unit is released before the variant's lightmap replaces
        // it.
        if (unit.frames[0]) g_TextureMgr.ReleaseTexture(unit.frames[0]);
        unit.frames[0] = g_LightmapMgr.GetLightmapTexture(material->variant);
        if (!unit.frames[0]) {
          // The white fallback always loads at once, whatever the defer setting, and the material
          // is logged.
          unit.frames[0] = g_TextureMgr.LoadTexture("white.png", true, 1, 0, false, true);
          Log_Printf("no lightmap file for material: '%s'\n", name);
        }
        unit.num_frames = 1;
      }
  }

  const uint32_t instances = ShaderInstanceCount(material);
  // Here a count above kMaxInstances abandons the block; ReloadMaterials instead logs it and keeps
  // the old count.
  if (instances > kMaxInstances)
    MATERIAL_THROW("instance count %u too high for material '%s', max == %d", instances, name,
                   static_cast<int>(kMaxInstances));
  RaiseInstanceCount(material, instances);

  // The weight field is masked and shifted out of the sort word; only the depth_sorted weight sets
  // the flag.
  if (((material->sort_word & SORT_WEIGHT_MASK) >> SORT_WEIGHT_SHIFT) == SORT_WEIGHT_DEPTH_SORTED) {
    material->material_flags |= MAT_DEPTH_SORTED;
    Console_Printf("depth sorted material: %s\n", name);
  }
}
