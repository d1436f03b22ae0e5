// Per-pixel helpers shared by the general pixel stage and the specialised
// span routines, so that both compute every pixel alike.
#pragma once

#include <cstdint>

#include "platform/d3d9soft/pipeline.h"

namespace d3d9soft {

inline float Clamp01(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }

inline uint32_t Quantize(float v, uint32_t max) {
  return static_cast<uint32_t>(Clamp01(v) * static_cast<float>(max) + 0.5f);
}

inline bool Compare(DWORD func, int64_t value, int64_t reference) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return value < reference;
    case D3DCMP_EQUAL: return value == reference;
    case D3DCMP_LESSEQUAL: return value <= reference;
    case D3DCMP_GREATER: return value > reference;
    case D3DCMP_NOTEQUAL: return value != reference;
    case D3DCMP_GREATEREQUAL: return value >= reference;
    default: return true;
  }
}

inline BYTE* PixelAt(d3d9record::PixelStore& store, int x, int y) {
  return store.bytes.data() + static_cast<size_t>(y) * store.rowPitch +
         static_cast<size_t>(x) * (store.info.bitsPerPixel / 8);
}

inline uint32_t Get(const BYTE* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

inline void Put(BYTE* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Depth as the integer the format stores, and where it sits.
struct DepthCode {
  uint32_t max;
  int bytes;
  int shift;
};

inline DepthCode CodeOf(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16: return {0xFFFFu, 2, 0};
    case D3DFMT_D32: return {0xFFFFFFFFu, 4, 0};
    default: return {0xFFFFFFu, 4, 8};  // D24S8, D24X8
  }
}

// Grows with z.
inline uint32_t DepthValue(double z, uint32_t max) {
  const double clamped = z > 0.0 ? (z < 1.0 ? z : 1.0) : 0.0;
  return static_cast<uint32_t>(clamped * max + 0.5);
}

// The depth test at (x, y) for depth z, without writing; true without a
// depth buffer.
inline bool DepthPasses(const PixelState& state, const DepthCode& code, int x, int y, float z) {
  if (!state.zTest) return true;
  const uint32_t stored = Get(PixelAt(*state.depth, x, y), code.bytes);
  return Compare(state.zFunc, DepthValue(z, code.max), code.shift ? stored >> code.shift : stored);
}

}  // namespace d3d9soft
