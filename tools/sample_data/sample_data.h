// The generated files of the viewer's sample data: each is a path under the
// data folder and its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SampleFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

std::vector<SampleFile> SampleModels();
std::vector<SampleFile> SampleTextures();
std::vector<SampleFile> SampleMaterials();
