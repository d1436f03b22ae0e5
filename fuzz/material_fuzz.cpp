// Fuzz target: a material file read from memory behind the material
// declarations, every top-level entry walked as the file loop does, without
// a renderer. Includes are looked up by name, as the manager does, in a
// scratch folder that holds a 50 KB "block.mat".
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_scratch.h"

#include "engine/renderer/material_mgr.h"
#include "shared/log/engine_exception.h"
#include "shared/parser/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMaterialMgr* mgr = [] {
    auto* m = new CMaterialMgr();
    m->Init();
    FS_init();
    std::string block = "Shader() { Pass() { } }\n";
    block.resize(50 << 10, ' ');
    std::ofstream(FuzzScratchFolder("material_fuzz") + "/block.mat", std::ios::binary) << block;
    return m;
  }();
  Parser_IncludeByName = true;
  std::string text(CMaterialMgr::kDeclarations);
  if (size) text.append(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<CTCPARSE_KEYWORD> tree(
      Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "fuzz/input.mat"));
  Parser_IncludeByName = false;
  if (!tree) return 0;
  SMaterial material;
  material.name = "fuzz/input.mat";
  // The first byte chooses whether lightmaps are allowed.
  const int variant = size > 0 && (data[0] & 1) ? 7 : -1;
  for (const CTCPARSE_KEYWORD* entry = tree.get(); entry; entry = entry->next) {
    mgr->BeginMaterial(&material);
    try {
      mgr->ParseEntry(entry, &material, variant);
      if (mgr->ValidateMaterial(&material)) mgr->FinishMaterial(&material);
    } catch (const CEngineException&) {
    }
  }
  mgr->ClearMaterial(&material);
  return 0;
}
