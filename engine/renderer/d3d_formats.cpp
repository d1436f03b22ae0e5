/*
 * Maps engine image formats to Direct3D formats and answers questions about Direct3D formats:
 * names and bits per pixel come from one table searched in order, while colour, alpha, depth and
 * stencil bit counts come from fixed switches. FindSupportedFormat is the only part that needs a
 * live device: it reads the g_pD3D and g_pD3DRenderer globals and asks the default HAL adapter
 * about each candidate in turn.
 */
#include "engine/renderer/d3d_formats.h"

#include "engine/renderer/renderer_d3d.h"

namespace {

// One table row. `name` is the enum token without its prefix, and `bits` is the storage per pixel:
// 4 for DXT1 and 0 for VERTEXDATA and MULTI2_ARGB8.
struct FormatInfo {
  D3DFORMAT format;
  const char* name;
  int bits;
};

// The enum and its name come from one token, so they cannot drift apart. For example,
// FORMAT(A8R8G8B8, 32) becomes {D3DFMT_A8R8G8B8, "A8R8G8B8", 32}.
#define FORMAT(name, bits) {D3DFMT_##name, #name, bits}
const FormatInfo kFormats[] = {
    FORMAT(R8G8B8, 24),        FORMAT(A8R8G8B8, 32),      FORMAT(X8R8G8B8, 32),
    FORMAT(R5G6B5, 16),        FORMAT(X1R5G5B5, 16),      FORMAT(A1R5G5B5, 16),
    FORMAT(A4R4G4B4, 16),      FORMAT(R3G3B2, 8),         FORMAT(A8, 8),
    FORMAT(A8R3G3B2, 16),      FORMAT(X4R4G4B4, 16),      FORMAT(A2B10G10R10, 32),
    FORMAT(A8B8G8R8, 32),      FORMAT(X8B8G8R8, 32),      FORMAT(G16R16, 32),
    FORMAT(A2R10G10B10, 32),   FORMAT(A16B16G16R16, 64),  FORMAT(A8P8, 16),
    FORMAT(P8, 8),             FORMAT(L8, 8),             FORMAT(A8L8, 16),
    FORMAT(A4L4, 8),           FORMAT(V8U8, 16),          FORMAT(L6V5U5, 16),
    FORMAT(X8L8V8U8, 32),      FORMAT(Q8W8V8U8, 32),      FORMAT(V16U16, 32),
    FORMAT(A2W10V10U10, 32),   FORMAT(UYVY, 16),          FORMAT(R8G8_B8G8, 16),
    FORMAT(YUY2, 16),          FORMAT(G8R8_G8B8, 16),     FORMAT(DXT1, 4),
    FORMAT(DXT2, 8),           FORMAT(DXT3, 8),           FORMAT(DXT4, 8),
    FORMAT(DXT5, 8),           FORMAT(D16_LOCKABLE, 16),  FORMAT(D32, 32),
    FORMAT(D15S1, 16),         FORMAT(D24S8, 32),         FORMAT(D24X8, 32),
    FORMAT(D24X4S4, 32),       FORMAT(D16, 16),           FORMAT(D32F_LOCKABLE, 32),
    FORMAT(D24FS8, 32),        FORMAT(L16, 16),           FORMAT(VERTEXDATA, 0),
    FORMAT(INDEX16, 16),       FORMAT(INDEX32, 32),       FORMAT(Q16W16V16U16, 64),
    FORMAT(MULTI2_ARGB8, 0),   FORMAT(R16F, 16),          FORMAT(G16R16F, 32),
    FORMAT(A16B16G16R16F, 64), FORMAT(R32F, 32),          FORMAT(G32R32F, 64),
    FORMAT(A32B32G32R32F, 128), FORMAT(CxV8U8, 16),
};
#undef FORMAT

// A linear scan that returns the first matching row. A format missing from the table gives null,
// which the name and bits lookups turn into "unknown" and 0.
const FormatInfo* Find(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// Indexed by image format (IMG_R8G8B8 0 .. IMG_CxV8U8 24).
const D3DFORMAT kImageFormats[25] = {
    D3DFMT_R8G8B8,   D3DFMT_UNKNOWN,  D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN,
    D3DFMT_UNKNOWN,  D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
    D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8,       D3DFMT_L8,
    D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5,
    D3DFMT_V8U8,     D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_CxV8U8,
};

}  // namespace

// The table size comes from sizeof, which is 25. So -1 and 25 both give D3DFMT_UNKNOWN, as do the
// in-range slots 1, 4 and 5.
D3DFORMAT ImageFormatToD3DFormat(int imageFormat) {
  if (imageFormat < 0 || imageFormat >= static_cast<int>(sizeof kImageFormats / sizeof kImageFormats[0]))
    return D3DFMT_UNKNOWN;
  return kImageFormats[imageFormat];
}

const char* D3DFormatName(D3DFORMAT format) {
  const FormatInfo* info = Find(format);
  return info ? info->name : "unknown";
}

int D3DFormatBits(D3DFORMAT format) {
  const FormatInfo* info = Find(format);
  return info ? info->bits : 0;
}

// Counts only the colour channels, not alpha or padding, so A8R8G8B8 gives 24 rather than 32. DXT1
// is counted like X1R5G5B5 (15), and DXT2 to DXT5 like A4R4G4B4 (12).
int D3DFormatColorBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 24;
    case D3DFMT_R5G6B5:
      return 16;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_DXT1:
      return 15;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 12;
    case D3DFMT_L8:
    case D3DFMT_A8L8:
      return 8;
    case D3DFMT_A4L4:
      return 4;
    default:
      return 0;
  }
}

// X formats give 0, and so does any format not named here.
int D3DFormatAlphaBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A8L8:
      return 8;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_DXT1:
      return 1;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A4L4:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 4;
    default:
      return 0;
  }
}

// Only the listed integer depth formats give a count. Every other format gives 0, including the
// float depth formats that are in the table.
int D3DFormatDepthBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      return 16;
    case D3DFMT_D32:
      return 32;
    case D3DFMT_D15S1:
      return 15;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
      return 24;
    default:
      return 0;
  }
}

// Depth formats without stencil, such as D16 or D24X8, give 0.
int D3DFormatStencilBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D15S1:
      return 1;
    case D3DFMT_D24S8:
      return 8;
    case D3DFMT_D24X4S4:
      return 4;
    default:
      return 0;
  }
}

// Candidate order sets the preference: the first one CheckDeviceFormat accepts for the default HAL
// adapter, with the renderer's frame format as the adapter format, wins. A count of 0 or less,
// null candidates, or no device all give D3DFMT_UNKNOWN.
D3DFORMAT FindSupportedFormat(const D3DFORMAT* candidates, int count, D3DFORMAT* out, DWORD usage,
                              D3DRESOURCETYPE type) {
  D3DFORMAT found = D3DFMT_UNKNOWN;
  if (g_pD3D && g_pD3DRenderer && candidates) {
    for (int i = 0; i < count; ++i) {
      if (SUCCEEDED(g_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_pD3DRenderer->m_FrameFormat,
                                              usage, type, candidates[i]))) {
        found = candidates[i];
        break;
      }
    }
  }
  // *out is written even on failure, so a caller can read it without checking the return value.
  if (out) *out = found;
  return found;
}
