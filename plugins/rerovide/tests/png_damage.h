// Damaged copies of a good PNG, as a disk error or a cut download leaves
// them, for the tests of pictures that must not load.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testing_rerovide {

inline uint32_t Crc32(const std::string& bytes, size_t at, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = at; i < at + count; ++i) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes the chunk's CRC again after its type or data changed; `type` is
// where its four type letters start.
inline void FixChunkCrc(std::string& png, size_t type) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
  const uint32_t length = byte(type - 4) << 24 | byte(type - 3) << 16 | byte(type - 2) << 8 | byte(type - 1);
  const uint32_t crc = Crc32(png, type, 4 + length);
  for (int i = 0; i < 4; ++i) png[type + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
}

// Where the type of the first image data chunk (IDAT) with at least two
// bytes starts; a PNG without one fails the test (npos), as a damage made
// there would leave nothing to damage.
inline size_t ImageDataChunk(const std::string& png) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint64_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (png.compare(at + 4, 4, "IDAT") == 0 && length >= 2 && at + 12 + length <= png.size()) return at + 4;
    at += 12 + length;
  }
  ADD_FAILURE() << "the PNG (" << png.size() << " bytes) holds no image data to damage";
  return std::string::npos;
}

// The image data no longer starts as zlib data; every CRC still holds.
inline std::string NotZlibPng(std::string png) {
  const size_t idat = ImageDataChunk(png);
  if (idat == std::string::npos) return std::string();
  png[idat + 4] = 0;
  png[idat + 5] = 0;
  FixChunkCrc(png, idat);
  return png;
}

// The file ends two bytes into the image data.
inline std::string CutInImageDataPng(std::string png) {
  const size_t idat = ImageDataChunk(png);
  if (idat == std::string::npos) return std::string();
  png.resize(idat + 4 + 2);
  return png;
}

}  // namespace testing_rerovide
