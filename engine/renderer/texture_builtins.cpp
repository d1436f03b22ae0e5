// The manager's two built-in textures, made through fill callbacks: the red
// stand-in for missing images and the normalisation cube map.
#include <cmath>

#include "engine/renderer/texture_manager.h"

namespace {

// Fills a 16x16 image with opaque red, bytes stored blue, green, red, alpha, and uploads it
// through the manager passed as the callback argument. When the image cannot be created, the
// texture keeps whatever interface it had.
void FillDefaultTexture(CTexture* texture, void* manager) {
  CRawImage image;
  if (!image.Create(IMG_A8R8G8B8, 16, 16, 1, false, false)) return;
  uint8_t* p = image.levels[0][0];
  for (unsigned i = 0; i < 16 * 16; ++i, p += 4) {
    p[0] = 0;    // blue
    p[1] = 0;    // green
    p[2] = 255;  // red
    p[3] = 255;  // alpha
  }
  static_cast<CTextureManager*>(manager)->LoadAndConvert(texture, &image);
}

// -1 .. 1 to a byte: the low byte of trunc(x * 127 - 128).
uint8_t NormalByte(float x) { return uint8_t(int(x * 127.0f - 128.0f) & 0xFF); }

// Builds six 128x128 faces whose texels hold the unit direction from the cube centre through that
// texel, so a lookup with any vector returns it normalised. u and v run from -1 at column or row 0
// to 63/64 at 127.
void FillNormalizationCubemap(CTexture* texture, void* manager) {
  constexpr unsigned kSize = 128;
  CRawImage image;
  if (!image.Create(IMG_A8R8G8B8, kSize, kSize, 1, false, true)) return;
  for (unsigned face = 0; face < 6; ++face) {
    uint8_t* p = image.levels[face][0];
    for (unsigned r = 0; r < kSize; ++r) {
      for (unsigned c = 0; c < kSize; ++c, p += 4) {
        const float u = (float(c) - 64.0f) / 64.0f, v = (float(r) - 64.0f) / 64.0f;
        float x, y, z;
        switch (face) {
          case 0: x = 1, y = -v, z = -u; break;   // +X
          case 1: x = -1, y = -v, z = u; break;   // -X
          case 2: x = u, y = 1, z = v; break;     // +Y
          case 3: x = u, y = -1, z = -v; break;   // -Y
          case 4: x = u, y = -v, z = 1; break;    // +Z
          default: x = -u, y = -v, z = -1; break; // -Z
        }
        const float length = std::sqrt(x * x + y * y + z * z);
        // Direction z goes to the blue byte, y to green and x to red, and alpha is 0. NormalByte
        // maps 1 to 255, 0 to 128 and -1 to 1.
        p[0] = NormalByte(z / length);
        p[1] = NormalByte(y / length);
        p[2] = NormalByte(x / length);
        p[3] = 0;
      }
    }
  }
  static_cast<CTextureManager*>(manager)->LoadAndConvert(texture, &image);
}

}  // namespace

void CTextureManager::MakeBuiltIns() {
  m_pDefaultTexture = CreateDynamicTexture("DefaultTexture", FillDefaultTexture, this, true, TEXQ_DONT_CARE, 0,
                                           false);
  m_pNormalizationCubemap = CreateDynamicTexture("NormalizationCubemap", FillNormalizationCubemap, this, false,
                                                 TEXQ_HIGH, 0, false);
}
