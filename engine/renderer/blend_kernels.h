// Two-bone vertex blending over a palette of row-vector matrices: the scalar
// loops and their SSE forms, which give the same results up to rounding.
//
// A blend record is 12 bytes: bytes 0 and 1 the bone indices i and j, bytes
// 4-5 and 6-7 the weights a and b (unsigned little-endian, 32768 = 1.0, not
// normalised). B = a·P[i] + b·P[j] over the 3x3 part and the translation;
// position' = (x, y, z, 1) × B, normal' = (x, y, z, 0) × B. Positions and
// normals are three floats per vertex. A bone index at or beyond
// `paletteCount` contributes nothing; no kernel reads outside the palette.
// Palette matrices are read unaligned.
#pragma once

#include <cstdint>

#include "shared/math/matrix4.h"

enum { r_BLEND_RECORD_SIZE = 12 };

void BlendPositionsNormals(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                           float* dstPositions, const float* srcNormals, float* dstNormals, unsigned count,
                           unsigned paletteCount);
void BlendPositions(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                    float* dstPositions, unsigned count, unsigned paletteCount);

void BlendPositionsNormalsSSE(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                              float* dstPositions, const float* srcNormals, float* dstNormals, unsigned count,
                              unsigned paletteCount);
void BlendPositionsSSE(const Matrix4* palette, const uint8_t* blendRecords, const float* srcPositions,
                       float* dstPositions, unsigned count, unsigned paletteCount);

// The blended rows 0-3 (columns 0-2) of one record, scalar; also used by the
// software expansion.
struct SBlendMatrix {
  float r[4][3];
};
void BlendMatrixOf(const Matrix4* palette, unsigned paletteCount, const uint8_t* record, SBlendMatrix* out);
inline void BlendPoint(const SBlendMatrix& b, const float* in, float* out) {
  for (int c = 0; c < 3; ++c) out[c] = in[0] * b.r[0][c] + in[1] * b.r[1][c] + in[2] * b.r[2][c] + b.r[3][c];
}
inline void BlendVector(const SBlendMatrix& b, const float* in, float* out) {
  for (int c = 0; c < 3; ++c) out[c] = in[0] * b.r[0][c] + in[1] * b.r[1][c] + in[2] * b.r[2][c];
}
