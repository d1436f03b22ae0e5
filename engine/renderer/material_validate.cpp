// Checks of a walked block against the device's capabilities.
#include <string>

#include "engine/renderer/material_device.h"
#include "engine/renderer/material_maps.h"
#include "engine/renderer/material_mgr.h"
#include "platform/d3d9/d3d9.h"
#include "shared/log/log.h"

namespace {

// The capability bit of a filter: `base` for point, then linear, then
// anisotropic.
bool FilterSupported(DWORD caps, DWORD base, int32_t filter) {
  // Filters outside point to anisotropic have no capability bit. Inside that range the shift
  // follows the filter's order: linear is one above point, so with base MINFPOINT it tests the bit
  // one place higher.
  if (filter < D3DTEXF_POINT || filter > D3DTEXF_ANISOTROPIC) return false;
  return (caps & (base << (filter - D3DTEXF_POINT))) != 0;
}

// Operations and blend factors are numbered like their capability bits;
// values outside a 32-bit word are never supported.
bool BitSet(DWORD caps, int32_t bit) { return bit >= 0 && bit < 32 && (caps & (1u << bit)) != 0; }

}  // namespace

std::string CMaterialMgr::ValidatePass(const D3DCAPS9& caps, SMaterialPass* pass, int index) {
  int units = 0;
  int textured = 0;
  // The walk stops at the first unused unit. units counts the listed stages, and textured counts
  // those that are not no-texture units.
  for (; units < r_MAT_MAX_TMUS && pass->units[units].kind != TMU_UNUSED; ++units) {
    STmu& unit = pass->units[units];
    if (unit.kind != TMU_NO_TEXTURE) ++textured;
    // A LOD bias the device cannot apply is set to 0 instead of failing the pass; if the slot is
    // bound, this also writes 0 into the script variable.
    if (unit.lod_bias.Float() != 0.0f && !(caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS))
      SetFParam(&unit.lod_bias, 0.0f);

    // The filtering code indexes g_materialFilters, so an out-of-range code is rejected before the
    // table is read.
    if (unit.filtering < 0 || unit.filtering >= MATERIAL_FILTER_COUNT)
      return Log_Format("min filter [%x] unsupported for tmu: %d", unit.filtering, units);
    const SMaterialFilter& filter = g_materialFilters[unit.filtering];
    if (!FilterSupported(caps.TextureFilterCaps, D3DPTFILTERCAPS_MINFPOINT, filter.min))
      return Log_Format("min filter [%x] unsupported for tmu: %d", unit.filtering, units);
    if (!FilterSupported(caps.TextureFilterCaps, D3DPTFILTERCAPS_MAGFPOINT, filter.mag))
      return Log_Format("mag filter [%x] unsupported for tmu: %d", unit.filtering, units);
    // A mip filter of none needs no capability; any other mip filter must be listed.
    if (filter.mip != D3DTEXF_NONE && !FilterSupported(caps.TextureFilterCaps, D3DPTFILTERCAPS_MIPFPOINT, filter.mip))
      return Log_Format("mip filter [%x] unsupported for tmu: %d", unit.filtering, units);

    // Texture operations are numbered from 1 while their capability bits start at bit 0, hence the
    // minus one. An op of 0 gives bit -1, which BitSet always refuses.
    if (!BitSet(caps.TextureOpCaps, unit.color_op - 1)) return Log_Format("color op unsupported for tmu: %d", units);
    if (!BitSet(caps.TextureOpCaps, unit.alpha_op - 1)) return Log_Format("alpha op unsupported for tmu: %d", units);
  }
  // Both limits are checked after the loop: the sampled textures against MaxSimultaneousTextures,
  // and all listed stages, no-texture ones included, against MaxTextureBlendStages.
  if (textured > static_cast<int>(caps.MaxSimultaneousTextures) || units > static_cast<int>(caps.MaxTextureBlendStages))
    return Log_Format("too many tmu used: %d. max is %d. pass: %d", units, static_cast<int>(caps.MaxSimultaneousTextures),
                      index);
  if (pass->blend_op != D3DBLENDOP_ADD && !(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP))
    return Log_Format("unsupported blend op for pass: %d", index);
  // Each blend factor, including the fade ones, must be a bit the device lists, whether blending
  // is on or not.
  if (!BitSet(caps.SrcBlendCaps, pass->src_blend))
    return Log_Format("unsupported source blend factor for pass: %d", index);
  if (!BitSet(caps.DestBlendCaps, pass->dest_blend))
    return Log_Format("unsupported dest blend factor for pass: %d", index);
  if (!BitSet(caps.SrcBlendCaps, pass->fade_src_blend))
    return Log_Format("unsupported source blend fade_factor for pass: %d", index);
  if (!BitSet(caps.DestBlendCaps, pass->fade_dest_blend))
    return Log_Format("unsupported dest blend fade_factor for pass: %d", index);
  return std::string();
}

// Without device capabilities every material passes. Otherwise the first failing pass stops the
// walk, and its text goes to *failure when a place for it is given.
bool CMaterialMgr::ValidateMaterial(SMaterial* material, std::string* failure) {
  const D3DCAPS9* caps = Material_DeviceCaps();
  if (!caps) return true;
  auto passes = [&](SMaterialPass* pass, int index) {
    std::string text = ValidatePass(*caps, pass, index);
    if (text.empty()) return true;
    if (failure) *failure = text;
    return false;
  };
  for (int p = 0; p < r_MAT_MAX_PASSES && material->passes[p]; ++p) {
    SMaterialPass* pass = material->passes[p];
    // The marker itself is not checked; the light passes it stands for are checked from
    // light_passes below.
    if (pass->flags & PASS_LIGHT_PASS) continue;  // a light-pass marker
    if (!passes(pass, p)) return false;
  }
  // A failing light pass is reported with its index within its group, not with the group number.
  for (auto& group : material->light_passes)
    for (int k = 0; k < r_MAT_MAX_LIGHT_PASSES && group[k]; ++k)
      if (!passes(group[k], k)) return false;
  return true;
}
