/*
 * Bounds-checked reading over a length and a cursor: every read or skip first checks the remaining
 * bytes, then the subclass's ReadAt copies the range.
 */
#include "shared/ImageLib/image_source.h"

#include <algorithm>
#include <cstring>

void CImageSource::Require(uint64_t size) const {
  if (size > Remaining()) throw fs::file_exception(1);
}

void CImageSource::Read(void* buffer, uint64_t size) {
  Require(size);
  if (size) ReadAt(position_, buffer, size);
  position_ += size;
}

void CImageSource::Skip(uint64_t size) {
  Require(size);
  position_ += size;
}

void CImageSource::Rewind() { position_ = 0; }

uint32_t CImageSource::ReadU32() {
  uint8_t bytes[4];
  Read(bytes, 4);
  return Image_LE32(bytes);
}

// A memory source hands back a pointer into its own buffer without copying; a file source fills
// `storage`, which must outlive the returned pointer.
const uint8_t* CImageSource::ReadView(uint64_t size, std::vector<uint8_t>& storage) {
  Require(size);
  if (const uint8_t* memory = MemoryAt(position_)) {
    position_ += size;
    return memory;
  }
  storage.resize(size);
  Read(storage.data(), size);
  return storage.data();
}

void CMemoryImageSource::ReadAt(uint64_t position, void* buffer, uint64_t size) {
  std::memcpy(buffer, data_ + position, size);
}
