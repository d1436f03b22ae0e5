// Little-endian writes of the test editor's files.
#pragma once

#include <cstdint>
#include <cstring>

#include "shared/file/file.h"

namespace editorhost {

inline void WriteU32(fs::file& file, uint32_t value) {
  // The bytes are taken by shifts, so the output does not depend on the host's byte order:
  // 0x01020304 is written as 04 03 02 01.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  file.Write(bytes, 4);
}

inline void WriteFloat(fs::file& file, float value) {
  uint32_t bits;
  // memcpy takes the float's raw bit pattern without breaking aliasing rules.
  std::memcpy(&bits, &value, 4);
  WriteU32(file, bits);
}

}  // namespace editorhost
