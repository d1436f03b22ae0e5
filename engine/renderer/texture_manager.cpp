/*
 * Implements the CTexture methods and most of the texture manager. Textures are reference-counted
 * records in one singly linked list, newest first. LoadTexture shares a record by normalised path
 * and kind and reloads it when a later request asks for more. It can also defer the file read
 * until Bind finds m_bReloadOnBind set. Fill callbacks rebuild dynamic textures on each reload.
 * Render targets live in the default pool and are released before and rebuilt after a device
 * reset. Records leave the list only through DropReference or Shutdown, and both clear the
 * renderer's stage cache before deleting.
 */
#include "engine/renderer/texture_manager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/crash_exit.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/dxerr/dxerr.h"
#include "platform/filesystem/filesystem.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

// The single global manager, which CTexture::Bind uses directly for deferred loads.
CTextureManager g_TextureMgr;

namespace {

const char kTexErrorLog[] = "logs/TexError.log";

// Copies at most kTextureNameSize - 1 characters.
void SetName(CTexture* texture, const char* name) {
  // Always terminated; a null name stores an empty string.
  std::snprintf(texture->m_szName, sizeof texture->m_szName, "%s", name ? name : "");
}

}  // namespace

void TexErrorLog(const char* format, ...) {
  // 257 bytes hold 256 characters and the terminator, so longer messages are cut.
  char line[257];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The program's log gets the line too: the folder "logs" may not exist.
  Log_Printf("%s", line);
  // Opened and closed for each line in append mode, so every line reaches the file at once and
  // earlier lines stay until Init removes the file.
  FILE* file = std::fopen(kTexErrorLog, "at+");
  if (!file) return;
  std::fputs(line, file);
  std::fclose(file);
}

// CTexture

CTexture::~CTexture() { ReleaseInterfaces(); }

IDirect3DBaseTexture9* CTexture::GetBaseTexture() const {
  // Returns the first non-null interface in 2D, volume, cube order.
  if (m_pTexture) return m_pTexture;
  if (m_pVolumeTexture) return m_pVolumeTexture;
  return m_pCubeTexture;
}

void CTexture::ReleaseInterfaces() {
  if (m_pTexture) m_pTexture->Release();
  if (m_pVolumeTexture) m_pVolumeTexture->Release();
  if (m_pCubeTexture) m_pCubeTexture->Release();
  // The pointers are cleared after release, so a second call, or the destructor after one,
  // releases nothing twice.
  m_pTexture = nullptr;
  m_pVolumeTexture = nullptr;
  m_pCubeTexture = nullptr;
}

void CTexture::Bind(DWORD stage) {
  // A deferred texture is read here, even without a device. ReloadTexture clears the flag first,
  // so a failed read is not retried on the next Bind.
  if (m_bReloadOnBind) {
    Console_Printf("[CTexture::Bind] Reload on bind %s\n", m_szName);
    g_TextureMgr.ReloadTexture(this);
  }
  if (!g_pD3DDevice) return;
  // m_iType picks the interface, and a null interface unbinds the stage.
  switch (m_iType) {
    case TEXTYPE_VOLUME:
      g_pD3DDevice->SetTexture(stage, m_pVolumeTexture);
      break;
    case TEXTYPE_CUBE:
      g_pD3DDevice->SetTexture(stage, m_pCubeTexture);
      break;
    default:
      g_pD3DDevice->SetTexture(stage, m_pTexture);
      break;
  }
}

// CTextureManager: start and end

bool CTextureManager::Init() {
  // Clears the previous run's error log before any new line is written.
  std::remove(kTexErrorLog);
  // A second start gives back the built-ins of the first.
  ReleaseBuiltIns();
  m_iDefaultQuality = TEXQ_NORMAL;
  m_iQualityThreshold = 64;
  m_bForce16 = false;
  m_bQualityChanged = false;
  // Limits and the format table are set up before the built-ins, whose fill callbacks run inside
  // CreateDynamicTexture.
  ReadDeviceLimits();
  FillFormatTable();
  // Generated names restart at 1, while m_iSerial keeps counting across starts.
  m_uNameCounter = 1;
  MakeBuiltIns();
  m_bInitialized = true;
  return true;
}

void CTextureManager::Shutdown() {
  // Dropping the manager's built-in references first frees them unless callers still hold some.
  // Whatever remains, built-ins included, is then freed here regardless of its count.
  ReleaseBuiltIns();
  while (m_pTextures) {
    CTexture* texture = m_pTextures;
    Log_Printf("[CTextureManager::Shutdown] Texture not freed %s\n", texture->m_szName);
    Unlink(texture);
    FreeRecord(texture);
  }
  m_bInitialized = false;
}

// Records

CTexture* CTextureManager::NewRecord(const char* name) {
  // The counter in base 4, most significant digit first.
  char digits[40];
  int n = 0;
  // Example: counter 6 gives the digits 2 and 1 stored low first and read back as "12", so the
  // name starts __GeneratedName__12. A 32-bit unsigned value needs at most 16 digits, well inside
  // the 40-byte buffer.
  unsigned counter = m_uNameCounter++;
  do {
    digits[n++] = char('0' + counter % 4);
    counter /= 4;
  } while (counter && n < int(sizeof digits));
  std::string generated = "__GeneratedName__";
  while (n > 0) generated += digits[--n];
  generated += name ? name : "";

  CTexture* texture = new CTexture();
  SetName(texture, generated.c_str());
  // The serial is separate from the name counter and is never reset.
  texture->m_iSerial = m_iSerial++;
  // New records go to the head, so list walks see the newest first.
  texture->m_pNext = m_pTextures;
  m_pTextures = texture;
  return texture;
}

void CTextureManager::Unlink(CTexture* texture) {
  // Walks the link fields themselves, so removing the head and removing an inner record are the
  // same step. An unknown pointer leaves the list unchanged.
  for (CTexture** link = &m_pTextures; *link; link = &(*link)->m_pNext) {
    if (*link == texture) {
      *link = texture->m_pNext;
      texture->m_pNext = nullptr;
      return;
    }
  }
}

bool CTextureManager::Contains(const CTexture* texture) const {
  for (const CTexture* t = m_pTextures; t; t = t->m_pNext)
    if (t == texture) return true;
  return false;
}

int CTextureManager::EffectiveQuality(int quality) const {
  // TEXQ_DONT_CARE is resolved to the current default, so m_iEffectiveQuality never stores it.
  return quality == TEXQ_DONT_CARE ? m_iDefaultQuality : quality;
}

void CTextureManager::FreeRecord(CTexture* texture) {
  if (g_pD3DRenderer) {
    // The eight renderer stage slots are checked, and any still pointing at this record are
    // cleared and unbound. Deleting runs ~CTexture, which releases the interfaces.
    for (DWORD stage = 0; stage < 8; ++stage) {
      if (g_pD3DRenderer->m_pStageTextures[stage] != texture) continue;
      g_pD3DRenderer->m_pStageTextures[stage] = nullptr;
      if (g_pD3DDevice) g_pD3DDevice->SetTexture(stage, nullptr);
    }
  }
  delete texture;
}

bool CTextureManager::ReleaseTexture(CTexture* texture) {
  if (!texture) return true;
  if (!Contains(texture)) {
    Log_Printf("[CTextureManager::ReleaseTexture] texture not in the list, ignored\n");
    return false;
  }
  // The manager's own reference to a built-in goes only at shutdown.
  if ((texture == m_pDefaultTexture || texture == m_pNormalizationCubemap) && texture->m_iRefCount <= 1) {
    Log_Printf("[CTextureManager::ReleaseTexture] %s released once too often, ignored\n", texture->m_szName);
    return false;
  }
  return DropReference(texture);
}

void CTextureManager::ReleaseBuiltIns() {
  if (m_pDefaultTexture) DropReference(m_pDefaultTexture);
  if (m_pNormalizationCubemap) DropReference(m_pNormalizationCubemap);
  // Both pointers are cleared even when callers still reference the built-ins, so later
  // ReleaseTexture calls on them take the ordinary path.
  m_pDefaultTexture = m_pNormalizationCubemap = nullptr;
}

bool CTextureManager::DropReference(CTexture* texture) {
  if (--texture->m_iRefCount > 0) return false;
  // The built-in pointers are cleared before freeing, so the getters and the fallback never hand
  // out a freed record.
  if (texture == m_pDefaultTexture) m_pDefaultTexture = nullptr;
  if (texture == m_pNormalizationCubemap) m_pNormalizationCubemap = nullptr;
  Unlink(texture);
  FreeRecord(texture);
  return true;
}

// Loading

CTexture* CTextureManager::LoadTexture(const char* name, bool mipmaps, int quality, int kind, bool force16,
                                       bool loadNow) {
  // The fallback adds a reference to the default texture, so the caller's later ReleaseTexture
  // balances it.
  auto fallback = [this]() {
    if (m_pDefaultTexture) ++m_pDefaultTexture->m_iRefCount;
    return m_pDefaultTexture;
  };
  if (!name) {
    Log_Printf("CTextureManager::LoadTexture(..): invalid param: null file name ptr!\n");
    return fallback();
  }

  // Normalising never lengthens a name.
  std::string path(std::strlen(name) + 1, '\0');
  FS_path_normalize(&path[0], name);
  // The buffer starts as strlen + 1 zero bytes, and this trims it to the normalised string's own
  // length.
  path.resize(std::strlen(path.c_str()));
  // Paths of kTextureNameSize characters or more are refused, because m_szName could not hold them
  // and the sharing test compares whole names.
  if (path.size() >= size_t(kTextureNameSize)) {
    TexErrorLog("ERROR: cannot find texture: %s\n", path.c_str());
    return fallback();
  }

  // A record matches only on the same kind and the exact normalised path.
  for (CTexture* texture = m_pTextures; texture; texture = texture->m_pNext) {
    if (texture->m_iKind != kind || path != texture->m_szName) continue;
    // A match is reloaded when the new request asks for more: higher quality, no forced 16 bits,
    // or mipmaps. Settings only grow, e.g. stored LOW without mipmaps plus a NORMAL request with
    // mipmaps becomes NORMAL with mipmaps. A failed reload still returns the record with its added
    // reference.
    if (texture->m_iQuality < quality || (texture->m_bForce16 && !force16) || (mipmaps && !texture->m_bMipmaps)) {
      texture->m_bMipmaps = texture->m_bMipmaps || mipmaps;
      texture->m_bForce16 = texture->m_bForce16 && force16;
      if (quality > texture->m_iQuality) texture->m_iQuality = quality;
      texture->m_iEffectiveQuality = EffectiveQuality(texture->m_iQuality);
      ReloadTexture(texture);
    }
    ++texture->m_iRefCount;
    return texture;
  }

  // A missing file is reported before any record is made.
  if (!FS_exists(path.c_str())) {
    TexErrorLog("ERROR: cannot find texture: %s\n", path.c_str());
    return fallback();
  }

  std::unique_ptr<CRawImage> image;
  // Only an immediate load reads the image here, and the image is freed when this function
  // returns.
  if (loadNow) {
    // A PNG decoder error throws to the caller.
    image.reset(CImageLib::Load(path.c_str()));
    if (!image) {
      TexErrorLog("ERROR: texture manager cannot read: %s, (file corrupted?!)\n", path.c_str());
      return fallback();
    }
  }

  // NewRecord's generated name is replaced by the path at once, but the name counter still
  // advances.
  CTexture* texture = NewRecord(nullptr);
  SetName(texture, path.c_str());
  texture->m_iQuality = quality;
  texture->m_iEffectiveQuality = EffectiveQuality(quality);
  texture->m_iKind = kind;
  texture->m_bMipmaps = mipmaps;
  texture->m_iWriteTime = FS_write_time(path.c_str());
  if (loadNow)
    LoadAndConvert(texture, image.get());
  else
    texture->m_bReloadOnBind = 1;
  return texture;
}

bool CTextureManager::ReloadTexture(CTexture* texture) {
  if (!texture) return false;
  Console_Printf("[TexMgr::ReloadTexture] %s\n", texture->m_szName);
  // Cleared first, so neither a callback nor a failed read leaves the texture pending.
  texture->m_bReloadOnBind = 0;
  // Callback textures return true whatever the callback achieved.
  if (texture->m_pFillCallback) {
    texture->m_pFillCallback(texture, texture->m_pFillArgument);
    return true;
  }
  std::unique_ptr<CRawImage> image;
  try {
    image.reset(CImageLib::Load(texture->m_szName));
  } catch (const CEngineException&) {
    image.reset();
  }
  if (!image) {
    TexErrorLog("Cannot reload texture: %s\n", texture->m_szName);
    return false;
  }
  // The write time changes only after a successful read.
  texture->m_iWriteTime = FS_write_time(texture->m_szName);
  return LoadAndConvert(texture, image.get());
}

CTexture* CTextureManager::CreateDynamicTexture(const char* name, TextureFillCallback callback, void* argument,
                                                bool mipmaps, int quality, int kind, bool force16) {
  // The name keeps its generated prefix, unlike file textures.
  CTexture* texture = NewRecord(name);
  texture->m_iQuality = quality;
  texture->m_iEffectiveQuality = EffectiveQuality(quality);
  texture->m_iKind = kind;
  texture->m_bMipmaps = mipmaps;
  texture->m_bForce16 = force16;
  texture->m_pFillCallback = callback;
  texture->m_pFillArgument = argument;
  // The count starts at 1 from the constructor; with a null callback, nothing fills the texture
  // here.
  if (callback) callback(texture, argument);
  return texture;
}

// Render targets

CTexture* CTextureManager::CreateRenderTargetTexture(const char* name, int width, int height, int depth, bool cube,
                                                     int bits, bool alpha, int flags) {
  int type = TEXTYPE_2D;
  // A cube map is square with depth 1, and a depth of 2 or more makes a volume texture. Anything
  // else, including 0 or a negative depth, is 2D with depth 1.
  if (cube) {
    type = TEXTYPE_CUBE;
    height = width;
    depth = 1;
  } else if (depth >= 2) {
    type = TEXTYPE_VOLUME;
  } else {
    depth = 1;
  }
  // 17 bits or more choose the 8-bit-per-channel rows, e.g. bits 32 without alpha gives
  // TEXRT_R8G8B8 and bits 16 with alpha gives TEXRT_A4R4G4B4.
  int row = bits >= 17 ? (alpha ? TEXRT_A8R8G8B8 : TEXRT_R8G8B8) : (alpha ? TEXRT_A4R4G4B4 : TEXRT_R5G6B5);
  D3DFORMAT format = m_RTFormats[type][row];
  if (format == D3DFMT_UNKNOWN) Log_CrashExit("[DynamicTexture] No render target format\n");

  CTexture* texture = NewRecord(name);
  texture->m_iType = type;
  texture->m_Format = format;
  // Set whatever the flags are, so every texture made here is released and rebuilt around a device
  // reset.
  texture->m_bRenderTarget = 1;
  // Render targets are not scaled, so image and texture sizes are the same.
  texture->m_iWidth = texture->m_iImageWidth = width;
  texture->m_iHeight = texture->m_iImageHeight = height;
  texture->m_iDepth = texture->m_iImageDepth = depth;
  // Bit 0 wins over bit 1. Dynamic usage also needs the device's dynamic-texture cap, otherwise
  // the usage stays 0.
  if (flags & 1) {
    texture->m_dwUsage = D3DUSAGE_RENDERTARGET;
  } else if ((flags & 2) && g_pD3DRenderer && (g_pD3DRenderer->m_Caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES)) {
    texture->m_dwUsage = D3DUSAGE_DYNAMIC;
  }
  // One level in the default pool; the black fill runs only when creation succeeded.
  if (CreateInterfaces(texture, 1, D3DPOOL_DEFAULT) && (flags & 4)) FillTextureWithBlack(texture);
  return texture;
}

void CTextureManager::FillTextureWithBlack(CTexture* texture) {
  if (!texture || !g_pD3DDevice) return;
  auto fill = [](IDirect3DSurface9* surface) {
    // ColorFill with colour 0 is tried first, and only its failure falls back to locking.
    if (SUCCEEDED(g_pD3DDevice->ColorFill(surface, nullptr, 0))) return;
    // Surfaces outside the default pool are filled through a lock.
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, 0))) return;
    // Compressed surfaces are cleared in rows of 4x4 blocks, e.g. height 10 gives (10 + 3) / 4 = 3
    // rows, each cleared over its whole pitch.
    const UINT rows = (desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT3 || desc.Format == D3DFMT_DXT5)
                          ? (desc.Height + 3) / 4
                          : desc.Height;
    for (UINT y = 0; y < rows; ++y)
      std::memset(static_cast<BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), 0, size_t(locked.Pitch));
    surface->UnlockRect();
  };
  IDirect3DSurface9* surface = nullptr;
  // Volume textures match neither branch and are left unchanged.
  if (texture->m_pTexture) {
    HRESULT hr = texture->m_pTexture->GetSurfaceLevel(0, &surface);
    if (FAILED(hr)) {
      Log_Printf("ERROR [CTextureManager::FillTextureWithBlack] Get surface failed! %s\n", DXGetErrorString(hr));
      return;
    }
    fill(surface);
    surface->Release();
  } else if (texture->m_pCubeTexture) {
    for (int face = 0; face < 6; ++face) {
      HRESULT hr = texture->m_pCubeTexture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
      if (FAILED(hr)) {
        Log_Printf("ERROR [CTextureManager::FillTextureWithBlack] Get cube surface failed! %s\n",
                   DXGetErrorString(hr));
        // A face that cannot be fetched is skipped, and the other faces are still filled.
        continue;
      }
      fill(surface);
      surface->Release();
    }
  }
}

void CTextureManager::ReleaseRenderTargets() {
  // Records stay in the list with their sizes and format; only the interfaces go.
  for (CTexture* texture = m_pTextures; texture; texture = texture->m_pNext)
    if (texture->m_bRenderTarget) texture->ReleaseInterfaces();
}

void CTextureManager::RestoreRenderTargets() {
  // Each one is rebuilt with one level from the stored type, size, usage and format, and the old
  // contents are lost.
  for (CTexture* texture = m_pTextures; texture; texture = texture->m_pNext)
    if (texture->m_bRenderTarget) CreateInterfaces(texture, 1, D3DPOOL_DEFAULT);
}

// Block updates

bool CTextureManager::UpdateTexture(CTexture* texture, const void* pixels, int destX, int destY, int srcX,
                                    int srcY, int width, int height, int pitch, int bits) {
  if (!texture || !texture->m_pTexture) {
    Log_Printf("[CTextureManger::UpdateTexture] update failed! no d3d texture!\n");
    return false;
  }
  // Bits other than 8, 16 and 32, including 24, are read as 3-byte R8G8B8.
  D3DFORMAT format = bits == 8 ? D3DFMT_L8 : bits == 16 ? D3DFMT_R5G6B5 : bits == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
  const int64_t bytes = format == D3DFMT_L8 ? 1 : format == D3DFMT_R5G6B5 ? 2 : format == D3DFMT_A8R8G8B8 ? 4 : 3;
  D3DSURFACE_DESC desc = {};
  const bool haveDesc = SUCCEEDED(texture->m_pTexture->GetLevelDesc(0, &desc));
  // Sums are widened to 64 bits so large coordinates cannot wrap. The source row must hold the
  // block: for example, bits 32, srcX 10 and width 20 need 30 * 4 = 120 bytes, so pitch must be at
  // least 120.
  const bool inside = haveDesc && pixels && width > 0 && height > 0 && destX >= 0 && destY >= 0 && srcX >= 0 &&
                      srcY >= 0 && int64_t(destX) + width <= int64_t(desc.Width) &&
                      int64_t(destY) + height <= int64_t(desc.Height) && (int64_t(srcX) + width) * bytes <= pitch;
  if (!inside) {
    Log_Printf("[CTextureManger::UpdateTexture] block (%d, %d) %dx%d outside the texture or the source, refused\n",
               destX, destY, width, height);
    return false;
  }
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(texture->m_pTexture->GetSurfaceLevel(0, &surface))) {
    Log_Printf("[CTextureManger::UpdateTexture] GetSurfaceLevel failed!\n");
    return false;
  }
  RECT dest = {destX, destY, destX + width, destY + height};
  RECT source = {srcX, srcY, srcX + width, srcY + height};
  // No filtering and no colour key are used; the pixels are only converted to the surface format.
  HRESULT hr = D3DXLoadSurfaceFromMemory(surface, nullptr, &dest, pixels, format, UINT(pitch), nullptr, &source,
                                         D3DX_FILTER_NONE, 0);
  // The surface is released before the result is checked, so both paths free it.
  surface->Release();
  if (FAILED(hr)) {
    Log_Printf("[CTextureManger::UpdateTexture] LoadSurf failed: %s\n", DXGetErrorString(hr));
    return false;
  }
  return true;
}
