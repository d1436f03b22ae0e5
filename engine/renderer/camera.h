// Cameras. What the renderer reads of CCamera: the final view and the final
// view x projection it draws with. The camera's setters, frustum and mirror
// come with the camera code.
#pragma once

#include "shared/math/matrix4.h"

class CCamera {
 public:
  virtual ~CCamera() = default;

  const Matrix4& GetFinalView() const { return m_mFinalView; }
  const Matrix4& GetFinalViewProj() const { return m_mFinalViewProj; }

  Matrix4 m_mFinalView = IdentityMatrix;
  Matrix4 m_mFinalViewProj = IdentityMatrix;
};
