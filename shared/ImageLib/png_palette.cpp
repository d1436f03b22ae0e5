// The palette of a PNG file, read from its PLTE chunk.
#include <cstdint>
#include <cstring>
#include <memory>

#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/image_palette.h"

namespace {

uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

// Chunks are walked from behind the signature; a chunk reaching past the
// file, or a PLTE of more than 65535 entries, ends the walk with null.
CImagePalette* CImageLib::ReadPngPalette(fs::file& file, int length) {
  const int64_t end = length;
  int64_t position = 8;
  file.Seek(8, 0);
  do {
    if (position + 8 > end) return nullptr;
    uint8_t head[8];
    file.Read(head, 8);
    const uint32_t size = BE32(head);
    const int64_t data = position + 8;
    if (std::memcmp(head + 4, "PLTE", 4) == 0) {
      const uint32_t count = size / 3;
      if (data + size > end || count > 0xFFFF) return nullptr;
      auto palette = std::make_unique<CImagePalette>();
      palette->Create(count, 24);
      if (count) file.Read(palette->entries, static_cast<int>(count * 3));
      return palette.release();
    }
    position = data + int64_t(size) + 4;
    if (position > end) return nullptr;
    file.Seek(static_cast<int>(position), 0);
  } while (position < end - 1);
  return nullptr;
}

CImagePalette* CImageLib::LoadPalette(const char* path) {
  if (!path) return nullptr;
  fs::file file;
  try {
    file.Open(path, 0);
    const int length = file.GetLength();
    if (DetectFormat(file, length) != IMAGE_FILE_PNG) return nullptr;
    return ReadPngPalette(file, length);
  } catch (const fs::file_exception&) {
    return nullptr;
  }
}
