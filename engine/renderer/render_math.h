// Small helpers the renderer's device code shares: float render-state values
// as their bits, and matrix products in reading order.
#pragma once

#include <cstring>

#include "platform/d3d9/d3d9.h"
#include "shared/math/matrix4.h"

// The bits of a float, as render and sampler states take them.
inline DWORD FloatBits(float value) {
  DWORD bits;
  static_assert(sizeof bits == sizeof value, "render-state floats are 32-bit");
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// out := first x second (first applied first), general matrices. out may be
// an operand.
inline void Product(Matrix4* out, const Matrix4& first, const Matrix4& second) {
  MatrixMulTable[MATMUL_FULL_FULL](out, &second, &first);
}

inline Matrix4 Product(const Matrix4& first, const Matrix4& second) {
  Matrix4 out;
  Product(&out, first, second);
  return out;
}

// Gives the device a transform.
inline void SetDeviceTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state, const Matrix4& matrix) {
  D3DMATRIX m;
  static_assert(sizeof m.m == sizeof matrix.m, "4x4 floats");
  std::memcpy(m.m, matrix.m, sizeof m.m);
  device->SetTransform(state, &m);
}
