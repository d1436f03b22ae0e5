// Fuzz target: a shader file loaded by the pixel and vertex shader managers
// of both builds, without a device (creation fails; the vertex manager's
// exception is caught). The first byte chooses the build, the file is
// written to a scratch folder mounted in the file system.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/renderer/ps_manager.h"
#include "engine/renderer/vs_manager.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/engine_exception.h"

namespace {

char g_folder[] = "/tmp/shader_file_fuzz.XXXXXX";

void RemoveScratchFolder() { std::filesystem::remove_all(g_folder); }

const char* ScratchFolder() {
  static const bool made = [] {
    if (!mkdtemp(g_folder)) std::abort();
    FS_add_source(g_folder, 1, 1, 1);
    std::atexit(RemoveScratchFolder);
    return true;
  }();
  (void)made;
  return g_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = ScratchFolder();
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
