#include "engine/renderer/material_mgr.h"

#include <algorithm>
#include <memory>

#include "engine/base/var_mgr.h"
#include "engine/renderer/material_maps.h"
#include "engine/renderer/material_parse_util.h"
#include "platform/d3d9/d3d9types.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/parser/parser.h"

CMaterialMgr g_MaterialMgr;

CMaterialMgr::CMaterialMgr() = default;
CMaterialMgr::~CMaterialMgr() = default;

// The shader managers and the file-change registration come with the full
// manager; here Init prepares what parsing needs.
void CMaterialMgr::Init() {
  id_counter = 0;
  MaterialMaps_Fill();
}

void CMaterialMgr::Shutdown() {
  MaterialMaps_Clear();
  default_name.clear();
}

SMaterial* CMaterialMgr::LoadMaterial(const char*, int, bool) { return nullptr; }

void CMaterialMgr::ReleaseMaterial(SMaterial*) {}

void CMaterialMgr::ReplaceMaterial(const char* name) { default_name = name ? name : ""; }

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
  std::unique_ptr<CTCPARSE_KEYWORD> tree;
  {
    IncludeByNameScope includeByName;
    tree.reset(Parser_GetTreeFromTextFileDef(name, kDeclarations, ParserVarInt, ParserVarFloat, ParserVarString));
  }
  if (!tree) return false;

  bool taken = false;
  for (const CTCPARSE_KEYWORD* entry = tree.get(); entry && !taken; entry = entry->next) {
    BeginMaterial(material);
    try {
      ParseEntry(entry, material, variant);
      if (ValidateMaterial(material)) {
        FinishMaterial(material);
        taken = true;
      }
    } catch (const CEngineException&) {
      // The block is abandoned; the next one is tried.
    }
  }
  if (!taken) return false;
  material->write_time = FS_write_time(name);
  material->sort_word = (material->sort_word & ~SORT_ID_MASK) | ((material->material_id << SORT_ID_SHIFT) & SORT_ID_MASK);
  return true;
}

void CMaterialMgr::ParseEntry(const CTCPARSE_KEYWORD* entry, SMaterial* material, int variant) {
  if (!entry->IsNamed("Shader")) Material_ThrowUnknown("global", "", entry->name);
  ParseMaterial(entry->child, material, variant != -1);
}

void CMaterialMgr::BeginMaterial(SMaterial* material) {
  ClearMaterial(material);
  material->cull_mode = 1;
  material->shade_mode = 2;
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
  if (scratchUsed_ & (1u << place)) scratch[place] = SPassScratch();
  scratchUsed_ |= 1u << place;
  return &scratch[place];
}

void CMaterialMgr::ClearMaterial(SMaterial* material) {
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

// Shaders and textures are given back to their managers once those exist;
// until then a pass holds none.
void CMaterialMgr::FreePass(SMaterialPass* pass) { delete pass; }

// Device checks of the passes come with the full manager; every walked block
// is accepted until then.
bool CMaterialMgr::ValidateMaterial(SMaterial*) { return true; }

// Shaders and textures are loaded here once their managers exist; for now
// the block's stream list becomes the material's: position added when
// missing, ordered by usage (stable), the end record appended.
void CMaterialMgr::FinishMaterial(SMaterial* material) {
  AddStreamElement(material->name.c_str(), Material_UsageElement(D3DDECLUSAGE_POSITION, 0));
  std::vector<SStreamElement> ordered = stream_list;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SStreamElement& a, const SStreamElement& b) { return a.usage < b.usage; });
  material->num_streams = static_cast<int32_t>(ordered.size());
  ordered.push_back(SStreamElement::End());
  material->streams = std::move(ordered);
}
