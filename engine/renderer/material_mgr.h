// The material manager: material files are parsed with a fixed declaration
// text in front, and their Shader blocks walked, one at a time, into material
// records. Each walker failure is a CEngineException (source "material") that
// abandons the block; the file-level loop goes on with the next block.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/renderer/material_records.h"
#include "platform/d3d9/d3d9.h"
#include "platform/filesystem/filesystem.h"

class CTCPARSE_KEYWORD;
class CPSManager;
class CVSManager;

// What a pass collects while its block is parsed and that is only loaded when
// the block is accepted: texture file names per unit and frame, each unit's
// load quality and 16-bit flag, and the shader file names.
struct SPassScratch {
  struct Unit {
    std::string textures[r_MAT_MAX_FRAMES];
    int32_t quality = 1;
    bool force16 = false;
  };
  Unit units[r_MAT_MAX_TMUS];
  std::string vertex_shader;
  std::string pixel_shader;
};

// Places of the pass scratches: 0-5 the passes, 6 + 2 * group + k light pass
// k of a light group.
enum { MATERIAL_SCRATCH_COUNT = r_MAT_MAX_PASSES + r_MAT_MAX_LIGHT_GROUPS * r_MAT_MAX_LIGHT_PASSES };

// Materials are shared by (name, variant) with a reference count; a file
// that is missing or has no usable block gives the default material.
class CMaterialMgr : public IFSNotify {
 public:
  // No renderer or device needed: empty list, no shader managers, no default.
  CMaterialMgr();
  // Frees nothing of the materials; Shutdown does.
  ~CMaterialMgr() override;
  CMaterialMgr(const CMaterialMgr&) = delete;
  CMaterialMgr& operator=(const CMaterialMgr&) = delete;

  // Id counter 0, the keyword maps filled, both shader managers made (no
  // device touched), registered for file-change notification.
  void Init();
  // Unregisters, drops the default, empties the maps, frees (and logs) every
  // material still listed and deletes the shader managers.
  void Shutdown();

  // The material of the file and variant with one more reference. A missing
  // or unusable file logs "[LoadMaterial] Default mat used instead of %s",
  // the first time for its name followed by the reasons ("[LoadMaterial]
  // <name>: <reason>", one line per failed Shader block), and gives the
  // default with one more reference, or null when there is no default.
  // `deferTextures` governs texture loads until the next call.
  SMaterial* LoadMaterial(const char* name, int variant, bool deferTextures);
  // One reference less; the last frees the material. Null, and any call
  // while the manager is not initialised, do nothing.
  void ReleaseMaterial(SMaterial* material);
  // The material of the file (variant -1) becomes the default; the old
  // default loses its reference.
  void ReplaceMaterial(const char* name);
  // A listed material of the normalised name, any variant (case ignored).
  SMaterial* FindMaterialByName(const char* name) const;
  // The listed material of the normalised name and variant (case ignored).
  SMaterial* FindMaterial(const char* name, int variant) const;
  // Reloads the materials whose files changed, then the changed shaders.
  void OnFileChanged() override;

  SMaterial* DefaultMaterial() const { return default_material_; }
  const std::vector<SMaterial*>& Materials() const { return materials_; }
  CPSManager* PSManager() const { return ps_mgr_; }
  CVSManager* VSManager() const { return vs_mgr_; }

  // Parses the file (normalised name) and takes the first Shader block that
  // walks, validates and finishes; the material id goes into the sort word
  // and the file's write time into the material. False when the file does
  // not parse or no block is taken; Failures() then tells why.
  bool LoadMaterialFile(SMaterial* material, const char* name, int variant);
  // Why the latest LoadMaterialFile failed: the parser's report, or per
  // Shader block the walker's, validation's or a load's text.
  const std::vector<std::string>& Failures() const { return failures_; }

  // One top-level entry of a file: a Shader block, walked with lightmaps
  // allowed when the variant is not -1; anything else throws "unknown
  // keyword: 'global: : <name>'.".
  void ParseEntry(const CTCPARSE_KEYWORD* entry, SMaterial* material, int variant);
  // A block starts here: the material cleared to its defaults, the scratch
  // and the stream list emptied.
  void BeginMaterial(SMaterial* material);
  // Frees the passes and the stream array; every place emptied.
  void ClearMaterial(SMaterial* material);
  // Gives the pass's shaders and textures back and deletes it.
  void FreePass(SMaterialPass* pass);
  // Whether the walked block can be drawn on the renderer's device (every
  // block is accepted without a renderer). The first failing check's text
  // goes to `failure` when given.
  bool ValidateMaterial(SMaterial* material, std::string* failure = nullptr);
  // The first failing check of a pass as text, "" when it passes. A LOD bias
  // the device cannot apply is set to 0.
  static std::string ValidatePass(const D3DCAPS9& caps, SMaterialPass* pass, int index);
  // Completes an accepted block: shaders, stream array, textures,
  // lightmaps, instance count, depth sorting. Throws CEngineException.
  void FinishMaterial(SMaterial* material);
  void LoadPassShaders(SMaterial* material, SMaterialPass* pass, const SPassScratch& scratch);
  void LoadPassTextures(SMaterialPass* pass, const SPassScratch& scratch);

  // The grammar walker. Each throws CEngineException on the first error.
  void ParseMaterial(const CTCPARSE_KEYWORD* first, SMaterial* material, bool lightmapsAllowed);
  void ParsePass(const CTCPARSE_KEYWORD* first, SMaterial* material, SMaterialPass* pass, bool lightmapsAllowed,
                 SPassScratch* scratch);
  void ParseTMU(const CTCPARSE_KEYWORD* first, SMaterial* material, SMaterialPass* pass, STmu* tmu,
                SPassScratch* scratch);
  void ParseTexture(const CTCPARSE_KEYWORD* first, SMaterial* material, SMaterialPass* pass, STmu* tmu,
                    SPassScratch* scratch);
  void ParseStream(const CTCPARSE_KEYWORD* keyword, SMaterial* material);
  void ReadWave(const char* materialName, const CTCPARSE_KEYWORD* keyword, int first, SWave* wave);
  int32_t LookupTextureOp(const char* materialName, const char* keywordName, const char* word);
  int32_t LookupTextureArg(const char* materialName, const char* keywordName, const char* word);

  // Appends `element` to the block's stream list unless one with the same
  // usage, index, type and mode is there. Past 15 elements it throws "too
  // many stream elements defined for material '%s', max == %d".
  void AddStreamElement(const char* materialName, const SStreamElement& element);

  // The text put in front of every material file: each keyword declared with
  // its argument types.
  static const char kDeclarations[];

  // Most instances one draw gathers.
  static constexpr uint32_t kMaxInstances = 64;

  // The shader quality level that ShaderQuality is compared with.
  int32_t shader_quality = 3;
  // Material id counter; ids are its value masked to 14 bits.
  uint32_t id_counter = 0;
  // Of the latest LoadMaterial call.
  bool defer_textures = false;

  // State of the block being parsed.
  std::string block_material_name;  // for the messages of shader loads
  bool lightmap_used = false;
  std::vector<SStreamElement> stream_list;  // without the end record; at most 15
  bool stream_list_replaced = false;        // by a vertex shader's inputs
  SPassScratch scratch[MATERIAL_SCRATCH_COUNT];

 private:
  // A zeroed material with one reference, the next id and its name group.
  SMaterial* NewMaterial(const std::string& name, int variant);
  // The fallback of LoadMaterial: the message and, the first time for the
  // name, the reasons `failures_` holds; then the default.
  SMaterial* UseDefault(const std::string& name);
  // One line per reason of failures_: "[LoadMaterial] <name>: <reason>".
  void LogFailures(const std::string& name) const;
  // Loads the changed file into a scratch record and moves it into
  // `material` on success; false leaves `material` untouched.
  bool ReloadMaterial(SMaterial* material);
  void ReloadMaterials();
  void FreeAllMaterials();
  void Unlist(SMaterial* material);
  // The largest instance count of the passes' vertex shaders.
  static uint32_t ShaderInstanceCount(const SMaterial* material);
  // Raises (never lowers) the material's instance count; flag 0x10 above 0.
  static void RaiseInstanceCount(SMaterial* material, uint32_t count);
  static std::string IndexKey(const std::string& name, int variant);

  std::vector<SMaterial*> materials_;                     // load order
  std::unordered_map<std::string, SMaterial*> index_;    // (lower-cased name, variant)
  CPSManager* ps_mgr_ = nullptr;
  CVSManager* vs_mgr_ = nullptr;
  SMaterial* default_material_ = nullptr;
  bool registered_ = false;
  std::vector<std::string> failures_;      // of the latest LoadMaterialFile
  std::unordered_set<std::string> explained_;  // lower-cased names whose reasons were logged

  // The scratch of a pass place, cleared for a pass that takes the place.
  SPassScratch* TakeScratch(int place);
  uint32_t scratchUsed_ = 0;  // bit per scratch place written since BeginMaterial

  void ParseLight(const CTCPARSE_KEYWORD* keyword, SMaterial* material);
  // Appends the texture-coordinate element of a unit's map channel, or finds
  // the one there, and sets the unit's texture-coordinate index.
  void BindTexcoordChannel(SMaterial* material, STmu* tmu, int32_t channel);
};

// The one material manager of the renderer.
extern CMaterialMgr g_MaterialMgr;
