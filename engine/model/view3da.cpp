/*
 * Implements the bounded reads of View3DA. The constructor decides once whether the whole element
 * range fits in the shared bytes, clamped to limit. Data checks that flag and throws the engine
 * exception when it fails. Field then checks the element and field against the view and throws
 * std::out_of_range when either falls outside. U8, U16, U32 and F32 build little-endian values
 * from the bytes Field returns. An empty view passes null through every step, so each of its reads
 * gives 0.
 */
#include "engine/model/view3da.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "shared/log/engine_exception.h"

View3DA::View3DA(Bytes3DA bytes, uint64_t offset, uint32_t elementSize, uint32_t count, uint64_t limit,
                 const char* name)
    : bytes_(std::move(bytes)),
      offset_(static_cast<uint32_t>(offset)),
      elementSize_(elementSize),
      count_(count),
      name_(name ? name : "") {
  // Bytes past the buffer never count, even when limit is larger. With no bytes the size is 0 and
  // inRange_ ends false.
  const uint64_t size = bytes_ ? std::min<uint64_t>(limit, bytes_->size()) : 0;
  // Sizes and counts are 32-bit, so the product fits in 64 bits.
  const uint64_t length = uint64_t{elementSize} * count;
  // Comparing against size - offset rather than adding offset + length cannot overflow. For
  // example, size 100, offset 90 and 4 elements of 4 bytes need 16 bytes, but only 10 remain, so
  // the view is out of range.
  inRange_ = bytes_ && offset <= size && length <= size - offset;
}

View3DA View3DA::Whole(Bytes3DA bytes, uint32_t elementSize, const char* name) {
  const size_t size = bytes ? bytes->size() : 0;
  // A zero element size gives no elements instead of dividing by zero. A trailing partial element
  // is dropped: 10 bytes of 4-byte elements give 2.
  const uint32_t count = elementSize ? static_cast<uint32_t>(size / elementSize) : 0;
  return View3DA(std::move(bytes), 0, elementSize, count, size, name);
}

const uint8_t* View3DA::Field(size_t element, size_t at, size_t width) const {
  const uint8_t* data = Data();
  if (!data) return nullptr;
  // at > elementSize_ is tested first, so elementSize_ - at cannot wrap.
  if (element >= count_ || at > elementSize_ || width > elementSize_ - at) {
    throw std::out_of_range("View3DA: element or field outside the view");
  }
  return data + element * elementSize_ + at;
}

const uint8_t* View3DA::Data() const {
  if (!bytes_) return nullptr;
  if (!inRange_) {
    const std::string text = std::string("CFile3DA::CreateSurfaces(..): vertex array out of range: ") + name_;
    throw CEngineException(text.c_str(), __FILE__, __LINE__);
  }
  return bytes_->data() + offset_;
}

uint8_t View3DA::U8(size_t element, size_t at) const {
  const uint8_t* p = Field(element, at, 1);
  return p ? p[0] : 0;
}

uint16_t View3DA::U16(size_t element, size_t at) const {
  const uint8_t* p = Field(element, at, 2);
  return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
}

uint32_t View3DA::U32(size_t element, size_t at) const {
  const uint8_t* p = Field(element, at, 4);
  if (!p) return 0;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float View3DA::F32(size_t element, size_t at) const {
  const uint32_t bits = U32(element, at);
  float value;
  // memcpy reinterprets the bits without a pointer cast.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
