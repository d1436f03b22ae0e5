/*
 * Shrinks and tests lightmap patches and packs them into banks. Place takes a spot from the packer
 * and only records it; WriteTexels then copies the patch image into the bank's texel array; Close
 * ends packing for good.
 */
#include "engine/renderer/lmap/lightmap_bank.h"

#include <algorithm>
#include <cstring>

void SLightmapPatch::Halve() {
  const uint32_t w = std::max<uint32_t>(1, width / 2);
  const uint32_t h = std::max<uint32_t>(1, height / 2);
  const auto at = [this](uint32_t x, uint32_t y) {
    // Coordinates clamp to the last column and row: width 1 reads column 0 twice, and width 5
    // halves to 2 and leaves column 4 out.
    return texels + (static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 3;
  };
  // In place: texel (x, y) goes to y w + x, before every source texel still
  // to be read (those start at (2x', 2y') in the wider rows).
  uint8_t* dst = texels;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* a = at(2 * x, 2 * y);
      const uint8_t* b = at(2 * x + 1, 2 * y);
      const uint8_t* c = at(2 * x, 2 * y + 1);
      const uint8_t* d = at(2 * x + 1, 2 * y + 1);
      uint8_t texel[3];
      // The sums reach at most 1020 and are held in int; the division truncates.
      for (int ch = 0; ch < 3; ++ch) texel[ch] = static_cast<uint8_t>((a[ch] + b[ch] + c[ch] + d[ch]) / 4);
      std::memcpy(dst, texel, 3);
      dst += 3;
    }
  }
  width = w;
  height = h;
}

bool SLightmapPatch::IsUniform() const {
  if (width <= 2 || height <= 2) return true;
  // The first inner row is one colour, and every other inner row equals it.
  const uint8_t* first = texels + (static_cast<size_t>(width) + 1) * 3;
  const size_t inner = (static_cast<size_t>(width) - 2) * 3;
  for (size_t i = 3; i < inner; ++i)
    if (first[i] != first[i - 3]) return false;
  for (uint32_t y = 2; y + 1 < height; ++y)
    if (std::memcmp(first + static_cast<size_t>(y - 1) * width * 3, first, inner) != 0) return false;
  return true;
}

void SLightmapPatch::TakeColour() {
  std::memcpy(colour, texels + (width >= 2 && height >= 2 ? (static_cast<size_t>(width) + 1) * 3 : 0), 3);
}

void SLightmapPatch::MakeSingleTexel() {
  width = 1;
  // Only the size changes; the texel bytes are left as they are.
  height = 1;
}

SLightmapBank::SLightmapBank(int bankId) : id(bankId), packer(width, height) {
  texels.assign(static_cast<size_t>(width) * height * 3, 0);
}

bool SLightmapBank::Place(SLightmapPatch& patch) {
  // Checked before the packer, so a full bank or an oversize request never reaches it.
  if (full || patch.width > static_cast<uint32_t>(width) || patch.height > static_cast<uint32_t>(height))
    return false;
  int x;
  int y;
  if (!packer.Insert(static_cast<int>(patch.width), static_cast<int>(patch.height), &x, &y)) return false;
  patch.x = x;
  patch.y = y;
  patch.bank = id;
  dirty = true;
  return true;
}

void SLightmapBank::WriteTexels(int x, int y, uint32_t imageWidth, uint32_t imageHeight, const uint8_t* image) {
  const size_t row = static_cast<size_t>(imageWidth) * 3;
  // Steps one bank row, width × 3 bytes, for each image row.
  uint8_t* to = texels.data() + (static_cast<size_t>(y) * width + x) * 3;
  for (uint32_t r = 0; r < imageHeight; ++r, to += static_cast<size_t>(width) * 3) std::memcpy(to, image + r * row, row);
}

void SLightmapBank::Close() {
  full = true;
  // From now on Place refuses because full is set.
  packer.Clear();
}
