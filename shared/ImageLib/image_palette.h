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

  // Frees the old entries; `count` zeroed entries of bits / 8 bytes, or an
  // empty palette (count and bits 0) for count 0 or fewer than 8 bits.
  void Create(unsigned count, unsigned bits);
  // Copies bits / 8 bytes into entry `index`; nothing out of range or null.
  void SetEntry(unsigned index, const uint8_t* source);
  // The entry's bytes, or null out of range.
  const uint8_t* GetEntry(unsigned index) const;
  // The entry nearest to `colour` (bits / 8 bytes) by the sum of byte
  // differences; an exact match at once, 0 when none is nearer than 1024;
  // -1 without entries or colour.
  int FindColor(const uint8_t* colour) const;

  uint8_t* entries = nullptr;  // new[] array, owned
  uint16_t count = 0;
  uint16_t bits = 24;
};
