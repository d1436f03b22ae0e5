/*
 * Computes texture shapes and level locks for the null device and builds its 2D, cube and volume
 * textures on them. MakeShape fixes each texture's chain length at construction, and every lock
 * then goes through LockLevel, which sizes the requested level from that shape and hands out the
 * scratch block. Unlocks and dirty regions do nothing, and no surface or volume level object is
 * ever given out; only cube and volume textures keep usage and pool for their level descriptions.
 */
#include <algorithm>

#include "engine/base/assertion.h"
#include "engine/renderer/dx_wrapper_resources.h"

namespace dxwrapper {

namespace {

// Bits per pixel, or per 4 x 4 block for the DXT formats; formats not
// listed are taken as 32 bits.
UINT BitsOf(D3DFORMAT format, bool* blocks) {
  *blocks = false;
  // Only the DXT cases set *blocks, so every other format is measured per pixel.
  switch (format) {
    // DXT1 packs each 4 x 4 block into 64 bits, i.e. 8 bytes per block; DXT2 to DXT5 use 16 bytes.
    case D3DFMT_DXT1:
      *blocks = true;
      return 64;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      *blocks = true;
      return 128;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
    case D3DFMT_A4L4:
    case D3DFMT_R3G3B2:
      return 8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_A8P8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
      return 16;
    case D3DFMT_R8G8B8:
      return 24;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
    case D3DFMT_Q16W16V16U16:
      return 64;
    case D3DFMT_A32B32G32R32F:
      return 128;
    default:
      return 32;
  }
}

}  // namespace

TextureShape MakeShape(UINT width, UINT height, UINT depth, UINT levels, D3DFORMAT format) {
  UINT chain = 1;
  // Counts halvings of the largest side: 300 x 200 x 1 runs 300, 150, 75, 37, 18, 9, 4, 2, 1,
  // giving a chain of 9.
  for (UINT size = std::max(width, std::max(height, depth)); size > 1; size /= 2) ++chain;
  // Both 0 and any count above the chain become the full chain, so levels is never 0 after this
  // and the range check in LockLevel works on the real length.
  return TextureShape{width, height, depth, levels == 0 || levels > chain ? chain : levels, format};
}

HRESULT LockLevel(const TextureShape& shape, UINT level, void** bits, INT* rowPitch, INT* slicePitch) {
  // Levels are counted from 0, so with a 9-level chain, level 9 and above fail here.
  if (level >= shape.levels) return D3DERR_INVALIDCALL;
  bool blocks = false;
  const UINT bitsPerUnit = BitsOf(shape.format, &blocks);
  // Each level halves the base size, floored at 1 so the smallest levels of a non-square texture
  // keep one pixel.
  UINT width = std::max(1u, shape.width >> level);
  UINT height = std::max(1u, shape.height >> level);
  const UINT depth = std::max(1u, shape.depth >> level);
  // Block formats count rows and columns of 4 x 4 blocks, rounding up: DXT1 256 x 256 at level 2
  // is 64 x 64 pixels, 16 x 16 blocks, a row of 16 x 64 / 8 = 128 bytes and a slice of 2048 bytes.
  if (blocks) {
    width = (width + 3) / 4;
    height = (height + 3) / 4;
  }
  // Widened to size_t before multiplying so wide levels of 128-bit formats cannot overflow 32
  // bits; A8R8G8B8 at 64 pixels gives a 256-byte row.
  const size_t row = static_cast<size_t>(width) * bitsPerUnit / 8;
  const size_t slice = row * height;
  void* block = Scratch(slice * depth);
  if (!block) return E_OUTOFMEMORY;
  *bits = block;
  *rowPitch = static_cast<INT>(row);
  // Slice pitch is optional because 2D and cube locks pass null for it.
  if (slicePitch) *slicePitch = static_cast<INT>(slice);
  return S_OK;
}

}  // namespace dxwrapper

namespace {

#define DXWRAPPER_ASSERT(line) CASSERT_AT(false, dxwrapper::kSource, line)

// Zeroes the locked rect first, so a failed lock leaves a null pointer and zero pitch rather than
// stale values.
HRESULT LockRectOf(const dxwrapper::TextureShape& shape, UINT level, D3DLOCKED_RECT* locked) {
  if (!locked) return D3DERR_INVALIDCALL;
  *locked = D3DLOCKED_RECT{0, nullptr};
  return dxwrapper::LockLevel(shape, level, &locked->pBits, &locked->Pitch, nullptr);
}

// Builds a surface description for one level with no multisampling, quality 0, and the level's
// halved sizes floored at 1.
void FillDesc(const dxwrapper::TextureShape& shape, UINT level, DWORD usage, D3DPOOL pool,
              D3DSURFACE_DESC* desc) {
  *desc = D3DSURFACE_DESC{shape.format,
                          D3DRTYPE_SURFACE,
                          usage,
                          pool,
                          D3DMULTISAMPLE_NONE,
                          0,
                          std::max(1u, shape.width >> level),
                          std::max(1u, shape.height >> level)};
}

}  // namespace

// 2D texture

CDirect3DTexture9Wrapper::CDirect3DTexture9Wrapper(UINT width, UINT height, UINT levels, DWORD,
                                                   D3DFORMAT format, D3DPOOL)
    : m_shape(dxwrapper::MakeShape(width, height, 1, levels, format)) {}

// Fires a false assertion and returns S_OK without writing the description.
HRESULT CDirect3DTexture9Wrapper::GetLevelDesc(UINT, D3DSURFACE_DESC*) {
  DXWRAPPER_ASSERT(571);
  return S_OK;
}

// The out pointer goes through Clear and the call reports D3DERR_NOTAVAILABLE.
HRESULT CDirect3DTexture9Wrapper::GetSurfaceLevel(UINT, IDirect3DSurface9** ppSurfaceLevel) {
  dxwrapper::Clear(ppSurfaceLevel);
  return D3DERR_NOTAVAILABLE;
}

// Rectangle and flags are ignored; the whole level is locked.
HRESULT CDirect3DTexture9Wrapper::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT*, DWORD) {
  return LockRectOf(m_shape, Level, pLockedRect);
}

// Unlocking and dirty rectangles have nothing to do, since locks keep no state.
HRESULT CDirect3DTexture9Wrapper::UnlockRect(UINT) { return S_OK; }

HRESULT CDirect3DTexture9Wrapper::AddDirtyRect(const RECT*) { return S_OK; }

// Cube texture

CDirect3DCubeTexture9Wrapper::CDirect3DCubeTexture9Wrapper(UINT edge, UINT levels, DWORD usage,
                                                           D3DFORMAT format, D3DPOOL pool)
    : m_shape(dxwrapper::MakeShape(edge, edge, 1, levels, format)), m_usage(usage), m_pool(pool) {}

// A null description or a level past the chain still returns S_OK, with the description left as it
// was.
HRESULT CDirect3DCubeTexture9Wrapper::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  if (pDesc && Level < m_shape.levels) FillDesc(m_shape, Level, m_usage, m_pool, pDesc);
  return S_OK;
}

HRESULT CDirect3DCubeTexture9Wrapper::GetCubeMapSurface(D3DCUBEMAP_FACES, UINT,
                                                        IDirect3DSurface9** ppCubeMapSurface) {
  dxwrapper::Clear(ppCubeMapSurface);
  return D3DERR_NOTAVAILABLE;
}

// The face is ignored, so every face of a level locks with the same size and pitch.
HRESULT CDirect3DCubeTexture9Wrapper::LockRect(D3DCUBEMAP_FACES, UINT Level, D3DLOCKED_RECT* pLockedRect,
                                               const RECT*, DWORD) {
  return LockRectOf(m_shape, Level, pLockedRect);
}

HRESULT CDirect3DCubeTexture9Wrapper::UnlockRect(D3DCUBEMAP_FACES, UINT) { return S_OK; }

HRESULT CDirect3DCubeTexture9Wrapper::AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) { return S_OK; }

// Volume texture

CDirect3DVolumeTexture9Wrapper::CDirect3DVolumeTexture9Wrapper(UINT width, UINT height, UINT depth,
                                                               UINT levels, DWORD usage, D3DFORMAT format,
                                                               D3DPOOL pool)
    : m_shape(dxwrapper::MakeShape(width, height, depth, levels, format)), m_usage(usage), m_pool(pool) {}

// Like the cube version: a null description or out-of-range level returns S_OK without writing
// anything.
HRESULT CDirect3DVolumeTexture9Wrapper::GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) {
  if (pDesc && Level < m_shape.levels) {
    *pDesc = D3DVOLUME_DESC{m_shape.format,
                            D3DRTYPE_VOLUME,
                            m_usage,
                            m_pool,
                            std::max(1u, m_shape.width >> Level),
                            std::max(1u, m_shape.height >> Level),
                            std::max(1u, m_shape.depth >> Level)};
  }
  return S_OK;
}

HRESULT CDirect3DVolumeTexture9Wrapper::GetVolumeLevel(UINT, IDirect3DVolume9** ppVolumeLevel) {
  dxwrapper::Clear(ppVolumeLevel);
  return D3DERR_NOTAVAILABLE;
}

// The box and flags are ignored; the lock is cleared first so failure leaves null bits and zero
// pitches.
HRESULT CDirect3DVolumeTexture9Wrapper::LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX*,
                                                DWORD) {
  if (!pLockedVolume) return D3DERR_INVALIDCALL;
  *pLockedVolume = D3DLOCKED_BOX{0, 0, nullptr};
  return dxwrapper::LockLevel(m_shape, Level, &pLockedVolume->pBits, &pLockedVolume->RowPitch,
                              &pLockedVolume->SlicePitch);
}

// Unlocking and dirty boxes have nothing to do, since locks keep no state.
HRESULT CDirect3DVolumeTexture9Wrapper::UnlockBox(UINT) { return S_OK; }

HRESULT CDirect3DVolumeTexture9Wrapper::AddDirtyBox(const D3DBOX*) { return S_OK; }
