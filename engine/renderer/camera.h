// Cameras. CCamera is the eye the renderer draws through (its current or
// parked camera); CTinyCamera is the small projector a light is built on.
// World matrices hold the camera's X, Y and Z axes in rows 0-2 and its
// position in row 3; the camera looks down its -Z axis and the view matrix is
// the inverse of the world matrix. A frustum window (left, right, bottom,
// top) is given at the near distance; perspective projections have no far
// term, the far distance bounds only the corners, the box and the far plane.
// Degenerate windows (r = l, t = b, n = 0) and a zero view scale give
// non-finite matrices: callers pass proper windows.
#pragma once

#include <cstdint>

#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

// World-space plane with its normal pointing out of the frustum: a point p is
// inside when n·p + d <= 0 for all six planes.
struct SPlane {
  float nx, ny, nz, d;
};

// Plane order of a frustum.
enum { r_PLANE_LEFT, r_PLANE_RIGHT, r_PLANE_BOTTOM, r_PLANE_TOP, r_PLANE_NEAR, r_PLANE_FAR, r_PLANE_COUNT };

class CTinyCamera {
 public:
  CTinyCamera() = default;

  // View x projection, corners, the frustum box and the planes from the
  // current matrices and window.
  virtual void Update();
  virtual ~CTinyCamera() = default;

  // With isView false `matrix` is the world matrix and the view its affine
  // inverse; with true the other way round. Then Update.
  void SetTransform(const Matrix4* matrix, bool isView);
  // Perspective projection from the window, then Update.
  void BuildPerspective();

  Matrix4 m_mView = IdentityMatrix;
  Matrix4 m_mWorld = IdentityMatrix;
  Matrix4 m_mProj = IdentityMatrix;
  Matrix4 m_mViewProj = IdentityMatrix;
  float m_fLeft = -0.0001f;
  float m_fRight = 0.0001f;
  float m_fBottom = -0.0001f;
  float m_fTop = 0.0001f;
  float m_fNear = 0.0001f;
  float m_fFar = 1.0f;
  // View space: near (l, t), (r, t), (r, b), (l, b) at -n, then the far ones.
  Vector3 m_vCorners[8] = {};
  SPlane m_Planes[r_PLANE_COUNT] = {};
  // World-space box of the frustum.
  BoundingBox m_FrustumBox = {};
};

class CCamera {
 public:
  // Identity, not mirrored, view scale 1, the default perspective window
  // (-0.12, 0.12, -0.09, 0.09, 1, 350) at the origin along the world axes.
  CCamera();
  // Leaves the renderer without this camera when it is its current or
  // parked one.
  virtual ~CCamera();

  // Every setter recomputes the camera at once (UpdateView).
  // World looking along `direction` from `position`.
  virtual void SetView(const Vector3* direction, const Vector3* up, const Vector3* position);
  // From `eye` towards `target`, rolled by `rollDegrees` about the camera's Z.
  virtual void LookAt(const Vector3* eye, const Vector3* target, float rollDegrees);
  // As CTinyCamera::SetTransform.
  virtual void SetFromMatrix(const Matrix4* matrix, bool isView);
  // World rows 0-2 := the axes normalised, row 3 := position.
  virtual void SetAxes(const Vector3* xAxis, const Vector3* yAxis, const Vector3* zAxis, const Vector3* position);
  virtual void SetPerspective(float left, float right, float bottom, float top, float zNear, float zFar);
  virtual void SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

  // Everything seen through the camera is scaled by 1 / scale about the
  // centre of the near plane (ignored while mirrored).
  void SetViewScale(float scale);
  // Mirrored mode: the scene is seen through `transform` and the projection
  // clips at `plane` (a, b, c, d in world space).
  void SetMirror(const Matrix4* transform, const float plane[4]);
  void ClearMirror();

  // Effective, final matrices, projection, frustum corners, planes and box
  // from the fields.
  void UpdateView();

  const Matrix4& GetFinalView() const { return m_mFinalView; }
  const Matrix4& GetFinalViewProj() const { return m_mFinalViewProj; }

  Matrix4 m_mView = IdentityMatrix;
  Matrix4 m_mWorld = IdentityMatrix;
  // The above with the mirror applied.
  Matrix4 m_mEffView = IdentityMatrix;
  Matrix4 m_mEffWorld = IdentityMatrix;
  // The effective ones with the view scale applied; what the renderer uses.
  Matrix4 m_mFinalView = IdentityMatrix;
  Matrix4 m_mFinalWorld = IdentityMatrix;
  Matrix4 m_mProj = IdentityMatrix;
  Matrix4 m_mInvProj = IdentityMatrix;
  Matrix4 m_mFinalViewProj = IdentityMatrix;
  float m_fLeft = 0.0f;
  float m_fRight = 0.0f;
  float m_fBottom = 0.0f;
  float m_fTop = 0.0f;
  float m_fNear = 0.0f;
  float m_fFar = 0.0f;
  float m_fViewScale = 1.0f;
  uint8_t m_bOrtho = 0;
  // View space, far corners at far / view scale (far when mirrored).
  Vector3 m_vCorners[8] = {};
  SPlane m_Planes[r_PLANE_COUNT] = {};
  // World-space box of the frustum.
  Vector3 m_vBoxMin = {};
  Vector3 m_vBoxMax = {};
  Matrix4 m_mMirror = IdentityMatrix;
  Matrix4 m_mInvMirror = IdentityMatrix;
  float m_MirrorPlane[4] = {};
  uint8_t m_bMirrored = 0;

 private:
  // Stores the window and the flag, builds the projection, UpdateView.
  void SetProjection(float left, float right, float bottom, float top, float zNear, float zFar, bool ortho);
  // Perspective or orthographic by the flag; the mirror's clip column when
  // mirrored; the inverse.
  void BuildProjection();
};
