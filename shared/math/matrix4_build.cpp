// Matrix construction, rotations, products through the table, and changes
// in the object's own frame.
#include <cmath>

#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace {

// The float nearest pi / 180.
constexpr float kDegToRad = 0.017453292f;

// Length of a row's first three elements; column 3 is left out.
float RowLength(const float* row) { return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]); }

}  // namespace

const Matrix4 IdentityMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

namespace {

// The left-handed rotation turning axis a towards axis b: rows a and b hold
// (.., c, .., s, ..) and (.., -s, .., c, ..). About Y: a = 2, b = 0; about Z:
// a = 0, b = 1.
Matrix4 PlaneRotation(float degrees, int a, int b) {
  // Example about Y (a = 2, b = 0) at 90 degrees: c is about 0 and s is 1. Row 2 becomes (1, 0, 0,
  // 0) and row 0 becomes (0, 0, -1, 0), so the z axis turns to x and x turns to -z.
  const float theta = degrees * kDegToRad;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  Matrix4 r = IdentityMatrix;
  r.m[a][a] = c;
  r.m[a][b] = s;
  r.m[b][a] = -s;
  r.m[b][b] = c;
  return r;
}

}  // namespace

void Matrix4::SetIdentity() { *this = IdentityMatrix; }

Matrix4* Matrix4::SetTranslation(const Vector3* t) { return SetTranslation(t->x, t->y, t->z); }

// Returns this so the call can be chained.
Matrix4* Matrix4::SetTranslation(float x, float y, float z) {
  *this = IdentityMatrix;
  m[3][0] = x;
  m[3][1] = y;
  m[3][2] = z;
  return this;
}

void Matrix4::SetScale(float s) {
  *this = IdentityMatrix;
  m[0][0] = s;
  m[1][1] = s;
  m[2][2] = s;
}

void Matrix4::Scale3x3(float s) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] *= s;
  }
}

void Matrix4::RotateY(float degrees) {
  const Matrix4 r = PlaneRotation(degrees, 2, 0);
  const Matrix4 self = *this;
  // The table takes (out, second, first), so this computes r × the old value: the rotation comes
  // before the existing transform and acts in the object's own frame.
  MatrixMulTable[MATMUL_AFFINE_AFFINE](this, &self, &r);
}

void Matrix4::RotateZ(float degrees) {
  const Matrix4 r = PlaneRotation(degrees, 0, 1);
  const Matrix4 self = *this;
  // AFFINE_FULL takes r as the affine first operand and lets the old value be any matrix.
  MatrixMulTable[MATMUL_AFFINE_FULL](this, &self, &r);
}

// The axis should have unit length. Example: 90 degrees about (0, 0, 1) gives c = 0, s = 1 and t =
// 1, so row 0 = (0, 1, 0) and row 1 = (-1, 0, 0): x turns to y.
void Matrix4::SetRotationAxis(float degrees, float x, float y, float z) {
  const float theta = degrees * kDegToRad;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  const float t = 1.0f - c;
  *this = {{{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0.0f},
            {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0.0f},
            {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// Row 2 is the normalised direction, row 0 the normalised cross product up × direction, row 1
// direction × row 0, and row 3 the position.
void Matrix4::LookAlong(const Vector3* position, const Vector3* direction, const Vector3* up) {
  Vector3 z = *direction;
  z.Normalize();
  Vector3 x = {up->y * z.z - up->z * z.y, up->z * z.x - up->x * z.z, up->x * z.y - up->y * z.x};
  x.Normalize();
  const Vector3 y = {z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
  *this = {{{x.x, x.y, x.z, 0.0f},
            {y.x, y.y, y.z, 0.0f},
            {z.x, z.y, z.z, 0.0f},
            {position->x, position->y, position->z, 1.0f}}};
}

void Matrix4::SetTranspose(const Matrix4* src) {
  // The copy lets src be this, as Transpose passes it.
  const Matrix4 s = *src;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m[r][c] = s.m[c][r];
  }
}

void Matrix4::Transpose() { SetTranspose(this); }

void Matrix4::Multiply(const Matrix4* other) {
  const Matrix4 self = *this;
  MatrixMulTable[MATMUL_AFFINE_AFFINE](this, &self, other);
}

void Matrix4::MultiplyFull(const Matrix4* other) {
  const Matrix4 self = *this;
  MatrixMulTable[MATMUL_AFFINE_FULL](this, &self, other);
}

void Matrix4::PostMultiply(const Matrix4* other) {
  const Matrix4 self = *this;
  // Called as (out, other, old), so this computes old × other: other acts after the existing
  // transform.
  MatrixMulTable[MATMUL_FULL_AFFINE](this, other, &self);
}

void Matrix4::Translate(const Vector3* v) { Translate(v->x, v->y, v->z); }

void Matrix4::Translate(float x, float y, float z) {
  // Adds x, y and z times rows 0-2 to the position, moving along the object's own axes. Example:
  // with row 0 = (0, 1, 0), Translate(1, 0, 0) adds 1 to m[3][1].
  for (int c = 0; c < 3; ++c) m[3][c] += x * m[0][c] + y * m[1][c] + z * m[2][c];
}

void Matrix4::TranslateFull(float x, float y, float z) {
  for (int c = 0; c < 4; ++c) m[3][c] += x * m[0][c] + y * m[1][c] + z * m[2][c];
}

void Matrix4::PreScale(const Vector3* v) { PreScale(v->x, v->y, v->z); }

void Matrix4::PreScale(float sx, float sy, float sz) {
  const float s[3] = {sx, sy, sz};
  for (int r = 0; r < 3; ++r) {
    // Equals diag(sx, sy, sz) × this: a scale in the object's frame, applied before the rest.
    for (int c = 0; c < 3; ++c) m[r][c] *= s[r];
  }
}

void Matrix4::PreScaleFull(float sx, float sy, float sz) {
  const float s[3] = {sx, sy, sz};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) m[r][c] *= s[r];
  }
}

void Matrix4::PostScale(const Vector3* v) {
  const float s[3] = {v->x, v->y, v->z};
  for (int r = 0; r < 4; ++r) {
    // Equals this × diag(s): the world axes are scaled, so the position is scaled too.
    for (int c = 0; c < 3; ++c) m[r][c] *= s[c];
  }
}

void Matrix4::NormalizeRows() {
  for (int r = 0; r < 3; ++r) {
    const float length = RowLength(m[r]);
    for (int c = 0; c < 3; ++c) m[r][c] /= length;
  }
}
