// Three-float vector: positions, directions, Euler angles in degrees, scale factors.
#pragma once

struct Vector3 {
  float x, y, z;

  // Divides the vector by its length and returns the length it had. A zero
  // vector gives non-finite components; callers keep away from that.
  float Normalize();
  // True when every component differs from the other's by at most `tolerance`.
  bool IsNear(const Vector3& other, float tolerance) const;
};
