// Bounded little-endian reads from a block of outside bytes (a model image).
// Every read names its offset and is checked against the size; nothing is
// read through a cast of the bytes to a structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteView {
 public:
  ByteView(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  size_t size() const { return size_; }

  // True when [offset, offset + length) lies inside the block.
  bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

  // Checked reads: false, *out untouched, when the bytes are not all inside.
  bool ReadU32(uint64_t offset, uint32_t* out) const {
    if (!Has(offset, 4)) return false;
    *out = U32At(static_cast<size_t>(offset));
    return true;
  }

  // Unchecked reads, for offsets already covered by a Has() test.
  uint32_t U32At(size_t offset) const {
    const uint8_t* p = data_ + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  int32_t I32At(size_t offset) const { return static_cast<int32_t>(U32At(offset)); }
  float F32At(size_t offset) const {
    const uint32_t bits = U32At(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};
