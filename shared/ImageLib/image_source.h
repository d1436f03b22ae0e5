// The bytes an image loader reads: an open fs::file or a buffer in memory.
// Every read and skip is checked against the length; going past the end
// throws fs::file_exception code 1, as a short fs::file read does.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/file/file.h"

class CImageSource {
 public:
  virtual ~CImageSource() = default;

  uint64_t Length() const { return length_; }
  uint64_t Position() const { return position_; }
  uint64_t Remaining() const { return length_ - position_; }

  void Read(void* buffer, uint64_t size);
  void Skip(uint64_t size);
  void Rewind();
  uint32_t ReadU32();
  // The next `size` bytes: straight from memory, or read into `storage`.
  const uint8_t* ReadView(uint64_t size, std::vector<uint8_t>& storage);

 protected:
  explicit CImageSource(uint64_t length) : length_(length) {}
  // Called only with ranges inside the length.
  virtual void ReadAt(uint64_t position, void* buffer, uint64_t size) = 0;
  virtual const uint8_t* MemoryAt(uint64_t) { return nullptr; }

 private:
  void Require(uint64_t size) const;

  uint64_t length_;
  uint64_t position_ = 0;
};

class CMemoryImageSource : public CImageSource {
 public:
  CMemoryImageSource(const void* data, uint64_t size)
      : CImageSource(size), data_(static_cast<const uint8_t*>(data)) {}

 protected:
  void ReadAt(uint64_t position, void* buffer, uint64_t size) override;
  const uint8_t* MemoryAt(uint64_t position) override { return data_ + position; }

 private:
  const uint8_t* data_;
};

// Reads through an open file whose length the caller has taken.
class CFileImageSource : public CImageSource {
 public:
  CFileImageSource(fs::file& file, int length)
      : CImageSource(length < 0 ? 0 : uint64_t(length)), file_(file) {}

 protected:
  void ReadAt(uint64_t position, void* buffer, uint64_t size) override;

 private:
  fs::file& file_;
  uint64_t filePosition_ = UINT64_MAX;  // unknown: the first read seeks
};

inline uint16_t Image_LE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Image_LE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
