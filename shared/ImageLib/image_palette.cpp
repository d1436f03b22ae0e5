/*
 * Palette entries live in one flat array of count times bits / 8 bytes; each accessor checks the
 * array against null and the index against count.
 */
#include "shared/ImageLib/image_palette.h"

#include <cstdlib>
#include <cstring>

void CImagePalette::Create(unsigned newCount, unsigned newBits) {
  delete[] entries;
  entries = nullptr;
  // A count or bit size above 65535 would not fit the 16-bit fields, so the palette is left empty.
  if (newCount == 0 || newCount > 0xFFFF || newBits < 8 || newBits > 0xFFFF) {
    count = 0;
    bits = 0;
    return;
  }
  // Bits are rounded down to whole bytes: 25 bits give 3-byte entries.
  entries = new uint8_t[size_t(newCount) * (newBits / 8)]();
  count = static_cast<uint16_t>(newCount);
  bits = static_cast<uint16_t>(newBits);
}

void CImagePalette::SetEntry(unsigned index, const uint8_t* source) {
  if (!entries || !source || index >= count) return;
  std::memcpy(entries + size_t(index) * (bits / 8), source, bits / 8);
}

const uint8_t* CImagePalette::GetEntry(unsigned index) const {
  if (!entries || index >= count) return nullptr;
  return entries + size_t(index) * (bits / 8);
}

int CImagePalette::FindColor(const uint8_t* colour) const {
  if (!entries || !colour || count == 0) return -1;
  const unsigned size = bits / 8;
  unsigned best = 1024;
  int result = 0;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* entry = entries + size_t(i) * size;
    unsigned sum = 0;
    for (unsigned k = 0; k < size; ++k) sum += static_cast<unsigned>(std::abs(int(entry[k]) - int(colour[k])));
    // Ties keep the earlier entry; best starts at 1024, so only sums below it are taken.
    if (sum >= best) continue;
    if (sum == 0) return static_cast<int>(i);
    best = sum;
    result = static_cast<int>(i);
  }
  return result;
}
