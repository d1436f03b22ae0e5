// The engine's DXT container: kind, size, then each level's size and bytes.
#include <algorithm>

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
  auto image = std::make_unique<CRawImage>();
  if (!image->Create(format, width, height, 1, true, false)) return nullptr;
  // The file's chain runs down to 1x1; read only the levels the image has.
  for (unsigned level = 0; level < image->mipCount; ++level) {
    source.Skip(4);
    uint64_t size = source.ReadU32();
    uint64_t used = std::min(size, image->GetLevelSize(level));
    source.Read(image->levels[0][level], used);
    source.Skip(size - used);
  }
  return image;
}
