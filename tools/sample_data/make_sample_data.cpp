// Writes the sample models, textures and model materials into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sample_data.h"

// Gathers the generated models, then textures, then materials into one list and writes each file's
// bytes under the folder named by the sole argument, making parent folders as needed. It exits
// with 2 on a wrong argument count, 1 at the first file it cannot write, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_data <data folder>\n");
    return 2;
  }
  std::vector<SampleFile> files = SampleModels();
  for (SampleFile& f : SampleTextures()) files.push_back(std::move(f));
  for (SampleFile& f : SampleMaterials()) files.push_back(std::move(f));
  for (const SampleFile& f : files) {
    const std::filesystem::path path = std::filesystem::path(argv[1]) / f.path;
    std::error_code error;
    // The error code is ignored: a folder that could not be made shows up as a failed open or
    // write below.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    // Closing before the check means a failure while flushing also sets the stream's error state
    // and is reported.
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_sample_data: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
