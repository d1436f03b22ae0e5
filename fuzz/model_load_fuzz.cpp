// Fuzz target: a 3DA file loaded as a model without a renderer: entities,
// tracks, parents, collision data by kind and skins. Mesh nodes cannot get
// surfaces here and end the load with their exception. The file is written
// to a scratch folder mounted in the file system; the first byte chooses
// the load mode.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/model/file3da.h"
#include "fuzz/fuzz_scratch.h"
#include "shared/log/engine_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = FuzzScratchFolder("model_load_fuzz");
  std::ofstream(folder + "/input.3da", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  CFile3DA model;
  try {
    model.Initialize("input.3da", size > 0 ? data[0] % 3 : 0, -1, nullptr, 0);
  } catch (const CEngineException&) {
  }
  return 0;
}
