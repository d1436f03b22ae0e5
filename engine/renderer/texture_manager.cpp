#include "engine/renderer/texture_manager.h"

CTextureManager g_TextureMgr;

bool CTextureManager::Init() {
  m_iDefaultQuality = 4;
  m_iQualityThreshold = 64;
  m_bForce16 = false;
  m_bQualityChanged = false;
  m_bInitialized = true;
  return true;
}

void CTextureManager::Shutdown() { m_bInitialized = false; }

CTexture* CTextureManager::LoadTexture(const char*, bool, int, int, bool, bool) { return nullptr; }

void CTextureManager::ReleaseTexture(CTexture*) {}

void CTextureManager::ReleaseRenderTargets() {}

void CTextureManager::RestoreRenderTargets() {}
