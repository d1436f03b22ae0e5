// One texture record of the texture manager: the Direct3D interface of its
// type, where its pixels come from (file or fill callback) and how it was
// scaled. Records form the manager's singly linked list, newest first.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

class CTexture;

// Fills a texture made from memory (usually by building an image and calling
// CTextureManager::LoadAndConvert). Runs at creation and on each reload.
typedef void (*TextureFillCallback)(CTexture* texture, void* argument);

enum TextureType { TEXTYPE_2D = 0, TEXTYPE_VOLUME = 1, TEXTYPE_CUBE = 2 };

// Quality values of the material language.
enum TextureQuality {
  TEXQ_DONT_CARE = 1,
  TEXQ_VERY_LOW = 2,
  TEXQ_LOW = 3,
  TEXQ_NORMAL = 4,
  TEXQ_HIGH = 5,
};

constexpr int kTextureNameSize = 260;

class CTexture {
 public:
  CTexture() = default;
  ~CTexture();
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  // Sets the texture on a device stage; a deferred texture is loaded first.
  void Bind(DWORD stage);
  // The interface of the texture's type; null when it has none.
  IDirect3DBaseTexture9* GetBaseTexture() const;
  // Releases whichever interface the texture holds.
  void ReleaseInterfaces();

  IDirect3DTexture9* m_pTexture = nullptr;
  IDirect3DVolumeTexture9* m_pVolumeTexture = nullptr;
  IDirect3DCubeTexture9* m_pCubeTexture = nullptr;
  DWORD m_dwUsage = 0;  // 0, D3DUSAGE_RENDERTARGET or D3DUSAGE_DYNAMIC
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;

  char m_szName[kTextureNameSize] = {};
  int64_t m_iWriteTime = 0;
  int m_iQuality = TEXQ_NORMAL;           // as requested
  int m_iEffectiveQuality = TEXQ_NORMAL;  // never dont_care
  int m_iKind = 0;                        // the caller's kind, also a format hint
  int m_iType = TEXTYPE_2D;

  uint8_t m_bMipmaps = 0;
  uint8_t m_bRenderTarget = 0;  // default pool, re-created empty after a device reset
  uint8_t m_bForce16 = 0;
  uint8_t m_bReloadOnBind = 0;

  // Image size, and the texture's size after scaling.
  int m_iImageWidth = 0, m_iImageHeight = 0, m_iImageDepth = 0;
  int m_iWidth = 0, m_iHeight = 0, m_iDepth = 0;
  int m_iSkippedLevels = 0;

  int m_iSerial = 0;
  int m_iRefCount = 1;
  CTexture* m_pNext = nullptr;

  // For textures made from memory. The owner of the argument clears the
  // callback before the argument goes away.
  TextureFillCallback m_pFillCallback = nullptr;
  void* m_pFillArgument = nullptr;
};
