// The old lightmap file of a partial terrain run: arbitrary image bytes
// against the size the run asks for (two leading bytes give width and
// height, 1 to 32).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/raylet/terrain_lightmap_gen.h"
#include "shared/ImageLib/image_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = 1 + data[0] % 32, height = 1 + data[1] % 32;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  CMemoryImageSource source(data + 2, size - 2);
  Raylet::CLightMapTerrGen::ReadOldLightmap(source, width, height, rgb.data());
  return 0;
}
