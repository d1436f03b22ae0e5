// A bounded view of an array of fixed-size elements inside a block of bytes
// that the view shares: a model image, or storage a decoded mesh owns.
// Every read is a little-endian read through the view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using Bytes3DA = std::shared_ptr<const std::vector<uint8_t>>;

class View3DA {
 public:
  // An empty view: no bytes, no elements; every read gives 0.
  View3DA() = default;

  // A view of `count` elements of `elementSize` bytes at `offset`, within the
  // first `limit` bytes of `bytes` (at most their size). When the range does
  // not fit, the view keeps its place but refuses every read (InRange false).
  View3DA(Bytes3DA bytes, uint64_t offset, uint32_t elementSize, uint32_t count, uint64_t limit,
          const char* name = "");
  // A view of all of `bytes` as `count` elements of `elementSize` bytes.
  static View3DA Whole(Bytes3DA bytes, uint32_t elementSize, const char* name = "");

  bool Empty() const { return !bytes_; }
  bool InRange() const { return inRange_; }
  uint32_t Offset() const { return offset_; }
  uint32_t ElementSize() const { return elementSize_; }
  uint32_t Count() const { return count_; }
  const char* Name() const { return name_; }

  // Field `at` of element `element`. An empty view answers 0. A view out of
  // range throws CEngineException "CFile3DA::CreateSurfaces(..): vertex array
  // out of range: <name>"; an element or field outside the view throws
  // std::out_of_range.
  uint8_t U8(size_t element, size_t at = 0) const;
  // The first byte of element 0, for reading all Count() elements at once;
  // null for an empty view. Throws as the reads do for a view out of range.
  const uint8_t* Data() const;
  uint16_t U16(size_t element, size_t at = 0) const;
  uint32_t U32(size_t element, size_t at = 0) const;
  float F32(size_t element, size_t at = 0) const;

 private:
  // The first of `width` bytes of the field, null for an empty view.
  const uint8_t* Field(size_t element, size_t at, size_t width) const;

  Bytes3DA bytes_;
  uint32_t offset_ = 0;
  uint32_t elementSize_ = 0;
  uint32_t count_ = 0;
  bool inRange_ = true;
  const char* name_ = "";
};
