// Builds model-image bytes holding track records and keys, laid out as the
// 3DA files store them (packed, little-endian, offsets from the image start).
// Used by the track tests and benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/base/byte_view.h"

class TrackImage {
 public:
  // One stored key: its time and the floats after it, in stored order.
  struct Key {
    int32_t time;
    std::vector<float> fields;
  };

  // An odd first byte keeps every record and key unaligned.
  TrackImage() : bytes_(1, 0xAB) {}

  static Key Tcb1(int32_t time, float value, float tension = 0, float continuity = 0, float bias = 0) {
    return {time, {tension, continuity, bias, 0, 0, value, 0, 0}};
  }
  static Key Tcb3(int32_t time, float x, float y, float z, float tension = 0) {
    return {time, {tension, 0, 0, 0, 0, x, y, z, 0, 0, 0, 0, 0, 0}};
  }
  static Key Tcb4(int32_t time, const float (&q)[4]) {
    return {time, {0, 0, 0, 0, 0, q[0], q[1], q[2], q[3], 9, 9, 9, 9, 9, 9, 9, 9}};
  }
  static Key Plain(int32_t time, std::initializer_list<float> fields) { return {time, fields}; }

  // Appends the keys, then a record of `dimension` value floats pointing at
  // them; returns the record's offset. keyCount 0 means keys.size().
  uint32_t AddTrack(uint32_t type, int dimension, const std::vector<Key>& keys, uint32_t keyCount = 0) {
    const uint32_t keysOffset = Size();
    for (const Key& k : keys) {
      I32(k.time);
      for (float f : k.fields) F32(f);
    }
    return AddRecord(type, dimension, keyCount ? keyCount : static_cast<uint32_t>(keys.size()), keysOffset);
  }

  uint32_t AddRecord(uint32_t type, int dimension, uint32_t keyCount, uint32_t keysOffset) {
    const uint32_t at = Size();
    U32(0xDEADBEEF);  // class pointer, ignored
    bytes_.push_back(0);
    U32(keyCount);
    U32(type);
    U32(keysOffset);
    for (int c = 0; c < dimension; ++c) F32(-7.0f);  // stale value, replaced on decoding
    return at;
  }

  uint32_t AddEuler(const uint32_t (&angles)[3], const uint32_t (&axes)[3]) {
    const uint32_t at = Size();
    U32(0);
    bytes_.push_back(0);
    U32(1);
    U32(4);
    for (int i = 13; i < 16; ++i) bytes_.push_back(0);
    for (uint32_t a : angles) U32(a);
    for (uint32_t a : axes) U32(a);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f}) F32(f);
    return at;
  }

  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  void PatchU32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  ByteView View() const { return ByteView(bytes_.data(), bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};
