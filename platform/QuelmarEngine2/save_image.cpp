// The engine library's image writer: an uncompressed top-down TGA (type 2).
// R8G8B8 is written as 24-bit, A8R8G8B8 and X8R8G8B8 as 32-bit, L8 as 8-bit;
// any other format through a copy converted to A8R8G8B8. Only level 0 (the
// first slice of the first face) is written.
#include <cstring>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/filesystem/filesystem.h"
#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/raw_image.h"

namespace {

constexpr unsigned kMaxTgaSide = 65535;

bool WriteAll(int handle, const void* data, uint64_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size) {
    int chunk = size > (1u << 30) ? (1 << 30) : int(size);
    if (FS_write(handle, p, chunk) != chunk) return false;
    p += chunk;
    size -= uint64_t(chunk);
  }
  return true;
}

bool WriteTga(const char* path, unsigned width, unsigned height, unsigned bits, uint8_t alphaBits,
              const uint8_t* pixels) {
  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  header[12] = uint8_t(width), header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height), header[15] = uint8_t(height >> 8);
  header[16] = uint8_t(bits);
  header[17] = uint8_t(0x20 | alphaBits);  // top row first
  int handle = FS_open(path, 1);
  if (!handle) return false;
  const bool written = WriteAll(handle, header, sizeof header) &&
                       WriteAll(handle, pixels, uint64_t(width) * height * (bits / 8));
  const bool closed = FS_close(handle);
  return written && closed;
}

}  // namespace

bool SaveImage(CRawImage* image, const char* path) {
  if (!image || !path || !image->levels[0][0]) return false;
  unsigned width = image->width, height = image->height;
  if (width == 0 || height == 0 || width > kMaxTgaSide || height > kMaxTgaSide) return false;
  switch (image->format) {
    case IMG_R8G8B8:
      return WriteTga(path, width, height, 24, 0, image->levels[0][0]);
    case IMG_A8R8G8B8:
      return WriteTga(path, width, height, 32, 8, image->levels[0][0]);
    case IMG_X8R8G8B8:
      return WriteTga(path, width, height, 32, 0, image->levels[0][0]);
    case IMG_L8:
      return WriteTga(path, width, height, 8, 0, image->levels[0][0]);
    default:
      break;
  }
  // Level 0 of the first face alone, converted; refused before copying when
  // the converted level would pass the size bound.
  if (!Image_SizeAllowed(IMG_A8R8G8B8, width, height, 1, false, false)) return false;
  CRawImage copy;
  if (!copy.Create(image->format, width, height, 1, false, false)) return false;
  std::memcpy(copy.levels[0][0], image->levels[0][0], copy.GetLevelSize(0));
  if (!copy.ConvertTo(IMG_A8R8G8B8)) return false;
  return WriteTga(path, width, height, 32, 8, copy.levels[0][0]);
}
