// DirectDraw surface files: 2D, cube and volume images with mip chains.
#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/image_loaders.h"

namespace {

// Header flags, caps and pixel-format flags.
constexpr uint32_t kFlagPitch = 0x8, kFlagMipCount = 0x20000, kFlagLinearSize = 0x80000;
constexpr uint32_t kCapsMipMap = 0x400000;
// A cube map must list all six faces; kCaps2AllFaces is the mask of the six face bits.
constexpr uint32_t kCaps2CubeMap = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;
constexpr uint32_t kPfAlpha = 0x2, kPfRGB = 0x40, kPfLuminance = 0x20000, kPfBumpLuminance = 0x40000,
                   kPfBumpDuDv = 0x80000;

// Packs four characters little-endian, the order in which Image_LE32 reads the header words.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

struct PixelFormat {
  uint32_t flags, fourCC, bits, r, g, b, a;
  bool Masks(uint32_t mr, uint32_t mg, uint32_t mb) const { return r == mr && g == mg && b == mb; }
  bool Masks(uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) const {
    return Masks(mr, mg, mb) && a == ma;
  }
};

// With an alpha mask `withAlpha`, without one `without`; another mask fails.
ImageFormat ByAlpha(const PixelFormat& pf, uint32_t alphaMask, ImageFormat withAlpha, ImageFormat without) {
  // Example: a 16-bit 5-5-5 format with alpha mask 0x8000 is A1R5G5B5, with mask 0 it is X1R5G5B5,
  // and with any other mask it is refused.
  return pf.a == alphaMask ? withAlpha : pf.a == 0 ? without : IMG_NONE;
}

ImageFormat FormatOf(const PixelFormat& pf) {
  // The flags are tested in this order, so the first matching flag decides; an alpha-only format
  // must be 8 bits.
  if (pf.flags & kPfAlpha) return pf.bits == 8 ? IMG_A8 : IMG_NONE;
  if (pf.flags & kPfBumpDuDv) {
    if (pf.bits == 16 && pf.Masks(0xFF, 0xFF00, 0, 0)) return IMG_V8U8;
    if (pf.bits == 32 && pf.Masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return IMG_Q8W8V8U8;
    return IMG_NONE;  // A2W10V10U10 among others
  }
  if (pf.flags & kPfLuminance) {
    if (pf.bits == 8 && pf.r == 0xFF && pf.a == 0) return IMG_L8;
    if (pf.bits == 16 && pf.r == 0xFF && pf.a == 0xFF00) return IMG_A8L8;
    return IMG_NONE;
  }
  if (pf.flags & kPfBumpLuminance) {
    if (pf.bits == 16 && pf.Masks(0x1F, 0x3E0, 0xFC00, 0)) return IMG_L6V5U5;
    if (pf.bits == 32 && pf.Masks(0xFF, 0xFF00, 0xFF0000, 0)) return IMG_X8L8V8U8;
    return IMG_NONE;
  }
  // Without the RGB flag the FourCC decides; DXT2 and DXT4 load as DXT3 and DXT5.
  if (!(pf.flags & kPfRGB)) {
    switch (pf.fourCC) {
      case FourCC('D', 'X', 'T', '1'):
        return IMG_DXT1;
      case FourCC('D', 'X', 'T', '2'):
      case FourCC('D', 'X', 'T', '3'):
        return IMG_DXT3;
      case FourCC('D', 'X', 'T', '4'):
      case FourCC('D', 'X', 'T', '5'):
        return IMG_DXT5;
      default:
        return IMG_NONE;
    }
  }
  // RGB formats are matched on bit count and colour masks; the alpha mask then picks the A or X
  // variant.
  switch (pf.bits) {
    case 16:
      if (pf.Masks(0x7C00, 0x3E0, 0x1F)) return ByAlpha(pf, 0x8000, IMG_A1R5G5B5, IMG_X1R5G5B5);
      if (pf.Masks(0xF00, 0xF0, 0xF)) return ByAlpha(pf, 0xF000, IMG_A4R4G4B4, IMG_X4R4G4B4);
      if (pf.Masks(0xF800, 0x7E0, 0x1F, 0)) return IMG_R5G6B5;
      return IMG_NONE;
    case 24:
      if (pf.Masks(0xFF0000, 0xFF00, 0xFF)) return IMG_R8G8B8;
      if (pf.Masks(0xFF, 0xFF00, 0xFF0000)) return IMG_B8G8R8;
      return IMG_NONE;
    case 32:
      if (pf.Masks(0xFF0000, 0xFF00, 0xFF)) return ByAlpha(pf, 0xFF000000, IMG_A8R8G8B8, IMG_X8R8G8B8);
      if (pf.Masks(0xFF, 0xFF00, 0xFF0000)) return ByAlpha(pf, 0xFF000000, IMG_A8B8G8R8, IMG_X8B8G8R8);
      if (pf.Masks(0xFF00, 0xFF0000, 0xFF000000)) return ByAlpha(pf, 0xFF, IMG_B8G8R8A8, IMG_B8G8R8X8);
      return IMG_NONE;
    default:
      return IMG_NONE;
  }
}

}  // namespace

std::unique_ptr<CRawImage> Image_LoadDDS(CImageSource& source) {
  uint8_t h[128];
  // 128 bytes: the 4-byte signature plus the 124-byte header that the size check below requires.
  source.Read(h, sizeof h);
  if (Image_LE32(h) != FourCC('D', 'D', 'S', ' ') || Image_LE32(h + 4) != 124) return nullptr;
  uint32_t flags = Image_LE32(h + 8), height = Image_LE32(h + 12), width = Image_LE32(h + 16);
  uint32_t pitchOrLinearSize = Image_LE32(h + 20), fileDepth = Image_LE32(h + 24);
  PixelFormat pf = {Image_LE32(h + 80), Image_LE32(h + 84),  Image_LE32(h + 88), Image_LE32(h + 92),
                    Image_LE32(h + 96), Image_LE32(h + 100), Image_LE32(h + 104)};
  uint32_t caps = Image_LE32(h + 108), caps2 = Image_LE32(h + 112);

  bool cube = caps2 & kCaps2CubeMap;
  // A cube map missing any face is refused, since six faces are read below.
  if (cube && (caps2 & kCaps2AllFaces) != kCaps2AllFaces) return nullptr;
  ImageFormat format = FormatOf(pf);
  if (format == IMG_NONE) return nullptr;
  // Both the caps bit and the mip-count flag must be set; the stored mip count is not read, and
  // the level count follows from the sides.
  bool mips = (caps & kCapsMipMap) && (flags & kFlagMipCount);
  unsigned depth = (caps2 & kCaps2Volume) ? fileDepth : 1;
  // Checked before any allocation; sides of 0 and formats not in the table also end here.
  if (!Image_SizeAllowed(format, width, height, depth, mips, cube)) return nullptr;

  // Level 0 rows: block rows for DXT, pixel rows otherwise.
  bool dxt = Image_IsDXT(format);
  unsigned w0 = Image_GetLevelDim(format, width, 0), h0 = Image_GetLevelDim(format, height, 0);
  uint64_t sliceBytes = Image_GetLevelSize(format, w0, h0);
  uint64_t rows = dxt ? (h0 + 3) / 4 : h0;
  // Example: a 256x256 DXT1 level 0 is 64 block rows of 64 blocks, 32768 bytes, so 512 bytes per
  // row.
  uint64_t rowBytes = sliceBytes / rows;
  // A stated linear size must equal level 0 exactly.
  if ((flags & kFlagLinearSize) && pitchOrLinearSize != sliceBytes) return nullptr;
  // A pitch wider than the packed row means padding after each level-0 row, which is skipped on
  // reading; a narrower pitch is ignored.
  uint64_t rowSkip = (flags & kFlagPitch) && pitchOrLinearSize > rowBytes ? pitchOrLinearSize - rowBytes : 0;

  // The whole file must be there before anything is allocated.
  unsigned levels = Image_MipCount(width, height, depth, mips);
  unsigned faces = cube ? 6 : 1;
  // Padding is counted only for the level-0 rows of each slice, matching the reads below.
  uint64_t perFace = Image_TotalBytes(format, width, height, depth, levels, false) + rowSkip * rows * depth;
  // A truncated file gives null here, before the image is created.
  if (perFace * faces > source.Remaining()) return nullptr;

  auto image = std::make_unique<CRawImage>();
  if (!image->Create(format, width, height, depth, mips, cube)) return nullptr;
  for (unsigned face = 0; face < faces; ++face) {
    // Level 0 is read straight into place when it has no padding, else row by row with the padding
    // skipped; the higher levels are always read packed.
    uint8_t* out = image->levels[face][0];
    if (rowSkip == 0) {
      source.Read(out, image->GetLevelSize(0));
    } else {
      for (uint64_t row = 0; row < rows * depth; ++row, out += rowBytes) {
        source.Read(out, rowBytes);
        source.Skip(rowSkip);
      }
    }
    for (unsigned level = 1; level < image->mipCount; ++level)
      source.Read(image->levels[face][level], image->GetLevelSize(level));
  }
  return image;
}
