// Little-endian reads bounded by a chunk's payload: a read that would cross
// the end reads nothing and answers false.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "shared/file/file.h"

namespace fs {

class ChunkReader {
 public:
  // Reads [file position, file position + size).
  // Never past the file's own end.
  ChunkReader(fs::file& file, int size) : m_file(file) {
    const int64_t end = static_cast<int64_t>(file.Tell()) + (size > 0 ? size : 0);
    const int length = file.GetLength();
    m_end = static_cast<int>(end < length ? end : length);
  }
  // A sub-range of `size` bytes of this reader, or of what is left.
  ChunkReader Sub(int size) const { return ChunkReader(m_file, size < Remaining() ? size : Remaining()); }

  fs::file& File() const { return m_file; }
  int End() const { return m_end; }
  int Remaining() const {
    const int left = m_end - m_file.Tell();
    return left > 0 ? left : 0;
  }

  bool Bytes(void* out, int count) {
    if (count < 0 || count > Remaining()) return false;
    if (count) m_file.Read(out, count);
    return true;
  }
  bool Skip(int count) {
    if (count < 0 || count > Remaining()) return false;
    m_file.Seek(count, 1);
    return true;
  }
  bool U8(uint8_t* out) { return Bytes(out, 1); }
  bool U16(uint16_t* out) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(uint32_t* out) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *out = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool I32(int* out) {
    uint32_t bits;
    if (!U32(&bits)) return false;
    *out = static_cast<int>(bits);
    return true;
  }
  bool F32(float* out) {
    uint32_t bits;
    if (!U32(&bits)) return false;
    std::memcpy(out, &bits, 4);
    return true;
  }
  // A u16-length string: keeps at most capacity - 1 bytes and skips the rest;
  // false (nothing kept) when the length runs past the end.
  bool String(std::string* out, int capacity) {
    uint16_t length;
    if (!U16(&length) || length > Remaining()) return false;
    const int kept = length < capacity - 1 ? length : capacity - 1;
    out->assign(static_cast<size_t>(kept), '\0');
    if (kept) m_file.Read(&(*out)[0], kept);
    m_file.Seek(length - kept, 1);
    return true;
  }
  // Puts the file at the end of the range.
  void Finish() { m_file.Seek(m_end, 0); }

 private:
  fs::file& m_file;
  int m_end;
};

}  // namespace fs
