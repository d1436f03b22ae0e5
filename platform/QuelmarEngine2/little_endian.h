// Little-endian numbers on fs::file (whose exceptions pass through).
#pragma once

#include <cstdint>
#include <cstring>

#include "shared/file/file.h"

namespace quelmar {

// Writes the least significant byte first, whatever the host's byte order. For example, 0x11223344
// goes out as 44 33 22 11.
inline void WriteU32(fs::file& file, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  file.Write(bytes, 4);
}

inline void WriteFloat(fs::file& file, float value) {
  uint32_t bits;
  // Copies the float's bit pattern unchanged, with no numeric conversion, so ReadFloat returns the
  // same bits.
  std::memcpy(&bits, &value, 4);
  WriteU32(file, bits);
}

inline uint32_t ReadU32(fs::file& file) {
  uint8_t b[4];
  file.Read(b, 4);
  // b[3] is widened to uint32_t before the 24-bit shift. As an int, a byte of 0x80 or more would
  // shift into the sign bit.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline float ReadFloat(fs::file& file) {
  const uint32_t bits = ReadU32(file);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace quelmar
