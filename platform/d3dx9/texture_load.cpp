// D3DXLoadSurfaceFromMemory and D3DXLoadVolumeFromMemory.
#include <climits>

#include "platform/d3dx9/d3dx9tex.h"
#include "platform/d3dx9/texture_pixels.h"

namespace {

// Everything about the source that can be checked before the destination
// is touched.
HRESULT CheckSource(LPCVOID memory, D3DFORMAT format, DWORD filter, ImageFormat* imageFormat,
                    d3dx::Filter* parsed) {
  *imageFormat = d3dx::ToImageFormat(format);
  if (!memory || *imageFormat == IMG_NONE || !d3dx::ParseFilter(filter, parsed)) return D3DERR_INVALIDCALL;
  return S_OK;
}

}  // namespace

HRESULT WINAPI D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY*, const RECT* pDestRect,
                                         LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch,
                                         const PALETTEENTRY*, const RECT* pSrcRect, DWORD Filter,
                                         D3DCOLOR ColorKey) {
  d3dx::PixelMemory src;
  d3dx::Filter filter;
  if (!pDestSurface || !pSrcRect) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckSource(pSrcMemory, SrcFormat, Filter, &src.format, &filter);
  if (FAILED(hr)) return hr;
  D3DBOX srcBox;
  if (!d3dx::CheckRect(pSrcRect, UINT_MAX, UINT_MAX, &srcBox) ||
      !d3dx::CheckSourceBox(srcBox, src.format, SrcPitch, 0))
    return D3DERR_INVALIDCALL;
  src.bits = static_cast<uint8_t*>(const_cast<void*>(pSrcMemory));
  src.rowPitch = SrcPitch;

  D3DSURFACE_DESC desc;
  hr = pDestSurface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  d3dx::PixelMemory dst;
  dst.format = d3dx::ToImageFormat(desc.Format);
  D3DBOX dstBox;
  if (dst.format == IMG_NONE || !d3dx::CheckRect(pDestRect, desc.Width, desc.Height, &dstBox))
    return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  hr = pDestSurface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (locked.Pitch <= 0 || !locked.pBits) {
    pDestSurface->UnlockRect();
    return D3DERR_INVALIDCALL;
  }
  dst.bits = static_cast<uint8_t*>(locked.pBits);
  dst.rowPitch = size_t(locked.Pitch);
  hr = d3dx::CopyPixels(dst, desc.Width, desc.Height, dstBox, src, srcBox, filter, ColorKey);
  const HRESULT unlocked = pDestSurface->UnlockRect();
  return FAILED(hr) ? hr : unlocked;
}

HRESULT WINAPI D3DXLoadVolumeFromMemory(LPDIRECT3DVOLUME9 pDestVolume, const PALETTEENTRY*, const D3DBOX* pDestBox,
                                        LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcRowPitch,
                                        UINT SrcSlicePitch, const PALETTEENTRY*, const D3DBOX* pSrcBox,
                                        DWORD Filter, D3DCOLOR ColorKey) {
  d3dx::PixelMemory src;
  d3dx::Filter filter;
  if (!pDestVolume || !pSrcBox) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckSource(pSrcMemory, SrcFormat, Filter, &src.format, &filter);
  if (FAILED(hr)) return hr;
  if (!d3dx::CheckSourceBox(*pSrcBox, src.format, SrcRowPitch, SrcSlicePitch)) return D3DERR_INVALIDCALL;
  src.bits = static_cast<uint8_t*>(const_cast<void*>(pSrcMemory));
  src.rowPitch = SrcRowPitch;
  src.slicePitch = SrcSlicePitch;

  D3DVOLUME_DESC desc;
  hr = pDestVolume->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  d3dx::PixelMemory dst;
  dst.format = d3dx::ToImageFormat(desc.Format);
  D3DBOX dstBox;
  if (dst.format == IMG_NONE || !d3dx::CheckBox(pDestBox, desc.Width, desc.Height, desc.Depth, &dstBox))
    return D3DERR_INVALIDCALL;
  D3DLOCKED_BOX locked;
  hr = pDestVolume->LockBox(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (locked.RowPitch <= 0 || locked.SlicePitch <= 0 || !locked.pBits) {
    pDestVolume->UnlockBox();
    return D3DERR_INVALIDCALL;
  }
  dst.bits = static_cast<uint8_t*>(locked.pBits);
  dst.rowPitch = size_t(locked.RowPitch);
  dst.slicePitch = size_t(locked.SlicePitch);
  hr = d3dx::CopyPixels(dst, desc.Width, desc.Height, dstBox, src, *pSrcBox, filter, ColorKey);
  const HRESULT unlocked = pDestVolume->UnlockBox();
  return FAILED(hr) ? hr : unlocked;
}
