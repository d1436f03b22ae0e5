// Names and sizes of Direct3D formats, and the Direct3D format of each
// engine image format.
#pragma once

#include "platform/d3d9/d3d9.h"

// The Direct3D format of an image format (IMG_R8G8B8 .. IMG_CxV8U8);
// D3DFMT_UNKNOWN for other values and for image formats Direct3D lacks.
D3DFORMAT ImageFormatToD3DFormat(int imageFormat);

// The format's name without the "D3DFMT_" prefix ("A8R8G8B8", "D24S8");
// "unknown" for formats without one.
const char* D3DFormatName(D3DFORMAT format);
// Bits per pixel: 32, 24, 16, 8; 4 for DXT1 and 8 for DXT2 to DXT5; 0 when
// unknown.
int D3DFormatBits(D3DFORMAT format);
// Colour bits of the colour formats the renderer picks modes and buffers
// from; 0 for every other format.
int D3DFormatColorBits(D3DFORMAT format);
int D3DFormatAlphaBits(D3DFORMAT format);
int D3DFormatDepthBits(D3DFORMAT format);
// Stencil bits of a depth format: 1 for D15S1, 8 for D24S8, 4 for D24X4S4.
int D3DFormatStencilBits(D3DFORMAT format);

// The first of `count` candidates the adapter accepts for `usage` and
// `type` on the renderer's frame-buffer format (into *out); D3DFMT_UNKNOWN
// (also in *out) when none is, or when there is no renderer.
D3DFORMAT FindSupportedFormat(const D3DFORMAT* candidates, int count, D3DFORMAT* out, DWORD usage,
                              D3DRESOURCETYPE type);
