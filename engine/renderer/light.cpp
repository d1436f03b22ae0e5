/*
 * Implements lights whose bounds and range are recomputed lazily: Update sets m_bRecomputePending,
 * and DrawDebug calls UpdateBounds when it is set. UpdateBounds picks bounds and range by kind,
 * then runs ClampRanges to derive the attenuation coefficients. The light owns a heap copy of its
 * texture name and the texture loaded from it, and drops both on replacement and on destruction.
 */
#include "engine/renderer/light.h"

#include <cmath>
#include <cstring>

#include "engine/renderer/debug_draw.h"
#include "engine/renderer/texture_manager.h"

void CLight::Update() {
  CTinyCamera::Update();
  // Only marks the bounds; UpdateBounds does the work when they are next needed.
  m_bRecomputePending = 1;
}

CLight::~CLight() {
  ReleaseTexture();
  delete[] m_pTextureName;
}

void CLight::ReleaseTexture() {
  if (m_pTexture && g_TextureMgr.m_bInitialized) g_TextureMgr.ReleaseTexture(m_pTexture);
  // Nulled so that a later call, from SetProjectedTexture or the destructor, releases nothing
  // twice.
  m_pTexture = nullptr;
}

void CLight::SetDirectional(const Vector3* v) {
  Matrix4 world;
  world.SetTranslation(v);
  SetTransform(&world, false);
  m_iKind = r_LIGHT_DIRECTIONAL;
}

void CLight::SetOmni(const Vector3* position, float radius) {
  Matrix4 world;
  world.SetScale(radius);
  world.m[3][0] = position->x;
  world.m[3][1] = position->y;
  world.m[3][2] = position->z;
  SetTransform(&world, false);
  m_iKind = r_LIGHT_OMNI;
}

void CLight::UpdateBounds() {
  switch (m_iKind) {
    case r_LIGHT_DIRECTIONAL:
      m_Bounds = {{0.0f, 0.0f, 0.0f}, {1.0e15f, 1.0e15f, 1.0e15f}};
      m_fRange = 1.0e15f;
      break;
    case r_LIGHT_OMNI:
    case r_LIGHT_POINT: {
      const BoundingBox unit = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
      m_mWorld.TransformBox(&m_Bounds, &unit);
      const float* e = m_Bounds.extent;
      // The range is the largest extent of the transformed unit box: extents (2, 5, 3) give 5.
      m_fRange = e[0] > e[1] ? (e[0] > e[2] ? e[0] : e[2]) : (e[1] > e[2] ? e[1] : e[2]);
      break;
    }
    case r_LIGHT_SPOT_SHADOW:
    case r_LIGHT_SPOT_MAP:
    case r_LIGHT_SPOT_BOTH: {
      m_Bounds = m_FrustumBox;
      const float* z = m_mWorld.m[2];
      // The far distance scaled by the length of the world's z row: far 10 with row (0, 0, 2)
      // gives 20.
      m_fRange = m_fFar * std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
      break;
    }
    default:
      break;
  }
  m_bRecomputePending = 0;
  ClampRanges();
}

void CLight::ClampRanges() {
  if (m_fStart < 0.01f) m_fStart = 0.01f;
  if (m_fEnd <= m_fStart) m_fEnd = m_fStart + 0.001f;
  if (m_fAttenuation > 1.0f) m_fAttenuation = 1.0f;
  const float ratio = m_fStart / m_fEnd;
  // Keeping the attenuation at least start/end keeps c0 = (e·a − s)·k non-negative, so the
  // denominator stays positive from distance 0.
  if (ratio > m_fAttenuation) m_fAttenuation = ratio + 0.001f < 1.0f ? ratio + 0.001f : 1.0f;

  const float s = m_fStart * m_fRange;
  const float e = m_fEnd * m_fRange;
  const float a = m_fAttenuation;
  // Range 100, start 0.1, end 1, a 0.1: s is 10, e is 100, k is 1/9, c1 is 0.1 and c0 is 0, so
  // 1/(0.1·d) is 1 at 10 and 0.1 at 100.
  const float k = 1.0f / ((e - s) * a);
  m_fC1 = (1.0f - a) * k;
  m_fC0 = (e * a - s) * k;
  m_fC2 = 0.0f;
}

void CLight::SetProjectedTexture(const char* name) {
  // Copied first: `name` may be the current one.
  char* copy = nullptr;
  if (name && *name) {
    const size_t size = std::strlen(name) + 1;
    copy = new char[size];
    std::memcpy(copy, name, size);
  }
  delete[] m_pTextureName;
  m_pTextureName = copy;
  // The old texture is released even when the new name is null.
  ReleaseTexture();
  if (m_pTextureName) m_pTexture = g_TextureMgr.LoadTexture(m_pTextureName, true, 1, 0, false, true);
}

void CLight::DrawDebug(bool asBox, const float* rgba) {
  if (m_bRecomputePending) UpdateBounds();

  // Two rectangles (corners 0-3 and 4-7) and the edges joining them.
  Vector3 corners[8];
  const bool spot = m_iKind >= r_LIGHT_SPOT_SHADOW && m_iKind <= r_LIGHT_SPOT_BOTH;
  if (spot && !asBox) {
    // The light-space corners in m_vCorners, moved to world space.
    m_mWorld.TransformPoints(corners, m_vCorners, 8);
  } else {
    const float* c = m_Bounds.centre;
    const float* e = m_Bounds.extent;
    const float sx[4] = {-1, 1, 1, -1};
    const float sy[4] = {1, 1, -1, -1};
    // The sign tables walk each rectangle around, so corners i and i+1 (mod 4) share an edge;
    // corners with i < 4 form the −z face.
    for (int i = 0; i < 8; ++i) {
      const float sz = i < 4 ? -1.0f : 1.0f;
      corners[i] = {c[0] + sx[i % 4] * e[0], c[1] + sy[i % 4] * e[1], c[2] + sz * e[2]};
    }
  }
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& edge : kEdges) {
    const Vector3& a = corners[edge[0]];
    const Vector3& b = corners[edge[1]];
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    r_AddDebugLine(from, to, rgba);
  }
}
