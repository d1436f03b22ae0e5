// The dynamic cube map: one static manager, g_DynCubeMapMgr, for the whole
// run. Its texture record comes with the cube-map code; until then the
// manager holds none.
#pragma once

class CDynCubeMapManager {
 public:
  // After the texture manager's start-up.
  void Init();
  // Before a device reset: the cube map's render target.
  void ReleaseRenderTarget();
  // At renderer shutdown.
  void Release();
};

extern CDynCubeMapManager g_DynCubeMapMgr;
