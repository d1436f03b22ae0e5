// Fuzz target: a shader file loaded by the pixel and vertex shader managers
// of both builds, without a device (creation fails; the vertex manager's
// exception is caught). The first byte chooses the build, the file is
// written to a scratch folder mounted in the file system.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/renderer/ps_manager.h"
#include "engine/renderer/vs_manager.h"
#include "fuzz/fuzz_scratch.h"
#include "shared/log/engine_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = FuzzScratchFolder("shader_file_fuzz");
  const bool plugin = size > 0 && (data[0] & 1);
  for (const char* name : {"input.psh", "input.vsh"}) {
    std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  }
  SShaderMgrOptions options;
  options.lightmap_plugin = plugin;
  CPSManager ps(options);
  ps.ReleasePS(ps.GetPS("input.psh"));
  CVSManager vs(options);
  try {
    vs.ReleaseVS(vs.LoadVertexShader(nullptr, "input.vsh", true));
  } catch (const CEngineException&) {
  }
  return 0;
}
