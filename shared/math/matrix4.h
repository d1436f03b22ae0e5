// 4x4 float matrix, stored row by row: m[r][c] is element 4r + c. Points are
// row vectors (p' = p × M), rows 0-2 are the transformed axes and row 3 the
// translation; A × B applies A first. Rotations have the left-handed Direct3D
// form. Matrix routines take degrees.
#pragma once

struct Vector3;

// Axis-aligned box as centre and half extents.
struct BoundingBox {
  float centre[3];
  float extent[3];
};

struct Matrix4 {
  float m[4][4];

  // --- core: placement, validity and decomposition ---

  // Identity with t in row 3.
  Matrix4* SetTranslation(const Vector3* t);
  // Scales the 3x3 part; row 3 and column 3 are untouched.
  void Scale3x3(float s);
  // this := RotationY(degrees) × this: the rotation acts in the object's own
  // frame, the translation is kept.
  void RotateY(float degrees);
  // False when an element is NaN or the 3x3 determinant is not finite or
  // above 1e20; with requireInvertible also when it is below 1e-5.
  bool IsValid(bool requireInvertible) const;
  // Splits an affine matrix S × Rz(z) × Ry(y) × Rx(x) × T into t, the angles
  // (x, y, z) in degrees and the scales. Null outputs are skipped. A zero row
  // gives non-finite results: test IsValid first.
  void Decompose(Vector3* translation, Vector3* anglesDegrees, Vector3* scale) const;
  // As Decompose, with the angles in/out: read as hints (degrees) and
  // replaced by the angles nearest them. Rows are orthogonalised in order; a
  // zero row stays zero with scale 0. A negative determinant negates the
  // scales. Null outputs are skipped.
  void DecomposeNear(Vector3* translation, Vector3* anglesDegrees, Vector3* scale) const;
  // The inverse of Decompose: S × Rz(z) × Ry(y) × Rx(x) × T.
  void Compose(const Vector3& translation, const Vector3& anglesDegrees, const Vector3& scale);

  // --- construction (each writes all sixteen elements) ---

  void SetIdentity();
  Matrix4* SetTranslation(float x, float y, float z);
  void SetScale(float s);
  // Rotation about a unit axis.
  void SetRotationAxis(float degrees, float x, float y, float z);
  // World matrix of an object at `position` looking along `direction`.
  void LookAlong(const Vector3* position, const Vector3* direction, const Vector3* up);
  void SetTranspose(const Matrix4* src);
  void Transpose();

  // --- products, all through MatrixMulTable ---

  // this := m × this, both affine.
  void Multiply(const Matrix4* m);
  // this := m × this, this may be a general matrix, m affine.
  void MultiplyFull(const Matrix4* m);
  // this := this × m, this may be general, m affine.
  void PostMultiply(const Matrix4* m);
  // this := RotationZ(degrees) × this.
  void RotateZ(float degrees);

  // --- changes in the object's own frame ---

  void Translate(const Vector3* v);
  void Translate(float x, float y, float z);
  // Translate over all four columns.
  void TranslateFull(float x, float y, float z);
  // Scales rows 0-2 (first three columns).
  void PreScale(const Vector3* v);
  void PreScale(float sx, float sy, float sz);
  // Scales rows 0-2, all four columns.
  void PreScaleFull(float sx, float sy, float sz);
  // Scales columns 0-2 of every row, translation included.
  void PostScale(const Vector3* v);
  // Divides each of rows 0-2 (first three columns) by its length.
  void NormalizeRows();

  // --- inverses and transforms (determinants are not tested for zero) ---

  void SetInverseAffine(const Matrix4* src);
  void InvertAffine();
  // General inverse by cofactors, computed in double.
  void SetInverse();
  // The box enclosing `in` transformed by this matrix. out may be in.
  void TransformBox(BoundingBox* out, const BoundingBox* in) const;

  // --- arrays of Vector3 (a count of 0 or less does nothing) ---

  // out[i] := in[i] × M, translation included. out may be in.
  void TransformPoints(Vector3* out, const Vector3* in, int count) const;
  void TransformPointsInPlace(Vector3* points, int count) const;
  // v := v × the 3x3 part (directions: no translation).
  void TransformNormalsInPlace(Vector3* vectors, int count) const;
};

extern const Matrix4 IdentityMatrix;

// Matrix products, called as (out, second, first) and computing
// out = first × second. Operands declared affine must have column 3 equal to
// (0, 0, 0, 1). out may be an operand.
typedef void (*MatrixMulFunc)(Matrix4* out, const Matrix4* second, const Matrix4* first);

enum MatrixMulSlot {
  MATMUL_AFFINE_AFFINE = 0,  // first affine, second affine; column 3 written as (0, 0, 0, 1)
  MATMUL_FULL_AFFINE = 1,    // first any, second affine; column 3 copied from first
  MATMUL_AFFINE_FULL = 2,    // first affine, second any
  MATMUL_FULL_FULL = 3,      // general product
};

void MatMul_AffineAffine(Matrix4* out, const Matrix4* second, const Matrix4* first);
void MatMul_FullAffine(Matrix4* out, const Matrix4* second, const Matrix4* first);
void MatMul_AffineFull(Matrix4* out, const Matrix4* second, const Matrix4* first);
void MatMul_FullFull(Matrix4* out, const Matrix4* second, const Matrix4* first);

extern const MatrixMulFunc MatrixMulTable[4];
