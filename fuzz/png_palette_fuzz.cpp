// PNG palettes: arbitrary bytes behind a PNG signature, read back through
// the file system as the terrain-type mode reads them.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_scratch.h"

#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/image_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    FS_init();
    return FuzzScratchFolder("png_palette_fuzz") + "/input.png";
  }();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("\x89PNG\r\n\x1a\n", 8);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::unique_ptr<CImagePalette> palette(CImageLib::LoadPalette("input.png"));
  if (palette && palette->count) {
    const uint8_t grey[3] = {128, 128, 128};
    if (palette->FindColor(grey) < 0) __builtin_trap();
  }
  return 0;
}
