/*
 * Builds the matrices, frustum corners, bounding box and planes of both camera classes. Every
 * setter stores its input and then recomputes: CTinyCamera through Update, CCamera through
 * UpdateView. UpdateView applies the mirror to get the effective matrices and the view scale to
 * get the final ones. It then derives view × projection, corners, box and planes from the final
 * world matrix. While mirrored, UpdateView also reruns BuildProjection, because the mirror's clip
 * column depends on the current view.
 */
#include "engine/renderer/camera.h"

#include <cmath>

#include "engine/renderer/renderer_d3d.h"

namespace {

// first × second, first applied first.
Matrix4 Product(const Matrix4& first, const Matrix4& second) {
  Matrix4 out;
  // The operands go in as second, first, which yields the product that applies first and then
  // second.
  MatrixMulTable[MATMUL_FULL_FULL](&out, &second, &first);
  return out;
}

// No far term: depth is 1 - n / -z, 0 at the near plane.
void BuildPerspectiveMatrix(Matrix4* p, float l, float r, float b, float t, float n) {
  *p = {};
  p->m[0][0] = 2.0f * n / (r - l);
  p->m[1][1] = 2.0f * n / (t - b);
  p->m[2][0] = (l + r) / (r - l);
  p->m[2][1] = (t + b) / (t - b);
  p->m[2][2] = -1.0f;
  // Clip z is -z - n and clip w is -z, so depth is 1 - n / -z. With n = 1 and z = -2 the depth is
  // 0.5; it tends to 1 as the distance grows.
  p->m[2][3] = -1.0f;
  p->m[3][2] = -n;
}

void BuildOrthoMatrix(Matrix4* p, float l, float r, float b, float t, float n, float f) {
  *p = IdentityMatrix;
  p->m[0][0] = 2.0f / (r - l);
  p->m[1][1] = 2.0f / (t - b);
  // Depth is (z + n) / (n - f): 0 at z = -n and 1 at z = -f. With n = 1, f = 11 and z = -6 it is
  // 0.5.
  p->m[2][2] = 1.0f / (n - f);
  p->m[3][0] = (l + r) / (l - r);
  p->m[3][1] = (b + t) / (b - t);
  p->m[3][2] = n / (n - f);
}

// The window of a frustum with the far distance it is cut at.
struct FrustumWindow {
  float l, r, b, t, n, f;
  bool ortho;
};

// View-space corners: the near rectangle (l, t), (r, t), (r, b), (l, b), then
// the far one (the near one at depth -f when orthographic).
void BuildCorners(Vector3 corners[8], const FrustumWindow& w) {
  corners[0] = {w.l, w.t, -w.n};
  corners[1] = {w.r, w.t, -w.n};
  corners[2] = {w.r, w.b, -w.n};
  corners[3] = {w.l, w.b, -w.n};
  // Perspective far corners scale the near ones by f / n: with n = 1 and f = 350, l = -0.12
  // becomes -42. Orthographic corners keep their x and y.
  const float k = w.ortho ? 1.0f : w.f / w.n;
  for (int i = 0; i < 4; ++i) corners[4 + i] = {corners[i].x * k, corners[i].y * k, -w.f};
}

// The corners carried into world space, as minimum and maximum.
void CornerBounds(const Matrix4& world, const Vector3 corners[8], Vector3* min, Vector3* max) {
  Vector3 p[8];
  world.TransformPoints(p, corners, 8);
  // Both bounds start at corner 0, so no sentinel value is needed.
  float lo[3] = {p[0].x, p[0].y, p[0].z};
  float hi[3] = {p[0].x, p[0].y, p[0].z};
  for (int i = 1; i < 8; ++i) {
    const float v[3] = {p[i].x, p[i].y, p[i].z};
    for (int k = 0; k < 3; ++k) {
      if (v[k] < lo[k]) lo[k] = v[k];
      if (v[k] > hi[k]) hi[k] = v[k];
    }
  }
  *min = {lo[0], lo[1], lo[2]};
  *max = {hi[0], hi[1], hi[2]};
}

// Outward planes built in view space and carried into world space.
void BuildPlanes(SPlane planes[r_PLANE_COUNT], const Matrix4& world, const FrustumWindow& w) {
  Vector3 normals[r_PLANE_COUNT];
  Vector3 points[r_PLANE_COUNT];
  if (w.ortho) {
    normals[r_PLANE_LEFT] = {-1, 0, 0};
    normals[r_PLANE_RIGHT] = {1, 0, 0};
    normals[r_PLANE_BOTTOM] = {0, -1, 0};
    normals[r_PLANE_TOP] = {0, 1, 0};
    points[r_PLANE_LEFT] = {w.l, 0, 0};
    points[r_PLANE_RIGHT] = {w.r, 0, 0};
    points[r_PLANE_BOTTOM] = {0, w.b, 0};
    points[r_PLANE_TOP] = {0, w.t, 0};
  } else {
    // The four sides pass through the eye.
    normals[r_PLANE_LEFT] = {-w.n, 0, -w.l};
    normals[r_PLANE_RIGHT] = {w.n, 0, w.r};
    normals[r_PLANE_BOTTOM] = {0, -w.n, -w.b};
    normals[r_PLANE_TOP] = {0, w.n, w.t};
    // The side planes contain the eye, so their point is the origin. The left normal (-n, 0, -l)
    // is perpendicular to the edge direction (l, 0, -n), since -n·l + l·n = 0.
    for (int i = r_PLANE_LEFT; i <= r_PLANE_TOP; ++i) points[i] = {0, 0, 0};
  }
  normals[r_PLANE_NEAR] = {0, 0, 1};
  points[r_PLANE_NEAR] = {0, 0, -w.n};
  normals[r_PLANE_FAR] = {0, 0, -1};
  points[r_PLANE_FAR] = {0, 0, -w.f};

  world.TransformNormalsInPlace(normals, r_PLANE_COUNT);
  world.TransformPointsInPlace(points, r_PLANE_COUNT);
  // Each normal is normalised after the transform. d = -n·p then puts the transformed point on the
  // plane.
  for (int i = 0; i < r_PLANE_COUNT; ++i) {
    Vector3 n = normals[i];
    n.Normalize();
    planes[i] = {n.x, n.y, n.z, -(n.x * points[i].x + n.y * points[i].y + n.z * points[i].z)};
  }
}

// One of view and world given, the other its affine inverse.
void SetViewOrWorld(const Matrix4* matrix, bool isView, Matrix4* view, Matrix4* world) {
  if (isView) {
    *view = *matrix;
    world->SetInverseAffine(matrix);
  } else {
    *world = *matrix;
    view->SetInverseAffine(matrix);
  }
}

}  // namespace

// --- CTinyCamera ---

void CTinyCamera::Update() {
  m_mViewProj = Product(m_mView, m_mProj);
  // The tiny camera is always perspective and uses its far distance unscaled.
  const FrustumWindow w = {m_fLeft, m_fRight, m_fBottom, m_fTop, m_fNear, m_fFar, false};
  BuildCorners(m_vCorners, w);
  Vector3 min, max;
  CornerBounds(m_mWorld, m_vCorners, &min, &max);
  // Centre and half extents of the corner bounds: x from -2 to 6 gives centre 2 and extent 4.
  m_FrustumBox = {{(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f},
                  {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f}};
  BuildPlanes(m_Planes, m_mWorld, w);
}

void CTinyCamera::SetTransform(const Matrix4* matrix, bool isView) {
  SetViewOrWorld(matrix, isView, &m_mView, &m_mWorld);
  Update();
}

void CTinyCamera::BuildPerspective() {
  BuildPerspectiveMatrix(&m_mProj, m_fLeft, m_fRight, m_fBottom, m_fTop, m_fNear);
  Update();
}

// --- CCamera ---

CCamera::CCamera() {
  // Qualified calls run CCamera's own setters. Each setter calls UpdateView, so after SetAxes the
  // camera is complete.
  CCamera::SetPerspective(-0.12f, 0.12f, -0.09f, 0.09f, 1.0f, 350.0f);
  const Vector3 x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1}, origin = {0, 0, 0};
  CCamera::SetAxes(&x, &y, &z, &origin);
}

CCamera::~CCamera() {
  // A static camera may outlive the renderer.
  if (!g_pD3DRenderer) return;
  if (g_pD3DRenderer->m_pCamera == this) {
    g_pD3DRenderer->m_pCamera = nullptr;
    g_pD3DRenderer->m_uMatrixDirty |= r_CAMERA_CHANGED;
  }
  if (g_pD3DRenderer->m_pParkedCamera == this) g_pD3DRenderer->m_pParkedCamera = nullptr;
}

void CCamera::SetView(const Vector3* direction, const Vector3* up, const Vector3* position) {
  m_mWorld.LookAlong(position, direction, up);
  m_mView.SetInverseAffine(&m_mWorld);
  UpdateView();
}

void CCamera::LookAt(const Vector3* eye, const Vector3* target, float rollDegrees) {
  // z points from the target back to the eye, because the camera looks down -Z.
  Vector3 z = {eye->x - target->x, eye->y - target->y, eye->z - target->z};
  z.Normalize();
  Matrix4 roll;
  roll.SetRotationAxis(rollDegrees, z.x, z.y, z.z);
  // (0, 1, 0) × roll is its row 1.
  const Vector3 up = {roll.m[1][0], roll.m[1][1], roll.m[1][2]};
  m_mWorld.LookAlong(eye, &z, &up);
  m_mView.SetInverseAffine(&m_mWorld);
  UpdateView();
}

void CCamera::SetFromMatrix(const Matrix4* matrix, bool isView) {
  SetViewOrWorld(matrix, isView, &m_mView, &m_mWorld);
  UpdateView();
}

void CCamera::SetAxes(const Vector3* xAxis, const Vector3* yAxis, const Vector3* zAxis, const Vector3* position) {
  const Vector3* rows[4] = {xAxis, yAxis, zAxis, position};
  for (int r = 0; r < 4; ++r) {
    Vector3 v = *rows[r];
    // Only the axes are normalised. w is 0 for the axes and 1 for the position, which keeps the
    // matrix affine.
    if (r < 3) v.Normalize();
    m_mWorld.m[r][0] = v.x;
    m_mWorld.m[r][1] = v.y;
    m_mWorld.m[r][2] = v.z;
    m_mWorld.m[r][3] = r < 3 ? 0.0f : 1.0f;
  }
  m_mView.SetInverseAffine(&m_mWorld);
  UpdateView();
}

void CCamera::SetPerspective(float left, float right, float bottom, float top, float zNear, float zFar) {
  SetProjection(left, right, bottom, top, zNear, zFar, false);
}

void CCamera::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar) {
  SetProjection(left, right, bottom, top, zNear, zFar, true);
}

void CCamera::SetProjection(float left, float right, float bottom, float top, float zNear, float zFar, bool ortho) {
  m_fLeft = left;
  m_fRight = right;
  m_fBottom = bottom;
  m_fTop = top;
  m_fNear = zNear;
  m_fFar = zFar;
  m_bOrtho = ortho ? 1 : 0;
  BuildProjection();
  UpdateView();
}

void CCamera::SetViewScale(float scale) {
  m_fViewScale = scale;
  UpdateView();
}

void CCamera::SetMirror(const Matrix4* transform, const float plane[4]) {
  m_mMirror = *transform;
  m_mInvMirror = *transform;
  m_mInvMirror.SetInverse();
  // The plane stays in world space and is carried into view space at each BuildProjection.
  for (int i = 0; i < 4; ++i) m_MirrorPlane[i] = plane[i];
  m_bMirrored = 1;
  // While mirrored, UpdateView rebuilds the projection itself, so no separate BuildProjection call
  // is needed here.
  UpdateView();
}

void CCamera::ClearMirror() {
  m_mMirror = IdentityMatrix;
  m_mInvMirror = IdentityMatrix;
  for (float& v : m_MirrorPlane) v = 0.0f;
  m_bMirrored = 0;
  // Rebuilt here because UpdateView only rebuilds the projection while mirrored, and the mirror's
  // clip column must be cleared.
  BuildProjection();
  UpdateView();
}

void CCamera::BuildProjection() {
  if (m_bOrtho) {
    BuildOrthoMatrix(&m_mProj, m_fLeft, m_fRight, m_fBottom, m_fTop, m_fNear, m_fFar);
  } else {
    BuildPerspectiveMatrix(&m_mProj, m_fLeft, m_fRight, m_fBottom, m_fTop, m_fNear);
    if (m_bMirrored) {
      // Column 2 clips at the mirror plane, carried into view space.
      const float* plane = m_MirrorPlane;
      Vector3 n = {plane[0], plane[1], plane[2]};
      m_mView.TransformNormalsInPlace(&n, 1);
      n.Normalize();
      // -d·(a, b, c) lies on the plane a·x + b·y + c·z + d = 0 when (a, b, c) has unit length.
      Vector3 q = {-plane[3] * plane[0], -plane[3] * plane[1], -plane[3] * plane[2]};
      m_mView.TransformPointsInPlace(&q, 1);
      m_mProj.m[0][2] = -0.1f * n.x;
      m_mProj.m[1][2] = -0.1f * n.y;
      m_mProj.m[2][2] = -0.1f * n.z;
      // Clip z becomes 0.1·(5 - n·(p - q)), taken from the point's signed distance to the mirror
      // plane. A point 5 units along n from the plane gets clip z 0.
      m_mProj.m[3][2] = 0.1f * (q.x * n.x + q.y * n.y + q.z * n.z + 5.0f);
    }
  }
  m_mInvProj = m_mProj;
  // The inverse is recomputed on every rebuild, so it always matches the current projection.
  m_mInvProj.SetInverse();
}

void CCamera::UpdateView() {
  if (m_bMirrored) {
    m_mEffWorld = Product(m_mWorld, m_mInvMirror);
    m_mEffView = Product(m_mMirror, m_mView);
    // The clip column follows the view.
    BuildProjection();
  } else {
    m_mEffWorld = m_mWorld;
    m_mEffView = m_mView;
  }

  // A mirrored camera, or a scale within 0.0001 of 1 (1.00005, say), leaves the matrices unscaled.
  if (m_bMirrored || std::fabs(m_fViewScale - 1.0f) <= 0.0001f) {
    m_mFinalWorld = m_mEffWorld;
    m_mFinalView = m_mEffView;
  } else {
    // Scaled about the centre of the near plane.
    m_mFinalWorld = m_mEffWorld;
    m_mFinalWorld.Translate(0.0f, 0.0f, -m_fNear);
    m_mFinalWorld.Scale3x3(m_fViewScale);
    m_mFinalWorld.Translate(0.0f, 0.0f, m_fNear);
    // The final view is the inverse of the scaled world, not a separately scaled view.
    m_mFinalView.SetInverseAffine(&m_mFinalWorld);
  }

  m_mFinalViewProj = Product(m_mFinalView, m_mProj);

  // When scaled, the far distance is divided by the scale: far 350 with scale 2 gives 175. A
  // mirrored camera keeps 350 because it ignores the scale.
  const float farDistance = m_bMirrored ? m_fFar : m_fFar / m_fViewScale;
  const FrustumWindow w = {m_fLeft, m_fRight, m_fBottom, m_fTop, m_fNear, farDistance, m_bOrtho != 0};
  BuildCorners(m_vCorners, w);
  CornerBounds(m_mFinalWorld, m_vCorners, &m_vBoxMin, &m_vBoxMax);
  // Corners, box and planes all come from the final world matrix, so they follow both the mirror
  // and the scale.
  BuildPlanes(m_Planes, m_mFinalWorld, w);
}
