// The vertex shader manager: loads vertex shader files (assembly or HLSL
// with their constant bindings and instance counts), creates the device
// shaders, adds the shaders' inputs to the stream list of the material being
// parsed, shares records by normalised file name and reloads them when their
// files change. Its constructor touches no device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/shader_constants.h"
#include "engine/renderer/shader_files.h"
#include "engine/renderer/stream_usage.h"
#include "platform/d3d9/d3d9.h"

class CMaterialMgr;

// One loaded vertex shader file. The record owns its device shader and code.
struct SVertexShader {
  SVertexShader() = default;
  ~SVertexShader();
  SVertexShader(const SVertexShader&) = delete;
  SVertexShader& operator=(const SVertexShader&) = delete;

  std::string name;  // normalised file name
  int64_t write_time = 0;
  IDirect3DVertexShader9* shader = nullptr;
  ID3DXBuffer* code = nullptr;  // the assembled or compiled program
  std::vector<SStreamElement> inputs;  // what the shader reads, then the end record
  uint32_t instance_counts[2] = {};
  std::vector<SShaderConstBinding> bindings;  // file order, then constant-table order
  SShaderMasks masks;
  int32_t reference_count = 0;
};

class CVSManager {
 public:
  explicit CVSManager(const SShaderMgrOptions& options = SShaderMgrOptions());
  // Frees the records still listed.
  ~CVSManager();
  CVSManager(const CVSManager&) = delete;
  CVSManager& operator=(const CVSManager&) = delete;

  // Loads the file, or with `reuse` takes the listed record of that name
  // (count raised). The shader's inputs are added to `mgr`'s stream list (a
  // full list throws the material's in-block error). Null after a logged
  // failure; a device that refuses the shader throws CEngineException.
  SVertexShader* LoadVertexShader(CMaterialMgr* mgr, const char* name, bool reuse);
  // Binary search by name, byte-wise.
  SVertexShader* FindVS(const char* name) const;
  // Inserts at the record's sorted place; false when the name is listed.
  bool InsertVS(SVertexShader* record);
  // One reference less; the last unlists and frees the record.
  void ReleaseVS(SVertexShader* record);
  // Loads every listed file again (with `changedOnly`, those whose write
  // time changed). A failure, a device refusal or changed inputs keep the
  // record's shader; nothing is thrown.
  void ReloadVertexShaders(bool changedOnly);

  const char* Declarations() const;
  static const char kDeclarations[];
  static const char kPluginDeclarations[];

  const std::vector<SVertexShader*>& Shaders() const { return shaders_; }

 private:
  // The whole load of a file into a new record (not listed); inputs merged
  // into `mgr`'s list when given.
  SVertexShader* Load(CMaterialMgr* mgr, const std::string& name);

  SShaderMgrOptions options_;
  std::vector<SVertexShader*> shaders_;  // sorted by name
};
