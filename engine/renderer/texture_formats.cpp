// The texture manager's format table: for each source row and texture type
// the first candidate the device accepts.
#include "engine/renderer/d3d_formats.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture_manager.h"
#include "shared/log/log.h"

namespace {

// Each list gives one source layout's candidate formats in order of preference, and
// FindSupportedFormat stores the first one the device accepts for the resource type, so earlier
// entries win.
#define F(name) D3DFMT_##name
const D3DFORMAT kR8G8B8[] = {F(R8G8B8),   F(X8R8G8B8), F(A8R8G8B8), F(X8B8G8R8), F(A8B8G8R8),
                             F(R5G6B5),   F(X1R5G5B5), F(A1R5G5B5), F(X4R4G4B4), F(A4R4G4B4)};
// The lists of formats with alpha fall back only to formats that keep an alpha channel; for
// example, A1R5G5B5 tries A4R4G4B4 before the 32-bit ones.
const D3DFORMAT kA8R8G8B8[] = {F(A8R8G8B8), F(A8B8G8R8), F(A4R4G4B4)};
const D3DFORMAT kX8R8G8B8[] = {F(X8R8G8B8), F(A8R8G8B8), F(X8B8G8R8), F(A8B8G8R8), F(R8G8B8),
                               F(R5G6B5),   F(X1R5G5B5), F(A1R5G5B5), F(X4R4G4B4), F(A4R4G4B4)};
const D3DFORMAT kA8B8G8R8[] = {F(A8B8G8R8), F(A8R8G8B8), F(A4R4G4B4)};
const D3DFORMAT kX8B8G8R8[] = {F(X8B8G8R8), F(A8B8G8R8), F(X8R8G8B8), F(A8R8G8B8), F(R8G8B8),
                               F(R5G6B5),   F(X1R5G5B5), F(A1R5G5B5), F(X4R4G4B4), F(A4R4G4B4)};
const D3DFORMAT kR5G6B5[] = {F(R5G6B5),   F(X1R5G5B5), F(A1R5G5B5), F(R8G8B8),   F(X8R8G8B8),
                             F(A8R8G8B8), F(X8B8G8R8), F(A8B8G8R8), F(X4R4G4B4), F(A4R4G4B4)};
const D3DFORMAT kX1R5G5B5[] = {F(X1R5G5B5), F(R5G6B5),   F(A1R5G5B5), F(R8G8B8),  F(X8R8G8B8),
                               F(A8R8G8B8), F(X8B8G8R8), F(A8B8G8R8), F(A4R4G4B4)};
const D3DFORMAT kA1R5G5B5[] = {F(A1R5G5B5), F(A4R4G4B4), F(A8R8G8B8), F(A8B8G8R8)};
const D3DFORMAT kA4R4G4B4[] = {F(A4R4G4B4), F(A8R8G8B8), F(A8B8G8R8)};
const D3DFORMAT kX4R4G4B4[] = {F(X4R4G4B4), F(A4R4G4B4), F(R5G6B5),   F(X1R5G5B5), F(A1R5G5B5),
                               F(R8G8B8),   F(X8B8G8R8), F(A8B8G8R8), F(X8R8G8B8), F(A8R8G8B8)};
const D3DFORMAT kA8[] = {F(A8), F(A8L8), F(A8R8G8B8), F(A8B8G8R8), F(A4L4), F(A4R4G4B4)};
const D3DFORMAT kL8[] = {F(L8),       F(A8L8),     F(R8G8B8), F(X8R8G8B8), F(A8R8G8B8),
                         F(X8B8G8R8), F(A8B8G8R8), F(A4L4),   F(X4R4G4B4), F(A4R4G4B4)};
const D3DFORMAT kA8L8[] = {F(A8L8), F(A8R8G8B8), F(A8B8G8R8), F(A4L4), F(A4R4G4B4)};
const D3DFORMAT kA4L4[] = {F(A4L4), F(A8L8), F(A4R4G4B4), F(A8R8G8B8), F(A8B8G8R8)};
const D3DFORMAT kDXT1[] = {F(DXT1), F(A1R5G5B5), F(A4R4G4B4), F(A8R8G8B8), F(A8B8G8R8)};
const D3DFORMAT kDXT3[] = {F(DXT3), F(A4R4G4B4), F(A8R8G8B8), F(A8B8G8R8)};
const D3DFORMAT kDXT5[] = {F(DXT5), F(A4R4G4B4), F(A8R8G8B8), F(A8B8G8R8)};
// The signed lists hold only signed formats; Q8W8V8U8 and CxV8U8 have no alternative at all.
const D3DFORMAT kV8U8[] = {F(V8U8), F(X8L8V8U8), F(Q8W8V8U8), F(L6V5U5)};
const D3DFORMAT kL6V5U5[] = {F(L6V5U5), F(X8L8V8U8)};
const D3DFORMAT kX8L8V8U8[] = {F(X8L8V8U8), F(L6V5U5)};
const D3DFORMAT kQ8W8V8U8[] = {F(Q8W8V8U8)};
const D3DFORMAT kCxV8U8[] = {F(CxV8U8)};
#undef F

struct CandidateList {
  const char* name;
  const D3DFORMAT* formats;
  int count;
};

// Stringises the list name for the log and counts its entries at compile time, e.g. LIST(A8) gives
// {"A8", kA8, 6}.
#define LIST(name) {#name, k##name, int(sizeof k##name / sizeof k##name[0])}
// In TextureFormatRow order.
const CandidateList kRows[TEXROW_COUNT] = {
    LIST(R8G8B8), LIST(A8R8G8B8), LIST(X8R8G8B8), LIST(A8B8G8R8), LIST(X8B8G8R8), LIST(R5G6B5),
    LIST(X1R5G5B5), LIST(A1R5G5B5), LIST(A4R4G4B4), LIST(X4R4G4B4), LIST(A8), LIST(L8),
    LIST(A8L8), LIST(A4L4), LIST(DXT1), LIST(DXT3), LIST(DXT5), LIST(V8U8),
    LIST(L6V5U5), LIST(X8L8V8U8), LIST(Q8W8V8U8), LIST(CxV8U8),
};
// In TextureRTRow order.
const CandidateList kRTRows[TEXRT_COUNT] = {LIST(A8R8G8B8), LIST(R8G8B8), LIST(A4R4G4B4), LIST(R5G6B5)};
#undef LIST

// Indexed by TextureType: the log name and the resource type passed when checking formats.
const char* const kTypeNames[kTextureTypeCount] = {"Texture", "3D texture", "Cubemap"};
const D3DRESOURCETYPE kResourceTypes[kTextureTypeCount] = {D3DRTYPE_TEXTURE, D3DRTYPE_VOLUMETEXTURE,
                                                           D3DRTYPE_CUBETEXTURE};

// Indexed by ImageFormat (IMG_R8G8B8 .. IMG_CxV8U8).
const int kRowOfImage[kImageFormatCount] = {
    TEXROW_R8G8B8,   TEXROW_R8G8B8,   TEXROW_A8R8G8B8, TEXROW_X8R8G8B8, TEXROW_X8R8G8B8,
    TEXROW_A8R8G8B8, TEXROW_A8B8G8R8, TEXROW_X8B8G8R8, TEXROW_R5G6B5,   TEXROW_X1R5G5B5,
    TEXROW_A1R5G5B5, TEXROW_A4R4G4B4, TEXROW_X4R4G4B4, TEXROW_A8,       TEXROW_L8,
    TEXROW_A8L8,     TEXROW_A4L4,     TEXROW_DXT1,     TEXROW_DXT3,     TEXROW_DXT5,
    TEXROW_V8U8,     TEXROW_L6V5U5,   TEXROW_X8L8V8U8, TEXROW_Q8W8V8U8, TEXROW_CxV8U8,
};

// One name per ImageFormat, in the same order as kRowOfImage, where the B8G8R8 variants share the
// rows of their R8G8B8 counterparts, e.g. B8G8R8X8 uses TEXROW_X8R8G8B8.
const char* const kImageFormatNames[kImageFormatCount] = {
    "R8G8B8",   "B8G8R8",   "A8R8G8B8", "X8R8G8B8", "B8G8R8X8", "B8G8R8A8", "A8B8G8R8",
    "X8B8G8R8", "R5G6B5",   "X1R5G5B5", "A1R5G5B5", "A4R4G4B4", "X4R4G4B4", "A8",
    "L8",       "A8L8",     "A4L4",     "DXT1",     "DXT3",     "DXT5",     "V8U8",
    "L6V5U5",   "X8L8V8U8", "Q8W8V8U8", "CxV8U8",
};

}  // namespace

// Values at or past kImageFormatCount give "unknown".
const char* TextureImageFormatName(ImageFormat format) {
  return format < kImageFormatCount ? kImageFormatNames[format] : "unknown";
}

// Returns an index into kRows, or -1 at or past kImageFormatCount. With force16, 24- and 32-bit
// colour formats without alpha go to the R5G6B5 row and those with alpha to A4R4G4B4. For example,
// IMG_B8G8R8A8 picks TEXROW_A4R4G4B4 instead of TEXROW_A8R8G8B8, and every other format keeps its
// usual row.
int TextureFormatRowOf(ImageFormat format, bool force16) {
  if (format >= kImageFormatCount) return -1;
  if (force16) {
    switch (format) {
      case IMG_R8G8B8:
      case IMG_B8G8R8:
      case IMG_X8R8G8B8:
      case IMG_B8G8R8X8:
      case IMG_X8B8G8R8:
        return TEXROW_R5G6B5;
      case IMG_A8R8G8B8:
      case IMG_B8G8R8A8:
      case IMG_A8B8G8R8:
        return TEXROW_A4R4G4B4;
      default:
        break;
    }
  }
  return kRowOfImage[format];
}

// Swaps the image format for one texture kind before upload. Kind 1 turns the four 32-bit colour
// layouts into Q8W8V8U8 and A8L8 into V8U8, kind 2 turns L8 into A8 and kind 3 turns A8 into L8.
// Other kinds and formats pass through unchanged.
ImageFormat TextureHintFormat(ImageFormat format, int kind) {
  switch (kind) {
    case 1:
      if (format == IMG_A8R8G8B8 || format == IMG_X8R8G8B8 || format == IMG_A8B8G8R8 || format == IMG_X8B8G8R8)
        return IMG_Q8W8V8U8;
      if (format == IMG_A8L8) return IMG_V8U8;
      return format;
    case 2:
      return format == IMG_L8 ? IMG_A8 : format;
    case 3:
      return format == IMG_A8 ? IMG_L8 : format;
    default:
      return format;
  }
}

// Without a renderer the maxima keep their previous values. The depth is raised to at least 1 even
// when the device reports no volume extent.
void CTextureManager::ReadDeviceLimits() {
  if (g_pD3DRenderer) {
    m_iMaxWidth = int(g_pD3DRenderer->m_Caps.MaxTextureWidth);
    m_iMaxHeight = int(g_pD3DRenderer->m_Caps.MaxTextureHeight);
    m_iMaxDepth = int(g_pD3DRenderer->m_Caps.MaxVolumeExtent);
  }
  if (m_iMaxDepth < 1) m_iMaxDepth = 1;
  Log_Printf("[TexMgr] Max texture dimensions: %ix%ix%i\n", m_iMaxWidth, m_iMaxHeight, m_iMaxDepth);
}

// Fills m_Formats and m_RTFormats for all three texture types, checking the render-target rows
// with D3DUSAGE_RENDERTARGET and the others with no usage, and logs each choice by type and list
// name.
void CTextureManager::FillFormatTable() {
  for (int type = 0; type < kTextureTypeCount; ++type) {
    for (int row = 0; row < TEXROW_COUNT; ++row) {
      const CandidateList& list = kRows[row];
      FindSupportedFormat(list.formats, list.count, &m_Formats[type][row], 0, kResourceTypes[type]);
      Log_Printf("[TexMgr] %s format %-8s -> %s\n", kTypeNames[type], list.name,
                 D3DFormatName(m_Formats[type][row]));
    }
    for (int row = 0; row < TEXRT_COUNT; ++row) {
      const CandidateList& list = kRTRows[row];
      FindSupportedFormat(list.formats, list.count, &m_RTFormats[type][row], D3DUSAGE_RENDERTARGET,
                          kResourceTypes[type]);
      Log_Printf("[TexMgr] RT %s format %-8s -> %s\n", kTypeNames[type], list.name,
                 D3DFormatName(m_RTFormats[type][row]));
    }
  }
}
