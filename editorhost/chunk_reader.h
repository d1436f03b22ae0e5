// Bounded reads of the test editor's level file: records read within their
// chunk, chunk headers checked against the enclosing end.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "shared/file/file.h"

namespace editorhost {

// Reads within [position, end): throws a host error past the end.
struct Reader {
  fs::file& file;
  int end;

  void Need(int count) {
    if (count < 0 || file.Tell() + count > end) throw std::runtime_error("record runs past its chunk");
  }
  uint8_t U8() {
    Need(1);
    uint8_t b = 0;
    file.Read(&b, 1);
    return b;
  }
  uint32_t U32() {
    Need(4);
    uint8_t b[4];
    file.Read(b, 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  float Float() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  std::string Text() {
    Need(2);
    uint8_t b[2];
    file.Read(b, 2);
    const int length = b[0] | (b[1] << 8);
    Need(length);
    std::string text(length, '\0');
    if (length) file.Read(&text[0], length);
    return text;
  }
};

// Reads a chunk header at the current position; the payload must end
// within `end`. Returns false (with `error`) otherwise.
inline bool ReadHeader(fs::file& file, int end, uint16_t* id, int* size, std::string* error) {
  const int start = file.Tell();
  if (start + 6 > end) {
    *error = "truncated chunk header at " + std::to_string(start);
    return false;
  }
  const uint32_t raw = ChunkLoadHeader(&file, id);
  if (raw > static_cast<uint32_t>(INT_MAX) || static_cast<int64_t>(start) + 6 + raw > end) {
    *error = "chunk " + std::to_string(*id) + " at " + std::to_string(start) + " has a bad size " +
             std::to_string(raw);
    return false;
  }
  *size = static_cast<int>(raw);
  return true;
}

}  // namespace editorhost
