/*
 * Builds rotation quaternions from half-angle sines and cosines, combines them by the Hamilton
 * product, converts them to a matrix and interpolates between them by slerp. Multiply and Slerp
 * copy their inputs before writing, so out may alias either operand. Both return out.
 */
#include "shared/math/quaternion.h"

#include <cmath>

#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

void Quaternion::SetRotationX(float radians) {
  // A rotation by theta is (sin(theta/2) * axis, cos(theta/2)). For example, pi about X gives (1,
  // 0, 0, 0).
  const float h = radians * 0.5f;
  *this = {std::sin(h), 0.0f, 0.0f, std::cos(h)};
}

void Quaternion::SetRotationY(float radians) {
  const float h = radians * 0.5f;
  *this = {0.0f, std::sin(h), 0.0f, std::cos(h)};
}

void Quaternion::SetRotationZ(float radians) {
  const float h = radians * 0.5f;
  *this = {0.0f, 0.0f, std::sin(h), std::cos(h)};
}

void Quaternion::SetRotationAxis(const Vector3* axis, float radians) {
  const float h = radians * 0.5f;
  const float s = std::sin(h);
  *this = {axis->x * s, axis->y * s, axis->z * s, std::cos(h)};
}

Quaternion* Quaternion::Multiply(Quaternion* out, const Quaternion* b) const {
  const Quaternion a = *this;
  const Quaternion c = *b;
  *out = {a.w * c.x + a.x * c.w + a.y * c.z - a.z * c.y, a.w * c.y + a.y * c.w + a.z * c.x - a.x * c.z,
          a.w * c.z + a.z * c.w + a.x * c.y - a.y * c.x, a.w * c.w - a.x * c.x - a.y * c.y - a.z * c.z};
  return out;
}

void Quaternion::ToMatrix(Matrix4* out) const {
  *out = {{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w), 0.0f},
           {2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w), 0.0f},
           {2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f},
           {0.0f, 0.0f, 0.0f, 1.0f}}};
}

Quaternion* Quaternion::Slerp(Quaternion* out, const Quaternion* to, float t, float spins) const {
  const Quaternion a = *this;
  const Quaternion b = *to;
  // d is the 4D dot product, the cosine of the angle between the two quaternions.
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float sign = 1.0f;
  // q and -q are the same rotation. Negating b's weight (applied at k1 below) makes the path take
  // the shorter arc.
  if (d < 0.0f) {
    sign = -1.0f;
    d = -d;
  }
  float k0;
  float k1;
  // When the quaternions are nearly parallel (1 - d below about 1e-5), sin(omega) is close to
  // zero. The code then blends linearly, and spins has no effect in that branch.
  if (1.0f - d < 9.9999997e-06f) {
    k0 = 1.0f - t;
    k1 = t;
  } else {
    const float omega = std::acos(d);
    // Each spin adds pi to the half-angle travelled, which is one extra full turn. With spins 0
    // and t = 1: phi = omega, so k0 = 0 and k1 = 1, giving b.
    const float phi = (omega + spins * 3.1415927f) * t;
    const float sinOmega = std::sin(omega);
    k0 = std::sin(omega - phi) / sinOmega;
    k1 = std::sin(phi) / sinOmega;
  }
  k1 *= sign;
  *out = {k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w};
  return out;
}
