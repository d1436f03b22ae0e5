/*
 * Manages the lifetime of material records: it loads a file into a record, shares the record by
 * lower-cased name and variant with a reference count, falls back to a default, reloads changed
 * files and frees records. LoadMaterial normalises the name and looks it up in index_; if the
 * lookup misses, it runs LoadMaterialFile. That method parses the file and runs BeginMaterial,
 * ParseEntry, ValidateMaterial and FinishMaterial on each top-level entry until one block is
 * taken. The reasons for failure collect in failures_, and UseDefault logs them once per name.
 * Init must run before any load, and Shutdown frees whatever is still listed.
 */
#include "engine/renderer/material_mgr.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "engine/base/var_mgr.h"
#include "engine/renderer/material_maps.h"
#include "engine/renderer/material_parse_util.h"
#include "engine/renderer/ps_manager.h"
#include "engine/renderer/texture_manager.h"
#include "engine/renderer/vs_manager.h"
#include "platform/d3d9/d3d9types.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/parser/parser.h"

CMaterialMgr g_MaterialMgr;

CMaterialMgr::CMaterialMgr() = default;

// Runs at process exit for the global, when other globals may be gone:
// nothing but the manager's own members is touched. Shutdown frees.
CMaterialMgr::~CMaterialMgr() = default;

void CMaterialMgr::Init() {
  id_counter = 0;
  explained_.clear();
  MaterialMaps_Fill();
  // Managers and registration are made only when missing, so a second Init keeps the existing
  // ones.
  if (!ps_mgr_) ps_mgr_ = new CPSManager();
  if (!vs_mgr_) vs_mgr_ = new CVSManager();
  if (!registered_) FS_notify_register(this);
  registered_ = true;
}

void CMaterialMgr::Shutdown() {
  if (registered_) FS_notify_unregister(this);
  registered_ = false;
  // The default is released before FreeAllMaterials and before the shader managers are deleted,
  // because ReleaseMaterial does nothing once ps_mgr_ is null.
  if (default_material_) ReleaseMaterial(default_material_);
  default_material_ = nullptr;
  MaterialMaps_Clear();
  // Materials are freed while the shader managers still exist, since FreePass gives shaders back
  // through them.
  FreeAllMaterials();
  delete ps_mgr_;
  delete vs_mgr_;
  ps_mgr_ = nullptr;
  vs_mgr_ = nullptr;
  explained_.clear();
}

void CMaterialMgr::FreeAllMaterials() {
  std::vector<SMaterial*> left;
  left.swap(materials_);
  index_.clear();
  for (SMaterial* material : left) {
    Log_Printf("%s (%s)\n", "[CMaterialMgr::Shutdown] Material not freed!", material->name.c_str());
    ClearMaterial(material);
    delete material;
  }
}

std::string CMaterialMgr::IndexKey(const std::string& name, int variant) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The zero byte keeps name and variant apart: "a1" with variant 2 gives "a1", zero, "2", while
  // "a" with variant 12 gives "a", zero, "12", so the two keys differ.
  key += '\0';
  key += std::to_string(variant);
  return key;
}

SMaterial* CMaterialMgr::FindMaterial(const char* name, int variant) const {
  const auto found = index_.find(IndexKey(name ? name : "", variant));
  return found == index_.end() ? nullptr : found->second;
}

SMaterial* CMaterialMgr::FindMaterialByName(const char* name) const {
  if (!name) return nullptr;
  // This is a linear scan in load order; the first match of any variant wins.
  for (SMaterial* material : materials_)
    if (strcasecmp(material->name.c_str(), name) == 0) return material;
  return nullptr;
}

SMaterial* CMaterialMgr::UseDefault(const std::string& name) {
  Log_Printf("[LoadMaterial] Default mat used instead of %s\n", name.c_str());
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The fallback message is logged on every call, but the reasons only the first time a
  // lower-cased name fails.
  if (explained_.insert(key).second) LogFailures(name);
  if (default_material_) ++default_material_->reference_count;
  return default_material_;
}

void CMaterialMgr::LogFailures(const std::string& name) const {
  for (const std::string& reason : failures_) Log_Printf("[LoadMaterial] %s: %s\n", name.c_str(), reason.c_str());
}

SMaterial* CMaterialMgr::NewMaterial(const std::string& name, int variant) {
  auto* material = new SMaterial();
  material->reference_count = 1;
  // Ids wrap at 14 bits: the material made when the counter reads 16384 gets id 0 again.
  material->material_id = id_counter & 0x3FFF;
  ++id_counter;
  const SMaterial* sibling = FindMaterialByName(name.c_str());
  // A listed material of the same name, of any variant, lends its id as the name group; the first
  // material of a name is its own group.
  material->name_group_id = sibling ? sibling->material_id : material->material_id;
  material->name = name;
  material->variant = variant;
  return material;
}

SMaterial* CMaterialMgr::LoadMaterial(const char* name, int variant, bool deferTextures) {
  // The flag is set before the lookup, so it is kept from this call even when a listed material is
  // returned and nothing loads.
  defer_textures = deferTextures;
  if (!name) name = "";
  // Normalising never lengthens a name.
  std::string normalised(std::strlen(name) + 1, '\0');
  FS_path_normalize(&normalised[0], name);
  normalised.resize(std::strlen(normalised.c_str()));

  if (SMaterial* listed = FindMaterial(normalised.c_str(), variant)) {
    // A listed material is shared: it gets one more reference and no reload, even if its file has
    // changed since it was loaded.
    ++listed->reference_count;
    return listed;
  }
  if (!FS_exists(normalised.c_str())) {
    failures_.assign(1, "no such file");
    return UseDefault(normalised);
  }

  SMaterial* material = NewMaterial(normalised, variant);
  if (!LoadMaterialFile(material, normalised.c_str(), variant)) {
    ClearMaterial(material);
    delete material;
    return UseDefault(normalised);
  }
  materials_.push_back(material);
  // A record is listed only after a successful load, under the key built from its own name and
  // variant.
  index_[IndexKey(material->name, variant)] = material;
  return material;
}

void CMaterialMgr::Unlist(SMaterial* material) {
  materials_.erase(std::remove(materials_.begin(), materials_.end(), material), materials_.end());
  const auto found = index_.find(IndexKey(material->name, material->variant));
  // The index entry is erased only while it still points at this record.
  if (found != index_.end() && found->second == material) index_.erase(found);
}

void CMaterialMgr::ReleaseMaterial(SMaterial* material) {
  if (!material || !ps_mgr_) return;
  if (material->reference_count > 0) --material->reference_count;
  if (material->reference_count > 0) return;
  Unlist(material);
  // Dropping the default here keeps default_material_ from pointing at a freed record.
  if (default_material_ == material) default_material_ = nullptr;
  ClearMaterial(material);
  delete material;
}

void CMaterialMgr::ReplaceMaterial(const char* name) {
  if (default_material_) ReleaseMaterial(default_material_);
  default_material_ = nullptr;
  // If the file is missing or unusable, LoadMaterial falls back to default_material_, which is now
  // null, so no default is left.
  default_material_ = LoadMaterial(name, -1, false);
}

void CMaterialMgr::OnFileChanged() { ReloadMaterials(); }

void CMaterialMgr::ReloadMaterials() {
  for (SMaterial* material : materials_) {
    // Only files whose write time differs from the one stored at load are reloaded.
    if (FS_write_time(material->name.c_str()) == material->write_time) continue;
    Log_Printf("Reloading material '%s'\n", material->name.c_str());
    if (!ReloadMaterial(material)) {
      Log_Printf("Reloading material '%s' failed, kept old\n", material->name.c_str());
      LogFailures(material->name);
    }
  }
  // Shaders reload after the materials, and instance counts are then worked out again from the
  // reloaded shaders.
  if (ps_mgr_) ps_mgr_->ReloadPS(true);
  if (vs_mgr_) vs_mgr_->ReloadVertexShaders(true);
  // A count past what one draw gathers is never taken.
  for (SMaterial* material : materials_) {
    const uint32_t wanted = ShaderInstanceCount(material);
    if (wanted > kMaxInstances) {
      Log_Printf("instance count %u too high for material '%s', max == %d\n", wanted, material->name.c_str(),
                 static_cast<int>(kMaxInstances));
      continue;
    }
    // Raising never lowers a count, so a count set by an earlier load stays when the shaders now
    // ask for fewer.
    RaiseInstanceCount(material, wanted);
  }
}

bool CMaterialMgr::ReloadMaterial(SMaterial* material) {
  SMaterial fresh;
  fresh.name = material->name;
  fresh.variant = material->variant;
  fresh.material_id = material->material_id;
  fresh.name_group_id = material->name_group_id;
  if (!LoadMaterialFile(&fresh, fresh.name.c_str(), fresh.variant)) {
    ClearMaterial(&fresh);
    return false;
  }
  // The new block's shaders and textures are held before the old ones go,
  // so records both use stay loaded. Identity, id, name group, variant and
  // reference count stay with the record.
  ClearMaterial(material);
  material->cull_mode = fresh.cull_mode;
  material->shade_mode = fresh.shade_mode;
  // After ClearMaterial the old places are null, so the swaps leave fresh holding only nulls.
  for (int p = 0; p < r_MAT_MAX_PASSES; ++p) std::swap(material->passes[p], fresh.passes[p]);
  for (int g = 0; g < r_MAT_MAX_LIGHT_GROUPS; ++g)
    for (int k = 0; k < r_MAT_MAX_LIGHT_PASSES; ++k) std::swap(material->light_passes[g][k], fresh.light_passes[g][k]);
  material->sort_word = fresh.sort_word;
  material->surface_flags = fresh.surface_flags;
  material->surface_id = fresh.surface_id;
  material->material_flags = fresh.material_flags;
  material->instance_count = fresh.instance_count;
  material->streams.swap(fresh.streams);
  material->num_streams = fresh.num_streams;
  material->write_time = fresh.write_time;
  return true;
}

namespace {

// Include-by-name is on for exactly one parse, whatever way it ends.
class IncludeByNameScope {
 public:
  IncludeByNameScope() { Parser_IncludeByName = true; }
  ~IncludeByNameScope() { Parser_IncludeByName = false; }
  IncludeByNameScope(const IncludeByNameScope&) = delete;
  IncludeByNameScope& operator=(const IncludeByNameScope&) = delete;
};

}  // namespace

bool CMaterialMgr::LoadMaterialFile(SMaterial* material, const char* name, int variant) {
  failures_.clear();
  std::unique_ptr<CTCPARSE_KEYWORD> tree;
  {
    IncludeByNameScope includeByName;
    tree.reset(Parser_GetTreeFromTextFileDef(name, kDeclarations, ParserVarInt, ParserVarFloat, ParserVarString));
  }
  // Include-by-name was on only for the parse above; the tree walk runs with it off.
  if (!tree) {
    const std::string report = Parser_GetLastError();
    failures_.push_back(report.empty() ? "no Shader block read (an empty or unreadable file)" : report);
    return false;
  }

  bool taken = false;
  int block = 0;
  for (const CTCPARSE_KEYWORD* entry = tree.get(); entry && !taken; entry = entry->next) {
    ++block;
    // Each block starts from a cleared record, so any passes a failed block made are freed before
    // the next try.
    BeginMaterial(material);
    std::string failure;
    try {
      ParseEntry(entry, material, variant);
      if (ValidateMaterial(material, &failure)) {
        FinishMaterial(material);
        taken = true;
      } else {
        failure = "the device cannot draw it: " + failure;
      }
    } catch (const CEngineException& e) {
      // The block is abandoned; the next one is tried.
      failure = e.text;
    }
    // Blocks are numbered when the file has more than one: if block 1 of two fails, its reason
    // reads "Shader block 1: ...", while the reason for a lone block stands bare.
    if (!taken) failures_.push_back(block > 1 || entry->next ? "Shader block " + std::to_string(block) + ": " + failure
                                                             : failure);
  }
  if (!taken) return false;
  failures_.clear();
  material->write_time = FS_write_time(name);
  // Only the bits under SORT_ID_MASK change; the weight and the other sort bits set while parsing
  // stay as they are.
  material->sort_word = (material->sort_word & ~SORT_ID_MASK) | ((material->material_id << SORT_ID_SHIFT) & SORT_ID_MASK);
  return true;
}

void CMaterialMgr::ParseEntry(const CTCPARSE_KEYWORD* entry, SMaterial* material, int variant) {
  if (!entry->IsNamed("Shader")) Material_ThrowUnknown("global", "", entry->name);
  // Variant -1, which ReplaceMaterial uses, walks the block with lightmaps disallowed.
  ParseMaterial(entry->child, material, variant != -1);
}

void CMaterialMgr::BeginMaterial(SMaterial* material) {
  ClearMaterial(material);
  material->cull_mode = 1;
  material->shade_mode = 2;
  // Weight 3 is the value of "opaque" in the sort_weight map; every other sort bit starts at zero.
  material->sort_word = 3u << SORT_WEIGHT_SHIFT;
  material->surface_flags = 0;
  material->surface_id = 0;
  material->material_flags = 0;
  material->instance_count = 0;
  material->num_streams = 0;
  for (int place = 0; place < MATERIAL_SCRATCH_COUNT; ++place)
    if (scratchUsed_ & (1u << place)) scratch[place] = SPassScratch();
  scratchUsed_ = 0;
  stream_list.clear();
  stream_list_replaced = false;
  lightmap_used = false;
  block_material_name = material->name;
}

SPassScratch* CMaterialMgr::TakeScratch(int place) {
  // A place taken a second time within one block starts empty again.
  if (scratchUsed_ & (1u << place)) scratch[place] = SPassScratch();
  scratchUsed_ |= 1u << place;
  return &scratch[place];
}

void CMaterialMgr::ClearMaterial(SMaterial* material) {
  // Every place is freed, not only those up to the first null that ForEachPass walks.
  for (SMaterialPass*& pass : material->passes) {
    if (pass) FreePass(pass);
    pass = nullptr;
  }
  for (auto& group : material->light_passes)
    for (SMaterialPass*& pass : group) {
      if (pass) FreePass(pass);
      pass = nullptr;
    }
  material->streams.clear();
  material->num_streams = 0;
}

void CMaterialMgr::FreePass(SMaterialPass* pass) {
  if (pass->vertex_shader && vs_mgr_) vs_mgr_->ReleaseVS(pass->vertex_shader);
  if (pass->pixel_shader && ps_mgr_) ps_mgr_->ReleasePS(pass->pixel_shader);
  pass->vertex_shader = nullptr;
  pass->pixel_shader = nullptr;
  for (STmu& unit : pass->units) {
    if (unit.kind == TMU_UNUSED) continue;
    for (int f = 0; f < unit.num_frames && f < r_MAT_MAX_FRAMES; ++f) {
      if (unit.frames[f]) g_TextureMgr.ReleaseTexture(unit.frames[f]);
      unit.frames[f] = nullptr;
    }
  }
  delete pass;
}
