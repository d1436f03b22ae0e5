// The dynamic cube map: an environment cube map with its own 90-degree
// camera and a cube render target made on first use. One static manager,
// g_DynCubeMapMgr, holds the instance materials reach for the whole run.
#pragma once

#include "engine/renderer/camera.h"
#include "shared/math/matrix4.h"

struct SRenderTarget;

class CDynCubeMap {
 public:
  CDynCubeMap();
  // Destroys the render target GetRenderTarget made.
  virtual ~CDynCubeMap();
  CDynCubeMap(const CDynCubeMap&) = delete;
  CDynCubeMap& operator=(const CDynCubeMap&) = delete;

  // The cube render target, made the first time (flags 13: render target,
  // black, shared depth-stencil surface); null when it cannot be made.
  SRenderTarget* GetRenderTarget();

  Matrix4 m_mTransform;
  CCamera m_Camera;
  SRenderTarget* m_pRenderTarget = nullptr;
  int m_iSize = 256;
  int m_iColorBits = 16;
  int m_iAlphaBits = 0;
  float m_fNear = 1.0f;
  float m_fFar = 10000.0f;
  // Set when m_pRenderTarget was made by GetRenderTarget.
  bool m_bOwnsTarget = false;
};

class CDynCubeMapManager {
 public:
  virtual ~CDynCubeMapManager() = default;

  // After the texture manager's start-up: the cube map's record wraps the
  // texture manager's "NormalizationCubemap", with one reference more; a
  // record held before is released first.
  void Init();
  // Before a device reset. The texture manager releases and re-makes the
  // interface of a render-target texture around the reset, so the cube
  // map's record stays valid for its users and nothing is done here.
  void ReleaseRenderTarget();
  // At renderer shutdown (safe twice): the record and its reference.
  void Release();

  CDynCubeMap m_CubeMap;
};

extern CDynCubeMapManager g_DynCubeMapMgr;
