// Validity test and decomposition into translation, Euler angles and scale.
#include <cmath>

#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace {

struct Row3 {
  float v[3];
};

float Dot(const Row3& a, const Row3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }

float Length(const Row3& a) { return std::sqrt(Dot(a, a)); }

void Scale(Row3* a, float s) {
  for (float& c : a->v) c *= s;
}

// Removes a's component along unit, which must already have length 1; this is one Gram-Schmidt
// step.
void SubtractProjection(Row3* a, const Row3& unit) {
  const float d = Dot(*a, unit);
  for (int i = 0; i < 3; ++i) a->v[i] -= d * unit.v[i];
}

// Divides by the length and returns it (float, as the rest of the
// orthogonalisation).
float Normalize(Row3* a) {
  const float length = Length(*a);
  for (float& c : a->v) c /= length;
  return length;
}

// As Normalize; a zero row stays zero and gives 0.
float NormalizeOrKeepZero(Row3* a) { return Length(*a) > 0.0f ? Normalize(a) : 0.0f; }

// The step toward the angle from a hint: atan(n / d), or a quarter turn
// signed by n when d is about zero.
double StepOf(double n, double d) {
  // Example: n = 1 and d = 1 give atan(1) = pi / 4. A d within 1e-6 of zero gives plus or minus pi
  // / 4 by the sign of n, and n = 0 counts as negative.
  const double kQuarterPi = 0.7853981633974483;
  if (std::fabs(d) < 0.000001) return n > 0 ? kQuarterPi : -kQuarterPi;
  return std::atan(n / d);
}

}  // namespace

bool Matrix4::IsValid(bool requireInvertible) const {
  for (const auto& row : m) {
    for (float e : row) {
      if (std::isnan(e)) return false;
    }
  }
  // Determinant of the upper-left 3x3, expanded along column 0, with e[4r + c] = m[r][c].
  const float* e = &m[0][0];
  const float det = e[0] * (e[5] * e[10] - e[6] * e[9]) + e[4] * (e[9] * e[2] - e[10] * e[1]) +
                    e[8] * (e[6] * e[1] - e[5] * e[2]);
  const float d = std::fabs(det);
  // An infinite element makes d NaN or infinite: not a usable matrix.
  if (!std::isfinite(d)) return false;
  // Compared as a double: the float nearest 1e20 lies above it and is too large.
  if (d > 1e20) return false;
  // 9.9999997e-06f is the float nearest 1e-5.
  if (requireInvertible && d < 9.9999997e-06f) return false;
  return true;
}

void Matrix4::Decompose(Vector3* translation, Vector3* anglesDegrees, Vector3* scale) const {
  if (translation) *translation = {m[3][0], m[3][1], m[3][2]};
  if (!anglesDegrees && !scale) return;

  Row3 r0 = {{m[0][0], m[0][1], m[0][2]}};
  Row3 r1 = {{m[1][0], m[1][1], m[1][2]}};
  Row3 r2 = {{m[2][0], m[2][1], m[2][2]}};
  // Rows are orthogonalised in order, so each scale is the length left after removing the earlier
  // rows' directions. Example: rows (2, 0, 0) and (1, 3, 0) give sx = 2 and sy = 3.
  float sx = Normalize(&r0);
  SubtractProjection(&r1, r0);
  float sy = Normalize(&r1);
  SubtractProjection(&r2, r0);
  SubtractProjection(&r2, r1);
  float sz = Normalize(&r2);

  const Row3 cross = {{r1.v[1] * r2.v[2] - r1.v[2] * r2.v[1], r1.v[2] * r2.v[0] - r1.v[0] * r2.v[2],
                       r1.v[0] * r2.v[1] - r1.v[1] * r2.v[0]}};
  // A negative triple product means a reflection. Negating all three rows and scales flips the
  // determinant's sign and leaves each scale times its row unchanged.
  if (Dot(r0, cross) < 0.0f) {
    sx = -sx;
    sy = -sy;
    sz = -sz;
    Scale(&r0, -1.0f);
    Scale(&r1, -1.0f);
    Scale(&r2, -1.0f);
  }
  if (scale) *scale = {sx, sy, sz};
  if (!anglesDegrees) return;

  const double kHalfPi = 1.5707963267948966;
  const double sinArg = -static_cast<double>(r2.v[0]);
  double beta;
  // Rounding can push the sine just past plus or minus 1, so it is clamped to plus or minus pi/2
  // instead of calling asin.
  if (sinArg < -1.0) {
    beta = -kHalfPi;
  } else if (sinArg > 1.0) {
    beta = kHalfPi;
  } else {
    beta = std::asin(sinArg);
  }
  double alpha;
  double gamma;
  // Near cos(beta) = 0 the x and z turns share an axis, so gamma is set to 0 and the combined turn
  // is read from rows 0 and 1.
  if (std::cos(beta) >= 1e-10) {
    alpha = std::atan2(static_cast<double>(r2.v[1]), static_cast<double>(r2.v[2]));
    gamma = std::atan2(static_cast<double>(r1.v[0]), static_cast<double>(r0.v[0]));
  } else {
    alpha = std::atan2(static_cast<double>(r0.v[1]), static_cast<double>(r1.v[1]));
    gamma = 0.0;
  }
  // The multiplier negates while converting, so each stored angle is minus the radian value found,
  // in degrees.
  const double kToDegreesNegated = -57.29577951308232;
  *anglesDegrees = {static_cast<float>(alpha * kToDegreesNegated),
                    static_cast<float>(beta * kToDegreesNegated),
                    static_cast<float>(gamma * kToDegreesNegated)};
}

void Matrix4::Compose(const Vector3& translation, const Vector3& anglesDegrees, const Vector3& scale) {
  // Starts from T. Each Multiply puts its rotation in front of the result, so after x, y and z the
  // matrix is Rz × Ry × Rx × T, and PreScale then adds S in front.
  SetTranslation(&translation);
  const float angles[3] = {anglesDegrees.x, anglesDegrees.y, anglesDegrees.z};
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    Matrix4 rotation;
    rotation.SetRotationAxis(angles[i], axes[i][0], axes[i][1], axes[i][2]);
    Multiply(&rotation);
  }
  PreScale(scale.x, scale.y, scale.z);
}

void Matrix4::DecomposeNear(Vector3* translation, Vector3* anglesDegrees, Vector3* scale) const {
  if (translation) *translation = {m[3][0], m[3][1], m[3][2]};
  Row3 r[3] = {{{m[0][0], m[0][1], m[0][2]}}, {{m[1][0], m[1][1], m[1][2]}}, {{m[2][0], m[2][1], m[2][2]}}};
  float sx = NormalizeOrKeepZero(&r[0]);
  SubtractProjection(&r[1], r[0]);
  float sy = NormalizeOrKeepZero(&r[1]);
  SubtractProjection(&r[2], r[0]);
  SubtractProjection(&r[2], r[1]);
  float sz = NormalizeOrKeepZero(&r[2]);
  const double m0 = r[0].v[0], m1 = r[0].v[1], m2 = r[0].v[2];
  const double m4 = r[1].v[0], m5 = r[1].v[1], m6 = r[1].v[2];
  const double m8 = r[2].v[0], m9 = r[2].v[1], m10 = r[2].v[2];
  // Computed in double from the orthonormalised rows; a zero row makes it 0, which counts as
  // positive.
  const double det = (m9 * m2 - m10 * m1) * m4 + (m6 * m1 - m5 * m2) * m8 + (m10 * m5 - m6 * m9) * m0;
  double sign = 1.0;
  // Unlike Decompose, the rows are not negated; instead sign is applied to the elements the angles
  // read.
  if (det < 0) {
    sx = -sx;
    sy = -sy;
    sz = -sz;
    sign = -1.0;
  }
  if (scale) *scale = {sx, sy, sz};
  if (!anglesDegrees) return;

  const double kToRadians = 0.017453292519943295;
  const double kToDegrees = 57.29577951308232;
  const double kHalfPi = 1.5707963267948966;
  const double h0 = anglesDegrees->x * kToRadians;
  const double h1 = anglesDegrees->y * kToRadians;
  const double h2 = anglesDegrees->z * kToRadians;
  const double e0 = sign * m0, e4 = sign * m4, e8 = sign * m8, e9 = sign * m9, e10 = sign * m10;

  // atan gives a step within a quarter turn, and angles with the same tangent differ by half a
  // turn, so x is the candidate nearest h0. Example: the identity with zero hints gives n = 0 and
  // d = -1, so x = 0.
  const double x = h0 + StepOf(std::cos(h0) * e9 + std::sin(h0) * e10, std::sin(h0) * e9 - std::cos(h0) * e10);
  // Dividing by whichever of cos x and sin x has magnitude above 0.5 keeps the divisor away from
  // zero.
  const double t = std::fabs(std::cos(x)) > 0.5 ? e10 / std::cos(x) : -(e9 / std::sin(x));
  const double v = std::cos(h1) * e8 - std::sin(h1) * t;
  // For the identity with zero hints, v = e8 = 0 and y = 0.
  const double y = h1 + (v < -1 ? -kHalfPi : v > 1 ? kHalfPi : std::asin(v));
  // This is the same step as for x; for the identity n = 0 and d = -1, so z = 0.
  const double z = h2 + StepOf(std::sin(h2) * e0 + std::cos(h2) * e4, std::sin(h2) * e4 - std::cos(h2) * e0);
  *anglesDegrees = {static_cast<float>(x * kToDegrees), static_cast<float>(y * kToDegrees),
                    static_cast<float>(z * kToDegrees)};
}
