// Picture files a user may pick that the image library does not decode:
// cut short, with a bad checksum, of a bit depth or width PNG does not
// allow, and grey with alpha where a grey brush is expected.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_landrik {

inline void PutBigEndian(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline void PutChunk(std::string& out, const char* type, const std::string& data, bool badChecksum = false) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  PutBigEndian(out, static_cast<uint32_t>(crc ^ (badChecksum ? 1u : 0u)));
}

// A PNG of `rows` (each `rowBytes` long, filter byte added here) under an
// IHDR of the given width, height, depth and colour type.
inline std::string PngFile(uint32_t width, uint32_t height, int depth, int colourType, unsigned rowBytes,
                           bool badDataChecksum = false) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += static_cast<char>(depth);
  header += static_cast<char>(colourType);
  header += std::string(3, '\0');
  PutChunk(out, "IHDR", header);
  std::string raw;
  for (uint32_t r = 0; r < height; ++r) raw += '\0' + std::string(rowBytes, '\xC8');
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(size);
  PutChunk(out, "IDAT", packed, badDataChecksum);
  PutChunk(out, "IEND", "");
  return out;
}

struct DamagedPicture {
  const char* name;
  std::string bytes;
};

inline std::vector<DamagedPicture> DamagedPictures() {
  const std::string good = PngFile(4, 4, 8, 0, 4);
  return {
      {"cut short", good.substr(0, good.size() / 2)}, {"bad data checksum", PngFile(4, 4, 8, 0, 4, true)},
      {"bit depth 7", PngFile(4, 4, 7, 0, 4)},        {"width 0", PngFile(0, 4, 8, 0, 0)},
      {"grey with alpha", PngFile(4, 4, 8, 4, 8)},
  };
}

}  // namespace testing_landrik
