// Float colour channels packed into 32-bit colours.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d9/d3d9.h"

// value x 255 truncated toward zero, kept to its low 8 bits (1.5 gives 126,
// -0.1 gives 231); a non-finite value gives 0.
inline DWORD ColorChannelByte(float value) {
  // The cast truncates toward zero as trunc does; NaN and the far range
  // take the full path.
  const double product = static_cast<double>(value) * 255.0;
  if (product > -9.0e18 && product < 9.0e18) return static_cast<DWORD>(static_cast<int64_t>(product)) & 0xFF;
  const double scaled = std::trunc(product);
  if (!std::isfinite(scaled)) return 0;
  // Within the int64 range the cast keeps the same low 8 bits as the fmod.
  if (std::fabs(scaled) < 9.0e18) return static_cast<DWORD>(static_cast<int64_t>(scaled)) & 0xFF;
  return static_cast<DWORD>(static_cast<int64_t>(std::fmod(scaled, 256.0))) & 0xFF;
}

// A<<24 | R<<16 | G<<8 | B.
inline D3DCOLOR PackColorARGB(float r, float g, float b, float a) {
  return (ColorChannelByte(a) << 24) | (ColorChannelByte(r) << 16) | (ColorChannelByte(g) << 8) |
         ColorChannelByte(b);
}
