// The lightmap manager: one global instance, g_LightmapMgr. Start-up and
// shutdown exist; lightmap files and banks come with the lightmap code.
#pragma once

class CLightmapMgr {
 public:
  // At renderer start-up with the renderer's lightmap mode flag, which is
  // kept.
  void Init(bool modeFlag);
  void Shutdown();

  bool m_bModeFlag = false;
  bool m_bInitialized = false;
};

extern CLightmapMgr g_LightmapMgr;
