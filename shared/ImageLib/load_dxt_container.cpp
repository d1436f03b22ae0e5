// The engine's DXT container: kind, size, then each level's size and bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/image_loaders.h"

std::unique_ptr<CRawImage> Image_LoadDXTContainer(CImageSource& source) {
  uint8_t header[16];
  source.Read(header, sizeof header);
  uint32_t kind = Image_LE32(header + 4), width = Image_LE32(header + 8), height = Image_LE32(header + 12);
  ImageFormat format;
  switch (kind) {
    case 1:
    case 2:
      format = IMG_DXT1;
      break;
    case 3:
      format = IMG_DXT3;
      break;
    case 4:
      format = IMG_DXT5;
      break;
    default:
      return nullptr;
  }
  if (!Image_SizeAllowed(format, width, height, 1, true, false)) return nullptr;
  // The file's chain runs down to 1x1; only the levels the image has are read.
  // They are gathered first, so that a short file allocates no more than it holds.
  unsigned levels = Image_MipCount(width, height, 1, true);
  std::vector<std::vector<uint8_t>> data(levels);
  for (unsigned level = 0; level < levels; ++level) {
    source.Skip(4);
    uint64_t size = source.ReadU32();
    uint64_t used = Image_GetLevelSize(format, Image_GetLevelDim(format, width, level),
                                       Image_GetLevelDim(format, height, level));
    // A level shorter than its image is a short file.
    if (size < used || size > source.Remaining()) return nullptr;
    data[level].resize(used);
    source.Read(data[level].data(), used);
    source.Skip(size - used);
  }
  auto image = std::make_unique<CRawImage>();
  if (!image->Create(format, width, height, 1, true, false)) return nullptr;
  for (unsigned level = 0; level < levels; ++level)
    std::copy(data[level].begin(), data[level].end(), image->levels[0][level]);
  return image;
}
