// A colour palette of an indexed image: `count` entries of `bits` / 8
// bytes each (24 bits: R, G, B).
#pragma once

#include <cstdint>

class CImagePalette {
 public:
  CImagePalette() = default;
  ~CImagePalette() { delete[] entries; }
  CImagePalette(const CImagePalette&) = delete;
  CImagePalette& operator=(const CImagePalette&) = delete;

  uint8_t* entries = nullptr;  // new[] array, owned
  uint16_t count = 0;
  uint16_t bits = 24;
};
