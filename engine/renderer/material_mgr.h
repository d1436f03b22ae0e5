// The material manager: material files are parsed with a fixed declaration
// text in front, and their Shader blocks walked, one at a time, into material
// records. Each walker failure is a CEngineException (source "material") that
// abandons the block; the file-level loop goes on with the next block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/material_records.h"

class CTCPARSE_KEYWORD;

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

class CMaterialMgr {
 public:
  // No renderer or device needed; Init fills the keyword maps.
  CMaterialMgr();
  ~CMaterialMgr();
  CMaterialMgr(const CMaterialMgr&) = delete;
  CMaterialMgr& operator=(const CMaterialMgr&) = delete;

  // Id counter 0, the keyword maps filled.
  void Init();
  // Empties the keyword maps.
  void Shutdown();

  // The renderer's entry points. Until materials are loaded and shared by
  // name, LoadMaterial gives null, ReleaseMaterial ignores its argument and
  // ReplaceMaterial only keeps the default material's name.
  SMaterial* LoadMaterial(const char* name, int variant, bool deferTextures);
  void ReleaseMaterial(SMaterial* material);
  void ReplaceMaterial(const char* name);

  // Parses the file (normalised name) and takes the first Shader block that
  // walks, validates and finishes; the material id goes into the sort word
  // and the file's write time into the material. False when the file does
  // not parse or no block is taken.
  bool LoadMaterialFile(SMaterial* material, const char* name, int variant);

  // One top-level entry of a file: a Shader block, walked with lightmaps
  // allowed when the variant is not -1; anything else throws "unknown
  // keyword: 'global: : <name>'.".
  void ParseEntry(const CTCPARSE_KEYWORD* entry, SMaterial* material, int variant);
  // A block starts here: the material cleared to its defaults, the scratch
  // and the stream list emptied.
  void BeginMaterial(SMaterial* material);
  // Frees the passes and the stream array; every place emptied.
  void ClearMaterial(SMaterial* material);
  void FreePass(SMaterialPass* pass);
  // Whether the walked block can be drawn on the device.
  bool ValidateMaterial(SMaterial* material);
  // Completes an accepted block.
  void FinishMaterial(SMaterial* material);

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

  // The name given by ReplaceMaterial.
  std::string default_name;

  // The shader quality level that ShaderQuality is compared with.
  int32_t shader_quality = 3;
  // Material id counter; ids are its value masked to 14 bits.
  uint32_t id_counter = 0;

  // State of the block being parsed.
  std::string block_material_name;  // for the messages of shader loads
  bool lightmap_used = false;
  std::vector<SStreamElement> stream_list;  // without the end record; at most 15
  bool stream_list_replaced = false;        // by a vertex shader's inputs
  SPassScratch scratch[MATERIAL_SCRATCH_COUNT];

 private:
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
