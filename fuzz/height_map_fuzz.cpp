// Height-map files of the test editor: decoding, and a written copy of what
// decodes reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editorhost/host_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  editorhost::HeightMap map;
  std::string error;
  if (!editorhost::DecodeHeightMap(data, size, &map, &error)) return 0;
  const std::vector<uint8_t> again = editorhost::EncodeHeightMap(map.heights.data(), map.width, map.height);
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
  return 0;
}
