// The texture manager: one global instance, g_TextureMgr. Turns image files
// into Direct3D 9 textures shared by name and kind, makes textures from fill
// callbacks and render targets, and never hands out null: a missing or
// unreadable image gets the built-in default texture and a line in the log
// and in "logs/TexError.log". Constructing it needs no renderer.
#pragma once

#include "engine/renderer/texture.h"
#include "shared/ImageLib/raw_image.h"

// Source-format rows of the format table.
enum TextureFormatRow {
  TEXROW_R8G8B8,
  TEXROW_A8R8G8B8,
  TEXROW_X8R8G8B8,
  TEXROW_A8B8G8R8,
  TEXROW_X8B8G8R8,
  TEXROW_R5G6B5,
  TEXROW_X1R5G5B5,
  TEXROW_A1R5G5B5,
  TEXROW_A4R4G4B4,
  TEXROW_X4R4G4B4,
  TEXROW_A8,
  TEXROW_L8,
  TEXROW_A8L8,
  TEXROW_A4L4,
  TEXROW_DXT1,
  TEXROW_DXT3,
  TEXROW_DXT5,
  TEXROW_V8U8,
  TEXROW_L6V5U5,
  TEXROW_X8L8V8U8,
  TEXROW_Q8W8V8U8,
  TEXROW_CxV8U8,
  TEXROW_COUNT
};

// Render-target rows.
enum TextureRTRow { TEXRT_A8R8G8B8, TEXRT_R8G8B8, TEXRT_A4R4G4B4, TEXRT_R5G6B5, TEXRT_COUNT };

constexpr int kTextureTypeCount = 3;

// The row of an image format (IMG_NONE and unknown values: -1), forced to
// the 16-bit rows when asked.
int TextureFormatRowOf(ImageFormat format, bool force16);
// "R8G8B8", "B8G8R8", ...; "unknown" for other values.
const char* TextureImageFormatName(ImageFormat format);
// The image format a texture kind uploads `format` as.
ImageFormat TextureHintFormat(ImageFormat format, int kind);

// Writes one formatted line (at most 256 characters) to the log and appends
// it to "logs/TexError.log" (skipped when that cannot be opened).
void TexErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

class CTextureManager {
 public:
  CTextureManager() = default;
  ~CTextureManager() = default;
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;

  // At renderer start-up: removes "logs/TexError.log", sets the defaults,
  // reads the device limits, fills the format table and makes the built-ins.
  // True.
  bool Init();
  // Releases the built-ins, then logs and frees every texture left. Safe
  // without Init and twice.
  void Shutdown();

  // The two steps of Init that need the device (a manager started without
  // Init calls them itself): the hardware maxima from the renderer's caps
  // and the format table through IDirect3D9::CheckDeviceFormat.
  void ReadDeviceLimits();
  void FillFormatTable();

  // A texture of the file, shared by normalised name and kind, with one more
  // reference; never null.
  CTexture* LoadTexture(const char* name, bool mipmaps, int quality, int kind, bool force16, bool loadNow);
  // Drops one reference; at 0 the record is unset from the renderer's stage
  // cache, unlinked and freed. True when freed (also for null). A pointer
  // that is not in the list is logged and ignored.
  bool ReleaseTexture(CTexture* texture);
  // A texture filled by `callback` (run at once and on each reload).
  CTexture* CreateDynamicTexture(const char* name, TextureFillCallback callback, void* argument, bool mipmaps,
                                 int quality, int kind, bool force16);
  // A render target (flags bit 0), dynamic texture (bit 1 without bit 0) or
  // plain default-pool texture; bit 2 fills level 0 with black. Ends the
  // program when the device has no format for it.
  CTexture* CreateRenderTargetTexture(const char* name, int width, int height, int depth, bool cube, int bits,
                                      bool alpha, int flags);
  // (Re)creates the texture's interface from `image` and uploads every
  // level. False, with a log line, when nothing was uploaded.
  bool LoadAndConvert(CTexture* texture, CRawImage* image);
  // Copies a width x height block of `pixels` (bits per pixel 8, 16, 24 or
  // 32, rows `pitch` bytes apart) from (srcX, srcY) to (destX, destY) of
  // level 0. Rectangles outside either side are refused.
  bool UpdateTexture(CTexture* texture, const void* pixels, int destX, int destY, int srcX, int srcY, int width,
                     int height, int pitch, int bits);
  // Loads the texture's file again (or runs its fill callback). False when
  // nothing could be loaded; the texture then stays as it was.
  bool ReloadTexture(CTexture* texture);
  // Level 0 (every face of a cube map) to black.
  void FillTextureWithBlack(CTexture* texture);
  // Before a device reset: render-target textures release their interfaces.
  void ReleaseRenderTargets();
  // After a device reset: render-target textures are made again, empty.
  void RestoreRenderTargets();

  CTexture* GetDefaultTexture() const { return m_pDefaultTexture; }
  CTexture* GetNormalizationCubemap() const { return m_pNormalizationCubemap; }
  CTexture* GetFirstTexture() const { return m_pTextures; }
  // The chosen format of a row (0 when none).
  D3DFORMAT GetFormat(int type, int row) const { return m_Formats[type][row]; }
  D3DFORMAT GetRTFormat(int type, int row) const { return m_RTFormats[type][row]; }

  int m_iMaxWidth = 0, m_iMaxHeight = 0, m_iMaxDepth = 1;
  int m_iDefaultQuality = TEXQ_NORMAL;
  int m_iQualityThreshold = 64;
  bool m_bForce16 = false;
  // Set when the default quality changed.
  bool m_bQualityChanged = false;
  bool m_bInitialized = false;

 private:
  // A new record, linked first, named by the generated-name scratch plus
  // `name`.
  CTexture* NewRecord(const char* name);
  void Unlink(CTexture* texture);
  // One reference less; at 0 unset, unlinked and freed (true).
  bool DropReference(CTexture* texture);
  void ReleaseBuiltIns();
  bool Contains(const CTexture* texture) const;
  int EffectiveQuality(int quality) const;
  void FreeRecord(CTexture* texture);
  // The interface of the texture's type, size, usage and format, empty;
  // the old one is released first. Failures are logged.
  bool CreateInterfaces(CTexture* texture, UINT levels, D3DPOOL pool);
  void Upload(CTexture* texture, const CRawImage& image, ImageFormat sourceFormat);
  void MakeBuiltIns();

  D3DFORMAT m_Formats[kTextureTypeCount][TEXROW_COUNT] = {};
  D3DFORMAT m_RTFormats[kTextureTypeCount][TEXRT_COUNT] = {};
  CTexture* m_pTextures = nullptr;
  CTexture* m_pDefaultTexture = nullptr;
  CTexture* m_pNormalizationCubemap = nullptr;
  int m_iSerial = 0;
  unsigned m_uNameCounter = 1;
};

extern CTextureManager g_TextureMgr;
