#include "engine/renderer/dyn_cube_map.h"

CDynCubeMapManager g_DynCubeMapMgr;

void CDynCubeMapManager::Init() {}

void CDynCubeMapManager::ReleaseRenderTarget() {}

void CDynCubeMapManager::Release() {}
