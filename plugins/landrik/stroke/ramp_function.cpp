// The ramp: its effect between two points and its outline.
#include <cmath>

#include "platform/host/engine.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "plugins/landrik/plugin/resources.h"
#include "plugins/landrik/stroke/point_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/log/log.h"

namespace Landrik {
namespace {

Vector3 Add(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scale(const Vector3& a, float k) { return Vector3{a.x * k, a.y * k, a.z * k}; }
// a × (0, 1, 0), normalised.
Vector3 Side(const Vector3& a) {
  // The horizontal perpendicular of a; for a = (1, 0, 0) the result is (0, 0, 1).
  Vector3 side{-a.z, 0.0f, a.x};
  side.Normalize();
  return side;
}

}  // namespace

CRampFunction::CRampFunction()
    : CTwoPointsFunction({"[CRampFunction::Save] no class name\n", "[CRampFunction::SetCursor] no cursor\n"},
                         IDC_CURSOR_RAMP) {
  // Interpolation is the share of the radius that gets full strength. Front-back sets how much of
  // the length, at both ends, tapers in.
  AddOwn(MakeFloatAttribute("Interpolation", 1.0f), "[CRampFunction::CRampFunction] cannot add %s member\n");
  AddOwn(MakeFloatAttribute("Front-back interpolation", 1.0f),
         "[CRampFunction::CRampFunction] cannot add %s member\n");
  AddOwn(MakeModeAttribute(), "[CRampFunction::CRampFunction] cannot add mode member\n");
}

void CRampFunction::Process(ITerrainModification* m, ILandrikBrush* brush, Vector3 p1, Vector3 p2) {
  if (!m) {
    Log_Printf("[CRampFunction::Process] no modification interface\n");
    return;
  }
  if (!brush) {
    Log_Printf("[CRampFunction::Process] no brush interface\n");
    return;
  }
  int mode = 0;
  const int read = ReadMode(&mode);
  if (read == 0) {
    Log_Printf("[CRampFunction::Process] cannot find Mode attribute. Operation canceled.\n");
    return;
  }
  if (read < 0) {
    Log_Printf("[CRampFunction::Process] mode == -1. Operation canceled\n");
    return;
  }
  mode = ModeWithKeys(mode);
  float interpolation = 0.0f, frontBack = 0.0f;
  if (!ReadFloat("Interpolation", &interpolation)) {
    Log_Printf("[CRampFunction::Process] cannot find Interpolation attribute. Operation canceled.\n");
    return;
  }
  if (!ReadFloat("Front-back interpolation", &frontBack)) {
    Log_Printf("[CRampFunction::Process] cannot find Front-back interpolation attribute. Operation canceled.\n");
    return;
  }
  // Radius 10 with interpolation 0.6 gives inner 6, falloff 4 and kf 0.25. When falloff is not
  // positive, kf is not used.
  const float radius = brush->GetExtent();
  const float power = brush->GetPower();
  const float inner = interpolation * radius;
  const float falloff = radius - inner;
  const float kf = falloff > 0.0f ? 1.0f / falloff : 1.0f;
  const Vector3 axis{p2.x - p1.x, 0.0f, p2.z - p1.z};
  const float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
  // Coincident or non-finite points do nothing, and no write-back happens.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  const Vector3 u = Scale(axis, 1.0f / length);
  const float kl = 1.0f / length;
  const float rise = p2.y - p1.y;
  // Front-back 1 gives an end zone of 0 and no taper; 0.5 gives 0.25 of the length at each end.
  const float endZone = (1.0f - frontBack) * 0.5f;
  const float ke = endZone > 0.0f ? 1.0f / endZone : 0.0f;

  const Vector3 side = Scale(Side(axis), radius);
  MinMaxBox box, other;
  // The box spans the four corners of the ramp. It is then clamped to the terrain in x and z; y is
  // clamped only at zero.
  box.FromPoints(Add(p1, side), Sub(p1, side));
  other.FromPoints(Add(p2, side), Sub(p2, side));
  box.min = Vector3{std::fmin(box.min.x, other.min.x), std::fmin(box.min.y, other.min.y),
                    std::fmin(box.min.z, other.min.z)};
  box.max = Vector3{std::fmax(box.max.x, other.max.x), std::fmax(box.max.y, other.max.y),
                    std::fmax(box.max.z, other.max.z)};
  if (!(box.min.x > 0.0f)) box.min.x = 0.0f;
  if (!(box.min.y > 0.0f)) box.min.y = 0.0f;
  if (!(box.min.z > 0.0f)) box.min.z = 0.0f;
  const float sizeX = m->GetXSize(), sizeZ = m->GetZSize();
  if (box.max.x > sizeX) box.max.x = sizeX;
  if (box.max.z > sizeZ) box.max.z = sizeZ;

  m_set.Reset();
  m->GetSrcVerts(&box, &m_set);
  // Every weight is set to 1, so only the mask shapes the weights; the brush's own falloff is
  // replaced by the one computed below.
  for (SVertData& v : m_set.valid) v.weight = 1.0f;
  MinMaxBox extents;
  m->GetTerrainExtents(&extents);
  brush->ApplyMask(&m_set, &extents);
  for (SVertData& v : m_set.valid) {
    // t is the projection onto the axis; vertices beyond either end are skipped.
    const float t = (v.x - p1.x) * u.x + (v.z - p1.z) * u.z;
    if (t < 0.0f || t > length) continue;
    const float ax = p1.x + u.x * t, az = p1.z + u.z * t;
    // r is the distance from the axis; vertices at or beyond the radius, and NaN, are skipped.
    const float r = std::sqrt((v.x - ax) * (v.x - ax) + (v.z - az) * (v.z - az));
    if (!(r < radius)) continue;
    const float phi = t * kl;
    // With start height 0, end height 100 and phi 0.25, the target is 25.
    const float target = p1.y + rise * phi;
    float a;
    // Inside the inner band, strength is the weight times the power. Beyond it, strength falls
    // linearly to 0 at the radius: r = 8 with the values above gives (4 − 2) × 0.25 = 0.5, times
    // weight and power.
    if (r < inner)
      a = v.weight * power;
    else
      a = falloff > 0.0f ? v.weight * (falloff - (r - inner)) * kf * power : 0.0f;
    // Tapers near the ends: phi 0.1 with an end zone of 0.25 scales the strength by 0.4.
    if (phi < endZone)
      a *= phi * ke;
    else if (phi > 1.0f - endZone)
      a *= (1.0f - phi) * ke;
    const float d = target - v.y;
    // Blends toward the target; a strength of 1 reaches it exactly.
    if (ModeAllows(mode, d)) v.y += a * d;
  }
  m->SetVerts(&m_set, this);
}

// With a modification, draws between the stored points. Without one, it previews a ramp with a
// 200-by-200 diagonal span around the given point.
bool CRampFunction::Render(ITerrainModification* m, ILandrikBrush* brush, const Vector3* point) {
  Vector3 p1, p2;
  if (m) {
    if (m_first.x < 0.0f || m_second.x < 0.0f) return false;
    p1 = m_first;
    p2 = m_second;
  } else {
    if (!point) return false;
    p1 = Sub(*point, Vector3{100, 0, 100});
    p2 = Add(*point, Vector3{100, 0, 100});
  }
  if (!brush) {
    Log_Printf("[CRampFunction::Render] no brush interface\n");
    return false;
  }
  float interpolation = 0.0f, frontBack = 0.0f;
  if (!ReadFloat("Interpolation", &interpolation)) {
    Log_Printf("[CRampFunction::Render] cannot find Interpolation attribute. Operation canceled.\n");
    return false;
  }
  if (!ReadFloat("Front-back interpolation", &frontBack)) {
    Log_Printf("[CRampFunction::Render] cannot find %s attribute. Operation canceled.\n", "Front-back interpolation");
    return false;
  }
  IEngineCore* core = HostLink().GetCore();
  if (!core) return false;
  const float radius = brush->GetExtent();
  const float inner = interpolation * radius;
  const Vector3 a = Sub(p2, p1);
  const Vector3 s = Side(a);
  Vector3 u = a;
  const float length = u.Normalize();
  // The same end zone as Process, turned into a distance along the axis.
  const float zone = (1.0f - frontBack) * length * 0.5f;
  const Vector3 sr = Scale(s, radius), si = Scale(s, inner), uj = Scale(u, zone);
  // Draws outer and inner edges, inner end caps, joins between inner and outer at each end, and
  // cross lines at both end-zone boundaries.
  const Vector3 lines[12][2] = {
      {Add(p1, sr), Add(p2, sr)},
      {Sub(p1, sr), Sub(p2, sr)},
      {Add(p1, si), Add(p2, si)},
      {Sub(p1, si), Sub(p2, si)},
      {Add(p1, si), Sub(p1, si)},
      {Add(p2, si), Sub(p2, si)},
      {Add(p1, sr), Add(p1, si)},
      {Sub(p1, sr), Sub(p1, si)},
      {Add(p2, sr), Add(p2, si)},
      {Sub(p2, sr), Sub(p2, si)},
      {Add(Add(p1, sr), uj), Add(Sub(p1, sr), uj)},
      {Sub(Add(p2, sr), uj), Sub(Sub(p2, sr), uj)},
  };
  const float white[4] = {1, 1, 1, 1};
  for (const auto& line : lines) core->DrawDebugLine(line[0], line[1], white);
  return true;
}

}  // namespace Landrik
