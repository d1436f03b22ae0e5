// D3DXLoadSurfaceFromMemory, D3DXLoadSurfaceFromSurface and
// D3DXLoadVolumeFromMemory.
#include <climits>

#include "platform/d3dx9/d3dx9tex.h"
#include "platform/d3dx9/texture_pixels.h"

namespace {

// A rectangle of no texels (right = left or bottom = top), which native
// takes as nothing to do without scaling and as a failure with a filter.
bool EmptyRect(const RECT* rect) {
  return rect && rect->left >= 0 && rect->top >= 0 && rect->right >= rect->left && rect->bottom >= rect->top &&
         (rect->right == rect->left || rect->bottom == rect->top);
}

HRESULT EmptyLoad(DWORD filter) { return filter == D3DX_FILTER_NONE ? D3D_OK : E_FAIL; }

// A destination rectangle that does not lie within the surface (empty ones
// included, such as (257,257,257,257) on 256 x 256) is refused as native
// refuses it, before an empty one counts as nothing to do.
HRESULT CheckInsideSurface(IDirect3DSurface9* surface, const RECT* rect) {
  if (!rect) return S_OK;
  D3DSURFACE_DESC desc;
  const HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  const bool inside = rect->left >= 0 && rect->top >= 0 && rect->left <= rect->right && rect->top <= rect->bottom &&
                      UINT(rect->right) <= desc.Width && UINT(rect->bottom) <= desc.Height;
  return inside ? S_OK : D3DERR_INVALIDCALL;
}

// Locks `surface` whole and copies `srcBox` of `src` into `box` of it.
HRESULT WriteSurface(IDirect3DSurface9* surface, UINT width, UINT height, d3dx::PixelMemory memory,
                     const D3DBOX& box, const d3dx::PixelMemory& src, const D3DBOX& srcBox, d3dx::Filter filter,
                     D3DCOLOR key) {
  D3DLOCKED_RECT locked;
  HRESULT hr = surface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (locked.Pitch <= 0 || !locked.pBits) {
    surface->UnlockRect();
    return D3DERR_INVALIDCALL;
  }
  memory.bits = static_cast<uint8_t*>(locked.pBits);
  memory.rowPitch = size_t(locked.Pitch);
  hr = d3dx::CopyPixels(memory, width, height, box, src, srcBox, filter, key);
  const HRESULT unlocked = surface->UnlockRect();
  return FAILED(hr) ? hr : unlocked;
}

// The destination side of a surface load: its format and rectangle checked,
// then the whole surface locked for the copy. A default-pool surface that
// is not dynamic (a texture level, a render target, the back buffer) does
// not lock: the texels go into a system-memory surface of the rectangle's
// size first, which its device's UpdateSurface copies in.
struct SurfaceTarget {
  IDirect3DSurface9* surface = nullptr;
  D3DSURFACE_DESC desc{};
  d3dx::PixelMemory memory;
  D3DBOX box{};

  HRESULT Check(IDirect3DSurface9* dest, const RECT* rect) {
    surface = dest;
    const HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    memory.format = d3dx::ToImageFormat(desc.Format);
    if (memory.format == IMG_NONE || !d3dx::CheckRect(rect, desc.Width, desc.Height, &box))
      return D3DERR_INVALIDCALL;
    return S_OK;
  }

  HRESULT Load(const d3dx::PixelMemory& src, const D3DBOX& srcBox, d3dx::Filter filter, D3DCOLOR key) {
    if (desc.Pool != D3DPOOL_DEFAULT || (desc.Usage & D3DUSAGE_DYNAMIC))
      return WriteSurface(surface, desc.Width, desc.Height, memory, box, src, srcBox, filter, key);
    IDirect3DDevice9* device = nullptr;
    HRESULT hr = surface->GetDevice(&device);
    if (FAILED(hr)) return hr;
    const UINT width = box.Right - box.Left, height = box.Bottom - box.Top;
    IDirect3DSurface9* staging = nullptr;
    hr = device->CreateOffscreenPlainSurface(width, height, desc.Format, D3DPOOL_SYSTEMMEM, &staging, nullptr);
    if (SUCCEEDED(hr)) {
      hr = WriteSurface(staging, width, height, memory, {0, 0, width, height, 0, 1}, src, srcBox, filter, key);
      const POINT at = {LONG(box.Left), LONG(box.Top)};
      if (SUCCEEDED(hr)) hr = device->UpdateSurface(staging, nullptr, surface, &at);
      staging->Release();
    }
    device->Release();
    return hr;
  }
};

// Everything about a memory source that can be checked before the
// destination is touched.
// A source format the loaders do not convert fails as native fails an
// unknown one.
HRESULT CheckSource(LPCVOID memory, D3DFORMAT format, DWORD filter, d3dx::PixelMemory* src,
                    d3dx::Filter* parsed) {
  if (!memory || !d3dx::ParseFilter(filter, parsed)) return D3DERR_INVALIDCALL;
  src->format = d3dx::ToImageFormat(format);
  if (src->format == IMG_NONE) return E_FAIL;
  src->bits = static_cast<uint8_t*>(const_cast<void*>(memory));
  return S_OK;
}

// The texels of a source surface for reading: the surface itself locked,
// or for a default-pool render target (which does not lock) a system-memory
// copy made with its device's GetRenderTargetData.
class SourceLock {
 public:
  ~SourceLock() {
    if (locked_) locked_->UnlockRect();
    if (copy_) copy_->Release();
  }

  HRESULT Lock(IDirect3DSurface9* source, const D3DSURFACE_DESC& desc, d3dx::PixelMemory* memory) {
    IDirect3DSurface9* readable = source;
    if (desc.Pool == D3DPOOL_DEFAULT && (desc.Usage & D3DUSAGE_RENDERTARGET)) {
      IDirect3DDevice9* device = nullptr;
      HRESULT hr = source->GetDevice(&device);
      if (FAILED(hr)) return hr;
      hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy_,
                                               nullptr);
      if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(source, copy_);
      device->Release();
      if (FAILED(hr)) return hr;
      readable = copy_;
    }
    D3DLOCKED_RECT locked;
    const HRESULT hr = readable->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    locked_ = readable;
    if (locked.Pitch <= 0 || !locked.pBits) return D3DERR_INVALIDCALL;
    memory->bits = static_cast<uint8_t*>(locked.pBits);
    memory->rowPitch = size_t(locked.Pitch);
    return S_OK;
  }

 private:
  IDirect3DSurface9* copy_ = nullptr;
  IDirect3DSurface9* locked_ = nullptr;
};

}  // namespace

HRESULT WINAPI D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY*, const RECT* pDestRect,
                                         LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch,
                                         const PALETTEENTRY*, const RECT* pSrcRect, DWORD Filter,
                                         D3DCOLOR ColorKey) {
  d3dx::PixelMemory src;
  d3dx::Filter filter;
  if (!pDestSurface || !pSrcRect) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckSource(pSrcMemory, SrcFormat, Filter, &src, &filter);
  if (FAILED(hr)) return hr;
  hr = CheckInsideSurface(pDestSurface, pDestRect);
  if (FAILED(hr)) return hr;
  if (EmptyRect(pSrcRect) || EmptyRect(pDestRect)) return EmptyLoad(Filter);
  D3DBOX srcBox;
  src.rowPitch = SrcPitch;
  if (!d3dx::CheckRect(pSrcRect, UINT_MAX, UINT_MAX, &srcBox) ||
      !d3dx::CheckSourceBox(srcBox, src.format, src.rowPitch, 0))
    return D3DERR_INVALIDCALL;
  SurfaceTarget target;
  hr = target.Check(pDestSurface, pDestRect);
  return FAILED(hr) ? hr : target.Load(src, srcBox, filter, ColorKey);
}

HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY*,
                                          const RECT* pDestRect, LPDIRECT3DSURFACE9 pSrcSurface,
                                          const PALETTEENTRY*, const RECT* pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey) {
  d3dx::Filter filter;
  if (!pDestSurface || !pSrcSurface || !d3dx::ParseFilter(Filter, &filter)) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  HRESULT hr = pSrcSurface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  d3dx::PixelMemory src;
  src.format = d3dx::ToImageFormat(desc.Format);
  if (src.format == IMG_NONE) return E_FAIL;
  if (EmptyRect(pSrcRect) || EmptyRect(pDestRect)) return EmptyLoad(Filter);
  D3DBOX srcBox;
  if (!d3dx::CheckRect(pSrcRect, desc.Width, desc.Height, &srcBox)) return D3DERR_INVALIDCALL;
  SurfaceTarget target;
  hr = target.Check(pDestSurface, pDestRect);
  if (FAILED(hr)) return hr;
  SourceLock lock;
  hr = lock.Lock(pSrcSurface, desc, &src);
  return FAILED(hr) ? hr : target.Load(src, srcBox, filter, ColorKey);
}

HRESULT WINAPI D3DXLoadVolumeFromMemory(LPDIRECT3DVOLUME9 pDestVolume, const PALETTEENTRY*, const D3DBOX* pDestBox,
                                        LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcRowPitch,
                                        UINT SrcSlicePitch, const PALETTEENTRY*, const D3DBOX* pSrcBox,
                                        DWORD Filter, D3DCOLOR ColorKey) {
  d3dx::PixelMemory src;
  d3dx::Filter filter;
  if (!pDestVolume || !pSrcBox) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckSource(pSrcMemory, SrcFormat, Filter, &src, &filter);
  if (FAILED(hr)) return hr;
  src.rowPitch = SrcRowPitch;
  src.slicePitch = SrcSlicePitch;
  if (!d3dx::CheckSourceBox(*pSrcBox, src.format, src.rowPitch, src.slicePitch)) return D3DERR_INVALIDCALL;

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
