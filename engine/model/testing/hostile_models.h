// Models whose vertex counts once overflowed or aborted surface building,
// with the material and vertex shader files each names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostileModel {
  const char* what;
  uint32_t vertexCount;  // of its one sub-mesh, whose arrays are absent
  uint32_t instances;    // of its material's vertex shader; 0: no shader
  std::vector<uint8_t> file;
  std::string materialName;  // "hostile_<instances>.mat"
  std::string materialText;
  std::string shaderName;  // "hostile_<instances>.vsh"; empty without shader
  std::string shaderText;
};

// Past 16-bit indices with 64 instances (a 17 GB write into a 64 KB bank
// once), 0xFFFFFFFF vertices (an uncaught allocation failure once), and
// 65,536 vertices, as many as 16-bit indices address, with none of the
// arrays surfaces read (the file is padded with an unread array, so that the
// decoder takes the count).
std::vector<HostileModel> HostileModels();
