// The pixel shader manager: loads pixel shader files (assembly or HLSL with
// their constant bindings), creates the device shaders, shares them by
// normalised file name with reference counts and reloads them when their
// files change. Its constructor touches no device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/shader_constants.h"
#include "engine/renderer/shader_files.h"
#include "platform/d3d9/d3d9.h"

// One loaded pixel shader file. The record owns its device shader.
struct SPixelShader {
  SPixelShader() = default;
  ~SPixelShader();
  SPixelShader(const SPixelShader&) = delete;
  SPixelShader& operator=(const SPixelShader&) = delete;

  IDirect3DPixelShader9* shader = nullptr;
  std::string name;  // normalised file name
  int64_t write_time = 0;
  int32_t reference_count = 0;
  std::vector<SShaderConstBinding> bindings;  // file order
  SShaderMasks masks;
};

class CPSManager {
 public:
  explicit CPSManager(const SShaderMgrOptions& options = SShaderMgrOptions());
  // Frees the records still listed.
  ~CPSManager();
  CPSManager(const CPSManager&) = delete;
  CPSManager& operator=(const CPSManager&) = delete;

  // The record of the file with its count raised, or a newly loaded one;
  // null on failure.
  SPixelShader* GetPS(const char* name);
  // Parses and builds the file (normalised name) into a device shader, its
  // bindings left in the scratch list; null on failure, nothing created.
  IDirect3DPixelShader9* LoadPS(const char* name);
  // Exact name look-up.
  SPixelShader* FindPS(const char* name) const;
  // One reference less; the last frees the record and its shader.
  void ReleasePS(SPixelShader* record);
  // Loads every file again (with `changedOnly`, those whose write time
  // changed); a failure keeps the record's shader and bindings.
  void ReloadPS(bool changedOnly);

  // The declarations put in front of every file.
  const char* Declarations() const;
  static const char kDeclarations[];
  static const char kPluginDeclarations[];

  const std::vector<SPixelShader*>& Shaders() const { return shaders_; }
  const std::vector<SShaderConstBinding>& ScratchBindings() const { return scratch_; }

 private:
  SShaderMgrOptions options_;
  std::vector<SPixelShader*> shaders_;       // load order
  std::vector<SShaderConstBinding> scratch_;  // bindings of the file being loaded
};
