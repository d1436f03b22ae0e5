// Rotation quaternion, stored x, y, z, w; the identity is (0, 0, 0, 1).
// Angles are in radians.
#pragma once

struct Matrix4;
struct Vector3;

struct Quaternion {
  float x, y, z, w;

  void SetRotationX(float radians);
  void SetRotationY(float radians);
  void SetRotationZ(float radians);
  // The axis is used as given, not normalised.
  void SetRotationAxis(const Vector3* axis, float radians);

  // out := this·b, the Hamilton product. out may be this or b.
  Quaternion* Multiply(Quaternion* out, const Quaternion* b) const;
  // The column-vector rotation matrix stored row by row: applied to row
  // vectors it rotates by the conjugate (the node matrices rely on that).
  void ToMatrix(Matrix4* out) const;
  // Spherical interpolation from this to `to`; each spin adds a full extra
  // turn. The result is not renormalised. out may be this or `to`.
  Quaternion* Slerp(Quaternion* out, const Quaternion* to, float t, float spins) const;
};
