// LoadAndConvert: scaling by quality and hardware limits, format choice,
// creation of the Direct3D texture and the upload of every level and face.
#include <algorithm>

#include "engine/base/assertion.h"
#include "engine/renderer/d3d_formats.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture_manager.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/dxerr/dxerr.h"
#include "shared/log/log.h"

namespace {

// Zero counts as a power of two, so an image whose depth is 0 passes. Clearing the lowest set bit
// leaves zero only for a single-bit size: 8 & 7 is 0, but 12 & 11 is 8.
bool PowerOfTwo(unsigned size) { return size == 0 || (size & (size - 1)) == 0; }

// One image level as D3DX reads it.
struct SourceLevel {
  const uint8_t* bits = nullptr;
  unsigned width = 0, height = 0, depth = 0;
  UINT pitch = 0, slicePitch = 0;
};

// Level `level` of one face: the true size (a DXT level may be smaller than
// its blocks), its pitch and the rows D3DX reads, checked against the
// buffer. False when the buffer is shorter.
bool DescribeLevel(const CRawImage& image, unsigned face, unsigned level, SourceLevel* out) {
  // A zero size is treated as 1 before shifting, and no level goes below 1. For example, width 256
  // at level 3 gives 32, and width 4 at level 5 gives 1.
  const unsigned w = std::max(1u, std::max(image.width, 1u) >> level);
  const unsigned h = std::max(1u, std::max(image.height, 1u) >> level);
  const unsigned d = image.GetLevelDepth(level);
  const bool dxt = Image_IsDXT(image.format);
  uint64_t pitch;
  // DXT pitch covers one row of 4x4 blocks and never fewer than four pixels wide. DXT1 blocks of 8
  // bytes give 2 bytes per pixel column, and other DXT blocks of 16 bytes give 4. For example,
  // DXT1 of width 2 has pitch 8, and DXT5 of width 64 has pitch 256.
  if (image.format == IMG_DXT1)
    pitch = uint64_t(std::max(w, 4u)) * 2;
  else if (dxt)
    pitch = uint64_t(std::max(w, 4u)) * 4;
  else
    pitch = uint64_t(w) * Image_GetBitsPerPixel(image.format) / 8;
  // Block rows round up: height 1 gives 1 row and height 16 gives 4.
  const uint64_t rows = dxt ? (h + 3) / 4 : h;
  const uint64_t needed = pitch * rows * d;
  // The level must exist and hold pitch * rows * depth bytes. CASSERT reports a failure, and the
  // return below still makes the caller skip this face.
  const bool fits = image.levels[face][level] && needed <= image.GetLevelSize(level);
  CASSERT(fits);
  if (!fits) return false;
  *out = {image.levels[face][level], w, h, d, UINT(pitch), UINT(pitch * rows)};
  return true;
}

}  // namespace

bool CTextureManager::LoadAndConvert(CTexture* texture, CRawImage* image) {
  // Null arguments or a missing base level fail before anything is logged or changed.
  if (!texture || !image || !image->levels[0][0]) return false;
  const unsigned w = image->width, h = image->height, d = image->depth;
  if (!PowerOfTwo(w) || !PowerOfTwo(h) || !PowerOfTwo(d)) {
    TexErrorLog("ERROR: texture manager cant upload image due to wrong size (not power of 2) [%d:%d:%d]!\n", int(w),
                int(h), int(d));
    TexErrorLog("Cannot load texture: %s\n", texture->m_szName);
    return false;
  }
  // Maxima below 1 count as 1, so that halving always ends.
  const unsigned maxW = unsigned(std::max(1, m_iMaxWidth)), maxH = unsigned(std::max(1, m_iMaxHeight)),
                 maxD = unsigned(std::max(1, m_iMaxDepth));
  // Scaling works on copies, with zero taken as 1. The original w, h and d are kept for the
  // image-size fields.
  unsigned width = std::max(w, 1u), height = std::max(h, 1u), depth = std::max(d, 1u);
  if (width > maxW || height > maxH || depth > maxD)
    Log_Printf("WARNING: texture size bigger then max texture size allowed by the hardware (scalling down) "
               "[%d:%d:%d].\n",
               int(w), int(h), int(d));

  // The type is chosen before scaling. A volume halved down to depth 1 therefore stays a volume.
  const int type = depth >= 2 ? TEXTYPE_VOLUME : image->cube ? TEXTYPE_CUBE : TEXTYPE_2D;

  // DXT sides stop halving at one 4-pixel block.
  const unsigned minSide = Image_IsDXT(image->format) ? 4 : 1;
  auto halve = [&]() {
    width = std::max(minSide, width / 2);
    height = std::max(minSide, height / 2);
    depth = std::max(1u, depth / 2);
  };
  int skip = 0;
  // Quality only drops levels when the largest side reaches m_iQualityThreshold. For example,
  // 1024x512 at very low quality becomes 256x128 with skip 2.
  if (std::max({width, height, depth}) >= unsigned(m_iQualityThreshold)) {
    if (texture->m_iEffectiveQuality == TEXQ_VERY_LOW)
      skip = 2;
    else if (texture->m_iEffectiveQuality == TEXQ_LOW)
      skip = 1;
  }
  for (int i = 0; i < skip; ++i) halve();
  // Each halving forced by the hardware maxima also counts in skip. The loop stops once every side
  // is at its minimum, even if a maximum is still exceeded. For example, 4096 square with a
  // maximum of 2048 gives 2048 square and skip 1.
  while ((width > maxW || height > maxH || depth > maxD) &&
         (width > minSide || height > minSide || depth > 1)) {
    halve();
    ++skip;
  }

  // The kind may swap the source format for a hint format. A 16-bit row is chosen when either the
  // manager or the texture forces it, and a negative row means no device format.
  const ImageFormat source = TextureHintFormat(image->format, texture->m_iKind);
  const D3DFORMAT sourceFormat = ImageFormatToD3DFormat(source);
  const int row = TextureFormatRowOf(source, m_bForce16 || texture->m_bForce16);
  const D3DFORMAT format = row >= 0 ? m_Formats[type][row] : D3DFMT_UNKNOWN;
  if (sourceFormat == D3DFMT_UNKNOWN || format == D3DFMT_UNKNOWN) {
    TexErrorLog("Cannot load texture: %s, cannot convert %s to any supported format\n", texture->m_szName,
                TextureImageFormatName(source));
    return false;
  }

  // The texture's fields are written only after both formats are known, so a failed conversion
  // leaves them as they were.
  texture->m_iType = type;
  texture->m_Format = format;
  texture->m_dwUsage = 0;
  texture->m_iImageWidth = int(w);
  texture->m_iImageHeight = int(h);
  texture->m_iImageDepth = int(d);
  texture->m_iWidth = int(width);
  texture->m_iHeight = int(height);
  texture->m_iDepth = int(depth);
  texture->m_iSkippedLevels = skip;
  const bool single = width == 1 && height == 1 && depth == 1;
  // A single-pixel texture gets one level. A mipmapped texture otherwise asks for 0, the full
  // chain.
  if (!CreateInterfaces(texture, texture->m_bMipmaps && !single ? 0 : 1, D3DPOOL_MANAGED)) return false;
  // Upload fills as many levels as the device actually created.
  Upload(texture, *image, source);
  return true;
}

bool CTextureManager::CreateInterfaces(CTexture* texture, UINT levels, D3DPOOL pool) {
  // Any interfaces from an earlier load are dropped before new ones are created.
  texture->ReleaseInterfaces();
  if (!g_pD3DDevice) return false;
  const UINT w = UINT(texture->m_iWidth), h = UINT(texture->m_iHeight), d = UINT(texture->m_iDepth);
  HRESULT hr;
  const char* what;
  switch (texture->m_iType) {
    case TEXTYPE_VOLUME:
      what = "CreateVolumeTexture";
      hr = g_pD3DDevice->CreateVolumeTexture(w, h, d, levels, texture->m_dwUsage, texture->m_Format,
                                             pool, &texture->m_pVolumeTexture, nullptr);
      break;
    case TEXTYPE_CUBE:
      what = "CreateCubeTexture";
      // A cube texture takes only the width, as its edge size.
      hr = g_pD3DDevice->CreateCubeTexture(w, levels, texture->m_dwUsage, texture->m_Format,
                                           pool, &texture->m_pCubeTexture, nullptr);
      break;
    default:
      what = "CreateTexture";
      hr = g_pD3DDevice->CreateTexture(w, h, levels, texture->m_dwUsage, texture->m_Format,
                                       pool, &texture->m_pTexture, nullptr);
      break;
  }
  if (SUCCEEDED(hr)) return true;
  Log_Printf("[CTexture::CreateInterfaces] %s failed: %s\n", what, DXGetErrorString(hr));
  // After a failure the texture is left with no interface pointers.
  texture->ReleaseInterfaces();
  return false;
}

void CTextureManager::Upload(CTexture* texture, const CRawImage& image, ImageFormat sourceFormat) {
  const D3DFORMAT format = ImageFormatToD3DFormat(sourceFormat);
  IDirect3DBaseTexture9* base = texture->GetBaseTexture();
  // This is the device's level count, which can be the full chain when 0 was requested.
  const DWORD levels = base->GetLevelCount();
  const unsigned faces = texture->m_iType == TEXTYPE_CUBE ? 6 : 1;
  for (DWORD level = 0; level < levels; ++level) {
    // The image's own level where it has one, else level 0 scaled down.
    const unsigned from = unsigned(texture->m_iSkippedLevels) + level;
    const unsigned imageLevel = from < image.mipCount ? from : 0;
    for (unsigned face = 0; face < faces; ++face) {
      SourceLevel source;
      // A face whose buffer is too short is skipped, and that device level keeps whatever it was
      // created with.
      if (!DescribeLevel(image, face, imageLevel, &source)) continue;
      HRESULT hr;
      if (texture->m_iType == TEXTYPE_VOLUME) {
        IDirect3DVolume9* volume = nullptr;
        hr = texture->m_pVolumeTexture->GetVolumeLevel(level, &volume);
        if (FAILED(hr)) {
          Log_Printf("[Upload3D] GetSurfaceLevel failed! %s\n", DXGetErrorString(hr));
          continue;
        }
        // The box spans the source level, and D3DX filters it into the volume level.
        const D3DBOX box = {0, 0, source.width, source.height, 0, source.depth};
        hr = D3DXLoadVolumeFromMemory(volume, nullptr, nullptr, source.bits, format, source.pitch, source.slicePitch,
                                      nullptr, &box, D3DX_FILTER_BOX, 0);
        // The level reference is released before the result is checked, so it is not held after a
        // failure.
        volume->Release();
        if (FAILED(hr)) Log_Printf("[Upload3D] LoadSurf failed: %s\n", DXGetErrorString(hr));
        continue;
      }
      const bool cube = texture->m_iType == TEXTYPE_CUBE;
      IDirect3DSurface9* surface = nullptr;
      // The face index is cast straight to D3DCUBEMAP_FACES. levels[face] must therefore follow
      // Direct3D's order: +X, -X, +Y, -Y, +Z, -Z.
      hr = cube ? texture->m_pCubeTexture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, &surface)
                : texture->m_pTexture->GetSurfaceLevel(level, &surface);
      if (FAILED(hr)) {
        Log_Printf(cube ? "[UploadCubemap] GetSurfaceLevel failed! %s\n" : "[Upload2D] GetSurfaceLevel failed! %s\n",
                   DXGetErrorString(hr));
        continue;
      }
      // When the source is larger than the surface, as when level 0 stands in for a skipped level,
      // D3DX scales it with the box filter.
      const RECT rect = {0, 0, LONG(source.width), LONG(source.height)};
      hr = D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source.bits, format, source.pitch, nullptr, &rect,
                                     D3DX_FILTER_BOX, 0);
      surface->Release();
      if (FAILED(hr))
        Log_Printf(cube ? "[UploadCubemap] LoadSurf failed: %s\n" : "[Upload2D] LoadSurf failed: %s\n",
                   DXGetErrorString(hr));
    }
  }
}
