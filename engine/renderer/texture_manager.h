// The texture manager: one global instance, g_TextureMgr. Start-up, shutdown,
// the device-loss pair and the default quality exist; loading images into
// textures comes with the texture code.
#pragma once

class CTexture;

class CTextureManager {
 public:
  // At renderer start-up: the defaults (quality 4 normal, threshold 64,
  // force-16 off). True.
  bool Init();
  // Frees every texture left. Until textures exist there are none.
  void Shutdown();
  // One reference to the texture of `name`. Until textures exist this loads
  // nothing and returns null.
  CTexture* LoadTexture(const char* name, bool mipmaps, int quality, int kind, bool force16, bool loadNow);
  // Drops one reference; null is ignored. Until textures exist there are
  // none to release.
  void ReleaseTexture(CTexture* texture);
  // Before a device reset: render-target textures release their interfaces.
  // Until textures exist there are none.
  void ReleaseRenderTargets();
  // After a device reset: render-target textures are made again, empty.
  void RestoreRenderTargets();

  int m_iDefaultQuality = 4;
  int m_iQualityThreshold = 64;
  bool m_bForce16 = false;
  // Set when the default quality changed; textures follow at their next use.
  bool m_bQualityChanged = false;
  bool m_bInitialized = false;
};

extern CTextureManager g_TextureMgr;
