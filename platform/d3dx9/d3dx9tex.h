// D3DX surface and volume loading: copies from memory or a surface into
// surfaces or volumes with format conversion and scaling, through GetDesc
// and LockRect/LockBox, so any device's objects work.
//
// Formats: R8G8B8, A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8, R5G6B5, X1R5G5B5,
// A1R5G5B5, A4R4G4B4, X4R4G4B4, A8, L8, A8L8, A4L4, DXT1, DXT3, DXT5, V8U8,
// L6V5U5, X8L8V8U8, Q8W8V8U8 and CxV8U8, any pair, converted as the native
// library converts (texel_codes.h): channels widen by repeating their bits
// and narrow by rounding, luminance is 0.2125 R + 0.7154 G + 0.0721 B,
// signed channels read into unsigned ones as (s / 127 + 1) / 2; into a bump
// format channels map one by one (R, G, B, A to U, V, L or W, Q, unsigned
// 0x80 being signed 0), and between luminance formats L stays L. DXT blocks
// decode as Direct3D decodes them. A DXT destination is copied block for
// block from the same format and size, else encoded (a range fit: end
// points the block's two most distant colours, each texel the nearest of
// the palette).
//
// Filters: NONE copies without scaling (destination texels outside the
// source become transparent black); POINT takes the nearest source texel;
// LINEAR, TRIANGLE and BOX (and D3DX_DEFAULT) average the source texels each
// destination texel covers (a 2 x 2 box when halving). The MIRROR, DITHER
// and sRGB flags are not applied.
//
// Rectangles and boxes must lie inside their side (the source side: inside
// the pitch, and for volumes inside the slice pitch); a surface rectangle of
// no texels (right = left or bottom = top) loads nothing, D3D_OK with
// D3DX_FILTER_NONE and E_FAIL with any other filter. A source format outside
// the list is E_FAIL; a reversed or outside rectangle or box, an empty box,
// a destination format outside the list, an unknown filter, or a null
// surface, memory or memory source rectangle is D3DERR_INVALIDCALL, with
// nothing written. A default-pool destination surface that is not dynamic
// is loaded through a system-memory surface and its device's UpdateSurface.
// Palettes are not used (no palette formats). A colour key other than 0
// turns source texels of that A8R8G8B8 value into transparent black.
#pragma once

#include "platform/d3d9/d3d9.h"

constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFFu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

// pSrcRect gives the source texels relative to pSrcMemory, the texel (0, 0);
// SrcPitch is the bytes of one row (of 4 x 4 blocks for DXT). A null
// pDestRect means the whole surface.
HRESULT WINAPI D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY* pDestPalette,
                                         const RECT* pDestRect, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                         UINT SrcPitch, const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                         DWORD Filter, D3DCOLOR ColorKey);

// Copies between surfaces. Null rectangles mean whole surfaces. A source in
// the default pool made as a render target (the back buffer among them)
// does not lock; it is first copied into a system-memory surface of its size
// and format with its device's GetRenderTargetData.
HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY* pDestPalette,
                                          const RECT* pDestRect, LPDIRECT3DSURFACE9 pSrcSurface,
                                          const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey);

// The same for a volume; SrcSlicePitch is the bytes of one slice.
HRESULT WINAPI D3DXLoadVolumeFromMemory(LPDIRECT3DVOLUME9 pDestVolume, const PALETTEENTRY* pDestPalette,
                                        const D3DBOX* pDestBox, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                        UINT SrcRowPitch, UINT SrcSlicePitch, const PALETTEENTRY* pSrcPalette,
                                        const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey);
