#include "engine/renderer/lmap/lightmap_mgr.h"

CLightmapMgr g_LightmapMgr;

void CLightmapMgr::Init(bool modeFlag) {
  m_bModeFlag = modeFlag;
  m_bInitialized = true;
}

void CLightmapMgr::Shutdown() { m_bInitialized = false; }
