// Squad interpolation of rotation quaternions, from the textbook definitions
// (Shoemake): logarithm and exponential of unit quaternions, Hamilton
// products, shortest-arc slerp.
#include <cmath>

#include "platform/d3dx9/d3dx9math.h"

namespace {

typedef D3DXQUATERNION Quat;

Quat Mul(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Negate(const Quat& q) { return {-q.x, -q.y, -q.z, -q.w}; }

Quat Inverse(const Quat& q) {
  const float k = 1.0f / Dot(q, q);
  return {-q.x * k, -q.y * k, -q.z * k, q.w * k};
}

// ln of a unit quaternion: (axis · half angle, 0).
Quat Ln(const Quat& q) {
  const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1e-7f) return {0.0f, 0.0f, 0.0f, 0.0f};
  const float k = std::atan2(s, q.w) / s;
  return {q.x * k, q.y * k, q.z * k, 0.0f};
}

// exp of a pure quaternion (w ignored): a unit quaternion.
Quat Exp(const Quat& q) {
  const float theta = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  const float k = theta > 1e-7f ? std::sin(theta) / theta : 1.0f;
  return {q.x * k, q.y * k, q.z * k, std::cos(theta)};
}

float DistanceSquared(const Quat& a, const Quat& b) {
  const Quat d = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  return Dot(d, d);
}

float SumSquared(const Quat& a, const Quat& b) {
  const Quat s = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  return Dot(s, s);
}

Quat Slerp(const Quat& from, const Quat& to, float t) {
  const Quat end = Dot(from, to) < 0.0f ? Negate(to) : to;
  // The angle between the two from chord lengths: accurate for tiny angles,
  // where acos of the dot product is not.
  const float omega =
      2.0f * std::atan2(std::sqrt(DistanceSquared(from, end)), std::sqrt(SumSquared(from, end)));
  const float sinOmega = std::sin(omega);
  float k0 = 1.0f - t;
  float k1 = t;
  if (sinOmega > 1e-6f) {
    k0 = std::sin((1.0f - t) * omega) / sinOmega;
    k1 = std::sin(t * omega) / sinOmega;
  }
  return {k0 * from.x + k1 * end.x, k0 * from.y + k1 * end.y, k0 * from.z + k1 * end.z,
          k0 * from.w + k1 * end.w};
}

// q, or -q when -q lies nearer to `reference`.
Quat Align(const Quat& q, const Quat& reference) {
  return SumSquared(q, reference) < DistanceSquared(q, reference) ? Negate(q) : q;
}

// q·exp(-(ln(q⁻¹·next) + ln(q⁻¹·previous)) / 4)
Quat Intermediate(const Quat& previous, const Quat& q, const Quat& next) {
  const Quat inv = Inverse(q);
  const Quat a = Ln(Mul(inv, next));
  const Quat b = Ln(Mul(inv, previous));
  const Quat sum = {-0.25f * (a.x + b.x), -0.25f * (a.y + b.y), -0.25f * (a.z + b.z), 0.0f};
  return Mul(q, Exp(sum));
}

}  // namespace

void D3DXQuaternionSquadSetup(D3DXQUATERNION* pAOut, D3DXQUATERNION* pBOut, D3DXQUATERNION* pCOut,
                              const D3DXQUATERNION* pQ0, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                              const D3DXQUATERNION* pQ3) {
  const Quat q1 = *pQ1;
  const Quat q0 = Align(*pQ0, q1);
  const Quat q2 = Align(*pQ2, q1);
  // Against the adjusted q2, so that q2 and q3 lie on one hemisphere.
  const Quat q3 = Align(*pQ3, q2);
  const Quat a = Intermediate(q0, q1, q2);
  const Quat b = Intermediate(q1, q2, q3);
  *pAOut = a;
  *pBOut = b;
  *pCOut = q2;
}

D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pA,
                                    const D3DXQUATERNION* pB, const D3DXQUATERNION* pC, FLOAT t) {
  const Quat outer = Slerp(*pQ1, *pC, t);
  const Quat inner = Slerp(*pA, *pB, t);
  *pOut = Slerp(outer, inner, 2.0f * t * (1.0f - t));
  return pOut;
}
